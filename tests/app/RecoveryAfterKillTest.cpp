// A real editor process killed with SIGKILL two seconds after typing, started again on the same file: the
// typed text comes back byte for byte. The process is this test program itself, running the window offscreen.
#include "FileContent.h"
#include "QtTestSupport.h"
#include "ScriptedDialogs.h"
#include "app/KorvexForm.h"
#include "platform/editor/SynEdit.h"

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
  const QByteArray typed = qgetenv(kTypeVariable);
  if (typed.isEmpty()) {
    form.Action("FileSave1")->trigger();
    return;
  }
  TypeText(&form.Editor(), QString::fromUtf8(typed));
  std::printf("typed\n");
  std::fflush(stdout);
  EXPECT_FALSE(QTest::qWaitFor([] { return false; }, kProcessWaitMs)) << "the test did not kill this process";
}

// The program's files, its settings and its journals in a folder of the test's own, gone after it whatever
// happened.
class RecoveryAfterKill : public testing::Test {
public:
  void SetUp() override { fs::create_directories(FFolder); }
  void TearDown() override { fs::remove_all(FFolder); }

  const fs::path FFolder = fs::temp_directory_path() / ("korvex-kill-" + std::to_string(::getpid()));
};

TEST_F(RecoveryAfterKill, TypedTextComesBackByteForByte) {
  const fs::path& folder = FFolder;
  const fs::path file = folder / "app.ini";
  std::ofstream(file, std::ios::binary) << "[a]\r\nk=1\r\n";
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* home : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
    environment.insert(home, QString::fromStdString((folder / home).string()));
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert(kFileVariable, QString::fromStdString(file.string()));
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
  // The promise: the journal is at most two seconds behind the last edit.
  QTest::qWait(2000);
  ::kill(static_cast<pid_t>(editor->processId()), SIGKILL);
  ASSERT_TRUE(editor->waitForFinished(kProcessWaitMs));
  EXPECT_EQ(FileContent(file), "[a]\r\nk=1\r\n") << "nothing was saved";

  const std::unique_ptr<QProcess> again = start(environment);
  ASSERT_TRUE(again->waitForFinished(kProcessWaitMs));
  EXPECT_EQ(again->exitCode(), 0) << again->readAllStandardOutput().toStdString();
  EXPECT_EQ(FileContent(file), "x=caf\xE9;[a]\r\nk=1\r\n");
  EXPECT_TRUE(fs::is_empty(folder / "XDG_STATE_HOME/korvex/recovery")) << "the saved text needs no recovery";
}

} // namespace
