// The window's share of search and replace: the two modeless dialogs, the find text carried from one to the
// other, each request turned into one call of the editor's search, the last Find repeated either way, and
// Go to Line.
#include "app/KorvexForm.h"

#include "app/Document.h"
#include "platform/core/TextEncoding.h"
#include "platform/editor/SynEdit.h"
#include "platform/editor/SynEditGotoLine.h"
#include "platform/forms/ErrorGuard.h"
#include "platform/forms/FindDialog.h"
#include "ui_KorvexForm.h"

#include <algorithm>

void TKorvexForm::BuildSearchDialogs() {
  FindDialog1 = new TFindDialog(this);
  ReplaceDialog1 = new TReplaceDialog(this);
  ReplaceDialog1->SetOptions({frDown, frFindNext});
  const auto guarded = [this](void (TKorvexForm::*handler)()) {
    return [this, handler] { RunGuarded(*FDialogs, this, [this, handler] { (this->*handler)(); }); };
  };
  connect(FindDialog1, &TFindDialog::OnFind, this, guarded(&TKorvexForm::FindDialog1Find));
  connect(ReplaceDialog1, &TReplaceDialog::OnFind, this, guarded(&TKorvexForm::ReplaceDialog1Find));
  connect(ReplaceDialog1, &TReplaceDialog::OnReplace, this, guarded(&TKorvexForm::ReplaceDialog1Replace));
}

TEditorSearchOptions TKorvexForm::SearchOptionsFromDialog(const TFindDialog& dialog) {
  const TFindOptions options = dialog.Options();
  TEditorSearchOptions result;
  result.Set(soBackwards, !options.Contains(frDown));
  result.Set(soMatchCase, options.Contains(frMatchCase));
  result.Set(soWholeWord, options.Contains(frWholeWord));
  result.Set(soReplace, options.Contains(frReplace));
  result.Set(soReplaceAll, options.Contains(frReplaceAll));
  return result;
}

void TKorvexForm::SearchFindExecute() {
  if (FindDialog1->FindText().empty())
    FindDialog1->SetFindText(ReplaceDialog1->FindText());
  FindDialog1->Execute();
}

void TKorvexForm::SearchReplaceExecute() {
  if (ReplaceDialog1->FindText().empty())
    ReplaceDialog1->SetFindText(FindDialog1->FindText());
  ReplaceDialog1->Execute();
}

// A find text the document's encoding cannot hold occurs nowhere in it: nothing is found, rather than the "?"
// it would become. The replacement enters as typed text does.
int TKorvexForm::SearchEditor(std::string_view find, std::string_view replace, TEditorSearchOptions options,
                              TProgress* progress) {
  TSynEdit& editor = *FUi->SynEdit1;
  const TTextEncoding encoding = editor.Lines().Encoding();
  const std::optional<std::string> pattern = EncodeSearchText(find, encoding);
  if (!pattern)
    return 0;
  return FindAndReplace(editor, SynEditSearch1, *pattern, Utf8ToDocumentBytes(replace, encoding), options,
                        progress);
}

void TKorvexForm::FindDialog1Find() {
  FLastFind = TFindRequest{FindDialog1->FindText(), SearchOptionsFromDialog(*FindDialog1)};
  SearchEditor(FLastFind->Text, {}, FLastFind->Options);
}

void TKorvexForm::SearchFindNextExecute() {
  RepeatFind(false);
}

void TKorvexForm::SearchFindPreviousExecute() {
  RepeatFind(true);
}

void TKorvexForm::RepeatFind(bool backwards) {
  if (!FLastFind) {
    SearchFindExecute();
    return;
  }
  TEditorSearchOptions options = FLastFind->Options;
  options.Set(soBackwards, backwards);
  // The search leaves from the selection's edge on its side: turning back right after a hit goes on to the
  // hit before it, rather than finding the one just selected again. Nothing found leaves all as it was.
  TSynEdit& editor = *FUi->SynEdit1;
  const long anchor = editor.Anchor();
  const long caret = editor.Caret();
  if (editor.SelAvail())
    editor.SetSelection(backwards ? editor.SelectionEnd() : editor.SelectionStart(),
                        backwards ? editor.SelectionStart() : editor.SelectionEnd());
  if (SearchEditor(FLastFind->Text, {}, options) == 0)
    editor.SetSelection(anchor, caret);
}

void TKorvexForm::SearchGotoLineExecute() {
  TSynEdit& editor = *FUi->SynEdit1;
  // An empty document still shows one line to stand on.
  const int lineCount = std::max(1, editor.Lines().Count());
  if (const std::optional<int> line = FDialogs->AskLineNumber(this, CaretLine(editor) + 1, lineCount))
    GotoLine(editor, *line - 1);
}

void TKorvexForm::ReplaceDialog1Find() {
  SearchEditor(ReplaceDialog1->FindText(), {}, SearchOptionsFromDialog(*ReplaceDialog1));
}

void TKorvexForm::ReplaceDialog1Replace() {
  const TEditorSearchOptions options = SearchOptionsFromDialog(*ReplaceDialog1);
  // Replace All reads the text while its progress dialog lets events through: a reload for an outside
  // change must wait until it is done.
  const TDocumentBusy busy(*FDocument);
  // Replace All in a big document can take long enough to show its progress and to be cancelled.
  const std::unique_ptr<TProgress> progress =
      options.Contains(soReplaceAll) ? FDialogs->StartProgress(this, QStringLiteral("Replacing..."))
                                     : nullptr;
  const int count =
      SearchEditor(ReplaceDialog1->FindText(), ReplaceDialog1->ReplaceText(), options, progress.get());
  // Without a word, a Replace All that found nothing looks like one that did not run.
  if (options.Contains(soReplaceAll))
    ShowNote(QString("%1 replaced").arg(count));
}
