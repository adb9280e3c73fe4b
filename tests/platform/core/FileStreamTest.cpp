#include "platform/core/FileStream.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class FileStream : public testing::Test {
protected:
  void SetUp() override {
    FFolder = fs::temp_directory_path() / ("korvex-files-" + std::to_string(::getpid()));
    fs::create_directories(FFolder);
  }
  void TearDown() override { fs::remove_all(FFolder); }

  std::string PathOf(const std::string& name) const { return (FFolder / name).string(); }

  static void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Content(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  enum class TUser { Same, Ordinary };

  // Runs `body` in a child process, as an ordinary user if asked and the tests run as root; gives its exit
  // code.
  static int InChild(TUser user, const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
      if (user == TUser::Ordinary && ::geteuid() == 0 && ::setuid(65534) != 0)
        ::_exit(100);
      ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
  }

  // 0: saved; 1: "Cannot create file"; 2: "Stream write error"; 3: anything else.
  static int SaveOutcome(const std::string& path, std::string_view bytes) {
    try {
      SaveFileAtomically(path, bytes);
      return 0;
    } catch (const EFCreateError&) {
      return 1;
    } catch (const EWriteError&) {
      return 2;
    } catch (...) {
      return 3;
    }
  }

  fs::path FFolder;
};

TEST_F(FileStream, ReadsAndReplacesBytesExactly) {
  const std::string path = PathOf("a.ini");
  const std::string bytes("x\0\x80\xff\r\n", 6);
  SaveFileAtomically(path, bytes);
  EXPECT_EQ(ReadFileBytes(path), bytes);
  SaveFileAtomically(path, "");
  EXPECT_EQ(ReadFileBytes(path), "");
  EXPECT_EQ(std::distance(fs::directory_iterator(FFolder), {}), 1) << "no temporary file is left behind";
}

TEST_F(FileStream, KeepsPermissionsAndWritesThroughLinks) {
  const std::string real = PathOf("real.ini");
  const std::string link = PathOf("link.ini");
  WriteFile(real, "old");
  ::chmod(real.c_str(), 0640);
  fs::create_symlink("real.ini", link);

  SaveFileAtomically(link, "new");

  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Content(real), "new");
  struct stat info {};
  ::stat(real.c_str(), &info);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(FileStream, OpenAndCreateErrorsNameThePathAndTheReason) {
  const std::string missing = PathOf("nofolder/a.ini");
  EXPECT_THROW(
      {
        try {
          ReadFileBytes(missing);
        } catch (const EFOpenError& e) {
          EXPECT_EQ(e.Message(), "Cannot open file \"" + missing + "\". No such file or directory");
          throw;
        }
      },
      EFOpenError);
  EXPECT_THROW(
      {
        try {
          SaveFileAtomically(missing, "x");
        } catch (const EFCreateError& e) {
          EXPECT_EQ(e.Message(), "Cannot create file \"" + missing + "\". No such file or directory");
          throw;
        }
      },
      EFCreateError);
  EXPECT_THROW(SaveFileAtomically(FFolder.string(), "x"), EFCreateError);
}

TEST_F(FileStream, OnlyRegularFilesCountAsDocuments) {
  const std::string fifo = PathOf("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  WriteFile(PathOf("a.ini"), "");
  fs::create_symlink("a.ini", PathOf("link"));

  EXPECT_TRUE(IsExistingFile(PathOf("a.ini")));
  EXPECT_TRUE(IsExistingFile(PathOf("link")));
  EXPECT_FALSE(IsExistingFile(fifo));
  EXPECT_FALSE(IsExistingFile(FFolder.string()));
  EXPECT_FALSE(IsExistingFile("/dev/null"));
  EXPECT_FALSE(IsExistingFile(""));
  EXPECT_THROW(ReadFileBytes(fifo), EFOpenError) << "reading a FIFO must not block";
}

TEST_F(FileStream, ReadOnlyFileCannotBeReplacedByAnOrdinaryUser) {
  const std::string path = PathOf("locked.ini");
  WriteFile(path, "keep");
  ::chmod(path.c_str(), 0444);
  ::chmod(FFolder.c_str(), 0777); // the folder is writable: only the file's own mode protects it

  EXPECT_EQ(InChild(TUser::Ordinary, [&] { return SaveOutcome(path, "lost"); }), 1);
  EXPECT_EQ(Content(path), "keep");
}

TEST_F(FileStream, FileInAFolderTheUserMayNotWriteIsStillSaved) {
  const std::string path = PathOf("shared.ini");
  WriteFile(path, "old");
  ::chmod(path.c_str(), 0666);
  ::chmod(FFolder.c_str(), 0755);

  EXPECT_EQ(InChild(TUser::Ordinary, [&] { return SaveOutcome(path, "new"); }), 0);
  EXPECT_EQ(Content(path), "new");
}

TEST_F(FileStream, FailedWriteLeavesThePreviousFileIntact) {
  const std::string path = PathOf("big.ini");
  WriteFile(path, "previous content");
  const int outcome = InChild(TUser::Same, [&] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096}; // a disk that fills up after 4 KiB
    ::setrlimit(RLIMIT_FSIZE, &limit);
    return SaveOutcome(path, std::string(1 << 20, 'x'));
  });
  EXPECT_EQ(outcome, 2);
  EXPECT_EQ(Content(path), "previous content");
  EXPECT_EQ(std::distance(fs::directory_iterator(FFolder), {}), 1) << "the temporary file is removed";
}

} // namespace
