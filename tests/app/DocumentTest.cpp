// The document's promises that nothing typed is lost: the question before every command that would discard
// the text, Save As before replacing a file, changes made by other programs, and the recovery journal.
#include "app/Document.h"
#include "CoarseClock.h"
#include "FileContent.h"
#include "FormTest.h"
#include "QtTestSupport.h"
#include "platform/core/FileStream.h"
#include "platform/editor/SynEdit.h"
#include "util/RecoveryJournal.h"

#include <QStatusBar>
#include <QTest>
#include <QUrl>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using testing::_;
using testing::AllOf;
using testing::EndsWith;
using testing::Field;
using testing::HasSubstr;
using testing::Return;
using testing::StartsWith;

namespace {

const QString kVersionTitle = "Korvex " KORVEX_VERSION;
constexpr int kWaitMs = 10000;

// Fixture helpers on top of TFormTest, which supplies FForm, FDialogs, FFolder, PathOf and
// MakeForm; they are public so the case tables' lambdas, which receive a DocumentTest&, can call
// them.
class DocumentTest : public TFormTest {
public:
  // Written in binary mode so "\r\n" and "\r" reach the disk unchanged; the temporary stream
  // closes at the end of the statement, so the file is complete before its path is returned. An
  // existing file is truncated and rewritten in place, not replaced, which is how the Reload case
  // changes app.ini.
  std::string MakeFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(PathOf(name), std::ios::binary) << bytes;
    return PathOf(name);
  }
  // A copy of the editor's bytes, so comparisons with literals and FileContent are by content.
  std::string EditorText() const { return std::string(FForm->Editor().TextBytes()); }
  void Type(const QString& text) { TypeText(&FForm->Editor(), text); }
  // Recomputed on each call from the fixture's folder.
  std::string RecoveryFolderNow() const { return (FFolder / "state/korvex/recovery").string(); }
  // Returns an empty list when the folder does not exist yet, so "no journal" holds both before
  // the first flush and after a deletion; callers rely only on the count or on a single entry,
  // since directory order is unspecified.
  std::vector<std::string> RecoveryFiles() const {
    std::vector<std::string> found;
    if (fs::exists(RecoveryFolderNow()))
      for (const fs::directory_entry& entry : fs::directory_iterator(RecoveryFolderNow()))
        found.push_back(entry.path().string());
    return found;
  }
  // The window as a crash leaves it: gone without a word, its journal on disk.
  void Crash() {
    // Flushed first so the journal holds every edit typed so far; without it, the last keystrokes
    // could still be waiting for the timed write and the recovery would give back a shorter text
    // than the one recorded in typed.
    FForm->Document().FlushJournal();
    // The form is destroyed by reset rather than close(), so the discard question that close()
    // raises (see NoOnClose) is never asked and the journal stays on disk.
    FForm->hide();
    FDialogs = nullptr;
    FForm.reset();
  }
};

// The question before Open, a drop and New: each command, with and without a name, each answer and each
// outcome of the save that Yes starts.
enum class TCommand { Open, Drop, New };

// One row per command, starting state and answer; the table below lists them in field order.
struct TDiscardCase {
  const char* name;
  TCommand command;
  bool changed;
  bool named;
  std::optional<TModalAnswer> answer; // none: no question is asked
  // Yes without a name: the Save As dialog accepted (chosen.ini) or cancelled; with a name: the save fails.
  bool saveSucceeds;
  // After the command: the text, the document's file ("" for none), and start.ini and chosen.ini on disk.
  std::string text;
  // A name for PathOf, or "" for none, in which case the window title must be kVersionTitle.
  std::string fileName;
  // Checked only when start.ini is still a file after the command, that is for a named document
  // whose save was not made to fail.
  std::string startOnDisk;
  // An empty expectation covers every row in which no Save As writes chosen.ini.
  std::string chosenOnDisk;
};

// gtest prints parameters through PrintTo, so a failure names the case rather than dumping the
// struct's bytes.
void PrintTo(const TDiscardCase& c, std::ostream* out) {
  *out << c.name;
}

class DiscardQuestion : public DocumentTest, public testing::WithParamInterface<TDiscardCase> {};

// Each run loads the file or not, optionally types, scripts the expected dialogs, runs one
// command, then checks text, file name, title and both files.
TEST_P(DiscardQuestion, ComesFirstAndItsAnswerDecides) {
  const TDiscardCase& c = GetParam();
  // start.ini ("a\n") is the document's own file when named; other.ini ("o\n") is what Open and a
  // drop load, so the text tells which file the editor ended with.
  const std::string start = MakeFile("start.ini", "a\n");
  const std::string other = MakeFile("other.ini", "o\n");
  MakeForm(c.named ? QStringList{QString::fromStdString(start)} : QStringList{});
  // Typing at the start gives "xa\n" for a named document and "x" for an unnamed, empty one.
  if (c.changed)
    Type("x");
  // The dialogs are a StrictMock, so rows without an answer set no expectation and any question
  // asked there fails the test.
  if (c.answer) {
    EXPECT_CALL(*FDialogs,
                AskYesNoCancel(_, std::string(c.named ? "start.ini" : "File") + " not saved.\rSave now?"))
        .WillOnce(Return(*c.answer));
  }
  // Yes on an unnamed document goes through Save As; returning nullopt stands for the dialog
  // cancelled, which must also abandon the command.
  if (c.answer == TModalAnswer::Yes && !c.named) {
    EXPECT_CALL(*FDialogs, SaveFileName(_, _))
        .WillOnce(Return(c.saveSucceeds ? std::optional(PathOf("chosen.ini")) : std::nullopt));
  }
  // To make the named save fail, start.ini is replaced by a folder of the same name, so the file
  // cannot be created and an error is shown; the command must then not proceed, as
  // OpenYesSaveFails keeps "xa\n" and start.ini.
  if (c.answer == TModalAnswer::Yes && c.named && !c.saveSucceeds) {
    fs::remove(start);
    fs::create_directory(start);
    EXPECT_CALL(*FDialogs, ShowError(_, testing::StartsWith("Cannot create file")));
  }

  switch (c.command) {
  case TCommand::Open:
    // Open asks for the file only after the discard question has been settled.
    EXPECT_CALL(*FDialogs, OpenFileName(_, _)).WillOnce(Return(other));
    FForm->Action("FileOpen1")->trigger();
    break;
  case TCommand::Drop:
    // A drop of other.ini's URL onto the editor's viewport takes the same path as Open, without a
    // file dialog.
    DropUrls(FForm->Editor().Viewport(), {QUrl::fromLocalFile(QString::fromStdString(other))});
    break;
  case TCommand::New:
    FForm->Action("FileNew1")->trigger();
    break;
  }

  EXPECT_EQ(EditorText(), c.text);
  EXPECT_EQ(FForm->FileName(), c.fileName.empty() ? "" : PathOf(c.fileName));
  EXPECT_EQ(FForm->windowTitle(),
            c.fileName.empty() ? kVersionTitle : QString::fromStdString(PathOf(c.fileName)));
  // Skipped for unnamed rows and for the failed save, where start.ini has become a folder.
  if (c.named && c.saveSucceeds) {
    EXPECT_EQ(FileContent(start), c.startOnDisk);
  }
  EXPECT_EQ(FileContent(PathOf("chosen.ini")), c.chosenOnDisk);
}

// Example OpenYes: "x" is typed, Yes saves "xa\n" into start.ini, then other.ini loads;
// OpenUnnamedYesSaveAsCancelled abandons Open, leaving "x" and no file name.
const TDiscardCase kDiscardCases[] = {
    {"OpenUnchanged", TCommand::Open, false, true, std::nullopt, true, "o\n", "other.ini", "a\n", ""},
    {"OpenCancel", TCommand::Open, true, true, TModalAnswer::Cancel, true, "xa\n", "start.ini", "a\n", ""},
    {"OpenNo", TCommand::Open, true, true, TModalAnswer::No, true, "o\n", "other.ini", "a\n", ""},
    {"OpenYes", TCommand::Open, true, true, TModalAnswer::Yes, true, "o\n", "other.ini", "xa\n", ""},
    {"OpenYesSaveFails", TCommand::Open, true, true, TModalAnswer::Yes, false, "xa\n", "start.ini", "", ""},
    {"OpenUnnamedYesSaveAs", TCommand::Open, true, false, TModalAnswer::Yes, true, "o\n", "other.ini", "",
     "x"},
    {"OpenUnnamedYesSaveAsCancelled", TCommand::Open, true, false, TModalAnswer::Yes, false, "x", "", "", ""},
    {"OpenUnnamedNo", TCommand::Open, true, false, TModalAnswer::No, true, "o\n", "other.ini", "", ""},
    {"DropCancel", TCommand::Drop, true, true, TModalAnswer::Cancel, true, "xa\n", "start.ini", "a\n", ""},
    {"DropNo", TCommand::Drop, true, true, TModalAnswer::No, true, "o\n", "other.ini", "a\n", ""},
    {"DropYes", TCommand::Drop, true, true, TModalAnswer::Yes, true, "o\n", "other.ini", "xa\n", ""},
    {"NewUnchanged", TCommand::New, false, true, std::nullopt, true, "", "", "a\n", ""},
    {"NewCancel", TCommand::New, true, true, TModalAnswer::Cancel, true, "xa\n", "start.ini", "a\n", ""},
    {"NewNo", TCommand::New, true, true, TModalAnswer::No, true, "", "", "a\n", ""},
    {"NewYes", TCommand::New, true, true, TModalAnswer::Yes, true, "", "", "xa\n", ""},
    {"NewUnnamedYesSaveAs", TCommand::New, true, false, TModalAnswer::Yes, true, "", "", "", "x"},
    {"NewUnnamedYesSaveAsCancelled", TCommand::New, true, false, TModalAnswer::Yes, false, "x", "", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Commands, DiscardQuestion, testing::ValuesIn(kDiscardCases),
                         [](const auto& info) { return std::string(info.param.name); });

// gmock's WillOnce answers are used in order: first the dialog returns the existing file, No sends
// the user back to the dialog, which is cancelled, so nothing is written and the text stays
// modified.
TEST_F(DocumentTest, SaveAsAsksBeforeReplacingAFileAndNoReturnsToTheDialog) {
  MakeForm();
  Type("new");
  const std::string existing = MakeFile("existing.ini", "old");
  EXPECT_CALL(*FDialogs, AskYesNo(_, "existing.ini already exists. Replace it?"))
      .WillOnce(Return(false))
      .WillOnce(Return(true));
  EXPECT_CALL(*FDialogs, SaveFileName(_, _)).WillOnce(Return(existing)).WillOnce(Return(std::nullopt));
  FForm->Action("FileSaveAs1")->trigger();
  EXPECT_EQ(FileContent(existing), "old");
  EXPECT_TRUE(FForm->Modified());

  // This newer expectation takes precedence over the saturated one; the second trigger gets the
  // existing file again and consumes the pending Yes from the AskYesNo expectation above, so the
  // file is replaced.
  EXPECT_CALL(*FDialogs, SaveFileName(_, _)).WillOnce(Return(existing));
  FForm->Action("FileSaveAs1")->trigger();
  EXPECT_EQ(FileContent(existing), "new");
  EXPECT_EQ(FForm->FileName(), existing);
}

// Changes made by another program, in the three forms they take, to a document with and without changes of
// its own; the window's watcher notices each.
enum class TOutside { Written, Renamed, Deleted };

// One row per form of outside change, with and without the document's own typing.
struct TOutsideCase {
  const char* name;
  TOutside how;
  bool changed;
  std::optional<bool> reload; // the answer to the reload question; none: not asked
  // The editor text expected once the change is handled, and also what the file must hold after
  // the final save.
  std::string text;
  // Whether the document counts as changed afterwards; a deleted file leaves it modified even when
  // nothing was typed.
  bool modified;
};

void PrintTo(const TOutsideCase& c, std::ostream* out) {
  *out << c.name;
}

class OutsideChange : public DocumentTest, public testing::WithParamInterface<TOutsideCase> {};

// The watcher reports asynchronously, so the test waits for the expected state, then checks that
// saving never overwrites the other program's file without asking.
TEST_P(OutsideChange, IsNoticedAndNeverSilentlyOverwritten) {
  const TOutsideCase& c = GetParam();
  const std::string path = MakeFile("app.ini", "one\ntwo\nthree\n");
  MakeForm({QString::fromStdString(path)});
  FForm->Editor().SetCaret(FForm->Editor().LineStart(1) + 2);
  if (c.changed)
    Type("x");
  // For the kept rows the text never changes, so without this flag the wait could end before the
  // question was asked at all.
  bool asked = false;
  if (c.reload) {
    EXPECT_CALL(*FDialogs,
                AskYesNo(_, "app.ini was changed by another program. Reload it and lose your changes?"))
        .WillOnce([&](QWidget*, const std::string&) {
          asked = true;
          return *c.reload;
        });
  }
  // Written rewrites the same file in place; Renamed moves a new file over it, giving the path a
  // different file; Deleted removes it.
  switch (c.how) {
  case TOutside::Written:
    std::ofstream(path, std::ios::binary) << "ONE\nTWO\nTHREE\nFOUR\n";
    break;
  case TOutside::Renamed:
    MakeFile("app.ini.new", "ONE\nTWO\nTHREE\nFOUR\n");
    fs::rename(PathOf("app.ini.new"), path);
    break;
  case TOutside::Deleted:
    fs::remove(path);
    break;
  }
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (!c.reload || asked) && EditorText() == c.text && FForm->Modified() == c.modified; },
      kWaitMs));
  // Checking again after the change was handled must ask nothing, since each question above is
  // expected only once.
  FForm->Document().CheckOutsideChange(); // the same change is not asked about twice
  EXPECT_EQ(FForm->StatusText(0), c.modified ? "Modified..." : "Ready...");
  if (!c.modified) {
    EXPECT_EQ(FForm->Editor().CaretLine(), 1) << "the caret stays on its line";
    return;
  }
  // A kept change on a file that still exists: Save first asks to overwrite, and No must leave the
  // other program's content on disk.
  if (c.how != TOutside::Deleted) {
    EXPECT_CALL(*FDialogs, AskYesNo(_, "app.ini was changed by another program. Overwrite it?"))
        .WillOnce(Return(false));
    FForm->Action("FileSave1")->trigger();
    EXPECT_EQ(FileContent(path), "ONE\nTWO\nTHREE\nFOUR\n");
    EXPECT_CALL(*FDialogs, AskYesNo(_, HasSubstr("Overwrite it?"))).WillOnce(Return(true));
  }
  // A deleted file is recreated without a question; otherwise this save consumes the Yes set just
  // above.
  FForm->Action("FileSave1")->trigger();
  // The file now holds the editor's text.
  EXPECT_EQ(FileContent(path), c.text);
  EXPECT_FALSE(FForm->Modified());
}

const TOutsideCase kOutsideCases[] = {
    {"WrittenUnchanged", TOutside::Written, false, std::nullopt, "ONE\nTWO\nTHREE\nFOUR\n", false},
    {"RenamedUnchanged", TOutside::Renamed, false, std::nullopt, "ONE\nTWO\nTHREE\nFOUR\n", false},
    {"DeletedUnchanged", TOutside::Deleted, false, std::nullopt, "one\ntwo\nthree\n", true},
    {"WrittenChangedKept", TOutside::Written, true, false, "one\ntwxo\nthree\n", true},
    {"RenamedChangedKept", TOutside::Renamed, true, false, "one\ntwxo\nthree\n", true},
    {"RenamedChangedReloaded", TOutside::Renamed, true, true, "ONE\nTWO\nTHREE\nFOUR\n", false},
    {"DeletedChanged", TOutside::Deleted, true, std::nullopt, "one\ntwxo\nthree\n", true},
};

INSTANTIATE_TEST_SUITE_P(Forms, OutsideChange, testing::ValuesIn(kOutsideCases),
                         [](const auto& info) { return std::string(info.param.name); });

// After its own save the document is changed again by "y", so if the save's own write were taken
// for an outside change, an extra reload question would exceed the single expected one.
TEST_F(DocumentTest, OwnSavesGoUnnoticedAndTheWatchFollowsARename) {
  const std::string path = MakeFile("app.ini", "a\n");
  MakeForm({QString::fromStdString(path)});
  Type("x");
  FForm->Action("FileSave1")->trigger();
  Type("y"); // a change the program's own save would now wrongly ask about

  // The one question, for the rename; Yes reloads "renamed\n" and leaves the document unmodified.
  EXPECT_CALL(*FDialogs, AskYesNo(_, HasSubstr("Reload it and lose your changes?"))).WillOnce(Return(true));
  MakeFile("app.ini.new", "renamed\n");
  fs::rename(PathOf("app.ini.new"), path);
  ASSERT_TRUE(QTest::qWaitFor([&] { return EditorText() == "renamed\n"; }, kWaitMs));
  // A write in place after the rename must still be seen, so the watch has to be on the new file;
  // being unmodified, the document reloads without asking.
  std::ofstream(path, std::ios::binary) << "then written\n";
  ASSERT_TRUE(QTest::qWaitFor([&] { return EditorText() == "then written\n"; }, kWaitMs));
  EXPECT_THAT(FForm->StatusNote().toStdString(), HasSubstr("app.ini was changed by another program"));

  // The caret is at the start after the reload, so "z" gives "zthen written\n".
  Type("z");
  FForm->Action("FileSave1")->trigger(); // no question: the file is as last loaded
  EXPECT_EQ(FileContent(path), "zthen written\n");
}

// A file system whose clock is coarse (FAT's two seconds) keeps a file's identity through a change of the
// same size within one tick: the content still shows it.
TEST_F(DocumentTest, ChangeWithinOneTickOfACoarseClockIsNoticed) {
  const std::string path = MakeFile("app.ini", "k=1\n");
  SetCoarseTime(path);
  MakeForm({QString::fromStdString(path)});

  // "k=1\n" and "k=2\n" have the same size, so only the content tells the files apart.
  RewriteWithinTheSameTick(path, "k=2\n");
  // Called directly rather than waiting for the watcher, so the outcome is checked at once.
  FForm->Document().CheckOutsideChange();
  EXPECT_EQ(EditorText(), "k=2\n") << "reloaded, having no changes of its own";

  Type("x");
  // With its own change the document asks; No keeps "xk=2\n".
  EXPECT_CALL(*FDialogs, AskYesNo(_, HasSubstr("Reload it and lose your changes?"))).WillOnce(Return(false));
  RewriteWithinTheSameTick(path, "k=3\n");
  FForm->Document().CheckOutsideChange();
  // The kept text must not silently overwrite k=3, so Save asks and No leaves the file as written
  // outside.
  EXPECT_CALL(*FDialogs, AskYesNo(_, "app.ini was changed by another program. Overwrite it?"))
      .WillOnce(Return(false));
  FForm->Action("FileSave1")->trigger();
  EXPECT_EQ(FileContent(path), "k=3\n");
}

// The journal goes only once the save is on the disk, its new name included: a save whose folder could not be
// flushed is an error, and the typing stays recoverable.
TEST_F(DocumentTest, JournalStaysUntilTheSaveIsOnTheDisk) {
  const std::string path = MakeFile("app.ini", "k=v\n");
  MakeForm({QString::fromStdString(path)});
  Type("x");
  // The flush creates the journal now, so its survival can be checked after the failing save.
  FForm->Document().FlushJournal();
  ASSERT_EQ(RecoveryFiles().size(), 1u);

  // FolderSyncFault makes the folder flush report EIO, whose system message the error dialog must
  // repeat; it is cleared right after so later saves succeed.
  FolderSyncFault = [] { return EIO; };
  EXPECT_CALL(*FDialogs, ShowError(_, "Stream write error \"" + path + "\". Input/output error."));
  FForm->Action("FileSave1")->trigger();
  FolderSyncFault = nullptr;
  EXPECT_TRUE(FForm->Modified());
  EXPECT_EQ(RecoveryFiles().size(), 1u);

  // The new content did take the file's name, unflushed: the file is no longer the one last loaded.
  EXPECT_CALL(*FDialogs, AskYesNo(_, "app.ini was changed by another program. Overwrite it?"))
      .WillOnce(Return(true));
  // The file no longer matches the one last loaded, so this save asks; Yes writes, clears Modified
  // and deletes the journal.
  FForm->Action("FileSave1")->trigger();
  EXPECT_FALSE(FForm->Modified());
  EXPECT_EQ(FileContent(path), "xk=v\n");
  EXPECT_TRUE(RecoveryFiles().empty());
}

// Permission bits with setuid, setgid and sticky; info starts zeroed, so a path lstat cannot read
// gives 0 and fails the mode checks.
unsigned Mode(const std::string& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info.st_mode & 07777;
}

TEST_F(DocumentTest, JournalFollowsTheEditsWithinTwoSecondsInAPrivateFile) {
  const std::string path = MakeFile("app.ini", "k=v\n");
  MakeForm({QString::fromStdString(path)});
  // At the caret's start, "aé" makes "aék=v\n", Delete removes "k" and Return breaks the line:
  // "aé\n=v\n", the UTF-8 bytes checked at the end.
  Type("a\u00E9");
  QTest::keyClick(&FForm->Editor(), Qt::Key_Delete);
  QTest::keyClick(&FForm->Editor(), Qt::Key_Return);
  // The journal appears only after the timed write, hence the wait.
  ASSERT_TRUE(QTest::qWaitFor([&] { return RecoveryFiles().size() == 1; }, kWaitMs));
  const std::string journalPath = RecoveryFiles()[0];
  // The folder is private to its owner (0700) and the journal readable and writable only by them
  // (0600).
  EXPECT_EQ(Mode(RecoveryFolderNow()), 0700u);
  EXPECT_EQ(Mode(journalPath), 0600u);
  // The journal holds edits against the loaded file, not a copy of the text: replaying them on
  // "k=v\n" must rebuild the editor's text, with the base's path and encoding recorded.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // nullopt while the journal cannot be decoded, such as between writes; the wait simply
        // tries again.
        const std::optional<TJournal> journal = DecodeJournal(FileContent(journalPath));
        std::string text = "k=v\n";
        if (journal)
          ApplyEdits(text, journal->Edits);
        return journal && journal->Base.Path == path && journal->Base.Encoding == TTextEncoding::Utf8 &&
               text == EditorText();
      },
      kWaitMs));
  EXPECT_EQ(EditorText(), "a\xC3\xA9\n=v\n");
}

// Every way the text stops needing recovery deletes the journal.
struct TJournalEndCase {
  const char* name;
  // Run on the fixture after one edit has been flushed to the journal.
  std::function<void(DocumentTest&)> end;
};

void PrintTo(const TJournalEndCase& c, std::ostream* out) {
  *out << c.name;
}

class JournalEnd : public DocumentTest, public testing::WithParamInterface<TJournalEndCase> {};

TEST_P(JournalEnd, DeletesTheRecoveryFile) {
  const std::string path = MakeFile("app.ini", "a\n");
  MakeFile("other.ini", "o\n");
  MakeForm({QString::fromStdString(path)});
  Type("x");
  // Flushed so exactly one journal exists before the ending action.
  FForm->Document().FlushJournal();
  ASSERT_EQ(RecoveryFiles().size(), 1u);
  GetParam().end(*this);
  EXPECT_TRUE(RecoveryFiles().empty());
}

// No to the discard question lets the command proceed without saving.
void AnswerNo(DocumentTest& t) {
  EXPECT_CALL(*t.FDialogs, AskYesNoCancel(_, _)).WillOnce(Return(TModalAnswer::No));
}

const TJournalEndCase kJournalEnds[] = {
    {"Save", [](DocumentTest& t) { t.FForm->Action("FileSave1")->trigger(); }},
    {"NoOnClose",
     [](DocumentTest& t) {
       AnswerNo(t);
       // true means the window accepted the close.
       EXPECT_TRUE(t.FForm->close());
     }},
    {"YesOnClose",
     [](DocumentTest& t) {
       EXPECT_CALL(*t.FDialogs, AskYesNoCancel(_, _)).WillOnce(Return(TModalAnswer::Yes));
       EXPECT_TRUE(t.FForm->close());
     }},
    {"New",
     [](DocumentTest& t) {
       AnswerNo(t);
       t.FForm->Action("FileNew1")->trigger();
     }},
    {"Open",
     [](DocumentTest& t) {
       AnswerNo(t);
       EXPECT_CALL(*t.FDialogs, OpenFileName(_, _)).WillOnce(Return(t.PathOf("other.ini")));
       t.FForm->Action("FileOpen1")->trigger();
     }},
    {"Reload",
     [](DocumentTest& t) {
       EXPECT_CALL(*t.FDialogs, AskYesNo(_, HasSubstr("Reload it"))).WillOnce(Return(true));
       // Rewritten in place; the document has "x" typed, so the reload question comes first and
       // Yes reloads.
       t.MakeFile("app.ini", "changed\n");
       ASSERT_TRUE(QTest::qWaitFor([&] { return t.EditorText() == "changed\n"; }, kWaitMs));
     }},
};

INSTANTIATE_TEST_SUITE_P(Ends, JournalEnd, testing::ValuesIn(kJournalEnds),
                         [](const auto& info) { return std::string(info.param.name); });

// After a crash: the next start on the same document offers the typed text back.
struct TRecoveryCase {
  const char* name;
  bool named;
  TRecoveryAnswer answer;
  // app.ini is rewritten between the crash and the next start, so the journal's base no longer
  // matches the file.
  bool fileChangedSince;
  // "" means the text typed before the crash.
  std::string text;
  bool modified;
  // Whether the crashed session's journal file still exists afterwards.
  bool journalKept;
};

void PrintTo(const TRecoveryCase& c, std::ostream* out) {
  *out << c.name;
}

class RecoveryOffer : public DocumentTest, public testing::WithParamInterface<TRecoveryCase> {};

TEST_P(RecoveryOffer, GivesTheTextBackOrKeepsItForLater) {
  const TRecoveryCase& c = GetParam();
  const std::string path = MakeFile("app.ini", "[a]\nk=1\n");
  const QStringList arguments = c.named ? QStringList{QString::fromStdString(path)} : QStringList{};
  MakeForm(arguments);
  FForm->Editor().SetCaret(FForm->Editor().LineStart(1) + 2);
  Type("9 ");
  QTest::keyClick(&FForm->Editor(), Qt::Key_Backspace);
  Type("\u00E9");
  // Captured before the crash, since the form is gone afterwards.
  const std::string typed = EditorText();
  Crash();
  if (c.fileChangedSince)
    MakeFile("app.ini", "[a]\nk=2\n");

  ASSERT_EQ(RecoveryFiles().size(), 1u);
  const std::string journal = RecoveryFiles()[0];
  // The dialogs are scripted before the window starts, because the recovery question comes during
  // its start.
  MakeForm(arguments, [&](testing::StrictMock<TScriptedDialogs>& dialogs) {
    const std::string name = c.named ? "app.ini" : "an unnamed document";
    EXPECT_CALL(dialogs, AskRecover(_, AllOf(StartsWith("Unsaved changes to " + name + " from "),
                                             EndsWith(" were found. Recover them?"))))
        .WillOnce(Return(c.answer));
    // The edits cannot be replayed on the changed file, so the file's text loads unmodified and
    // the journal is kept.
    if (c.fileChangedSince)
      EXPECT_CALL(dialogs, ShowMessage(_, HasSubstr("cannot be applied")));
  });

  EXPECT_EQ(EditorText(), c.text.empty() ? typed : c.text);
  EXPECT_EQ(FForm->Modified(), c.modified);
  EXPECT_EQ(fs::exists(journal), c.journalKept);
  // The old journal is removed, yet the recovered, modified text needs one of its own at the
  // document's journal path.
  if (c.answer == TRecoveryAnswer::Recover && !c.fileChangedSince) {
    EXPECT_EQ(RecoveryFiles(), std::vector<std::string>{FForm->Document().JournalPath()})
        << "the recovered text has a journal of its own";
    if (c.named) {
      FForm->Action("FileSave1")->trigger();
      EXPECT_EQ(FileContent(path), typed);
    }
  }
}

// Cancel loads the file and keeps the journal for a later start; Discard loads the file and
// deletes it.
const TRecoveryCase kRecoveryCases[] = {
    {"Recover", true, TRecoveryAnswer::Recover, false, "", true, false},
    {"Discard", true, TRecoveryAnswer::Discard, false, "[a]\nk=1\n", false, false},
    {"Cancel", true, TRecoveryAnswer::Cancel, false, "[a]\nk=1\n", false, true},
    {"FileChangedSince", true, TRecoveryAnswer::Recover, true, "[a]\nk=2\n", false, true},
    {"UnnamedRecover", false, TRecoveryAnswer::Recover, false, "", true, false},
};

INSTANTIATE_TEST_SUITE_P(Answers, RecoveryOffer, testing::ValuesIn(kRecoveryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What a user did before the crash, on app.ini holding "[a]\r\nk=1\r\nl=2\r\nname=x\r\n": the recovery
// gives back the text and the line break as the editor had them, whatever the file became meanwhile.
struct TSequenceCase {
  const char* name;
  std::function<void(DocumentTest&)> steps;
  TLineBreak lineBreak;
};

void PrintTo(const TSequenceCase& c, std::ostream* out) {
  *out << c.name;
}

class RecoverySequence : public DocumentTest, public testing::WithParamInterface<TSequenceCase> {};

// The file on disk is captured before the crash so the recovery can be shown to write nothing to
// it.
TEST_P(RecoverySequence, GivesBackTheTextAsTheEditorHadIt) {
  const TSequenceCase& c = GetParam();
  const std::string path = MakeFile("app.ini", "[a]\r\nk=1\r\nl=2\r\nname=x\r\n");
  MakeForm({QString::fromStdString(path)});
  c.steps(*this);
  const std::string typed = EditorText();
  // "" when the steps deleted the file.
  const std::string onDisk = fs::exists(path) ? FileContent(path) : "";
  Crash();

  MakeForm({QString::fromStdString(path)}, [&](testing::StrictMock<TScriptedDialogs>& dialogs) {
    EXPECT_CALL(dialogs, AskRecover(_, _)).WillOnce(Return(TRecoveryAnswer::Recover));
  });
  EXPECT_EQ(EditorText(), typed);
  // The recovered text must carry the editor's line break, which may differ from the file's.
  EXPECT_EQ(FForm->Editor().Lines().LineBreak(), c.lineBreak);
  EXPECT_TRUE(FForm->Modified());
  EXPECT_EQ(fs::exists(path) ? FileContent(path) : "", onDisk) << "a recovery writes nothing";
  EXPECT_EQ(RecoveryFiles(), std::vector<std::string>{FForm->Document().JournalPath()});
}

void TypeAt(DocumentTest& t, long offset, const QString& text) {
  t.FForm->Editor().SetCaret(offset);
  t.Type(text);
}

// Ctrl+End moves the caret to the end of the text.
void TypeAtEnd(DocumentTest& t, const QString& text) {
  QTest::keyClick(&t.FForm->Editor(), Qt::Key_End, Qt::ControlModifier);
  t.Type(text);
}

// The other program's change is noticed and the user keeps the text.
void ChangedOutside(DocumentTest& t, const std::function<void()>& change, bool asked) {
  if (asked)
    EXPECT_CALL(*t.FDialogs, AskYesNo(_, HasSubstr("Reload it and lose your changes?")))
        .WillOnce(Return(false));
  change();
  // Called directly so the change is handled before the steps go on typing.
  t.FForm->Document().CheckOutsideChange();
  // Checks that the question was asked here and drops the expectation, so a later question fails
  // the strict mock.
  testing::Mock::VerifyAndClearExpectations(t.FDialogs);
}

// Example LineBreakSavedThenTypedPastTheOldEnd: after saving with LF the file is shorter, and the
// typing then goes beyond its old end.
const TSequenceCase kSequences[] = {
    {"LineBreakSavedThenTypedInALine",
     [](DocumentTest& t) {
       t.FForm->MenuItem("Lf1")->trigger();
       t.FForm->Action("FileSave1")->trigger();
       EXPECT_EQ(FileContent(t.PathOf("app.ini")), "[a]\nk=1\nl=2\nname=x\n");
       EXPECT_EQ(t.EditorText(), FileContent(t.PathOf("app.ini"))) << "after a save, the text is the file's";
       TypeAt(t, t.FForm->Editor().LineEnd(3), "XYZ");
     },
     TLineBreak::Lf},
    {"LineBreakSavedThenTypedPastTheOldEnd",
     [](DocumentTest& t) {
       t.FForm->MenuItem("Lf1")->trigger();
       t.FForm->Action("FileSave1")->trigger();
       TypeAtEnd(t, "more=1");
       QTest::keyClick(&t.FForm->Editor(), Qt::Key_Return);
       t.Type("last=2");
       QTest::keyClick(&t.FForm->Editor(), Qt::Key_Return);
     },
     TLineBreak::Lf},
    {"LineBreakChosenNotSaved", [](DocumentTest& t) { t.FForm->MenuItem("Cr1")->trigger(); }, TLineBreak::Cr},
    {"LineBreakChosenAfterTyping",
     [](DocumentTest& t) {
       TypeAt(t, 0, "x");
       t.FForm->MenuItem("Lf1")->trigger();
       TypeAtEnd(t, "y");
     },
     TLineBreak::Lf},
    {"RewrittenOutsideAndKept",
     [](DocumentTest& t) {
       // "[a]\r\n" is 5 bytes, so offset 5 is the start of "k=1".
       TypeAt(t, 5, "one");
       ChangedOutside(
           t, [&] { t.MakeFile("app.ini", "other=program\n"); }, true);
       TypeAtEnd(t, "two");
     },
     TLineBreak::CrLf},
    {"ReplacedOutsideAndKept",
     [](DocumentTest& t) {
       TypeAt(t, 5, "one");
       ChangedOutside(
           t,
           [&] {
             t.MakeFile("app.ini.new", "other=program\n");
             fs::rename(t.PathOf("app.ini.new"), t.PathOf("app.ini"));
           },
           true);
       TypeAtEnd(t, "two");
     },
     TLineBreak::CrLf},
    {"DeletedOutside",
     [](DocumentTest& t) {
       TypeAt(t, 5, "one");
       ChangedOutside(
           t, [&] { fs::remove(t.PathOf("app.ini")); }, false);
       TypeAtEnd(t, "two");
     },
     TLineBreak::CrLf},
    {"DeletedOutsideUntyped",
     [](DocumentTest& t) {
       ChangedOutside(
           t, [&] { fs::remove(t.PathOf("app.ini")); }, false);
     },
     TLineBreak::CrLf},
    {"SavedInTheCodePageWithTheReadBackCancelled",
     [](DocumentTest& t) {
       // Typed before saving in Windows-1252, where "é" is the single byte 0xE9 shown below.
       TypeAt(t, 0, "\u00E9=1;");
       // WorksBeforeCancel is 1 only around this save and -1 again afterwards.
       t.FDialogs->WorksBeforeCancel = 1;
       EXPECT_TRUE(t.FForm->Document().SaveIn(TTextEncoding::Windows1252));
       EXPECT_EQ(FileContent(t.PathOf("app.ini")), "\xE9=1;[a]\r\nk=1\r\nl=2\r\nname=x\r\n");
       t.FDialogs->WorksBeforeCancel = -1;
       // A non-ASCII character typed after the code-page save, which the recovery must give back
       // as the editor had it.
       TypeAtEnd(t, "\u00E8");
     },
     TLineBreak::CrLf},
};

INSTANTIATE_TEST_SUITE_P(Sequences, RecoverySequence, testing::ValuesIn(kSequences),
                         [](const auto& info) { return std::string(info.param.name); });

// A journal whose end cannot be read: offered with a word of what is missing, and kept after the recovery.
TEST_F(DocumentTest, ADamagedJournalIsOfferedWithANoteAndKept) {
  const std::string path = MakeFile("app.ini", "k=1\n");
  fs::create_directories(RecoveryFolderNow());
  // A journal made by hand, with owner-only permissions like the program's own.
  const std::string journalPath = RecoveryFolderNow() + "/1-damaged.journal";
  // The header records the file's current identity, so the journal still applies to it.
  std::string bytes = EncodeJournalHeader({path, FileIdentityOf(path), std::nullopt, TTextEncoding::Utf8});
  EncodeJournalEdit(bytes, 0, 0, "a");
  EncodeJournalEdit(bytes, 1, 0, "b");
  // Flipping a bit of the last byte damages only the second edit.
  bytes.back() = static_cast<char>(bytes.back() ^ 1);
  std::ofstream(journalPath, std::ios::binary) << bytes;
  fs::permissions(journalPath, fs::perms::owner_read | fs::perms::owner_write);

  MakeForm({QString::fromStdString(path)}, [&](testing::StrictMock<TScriptedDialogs>& dialogs) {
    EXPECT_CALL(dialogs, AskRecover(_, HasSubstr("could not be read")))
        .WillOnce(Return(TRecoveryAnswer::Recover));
    EXPECT_CALL(dialogs, ShowMessage(_, HasSubstr(journalPath)));
  });
  // Only the first, readable edit is applied.
  EXPECT_EQ(EditorText(), "ak=1\n");
  EXPECT_TRUE(fs::exists(journalPath)) << "what could not be read stays for whoever can read more of it";
}

} // namespace
