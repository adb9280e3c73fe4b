// The format checker's messages in the shown window: amber marks and underlines beside the program's own red
// ones, the tooltip giving both, the Sections panel listing them after the program's problems with a line on
// a checker that had nothing to say, and View > Check with Format Tools turning them off, remembered.
#include "FormTest.h"
#include "app/FormatCheck.h"
#include "app/ProblemMarks.h"
#include "app/SectionsPanel.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QListView>
#include <QStandardPaths>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// qWaitFor returns as soon as its condition holds, so this bound only lengthens a failing wait.
constexpr int kWaitMs = 20000;

class FormatMarks : public TFormTest {
protected:
  TSynEdit& Editor() const { return FForm->Editor(); }

  // A checker that finds something wrong on the file's lines 3 and 5.
  const TFormatTool& FakeTool() {
    // Rewritten on each call, into the test's folder, which TearDown removes.
    const std::string script = PathOf("fake-checker");
    std::ofstream(script) << "#!/bin/sh\necho \"$1:3: three is wrong\"\necho \"$1:5: five is wrong\"\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // FTool is built from FScript, a member, rather than from the local string.
    FScript = script;
    FTool = {"fake", FScript.c_str(), {}, {}, "unnamed.ini", {}, ReadFileLineOutput};
    return FTool;
  }

  // 1u << marker turns a marker's number into its bit; NextMarker gives the next line at or after
  // `line` holding it, or a negative number when there is none, which ends the loop.
  std::vector<int> Marked(int marker) const {
    std::vector<int> lines;
    for (int line = Editor().NextMarker(0, 1u << marker); line >= 0;
         line = Editor().NextMarker(line + 1, 1u << marker))
      lines.push_back(line);
    return lines;
  }

  // Looks only at the middle of each non-empty line: "k=2" at 8 to 11 is tested at 9; empty lines
  // are skipped.
  std::vector<int> Underlined(int indicator) const {
    std::vector<int> lines;
    for (int line = 0; line < Editor().Lines().Count(); ++line) {
      const long start = Editor().LineStart(line);
      const long end = Editor().LineEnd(line);
      if (end > start && Editor().HasIndicator(indicator, (start + end) / 2))
        lines.push_back(line);
    }
    return lines;
  }

  QStringList ProblemRows() const {
    QStringList rows;
    const QAbstractItemModel& model = *FForm->SectionsPanel().Problems().model();
    for (int row = 0; row < model.rowCount(); ++row)
      rows.append(model.index(row, 0).data().toString());
    return rows;
  }

  std::string FScript;
  TFormatTool FTool{};
};

const char* const kFile = "[a]\n"  // 0
                          "k=1\n"  // 1
                          "k=2\n"  // 2: duplicate key, and the checker's
                          "[b]\n"  // 3
                          "j=1\n"; // 4: the checker's

TEST_F(FormatMarks, ShowTheCheckersMessagesBesideTheProgramsOwn) {
  MakeShownForm("tools.ini", kFile);
  FForm->FormatCheck().CheckAs(&FakeTool(), PathOf("tools.ini"));
  const std::vector<int> expected = {2, 4};
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return Marked(TProblemMarks::kToolMarker) == expected &&
               Underlined(TProblemMarks::kToolIndicator) == expected &&
               Marked(TProblemMarks::kMarker) == std::vector<int>{2};
      },
      kWaitMs));
  // Both messages for one line are joined by a newline, the program's first.
  EXPECT_EQ(FForm->Marks().MessageAt(2), "Duplicate key k in [a], first at line 2\nfake: three is wrong");
  EXPECT_EQ(FForm->Marks().MessageAt(4), "fake: five is wrong");
  EXPECT_EQ(FForm->Marks().MessageAt(1), "");
  // Panel rows count lines from 1 and list the program's problems before the checker's messages.
  const QStringList rows = {"3: Duplicate key k in [a], first at line 2", "3: fake: three is wrong",
                            "5: fake: five is wrong"};
  EXPECT_TRUE(QTest::qWaitFor([&] { return ProblemRows() == rows; }, kWaitMs))
      << ProblemRows().join('\n').toStdString();

  // A line put above moves the messages with their lines.
  Editor().SetCaret(0);
  // A long pause: the messages must be moved over, not found again by a new run.
  FForm->FormatCheck().SetPause(60 * 1000);
  Editor().ReplaceSelection("x=0\n");
  // The editor moves the markers at once; the messages follow once the check has taken the edit in.
  const QString both = "Duplicate key k in [a], first at line 3\nfake: three is wrong";
  EXPECT_TRUE(QTest::qWaitFor([&] { return FForm->Marks().MessageAt(3) == both; }, kWaitMs))
      << FForm->Marks().MessageAt(3).toStdString();
  EXPECT_EQ(FForm->Marks().MessageAt(5), "fake: five is wrong");
  const std::vector<int> below = {3, 5};
  EXPECT_EQ(Marked(TProblemMarks::kToolMarker), below);
}

TEST_F(FormatMarks, ViewItemTurnsThemOffAndIsRemembered) {
  MakeShownForm("tools.ini", kFile);
  FForm->FormatCheck().CheckAs(&FakeTool(), PathOf("tools.ini"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Marked(TProblemMarks::kToolMarker).size() == 2; }, kWaitMs));
  QAction* item = FForm->MenuItem("CheckTools1");
  EXPECT_EQ(item->text(), "Check with Format &Tools");
  EXPECT_TRUE(item->isChecked());
  // Turning it off takes the marks and messages away at once, with no wait.
  item->trigger();
  EXPECT_TRUE(Marked(TProblemMarks::kToolMarker).empty());
  EXPECT_TRUE(FForm->FormatCheck().Messages().empty());
  // The closing window stores the setting in the test's folder, so the new window starts with it
  // off.
  FForm.reset();
  MakeShownForm("tools.ini", kFile);
  EXPECT_FALSE(FForm->MenuItem("CheckTools1")->isChecked());
  FForm->FormatCheck().CheckAs(&FakeTool(), PathOf("tools.ini"));
  // While off, CheckAs ran nothing; turning it on checks the file and the marks return.
  FForm->MenuItem("CheckTools1")->trigger();
  EXPECT_TRUE(QTest::qWaitFor([&] { return Marked(TProblemMarks::kToolMarker).size() == 2; }, kWaitMs));
}

TEST_F(FormatMarks, PanelNotesACheckerThatIsNotInstalled) {
  MakeShownForm("tools.ini", kFile);
  // Shows the panel, since a label counts as visible only inside a shown window.
  FForm->MenuItem("Sections1")->trigger();
  TFormatTool missing = FakeTool();
  missing.Program = "korvex-no-such-checker";
  FForm->FormatCheck().CheckAs(&missing, PathOf("tools.ini"));
  QLabel& note = FForm->SectionsPanel().ToolNote();
  EXPECT_TRUE(QTest::qWaitFor([&] { return note.isVisible(); }, kWaitMs));
  EXPECT_EQ(note.text(), "fake is not installed");
  EXPECT_TRUE(Marked(TProblemMarks::kToolMarker).empty());
}

TEST_F(FormatMarks, ADesktopEntryIsCheckedByItsOwnValidatorOnOpening) {
  if (QStandardPaths::findExecutable("desktop-file-validate").isEmpty())
    GTEST_SKIP() << "desktop-file-validate is not installed";
  MakeShownForm("app.desktop", "[Desktop Entry]\nName=App\nExec=app\n");
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return Marked(TProblemMarks::kToolMarker) == std::vector<int>{0}; }, kWaitMs));
  EXPECT_EQ(FForm->Marks().MessageAt(0),
            "desktop-file-validate: required key \"Type\" in group \"Desktop Entry\" is not present");
}

TEST_F(FormatMarks, TheCheckerFollowsTheDialectTheUserChooses) {
  if (QStandardPaths::findExecutable("desktop-file-validate").isEmpty())
    GTEST_SKIP() << "desktop-file-validate is not installed";
  MakeShownForm("app.desktop", "[Desktop Entry]\nName=App\nExec=app\n");
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return Marked(TProblemMarks::kToolMarker) == std::vector<int>{0}; }, kWaitMs));
  // Plain INI has no checker of its own: the validator's word no longer holds.
  FForm->MenuItem("DialectIni1")->trigger();
  // Marks go once the dialect has no checker, and return when Desktop Entry is chosen again.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Marked(TProblemMarks::kToolMarker).empty(); }, kWaitMs));
  FForm->MenuItem("DialectDesktopEntry1")->trigger();
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return Marked(TProblemMarks::kToolMarker) == std::vector<int>{0}; }, kWaitMs));
}

} // namespace
