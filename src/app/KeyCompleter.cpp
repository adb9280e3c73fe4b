#include "app/KeyCompleter.h"

#include "app/DocumentCheck.h"
#include "platform/editor/SynEdit.h"

#include <algorithm>

TKeyCompleter::TKeyCompleter(TSynEdit& editor, TDocumentCheck& check, QObject* parent)
    : QObject(parent), FEditor(editor), FCheck(check) {
  FPause.setSingleShot(true);
  FPause.setInterval(kPauseMs);
  connect(&FPause, &QTimer::timeout, this, &TKeyCompleter::Paused);
  connect(&FEditor, &TSynEdit::OnCommand, this,
          [this](const TSynCommand& command, bool afterProcessing, bool&) {
            Commanded(command, afterProcessing);
          });
  connect(&FEditor, &TSynEdit::OnChoice, this, &TKeyCompleter::Take);
}

std::optional<TKeyCompleter::TCaretPlace> TKeyCompleter::CaretPlace() const {
  if (FEditor.SelAvail())
    return std::nullopt;
  const int line = FEditor.CaretLine();
  const long lineStart = FEditor.LineStart(line);
  const auto column = static_cast<std::size_t>(FEditor.Caret() - lineStart);
  // The line alone: the whole text's bytes may cost a pass over the document.
  const std::string text = FEditor.Lines().Line(line);
  const std::optional<TKeyPlace> key = KeyPlaceAt(DialectRules(FCheck.Check().Dialect()), text, column);
  if (!key)
    return std::nullopt;
  return TCaretPlace{*key, lineStart, column};
}

void TKeyCompleter::Complete() {
  const std::optional<TCaretPlace> place = CaretPlace();
  if (!place)
    return;
  // The check's lines are to be the text's, without waiting for its pass.
  FCheck.TakeEdits();
  TIniCheck& check = FCheck.Check();
  const TSectionKeys keys = check.SectionKeys(static_cast<std::size_t>(FEditor.CaretLine()), kMostOffered);
  const std::vector<std::string> offered =
      OfferedKeys(DialectRules(check.Dialect()), keys.Keys, SpecifiedKeys(check.Dialect(), keys.Section));
  if (!offered.empty())
    FEditor.ShowChoices(static_cast<long>(place->Column - place->Key.Start), offered);
}

void TKeyCompleter::Commanded(const TSynCommand& command, bool afterProcessing) {
  if (!afterProcessing)
    return;
  if (command.Command == TSynEditorCommand::Char && !FEditor.ChoicesShown())
    FPause.start();
  else
    FPause.stop();
}

void TKeyCompleter::Paused() {
  const std::optional<TCaretPlace> place = CaretPlace();
  // Only at the end of a name being typed: a caret inside one is editing it.
  if (place && place->Column == place->Key.End && place->Column - place->Key.Start >= kTypedToOffer &&
      !FEditor.ChoicesShown())
    Complete();
}

void TKeyCompleter::Take(const std::string& choice) {
  const std::optional<TCaretPlace> place = CaretPlace();
  if (!place)
    return;
  std::string text = choice;
  if (!place->Key.HasDelimiter)
    text += DialectRules(FCheck.Check().Dialect()).DelimiterToInsert;
  long after = 0;
  {
    const TSynEditTransaction transaction(FEditor);
    after = FEditor.ReplaceRange(place->LineStart + static_cast<long>(place->Key.Start),
                                 place->LineStart + static_cast<long>(place->Key.End), text);
  }
  // The blank after a delimiter such as " = " is trimmed at the line's end: the caret stands where it was,
  // and the value typed there brings it back.
  const long lineEnd = FEditor.LineEnd(FEditor.LineOf(std::min(after, FEditor.TextLength())));
  FEditor.SetCaret(std::min(after, lineEnd));
  if (after > lineEnd)
    FEditor.PlaceBeyondLineEnd(after - lineEnd);
}
