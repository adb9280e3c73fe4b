// The Find and Replace dialogs driven as a user drives them: presses raise their events at once with the
// options of the controls, texts keep to the code page and to 255 characters, a closed dialog reopens where
// it was.
#include "platform/forms/FindDialog.h"
#include "QtTestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Looks a control up by object name, and the failure message names the control that was not found.
template <typename TControl> TControl* Control(QWidget& dialog, const char* name) {
  auto* control = dialog.findChild<TControl*>(name);
  EXPECT_NE(control, nullptr) << name;
  return control;
}

void Click(QWidget& dialog, const char* button) {
  QTest::mouseClick(Control<QPushButton>(dialog, button), Qt::LeftButton);
}

TEST(FindDialog, EachPressRaisesFindWithTheOptionsOfTheControls) {
  TFindDialog dialog;
  // The spy counts presses, and the lambda reads Options while the signal fires, which shows the
  // options are already set when OnFind arrives.
  QSignalSpy finds(&dialog, &TFindDialog::OnFind);
  TFindOptions seen;
  QObject::connect(&dialog, &TFindDialog::OnFind, [&] { seen = dialog.Options(); });
  // A fresh dialog searches down with no other flag and is not modal.
  EXPECT_EQ(dialog.Options(), TFindOptions{frDown});
  EXPECT_FALSE(dialog.isModal());

  dialog.Execute();
  Click(dialog, "FindNextButton");
  EXPECT_EQ(finds.count(), 1);
  EXPECT_EQ(seen, (TFindOptions{frDown, frFindNext}));

  Control<QCheckBox>(dialog, "MatchCaseCheck")->setChecked(true);
  Control<QCheckBox>(dialog, "WholeWordCheck")->setChecked(true);
  Control<QRadioButton>(dialog, "UpRadio")->setChecked(true);
  // Changing the controls alone leaves Options as they were; only a press reads the controls back
  // into them.
  EXPECT_EQ(dialog.Options(), (TFindOptions{frDown, frFindNext})) << "options change only with a request";
  QTest::keyClick(Control<QLineEdit>(dialog, "FindTextEdit"), Qt::Key_Return);
  EXPECT_EQ(finds.count(), 2) << "Enter presses Find Next";
  // The Up radio drops frDown, and the press adds frFindNext beside the two checked options.
  EXPECT_EQ(seen, (TFindOptions{frFindNext, frMatchCase, frWholeWord}));

  // SetOptions writes back to the controls: frDown checks the Down radio, and options left out
  // clear their checkboxes.
  dialog.SetOptions({frDown, frWholeWord});
  EXPECT_TRUE(Control<QRadioButton>(dialog, "DownRadio")->isChecked());
  EXPECT_FALSE(Control<QCheckBox>(dialog, "MatchCaseCheck")->isChecked());
  EXPECT_TRUE(Control<QCheckBox>(dialog, "WholeWordCheck")->isChecked());
}

TEST(FindDialog, ReplaceButtonsRaiseReplaceAndAlwaysSearchDown) {
  TReplaceDialog dialog;
  // frFindNext set here does not carry over into the requests, since each press sets only its own
  // request flag. frDown stays although there is no direction control.
  dialog.SetOptions({frDown, frFindNext});
  std::vector<TFindOptions> requests;
  QObject::connect(&dialog, &TReplaceDialog::OnFind, [&] { requests.push_back(dialog.Options()); });
  QObject::connect(&dialog, &TReplaceDialog::OnReplace, [&] { requests.push_back(dialog.Options()); });
  EXPECT_EQ(dialog.findChild<QRadioButton*>(), nullptr) << "no direction choice";

  dialog.Execute();
  Click(dialog, "ReplaceButton");
  Control<QCheckBox>(dialog, "MatchCaseCheck")->setChecked(true);
  Click(dialog, "ReplaceAllButton");
  Click(dialog, "FindNextButton");
  const std::vector<TFindOptions> expected = {
      {frDown, frReplace}, {frDown, frReplaceAll, frMatchCase}, {frDown, frFindNext, frMatchCase}};
  EXPECT_EQ(requests, expected);
}

TEST(FindDialog, TextsAreTheUsersInUtf8OfAtMost255Characters) {
  TReplaceDialog dialog;
  // The source literal is UTF-8, so FindText returns the same bytes the edit shows as text.
  dialog.SetFindText("€uro été");
  EXPECT_EQ(Control<QLineEdit>(dialog, "FindTextEdit")->text(), QString::fromUtf8("€uro été"));
  EXPECT_EQ(dialog.FindText(), "€uro été");
  Control<QLineEdit>(dialog, "ReplaceTextEdit")->setText(QString::fromUtf8("a\u4e00\U0001F600b"));
  EXPECT_EQ(dialog.ReplaceText(), "a\u4e00\U0001F600b") << "characters of any code page";

  // 300 characters set from code are cut to 255, the same limit typing meets below.
  dialog.SetReplaceText(std::string(300, 'x'));
  EXPECT_EQ(dialog.ReplaceText(), std::string(255, 'x'));
  dialog.Execute();
  QLineEdit* find = Control<QLineEdit>(dialog, "FindTextEdit");
  find->clear();
  // Typing 256 characters leaves 255, so the limit also holds for keystrokes.
  QTest::keyClicks(find, QString(256, 'y'));
  EXPECT_EQ(dialog.FindText(), std::string(255, 'y'));
}

TEST(FindDialog, ReopensWhereItWasClosedWithItsTexts) {
  QWidget owner;
  owner.show();
  TFindDialog dialog(&owner);
  dialog.SetFindText("key");
  dialog.Execute();
  dialog.move(dialog.pos() + QPoint(37, 21));
  const QPoint closedAt = dialog.pos();
  Click(dialog, "CancelButton");
  EXPECT_FALSE(dialog.isVisible());

  // The owner moves before the dialog reopens, yet the dialog comes back at its own closed
  // position, not at one kept relative to the owner.
  owner.move(owner.pos() + QPoint(50, 50));
  dialog.Execute();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.pos(), closedAt);
  EXPECT_EQ(dialog.FindText(), "key");

  dialog.Execute(); // already open: only brought to the front
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.pos(), closedAt);
}

} // namespace
