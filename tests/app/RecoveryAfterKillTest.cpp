// A real editor process killed after typing, with SIGKILL once its journal holds the typed text, or with
// SIGTERM or SIGHUP at once, started again on the same file: the typed text comes back byte for byte, in a
// small file and at the end of a 100 MB one. The process is this test program itself, running the window
// offscreen as the program's own start does.
#include "FileContent.h"
#include "QtTestSupport.h"
#include "ScriptedDialogs.h"
#include "TestFolder.h"
#include "app/EndSignals.h"
#include "app/KorvexForm.h"
#include "platform/editor/SynEdit.h"
#include "util/RecoveryJournal.h"

#include <QAction>
#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testing::Return;

namespace {

constexpr const char* kFileVariable = "KORVEX_KILL_TEST_FILE";
constexpr const char* kTypeVariable = "KORVEX_KILL_TEST_TYPE";
constexpr const char* kAtEndVariable = "KORVEX_KILL_TEST_AT_END";
constexpr int kProcessWaitMs = 60000;

// The editor as the killed process runs it: types the text it is given and waits to be killed; or, given
// none, starts again, recovers what is offered and saves.
TEST(RecoveryAfterKillChild, TypesOrRecovers) {
  const QByteArray file = qgetenv(kFileVariable);
  if (file.isEmpty())
    GTEST_SKIP() << "the process RecoveryAfterKill starts";
  auto dialogs = std::make_unique<testing::NiceMock<TScriptedDialogs>>();
  ON_CALL(*dialogs, AskRecover).WillByDefault(Return(TRecoveryAnswer::Recover));
  TKorvexForm form(std::move(dialogs), {"korvex", QString::fromLocal8Bit(file)});
  const TEndSignals endSignals([&] { form.FlushRecovery(); });
  const QByteArray typed = qgetenv(kTypeVariable);
  if (typed.isEmpty()) {
    form.Action("FileSave1")->trigger();
    return;
  }
  if (qEnvironmentVariableIsSet(kAtEndVariable))
    QTest::keyClick(&form.Editor(), Qt::Key_End, Qt::ControlModifier);
  TypeText(&form.Editor(), QString::fromUtf8(typed));
  std::printf("typed\n");
  std::fflush(stdout);
  EXPECT_FALSE(QTest::qWaitFor([] { return false; }, kProcessWaitMs)) << "the test did not kill this process";
}

// A file's content, made only when its row runs, whether the text is typed at its end rather than its start,
// and the bytes "x=café;" takes in the file's encoding.
struct TKillCase {
  const char* Name;
  std::string (*Content)();
  bool AtEnd;
  const char* Typed;
  int Signal;
};

void PrintTo(const TKillCase& row, std::ostream* out) {
  *out << row.Name;
}

std::string SmallContent() {
  return "[a]\r\nk=1\r\n";
}

std::string CodePageContent() {
  return "[a]\r\nk=\xE9\r\n";
}

std::string BigContent() {
  const std::string line = "key=a value of a hundred megabytes of lines\r\n";
  std::string content = "[s]\r\n";
  content.reserve(100 << 20);
  while (content.size() + line.size() <= (100u << 20))
    content += line;
  return content;
}

// The text the journals in `folder`'s state home insert, one after the other.
std::string JournaledText(const fs::path& folder) {
  const fs::path journals = folder / "XDG_STATE_HOME/korvex/recovery";
  std::string inserted;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(journals, error)) {
    if (const std::optional<TJournal> journal = DecodeJournal(FileContent(entry.path().string())))
      for (const TJournalEdit& edit : journal->Edits)
        inserted += edit.Inserted;
  }
  return inserted;
}

// The program's files, its settings and its journals in a folder of the test's own, gone after it whatever
// happened.
class RecoveryAfterKill : public testing::TestWithParam<TKillCase> {
public:
  void TearDown() override { fs::remove_all(FFolder); }

  const fs::path FFolder = NewTestFolder("korvex-kill");
};

TEST_P(RecoveryAfterKill, TypedTextComesBackByteForByte) {
  const TKillCase& row = GetParam();
  const fs::path& folder = FFolder;
  const fs::path file = folder / "app.ini";
  const std::string content = row.Content();
  std::ofstream(file, std::ios::binary) << content;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* home : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
    environment.insert(home, QString::fromStdString((folder / home).string()));
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert(kFileVariable, QString::fromStdString(file.string()));
  if (row.AtEnd)
    environment.insert(kAtEndVariable, "1");
  const auto start = [&](const QProcessEnvironment& processEnvironment) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(processEnvironment);
    process->setWorkingDirectory(QString::fromStdString(folder.string()));
    process->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=RecoveryAfterKillChild.*"});
    return process;
  };

  QProcessEnvironment typing = environment;
  typing.insert(kTypeVariable, "x=caf\u00E9;");
  const std::unique_ptr<QProcess> editor = start(typing);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        editor->waitForReadyRead(100);
        return editor->readAllStandardOutput().contains("typed\n") || editor->state() == QProcess::NotRunning;
      },
      kProcessWaitMs));
  ASSERT_EQ(editor->state(), QProcess::Running) << editor->readAllStandardError().toStdString();
  // A kill leaves what the journal holds, which follows the last edit within two seconds; the ending
  // signals write the journal first.
  if (row.Signal == SIGKILL) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return JournaledText(folder) == row.Typed; }, kProcessWaitMs));
  }
  ::kill(static_cast<pid_t>(editor->processId()), row.Signal);
  ASSERT_TRUE(editor->waitForFinished(kProcessWaitMs));
  EXPECT_EQ(editor->exitStatus(), QProcess::CrashExit) << "ended by the signal";
  EXPECT_TRUE(FileContent(file) == content) << "nothing was saved";

  const std::unique_ptr<QProcess> again = start(environment);
  ASSERT_TRUE(again->waitForFinished(kProcessWaitMs));
  EXPECT_EQ(again->exitCode(), 0) << again->readAllStandardOutput().toStdString();
  const std::string expected = row.AtEnd ? content + row.Typed : row.Typed + content;
  // Compared whole, not printed: a 100 MB difference would drown the report.
  const std::string saved = FileContent(file);
  EXPECT_TRUE(saved == expected) << "saved " << saved.size() << " bytes, expected " << expected.size();
  EXPECT_TRUE(fs::is_empty(folder / "XDG_STATE_HOME/korvex/recovery")) << "the saved text needs no recovery";
}

INSTANTIATE_TEST_SUITE_P(
    Files, RecoveryAfterKill,
    testing::Values(TKillCase{"Small", SmallContent, false, "x=caf\xC3\xA9;", SIGKILL},
                    TKillCase{"Windows1252", CodePageContent, false, "x=caf\xE9;", SIGKILL},
                    TKillCase{"HundredMegabytes", BigContent, true, "x=caf\xC3\xA9;", SIGKILL},
                    TKillCase{"Terminated", SmallContent, false, "x=caf\xC3\xA9;", SIGTERM},
                    TKillCase{"HungUp", CodePageContent, false, "x=caf\xE9;", SIGHUP}),
    [](const testing::TestParamInfo<TKillCase>& info) { return info.param.Name; });

} // namespace
