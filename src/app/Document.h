// The one open document: its name, its unsaved-changes flag, the identity of its file on disk and the journal
// that recovers its text after a crash. Every command that loads, saves or could discard the text comes here,
// and asks here what has to be asked first.
#pragma once

#include "platform/core/FileIdentity.h"
#include "platform/core/Progress.h"
#include "platform/editor/DocumentText.h"
#include "platform/forms/DialogProvider.h"
#include "util/RecoveryJournal.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class TSynEdit;
class TDocument;

// Holds off the watcher's checks while a command runs: a load or save in progress, a question on the screen,
// or a Replace All whose progress dialog lets events through, is no moment to reload the text. A check that
// came meanwhile runs afterwards.
class TDocumentBusy {
public:
  explicit TDocumentBusy(TDocument& document);
  TDocumentBusy(const TDocumentBusy&) = delete;
  TDocumentBusy& operator=(const TDocumentBusy&) = delete;
  ~TDocumentBusy();

private:
  TDocument& FDocument;
};

class TDocument : public QObject {
  Q_OBJECT

public:
  // `window` parents the questions and dialogs.
  TDocument(TSynEdit& editor, TDialogProvider& dialogs, QWidget& window);
  ~TDocument() override;

  const std::string& FileName() const { return FFileName; }
  bool Modified() const { return FModified; }
  // What both file dialogs start with: the document's name and its folder.
  TFileDialogSetup DialogSetup() const;

  // Start-up: the document is named `path` (empty: none) and loaded when the file exists; unsaved changes
  // left by a crash are offered back.
  void Start(const std::string& path);
  // Open and a dropped file: unsaved changes are asked about first.
  void Open(const std::string& path);
  // An empty, unnamed document, after the question about unsaved changes.
  void New();
  // Writes the text to its file, through Save As when it has no name. True when it was written.
  bool Save();
  // In `encoding` when given, in the document's own otherwise.
  bool SaveAs(std::optional<TTextEncoding> encoding = std::nullopt);
  // Reads the document's file again in `encoding`, after the question about unsaved changes; an unnamed
  // document has no file to read.
  void ReopenAs(TTextEncoding encoding);
  // Writes the text converted to `encoding`, as Save writes it, and reads the file back in it, so that the
  // text shows what was written. Where the code page lacks characters of the text, the user is asked first.
  // True when it was written.
  bool SaveIn(TTextEncoding encoding);
  // The question about unsaved changes: true when the text may go (it was saved, or the user said No).
  bool QuerySaveChanges();
  // The editor's text was changed by the user.
  void EditorChanged();
  // The line break the next save writes; another one than the text has now is a change to save.
  void SetLineBreak(TLineBreak lineBreak);
  // The program ends normally: nothing needs recovering any more.
  void Close();

  // Checks the document's file against what was last loaded or saved, as its watcher does on a change.
  void CheckOutsideChange();
  // Writes the journal's pending edits now rather than at its next tick.
  void FlushJournal();
  const std::string& JournalPath() const { return FJournal.FilePath(); }

signals:
  // The caption to show: the path of the file just loaded or saved, or empty for the version title.
  void CaptionChanged(const std::string& path);
  // Sent on every setting of the modified flag, also when it does not change.
  void ModifiedSet(bool modified);
  // How the text is written to its file may have changed: after every load, save and New, and a change of
  // line break.
  void FormatChanged();
  // A short note about something that happened without being asked for.
  void Note(const QString& text);
  // The document's file was read or written under the document's name `path`: one to offer for reopening.
  void FileUsed(const std::string& path);

private:
  void SetModified(bool value);
  // The file's name as the questions show it: "File" for an unnamed document.
  std::string ShownName(const std::string& path) const;
  std::unique_ptr<TProgress> StartProgress(const char* doing, const std::string& path) const;
  // Names the document `path` and loads or writes it; a load or save that was cancelled or failed leaves the
  // name as it was. False when cancelled.
  bool LoadAs(const std::string& path);
  bool WriteAs(const std::string& path, std::optional<TTextEncoding> encoding);
  // In `encoding` when given, in the one the file's bytes show otherwise.
  bool Load(std::optional<TTextEncoding> encoding = std::nullopt);
  // What a save of the document killed midway left behind is offered back: Yes puts it in place, No opens the
  // file as it is (the leftover stays until the next save), Cancel leaves the document as it was (false).
  bool OfferInterruptedSave();
  bool Write(std::optional<TTextEncoding> encoding = std::nullopt);
  // Before the text is written in `encoding`: false when the code page lacks characters of it and the user
  // does not want them written as "?".
  bool MayConvertTo(TTextEncoding encoding);
  // The text now matches the file at the document's path (or, with no file there, starts empty there).
  void Settled(std::optional<TFileIdentity> identity);
  // Before writing over the file at the document's path: false when it was changed by another program since
  // the last load or save and the user does not want it overwritten.
  bool MayOverwrite();
  // Whether the file at the known path is no longer the one the text last matched, its identity being `now`.
  bool KnownFileChanged(const std::optional<TFileIdentity>& now) const;
  void Watch();
  void ScheduleCheck();
  bool Reload(std::optional<TTextEncoding> encoding = std::nullopt);
  void OfferRecovery(const std::string& path);
  // Applies the journal's edits to the text just loaded; false when they do not fit it.
  bool Recover(const TJournal& journal);
  // The text just loaded, read again in `encoding` when it was read in the other one (or, `textOnly`,
  // emptied in it); false when the user cancelled that.
  bool ReadIn(TTextEncoding encoding, bool textOnly);
  void TextEdited(long start, long removed, std::string_view inserted);
  // Runs `work`, whose only edits make the text's breaks the style's: the journal holds them as that
  // style, also when `styleChosen` and no break changed.
  void Rebreaking(bool styleChosen, const std::function<void()>& work);
  // Runs `record`, which adds to the journal, and has what it added written within the journal's delay.
  void JournalChanged(const std::function<void()>& record);
  // The text no longer matches its file (that changed, or went): the journal starts again from the text.
  void RebaseJournal();

  friend class TDocumentBusy;

  TSynEdit& FEditor;
  TDialogProvider& FDialogs;
  QWidget& FWindow;
  std::string FFileName;
  bool FModified = false;
  // The file the text last matched, and its identity then (none: no file was there).
  std::string FKnownPath;
  std::optional<TFileIdentity> FKnownIdentity;
  // That file's content, where its clock is too coarse for the identity to tell every change.
  std::optional<std::uint64_t> FKnownChecksum;
  // The outside change the user was last asked about, so that one change is asked about once.
  std::optional<std::optional<TFileIdentity>> FAskedAbout;
  QFileSystemWatcher FWatcher;
  bool FCheckQueued = false;
  int FBusy = 0;
  bool FCheckDeferred = false;
  TRecoveryJournal FJournal;
  QTimer FJournalTimer;
  // While the text's breaks are remade, and whether an edit did so.
  bool FRebreaking = false;
  bool FRebroken = false;
};
