// Search and replace in the main window, through its actions and the real modeless dialogs, offscreen; Find
// Next and Find Previous repeating the Find dialog's last request, and Go to Line.
#include "FileContent.h"
#include "FormTest.h"
#include "QtTestSupport.h"
#include "app/Document.h"
#include "platform/core/TextEncoding.h"
#include "platform/editor/SynEdit.h"
#include "platform/forms/FindDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <cstdint>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using testing::_;
using testing::Return;

namespace {

class KorvexFormSearch : public TFormTest {
protected:
  void SetUp() override {
    TFormTest::SetUp();
    // No modal dialog may appear during a search: no call is expected of the scripted dialogs.
    MakeForm().show();
  }

  TSynEdit& Editor() { return FForm->Editor(); }
  void SetText(std::string_view text) {
    Editor().InsertDirectlyForTest(Editor().TextLength(), text);
    Editor().SetCaret(0L);
  }
  std::string Selected() {
    const long start = Editor().SelectionStart();
    const long end = Editor().SelectionEnd();
    return std::to_string(start) + "-" + std::to_string(end);
  }
  static void Click(QWidget& dialog, const char* button) {
    QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
  }
  static void Check(QWidget& dialog, const char* box, bool checked = true) {
    dialog.findChild<QAbstractButton*>(box)->setChecked(checked);
  }
};

TEST_F(KorvexFormSearch, FindNextWalksTheHitsDownAndBackUp) {
  //       0         1         2
  //       0123456789012345678901234 5
  SetText("k=1\nkey=2\nmy_key=3\n[key]\n");
  FForm->Action("SearchFind")->trigger();
  TFindDialog& find = FForm->FindDialog();
  ASSERT_TRUE(find.isVisible());
  EXPECT_FALSE(find.isModal());
  find.SetFindText("KEY");
  Check(find, "WholeWordCheck");

  Click(find, "FindNextButton");
  EXPECT_EQ(Selected(), "4-7");
  Click(find, "FindNextButton");
  EXPECT_EQ(Selected(), "20-23") << "my_key is no whole word";
  Click(find, "FindNextButton");
  EXPECT_EQ(Selected(), "20-23") << "after the last hit nothing changes";
  Check(find, "UpRadio");
  Click(find, "FindNextButton");
  EXPECT_EQ(Selected(), "20-23") << "reversing finds the same hit again";
  Click(find, "FindNextButton");
  EXPECT_EQ(Selected(), "4-7");
  EXPECT_FALSE(FForm->Modified());

  QTest::keyClicks(&Editor(), "x"); // the editor stays usable beside the open dialog
  EXPECT_EQ(Editor().Lines().Line(1), "x=2");
  EXPECT_TRUE(find.isVisible());
}

TEST_F(KorvexFormSearch, ReplaceAndReplaceAllThenOneUndo) {
  SetText("a=old\nb=old old\nc=OLD\n");
  FForm->Action("SearchReplace")->trigger();
  TReplaceDialog& replace = FForm->ReplaceDialog();
  replace.SetFindText("old");
  replace.SetReplaceText("new");

  Click(replace, "ReplaceButton");
  EXPECT_EQ(Editor().TextBytes(), "a=new\nb=old old\nc=OLD\n") << "the first from the caret, at once";
  EXPECT_TRUE(FForm->Modified());
  Click(replace, "FindNextButton");
  EXPECT_EQ(Selected(), "8-11");
  Click(replace, "ReplaceButton");
  EXPECT_EQ(Editor().TextBytes(), "a=new\nb=old new\nc=OLD\n") << "the one after the selected one";

  Editor().SetCaret(0L);
  Click(replace, "ReplaceAllButton");
  EXPECT_EQ(Editor().TextBytes(), "a=new\nb=new new\nc=new\n");
  EXPECT_EQ(FForm->StatusNote(), "2 replaced");
  Editor().SetCaret(0L);
  Click(replace, "ReplaceAllButton");
  EXPECT_EQ(FForm->StatusNote(), "0 replaced") << "a Replace All that found nothing says so too";
  Editor().Undo();
  EXPECT_EQ(Editor().TextBytes(), "a=new\nb=old new\nc=OLD\n") << "one undo takes back the whole Replace All";
}

TEST_F(KorvexFormSearch, CancelledReplaceAllLeavesTheDocumentAsItWas) {
  // Long enough for Replace All to report its progress on the way, where the user cancels it.
  std::string text;
  std::string replaced;
  for (int line = 0; text.size() < (3u << 20); ++line) {
    text += "key" + std::to_string(line) + "=old\n";
    replaced += "key" + std::to_string(line) + "=new\n";
  }
  SetText(text);
  // A step of its own, not merged with the one before, undone so that there is something to redo.
  {
    TSynEditTransaction transaction(Editor());
    Editor().InsertDirectlyForTest(Editor().TextLength(), "tail");
    transaction.Commit();
  }
  Editor().Undo();
  QCoreApplication::processEvents();
  Editor().SetSelection(30L, 12L);
  const bool modified = FForm->Modified();
  QSignalSpy changes(&Editor(), &TSynEdit::OnChange);

  FDialogs->CancelWork = true;
  FForm->Action("SearchReplace")->trigger();
  TReplaceDialog& replace = FForm->ReplaceDialog();
  replace.SetFindText("old");
  replace.SetReplaceText("new");
  Click(replace, "ReplaceAllButton");
  QCoreApplication::processEvents();
  EXPECT_TRUE(Editor().TextBytes() == text);
  EXPECT_EQ(Editor().Caret(), 12);
  EXPECT_EQ(Editor().Anchor(), 30);
  EXPECT_EQ(changes.count(), 0);
  EXPECT_EQ(FForm->Modified(), modified);
  ASSERT_TRUE(Editor().CanRedo()) << "the step undone before is still there to redo";
  Editor().Redo();
  EXPECT_TRUE(Editor().TextBytes() == text + "tail");
  Editor().Undo();
  Editor().Undo();
  EXPECT_EQ(Editor().TextBytes(), "") << "the undo history is the one from before";

  SetText(text);
  FDialogs->CancelWork = false;
  Click(replace, "ReplaceAllButton");
  EXPECT_TRUE(Editor().TextBytes() == replaced) << "not cancelled, it runs to its end";
}

TEST_F(KorvexFormSearch, FindTextIsCarriedOnlyIntoAnEmptyBox) {
  FForm->Action("SearchFind")->trigger();
  FForm->FindDialog().SetFindText("first");
  FForm->Action("SearchReplace")->trigger();
  EXPECT_EQ(FForm->ReplaceDialog().FindText(), "first");

  FForm->ReplaceDialog().SetFindText("second");
  FForm->Action("SearchFind")->trigger();
  EXPECT_EQ(FForm->FindDialog().FindText(), "first");
  FForm->FindDialog().SetFindText("third");
  FForm->Action("SearchReplace")->trigger();
  EXPECT_EQ(FForm->ReplaceDialog().FindText(), "second");

  FForm->FindDialog().SetFindText("");
  FForm->FindDialog().close();
  FForm->Action("SearchFind")->trigger();
  EXPECT_EQ(FForm->FindDialog().FindText(), "second");
  EXPECT_TRUE(FForm->FindDialog().isVisible());
}

TEST_F(KorvexFormSearch, NothingFoundChangesNothing) {
  SetText("abc\n");
  Editor().SetSelection(1L, 2L);
  FForm->Action("SearchReplace")->trigger();
  FForm->ReplaceDialog().SetFindText("zz");
  Click(FForm->ReplaceDialog(), "ReplaceAllButton");
  Click(FForm->ReplaceDialog(), "FindNextButton");
  EXPECT_EQ(Editor().TextBytes(), "abc\n");
  EXPECT_EQ(Selected(), "1-2");
  EXPECT_FALSE(FForm->Modified());
  EXPECT_TRUE(FForm->ReplaceDialog().isVisible());
}

// Search and replace in a document of either encoding, opened from its file: the dialogs' texts are the
// user's characters, turned into the document's bytes.
class KorvexFormSearchEncodings : public TFormTest {
protected:
  TSynEdit& Open(const std::string& text) {
    MakeShownForm("search.ini", text);
    return FForm->Editor();
  }
  std::string Selected() {
    TSynEdit& editor = FForm->Editor();
    return std::to_string(editor.SelectionStart()) + "-" + std::to_string(editor.SelectionEnd());
  }
};

TEST_F(KorvexFormSearchEncodings, TypedTextFindsItsCharactersInAnyCaseInUtf8) {
  const TSynEdit& editor = Open("[Größe]\nName=GRÖßE\n");
  ASSERT_EQ(editor.Lines().Encoding(), TTextEncoding::Utf8);
  Trigger("SearchFind");
  QLineEdit* findText = FForm->FindDialog().findChild<QLineEdit*>("FindTextEdit");
  TypeText(findText, QString::fromUtf8("größe"));
  QTest::keyClick(findText, Qt::Key_Return);
  EXPECT_EQ(Selected(), "1-8");
  QTest::keyClick(findText, Qt::Key_Return);
  EXPECT_EQ(Selected(), "15-22") << "Ö folds to ö; ß is its own";
}

TEST_F(KorvexFormSearchEncodings, ReplaceAllInUtf8SavesValidUtf8) {
  Open("café=é\nÉté=1\n");
  Trigger("SearchReplace");
  TReplaceDialog& replace = FForm->ReplaceDialog();
  replace.SetFindText("é");
  replace.SetReplaceText("€");
  QTest::mouseClick(replace.findChild<QPushButton*>("ReplaceAllButton"), Qt::LeftButton);
  Trigger("FileSave1");
  const std::string saved = FileContent(PathOf("search.ini"));
  EXPECT_EQ(saved, "caf€=€\n€t€=1\n");
  EXPECT_EQ(DetectEncoding(saved), TTextEncoding::Utf8);
}

TEST_F(KorvexFormSearchEncodings, Windows1252NeverFindsACharacterItLacks) {
  const TSynEdit& editor = Open("caf\xe9=?\n");
  ASSERT_EQ(editor.Lines().Encoding(), TTextEncoding::Windows1252);
  Trigger("SearchReplace");
  TReplaceDialog& replace = FForm->ReplaceDialog();
  QPushButton* findNext = replace.findChild<QPushButton*>("FindNextButton");
  replace.SetFindText("Ω");
  QTest::mouseClick(findNext, Qt::LeftButton);
  EXPECT_EQ(Selected(), "0-0") << "not the \"?\" it would be typed as";
  replace.SetFindText("É");
  QTest::mouseClick(findNext, Qt::LeftButton);
  EXPECT_EQ(Selected(), "3-4");

  FForm->Editor().SetCaret(0L);
  replace.SetReplaceText("Ω€");
  QTest::mouseClick(replace.findChild<QPushButton*>("ReplaceAllButton"), Qt::LeftButton);
  Trigger("FileSave1");
  EXPECT_EQ(FileContent(PathOf("search.ini")), "caf?\x80=?\n") << "the replacement enters as typed text does";
}

// Lines enough for Replace All to report its progress several times on the way: "key<n>=old" and the same
// lines with "new".
struct TManyHits {
  std::string Text;
  std::string Replaced;
};

TManyHits ManyHits() {
  TManyHits hits;
  for (int line = 0; hits.Text.size() < (3u << 20); ++line) {
    hits.Text += "key" + std::to_string(line) + "=old\n";
    hits.Replaced += "key" + std::to_string(line) + "=new\n";
  }
  return hits;
}

// Another program rewrites the file while Replace All shows its progress, and the window's events run: the
// check for outside changes waits until Replace All is done, rather than reloading the text under it. The
// document is modified by then, so the user is asked, and keeps the replaced text by saying No.
TEST_F(KorvexFormSearchEncodings, AnOutsideChangeDuringReplaceAllWaitsForItsEnd) {
  const TManyHits hits = ManyHits();
  const TSynEdit& editor = Open(hits.Text);
  int steps = 0;
  FDialogs->OnStep = [&](std::uint64_t, std::uint64_t) {
    if (steps++ == 0) {
      std::ofstream(PathOf("search.ini"), std::ios::binary | std::ios::trunc) << "other=1\n";
      FForm->Document().CheckOutsideChange();
    }
    return true;
  };
  bool asked = false;
  EXPECT_CALL(*FDialogs, AskYesNo(_, testing::HasSubstr("was changed by another program")))
      .WillOnce([&](QWidget*, const std::string&) { return !(asked = true); });
  Trigger("SearchReplace");
  TReplaceDialog& replace = FForm->ReplaceDialog();
  replace.SetFindText("old");
  replace.SetReplaceText("new");
  QTest::mouseClick(replace.findChild<QPushButton*>("ReplaceAllButton"), Qt::LeftButton);
  EXPECT_GT(steps, 1);
  EXPECT_TRUE(editor.TextBytes() == hits.Replaced) << "every hit of the text it started on replaced";
  EXPECT_TRUE(QTest::qWaitFor([&] { return asked; }, 10000)) << "the check ran once Replace All was done";
  EXPECT_TRUE(editor.TextBytes() == hits.Replaced);
  EXPECT_TRUE(FForm->Modified());
}

// However far Replace All got when the user cancels it, the text, the caret and the modified flag are as
// they were, and no change is reported.
TEST_F(KorvexFormSearchEncodings, ReplaceAllCancelledAtAnyStepLeavesTheTextAsItWas) {
  const TManyHits hits = ManyHits();
  TSynEdit& editor = Open(hits.Text);
  Trigger("SearchReplace");
  TReplaceDialog& replace = FForm->ReplaceDialog();
  replace.SetFindText("old");
  replace.SetReplaceText("new");
  QPushButton* replaceAll = replace.findChild<QPushButton*>("ReplaceAllButton");
  int stepCount = 0;
  FDialogs->OnStep = [&](std::uint64_t, std::uint64_t) { return ++stepCount > 0; };
  QTest::mouseClick(replaceAll, Qt::LeftButton);
  ASSERT_GT(stepCount, 1);
  ASSERT_TRUE(editor.TextBytes() == hits.Replaced);
  editor.Undo();
  ASSERT_TRUE(editor.TextBytes() == hits.Text);
  QCoreApplication::processEvents();
  const bool modified = FForm->Modified();

  for (int cancelAt = 0; cancelAt < stepCount; ++cancelAt) {
    SCOPED_TRACE("cancelled at step " + std::to_string(cancelAt));
    editor.SetCaret(5L);
    QSignalSpy changes(&editor, &TSynEdit::OnChange);
    int step = 0;
    FDialogs->OnStep = [&](std::uint64_t, std::uint64_t) { return step++ != cancelAt; };
    QTest::mouseClick(replaceAll, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(step, cancelAt + 1);
    EXPECT_TRUE(editor.TextBytes() == hits.Text);
    EXPECT_EQ(editor.Caret(), 5);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(FForm->Modified(), modified);
  }
}

// F3, Shift+F3 and Ctrl+G as a user presses them: in the shown, active window, with the editor focused, where
// the window's shortcuts work.
class KorvexFormKeys : public KorvexFormSearch {
protected:
  void SetUp() override {
    KorvexFormSearch::SetUp();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
    Editor().setFocus();
    QCoreApplication::processEvents();
  }

  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(&Editor(), key, modifiers);
    QCoreApplication::processEvents();
  }
  // The user closes the Find dialog and is back in the window, in the editor.
  void CloseFindDialog() {
    FForm->FindDialog().hide();
    FForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == FForm.get(); }, 10000));
    Editor().setFocus();
  }
  long Caret() { return Editor().Caret(); }
  long CaretLine() { return Editor().CaretLine(); }
  long FirstShownLine() { return Editor().TopLine(); }
  long ShownLines() { return Editor().LinesShown(); }
};

TEST_F(KorvexFormKeys, FindNextWithoutAnEarlierRequestOpensTheFindDialog) {
  SetText("key=1\n");
  for (const auto modifiers :
       {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
    CloseFindDialog();
    Press(Qt::Key_F3, modifiers);
    EXPECT_TRUE(FForm->FindDialog().isVisible());
    EXPECT_EQ(Selected(), "0-0");
  }
}

TEST_F(KorvexFormKeys, FindNextAndPreviousRepeatTheLastRequestWithoutTheDialog) {
  //       0         1         2         3
  //       0123456 7890123456 78901 234567890
  SetText("my_key\nKey=1 key\n[key]\nkeys=2\n");
  FForm->Action("SearchFind")->trigger();
  TFindDialog& find = FForm->FindDialog();
  find.SetFindText("KEY");
  Check(find, "WholeWordCheck");
  Click(find, "FindNextButton");
  EXPECT_EQ(Selected(), "7-10");
  // Typed but not asked for: the repeated request is the one the dialog made.
  find.SetFindText("keys");
  CloseFindDialog();

  // Whole words "KEY" at 7-10, 13-16 and 18-21; "my_key" and "keys" are none. F3 is "+", Shift+F3 "-".
  const struct {
    const char* Name;
    long Anchor; // the selection the keys start from
    long Caret;
    const char* Keys;
    std::vector<std::string> Selected; // after each key
  } cases[] = {
      {"DownToTheLastAndNoFurther", 0, 0, "++++", {"7-10", "13-16", "18-21", "18-21"}},
      {"BackAfterAHitFoundDownward", 13, 16, "-", {"7-10"}},
      {"OnAfterAHitFoundUpward", 16, 13, "+", {"18-21"}},
      {"TurningBackAtTheLast", 18, 21, "---+", {"13-16", "7-10", "7-10", "13-16"}},
      {"FromACaretInsideAHit", 14, 14, "-", {"7-10"}},
      {"FromACaretInsideAHitDownward", 14, 14, "+", {"18-21"}},
      {"NothingBeyondASelectionKeepsIt", 0, 20, "-+", {"0-20", "0-20"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Editor().SetSelection(c.Anchor, c.Caret);
    for (size_t key = 0; c.Keys[key] != '\0'; ++key) {
      Press(Qt::Key_F3, c.Keys[key] == '-' ? Qt::ShiftModifier : Qt::NoModifier);
      EXPECT_EQ(Selected(), c.Selected[key]) << "after key " << key + 1;
    }
  }
  // A search that finds nothing leaves the caret at the end of the selection where it was.
  EXPECT_EQ(Editor().Caret(), 20);
  EXPECT_FALSE(find.isVisible());
  EXPECT_EQ(Editor().TextBytes(), "my_key\nKey=1 key\n[key]\nkeys=2\n");
}

TEST_F(KorvexFormKeys, GoToLineMovesTheCaretToTheLineStartInTheMiddleOfTheView) {
  std::string text;
  for (int line = 1; line <= 1000; ++line)
    text += (line > 1 ? "\n" : "") + std::string(line % 7, ' ') + "key" + std::to_string(line) + "=value";
  SetText(text);
  Editor().SetCaret(Editor().LineStart(9));
  const long shown = ShownLines();
  ASSERT_GT(shown, 4) << "the view shows some lines";

  // The dialog starts at the caret's line and offers every line of the document.
  EXPECT_CALL(*FDialogs, AskLineNumber(_, 10, 1000)).WillOnce(Return(500));
  Press(Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(CaretLine(), 499);
  EXPECT_EQ(Caret(), Editor().LineStart(499)) << "at the line's start";
  EXPECT_EQ(FirstShownLine(), 499 - (shown - 1) / 2);

  const long caret = Caret();
  const long firstShown = FirstShownLine();
  EXPECT_CALL(*FDialogs, AskLineNumber(_, 500, 1000)).WillOnce(Return(std::nullopt));
  Press(Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(Caret(), caret) << "a cancelled dialog moves nothing";
  EXPECT_EQ(FirstShownLine(), firstShown);

  EXPECT_CALL(*FDialogs, AskLineNumber(_, 500, 1000)).WillOnce(Return(1));
  Press(Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(Caret(), 0);
  EXPECT_EQ(FirstShownLine(), 0) << "the first line cannot go further down than the top";
  EXPECT_EQ(Editor().TextBytes(), text);
}

TEST_F(KorvexFormKeys, GoToLineInAnEmptyDocumentOffersItsOneLine) {
  EXPECT_CALL(*FDialogs, AskLineNumber(_, 1, 1)).WillOnce(Return(1));
  Press(Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(Caret(), 0);
}

struct TOptionsCase {
  TFindOptions dialog;
  TEditorSearchOptions editor;
};

TEST(KorvexFormSearchOptions, FollowTheDialogsOptions) {
  const TOptionsCase cases[] = {
      {{frDown, frFindNext}, {}},
      {{frFindNext}, {soBackwards}},
      {{frDown, frMatchCase, frWholeWord, frFindNext}, {soMatchCase, soWholeWord}},
      {{frDown, frReplace}, {soReplace}},
      {{frDown, frReplaceAll}, {soReplaceAll}},
      {{frDown, frHideUpDown, frDisableMatchCase, frShowHelp, frHideWholeWord}, {}},
  };
  TFindDialog dialog;
  for (const TOptionsCase& options : cases) {
    dialog.SetOptions(options.dialog);
    EXPECT_EQ(TKorvexForm::SearchOptionsFromDialog(dialog), options.editor);
  }
}

} // namespace
