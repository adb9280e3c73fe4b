// The macro recorder driven as a user drives it, with real key, input-method and mouse events on a shown
// editor: its states, the events it records, and playback that repeats the recorded session exactly.
#include "platform/editor/SynMacroRecorder.h"

#include "platform/editor/SynEdit.h"

#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using Cmd = TSynEditorCommand;

// Found by the test framework beside the type.
void PrintTo(const TSynCommand& command, std::ostream* out) {
  *out << "{" << static_cast<int>(command.Command) << ", " << testing::PrintToString(command.Text) << ", "
       << command.Data << "}";
}

namespace {

constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// One thing a user does: a key, text typed or committed by an input method, or the mouse at byte offsets of
// the code-page text: a click, a click with Shift, a double click, a drag.
struct TAction {
  // Kind picks which of the other fields Do reads. Key uses KeyCode and Modifiers, Type and Commit
  // use Text, and the mouse kinds use Byte.
  enum TKind { Key, Type, Commit, Click, ShiftClick, DoubleClick, Drag } Kind;
  Qt::Key KeyCode = Qt::Key_unknown;
  Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
  const char* Text = ""; // UTF-8
  // Byte is an offset into the code-page text, where each character is one byte. ToByte is read
  // only by Drag, as the release point.
  long Byte = 0;
  long ToByte = 0;
};

TAction Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  return {TAction::Key, key, modifiers};
}
TAction Type(const char* text) {
  return {TAction::Type, Qt::Key_unknown, Qt::NoModifier, text};
}
TAction Commit(const char* text) {
  return {TAction::Commit, Qt::Key_unknown, Qt::NoModifier, text};
}
TAction Click(long byte) {
  return {TAction::Click, Qt::Key_unknown, Qt::NoModifier, "", byte};
}
TAction ShiftClick(long byte) {
  return {TAction::ShiftClick, Qt::Key_unknown, Qt::NoModifier, "", byte};
}
TAction DoubleClick(long byte) {
  return {TAction::DoubleClick, Qt::Key_unknown, Qt::NoModifier, "", byte};
}
TAction Drag(long from, long to) {
  return {TAction::Drag, Qt::Key_unknown, Qt::NoModifier, "", from, to};
}

// Ctrl+Shift+R and Ctrl+Shift+P are the recorder's own keys. The state table writes them as R and
// P.
const TAction kRecordKey = Key(Qt::Key_R, kCtrlShift);
const TAction kPlaybackKey = Key(Qt::Key_P, kCtrlShift);

// What a user sees of the editor after a session.
struct TEditorState {
  std::string Text;
  long Caret;
  long Anchor;
  std::vector<int> Bookmarks; // the line of each bookmark set, -1 for none

  bool operator==(const TEditorState&) const = default;
};

void PrintTo(const TEditorState& state, std::ostream* out) {
  *out << testing::PrintToString(state.Text) << " caret " << state.Caret << " anchor " << state.Anchor;
}

class SynMacroRecorderTest : public testing::Test {
protected:
  SynMacroRecorderTest() {
    // Resized and shown so that PointOf maps byte offsets to points in a laid-out, visible
    // viewport for the mouse actions.
    FEditor->resize(400, 300);
    FEditor->show();
  }

  // Text with the caret at byte `caret`, no selection, no bookmarks, insert mode, an empty undo history.
  void Start(const char* text, long caret = 0) {
    // Windows-1252 fixes the code page, so typed UTF-8 becomes single bytes, as the expected
    // "\x80" shows.
    FEditor->ClearAll(TTextEncoding::Windows1252);
    FEditor->SetInsertMode(true);
    FEditor->SetSelectionMode(TSynSelectionMode::Normal);
    FEditor->ReplaceSelection(text);
    // Emptying the history here keeps a recorded Ctrl+Z from undoing the set-up text itself, so
    // sessions that undo start from the same point each time.
    FEditor->EmptyUndoForTest();
    FEditor->SetCaret(caret);
  }

  void Do(const TAction& action) {
    switch (action.Kind) {
    case TAction::Key:
      QTest::keyClick(FEditor.get(), action.KeyCode, action.Modifiers);
      break;
    case TAction::Type:
      // Key_unknown with a text makes this a typed-character event rather than a command key.
      QTest::sendKeyEvent(QTest::Click, FEditor.get(), Qt::Key_unknown, QString::fromUtf8(action.Text),
                          Qt::NoModifier);
      break;
    case TAction::Commit: {
      // A commit-only input method event delivers finished text in one piece; the recorder stores
      // it as one String command, not as Char commands.
      QInputMethodEvent commit;
      commit.setCommitString(QString::fromUtf8(action.Text));
      QCoreApplication::sendEvent(FEditor.get(), &commit);
      break;
    }
    case TAction::Click:
    case TAction::ShiftClick:
      // Mouse events go to the viewport widget, not to the editor frame.
      QTest::mouseClick(FEditor->Viewport(), Qt::LeftButton,
                        action.Kind == TAction::ShiftClick ? kShift : Qt::NoModifier, PointAt(action.Byte));
      break;
    case TAction::DoubleClick:
      QTest::mouseDClick(FEditor->Viewport(), Qt::LeftButton, {}, PointAt(action.Byte));
      break;
    case TAction::Drag:
      QTest::mousePress(FEditor->Viewport(), Qt::LeftButton, {}, PointAt(action.Byte));
      // The hand-built move carries the left button as held, so the editor sees a drag between the
      // press and the release.
      MoveWithButtonHeld(PointAt(action.ToByte));
      QTest::mouseRelease(FEditor->Viewport(), Qt::LeftButton, {}, PointAt(action.ToByte));
      break;
    }
  }
  void Do(const std::vector<TAction>& actions) {
    for (const TAction& action : actions)
      Do(action);
  }

  void MoveWithButtonHeld(QPoint point) {
    QWidget* viewport = FEditor->Viewport();
    QMouseEvent move(QEvent::MouseMove, point, viewport->mapToGlobal(point), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
  }

  // A point on the left half of the character at byte `byte`, where a click puts the caret before it.
  QPoint PointAt(long byte) const { return FEditor->PointOf(byte) + QPoint(1, 0); }

  TEditorState State() const {
    // The anchor differs from the caret only while a selection exists, so comparing both compares
    // the selection too.
    TEditorState state{std::string(FEditor->TextBytes()), FEditor->Caret(), FEditor->Anchor(), {}};
    // One entry per bookmark number, in number order, so a bookmark set on the wrong line or under
    // the wrong number changes the vector.
    for (int number = 0; number < TSynEditBookmarks::kCount; ++number)
      state.Bookmarks.push_back(FEditor->Bookmarks().Line(number).value_or(-1));
    return state;
  }

  // The recorder is declared after the editor, so it is built after it and destroyed before it.
  std::unique_ptr<TSynEdit> FEditor = std::make_unique<TSynEdit>();
  TSynMacroRecorder FRecorder{*FEditor};
};

// The state table, each row a sequence of keys from the start: "R" is the record key, "P" the playback key,
// any other character is typed.
struct TStateCase {
  const char* name;
  const char* keys;
  TSynMacroState state;
  const char* text;
  const char* macro; // the characters the macro holds
};

void PrintTo(const TStateCase& c, std::ostream* out) {
  *out << c.name;
}

// For example, "RaPbPc": a is recorded, P pauses, b is typed but not recorded, P resumes, and c is
// recorded, giving text "abc" and macro "ac". In "RaRRbRP", the second R R starts a new recording
// that drops "a", so P plays only "b".
const TStateCase kStateCases[] = {
    {"StartsStopped", "", TSynMacroState::Stopped, "", ""},
    {"StoppedRecordKeyStartsRecording", "R", TSynMacroState::Recording, "", ""},
    {"RecordingRecordsTyping", "Rab", TSynMacroState::Recording, "ab", "ab"},
    {"RecordingRecordKeyStops", "RabR", TSynMacroState::Stopped, "ab", "ab"},
    {"StoppedPlaybackKeyPlays", "RabRP", TSynMacroState::Stopped, "abab", "ab"},
    {"PlaysAsOftenAsAsked", "RabRPP", TSynMacroState::Stopped, "ababab", "ab"},
    {"RecordingPlaybackKeyPauses", "RaP", TSynMacroState::Paused, "a", "a"},
    {"PausedRecordsNothing", "RaPb", TSynMacroState::Paused, "ab", "a"},
    {"PausedRecordKeyIgnored", "RaPRb", TSynMacroState::Paused, "ab", "a"},
    {"PausedPlaybackKeyResumes", "RaPbPc", TSynMacroState::Recording, "abc", "ac"},
    {"ResumedThenStoppedPlaysWhatWasRecorded", "RaPbPcRP", TSynMacroState::Stopped, "abcac", "ac"},
    {"StoppedRecordKeyDiscardsTheOldMacro", "RaRRbRP", TSynMacroState::Stopped, "abb", "b"},
    {"EmptyRecordingLeavesNoMacro", "RaRRRP", TSynMacroState::Stopped, "a", ""},
    {"PausedAndStoppedWithoutEventsLeavesNoMacro", "RPPRP", TSynMacroState::Stopped, "", ""},
    {"PlaybackWithNothingRecordedDoesNothing", "P", TSynMacroState::Stopped, "", ""},
};

class SynMacroRecorderStates : public SynMacroRecorderTest, public testing::WithParamInterface<TStateCase> {};

TEST_P(SynMacroRecorderStates, FollowTheRecorderKeys) {
  const TStateCase& c = GetParam();
  // R and P send the recorder keys; any other character is typed as a one-character string.
  for (const char* key = c.keys; *key != '\0'; ++key) {
    if (*key == 'R')
      Do(kRecordKey);
    else if (*key == 'P')
      Do(kPlaybackKey);
    else
      Do(Type(std::string(1, *key).c_str()));
  }

  EXPECT_EQ(FRecorder.State(), c.state);
  EXPECT_EQ(FEditor->TextBytes(), c.text);
  std::string macro;
  for (const TSynCommand& event : FRecorder.Events()) {
    // Only typed letters reach the macro in this table, so every event must be a Char.
    EXPECT_EQ(event.Command, Cmd::Char) << "the recorder's own keys are never recorded";
    macro += event.Text;
  }
  EXPECT_EQ(macro, c.macro);
}

INSTANTIATE_TEST_SUITE_P(Table, SynMacroRecorderStates, testing::ValuesIn(kStateCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SynMacroRecorderTest, RecordsEachKindOfEventInCodePageBytesAndByteOffsets) {
  Start("alpha beta\r\ngamma");
  Do(kRecordKey);
  // After the one typed byte and "xy", the caret is at 3. Then "alpha beta" fills 3 to 12, \r\n
  // fills 13 and 14, and gamma fills 15 to 19. So Click(15) and ShiftClick(20) select "gamma", and
  // Delete removes it.
  Do({Type("\xE2\x82\xAC"), Commit("xy"), Key(Qt::Key_End), Key(Qt::Key_3, kCtrlShift), Click(15),
      ShiftClick(20), Key(Qt::Key_Delete), Key(Qt::Key_1, kCtrl)});
  Do(kRecordKey);

  // Offsets are code-page byte offsets, so the single-byte character counts once. Keys with
  // modifiers become bookmark commands carrying their digit in Data.
  const std::vector<TSynCommand> expected{
      {Cmd::Char, "\x80"},     {Cmd::String, "xy"},         {Cmd::LineEnd},
      {Cmd::SetMarker, {}, 3}, {Cmd::GotoPosition, {}, 15}, {Cmd::SelectToPosition, {}, 20},
      {Cmd::DeleteChar},       {Cmd::GotoMarker, {}, 1},
  };
  EXPECT_EQ(FRecorder.Events(), expected);
  EXPECT_EQ(FEditor->TextBytes(), "\x80xyalpha beta\r\n");
}

TEST_F(SynMacroRecorderTest, RecordsADragAsTheSelectionItMakes) {
  Start("one two three");
  Do({kRecordKey, Drag(4, 9), kRecordKey});

  // A drag is stored as a goto at the press point and a select-to at the release point; the moves
  // in between leave nothing.
  const std::vector<TSynCommand> expected{{Cmd::GotoPosition, {}, 4}, {Cmd::SelectToPosition, {}, 9}};
  EXPECT_EQ(FRecorder.Events(), expected);
}

// Sessions recorded from a starting text and caret, then played on the same start: playback ends with the
// text, caret, selection and bookmarks the session ended with.
struct TSessionCase {
  const char* name;
  const char* text;
  long caret;
  std::vector<TAction> actions;
};

void PrintTo(const TSessionCase& c, std::ostream* out) {
  *out << c.name;
}

// Each case mixes actions whose replay depends on state the editor keeps between commands:
// multi-byte input in an 8-bit code page, mouse offsets after 8-bit bytes, bookmarks, the
// clipboard, undo inside the session, overwrite mode and line selection mode.
const TSessionCase kSessionCases[] = {
    {"EightBitCharactersTyped",
     "a\x80"
     "b",
     2,
     {Type("\xE2\x82\xAC"), Type("\xC3\xA9"), Key(Qt::Key_Right), Type("\xF0\x9F\x98\x80"),
      Key(Qt::Key_Left)}},
    {"SelectionAndDeletion",
     "alpha beta gamma\r\ndelta epsilon",
     0,
     {Key(Qt::Key_Right, kCtrl), Key(Qt::Key_Right, kCtrlShift), Key(Qt::Key_Delete), Key(Qt::Key_End),
      Key(Qt::Key_Left, kShift), Key(Qt::Key_Left, kShift), Key(Qt::Key_Backspace), Key(Qt::Key_Down),
      Key(Qt::Key_Left, kCtrlShift), Key(Qt::Key_Y, kCtrlShift), Key(Qt::Key_Home, kShift)}},
    {"MouseInTextWithEightBitBytes",
     "\x80\x80 one\r\n\x93two\x94 three",
     0,
     {Click(6), ShiftClick(13), Commit("\xC3\xA9\xC3\xA8"), Click(1), Key(Qt::Key_Right, kShift), Drag(3, 0),
      DoubleClick(11)}},
    {"Bookmarks",
     "one\r\ntwo\r\nthree",
     0,
     {Key(Qt::Key_Down), Key(Qt::Key_2, kCtrlShift), Key(Qt::Key_Down), Key(Qt::Key_5, kCtrlShift),
      Key(Qt::Key_2, kCtrl), Type("x")}},
    {"CopyAndPaste",
     "key=value",
     0,
     {Key(Qt::Key_End, kShift), Key(Qt::Key_Insert, kCtrl), Key(Qt::Key_End), Key(Qt::Key_Return),
      Key(Qt::Key_Insert, kShift)}},
    {"UndoAndRedoInside",
     "abc",
     3,
     {Type("d"), Key(Qt::Key_Left), Key(Qt::Key_Delete), Key(Qt::Key_Z, kCtrl), Type("e"),
      Key(Qt::Key_Z, kCtrl), Key(Qt::Key_Z, kCtrlShift)}},
    {"OverwriteMode",
     "abcdef",
     1,
     {Key(Qt::Key_Insert), Type("X"), Type("\xE2\x82\xAC"), Key(Qt::Key_Insert), Type("y")}},
    {"BlockIndentInLineMode",
     "a\r\nb\r\nc",
     0,
     {Key(Qt::Key_L, kCtrlShift), Key(Qt::Key_Down, kShift), Key(Qt::Key_I, kCtrlShift)}},
};

class SynMacroRecorderSessions : public SynMacroRecorderTest,
                                 public testing::WithParamInterface<TSessionCase> {};

TEST_P(SynMacroRecorderSessions, PlayBackAsRecorded) {
  const TSessionCase& c = GetParam();
  Start(c.text, c.caret);
  Do(kRecordKey);
  Do(c.actions);
  Do(kRecordKey);
  const TEditorState recorded = State();

  // The same start and an empty undo history again, so the only difference is whether the actions
  // come from the user or from playback.
  Start(c.text, c.caret);
  Do(kPlaybackKey);

  EXPECT_EQ(State(), recorded);
}

INSTANTIATE_TEST_SUITE_P(Table, SynMacroRecorderSessions, testing::ValuesIn(kSessionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SynMacroRecorderTest, PlaybackIsOneUndoStepAndOneChange) {
  Start("x", 1);
  Do(kRecordKey);
  // These six actions change the text in several places, so a single undo step covering them all
  // is not trivial.
  Do({Type("a"), Key(Qt::Key_Return), Key(Qt::Key_Left, kShift), Key(Qt::Key_Delete), Type("b"),
      Key(Qt::Key_I, kCtrlShift)});
  Do(kRecordKey);
  // Taken after recording, so both checks compare against the text playback starts from.
  const std::string beforePlayback(FEditor->TextBytes());
  // The spy starts only now, so changes made while recording are not counted.
  QSignalSpy changes(FEditor.get(), &TSynEdit::OnChange);

  Do(kPlaybackKey);
  EXPECT_EQ(changes.count(), 1);
  EXPECT_NE(FEditor->TextBytes(), beforePlayback);

  Do(Key(Qt::Key_Z, kCtrl));
  EXPECT_EQ(FEditor->TextBytes(), beforePlayback);
}

TEST_F(SynMacroRecorderTest, KeysDuringPlaybackAreIgnored) {
  Do({kRecordKey, Type("a"), Type("b"), kRecordKey});
  std::vector<TSynMacroState> statesSeen;
  bool pressed = false;
  // The handler runs for each played command, before and after processing. On the first
  // before-call only, it presses both recorder keys and notes the state around each press.
  QObject::connect(FEditor.get(), &TSynEdit::OnCommand, [&](const TSynCommand&, bool afterProcessing, bool&) {
    // pressed keeps it from acting again on later commands, including any its own key presses
    // raise.
    if (afterProcessing || pressed)
      return;
    pressed = true;
    statesSeen.push_back(FRecorder.State());
    Do(kRecordKey);
    statesSeen.push_back(FRecorder.State());
    Do(kPlaybackKey);
    statesSeen.push_back(FRecorder.State());
  });

  Do(kPlaybackKey);

  EXPECT_EQ(statesSeen, std::vector<TSynMacroState>(3, TSynMacroState::Playing));
  EXPECT_EQ(FRecorder.State(), TSynMacroState::Stopped);
  // "ab" typed while recording plus "ab" played gives "abab". The two events left show the macro
  // was neither discarded nor extended by the keys pressed during playback.
  EXPECT_EQ(FEditor->TextBytes(), "abab");
  EXPECT_EQ(FRecorder.Events().size(), 2u);
}

TEST(SynMacroRecorder, TakesItsKeysAwayWhenItGoesAndMayOutliveTheEditor) {
  TSynEdit editor;
  // Sends Ctrl+Shift+R straight to the editor and reports whether the event came back accepted.
  const auto recorderKeyAccepted = [&editor] {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_R, kCtrlShift);
    QCoreApplication::sendEvent(&editor, &key);
    return key.isAccepted();
  };
  {
    // While the recorder exists, its key is taken by the editor.
    const TSynMacroRecorder recorder(editor);
    EXPECT_TRUE(recorderKeyAccepted());
  }
  EXPECT_FALSE(recorderKeyAccepted()) << "no editor key any more: it goes on to the window";

  auto shortLived = std::make_unique<TSynEdit>();
  const TSynMacroRecorder recorder(*shortLived);
  // The editor goes first here, and the recorder is destroyed afterwards at scope end.
  shortLived.reset();
}

} // namespace
