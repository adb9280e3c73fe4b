#include "app/Document.h"

#include "highlight/IniDialect.h"
#include "platform/core/AnsiCodePage.h"
#include "platform/core/FileStream.h"
#include "platform/core/LocaleEncoding.h"
#include "platform/editor/SynEdit.h"
#include "platform/forms/ErrorGuard.h"
#include "platform/forms/FileNameText.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>

namespace {

// Text files first, as ever; then every file name a dialect is chosen for; then any file.
std::string FileFilter() {
  std::string patterns = ConfigFilePatterns();
  for (std::size_t space = patterns.find(' '); space != std::string::npos;
       space = patterns.find(' ', space + 2))
    patterns.replace(space, 1, "; ");
  return "Text Files|*.ini; *.txt|Configuration files|" + patterns + "|All files|*";
}

// Well inside the two seconds by which the journal may trail the last edit.
constexpr int kJournalDelayMs = 1000;
// How often a journal that could not be written is tried again while nothing is typed.
constexpr int kJournalRetryMs = 5000;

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
  connect(&FJournalTimer, &QTimer::timeout, this, [this] {
    RunGuarded(FDialogs, &FWindow, [this] { FlushJournal(); });
    // A disk that was full may have room again.
    if (FJournal.Failing())
      FJournalTimer.start(kJournalRetryMs);
  });
  connect(&FEditor, &TSynEdit::OnTextEdited, this, &TDocument::TextEdited);
  connect(&FWatcher, &QFileSystemWatcher::fileChanged, this, &TDocument::ScheduleCheck);
  connect(&FWatcher, &QFileSystemWatcher::directoryChanged, this, &TDocument::ScheduleCheck);
}

TDocument::~TDocument() = default;

TFileDialogSetup TDocument::DialogSetup() const {
  return {FFileName, FolderPart(FFileName), FileFilter()};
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
    setup = {*chosen, FolderPart(*chosen), FileFilter()};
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
  // the file's, and closing must ask, and a recovery must not read the file in the text's encoding.
  if (!Reload(encoding)) {
    SetModified(true);
    RebaseJournal();
  }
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
  // The text takes the style at once, so that what is shown, saved and journaled is one text.
  Rebreaking(true, [this] { FEditor.Lines().RebreakText(); });
  if (changed)
    SetModified(true);
  emit FormatChanged();
}

void TDocument::Rebreaking(bool styleChosen, const std::function<void()>& work) {
  FRebreaking = true;
  FRebroken = false;
  struct TEnd {
    bool& Flag;
    ~TEnd() { Flag = false; }
  } end{FRebreaking};
  work();
  // One short record instead of the bytes of every break: a recovery makes the breaks again.
  if (styleChosen || FRebroken)
    JournalChanged([this] { FJournal.RecordLineBreak(FEditor.Lines().LineBreak()); });
}

void TDocument::JournalChanged(const std::function<void()>& record) {
  record();
  if (FJournal.HasPending() && (!FJournalTimer.isActive() || FJournalTimer.interval() != kJournalDelayMs))
    FJournalTimer.start(kJournalDelayMs);
}

void TDocument::RebaseJournal() {
  FJournal.Rebase({FFileName, FileIdentityOf(FFileName), std::nullopt, FEditor.Lines().Encoding()},
                  FEditor.TextBytes(), FEditor.Lines().LineBreak());
  JournalChanged([] {});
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
  // Anything at the name that is not a file (a folder, a FIFO) is refused by the load below, now rather than
  // at the first save.
  if (!IsExistingFile(FFileName) && !FileIdentityOf(FFileName)) {
    // Nothing is read and the text stays; the name now stands for a file that is not there yet.
    FKnownPath = FFileName;
    FKnownIdentity.reset();
    FAskedAbout.reset();
    Watch();
    if (!FFileName.empty()) {
      emit CaptionChanged(FFileName);
      emit Note(FileNameToText(ShownName(FFileName) + " does not exist yet; it is created when you save"));
    }
    return true;
  }
  if (!OfferInterruptedSave())
    return false;
  // Taken before reading: a change made while the file is read shows as a change afterwards.
  const std::optional<TFileIdentity> identity = FileIdentityOf(FFileName);
  if (!FEditor.Lines().LoadFromFile(FFileName, StartProgress("Loading %1...", FFileName).get(), encoding))
    return false;
  Settled(identity);
  if (IsReadOnlyFile(FFileName))
    emit Note(FileNameToText(ShownName(FFileName) + " is read-only"));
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
  // The save writes the text with the style's breaks: the text takes them first, journaled as that.
  Rebreaking(false, [this] { FEditor.Lines().RebreakText(); });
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
  FKnownChecksum = identity && identity->CoarseTime() ? FileChecksum(FFileName) : std::nullopt;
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
  if (!now || !KnownFileChanged(now) || !IsExistingFile(FFileName))
    return true;
  return FDialogs.AskYesNo(&FWindow, ShownName(FFileName) + " was changed by another program. Overwrite it?");
}

bool TDocument::KnownFileChanged(const std::optional<TFileIdentity>& now) const {
  if (now != FKnownIdentity)
    return true;
  // A clock of whole seconds or coarser keeps the identity through a change of the same size made within its
  // step: the content tells.
  return now && FKnownChecksum && FileChecksum(FKnownPath) != FKnownChecksum;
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
  if (!KnownFileChanged(now) || (FAskedAbout && *FAskedAbout == now))
    return;
  const TDocumentBusy busy(*this);
  const std::string name = ShownName(FKnownPath);
  if (!now) {
    // The text is now the only copy: closing must ask, and a recovery cannot read the file.
    FKnownIdentity.reset();
    SetModified(true);
    RebaseJournal();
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
  else
    RebaseJournal(); // the edits no longer apply to the file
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
    // Only the start of each: the folder may hold big journals of other files, or junk.
    const std::optional<TJournalBase> base = DecodeJournalBase(file.Content(kJournalBaseLimit));
    if (!base || base->Path != path)
      continue;
    const std::optional<TJournal> journal = DecodeJournal(file.Content());
    if (!journal)
      continue;
    // "File" reads as a file of that name here, where nothing else says the document has none.
    const std::string what = path.empty() ? "an unnamed document" : ShownName(path);
    const std::string damaged =
        journal->Whole ? "" : " The last of them could not be read and would be missing.";
    const std::string question = "Unsaved changes to " + what + " from " + DateTimeText(file.ModifiedTime()) +
                                 " were found." + damaged + " Recover them?";
    switch (FDialogs.AskRecover(&FWindow, question)) {
    case TRecoveryAnswer::Cancel:
      return;
    case TRecoveryAnswer::Discard:
      file.Remove();
      continue;
    case TRecoveryAnswer::Recover:
      if (!(journal->StartsFromSnapshot() || BaseStillMatches(journal->Base)) || !Recover(*journal)) {
        FDialogs.ShowMessage(&FWindow,
                             ShownName(path) +
                                 " was changed after these unsaved changes were made, so they cannot be "
                                 "applied to it. They are kept in \"" +
                                 file.Path() + "\".");
        return;
      }
      // The recovered text has a journal of its own before the old one goes; a damaged one stays for
      // whoever can read more of it.
      FlushJournal();
      if (journal->Whole)
        file.Remove();
      else
        FDialogs.ShowMessage(&FWindow, "The part of the unsaved changes to " + ShownName(path) +
                                           " that could not be read is kept in \"" + file.Path() + "\".");
      return;
    }
  }
}

bool TDocument::Recover(const TJournal& journal) {
  const bool fromSnapshot = journal.StartsFromSnapshot();
  if (!ReadIn(journal.Base.Encoding, fromSnapshot))
    return false;
  std::string text(fromSnapshot ? std::string_view() : FEditor.TextBytes());
  if (!ApplyEdits(text, journal.Edits))
    return false;
  // One undo step of the stretch that differs; the edits already hold every trimming the editor did while
  // they were made, and nothing is trimmed again.
  const std::string_view now = FEditor.TextBytes();
  const size_t prefix = static_cast<size_t>(
      std::mismatch(now.begin(), now.end(), text.begin(), text.end()).first - now.begin());
  const size_t most = std::min(now.size(), text.size()) - prefix;
  size_t suffix = 0;
  while (suffix < most && now[now.size() - 1 - suffix] == text[text.size() - 1 - suffix])
    ++suffix;
  const long after =
      FEditor.ReplaceRangeExactly(static_cast<long>(prefix), static_cast<long>(now.size() - suffix),
                                  std::string_view(text).substr(prefix, text.size() - suffix - prefix));
  if (const std::optional<TLineBreak> lineBreak = LineBreakOfEdits(journal.Edits)) {
    FEditor.Lines().SetLineBreak(*lineBreak);
    JournalChanged([&] { FJournal.RecordLineBreak(*lineBreak); });
  }
  FEditor.SetCaret(after);
  SetModified(true);
  return true;
}

bool TDocument::ReadIn(TTextEncoding encoding, bool textOnly) {
  if (IsUtf8(encoding) == IsUtf8(FEditor.Lines().Encoding()))
    return true;
  if (FFileName.empty() || textOnly)
    FEditor.ClearAll(encoding);
  else if (!FEditor.Lines().LoadFromFile(FFileName, StartProgress("Loading %1...", FFileName).get(),
                                         encoding))
    return false;
  Settled(FKnownIdentity);
  return true;
}

void TDocument::FlushJournal() {
  FJournalTimer.stop();
  if (FJournal.Flush())
    emit Note("Unsaved changes are written to the recovery file again");
}

void TDocument::TextEdited(long start, long removed, std::string_view inserted) {
  if (FRebreaking) {
    FRebroken = true;
    return;
  }
  JournalChanged([&] {
    FJournal.Record(static_cast<std::uint64_t>(start), static_cast<std::uint64_t>(removed), inserted);
  });
}
