// The document's dialect as a user meets it: detected from the file's name, shown in the status bar, chosen
// at its panel or in View > Dialect, recolouring and checking the text at once, and remembered for the file
// from one run to the next.
#include "FormTest.h"
#include "app/DocumentCheck.h"
#include "app/ProblemMarks.h"
#include "highlight/IniCheck.h"
#include "platform/editor/SynEdit.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>
#include <string>

namespace {

class KorvexFormDialect : public TFormTest {
public:
  QString Panel() const { return FForm->StatusText(TKorvexForm::kDialectPanel); }

  // The messages of the problems as the check has them once it is done.
  std::vector<std::string> Problems() {
    FForm->DocumentCheck().Finish();
    std::vector<std::string> listing;
    for (const TIniProblem& problem : FForm->DocumentCheck().Check().LastProblems())
      listing.push_back(std::to_string(problem.Line + 1) + ": " +
                        FForm->DocumentCheck().Message(problem).toStdString());
    return listing;
  }

  // The name of the attribute the editor's highlighter gives the first token of `line`.
  std::string FirstTokenStyle(const std::string& line) {
    TSynCustomHighlighter* highlighter = FForm->Editor().Highlighter();
    highlighter->StartLine(line.c_str(), 0);
    return highlighter->TokenStyle()->Name();
  }

  void ChooseAtPanel(const char* item) {
    QTest::mouseClick(FForm->StatusPanel(TKorvexForm::kDialectPanel), Qt::LeftButton);
    QMenu* menu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
      menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      return menu != nullptr && menu->isVisible();
    }));
    QAction* action = FForm->MenuItem(item);
    ASSERT_TRUE(menu->actions().contains(action)) << item;
    EXPECT_TRUE(action->isChecked() == false);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == nullptr; }));
  }
};

struct TDetectCase {
  const char* Name;
  const char* File;
  const char* Text;
  const char* Panel;
};

void PrintTo(const TDetectCase& detectCase, std::ostream* out) {
  *out << detectCase.Name;
}

class KorvexFormDialectDetection : public KorvexFormDialect,
                                   public testing::WithParamInterface<TDetectCase> {};

TEST_P(KorvexFormDialectDetection, ShowsTheDialectOfTheFile) {
  MakeShownForm(GetParam().File, GetParam().Text);
  EXPECT_EQ(Panel(), GetParam().Panel);
}

const TDetectCase DetectCases[] = {
    {"Ini", "app.ini", "[a]\n", "INI"},
    {"Unit", "ssh.service", "[Unit]\n", "systemd"},
    {"Desktop", "vim.desktop", "[Desktop Entry]\n", "Desktop Entry"},
    {"Python", "setup.cfg", "[metadata]\n", "Python config"},
    {"Php", "php.ini", "[PHP]\n", "PHP ini"},
    {"Conf", "adduser.conf", "A=1\n", "Config"},
    {"HeaderOfAnUnknownName", "journal", "# c\n[Journal]\n", "systemd"},
    {"GitCoreHeader", "repo-config", "[core]\n\tbare = false\n", "Git config"},
};

INSTANTIATE_TEST_SUITE_P(Cases, KorvexFormDialectDetection, testing::ValuesIn(DetectCases),
                         [](const testing::TestParamInfo<TDetectCase>& info) { return info.param.Name; });

TEST_F(KorvexFormDialect, ACommentedSettingIsAComment) {
  MakeShownForm("journald.conf", "[Journal]\n#Storage=auto\n");
  EXPECT_EQ(FirstTokenStyle("#Storage=auto"), "Comment");
}

TEST_F(KorvexFormDialect, RepeatsThatAreListsAreNoProblem) {
  MakeShownForm("a.service", "[Unit]\nAfter=a\nAfter=b\nfoo\n");
  EXPECT_EQ(Problems(), (std::vector<std::string>{"4: Missing '='"}));
}

TEST_F(KorvexFormDialect, ARepeatedDesktopKeyIsMarkedInTheValidatorsWords) {
  MakeShownForm("a.desktop", "[Desktop Entry]\nName=A\nName=B\n");
  EXPECT_EQ(Problems(), (std::vector<std::string>{
                            "3: file contains multiple keys named \"Name\" in group \"Desktop Entry\""}));
  EXPECT_EQ(FForm->Marks().MessageAt(2).toStdString(),
            "file contains multiple keys named \"Name\" in group \"Desktop Entry\"");
}

// The panel's menu and View > Dialect choose alike: colours, marks and outline follow at once, and the choice
// is the file's in the next run.
TEST_F(KorvexFormDialect, AChoiceAppliesAtOnceAndIsRemembered) {
  MakeShownForm("units.txt", "[Unit]\nAfter=a\nAfter=b\n#x=1\n");
  EXPECT_EQ(Panel(), "systemd");
  EXPECT_TRUE(Problems().empty());
  ChooseAtPanel("DialectIni1");
  EXPECT_EQ(Panel(), "INI");
  EXPECT_EQ(FForm->Dialect(), TIniDialect::Ini);
  EXPECT_EQ(Problems(), (std::vector<std::string>{"3: Duplicate key After in [Unit], first at line 2"}));
  EXPECT_EQ(FirstTokenStyle("#x=1"), "Key");

  FForm.reset();
  MakeShownForm("units.txt", "[Unit]\nAfter=a\nAfter=b\n#x=1\n");
  EXPECT_EQ(Panel(), "INI");
  FForm->MenuItem("DialectConfig1")->trigger();
  EXPECT_EQ(Panel(), "Config");
  EXPECT_TRUE(Problems().empty());
  EXPECT_EQ(FirstTokenStyle("#x=1"), "Comment");
  FForm.reset();
  MakeShownForm("units.txt", "[Unit]\n");
  EXPECT_EQ(Panel(), "Config");
}

TEST_F(KorvexFormDialect, TheMenuChecksTheDialectShown) {
  MakeShownForm("a.desktop", "[Desktop Entry]\n");
  QMenu* menu = FForm->MenuItem("Dialect1")->menu();
  emit menu->aboutToShow();
  EXPECT_TRUE(FForm->MenuItem("DialectDesktopEntry1")->isChecked());
  EXPECT_FALSE(FForm->MenuItem("DialectIni1")->isChecked());
}

// Open and Save As list text files first, as ever, then every configuration file a dialect is chosen for,
// then any file.
TEST_F(KorvexFormDialect, FileDialogsListConfigurationFilesAndAllFiles) {
  MakeShownForm("app.ini", "[a]\n");
  std::string openFilter;
  std::string saveFilter;
  EXPECT_CALL(*FDialogs, OpenFileName(testing::_, testing::_))
      .WillOnce([&](QWidget*, const TFileDialogSetup& setup) {
        openFilter = setup.Filter;
        return std::nullopt;
      });
  EXPECT_CALL(*FDialogs, SaveFileName(testing::_, testing::_))
      .WillOnce([&](QWidget*, const TFileDialogSetup& setup) {
        saveFilter = setup.Filter;
        return std::nullopt;
      });
  Trigger("FileOpen1");
  Trigger("FileSaveAs1");
  EXPECT_EQ(openFilter.rfind("Text Files|*.ini; *.txt|Configuration files|*.ini; *.service; ", 0), 0u)
      << openFilter;
  for (const char* pattern : {"; *.desktop; ", "; .gitconfig; ", "; setup.cfg; ", "; *.conf; "})
    EXPECT_NE(openFilter.find(pattern), std::string::npos) << pattern;
  EXPECT_EQ(openFilter.substr(openFilter.size() - 12), "|All files|*");
  EXPECT_EQ(saveFilter, openFilter);
}

} // namespace
