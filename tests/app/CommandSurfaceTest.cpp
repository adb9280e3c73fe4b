// The main window's command surface as a user meets it: the menus, the toolbar and the actions with their
// captions, shortcuts and states; the keys routed to the window or the editor; the View and Help commands.
#include "FormTest.h"
#include "QtTestSupport.h"
#include "platform/core/ColorContrast.h"
#include "platform/editor/SynEdit.h"
#include "util/SysUtils.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <optional>
#include <unistd.h>

using testing::_;
using testing::Return;

namespace {

// The longest wait, in milliseconds, for the fake opener to be collected and its error box shown.
constexpr int kOpenerMs = 30000;

class CommandSurface : public TFormTest {
public:
  // The clipboard is cleared so the Paste state at the start does not depend on the desktop, and
  // the web address is reset because a test below changes it before making forms.
  void SetUp() override {
    TFormTest::SetUp();
    QApplication::clipboard()->clear();
    CompanyWebAddress = DefaultCompanyWebAddress;
  }

  TKorvexForm& MakeForm() {
    TFormTest::MakeForm();
    // The form's command states are settled only once the event loop has run, so a form is never
    // returned before that.
    Settle();
    return *FForm;
  }

  // Shown, active and with the editor focused, as a user has it; the window's shortcuts work only then.
  TKorvexForm& MakeShownForm() {
    MakeForm();
    FForm->show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
    FForm->Editor().setFocus();
    Settle();
    return *FForm;
  }

  // The commands' states follow their causes once control is back in the event loop.
  static void Settle() { QCoreApplication::processEvents(); }

  TSynEdit& Editor() const { return FForm->Editor(); }
  std::string EditorText() const { return std::string(Editor().TextBytes()); }
  // The undo history is emptied after inserting, so Undo stays disabled; the document still counts
  // as changed, which is why the FileNew1 key case expects the save question.
  void SetText(const char* text) {
    Editor().ClearAll(TTextEncoding::Windows1252);
    Editor().InsertDirectlyForTest(0, text);
    Editor().EmptyUndoForTest();
    Settle();
  }
  bool Enabled(const char* action) const { return FForm->Action(action)->isEnabled(); }
};

struct TActionExpectation {
  const char* Name;
  const char* Caption;
  const char* ShortCut;
  const char* ToolTip;
  bool EnabledAtStart; // shown, editor focused, empty document, empty clipboard, default web address
};

TEST_F(CommandSurface, ActionsAndMenusReadLikeTheDesign) {
  MakeShownForm();
  const TActionExpectation actions[] = {
      {"EditCut1", "Cu&t", "Ctrl+X", "Cut", false},
      {"EditCopy1", "&Copy", "Ctrl+C", "Copy", false},
      {"EditPaste1", "&Paste", "Ctrl+V", "Paste", false},
      {"EditSelectAll1", "Select &All", "Ctrl+A", "Select All", true},
      {"EditUndo1", "&Undo", "Ctrl+Z", "Undo", false},
      {"EditToggleComment1", "Toggle &Comment", "Ctrl+/", "Toggle Comment", true},
      {"EditCompleteKey1", "Complete &Key", "Ctrl+Space", "Complete Key", true},
      {"FileOpen1", "&Open...", "Ctrl+O", "Open", true},
      {"FileSave1", "&Save", "Ctrl+S", "Save current file", true},
      {"FileSaveAs1", "Save &As..", "", "Save As", true},
      {"FilePrintSetup1", "Print Set&up...", "", "Print Setup", true},
      {"BrowseURL1", "&Browse Web Site", "", "Browse URL", true},
      {"FileNew1", "FileNew1", "Ctrl+N", "Start new file", true},
      {"FilePrint1", "&Print", "Ctrl+P", "Print current file", true},
      {"FilePrintPreview1", "Print Pre&view", "", "Print Preview", true},
      {"ColorSelect1", "Select &Background Color...", "", "Color Select", true},
      {"SearchFind", "&Find", "Ctrl+F", "Find", true},
      {"SearchReplace", "&Replace", "", "Replace", true},
      {"SearchFindNext", "Find &Next", "F3", "Find Next", true},
      {"SearchFindPrevious", "Find Pre&vious", "Shift+F3", "Find Previous", true},
      {"SearchGotoLine", "&Go to Line...", "Ctrl+G", "Go to Line", true},
  };
  // The window must hold exactly these actions in this order, so any action added or moved fails
  // here before the rows are compared.
  const QList<QAction*> windowActions = FForm->actions();
  ASSERT_EQ(windowActions.size(), std::size(actions));
  for (size_t index = 0; index < std::size(actions); ++index) {
    const TActionExpectation& expected = actions[index];
    SCOPED_TRACE(expected.Name);
    const QAction* action = windowActions[static_cast<qsizetype>(index)];
    EXPECT_EQ(action->objectName(), expected.Name) << "list order";
    EXPECT_EQ(action->text(), expected.Caption);
    // toString gives the portable text of the shortcut, and an empty string when the action has
    // none.
    EXPECT_EQ(action->shortcut().toString(), expected.ShortCut);
    EXPECT_EQ(action->toolTip(), expected.ToolTip) << "the short text of the hint only";
    EXPECT_EQ(action->isEnabled(), expected.EnabledAtStart);
  }

  // One row per menu: its caption, then its items as "caption<TAB>shortcut", "-" for a separator.
  const std::vector<std::vector<QString>> menus = {
      {"&File", "&Open...\tCtrl+O", "&Reopen", "&Save\tCtrl+S", "Save &As..", "&Encoding", "&Line Break", "-",
       "Print Set&up...", "Print Pre&view", "&Print\tCtrl+P", "-", "E&xit"},
      {"&Search", "&Find\tCtrl+F", "&Replace", "Find &Next\tF3", "Find Pre&vious\tShift+F3",
       "&Go to Line...\tCtrl+G"},
      {"&View", "&Line Count", "Line &Numbers", "&Sections", "Check &File", "Check with Format &Tools",
       "F&old All", "&Unfold All", "&Dialect"},
      {"&Edit", "Cu&t\tCtrl+X", "&Copy\tCtrl+C", "&Paste\tCtrl+V", "-", "Select &All\tCtrl+A",
       "&Undo\tCtrl+Z", "Toggle &Comment\tCtrl+/", "Complete &Key\tCtrl+Space"},
      {"&Help", "Select &Background Color...", "&Browse Web Site"},
  };
  // The menu bar's entries must match the rows in order: File, Search, View, Edit, Help.
  const QList<QAction*> bar = FForm->menuBar()->actions();
  ASSERT_EQ(bar.size(), menus.size());
  for (size_t index = 0; index < menus.size(); ++index) {
    std::vector<QString> shown{bar[static_cast<qsizetype>(index)]->text()};
    for (const QAction* item : bar[static_cast<qsizetype>(index)]->menu()->actions()) {
      // Hidden items are left out, so the About item, hidden until the About box is hooked to it,
      // does not appear in the Help row.
      if (!item->isVisible())
        continue;
      QString text = item->isSeparator() ? "-" : item->text();
      if (!item->shortcut().isEmpty())
        text += "\t" + item->shortcut().toString();
      shown.push_back(text);
    }
    EXPECT_EQ(shown, menus[index]);
  }
  const QAction* lineNumbers = FForm->MenuItem("LineNumbers1");
  EXPECT_TRUE(lineNumbers->isCheckable());
  EXPECT_FALSE(lineNumbers->isChecked());
  EXPECT_FALSE(FForm->MenuItem("About1")->isVisible()) << "until the About box is hooked to it";
  EXPECT_FALSE(FForm->MenuItem("Exit1")->icon().isNull());
}

TEST_F(CommandSurface, ToolBarShowsSevenImagesWithTheirShortHints) {
  MakeForm();
  QStringList shown;
  for (QAction* action : FForm->ToolBar().actions()) {
    if (action->isSeparator()) {
      shown << "-";
      continue;
    }
    // A toolbar button's object name is its own, not the action's, so both names are checked
    // through the strings collected here.
    auto* button = qobject_cast<QToolButton*>(FForm->ToolBar().widgetForAction(action));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_GE(button->minimumWidth(), 32);
    EXPECT_FALSE(action->icon().pixmap(16, 16).isNull()) << action->objectName().toStdString();
    shown << button->objectName() + ":" + action->toolTip();
    // What a screen reader says of the button.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(accessible, nullptr);
    // An icon-only button shows no text, so its accessible name must come from the action's
    // tooltip.
    EXPECT_EQ(accessible->text(QAccessible::Name), action->toolTip());
  }
  EXPECT_EQ(shown,
            (QStringList{"ToolButton8:Start new file", "OpenButton:Open", "SaveButton:Save current file", "-",
                         "ToolButton2:Cut", "ToolButton3:Copy", "ToolButton4:Paste"}));
}

TEST_F(CommandSurface, ImageListsHoldTheProjectsOwnArt) {
  MakeForm();
  // Index 6 is checked below to be empty; index 9 is not checked either way.
  for (const int index : {0, 1, 2, 3, 4, 5, 7, 8, 10, 11, 12, 13, 14}) {
    const QImage image = FForm->ToolImages().Pixmap(index).toImage();
    ASSERT_EQ(image.size(), QSize(16, 16)) << index;
    EXPECT_TRUE(image.hasAlphaChannel()) << index;
  }
  EXPECT_TRUE(FForm->ToolImages().Icon(6).isNull()) << "not referenced by any command";
  for (int digit = 0; digit <= 9; ++digit)
    EXPECT_EQ(FForm->SynImages().Pixmap(digit).size(), QSize(16, 16)) << digit;
  // Two digits are compared so the digit images are not one picture repeated.
  EXPECT_NE(FForm->SynImages().Pixmap(1).toImage(), FForm->SynImages().Pixmap(7).toImage());
}

// Keys pressed in the editor, as a user presses them: what happened to the text and the clipboard, and which
// window command ran. The editor holds "abc" with the caret at its end, "b" selected where the row says so.
struct TKeyCase {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  bool selectB;
  const char* clipboard;
  const char* text;
  const char* clipboardAfter;
  const char* command; // the window action that ran, "" for none
};

// Lets gtest print a case by its name instead of as raw bytes.
void PrintTo(const TKeyCase& c, std::ostream* out) {
  *out << c.name;
}

class CommandSurfaceKeys : public CommandSurface, public testing::WithParamInterface<TKeyCase> {};

TEST_P(CommandSurfaceKeys, GoToTheWindowFirstAndThenToTheEditor) {
  const TKeyCase& c = GetParam();
  MakeShownForm();
  // The clipboard is set before the text, so SetText's Settle brings the Paste state up to date
  // for the row's clipboard.
  QApplication::clipboard()->setText(c.clipboard);
  SetText("abc");
  // Selecting from 1 to 2 covers the "b" of "abc"; otherwise the caret sits at its end, after "c".
  if (c.selectB)
    Editor().SetSelection(1, 2);
  else
    Editor().SetCaret(3);
  Settle();
  QStringList ran;
  for (QAction* action : FForm->actions())
    QObject::connect(action, &QAction::triggered, FForm.get(),
                     [&ran, action] { ran << action->objectName(); });
  if (std::string_view(c.command) == "FileNew1") // the text set is a change, given up when asked
    EXPECT_CALL(*FDialogs, AskYesNoCancel(_, _)).WillOnce(Return(TModalAnswer::No));

  // The key goes to the editor widget; rows with a disabled command, such as cut with no
  // selection, expect no command and the text untouched, while a plain letter expects the editor
  // alone to act.
  QTest::keyClick(&Editor(), c.key, c.modifiers);
  Settle();

  EXPECT_EQ(EditorText(), c.text);
  EXPECT_EQ(QApplication::clipboard()->text(), c.clipboardAfter);
  EXPECT_EQ(ran.join(","), c.command);
  // After every key the focus must still be in the editor, compared with the widget the editor
  // reports as holding the focus.
  EXPECT_EQ(QApplication::focusWidget(), Editor().FocusWidget());
}

const TKeyCase kKeyCases[] = {
    {"CutWithoutSelection", Qt::Key_X, Qt::ControlModifier, false, "clip", "abc", "clip", ""},
    {"CutSelection", Qt::Key_X, Qt::ControlModifier, true, "clip", "ac", "b", "EditCut1"},
    {"CopyWithoutSelection", Qt::Key_C, Qt::ControlModifier, false, "clip", "abc", "clip", ""},
    {"CopySelection", Qt::Key_C, Qt::ControlModifier, true, "clip", "abc", "b", "EditCopy1"},
    {"PasteClipboard", Qt::Key_V, Qt::ControlModifier, true, "clip", "aclipc", "clip", "EditPaste1"},
    {"PasteEmptyClipboard", Qt::Key_V, Qt::ControlModifier, true, "", "abc", "", ""},
    {"UndoWithoutHistory", Qt::Key_Z, Qt::ControlModifier, false, "", "abc", "", ""},
    {"NewInsteadOfInsertLine", Qt::Key_N, Qt::ControlModifier, false, "", "", "", "FileNew1"},
    {"TabInsertsNothing", Qt::Key_Tab, Qt::NoModifier, false, "", "abc", "", ""},
    {"BackTabInsertsNothing", Qt::Key_Backtab, Qt::ShiftModifier, false, "", "abc", "", ""},
    {"PlainLetterTyped", Qt::Key_X, Qt::NoModifier, true, "", "axc", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Keys, CommandSurfaceKeys, testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A paste that runs out of memory, by the key and by the window's command: an error box, and the text as it
// was.
TEST_F(CommandSurface, PasteOutOfMemoryShowsTheErrorBoxAndKeepsTheText) {
  MakeShownForm();
  QApplication::clipboard()->setText("clip");
  const std::function<void()> pastes[] = {
      [this] { QTest::keyClick(&Editor(), Qt::Key_V, Qt::ControlModifier); },
      [this] { Trigger("EditPaste1"); },
  };
  // Every pasted text now raises bad_alloc, once through the key and once through the window's
  // command.
  PastedTextFault = [] { throw std::bad_alloc(); };
  for (const std::function<void()>& paste : pastes) {
    SetText("abc");
    Editor().SetSelection(1, 2);
    EXPECT_CALL(*FDialogs, ShowError(_, "Out of memory."));
    paste();
    Settle();
    // The one error box expected for this paste must have been shown before the next paste sets
    // its own expectation.
    testing::Mock::VerifyAndClearExpectations(FDialogs);
    EXPECT_EQ(EditorText(), "abc");
  }
  // The fault is cleared so that later tests paste normally.
  PastedTextFault = nullptr;
}

TEST_F(CommandSurface, SelectAllAndUndoKeysRunTheEditCommands) {
  MakeShownForm();
  QTest::keyClicks(&Editor(), "ab");
  Settle();
  QTest::keyClick(&Editor(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(Editor().SelectedBytes(), "ab");
  // One undo removes both typed characters, taking the text from "ab" back to empty.
  QTest::keyClick(&Editor(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(EditorText(), "");
}

// Ctrl+Shift+R and Ctrl+Shift+P are no window shortcuts: they reach the editor's macro recorder, and the
// window's edit commands given while it records are played back with the rest.
TEST_F(CommandSurface, MacroKeysReachTheEditorAndEditCommandsAreRecorded) {
  MakeShownForm();
  QTest::keyClick(&Editor(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClicks(&Editor(), "abc");
  QTest::keyClick(&Editor(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(&Editor(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(EditorText(), "abcabc");

  QTest::keyClick(&Editor(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
  // Shift+Home selects the whole line "abcabc", which is copied and pasted at its end, giving
  // twelve characters. Playing the recording back does the same to those twelve, giving
  // twenty-four.
  QTest::keyClick(&Editor(), Qt::Key_Home, Qt::ShiftModifier);
  // Settle brings Copy's state up to date after the selection, and Paste's after the copy, so the
  // shortcuts find their commands enabled.
  Settle();
  QTest::keyClick(&Editor(), Qt::Key_C, Qt::ControlModifier);
  QTest::keyClick(&Editor(), Qt::Key_End);
  Settle();
  QTest::keyClick(&Editor(), Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(&Editor(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(EditorText(), "abcabcabcabc");
  QTest::keyClick(&Editor(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(EditorText(), "abcabcabcabcabcabcabcabc");
}

TEST_F(CommandSurface, OpenShortCutRunsTheOpenCommand) {
  MakeShownForm();
  // Returning no name is a cancelled dialog; the test passes when the shortcut calls the dialog
  // exactly once.
  EXPECT_CALL(*FDialogs, OpenFileName(_, _)).WillOnce(Return(std::nullopt));
  QTest::keyClick(&Editor(), Qt::Key_O, Qt::ControlModifier);
}

// The edit commands' states, one row per situation of the editor.
struct TEnablingCase {
  const char* name;
  bool selection;
  bool clipboardText;
  bool typed; // something to undo
  bool readOnly;
  bool editorFocused;
  bool cut, copy, paste, selectAll, undo;
};

void PrintTo(const TEnablingCase& c, std::ostream* out) {
  *out << c.name;
}

class CommandSurfaceEnabling : public CommandSurface, public testing::WithParamInterface<TEnablingCase> {};

TEST_P(CommandSurfaceEnabling, FollowTheEditor) {
  const TEnablingCase& c = GetParam();
  MakeShownForm();
  // Typing leaves something to undo; SetText gives the same text with an empty history.
  if (c.typed)
    QTest::keyClicks(&Editor(), "abc");
  else
    SetText("abc");
  if (c.selection)
    Editor().SetSelection(0, 2);
  if (c.clipboardText)
    QApplication::clipboard()->setText("clip");
  Editor().SetReadOnly(c.readOnly);
  // A modeless window of the program, such as a search dialog, taking the focus from the editor.
  QLineEdit other;
  if (!c.editorFocused) {
    other.show();
    other.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
    other.setFocus();
  }
  Settle();

  EXPECT_EQ(Enabled("EditCut1"), c.cut);
  EXPECT_EQ(Enabled("EditCopy1"), c.copy);
  EXPECT_EQ(Enabled("EditPaste1"), c.paste);
  EXPECT_EQ(Enabled("EditSelectAll1"), c.selectAll);
  EXPECT_EQ(Enabled("EditUndo1"), c.undo);
}

const TEnablingCase kEnablingCases[] = {
    // name, selection, clipboard, typed, read-only, focused -> cut, copy, paste, select all, undo
    {"Nothing", false, false, false, false, true, false, false, false, true, false},
    {"Selection", true, false, false, false, true, true, true, false, true, false},
    {"ClipboardText", false, true, false, false, true, false, false, true, true, false},
    {"Typed", false, false, true, false, true, false, false, false, true, true},
    {"ReadOnly", true, true, true, true, true, true, true, false, true, false},
    {"EverythingButFocus", true, true, true, false, false, false, false, false, false, false},
    {"Everything", true, true, true, false, true, true, true, true, true, true},
};

INSTANTIATE_TEST_SUITE_P(States, CommandSurfaceEnabling, testing::ValuesIn(kEnablingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandSurface, EditStatesFollowChangesAsTheyHappen) {
  MakeShownForm();
  EXPECT_FALSE(Enabled("EditUndo1"));
  QTest::keyClicks(&Editor(), "ab");
  // Each change is followed by Settle, since states follow their causes only once the event loop
  // has run; no command is triggered in between.
  Settle();
  EXPECT_TRUE(Enabled("EditUndo1"));
  // The typed text is a change, so New asks first; answering No discards it.
  EXPECT_CALL(*FDialogs, AskYesNoCancel(_, _)).WillOnce(Return(TModalAnswer::No));
  FForm->Action("FileNew1")->trigger(); // a new document has no history
  Settle();
  EXPECT_FALSE(Enabled("EditUndo1"));
  QApplication::clipboard()->setText("x");
  Settle();
  EXPECT_TRUE(Enabled("EditPaste1"));
  QApplication::clipboard()->clear();
  Settle();
  EXPECT_FALSE(Enabled("EditPaste1"));
}

TEST_F(CommandSurface, LineCountOfTheEditorsLines) {
  MakeForm();
  EXPECT_CALL(*FDialogs, ShowMessage(_, "Line Count: 0"));
  FForm->MenuItem("Statistics1")->trigger();
  // Lines are counted on the text as set: three lines here, and an empty document counts as zero.
  SetText("a\r\nb\r\nc");
  EXPECT_CALL(*FDialogs, ShowMessage(_, "Line Count: 3"));
  FForm->MenuItem("Statistics1")->trigger();
}

TEST_F(CommandSurface, LineNumbersWidenTheGutterAndToggleBack) {
  MakeForm();
  QAction* lineNumbers = FForm->MenuItem("LineNumbers1");
  // Thirty pixels without line numbers; with them the width is four digits' width plus 20 (16 + 2
  // + 2), so digits measuring 28 pixels would give 48.
  EXPECT_EQ(Editor().GutterWidth(), 30);
  lineNumbers->trigger();
  EXPECT_TRUE(lineNumbers->isChecked());
  EXPECT_TRUE(Editor().ShowLineNumbers());
  const long digits = Editor().LineNumberWidthForTest("0000");
  EXPECT_GT(digits, 0);
  EXPECT_EQ(Editor().GutterWidth(), 16 + 2 + 2 + digits);
  lineNumbers->trigger();
  EXPECT_FALSE(lineNumbers->isChecked());
  EXPECT_FALSE(Editor().ShowLineNumbers());
  EXPECT_EQ(Editor().GutterWidth(), 30);
}

TEST_F(CommandSurface, BackgroundColourDialogStartsAtTheBackgroundShown) {
  MakeForm();
  const TColor paper = Editor().Color();
  const QColor base = QApplication::palette().color(QPalette::Base);
  // The dialog starts at the palette's Base colour, the background actually shown, rather than at
  // the editor's Color value read above.
  const TColor themes =
      RgbColor(static_cast<std::uint8_t>(base.red()), static_cast<std::uint8_t>(base.green()),
               static_cast<std::uint8_t>(base.blue()));
  const TColor chosen = RgbColor(0x12, 0x34, 0x56);
  // The three dialogs must come in this order: cancelled, chosen, cancelled again, the last
  // starting at the chosen colour.
  testing::InSequence order;
  EXPECT_CALL(*FDialogs, SelectColor(_, themes)).WillOnce(Return(std::nullopt));
  EXPECT_CALL(*FDialogs, SelectColor(_, themes)).WillOnce(Return(chosen));
  EXPECT_CALL(*FDialogs, SelectColor(_, chosen)).WillOnce(Return(std::nullopt));

  FForm->Action("ColorSelect1")->trigger();
  EXPECT_EQ(Editor().Color(), paper) << "cancelled";
  FForm->Action("ColorSelect1")->trigger();
  EXPECT_EQ(Editor().Color(), chosen);
  // The style stores the colour with red in the lowest byte: red 0x12, green 0x34 and blue 0x56
  // read back as 0x563412.
  EXPECT_EQ(Editor().StyleLookForTest(-1).Background, 0x563412);
  // On the dark background the caret, the selection and the margins stay readable, the margins in the
  // background's own colour.
  const TEditorChrome& chrome = Editor().Chrome();
  EXPECT_GE(ContrastRatio(chrome.Caret, chosen), kReadableContrast);
  EXPECT_GE(ContrastRatio(chrome.SelectionBack, chosen), kReadableContrast);
  EXPECT_GE(ContrastRatio(chrome.SelectionText, chrome.SelectionBack), kReadableContrast);
  EXPECT_EQ(chrome.MarginBack, chosen);
  EXPECT_GE(ContrastRatio(chrome.MarginText, chosen), kReadableContrast);
  FForm->Action("ColorSelect1")->trigger();
  EXPECT_EQ(Editor().Color(), chosen) << "cancelled again";
}

// The desktop's opener, replaced on the PATH by a script in the test's folder that notes the address it is
// given and ends with `status`; with no status there is no opener at all.
class TFakeOpener {
public:
  TFakeOpener(const std::filesystem::path& folder, std::optional<int> status)
      : FBin(folder / "bin"), FLog(folder / "opened"), FOldPath(qgetenv("PATH")) {
    // The bin folder and the log are cleared first, since the same folder is used for every
    // sample.
    std::filesystem::remove_all(FBin);
    std::filesystem::remove(FLog);
    std::filesystem::create_directories(FBin);
    if (status) {
      const std::filesystem::path script = FBin / "xdg-open";
      // The script appends its first argument as one line of the log and exits with the given
      // status.
      std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >>'" << FLog.string() << "'\nexit "
                            << *status << "\n";
      // owner_all sets the owner's execute bit, without which the script could not be run as the
      // opener.
      std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
    // The script needs no PATH: its shell is named in full and printf is the shell's own.
    qputenv("PATH", QByteArray::fromStdString(FBin.string()));
  }
  // Restores the PATH this process had before the opener was made.
  ~TFakeOpener() { qputenv("PATH", FOldPath); }

  // Only the first line of the log is read; without a log the result is empty.
  std::string Opened() const {
    std::ifstream log(FLog);
    std::string line;
    std::getline(log, line);
    return line;
  }

  // True while an opener started by this process has not yet been collected, which is when the program
  // learns how it ended.
  static bool Running() {
    // Each process's stat file starts with its id, its name in parentheses, its state and its
    // parent's id; entries that are not processes fail to parse and are passed over.
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("/proc")) {
      std::ifstream stat(entry.path() / "stat");
      std::string pid, name, state;
      long parent = 0;
      if (stat >> pid >> name >> state >> parent && name == "(xdg-open)" && parent == ::getpid())
        return true;
    }
    return false;
  }

private:
  std::filesystem::path FBin;
  std::filesystem::path FLog;
  QByteArray FOldPath;
};

TEST_F(CommandSurface, BrowseWebSiteOpensOnlyWebAddressesAndSaysWhenTheDesktopCannot) {
  const struct {
    const char* Address;
    std::optional<int> Status;
    const char* Opened;
    const char* Error;
  } cases[] = {
      {"https://www.maltrice.com/", 0, "https://www.maltrice.com/", nullptr},
      {"www.maltrice.com", 0, "http://www.maltrice.com", nullptr},
      {"file:///bin/sh", 0, "", nullptr},
      {"/usr/bin/env", 0, "", nullptr},
      {"mailto:a@b.c", 0, "", nullptr},
      {"https://www.maltrice.com/", 3, "https://www.maltrice.com/",
       "The desktop could not open https://www.maltrice.com/ in a web browser."},
      {"www.maltrice.com", std::nullopt, "", "The desktop could not open www.maltrice.com in a web browser."},
  };
  for (const auto& sample : cases) {
    SCOPED_TRACE(testing::Message() << sample.Address << " " << sample.Status.value_or(-1));
    CompanyWebAddress = sample.Address;
    // A new form for each sample, made after the address is set.
    MakeForm();
    const TFakeOpener opener(FFolder, sample.Status);
    bool errorShown = false;
    if (sample.Error != nullptr)
      EXPECT_CALL(*FDialogs, ShowError(FForm.get(), sample.Error)).WillOnce([&] { errorShown = true; });
    ASSERT_TRUE(Enabled("BrowseURL1"));
    FForm->Action("BrowseURL1")->trigger();
    // The wait ends once the opener is no longer running and, for rows expecting an error, the box
    // has been shown.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !TFakeOpener::Running() && (sample.Error == nullptr || errorShown); }, kOpenerMs));
    EXPECT_EQ(opener.Opened(), sample.Opened);
    testing::Mock::VerifyAndClearExpectations(FDialogs);
  }
  CompanyWebAddress.clear();
  // With an empty address the form is made again, and the command is checked before it is
  // triggered.
  MakeForm();
  EXPECT_FALSE(Enabled("BrowseURL1")) << "greyed out without an address";
}

TEST_F(CommandSurface, GutterClickRemovesPlainMarksAndKeepsBookmarks) {
  MakeShownForm();
  SetText("a\nb\nc\n");
  Editor().DefineMarker(3, TMarkerShape::Circle);
  Editor().DefineMarker(12, TMarkerShape::Circle);
  Editor().AddMarker(1, 3);
  Editor().AddMarker(1, 12);
  Editor().AddMarker(2, 12);
  const int y = Editor().PointOf(Editor().LineStart(1)).y();
  QTest::mouseClick(Editor().Viewport(), Qt::LeftButton, {}, QPoint(5, y));
  // MarkersAt gives one bit per marker number, so 1 << 3 is marker 3 alone and 1 << 12 is marker
  // 12 alone.
  EXPECT_EQ(Editor().MarkersAt(1), 1u << 3) << "the bookmark stays, the plain mark goes";
  EXPECT_EQ(Editor().MarkersAt(2), 1u << 12) << "another line is not touched";
}

} // namespace
