// The progress dialog of long work: shown after half a second, cancelled by its button, Escape or close box,
// and no longer cancellable once the work says it is finishing.
#include "platform/forms/ProgressDialog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Steps the work until its dialog shows, within a generous limit.
QProgressDialog* Shown(TProgressDialog& progress) {
  // The same step, 1 of 10, is repeated so progress never moves; only elapsed time can make the
  // dialog appear, and the deadline turns a dialog that never shows into a null result that the
  // caller's ASSERT catches instead of a hung test.
  const QDeadlineTimer limit(10000);
  while (progress.Dialog() == nullptr && !limit.hasExpired())
    progress.Step(1, 10);
  return progress.Dialog();
}

TEST(ProgressDialog, CancelStopsTheWorkUntilItIsFinishing) {
  const std::vector<std::pair<const char*, std::function<void(QProgressDialog&)>>> cancels = {
      {"Cancel button", [](QProgressDialog& dialog) { dialog.findChild<QPushButton*>()->click(); }},
      {"Escape", [](QProgressDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }},
      {"close box", [](QProgressDialog& dialog) { dialog.close(); }},
  };
  QWidget window;
  window.show();
  // First pass: each of the three ways of cancelling must make the very next Step return false,
  // which tells the work to stop.
  for (const auto& [name, cancel] : cancels) {
    SCOPED_TRACE(name);
    TProgressDialog progress(&window, "Saving a.ini...");
    QProgressDialog* dialog = Shown(progress);
    ASSERT_NE(dialog, nullptr);
    cancel(*dialog);
    EXPECT_FALSE(progress.Step(2, 10));
  }
  for (const auto& [name, cancel] : cancels) {
    SCOPED_TRACE(std::string("finishing, ") + name);
    TProgressDialog progress(&window, "Saving a.ini...");
    QProgressDialog* dialog = Shown(progress);
    ASSERT_NE(dialog, nullptr);
    // Second pass: once Finishing has been called, none of the three cancels may stop the work;
    // Step keeps returning true and the dialog stays on screen.
    progress.Finishing();
    const QPushButton* button = dialog->findChild<QPushButton*>();
    EXPECT_TRUE(button == nullptr || !button->isVisible()) << "no Cancel is offered";
    EXPECT_EQ(dialog->labelText(), "Saving a.ini...\nFinishing...");
    // With no button at all, the Cancel-button lambda would click a null pointer, so that one case
    // is skipped while Escape and the close box are still tried.
    if (button == nullptr && std::string_view(name) == "Cancel button")
      continue;
    cancel(*dialog);
    EXPECT_TRUE(progress.Step(10, 10));
    EXPECT_TRUE(dialog->isVisible());
  }
}

TEST(ProgressDialog, WorkThatIsFinishingBeforeTheDialogShowsOffersNoCancel) {
  QWidget window;
  window.show();
  TProgressDialog progress(&window, "Saving a.ini...");
  // Finishing comes before the dialog exists, so the dialog must be built without any button, not
  // merely with a hidden one; Escape still must not cancel.
  progress.Finishing();
  QProgressDialog* dialog = Shown(progress);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->findChild<QPushButton*>(), nullptr);
  QTest::keyClick(dialog, Qt::Key_Escape);
  EXPECT_TRUE(progress.Step(10, 10));
}

} // namespace
