/*
 * Times the work from construction and creates a TProgressBox only when a Step comes after the
 * delay. Finishing can arrive before or after that; either way the box loses its Cancel button and
 * shows the finishing label.
 */
#include "platform/forms/ProgressDialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QProgressDialog>

namespace {

constexpr qint64 kShowAfterMs = 500;
constexpr int kSteps = 1000;

// Escape and the close box cancel like the Cancel button, except while the work is finishing.
class TProgressBox : public QProgressDialog {
public:
  TProgressBox(const QString& label, QWidget* parent)
      : QProgressDialog(label, QCoreApplication::translate("TProgressDialog", "Cancel"), 0, kSteps, parent) {}

  void SetFinishing() {
    FFinishing = true;
    setCancelButton(nullptr);
  }

protected:
  void reject() override {
    if (!FFinishing)
      QProgressDialog::reject();
  }
  void closeEvent(QCloseEvent* event) override {
    if (FFinishing)
      event->ignore();
    else
      QProgressDialog::closeEvent(event);
  }

private:
  bool FFinishing = false;
};

} // namespace

TProgressDialog::TProgressDialog(QWidget* parent, const QString& label) : FParent(parent), FLabel(label) {
  FClock.start();
}

TProgressDialog::~TProgressDialog() = default;

QProgressDialog* TProgressDialog::Dialog() const {
  return FDialog.get();
}

bool TProgressDialog::Step(std::uint64_t done, std::uint64_t total) {
  if (FDialog == nullptr) {
    if (FClock.elapsed() < kShowAfterMs)
      return true;
    FDialog = std::make_unique<TProgressBox>(FLabel, FParent.data());
    FDialog->setWindowModality(Qt::WindowModal);
    // The delay is already counted by FClock, so the box shows at once. Without auto close and
    // reset it stays up at full value instead of hiding or restarting.
    FDialog->setMinimumDuration(0);
    FDialog->setAutoClose(false);
    FDialog->setAutoReset(false);
    if (FFinishing)
      ShowFinishing();
    FDialog->show();
  }
  // Progress is scaled to kSteps: done 3 of total 4 gives 750, done beyond total is clamped to
  // full, and a total of zero counts as complete.
  const int value = total == 0 ? kSteps : static_cast<int>(std::min(done, total) * kSteps / total);
  FDialog->setValue(value);
  QCoreApplication::processEvents();
  return FFinishing || !FDialog->wasCanceled();
}

void TProgressDialog::Finishing() {
  FFinishing = true;
  if (FDialog == nullptr)
    return;
  ShowFinishing();
  // Painted now, before the last steps keep the window busy; a click still queued finds no Cancel to press.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TProgressDialog::ShowFinishing() {
  // The cast holds because Step only ever creates a TProgressBox.
  static_cast<TProgressBox*>(FDialog.get())->SetFinishing();
  FDialog->setLabelText(FLabel + '\n' + QCoreApplication::translate("TProgressDialog", "Finishing..."));
}
