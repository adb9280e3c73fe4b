// Key completion in the editor: Ctrl+Space, or a pause after two characters of a key's name typed, lists
// the keys the caret's section uses here and in the other sections of its name, most used first, and those
// its format defines; the one taken goes in with the dialect's delimiter.
#pragma once

#include "highlight/KeyCompletion.h"

#include <QObject>
#include <QTimer>
#include <optional>
#include <string>

class TDocumentCheck;
class TSynEdit;
struct TSynCommand;

class TKeyCompleter : public QObject {
  Q_OBJECT

public:
  TKeyCompleter(TSynEdit& editor, TDocumentCheck& check, QObject* parent = nullptr);

  // Lists the keys for the caret's place when it is in a key's name, or where one begins.
  void Complete();

  // The pause in typing after which the list offers itself, and the name's length it needs by then.
  static constexpr int kPauseMs = 300;
  static constexpr std::size_t kTypedToOffer = 2;
  // A list longer than this is no help to choose from, and would take long to show.
  static constexpr std::size_t kMostOffered = 1000;

private:
  // The key's name the caret stands in, and where its line starts.
  struct TCaretPlace {
    TKeyPlace Key;
    long LineStart;
    std::size_t Column;
  };
  std::optional<TCaretPlace> CaretPlace() const;
  void Commanded(const TSynCommand& command, bool afterProcessing);
  void Paused();
  void Take(const std::string& choice);

  TSynEdit& FEditor;
  TDocumentCheck& FCheck;
  QTimer FPause;
};
