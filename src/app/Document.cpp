#include "app/Document.h"

#include "platform/core/AnsiCodePage.h"
#include "platform/core/FileStream.h"
#include "platform/core/LocaleEncoding.h"
#include "platform/editor/SynEdit.h"
#include "platform/forms/ErrorGuard.h"
#include "platform/forms/FileNameText.h"

#include <QDateTime>
#include <QLocale>

namespace {

constexpr const char* kFileFilter = "Text Files|*.ini; *.txt";
// Well inside the two seconds by which the journal may trail the last edit.
constexpr int kJournalDelayMs = 1000;

// Everything up to and including the last folder separator; empty for a bare name.
std::string FolderPart(const std::string& path) {
  const size_t separator = path.rfind('/');
  return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

std::string FileNamePart(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

// "Windows-1252 lacks 3 characters of app.ini, the first on line 12. Save them as "?"?"
std::string ShortfallQuestion(const TAnsiShortfall& shortfall, const std::string& name) {
  const std::string line = std::to_string(shortfall.FirstLine + 1);
  const std::string lacks = "Windows-1252 lacks " + std::to_string(shortfall.Count);
  if (shortfall.Count == 1)
    return lacks + " character of " + name + ", on line " + line + ". Save it as \"?\"?";
  return lacks + " characters of " + name + ", the first on line " + line + ". Save them as \"?\"?";
}

std::string DateTimeText(std::time_t time) {
  const QDateTime when = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(time));
  return QLocale::system().toString(when, QLocale::ShortFormat).toStdString();
}

// A document's name while a load or save under a new one runs: kept when that succeeds; one that was
// cancelled, or ended in an error on its way to the error box, leaves the old name, so that the next Save
// does not write the text over the file that could not be read or written.
class TTentativeName {
public:
  TTentativeName(std::string& name, const std::string& tried)
      : FName(name), FPrevious(std::exchange(name, tried)) {}
  TTentativeName(const TTentativeName&) = delete;
  TTentativeName& operator=(const TTentativeName&) = delete;
  ~TTentativeName() {
    if (!FKept)
      FName = std::move(FPrevious);
  }
  bool Keep(bool succeeded) {
    FKept = succeeded;
    return succeeded;
  }

private:
  std::string& FName;
  std::string FPrevious;
  bool FKept = false;
};

} // namespace

TDocumentBusy::TDocumentBusy(TDocument& document) : FDocument(document) {
  ++FDocument.FBusy;
}

TDocumentBusy::~TDocumentBusy() {
  if (--FDocument.FBusy == 0 && FDocument.FCheckDeferred) {
    FDocument.FCheckDeferred = false;
    FDocument.ScheduleCheck();
  }
}

TDocument::TDocument(TSynEdit& editor, TDialogProvider& dialogs, QWidget& window)
    : FEditor(editor), FDialogs(dialogs), FWindow(window), FJournal(RecoveryFolder()) {
  FJournalTimer.setSingleShot(true);
  FJournalTimer.setInterval(kJournalDelayMs);
  connect(&FJournalTimer, &QTimer::timeout, this,
          [this] { RunGuarded(FDialogs, &FWindow, [this] { FlushJournal(); }); });
  connect(&FEditor, &TSynEdit::OnTextEdited, this, &TDocument::TextEdited);
  connect(&FWatcher, &QFileSystemWatcher::fileChanged, this, &TDocument::ScheduleCheck);
  connect(&FWatcher, &QFileSystemWatcher::directoryChanged, this, &TDocument::ScheduleCheck);
}

TDocument::~TDocument() = default;

TFileDialogSetup TDocument::DialogSetup() const {
  return {FFileName, FolderPart(FFileName), kFileFilter};
}

void TDocument::Start(const std::string& path) {
  const TDocumentBusy busy(*this);
  // Without a file to read, the document is a new one.
  FEditor.ClearAll(NewDocumentEncoding());
  FJournal.Restart({path, std::nullopt, std::nullopt, FEditor.Lines().Encoding()});
  LoadAs(path);
  OfferRecovery(path);
}

void TDocument::Open(const std::string& path) {
  const TDocumentBusy busy(*this);
  if (!QuerySaveChanges())
    return;
  // Only a file that was read replaces the text; a name without a file just renames the document.
  if (LoadAs(path) && FKnownIdentity && FKnownPath == path)
    OfferRecovery(path);
}

void TDocument::New() {
  const TDocumentBusy busy(*this);
  if (!QuerySaveChanges())
    return;
  FEditor.ClearAll(NewDocumentEncoding());
  FEditor.Lines().SetLineBreak(TLineBreak::CrLf);
  FFileName.clear();
  Settled(std::nullopt);
}

bool TDocument::Save() {
  if (FFileName.empty())
    return SaveAs();
  const TDocumentBusy busy(*this);
  return MayOverwrite() && Write();
}

bool TDocument::SaveAs(std::optional<TTextEncoding> encoding) {
  const TDocumentBusy busy(*this);
  TFileDialogSetup setup = DialogSetup();
  for (;;) {
    const std::optional<std::string> chosen = FDialogs.SaveFileName(&FWindow, setup);
    if (!chosen)
      return false;
    if (*chosen == FFileName)
      return MayOverwrite() && Write(encoding);
    if (!IsExistingFile(*chosen) ||
        FDialogs.AskYesNo(&FWindow, ShownName(*chosen) + " already exists. Replace it?"))
      return WriteAs(*chosen, encoding);
    // No: the dialog again, at the name that was refused.
    setup = {*chosen, FolderPart(*chosen), kFileFilter};
  }
}

void TDocument::ReopenAs(TTextEncoding encoding) {
  const TDocumentBusy busy(*this);
  if (FFileName.empty() || !QuerySaveChanges())
    return;
  Reload(encoding);
}

bool TDocument::SaveIn(TTextEncoding encoding) {
  const TDocumentBusy busy(*this);
  if (!MayConvertTo(encoding))
    return false;
  if (!(FFileName.empty() ? SaveAs(encoding) : MayOverwrite() && Write(encoding)))
    return false;
  // Read back, the text is what the file now holds; should that be cancelled, the text shown is no longer
  // the file's, and closing must ask.
  if (!Reload(encoding))
    SetModified(true);
  return true;
}

bool TDocument::QuerySaveChanges() {
  if (!FModified)
    return true;
  const TDocumentBusy busy(*this);
  switch (FDialogs.AskYesNoCancel(&FWindow, ShownName(FFileName) + " not saved.\rSave now?")) {
  case TModalAnswer::Cancel:
    return false;
  case TModalAnswer::Yes:
    // A Save As cancelled here, or an overwrite refused, wrote nothing: going on would lose the text.
    return Save();
  case TModalAnswer::No:
    break;
  }
  return true;
}

void TDocument::EditorChanged() {
  SetModified(true);
}

void TDocument::SetLineBreak(TLineBreak lineBreak) {
  const bool changed = lineBreak != FEditor.Lines().LineBreak() || FEditor.Lines().MixedLineBreaks();
  FEditor.Lines().SetLineBreak(lineBreak);
  if (changed)
    SetModified(true);
  emit FormatChanged();
}

void TDocument::Close() {
  FJournalTimer.stop();
  FJournal.Remove();
}

void TDocument::SetModified(bool value) {
  FModified = value;
  emit ModifiedSet(value);
}

std::string TDocument::ShownName(const std::string& path) const {
  const std::string name = FileNamePart(path);
  return name.empty() ? "File" : name;
}

std::unique_ptr<TProgress> TDocument::StartProgress(const char* doing, const std::string& path) const {
  return FDialogs.StartProgress(&FWindow, QString::fromLatin1(doing).arg(FileNameToText(FileNamePart(path))));
}

bool TDocument::LoadAs(const std::string& path) {
  TTentativeName name(FFileName, path);
  return name.Keep(Load());
}

bool TDocument::WriteAs(const std::string& path, std::optional<TTextEncoding> encoding) {
  TTentativeName name(FFileName, path);
  return name.Keep(Write(encoding));
}

bool TDocument::Load(std::optional<TTextEncoding> encoding) {
  if (!IsExistingFile(FFileName)) {
    // Nothing is read and the text stays; the name now stands for a file that is not there.
    FKnownPath = FFileName;
    FKnownIdentity.reset();
    FAskedAbout.reset();
    Watch();
    return true;
  }
  if (!OfferInterruptedSave())
    return false;
  // Taken before reading: a change made while the file is read shows as a change afterwards.
  const std::optional<TFileIdentity> identity = FileIdentityOf(FFileName);
  if (!FEditor.Lines().LoadFromFile(FFileName, StartProgress("Loading %1...", FFileName).get(), encoding))
    return false;
  Settled(identity);
  return true;
}

bool TDocument::OfferInterruptedSave() {
  const std::optional<TInterruptedSave> found = FindInterruptedSave(FFileName);
  if (!found)
    return true;
  const std::string interrupted = "The last save of " + FileNamePart(FFileName) + " was interrupted. ";
  const bool previous = found->Kind == TInterruptedSave::TKind::PreviousContent;
  switch (FDialogs.AskYesNoCancel(
      &FWindow,
      interrupted + (previous ? "Restore the previous content?" : "Restore the content it was saving?"))) {
  case TModalAnswer::Cancel:
    return false;
  case TModalAnswer::Yes:
    RestoreInterruptedSave(FFileName, *found);
    break;
  case TModalAnswer::No:
    break;
  }
  return true;
}

bool TDocument::Write(std::optional<TTextEncoding> encoding) {
  if (!FEditor.Lines().SaveToFile(FFileName, StartProgress("Saving %1...", FFileName).get(), encoding))
    return false;
  Settled(FileIdentityOf(FFileName));
  return true;
}

bool TDocument::MayConvertTo(TTextEncoding encoding) {
  if (IsUtf8(encoding) || !IsUtf8(FEditor.Lines().Encoding()))
    return true;
  const TAnsiShortfall shortfall = AnsiShortfall(FEditor.TextBytes());
  return shortfall.Count == 0 ||
         FDialogs.AskYesNo(&FWindow, ShortfallQuestion(shortfall, ShownName(FFileName)));
}

void TDocument::Settled(std::optional<TFileIdentity> identity) {
  FKnownPath = FFileName;
  FKnownIdentity = identity;
  FAskedAbout.reset();
  FJournalTimer.stop();
  FJournal.Restart({FFileName, identity, std::nullopt, FEditor.Lines().Encoding()});
  Watch();
  emit CaptionChanged(FFileName);
  emit FormatChanged();
  SetModified(false);
  if (!FFileName.empty())
    emit FileUsed(FFileName);
}

bool TDocument::MayOverwrite() {
  if (FKnownPath != FFileName)
    return true;
  // A file deleted meanwhile is simply written again; where something else than a file took its place, the
  // save reports that.
  const std::optional<TFileIdentity> now = FileIdentityOf(FFileName);
  if (!now || now == FKnownIdentity || !IsExistingFile(FFileName))
    return true;
  return FDialogs.AskYesNo(&FWindow, ShownName(FFileName) + " was changed by another program. Overwrite it?");
}

void TDocument::Watch() {
  // The file, and its folder: a save by rename puts a new file in the old one's place, which the file's own
  // watch does not follow, and a deleted file may come back.
  QStringList wanted;
  if (!FKnownPath.empty()) {
    for (const std::string& path : {FKnownPath, FolderPart(FKnownPath)}) {
      if (!path.empty() && FileIdentityOf(path))
        wanted << FileNameToText(path);
    }
  }
  const QStringList watched = FWatcher.files() + FWatcher.directories();
  for (const QString& path : watched) {
    if (!wanted.contains(path))
      FWatcher.removePath(path);
  }
  for (const QString& path : wanted) {
    if (!watched.contains(path))
      FWatcher.addPath(path);
  }
}

void TDocument::ScheduleCheck() {
  if (FCheckQueued)
    return;
  FCheckQueued = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        FCheckQueued = false;
        RunGuarded(FDialogs, &FWindow, [this] { CheckOutsideChange(); });
      },
      Qt::QueuedConnection);
}

void TDocument::CheckOutsideChange() {
  if (FBusy > 0) {
    FCheckDeferred = true;
    return;
  }
  Watch();
  if (FKnownPath.empty() || FKnownPath != FFileName)
    return;
  const std::optional<TFileIdentity> now = FileIdentityOf(FKnownPath);
  if (now == FKnownIdentity || (FAskedAbout && *FAskedAbout == now))
    return;
  const TDocumentBusy busy(*this);
  const std::string name = ShownName(FKnownPath);
  if (!now) {
    // The text is now the only copy: closing must ask.
    FKnownIdentity.reset();
    SetModified(true);
    emit Note(FileNameToText(name + " was deleted by another program"));
    return;
  }
  if (!FModified) {
    Reload();
    emit Note(FileNameToText(name + " was changed by another program and reloaded"));
    return;
  }
  FAskedAbout = now;
  if (FDialogs.AskYesNo(&FWindow, name + " was changed by another program. Reload it and lose your changes?"))
    Reload();
}

bool TDocument::Reload(std::optional<TTextEncoding> encoding) {
  const int line = FEditor.CaretLine();
  const int topLine = FEditor.TopLine();
  if (!Load(encoding))
    return false;
  FEditor.SetCaret(FEditor.LineStart(std::min(line, std::max(FEditor.Lines().Count() - 1, 0))));
  FEditor.SetTopLine(topLine);
  return true;
}

void TDocument::OfferRecovery(const std::string& path) {
  for (TRecoveryFile& file : TRecoveryFile::Unclaimed(FJournal.Folder())) {
    const std::optional<TJournal> journal = DecodeJournal(file.Content());
    if (!journal || journal->Base.Path != path)
      continue;
    const std::string question = "Unsaved changes to " + ShownName(path) + " from " +
                                 DateTimeText(file.ModifiedTime()) + " were found. Recover them?";
    switch (FDialogs.AskRecover(&FWindow, question)) {
    case TRecoveryAnswer::Cancel:
      return;
    case TRecoveryAnswer::Discard:
      file.Remove();
      continue;
    case TRecoveryAnswer::Recover:
      if (!BaseStillMatches(journal->Base) || !Recover(*journal)) {
        FDialogs.ShowMessage(&FWindow,
                             ShownName(path) +
                                 " was changed after these unsaved changes were made, so they cannot be "
                                 "applied to it. They are kept in \"" +
                                 file.Path() + "\".");
        return;
      }
      // The recovered text has a journal of its own before the old one goes.
      FlushJournal();
      file.Remove();
      return;
    }
  }
}

bool TDocument::Recover(const TJournal& journal) {
  if (!ReadIn(journal.Base.Encoding) || !EditsFit(FEditor.TextBytes().size(), journal.Edits))
    return false;
  // The edits already hold every trimming the editor did while they were made; it must not trim again.
  const TSynEditorOptions options = FEditor.Options();
  struct TRestore {
    TSynEdit& Editor;
    TSynEditorOptions Options;
    ~TRestore() { Editor.SetOptions(Options); }
  } restore{FEditor, options};
  FEditor.SetOptions(TSynEditorOptions(options).Exclude(eoTrimTrailingSpaces));
  const TSynEditTransaction transaction(FEditor);
  for (const TJournalEdit& edit : journal.Edits) {
    const long start = static_cast<long>(edit.Start);
    FEditor.ReplaceRange(start, start + static_cast<long>(edit.Removed), edit.Inserted);
  }
  SetModified(true);
  return true;
}

bool TDocument::ReadIn(TTextEncoding encoding) {
  if (IsUtf8(encoding) == IsUtf8(FEditor.Lines().Encoding()))
    return true;
  if (FFileName.empty())
    FEditor.ClearAll(encoding);
  else if (!FEditor.Lines().LoadFromFile(FFileName, StartProgress("Loading %1...", FFileName).get(),
                                         encoding))
    return false;
  Settled(FKnownIdentity);
  return true;
}

void TDocument::FlushJournal() {
  FJournalTimer.stop();
  FJournal.Flush();
}

void TDocument::TextEdited(long start, long removed, std::string_view inserted) {
  FJournal.Record(static_cast<std::uint64_t>(start), static_cast<std::uint64_t>(removed), inserted);
  if (FJournal.HasPending() && !FJournalTimer.isActive())
    FJournalTimer.start();
}
