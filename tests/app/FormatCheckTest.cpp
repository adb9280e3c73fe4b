// The format's own checker: the readers of each checker's output, the runner with a fake checker (a script
// in the test's folder) for its copy, its messages, its time limit, a missing and a crashing checker, the
// check following an editor for edits made during a run, and each real checker where it is installed.
#include "app/FormatCheck.h"
#include "QtTestSupport.h"
#include "app/DocumentCheck.h"
#include "app/FormatCheckRunner.h"
#include "app/FormatTools.h"
#include "platform/editor/SynEdit.h"

#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

// Found by the test framework next to the message's type.
static void PrintTo(const TToolMessage& message, std::ostream* out) {
  *out << message.Line << ": " << message.Text.toStdString();
}

namespace {

constexpr int kWaitMs = 20000;

// A fake checker: `body` is a shell script's text after its first line; it is given the copy's path as $1.
class TFakeTool {
public:
  // Writes the script into the test's temporary folder, so it goes when that folder is removed;
  // the reader defaults to the file-and-line reader, which matches the "$1:N: text" lines most
  // scripts here print.
  TFakeTool(const QTemporaryDir& folder, const std::string& body, TToolReader reader = ReadFileLineOutput) {
    FScript = folder.filePath("fake-checker").toStdString();
    // The first line is written here, so `body` starts on the script's second line; the closing
    // newline ends its last command.
    std::ofstream(FScript) << "#!/bin/sh\n" << body << "\n";
    // owner_all gives the owner read, write and execute, so the runner can start the script as a
    // program.
    std::filesystem::permissions(FScript, std::filesystem::perms::owner_all);
    // The name "fake" is what every expected message and note starts with, as in "fake: done" or
    // "fake is not installed".
    FTool = {"fake", FScript.c_str(), {}, {}, "unnamed.fake", {}, reader};
  }

  const TFormatTool& Tool() const { return FTool; }

private:
  std::string FScript;
  TFormatTool FTool;
};

// Each test gets a fresh runner and a fresh temporary folder, which QTemporaryDir removes when the
// fixture is destroyed.
class FormatCheckRunner : public testing::Test {
protected:
  // The spy exists before Start, so a Finished sent at any point after it is counted; the runner
  // must report Running right after Start and not after its one Finished, and a missing signal
  // gives a default result, so the expectations fail instead of reading an empty spy.
  TFormatCheckResult RunOn(const TFormatTool& tool, const std::string& text, const QString& name) {
    QSignalSpy finished(&FRunner, &TFormatCheckRunner::Finished);
    EXPECT_TRUE(FRunner.Start(tool, text, name));
    EXPECT_TRUE(FRunner.Running());
    // Waits for exactly one Finished: a second one for the same run would make this wait time out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, kWaitMs));
    EXPECT_FALSE(FRunner.Running());
    // front() is the first emission's argument list, and its front() is the result it carried.
    return finished.isEmpty() ? TFormatCheckResult() : finished.front().front().value<TFormatCheckResult>();
  }

  // Names a file in the test's folder, where scripts leave what they report for the test to read
  // back.
  QString Path(const char* name) const { return FFolder.filePath(name); }

  QTemporaryDir FFolder;
  TFormatCheckRunner FRunner;
};

TEST_F(FormatCheckRunner, ReadsTheMessagesAboutAPrivateCopyNamedAsTheFile) {
  // The script reports on its copy: the folder's and the file's modes, its name and its text, and leaves the
  // folder's path behind so that the test can see that it is gone afterwards.
  const TFakeTool fake(
      FFolder, "echo \"$1:2: $(stat -c %a \"$(dirname \"$1\")\") $(stat -c %a \"$1\") $(cat \"$1\")\"\n"
               "echo \"$(basename \"$1\"): of the whole $1\"\n"
               "echo \"elsewhere.service:1: not about the copy\"\n"
               "dirname \"$1\" > " +
                   Path("folder").toStdString());
  const TFormatCheckResult result = RunOn(fake.Tool(), "[Desktop Entry]", "app.desktop");
  const std::vector<TToolMessage> expected = {{0, "fake: of the whole app.desktop"},
                                              {1, "fake: 700 600 [Desktop Entry]"}};
  EXPECT_EQ(result.Messages, expected);
  EXPECT_EQ(result.Note, "");
  std::string folder;
  // An empty path means the script never got that far, so the test stops before asking whether it
  // is gone.
  std::getline(std::ifstream(Path("folder").toStdString()), folder);
  ASSERT_FALSE(folder.empty());
  EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
}

TEST_F(FormatCheckRunner, StopsACheckerAtTheTimeLimitWithWhatItStarted) {
  // The checker's own child holds on as long as the checker would; both are stopped.
  const TFakeTool fake(FFolder, "sleep 60 & echo $! > " + Path("child").toStdString() + "\nwait");
  // With a 300 ms limit the 60 s sleep is cut short, and the note gives the limit in seconds, so
  // 300 reads "0.3 s".
  FRunner.SetTimeLimit(300);
  const TFormatCheckResult result = RunOn(fake.Tool(), "x", "x.conf");
  EXPECT_EQ(result.Note, "fake was stopped after 0.3 s");
  // A checker that was stopped contributes no messages, even partial ones.
  EXPECT_TRUE(result.Messages.empty());
  std::string child;
  std::getline(std::ifstream(Path("child").toStdString()), child);
  ASSERT_FALSE(child.empty());
  // Killed, it is gone or a zombie waiting for its new parent.
  const auto stopped = [&] {
    // The stat file starts with the pid, the command in parentheses and a one-letter state; when
    // it cannot be read, the process no longer exists.
    std::ifstream status("/proc/" + child + "/stat");
    std::string pid, command, state;
    return !(status >> pid >> command >> state) || state == "Z";
  };
  // Polled, because the kill and the reaping by the new parent take effect some time after the
  // runner finishes.
  EXPECT_TRUE(QTest::qWaitFor(stopped, kWaitMs));
}

TEST_F(FormatCheckRunner, NotesACheckerThatIsMissingOrEndsAbnormally) {
  struct TCase {
    const char* Program;
    const char* Note;
  };
  // The shell sends itself a segmentation signal, so the script ends by signal rather than by
  // exit.
  const TFakeTool crashing(FFolder, "kill -SEGV $$");
  // Holds the script's path, so that the table's const char* entry has a string behind it for the
  // whole loop.
  const std::string crashingProgram = crashing.Tool().Program;
  // A bare name that is not on the search path and an absolute path that does not exist both count
  // as not installed.
  const TCase cases[] = {
      {"korvex-no-such-checker", "fake is not installed"},
      {"/nonexistent/korvex-checker", "fake is not installed"},
      {crashingProgram.c_str(), "fake ended abnormally"},
  };
  for (const TCase& row : cases) {
    // Each case starts from the same tool with only the program changed, so the note still names
    // it "fake".
    TFormatTool tool = crashing.Tool();
    tool.Program = row.Program;
    const TFormatCheckResult result = RunOn(tool, "x", "x.conf");
    EXPECT_EQ(result.Note, row.Note) << row.Program;
    EXPECT_TRUE(result.Messages.empty()) << row.Program;
  }
}

TEST_F(FormatCheckRunner, RunsOneCheckerAtATime) {
  const TFakeTool fake(FFolder, "echo \"$1:1: done\"");
  QSignalSpy finished(&FRunner, &TFormatCheckRunner::Finished);
  ASSERT_TRUE(FRunner.Start(fake.Tool(), "a", "a.conf"));
  // A second Start while a run is going is refused with false; the first run still finishes on its
  // own.
  EXPECT_FALSE(FRunner.Start(fake.Tool(), "b", "b.conf"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, kWaitMs));
  // Stopping once the run is over sends no second Finished.
  FRunner.Stop();
  EXPECT_EQ(finished.count(), 1);
}

// The readers of what each checker prints, given the text they were about.
struct TReaderCase {
  // Becomes the end of the instantiated test's name, so it may hold only letters, digits and
  // underscores.
  const char* Name;
  TToolReader Reader;
  // The text the checker was given: readers look in it for the line that a message names only by
  // entry, key, group or content.
  const char* Text;
  const char* Output;
  // Lines count from zero, with 0 also used for the whole file; each text starts with the tool's
  // name, "n".
  std::vector<TToolMessage> Expected;
};

const TReaderCase ReaderCases[] = {
    {"DesktopMessagesGoToTheGroupKeyOrLineTheyName",
     ReadDesktopOutput,
     "Name=1\n[Desktop Entry]\nName=x\n;c\nName=y\nTerminal=maybe\n[Desktop Entry]\n",
     "/t/a.desktop: error: file contains entry \"Name=1\" before the first group, but only comments are "
     "accepted before the first group\n"
     "/t/a.desktop: error: file contains line \";c\", which is not a comment, a group or an entry\n"
     "/t/a.desktop: error: file contains multiple keys named \"Name\" in group \"Desktop Entry\"\n"
     "/t/a.desktop: error: value \"maybe\" for boolean key \"Terminal\" in group \"Desktop Entry\" contains "
     "invalid characters\n"
     "/t/a.desktop: error: required key \"Type\" in group \"Desktop Entry\" is not present\n"
     "/t/a.desktop: error: file contains multiple groups named \"Desktop Entry\", but multiple groups may "
     "not "
     "have the same name\n"
     "/t/a.desktop: hint: value \"x\" for key \"Name\" in group \"Desktop Entry\" looks redundant\n"
     "/t/a.desktop: warning: key \"Encoding\" in group \"Desktop Entry\" is deprecated\n",
     {{0, "n: file contains entry \"Name=1\" before the first group, but only comments are accepted before "
          "the first group"},
      {1, "n: required key \"Type\" in group \"Desktop Entry\" is not present"},
      {1, "n: warning: key \"Encoding\" in group \"Desktop Entry\" is deprecated"},
      {3, "n: file contains line \";c\", which is not a comment, a group or an entry"},
      {4, "n: file contains multiple keys named \"Name\" in group \"Desktop Entry\""},
      {5, "n: value \"maybe\" for boolean key \"Terminal\" in group \"Desktop Entry\" contains invalid "
          "characters"},
      {6,
       "n: file contains multiple groups named \"Desktop Entry\", but multiple groups may not have the same "
       "name"}}},
    {"DesktopLineQuotingQuotes",
     ReadDesktopOutput,
     "[Desktop Entry]\n  a\"b\" c\n",
     "/t/a.desktop: error: file contains line \"  a\"b\" c\", which is not a comment, a group or an entry\n",
     {{1, "n: file contains line \"  a\"b\" c\", which is not a comment, a group or an entry"}}},
    {"FileLinesAndTheWholeFileButNotOtherFiles",
     ReadFileLineOutput,
     "[Unit]\nFoo\n",
     "/t/a.desktop:2: Missing '=', ignoring line.\n"
     "a.desktop: Service has no ExecStart=. Refusing.\n"
     "Unit a.desktop has a bad unit file setting.\n"
     "/lib/systemd/system/other.service:3: Unknown key\n",
     {{0, "n: Service has no ExecStart=. Refusing."}, {1, "n: Missing '=', ignoring line."}}},
    {"GitNamesTheBadLineAndTheFileByItsName",
     ReadGitOutput,
     "[a]\n[b\n",
     "fatal: bad config line 2 in file /t/a.desktop\n",
     {{1, "n: bad config line 2 in file a.desktop"}}},
    {"GitListingIsNoMessage", ReadGitOutput, "[a]\nb=1\n", "a.b=1\n", {}},
    {"NumberedLines",
     ReadLineNumberOutput,
     "[a]\nx=1\nX=2\n",
     "3: option 'x' in section 'a' already exists\nTraceback: nothing to read\n",
     {{2, "n: option 'x' in section 'a' already exists"}}},
};

class FormatToolReader : public testing::TestWithParam<TReaderCase> {};

TEST_P(FormatToolReader, PlacesEachMessage) {
  const TReaderCase& row = GetParam();
  // Named "n" so that every expected text starts "n: "; the reader is called directly, with
  // /t/a.desktop as the copy's path the Output lines name.
  const TFormatTool tool{"n", "n", {}, {}, "a", {}, row.Reader};
  EXPECT_EQ(row.Reader(tool, row.Output, row.Text, "/t/a.desktop"), row.Expected);
}

// Each case's Name becomes its test's name, as in
// Outputs/FormatToolReader.PlacesEachMessage/NumberedLines.
INSTANTIATE_TEST_SUITE_P(Outputs, FormatToolReader, testing::ValuesIn(ReaderCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The check following an editor's text.
class FormatCheckFollowing : public testing::Test {
protected:
  void SetUp() override {
    // With no pause a check starts as soon as the text changes; the time limit as long as the
    // waits means only a hung script is stopped.
    FFormat.SetPause(0);
    FFormat.SetTimeLimit(kWaitMs);
  }

  void SetText(const std::string& text) {
    FEditor.ClearAll(TTextEncoding::Utf8);
    FEditor.ReplaceSelection(text);
  }

  // True once the check reports Idle, false if that takes longer than kWaitMs.
  bool WaitIdle() {
    return QTest::qWaitFor([&] { return FFormat.Idle(); }, kWaitMs);
  }

  QString Path(const char* name) const { return FFolder.filePath(name); }

  QTemporaryDir FFolder;
  TSynEdit FEditor;
  // Declared after the editor, so the editor is built before the checks that hold it and destroyed
  // after them.
  TDocumentCheck FCheck{FEditor};
  TFormatCheck FFormat{FEditor, FCheck};
};

TEST_F(FormatCheckFollowing, TakesOnlyTheResultsOfTheTextAsItStands) {
  // The checker waits for the test's word before it answers with the copy's first line; a second checker
  // running beside it would find its lock taken.
  const std::string lock = Path("lock").toStdString();
  const TFakeTool fake(FFolder, "mkdir " + lock +
                                    " || echo \"$1:1: overlap\"\n"
                                    "touch " +
                                    Path("started").toStdString() +
                                    "\n"
                                    "while [ ! -e " +
                                    Path("go").toStdString() +
                                    " ]; do sleep 0.02; done\n"
                                    "echo \"$1:2: $(head -n 1 \"$1\")\"\n"
                                    "rmdir " +
                                    lock);
  std::vector<std::vector<TToolMessage>> shown;
  // Records every set of messages handed out, to show that no stale one ever was.
  QObject::connect(&FFormat, &TFormatCheck::Updated, [&] { shown.push_back(FFormat.Messages()); });
  SetText("old\nkey=1\n");
  FFormat.CheckAs(&fake.Tool(), "/some/where/x.conf");
  // Edits only once the script has its copy of the old text.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(Path("started")); }, kWaitMs));
  FEditor.SetCaret(0);
  // Turns "old" into "new" during the run: that run's answer about "old" must be dropped and the
  // changed text checked again.
  FEditor.ReplaceRange(0, 3, "new");
  // Lets the waiting run go on; any later run finds "go" already there and answers at once.
  std::ofstream(Path("go").toStdString()) << "";
  ASSERT_TRUE(WaitIdle());
  // No "overlap" message, so no two runs were going at the same time.
  const std::vector<TToolMessage> expected = {{1, "fake: new"}};
  EXPECT_EQ(FFormat.Messages(), expected);
  for (const std::vector<TToolMessage>& messages : shown)
    EXPECT_EQ(messages, expected);
}

TEST_F(FormatCheckFollowing, MessagesMoveWithTheirLinesAndGoWithThem) {
  const TFakeTool fake(FFolder, "echo \"$1:2: two\"; echo \"$1:4: four\"");
  SetText("a\nb\nc\nd\n");
  // An empty path still gets a run, since both messages arrive.
  FFormat.CheckAs(&fake.Tool(), "");
  ASSERT_TRUE(QTest::qWaitFor([&] { return FFormat.Messages().size() == 2; }, kWaitMs));
  // Off and on again: the check runs afresh and both messages come back.
  FFormat.SetEnabled(false);
  FFormat.SetEnabled(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return FFormat.Messages().size() == 2; }, kWaitMs));
  // A long pause keeps a new run from replacing the messages, so what follows tests how the old
  // ones are carried over edits.
  FFormat.SetPause(60 * 1000);
  // A new first line moves "b" from 1 to 2 and "d" from 3 to 4.
  FEditor.ReplaceRange(0, 0, "new\n");
  FEditor.ReplaceRange(FEditor.LineStart(2), FEditor.LineEnd(2), "B");
  // The format messages follow the edits once the document check has taken them in, which this
  // forces without waiting.
  FCheck.TakeEdits();
  const std::vector<TToolMessage> expected = {{4, "fake: four"}};
  EXPECT_EQ(FFormat.Messages(), expected);
  EXPECT_EQ(FFormat.MessagesAt(4), "fake: four");
}

TEST_F(FormatCheckFollowing, RunsNothingOnABigTextNorWhenOffNorOnANameTheCheckerWouldNotRead) {
  const TFakeTool fake(FFolder, "touch " + Path("ran").toStdString());
  TFormatTool desktopOnly = fake.Tool();
  desktopOnly.NameSuffixes = {".desktop"};
  // One byte over the limit gives a note and no run.
  SetText(std::string(TFormatCheck::kMaxTextBytes + 1, 'x'));
  FFormat.CheckAs(&fake.Tool(), "a.conf");
  EXPECT_EQ(FFormat.Note(), "fake is not run on a file over 1 MB");
  SetText("x");
  // This tool reads only names ending in ".desktop", so index.theme gets no run.
  FFormat.CheckAs(&desktopOnly, "/a/index.theme");
  FFormat.SetEnabled(false);
  FFormat.CheckAs(&fake.Tool(), "a.conf");
  // Neither this CheckAs nor this edit may start a run while the check is off; the note is cleared
  // as well.
  FEditor.ReplaceSelection("y");
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(FFormat.Note(), "");
  // The script never ran, in any of the three cases above.
  EXPECT_FALSE(QFile::exists(Path("ran")));
}

// Each real checker on a small text it rejects, where it is installed.
struct TRealCase {
  const char* Name;
  const TFormatTool& (*Tool)();
  const char* FileName;
  const char* Text;
  // Must be among the messages; the checker may report more.
  TToolMessage Expected;
};

class RealFormatChecker : public testing::TestWithParam<TRealCase> {};

TEST_P(RealFormatChecker, RejectsWhatTheFormatRejects) {
  const TRealCase& row = GetParam();
  const TFormatTool& tool = row.Tool();
  // Skipped, not failed, where the program is absent.
  if (QStandardPaths::findExecutable(tool.Program).isEmpty())
    GTEST_SKIP() << tool.Program << " is not installed";
  TFormatCheckRunner runner;
  QSignalSpy finished(&runner, &TFormatCheckRunner::Finished);
  ASSERT_TRUE(runner.Start(tool, row.Text, row.FileName));
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, kWaitMs));
  // The first Finished's first argument.
  const auto result = finished.front().front().value<TFormatCheckResult>();
  EXPECT_EQ(result.Note, "");
  EXPECT_NE(std::find(result.Messages.begin(), result.Messages.end(), row.Expected), result.Messages.end())
      << testing::PrintToString(result.Messages);
}

const TRealCase RealCases[] = {
    {"DesktopFileValidate",
     DesktopFileValidateTool,
     "app.desktop",
     "[Desktop Entry]\nName=App\nExec=app\n",
     {0, "desktop-file-validate: required key \"Type\" in group \"Desktop Entry\" is not present"}},
    {"SystemdAnalyzeVerify",
     SystemdVerifyTool,
     "app.service",
     "[Unit]\nDescription=App\nFoo\n[Service]\nExecStart=/bin/true\n",
     {2, "systemd-analyze verify: Missing '=', ignoring line."}},
    {"GitConfig",
     GitConfigTool,
     "config",
     "[core]\n\tbare = true\n[x y\n",
     {2, "git config: bad config line 3 in file config"}},
    {"PythonConfigParser",
     PythonConfigTool,
     "setup.cfg",
     "[metadata]\nname = a\nName = b\n",
     {2, "configparser: option 'name' in section 'metadata' already exists"}},
};

INSTANTIATE_TEST_SUITE_P(Installed, RealFormatChecker, testing::ValuesIn(RealCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
