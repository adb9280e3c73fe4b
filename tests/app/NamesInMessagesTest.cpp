// File names beyond ASCII in everything the window says about its document: UTF-8 names show as their
// characters, and a name that is not UTF-8 shows each stray byte as the replacement character, in the
// caption, the questions, the notes and the errors alike.
#include "FileContent.h"
#include "FormTest.h"
#include "QtTestSupport.h"
#include "app/Document.h"
#include "platform/forms/FileNameText.h"

#include <QStatusBar>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testing::_;
using testing::Return;

namespace {

// `fileName` is the file name's raw bytes, used as given in the path; `shown` is how the window
// must present that name.
struct TNameCase {
  const char* name;
  std::string fileName; // bytes
  QString shown;
};

void PrintTo(const TNameCase& c, std::ostream* out) {
  *out << c.name;
}

class NamesInMessages : public TFormTest, public testing::WithParamInterface<TNameCase> {
public:
  // Each question, message and error as the user reads it.
  void RecordMessages() {
    // Passes every message through FileNameToText before storing it, so FShown holds what the user
    // reads rather than the raw bytes.
    const auto record = [this](const std::string& message) { FShown.push_back(FileNameToText(message)); };
    // The default replies are Cancel to three-way questions and Yes to yes/no questions; errors
    // are only recorded. Each test sets how many calls it expects.
    ON_CALL(*FDialogs, AskYesNoCancel(_, _)).WillByDefault([=](QWidget*, const std::string& message) {
      record(message);
      return TModalAnswer::Cancel;
    });
    ON_CALL(*FDialogs, AskYesNo(_, _)).WillByDefault([=](QWidget*, const std::string& message) {
      record(message);
      return true;
    });
    ON_CALL(*FDialogs, ShowError(_, _)).WillByDefault([=](QWidget*, const std::string& message) {
      record(message);
    });
  }
  QString Note() const { return FForm->StatusNote(); }

  std::vector<QString> FShown;
};

TEST_P(NamesInMessages, ShowTheNameAsItIs) {
  const TNameCase& c = GetParam();
  const std::string path = PathOf(c.fileName);
  std::ofstream(path, std::ios::binary) << "a\n";
  const QString folder = QString::fromStdString(FFolder.string()) + "/";
  // The path is passed as the form's start-up argument, converted with FileNameToCarriedText.
  MakeForm({FileNameToCarriedText(path)});
  RecordMessages();
  EXPECT_EQ(FForm->windowTitle(), folder + c.shown);

  QTest::keyClicks(&FForm->Editor(), "x");
  // Cancel stops New, so the typed "x" stays and the document remains modified.
  EXPECT_CALL(*FDialogs, AskYesNoCancel(_, _)).Times(1); // Cancel: New is not done
  FForm->Action("FileNew1")->trigger();

  std::ofstream(path, std::ios::binary) << "changed\n";
  // The first Yes reloads the file and drops the "x". The second answers the overwrite question
  // raised when the file changes again before the save.
  EXPECT_CALL(*FDialogs, AskYesNo(_, _)).Times(2); // Yes: reloaded; Yes: overwritten
  FForm->Document().CheckOutsideChange();
  EXPECT_EQ(FileContent(path), "changed\n");
  QTest::keyClicks(&FForm->Editor(), "y");
  std::ofstream(path, std::ios::binary) << "changed again\n";
  FForm->Action("FileSave1")->trigger();
  // The reload gave "changed\n", and the "y" typed at the start of it is what the save writes.
  EXPECT_EQ(FileContent(path), "ychanged\n");

  std::ofstream(path, std::ios::binary) << "third\n";
  FForm->Document().CheckOutsideChange();
  // The document has no unsaved changes, so the outside change is reloaded without a question and
  // reported only in the note.
  EXPECT_EQ(Note(), c.shown + " was changed by another program and reloaded");
  fs::remove(path);
  FForm->Document().CheckOutsideChange();
  EXPECT_EQ(Note(), c.shown + " was deleted by another program");

  TypeText(&FForm->Editor(), QString::fromUtf8("Ω"));
  EXPECT_CALL(*FDialogs, AskYesNo(_, _)); // Yes: written with "?"
  // The file was deleted, so this save creates it again; the Ω it lacks is written as "?".
  FForm->MenuItem("SaveWindows12521")->trigger();
  EXPECT_EQ(FileContent(path), "?third\n");

  // A path inside a folder that does not exist, so Save As fails and reports an error.
  const std::string missingFolder = PathOf("gone/" + c.fileName);
  EXPECT_CALL(*FDialogs, SaveFileName(_, _)).WillOnce(Return(missingFolder));
  EXPECT_CALL(*FDialogs, ShowError(_, _));
  FForm->Action("FileSaveAs1")->trigger();
  EXPECT_EQ(FForm->windowTitle(), folder + c.shown) << "the caption keeps the path last written";
  EXPECT_EQ(FForm->FileName(), path) << "the next save goes where the last one did";

  const std::vector<QString> expected = {
      c.shown + " not saved.\rSave now?",
      c.shown + " was changed by another program. Reload it and lose your changes?",
      c.shown + " was changed by another program. Overwrite it?",
      "Windows-1252 lacks 1 character of " + c.shown + ", on line 1. Save it as \"?\"?",
      "Cannot create file \"" + folder + "gone/" + c.shown + "\". No such file or directory.",
  };
  // The messages must come in exactly the order the steps above raised them.
  EXPECT_EQ(FShown, expected);
}

const TNameCase kNames[] = {
    {"Utf8", "Grüße €.ini", QString::fromUtf8("Grüße €.ini")},
    {"NotUtf8", "caf\xE9 \xFF\x80.ini", QString::fromUtf8("caf\uFFFD \uFFFD\uFFFD.ini")},
};

INSTANTIATE_TEST_SUITE_P(Names, NamesInMessages, testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
