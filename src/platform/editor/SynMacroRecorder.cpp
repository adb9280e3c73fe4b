// The recorder looks at every command on its way through the editor: it takes its own two keys, and while
// recording appends each command the editor carried out to the macro.
#include "platform/editor/SynMacroRecorder.h"

#include "platform/editor/SynEdit.h"

#include <algorithm>
#include <optional>

namespace {

constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// Undo and redo inside a macro undo what the macro did step by step, as they did while it was recorded; put
// in one undo step with the rest, they would undo from the start of the playback instead.
bool PlaysAsOneUndoStep(const std::vector<TSynCommand>& events) {
  return std::ranges::none_of(events, [](const TSynCommand& event) {
    return event.Command == TSynEditorCommand::Undo || event.Command == TSynEditorCommand::Redo;
  });
}

// Typed text is kept in the bytes of the document it was recorded in, and played into a document of the other
// encoding as the same characters.
TSynCommand InEncoding(TSynCommand event, TTextEncoding recorded, TTextEncoding played) {
  if (!event.Text.empty() && IsUtf8(recorded) != IsUtf8(played))
    event.Text = Utf8ToDocumentBytes(DocumentBytesToUtf8(event.Text, recorded), played);
  return event;
}

} // namespace

TSynMacroRecorder::TSynMacroRecorder(TSynEdit& editor) : FEditor(&editor) {
  editor.Keystrokes().Add({Qt::Key_R, kCtrlShift, kRecordCommand});
  editor.Keystrokes().Add({Qt::Key_P, kCtrlShift, kPlaybackCommand});
  connect(&editor, &TSynEdit::OnCommand, this, &TSynMacroRecorder::Command);
}

TSynMacroRecorder::~TSynMacroRecorder() {
  if (FEditor == nullptr)
    return;
  FEditor->Keystrokes().Remove(kRecordCommand);
  FEditor->Keystrokes().Remove(kPlaybackCommand);
}

void TSynMacroRecorder::Command(const TSynCommand& command, bool afterProcessing, bool& handled) {
  if (afterProcessing) {
    if (FState == TSynMacroState::Recording && !handled)
      FEvents.push_back(command);
    return;
  }
  if (command.Command == kRecordCommand)
    RecordKey();
  else if (command.Command == kPlaybackCommand)
    PlaybackKey();
  else
    return;
  handled = true;
}

void TSynMacroRecorder::RecordKey() {
  switch (FState) {
  case TSynMacroState::Stopped:
    FEvents.clear();
    FRecordedIn = FEditor->Lines().Encoding();
    FState = TSynMacroState::Recording;
    break;
  case TSynMacroState::Recording:
    FState = TSynMacroState::Stopped;
    break;
  case TSynMacroState::Paused:
  case TSynMacroState::Playing:
    break;
  }
}

void TSynMacroRecorder::PlaybackKey() {
  switch (FState) {
  case TSynMacroState::Stopped:
    Play();
    break;
  case TSynMacroState::Recording:
    FState = TSynMacroState::Paused;
    break;
  case TSynMacroState::Paused:
    FState = TSynMacroState::Recording;
    break;
  case TSynMacroState::Playing:
    break;
  }
}

// One playback is one undo step and one change of the document.
void TSynMacroRecorder::Play() {
  if (FEvents.empty())
    return;
  FState = TSynMacroState::Playing;
  struct TEndPlaying {
    TSynMacroRecorder& Recorder;
    ~TEndPlaying() { Recorder.FState = TSynMacroState::Stopped; }
  } endPlaying{*this};
  std::optional<TSynEditTransaction> transaction;
  if (PlaysAsOneUndoStep(FEvents))
    transaction.emplace(*FEditor);
  const TTextEncoding played = FEditor->Lines().Encoding();
  for (const TSynCommand& event : FEvents)
    FEditor->ProcessCommand(InEncoding(event, FRecordedIn, played));
  if (transaction)
    transaction->Commit();
}
