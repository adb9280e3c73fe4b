// The main window as a user meets it: built offscreen, driven by actions, keys and drops, with every
// modal dialog answered by a script.
#include "FileContent.h"
#include "FormTest.h"
#include "QtTestSupport.h"
#include "platform/editor/SynEdit.h"
#include "util/SysUtils.h"

#include <QAction>
#include <QDir>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;
using testing::_;
using testing::Field;
using testing::Return;

namespace {

// Each test builds the main window through the TFormTest fixture (MakeForm, FForm, the scripted
// FDialogs and the temporary FFolder), acts on it through actions, menu items, typed keys or
// dropped files, and then checks the caption, the status panels, the file name, the modified flag,
// the editor's bytes and the files on disk. The KorvexForm helpers write input files, list the
// test folder, tell whether the window placement was stored and deliver drops to the editor's
// viewport. Two parameterized suites run one row per document event and one row per answer to the
// close question. Dialog expectations are always set on FDialogs before the step that shows the
// dialog, so the scripted answer is in place when it is asked for. kVersionTitle is both the
// caption of an unnamed document and the expected --version output.
const QString kVersionTitle = "Korvex " KORVEX_VERSION;

class KorvexForm : public TFormTest {
public:
  // Binary mode stores the bytes exactly as given, with no line-break translation. The temporary
  // stream is closed at the end of the statement, so the file is complete before its full path is
  // returned.
  std::string MakeFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(PathOf(name), std::ios::binary) << bytes;
    return PathOf(name);
  }
  // The set holds only the entry names, sorted and unique. The cancel rows compare it to prove
  // that an interrupted save left nothing beside the document.
  std::set<std::string> FolderEntries() const {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(FFolder))
      names.insert(entry.path().filename().string());
    return names;
  }
  // This is true only when the test configuration file exists and contains the [KorvexForm]
  // section. The tests use it as proof that the window's close path ran to its end.
  bool PlacementStored() const {
    return fs::exists(FFolder / "config/Maltrice/ui_tests.conf") &&
           FileContent((FFolder / "config/Maltrice/ui_tests.conf").string()).find("[KorvexForm]") !=
               std::string::npos;
  }

  // The editor's bytes are copied into a std::string so that they compare directly with string
  // literals.
  std::string EditorText() const { return std::string(FForm->Editor().TextBytes()); }
  void Type(const QString& text) { QTest::keyClicks(&FForm->Editor(), text); }

  // Each path becomes a local-file URL, and the whole list arrives as one drop on the viewport, as
  // a file manager would deliver it.
  void Drop(const QStringList& paths) {
    QList<QUrl> urls;
    for (const QString& path : paths)
      urls << QUrl::fromLocalFile(path);
    DropUrls(FForm->Editor().Viewport(), urls);
  }

  // StartsWith lets the system's reason text after the prefix vary. Like any expectation here, it
  // must be set before the step that shows the error.
  void ExpectError(const std::string& prefix) {
    EXPECT_CALL(*FDialogs, ShowError(_, testing::StartsWith(prefix)));
  }
};

TEST_F(KorvexForm, StartsWithoutArgumentsAsAnEmptyUntitledDocument) {
  TKorvexForm& form = MakeForm();
  EXPECT_EQ(form.windowTitle(), kVersionTitle);
  EXPECT_EQ(form.StatusText(0), "Ready..");
  EXPECT_EQ(form.FileName(), "");
  EXPECT_EQ(EditorText(), "");
  form.show();
  // No question is scripted here, so the close has to go through without asking anything.
  FForm->MenuItem("Exit1")->trigger();
  EXPECT_FALSE(form.isVisible()) << "File, Exit closes the window; nothing typed, nothing asked";
  EXPECT_TRUE(PlacementStored());
}

TEST_F(KorvexForm, StartsWithTheCommandLineDocument) {
  MakeFile("app.ini", "[a]\nk=1\n");
  // The working directory becomes the test folder so that the relative name "app.ini" resolves
  // there. The caption then shows the absolute path.
  ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(FFolder.string())));
  TKorvexForm& form = MakeForm({"app.ini"});
  EXPECT_EQ(form.windowTitle().toStdString(), PathOf("app.ini"));
  EXPECT_EQ(form.StatusText(0), "Ready...");
  EXPECT_EQ(EditorText(), "[a]\nk=1\n");
  EXPECT_FALSE(form.Modified());
}

TEST_F(KorvexForm, CommandLineFolderIsRefusedAtStart) {
  const std::string folder = PathOf("folder");
  fs::create_directory(folder);
  // The expectation is set in the callback MakeForm takes, because the error appears while the
  // form is being built, before MakeForm returns.
  TKorvexForm& form = MakeForm({QString::fromStdString(folder)}, [&](auto& dialogs) {
    EXPECT_CALL(dialogs, ShowError(_, "Cannot open file \"" + folder + "\". Is a directory."));
  });
  EXPECT_EQ(form.FileName(), "") << "an unnamed document: Save asks for a name";
  EXPECT_EQ(form.windowTitle(), kVersionTitle);
}

TEST_F(KorvexForm, FileThatCannotBeWrittenSaysSoInTheStatusBar) {
  const std::string path = MakeFile("fixed.ini", "[a]\n");
  ::chmod(path.c_str(), 0444);
  TKorvexForm& form = MakeForm({QString::fromStdString(path)});
  EXPECT_EQ(EditorText(), "[a]\n");
  EXPECT_EQ(form.StatusNote(), "fixed.ini is read-only");
  ::chmod(path.c_str(), 0644);
  MakeFile("open.ini", "[b]\n");
  // The Open dialog answers with another, writable file. Loading it must clear the note left by
  // the first file.
  EXPECT_CALL(*FDialogs, OpenFileName(_, _)).WillOnce(Return(PathOf("open.ini")));
  Trigger("FileOpen1");
  EXPECT_EQ(form.StatusNote(), "") << "the note was about the other file";
}

// --help and --version answer on the terminal and end, with no display to open a window on.
TEST_F(KorvexForm, HelpAndVersionArePrintedWithoutAWindow) {
  // Without a display or a chosen platform, any attempt to bring up a window could not succeed. A
  // zero exit code and the exact output show the options were answered before that point.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("DISPLAY");
  environment.remove("WAYLAND_DISPLAY");
  environment.remove("QT_QPA_PLATFORM");
  const struct {
    QStringList Arguments;
    std::string Output;
  } cases[] = {
      {{"--help"}, CommandLineUsage()},
      {{"-h"}, CommandLineUsage()},
      {{"--version"}, kVersionTitle.toStdString() + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Arguments.join(' ').toStdString());
    QProcess program;
    program.setProcessEnvironment(environment);
    // KORVEX_PROGRAM names the built program, so each run starts a fresh process with the reduced
    // environment.
    program.start(KORVEX_PROGRAM, c.Arguments);
    // waitForFinished returns false after 30 seconds, which fails this case instead of hanging the
    // suite.
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    // If the exit code is wrong, the program's standard error is printed with the failure.
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.readAllStandardOutput().toStdString(), c.Output);
  }
  // This also checks that the usage text used as expected output mentions the --version option
  // itself.
  EXPECT_THAT(CommandLineUsage(), testing::HasSubstr("--version"));
}

TEST_F(KorvexForm, DoubleDashEndsTheOptionsAndTheNameMayStartWithADash) {
  ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(FFolder.string())));
  MakeFile("--help", "[a]\n");
  // After "--", "--help" is taken as a file name, resolved against the test folder made current
  // above.
  TKorvexForm& form = MakeForm({"--", "--help"});
  EXPECT_EQ(form.FileName(), PathOf("--help"));
  EXPECT_EQ(EditorText(), "[a]\n");
}

TEST_F(KorvexForm, StatusBarShowsTheCaretsPlaceTheEncodingTheLineBreakAndTheTypingMode) {
  // The second line holds six characters in nine bytes, because two of them are multi-byte UTF-8
  // sequences. End therefore reaches Col 7, not Col 10.
  TKorvexForm& form =
      MakeForm({QString::fromStdString(MakeFile("app.ini", "[a]\nk\xC3\xA9y=1\xE2\x82\xAC\n"))});
  TSynEdit& editor = form.Editor();
  // The engine tells of a caret moved by other means than a key once it brings the window up to date.
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // Panels 2 to 5 hold the caret's place, the encoding, the line break and the typing mode, read
  // together so that one comparison checks all four.
  const auto panels = [&] {
    return std::vector<std::string>{form.StatusText(2).toStdString(), form.StatusText(3).toStdString(),
                                    form.StatusText(4).toStdString(), form.StatusText(5).toStdString()};
  };
  using TPanels = std::vector<std::string>;
  const auto shows = [&](const TPanels& expected) {
    // qWaitFor keeps processing events and polling for up to its default five seconds. A caret
    // moved by code updates the panels only after the window's events run.
    return QTest::qWaitFor([&] { return panels() == expected; });
  };
  EXPECT_EQ(panels(), (TPanels{"Ln 1, Col 1", "UTF-8", "LF", "INS"}));
  QTest::keyClick(&editor, Qt::Key_Down);
  QTest::keyClick(&editor, Qt::Key_End);
  EXPECT_EQ(panels(), (TPanels{"Ln 2, Col 7", "UTF-8", "LF", "INS"}))
      << "columns count characters, not bytes";
  QTest::keyClick(&editor, Qt::Key_Right);
  EXPECT_EQ(panels(), (TPanels{"Ln 2, Col 8", "UTF-8", "LF", "INS"})) << "a step beyond the line's end";
  QTest::keyClick(&editor, Qt::Key_Insert);
  EXPECT_EQ(panels(), (TPanels{"Ln 2, Col 8", "UTF-8", "LF", "OVR"}));
  // The second Insert brings back insert mode, so the later expectations can show INS.
  QTest::keyClick(&editor, Qt::Key_Insert);
  editor.SetCaret(2);
  EXPECT_TRUE(shows({"Ln 1, Col 3", "UTF-8", "LF", "INS"})) << "a move that is no key";
  Trigger("FileNew1");
  // A new document starts with CR LF line breaks, whatever the previous file used.
  EXPECT_TRUE(shows({"Ln 1, Col 1", "UTF-8", "CR LF", "INS"}));
  EXPECT_EQ(panels(), (TPanels{"Ln 1, Col 1", "UTF-8", "CR LF", "INS"}));
}

// Panels sized to their text, however long the caret's place grows; in a narrow window the document's state
// gives way before the caret's place.
TEST_F(KorvexForm, StatusPanelsFitTheirTextAndTheStateGivesWayFirst) {
  // This builds 99,999 lines of "k" and then one last line of 100,000 'x'. Ctrl+End therefore
  // lands on Ln 100000, Col 100001, the widest caret text this test can produce.
  std::string text;
  for (int line = 1; line < 100000; ++line)
    text += "k\n";
  text += std::string(100000, 'x');
  TKorvexForm& form = MakeForm({QString::fromStdString(MakeFile("long.ini", text))});
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QTest::keyClick(&form.Editor(), Qt::Key_End, Qt::ControlModifier);
  ASSERT_EQ(form.StatusText(TKorvexForm::kCaretPanel), "Ln 100000, Col 100001");
  // wanted is the width the panel's size hint asks for. whole is true when the panel got at least
  // that much.
  const auto wanted = [&](int panel) { return form.StatusPanel(panel)->sizeHint().width(); };
  const auto whole = [&](int panel) { return form.StatusPanel(panel)->width() >= wanted(panel); };
  EXPECT_TRUE(QTest::qWaitFor([&] {
    // Empty panels are skipped, since they have no text that could be cut.
    for (int panel = 0; panel < TKorvexForm::kStatusPanelCount; ++panel) {
      if (!form.StatusText(panel).isEmpty() && !whole(panel))
        return false;
    }
    return true;
  })) << "every panel shows its whole text";

  // This sums the widths wanted by the caret panel and every panel after it. The window is resized
  // to that sum plus 60 pixels, leaving panel 0 less room than it wants.
  int others = 0;
  for (int panel = TKorvexForm::kCaretPanel; panel < TKorvexForm::kStatusPanelCount; ++panel)
    others += wanted(panel);
  form.resize(others + 60, form.height());
  EXPECT_TRUE(QTest::qWaitFor([&] {
    return form.StatusPanel(0)->width() < wanted(0) && whole(TKorvexForm::kCaretPanel);
  })) << "the state gives way, the caret's place stays whole: "
      << form.StatusPanel(0)->width() << " " << form.StatusPanel(TKorvexForm::kCaretPanel)->width();
}

TEST_F(KorvexForm, MissingCommandLineDocumentIsCreatedByTheFirstSave) {
  const std::string path = PathOf("new.ini");
  // The named file does not exist. Opening it is not an error, only a note, and the name is kept
  // for the first save.
  TKorvexForm& form = MakeForm({QString::fromStdString(path)});
  EXPECT_EQ(form.windowTitle().toStdString(), path) << "the name the first save writes";
  EXPECT_EQ(form.StatusNote(), "new.ini does not exist yet; it is created when you save");
  EXPECT_EQ(form.StatusText(0), "Ready..");
  EXPECT_EQ(form.FileName(), path);

  Type("k=v");
  EXPECT_EQ(form.StatusText(0), "Modified...");
  Trigger("FileSave1"); // no dialog: the document already has its name
  // The file holds exactly the typed "k=v", with no line break added at its end.
  EXPECT_EQ(FileContent(path), "k=v");
  EXPECT_EQ(form.windowTitle().toStdString(), path);
  EXPECT_EQ(form.StatusText(0), "Ready...");
}

// One row per event of the document's state table, starting from an opened document with a change typed.
struct TEventCase {
  const char* name;
  const char* other; // the path the event brings in, relative to the test folder
  // This runs the step under test, including the dialog expectations that step needs, and receives
  // the full path of other.
  std::function<void(KorvexForm&, const std::string& other)> event;
  // If true, FileName is expected to be the path of other afterwards; otherwise it stays
  // start.ini. captionIsOther works the same way for the window title.
  bool fileNameIsOther;
  bool modified;
  bool captionIsOther;
  // This is the exact text of status panel 0 after the event.
  const char* panel;
  std::string text;
};

// This gives gtest the row's name in failure messages instead of a dump of its bytes.
void PrintTo(const TEventCase& c, std::ostream* out) {
  *out << c.name;
}

class KorvexFormEvents : public KorvexForm, public testing::WithParamInterface<TEventCase> {};

TEST_P(KorvexFormEvents, FollowTheDocumentStateTable) {
  const TEventCase& c = GetParam();
  const std::string start = MakeFile("start.ini", "a\n");
  const std::string other = PathOf(c.other);
  MakeForm({QString::fromStdString(start)});
  // The caret starts at 0, so typing "x" before "a\n" makes the unsaved text "xa\n" that the rows
  // expect when nothing is loaded.
  Type("x");

  c.event(*this, other);

  EXPECT_EQ(FForm->FileName(), c.fileNameIsOther ? other : start);
  EXPECT_EQ(FForm->Modified(), c.modified);
  EXPECT_EQ(FForm->windowTitle().toStdString(), c.captionIsOther ? other : start);
  EXPECT_EQ(FForm->StatusText(0), c.panel);
  EXPECT_EQ(EditorText(), c.text);
}

// The typed change is given up when the question before a load is asked.
void ExpectChangesGivenUp(KorvexForm& t) {
  // The question names only the file, not its path, with \r between its two sentences.
  EXPECT_CALL(*t.FDialogs, AskYesNoCancel(_, "start.ini not saved.\rSave now?"))
      .WillOnce(Return(TModalAnswer::No));
}

void OpenChosen(KorvexForm& t, const std::string& other) {
  // The Open dialog is expected to start at the current document's path, and it answers with
  // other.
  EXPECT_CALL(*t.FDialogs, OpenFileName(_, Field(&TFileDialogSetup::FileName, t.PathOf("start.ini"))))
      .WillOnce(Return(other));
  ExpectChangesGivenUp(t);
  t.Trigger("FileOpen1");
}

void SaveAsChosen(KorvexForm& t, const std::string& other) {
  // The Save As dialog is expected to start in the test folder, written with a trailing slash.
  EXPECT_CALL(*t.FDialogs, SaveFileName(_, Field(&TFileDialogSetup::InitialDir, t.FFolder.string() + "/")))
      .WillOnce(Return(other));
  t.Trigger("FileSaveAs1");
}

const TEventCase kEvents[] = {
    {"OpenExisting", "other.ini",
     [](KorvexForm& t, const std::string& other) {
       t.MakeFile("other.ini", "o\r\n");
       OpenChosen(t, other);
     },
     true, false, true, "Ready...", "o\r\n"},
    // The text stays, under the new name, which the caption shows.
    {"OpenMissing", "other.ini", OpenChosen, true, true, true, "Modified...", "xa\n"},
    // Something that is no file is refused at once, rather than by the next save.
    {"OpenFifo", "other.ini",
     [](KorvexForm& t, const std::string& other) {
       ::mkfifo(other.c_str(), 0600);
       // A named pipe at the chosen path is refused with this error, so the name, caption and
       // unsaved text all stay those of start.ini.
       t.ExpectError("Cannot open file \"" + other + "\". Not a regular file");
       OpenChosen(t, other);
     },
     false, true, false, "Modified...", "xa\n"},
    {"OpenCancelled", "other.ini",
     [](KorvexForm& t, const std::string&) {
       EXPECT_CALL(*t.FDialogs, OpenFileName(_, _)).WillOnce(Return(std::nullopt));
       t.Trigger("FileOpen1");
     },
     false, true, false, "Modified...", "xa\n"},
    {"DropExisting", "other.ini",
     [](KorvexForm& t, const std::string& other) {
       t.MakeFile("other.ini", "o");
       t.MakeFile("third.ini", "3");
       ExpectChangesGivenUp(t);
       // Two files are dropped, but only the first is loaded: the text becomes "o", and only one
       // question is asked.
       t.Drop({QString::fromStdString(other), QString::fromStdString(t.PathOf("third.ini"))});
     },
     true, false, true, "Ready...", "o"},
    {"DropFolder", "folder",
     [](KorvexForm& t, const std::string& other) {
       fs::create_directory(other);
       ExpectChangesGivenUp(t);
       t.ExpectError("Cannot open file \"" + other + "\". Is a directory");
       t.Drop({QString::fromStdString(other)});
     },
     false, true, false, "Modified...", "xa\n"},
    {"SaveWithName", "other.ini",
     [](KorvexForm& t, const std::string&) {
       t.Trigger("FileSave1");
       EXPECT_EQ(FileContent(t.PathOf("start.ini")), "xa\n");
     },
     false, false, false, "Ready...", "xa\n"},
    {"SaveWithNameFails", "other.ini",
     [](KorvexForm& t, const std::string&) {
       fs::remove(t.PathOf("start.ini"));
       // A directory now sits where start.ini was, so writing that name fails while the document
       // keeps its name and its change.
       fs::create_directory(t.PathOf("start.ini"));
       t.ExpectError("Cannot create file \"" + t.PathOf("start.ini") + "\". Is a directory");
       t.Trigger("FileSave1");
     },
     false, true, false, "Modified...", "xa\n"},
    {"SaveAsAccepted", "other.ini",
     [](KorvexForm& t, const std::string& other) {
       SaveAsChosen(t, other);
       EXPECT_EQ(FileContent(other), "xa\n");
       EXPECT_EQ(FileContent(t.PathOf("start.ini")), "a\n");
     },
     true, false, true, "Ready...", "xa\n"},
    // The next Save goes where the last one did, not to the name that failed.
    {"SaveAsFails", "start.ini/other.ini",
     [](KorvexForm& t, const std::string& other) {
       // Only the part up to ". " is fixed. The system's reason after it varies, because start.ini
       // is a file and cannot hold other.ini.
       t.ExpectError("Cannot create file \"" + other + "\". ");
       SaveAsChosen(t, other);
     },
     false, true, false, "Modified...", "xa\n"},
    {"SaveAsCancelled", "other.ini",
     [](KorvexForm& t, const std::string&) {
       EXPECT_CALL(*t.FDialogs, SaveFileName(_, _)).WillOnce(Return(std::nullopt));
       t.Trigger("FileSaveAs1");
     },
     false, true, false, "Modified...", "xa\n"},
    // Loads and saves the user cancels while they run leave the document as it was before the command, and a
    // cancelled save leaves the file on disk as it was, with nothing beside it.
    {"OpenCancelledWhileLoading", "other.ini",
     [](KorvexForm& t, const std::string& other) {
       t.MakeFile("other.ini", "o\r\n");
       // With CancelWork set, the scripted dialogs report the running load as cancelled, so the
       // command must roll back to the state before it.
       t.FDialogs->CancelWork = true;
       OpenChosen(t, other);
       EXPECT_TRUE(t.FForm->Editor().CanUndo()) << "the typed change can still be undone";
     },
     false, true, false, "Modified...", "xa\n"},
    {"DropCancelledWhileLoading", "other.ini",
     [](KorvexForm& t, const std::string& other) {
       t.MakeFile("other.ini", "o");
       t.FDialogs->CancelWork = true;
       ExpectChangesGivenUp(t);
       t.Drop({QString::fromStdString(other)});
     },
     false, true, false, "Modified...", "xa\n"},
    {"SaveCancelledWhileWriting", "other.ini",
     [](KorvexForm& t, const std::string&) {
       t.FDialogs->CancelWork = true;
       t.Trigger("FileSave1");
       EXPECT_EQ(FileContent(t.PathOf("start.ini")), "a\n");
       // Only the configuration folder and the untouched start.ini remain, with no temporary file
       // left by the interrupted write.
       EXPECT_EQ(t.FolderEntries(), (std::set<std::string>{"config", "start.ini"}));
     },
     false, true, false, "Modified...", "xa\n"},
    {"SaveAsCancelledWhileWriting", "other.ini",
     [](KorvexForm& t, const std::string& other) {
       t.FDialogs->CancelWork = true;
       SaveAsChosen(t, other);
       EXPECT_EQ(t.FolderEntries(), (std::set<std::string>{"config", "start.ini"}));
     },
     false, true, false, "Modified...", "xa\n"},
};

// Each instance is named after its row, so a failure shows which event it was.
INSTANTIATE_TEST_SUITE_P(Events, KorvexFormEvents, testing::ValuesIn(kEvents),
                         [](const auto& info) { return std::string(info.param.name); });

// The close question: each answer, with and without a document name.
struct TCloseCase {
  const char* name;
  bool named;
  TModalAnswer answer;
  bool saveAsAccepted;
  bool closes;
  bool written;
};

void PrintTo(const TCloseCase& c, std::ostream* out) {
  *out << c.name;
}

class KorvexFormClose : public KorvexForm, public testing::WithParamInterface<TCloseCase> {};

TEST_P(KorvexFormClose, AsksAndDoesWhatTheAnswerSays) {
  const TCloseCase& c = GetParam();
  // An unnamed document has no file yet. Its Yes answer must go through Save As to chosen.ini.
  const std::string path = c.named ? MakeFile("app.ini", "old") : PathOf("chosen.ini");
  MakeForm(c.named ? QStringList{QString::fromStdString(path)} : QStringList{});
  Type("new;");
  EXPECT_CALL(*FDialogs,
              AskYesNoCancel(_, std::string(c.named ? "app.ini" : "File") + " not saved.\rSave now?"))
      .WillOnce(Return(c.answer));
  // The Save As dialog appears only when an unnamed document is told to save. Its cancellation is
  // scripted as nullopt.
  if (!c.named && c.answer == TModalAnswer::Yes)
    EXPECT_CALL(*FDialogs, SaveFileName(_, _))
        .WillOnce(Return(c.saveAsAccepted ? std::optional<std::string>(path) : std::nullopt));

  // close() returns whether the window accepted the close. The rows expect false for Cancel and
  // for a cancelled Save As.
  EXPECT_EQ(FForm->close(), c.closes);

  EXPECT_EQ(PlacementStored(), c.closes);
  const std::string before = c.named ? "old" : "";
  // "new;" was typed at position 0, so a named document writes "new;old". An unnamed one writes
  // "new;" when saved, and otherwise "" is expected.
  EXPECT_EQ(FileContent(path), c.written ? "new;" + before : before);
}

const TCloseCase kCloseCases[] = {
    {"NamedYes", true, TModalAnswer::Yes, false, true, true},
    {"NamedNo", true, TModalAnswer::No, false, true, false},
    {"NamedCancel", true, TModalAnswer::Cancel, false, false, false},
    {"UnnamedYesSaveAs", false, TModalAnswer::Yes, true, true, true},
    // Closing after the Save As dialog was cancelled would lose the text: the window stays, as for Cancel.
    {"UnnamedYesSaveAsCancelled", false, TModalAnswer::Yes, false, false, false},
    {"UnnamedNo", false, TModalAnswer::No, false, true, false},
    {"UnnamedCancel", false, TModalAnswer::Cancel, false, false, false},
};

INSTANTIATE_TEST_SUITE_P(Answers, KorvexFormClose, testing::ValuesIn(kCloseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KorvexForm, NonAsciiFileNameReadsTheSameInCaptionQuestionAndErrors) {
  const std::string name = "caf\xC3\xA9\xE2\x82\xAC.ini"; // café€.ini as the file system spells it
  const std::string path = MakeFile(name, "old");
  // The path's bytes are UTF-8, so the conversion keeps the non-ASCII name intact for the form.
  MakeForm({QString::fromUtf8(path)});
  EXPECT_EQ(FForm->FileName(), path);
  EXPECT_EQ(FForm->windowTitle(), QString::fromUtf8(path));
  Type("x");
  // The question spells the name with the same bytes as the file system.
  EXPECT_CALL(*FDialogs, AskYesNoCancel(_, name + " not saved.\rSave now?"))
      .WillOnce(Return(TModalAnswer::Yes));
  fs::remove(path);
  // A directory at the document's path makes the save fail. The close must then be refused rather
  // than lose the text.
  fs::create_directory(path);
  ExpectError("Cannot create file \"" + path + "\". Is a directory");
  EXPECT_FALSE(FForm->close());
}

TEST_F(KorvexForm, FailedSaveOnCloseKeepsTheWindowOpenAndAsksAgain) {
  const std::string path = MakeFile("app.ini", "old");
  MakeForm({QString::fromStdString(path)});
  Type("x");
  fs::remove(path);
  fs::create_directory(path);
  // Each of the two close attempts asks once, and both are answered Yes.
  EXPECT_CALL(*FDialogs, AskYesNoCancel(_, _)).Times(2).WillRepeatedly(Return(TModalAnswer::Yes));
  ExpectError("Cannot create file");

  EXPECT_FALSE(FForm->close());
  EXPECT_TRUE(FForm->Modified());
  EXPECT_FALSE(PlacementStored());

  // Once the directory is removed, the second attempt can save: "x" typed before "old" gives
  // "xold".
  fs::remove(path);
  EXPECT_TRUE(FForm->close());
  EXPECT_EQ(FileContent(path), "xold");
}

TEST_F(KorvexForm, NewStartsAnUnnamedDocumentThatSavesThroughSaveAsWithCrLf) {
  const std::string path = MakeFile("app.ini", "text\n");
  MakeForm({QString::fromStdString(path)});
  Type("x");
  FForm->Editor().DefineMarker(1, TMarkerShape::Circle);
  FForm->Editor().AddMarker(0, 1);
  EXPECT_CALL(*FDialogs, AskYesNoCancel(_, "app.ini not saved.\rSave now?"))
      .WillOnce(Return(TModalAnswer::No));

  Trigger("FileNew1");

  EXPECT_EQ(EditorText(), "");
  EXPECT_EQ(FForm->Editor().NextMarker(0, ~0u), -1);
  EXPECT_FALSE(FForm->Editor().CanUndo());
  EXPECT_EQ(FForm->FileName(), "");
  EXPECT_EQ(FForm->StatusText(0), "Ready...");
  EXPECT_EQ(FForm->windowTitle(), kVersionTitle);
  Type("a");
  QTest::keyClick(&FForm->Editor(), Qt::Key_Return);
  Type("b");
  const std::string chosen = PathOf("new.ini");
  // The Save As dialog of a new document offers an empty file name.
  EXPECT_CALL(*FDialogs, SaveFileName(_, Field(&TFileDialogSetup::FileName, ""))).WillOnce(Return(chosen));
  Trigger("FileSave1");
  EXPECT_EQ(FileContent(path), "text\n") << "the old file is never written with the new text";
  // The new document saves its line break as CR LF, not as the LF of the file it replaced.
  EXPECT_EQ(FileContent(chosen), "a\r\nb");
}

TEST_F(KorvexForm, NewOnAnUnchangedDocumentAsksNothingOnClose) {
  const std::string path = MakeFile("app.ini", "keep");
  MakeForm({QString::fromStdString(path)});
  Trigger("FileNew1");
  EXPECT_EQ(FForm->StatusText(0), "Ready...");
  EXPECT_EQ(FForm->FileName(), "");
  EXPECT_TRUE(FForm->close());
  EXPECT_EQ(FileContent(path), "keep");
}

TEST_F(KorvexForm, UndoLeavesTheDocumentModified) {
  MakeForm();
  Type("a");
  FForm->Editor().Undo();
  EXPECT_EQ(EditorText(), "");
  EXPECT_EQ(FForm->StatusText(0), "Modified...");
  EXPECT_CALL(*FDialogs, AskYesNoCancel(_, _)).WillOnce(Return(TModalAnswer::No));
  EXPECT_TRUE(FForm->close());
}

// A file with LF line breaks keeps LF for a typed Return. A file without any line break gets CR
// LF, as "a" becoming "a\r\n" shows.
TEST_F(KorvexForm, TypedLinesFollowTheFilesLineBreaks) {
  const std::string lf = MakeFile("lf.ini", "a\nb");
  MakeForm({QString::fromStdString(lf)});
  QTest::keyClick(&FForm->Editor(), Qt::Key_End);
  QTest::keyClick(&FForm->Editor(), Qt::Key_Return);
  Trigger("FileSave1");
  EXPECT_EQ(FileContent(lf), "a\n\nb");

  const std::string none = MakeFile("none.ini", "a");
  EXPECT_CALL(*FDialogs, OpenFileName(_, _)).WillOnce(Return(none));
  Trigger("FileOpen1");
  QTest::keyClick(&FForm->Editor(), Qt::Key_End);
  QTest::keyClick(&FForm->Editor(), Qt::Key_Return);
  Trigger("FileSave1");
  EXPECT_EQ(FileContent(none), "a\r\n");
}

TEST_F(KorvexForm, CtrlNStartsANewDocumentInsteadOfInsertingALine) {
  const std::string path = MakeFile("app.ini", "text");
  MakeForm({QString::fromStdString(path)});
  FForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
  FForm->Editor().setFocus();
  // Ctrl+N must reach the window's New action; an editor left to handle it would insert a line
  // instead.
  QTest::keyClick(&FForm->Editor(), Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(EditorText(), "");
}

TEST_F(KorvexForm, EndingTheSessionAsksLikeClosingAndCancelRefuses) {
  MakeForm();
  Type("x");
  // The first session-end query is answered Cancel and the second No, so the two calls below
  // expect false and then true.
  EXPECT_CALL(*FDialogs, AskYesNoCancel(_, _))
      .WillOnce(Return(TModalAnswer::Cancel))
      .WillOnce(Return(TModalAnswer::No));
  // QueryEndSession returns false when the answer is Cancel, which refuses the session's end and
  // keeps the text.
  EXPECT_FALSE(FForm->QueryEndSession());
  EXPECT_TRUE(FForm->QueryEndSession());
  EXPECT_TRUE(FForm->close()) << "the window closing with the session does not ask again";
}

} // namespace
