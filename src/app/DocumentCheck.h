// The structure check of the editor's text, kept up to date as it is edited and loaded. The check's pass
// runs in slices between the window's events, so that a file of millions of lines never holds the window.
#pragma once

#include "highlight/IniCheck.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <string>
#include <string_view>

class TSynEdit;

class TDocumentCheck : public QObject {
  Q_OBJECT

public:
  // Runs one entry from the event loop, catching what it raises; none given: the entry runs as it is.
  using TGuard = std::function<void(const std::function<void()>& entry)>;

  explicit TDocumentCheck(TSynEdit& editor, QObject* parent = nullptr, TGuard guard = {});

  // Its last results, which follow the edits reported so far.
  TIniCheck& Check() { return FCheck; }
  const TIniCheck& Check() const { return FCheck; }
  // As the user reads them: a problem's message, and the name of the section or key on `line`.
  QString Message(const TIniProblem& problem) const;
  QString NameOf(std::size_t line) const;
  // The last results are those of the text as it stands.
  bool Current() const;
  // The edits made so far are taken in, and the pass goes on until it is done, however long that takes.
  void Finish();
  // Hands the lines edited so far to the check, without a pass over them: the lines it knows are the text's.
  void TakeEdits();
  // Reads the whole text again in `dialect`.
  void SetDialect(TIniDialect dialect);

  // How long one slice of the pass may hold the window.
  static constexpr int kSliceMs = 8;

signals:
  // The last results changed: a pass is complete, or lines came or went and moved them.
  void Updated();
  // Lines [first, first + removed) of the text the check knew were replaced by `added` lines, now read from
  // `first`; sent as the check takes the edits in, before any pass over them.
  void LinesReplaced(std::size_t first, std::size_t removed, std::size_t added);
  // The check took a whole new text: every line is new.
  void Reloaded();

private:
  // The document's bytes as text.
  QString ShownText(std::string_view bytes) const;
  void TextEdited(long start, long removed, std::string_view inserted);
  void TextReplaced();
  void RunSlice();

  TSynEdit& FEditor;
  // The line the check read last, kept until it reads the next.
  std::string FLine;
  TIniCheck FCheck;
  // The bytes [FEditedFrom, FEditedTo) of the text as it is now hold every edit not yet handed to the check.
  bool FEdited = false;
  long FEditedFrom = 0;
  long FEditedTo = 0;
  QTimer FSliceTimer;
  TGuard FGuard;
};
