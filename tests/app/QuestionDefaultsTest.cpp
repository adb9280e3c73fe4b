// The questions as a user meets them, real message boxes answered with Enter or Escape: a hasty key never
// gives up the user's typing, a file's content or characters of the text.
#include "FileContent.h"
#include "FormTest.h"
#include "QtTestSupport.h"
#include "app/Document.h"
#include "platform/forms/QtDialogProvider.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Qt's own boxes for every question; the file dialogs and errors scripted, since no question is asked there.
class TRealQuestions : public TQtDialogProvider {
public:
  std::optional<std::string> SaveFileName(QWidget*, const TFileDialogSetup&) override {
    if (SaveNames.empty())
      return std::nullopt;
    std::string name = SaveNames.front();
    SaveNames.pop_front();
    return name;
  }
  void ShowError(QWidget*, const std::string& message) override { ADD_FAILURE() << message; }
  void ShowMessage(QWidget*, const std::string& message) override { ADD_FAILURE() << message; }

  std::deque<std::string> SaveNames;
};

// Presses `key` on the first message box that comes up, as the user would, and Escape on any after it; keeps
// what each asked.
class TKeyAtQuestions : public QObject {
public:
  explicit TKeyAtQuestions(Qt::Key key) : FKey(key) {
    connect(&FTimer, &QTimer::timeout, this, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible())
        return;
      Asked.push_back(box->text().toStdString());
      QTest::keyClick(box, Asked.size() == 1 ? FKey : Qt::Key_Escape);
    });
    FTimer.start(5);
  }

  std::vector<std::string> Asked;

private:
  Qt::Key FKey;
  QTimer FTimer;
};

class QuestionDefaults : public TFormTest {
public:
  std::string MakeFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(PathOf(name), std::ios::binary) << bytes;
    return PathOf(name);
  }
  TKorvexForm& MakeRealForm(const std::string& path) {
    auto dialogs = std::make_unique<TRealQuestions>();
    FQuestions = dialogs.get();
    FForm = std::make_unique<TKorvexForm>(std::move(dialogs),
                                          QStringList{"korvex", QString::fromStdString(path)});
    FForm->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
    return *FForm;
  }
  std::string EditorText() const { return std::string(FForm->Editor().TextBytes()); }
  void Type(const QString& text) { TypeText(&FForm->Editor(), text); }

  TRealQuestions* FQuestions = nullptr;
};

struct TQuestionCase {
  const char* name;
  Qt::Key key;
  std::string question;
  // Brings the question up, in a window on app.ini ("[a]\n"), the user having typed "x" at its start.
  std::function<void(QuestionDefaults&)> ask;
  std::function<void(QuestionDefaults&)> check;
};

void PrintTo(const TQuestionCase& c, std::ostream* out) {
  *out << c.name;
}

class QuestionDefaultsTable : public QuestionDefaults, public testing::WithParamInterface<TQuestionCase> {};

TEST_P(QuestionDefaultsTable, EnterAndEscapeKeepWhatYesWouldGiveUp) {
  const TQuestionCase& c = GetParam();
  const std::string path = MakeFile("app.ini", "[a]\n");
  MakeRealForm(path);
  Type("x");
  TKeyAtQuestions keys(c.key);
  c.ask(*this);
  ASSERT_FALSE(keys.Asked.empty());
  EXPECT_EQ(keys.Asked.front(), c.question);
  c.check(*this);
}

void SaveAsOverOther(QuestionDefaults& t) {
  t.MakeFile("other.ini", "other\n");
  t.FQuestions->SaveNames = {t.PathOf("other.ini")};
  t.FForm->Action("FileSaveAs1")->trigger();
}

void ChangedOutside(QuestionDefaults& t) {
  std::ofstream(t.PathOf("app.ini"), std::ios::binary) << "outside\n";
}

void KeptTyping(QuestionDefaults& t) {
  EXPECT_EQ(t.EditorText(), "x[a]\n");
  EXPECT_TRUE(t.FForm->Modified());
  EXPECT_TRUE(t.FForm->isVisible());
}

const TQuestionCase kQuestionCases[] = {
    // The one question whose Yes keeps everything: Enter saves, Escape cancels the close.
    {"CloseEnterSaves", Qt::Key_Return, "app.ini not saved.\rSave now?",
     [](QuestionDefaults& t) { t.FForm->close(); },
     [](QuestionDefaults& t) {
       EXPECT_EQ(FileContent(t.PathOf("app.ini")), "x[a]\n");
       EXPECT_FALSE(t.FForm->isVisible());
     }},
    {"CloseEscapeCancels", Qt::Key_Escape, "app.ini not saved.\rSave now?",
     [](QuestionDefaults& t) { t.FForm->close(); },
     [](QuestionDefaults& t) {
       KeptTyping(t);
       EXPECT_EQ(FileContent(t.PathOf("app.ini")), "[a]\n");
     }},
    {"ReplaceEnterKeepsTheOtherFile", Qt::Key_Return, "other.ini already exists. Replace it?",
     SaveAsOverOther,
     [](QuestionDefaults& t) {
       EXPECT_EQ(FileContent(t.PathOf("other.ini")), "other\n");
       EXPECT_EQ(t.FForm->FileName(), t.PathOf("app.ini"));
     }},
    {"ReplaceEscapeKeepsTheOtherFile", Qt::Key_Escape, "other.ini already exists. Replace it?",
     SaveAsOverOther, [](QuestionDefaults& t) { EXPECT_EQ(FileContent(t.PathOf("other.ini")), "other\n"); }},
    {"ReloadEnterKeepsTheTyping", Qt::Key_Return,
     "app.ini was changed by another program. Reload it and lose your changes?",
     [](QuestionDefaults& t) {
       ChangedOutside(t);
       t.FForm->Document().CheckOutsideChange();
     },
     KeptTyping},
    {"ReloadEscapeKeepsTheTyping", Qt::Key_Escape,
     "app.ini was changed by another program. Reload it and lose your changes?",
     [](QuestionDefaults& t) {
       ChangedOutside(t);
       t.FForm->Document().CheckOutsideChange();
     },
     KeptTyping},
    {"OverwriteEnterKeepsTheOtherProgramsFile", Qt::Key_Return,
     "app.ini was changed by another program. Overwrite it?",
     [](QuestionDefaults& t) {
       ChangedOutside(t);
       t.FForm->Action("FileSave1")->trigger();
     },
     [](QuestionDefaults& t) {
       EXPECT_EQ(FileContent(t.PathOf("app.ini")), "outside\n");
       EXPECT_TRUE(t.FForm->Modified());
     }},
    {"LackingCharactersEnterWritesNothing", Qt::Key_Return,
     "Windows-1252 lacks 1 character of app.ini, on line 1. Save it as \"?\"?",
     [](QuestionDefaults& t) {
       TypeText(&t.FForm->Editor(), "\u03A9");
       t.FForm->MenuItem("SaveWindows12521")->trigger();
     },
     [](QuestionDefaults& t) {
       EXPECT_EQ(FileContent(t.PathOf("app.ini")), "[a]\n");
       EXPECT_EQ(t.EditorText(), "x\xCE\xA9[a]\n");
     }},
};

INSTANTIATE_TEST_SUITE_P(Questions, QuestionDefaultsTable, testing::ValuesIn(kQuestionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The offer of a crash's unsaved changes: Enter recovers them, Escape keeps them for later.
TEST_F(QuestionDefaults, RecoveryOfferEnterRecoversAndEscapeKeepsTheJournal) {
  const std::string path = MakeFile("app.ini", "[a]\n");
  for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
    SCOPED_TRACE(key);
    MakeRealForm(path);
    Type("x");
    FForm->Document().FlushJournal();
    const std::string journal = FForm->Document().JournalPath();
    FForm->hide();
    FForm.reset(); // a crash: the journal stays

    TKeyAtQuestions keys(key);
    MakeRealForm(path);
    ASSERT_EQ(keys.Asked.size(), 1u);
    EXPECT_THAT(keys.Asked.front(), testing::StartsWith("Unsaved changes to app.ini from "));
    EXPECT_EQ(EditorText(), key == Qt::Key_Return ? "x[a]\n" : "[a]\n");
    EXPECT_EQ(fs::exists(journal), key == Qt::Key_Escape);
    // Nothing left over for the next round to offer.
    FForm->Document().Close();
    FForm->hide();
    FForm.reset();
    fs::remove_all(FFolder / "state");
  }
}

} // namespace
