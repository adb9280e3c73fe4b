// The window's side of safe saving: a save killed midway offered back when the file is opened again, and file
// names that are not valid UTF-8 opened and saved under their own bytes.
#include "FileContent.h"
#include "FormTest.h"
#include "KilledSave.h"
#include "QtTestSupport.h"
#include "platform/core/FileStream.h"
#include "platform/editor/SynEdit.h"
#include "util/SysUtils.h"

#include <QTest>
#include <QUrl>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using testing::_;
using testing::Return;

namespace {

// Fixture that points XDG_CACHE_HOME at a "cache" folder inside the test's folder for each test,
// so anything the program keeps under the cache home lands there and can be removed between cases.
class KorvexFormSave : public TFormTest {
public:
  void SetUp() override {
    TFormTest::SetUp();
    // Both the value and whether it was set are kept, since qgetenv gives an empty value for an
    // unset variable and TearDown must tell that apart from a set but empty one.
    FOldCache = qgetenv("XDG_CACHE_HOME");
    FHadCache = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString((FFolder / "cache").string()));
  }
  void TearDown() override {
    // The caller's environment is put back before the base TearDown runs.
    if (FHadCache)
      qputenv("XDG_CACHE_HOME", FOldCache);
    else
      qunsetenv("XDG_CACHE_HOME");
    TFormTest::TearDown();
  }

  // Binary mode writes the bytes exactly as given, with no newline translation, and the full path
  // is returned for the dialogs and checks.
  std::string MakeFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(PathOf(name), std::ios::binary) << bytes;
    return PathOf(name);
  }
  std::string EditorText() const { return std::string(FForm->Editor().TextBytes()); }

private:
  QByteArray FOldCache;
  bool FHadCache = false;
};

TEST_F(KorvexFormSave, InterruptedSaveIsOfferedWhenTheFileIsOpened) {
  const std::string previous = "[old]\n" + std::string(6 << 20, 'o') + "\n";
  struct TCase {
    TModalAnswer Answer;
    bool Restored;
    bool Opened;
  };
  // One case for each answer to the restore question: Yes restores and opens, No opens the
  // half-written file as it is, Cancel leaves the file as it is and opens nothing.
  for (const TCase& c : {TCase{TModalAnswer::Yes, true, true}, TCase{TModalAnswer::No, false, true},
                         TCase{TModalAnswer::Cancel, false, false}}) {
    SCOPED_TRACE(static_cast<int>(c.Answer));
    // Each case starts from an empty cache; other.ini is removed first because create_hard_link
    // throws when its target already exists.
    fs::remove_all(FFolder / "cache");
    fs::remove(PathOf("other.ini"));
    const std::string path = MakeFile("app.ini", previous);
    fs::create_hard_link(path, PathOf("other.ini"));
    // The old content is 6 MiB (6 << 20) and the new one 9 MiB, so the killed save leaves bytes
    // that match neither.
    ASSERT_TRUE(SaveKilledAfterFirstPiece(path, std::string(9 << 20, 'n')));
    const std::string halfWritten = FileContent(path);
    ASSERT_NE(halfWritten, previous);

    TKorvexForm& form = MakeForm();
    EXPECT_CALL(*FDialogs, OpenFileName(_, _)).WillOnce(Return(path));
    EXPECT_CALL(*FDialogs,
                AskYesNoCancel(_, "The last save of app.ini was interrupted. Restore the previous content?"))
        .WillOnce(Return(c.Answer));
    Trigger("FileOpen1");

    EXPECT_EQ(FileContent(path), c.Restored ? previous : halfWritten);
    EXPECT_EQ(form.FileName(), c.Opened ? path : "");
    EXPECT_EQ(EditorText(), c.Opened ? FileContent(path) : "");
    // The backup of the interrupted save remains after No and Cancel, and is gone only once Yes
    // has restored it.
    EXPECT_EQ(FindInterruptedSave(path).has_value(), !c.Restored)
        << "a backup is kept until it is not needed";
    FForm.reset();
  }
}

TEST_F(KorvexFormSave, NameThatIsNotUtf8IsOpenedAndSavedUnderItsOwnBytes) {
  // The byte 0xE9 on its own is not valid UTF-8, so the title shows U+FFFD, while the file must
  // still be reached through its own bytes.
  const std::string path = MakeFile("caf\xE9.ini", "k=1\n");
  const std::string program = "korvex";
  const char* argv[] = {program.c_str(), path.c_str()};
  // mid(1) drops the program name and leaves only the file argument.
  TKorvexForm& form = MakeForm(CommandLineArguments(2, argv).mid(1));

  EXPECT_EQ(EditorText(), "k=1\n");
  EXPECT_EQ(form.FileName(), path);
  EXPECT_EQ(form.windowTitle(), QString::fromStdString(FFolder.string()) + "/caf\uFFFD.ini");
  QTest::keyClicks(&form.Editor(), "x");
  Trigger("FileSave1");
  EXPECT_EQ(FileContent(path), "xk=1\n");
  // EF BF BD is the UTF-8 of U+FFFD, so this is the name that would result if the shown title were
  // used as the path.
  EXPECT_FALSE(fs::exists(PathOf("caf\xEF\xBF\xBD.ini"))) << "no second file under the shown name";

  MakeFile("d\xFF.ini", "dropped\n");
  // Only the folder is percent-encoded, with '/' kept; the raw %FF that follows makes the dropped
  // URL name the byte 0xFF.
  const QByteArray folder = QUrl::toPercentEncoding(QString::fromStdString(FFolder.string()), "/");
  DropUrls(form.Editor().Viewport(), {QUrl::fromEncoded("file://" + folder + "/d%FF.ini")});
  EXPECT_EQ(form.FileName(), PathOf("d\xFF.ini"));
  EXPECT_EQ(EditorText(), "dropped\n");
}

TEST_F(KorvexFormSave, NameLongerThanTheSystemAllowsIsAnError) {
  // A 300-character name is longer than the usual 255-byte limit on one name.
  const std::string path = PathOf(std::string(300, 'x') + ".ini");
  TKorvexForm& form = MakeForm();
  EXPECT_CALL(*FDialogs, OpenFileName(_, _)).WillOnce(Return(path));
  EXPECT_CALL(*FDialogs, ShowError(_, "Cannot open file \"" + path + "\". File name too long."));
  Trigger("FileOpen1");
  EXPECT_EQ(EditorText(), "");
  EXPECT_EQ(form.windowTitle().toStdString().find(path), std::string::npos);
  EXPECT_EQ(form.FileName(), "") << "a Save now must not aim at the name that failed";
}

// A file longer than the engine can hold is refused however it is opened, with the document as it was.
TEST_F(KorvexFormSave, FileOverTwoGibibytesIsRefusedAtOpen) {
  // Sparse: no disk is used for its 2 GiB of zeros.
  const std::string big = PathOf("big.ini");
  std::ofstream(big).close();
  // Growing an empty file to 2 << 30 gives 2147483648 bytes.
  fs::resize_file(big, std::uint64_t(2) << 30);
  const std::string refusal =
      "Cannot open file \"" + big + "\". It is larger than 2 GiB, the most this editor can hold.";
  const std::string small = MakeFile("small.ini", "[kept]\n");
  const QByteArray folder = QUrl::toPercentEncoding(QString::fromStdString(FFolder.string()), "/");
  const std::vector<std::pair<const char*, std::function<void(TKorvexForm&)>>> ways = {
      {"Open",
       [&](TKorvexForm&) {
         EXPECT_CALL(*FDialogs, OpenFileName(_, _)).WillOnce(Return(big));
         Trigger("FileOpen1");
       }},
      {"drop", [&](TKorvexForm& form) {
         DropUrls(form.Editor().Viewport(), {QUrl::fromEncoded("file://" + folder + "/big.ini")});
       }}};
  for (const auto& [name, open] : ways) {
    SCOPED_TRACE(name);
    // Each way starts with small.ini open, so a refusal can be shown to leave that document and
    // its name in place.
    TKorvexForm& form = MakeForm({QString::fromStdString(small)});
    EXPECT_CALL(*FDialogs, ShowError(_, refusal));
    open(form);
    EXPECT_EQ(form.FileName(), small);
    EXPECT_EQ(EditorText(), "[kept]\n");
    FForm.reset();
  }

  // The file is refused while the window is being built, so the expected error is set up on the
  // strict dialogs before construction, through this callback.
  MakeForm({QString::fromStdString(big)}, [&](testing::StrictMock<TScriptedDialogs>& dialogs) {
    EXPECT_CALL(dialogs, ShowError(_, refusal));
  });
  EXPECT_EQ(EditorText(), "");
  EXPECT_EQ(FForm->FileName(), "") << "a Save now must not aim at the file that was refused";
}

} // namespace
