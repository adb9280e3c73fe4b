// Keyboard macros: the commands given to an editor recorded as events and played back on it. Ctrl+Shift+R
// starts and stops recording; Ctrl+Shift+P plays the macro, or pauses and resumes a recording.
#pragma once

#include "platform/core/TextEncoding.h"
#include "platform/editor/SynEditKeyCmds.h"

#include <QObject>
#include <QPointer>
#include <vector>

class TSynEdit;

enum class TSynMacroState { Stopped, Recording, Playing, Paused };

class TSynMacroRecorder : public QObject {
public:
  static constexpr TSynEditorCommand kRecordCommand = TSynEditorCommand::UserFirst;
  static constexpr TSynEditorCommand kPlaybackCommand =
      static_cast<TSynEditorCommand>(static_cast<int>(TSynEditorCommand::UserFirst) + 1);

  // Attaches to `editor` and adds the two keys to its keystroke table; detaching takes them away again.
  explicit TSynMacroRecorder(TSynEdit& editor);
  ~TSynMacroRecorder() override;
  TSynMacroRecorder(const TSynMacroRecorder&) = delete;
  TSynMacroRecorder& operator=(const TSynMacroRecorder&) = delete;

  TSynMacroState State() const { return FState; }
  // The macro's events in the order they were recorded; typed text as the bytes of the document it was
  // recorded in, positions as byte offsets in its text.
  const std::vector<TSynCommand>& Events() const { return FEvents; }

private:
  void Command(const TSynCommand& command, bool afterProcessing, bool& handled);
  void RecordKey();
  void PlaybackKey();
  void Play();

  QPointer<TSynEdit> FEditor;
  TSynMacroState FState = TSynMacroState::Stopped;
  std::vector<TSynCommand> FEvents;
  TTextEncoding FRecordedIn = TTextEncoding::Utf8;
};
