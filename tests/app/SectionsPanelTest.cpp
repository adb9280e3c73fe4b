// The Sections panel as a user meets it in the shown window: View > Sections, the sections with their key
// lines and problems, the problems below, clicks and Enter that move the caret, the filter, the current
// section following the caret, the lists following typing, and the panel remembered for the next start.
#include "app/SectionsPanel.h"
#include "FormTest.h"
#include "QtTestSupport.h"
#include "platform/editor/SynEdit.h"
#include "platform/editor/SynEditGotoLine.h"

#include <QDockWidget>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QTreeView>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr int kWaitMs = 10000;

class SectionsPanel : public TFormTest {
protected:
  TSectionsPanel& Panel() const { return FForm->SectionsPanel(); }
  TSynEdit& Editor() const { return FForm->Editor(); }

  // Each row of a list as it reads, its columns joined by "|".
  static QStringList Rows(const QAbstractItemView& view) {
    const QAbstractItemModel& model = *view.model();
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
      QStringList columns;
      for (int column = 0; column < model.columnCount(); ++column)
        columns << model.index(row, column).data().toString();
      rows << columns.join('|');
    }
    return rows;
  }

  // Waits until the problem list reads `expected`; true when it does.
  bool WaitForProblems(const QStringList& expected) const {
    return QTest::qWaitFor([&] { return Rows(Panel().Problems()) == expected; }, kWaitMs);
  }

  static void ClickRow(QAbstractItemView& view, int row) {
    const QRect place = view.visualRect(view.model()->index(row, 0));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, place.center());
  }

  // The selection follows the caret once the editor has brought its view up to date.
  bool WaitForSelectedSection(int row) const {
    return QTest::qWaitFor([&] { return SelectedSectionRow() == row; }, kWaitMs);
  }

  int SelectedSectionRow() const { return SelectedRow(Panel().Sections()); }
  int SelectedProblemRow() const { return SelectedRow(Panel().Problems()); }
  static int SelectedRow(const QAbstractItemView& view) {
    const QModelIndexList selected = view.selectionModel()->selectedRows();
    return selected.size() == 1 ? selected.first().row() : -1;
  }
};

const char* const kFile = "k=0\n"
                          "[Alpha]\n"
                          "a=1\n"
                          "a=2\n"
                          "[Beta]\n"
                          "b=1\n"
                          "junk\n"
                          "[alpha]\n"
                          "c=1\n";

const QStringList kProblems = {"1: Key outside any section", "4: Duplicate key a in [Alpha], first at line 3",
                               "7: Not a key=value line", "8: Duplicate section [alpha], first at line 2"};

TEST_F(SectionsPanel, ListsTheSectionsAndTheirProblemsAndGoesToTheOneChosen) {
  MakeShownForm("panel.ini", kFile);
  EXPECT_FALSE(FForm->SectionsDock().isVisible()) << "hidden on a first start";
  QAction* item = FForm->MenuItem("Sections1");
  EXPECT_EQ(item->text(), "&Sections");
  EXPECT_TRUE(item->isCheckable());
  item->trigger();
  EXPECT_TRUE(item->isChecked());
  EXPECT_TRUE(FForm->SectionsDock().isVisible());
  EXPECT_EQ(FForm->SectionsDock().windowTitle(), "Sections");

  ASSERT_TRUE(WaitForProblems(kProblems)) << Rows(Panel().Problems()).join('\n').toStdString();
  EXPECT_EQ(Rows(Panel().Sections()), QStringList({"Alpha|2|1", "Beta|1|1", "alpha|1|1"}));
  EXPECT_EQ(SelectedSectionRow(), -1) << "the caret stands before any section";

  ClickRow(Panel().Sections(), 1);
  EXPECT_EQ(CaretLine(Editor()), 4);
  EXPECT_TRUE(Editor().hasFocus());
  EXPECT_EQ(SelectedSectionRow(), 1);

  Panel().Problems().setFocus();
  Panel().Problems().setCurrentIndex(Panel().Problems().model()->index(2, 0));
  QTest::keyClick(&Panel().Problems(), Qt::Key_Return);
  EXPECT_EQ(CaretLine(Editor()), 6);
  EXPECT_EQ(SelectedSectionRow(), 1) << "junk lies in [Beta]";

  // The selection follows the caret moved by keys.
  QTest::keyClick(&Editor(), Qt::Key_Down);
  EXPECT_TRUE(WaitForSelectedSection(2));
  QTest::keyClick(&Editor(), Qt::Key_Up);
  QTest::keyClick(&Editor(), Qt::Key_Up);
  QTest::keyClick(&Editor(), Qt::Key_Up);
  EXPECT_TRUE(WaitForSelectedSection(1)) << "on the header of [Beta]";
  QTest::keyClick(&Editor(), Qt::Key_Up);
  EXPECT_TRUE(WaitForSelectedSection(0));
}

// The problem list selects the problem of the caret's line, or none, as the caret moves by any means.
TEST_F(SectionsPanel, ProblemOfTheCaretLineIsSelectedOrNone) {
  MakeShownForm("panel.ini", kFile);
  FForm->MenuItem("Sections1")->trigger();
  ASSERT_TRUE(WaitForProblems(kProblems));
  const struct {
    const char* How;
    std::function<void()> Move;
    int Row; // -1: none
  } steps[] = {
      {"a problem chosen in the list", [&] { ClickRow(Panel().Problems(), 2); }, 2},
      {"a key down to the next problem line", [&] { QTest::keyClick(&Editor(), Qt::Key_Down); }, 3},
      {"a key down to a line without one", [&] { QTest::keyClick(&Editor(), Qt::Key_Down); }, -1},
      {"Go to Line", [&] { GotoLine(Editor(), 3); }, 1},
      {"a click in the text", [&] { Editor().SetCaret(Editor().LineStart(5)); }, -1},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.How);
    step.Move();
    EXPECT_TRUE(QTest::qWaitFor([&] { return SelectedProblemRow() == step.Row; }, kWaitMs))
        << SelectedProblemRow();
  }
}

TEST_F(SectionsPanel, FilterShowsTheSectionsWhoseNamesHoldItsText) {
  MakeShownForm("panel.ini", kFile);
  FForm->MenuItem("Sections1")->trigger();
  ASSERT_TRUE(WaitForProblems(kProblems));
  GotoLine(Editor(), 5);

  QLineEdit& filter = Panel().Filter();
  filter.setFocus();
  QTest::keyClicks(&filter, "ALP");
  EXPECT_EQ(Rows(Panel().Sections()), QStringList({"Alpha|2|1", "alpha|1|1"}));
  EXPECT_EQ(SelectedSectionRow(), -1) << "the caret's section [Beta] is not shown";
  QTest::keyClick(&filter, Qt::Key_Return);
  EXPECT_EQ(CaretLine(Editor()), 1) << "Enter goes to the first section shown";
  QTest::keyClick(&Editor(), Qt::Key_Down);
  EXPECT_TRUE(WaitForSelectedSection(0));

  filter.clear();
  EXPECT_EQ(Panel().Sections().model()->rowCount(), 3);
  EXPECT_EQ(SelectedSectionRow(), 0);
}

TEST_F(SectionsPanel, ListsFollowTyping) {
  MakeShownForm("panel.ini", kFile);
  FForm->MenuItem("Sections1")->trigger();
  ASSERT_TRUE(WaitForProblems(kProblems));

  // A key typed at the end repeats one of [Alpha]'s, whose second header merged into it.
  QTest::keyClick(&Editor(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(&Editor(), "C=2");
  QStringList expected = kProblems;
  expected << "10: Duplicate key C in [Alpha], first at line 9";
  ASSERT_TRUE(WaitForProblems(expected)) << Rows(Panel().Problems()).join('\n').toStdString();
  EXPECT_EQ(Rows(Panel().Sections()), QStringList({"Alpha|2|1", "Beta|1|1", "alpha|2|2"}));

  // Two lines inserted at the top move every problem down; the key outside any section now has one.
  QTest::keyClick(&Editor(), Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClick(&Editor(), Qt::Key_Return);
  QTest::keyClicks(&Editor(), "[Top]");
  QTest::keyClick(&Editor(), Qt::Key_Return);
  ASSERT_TRUE(WaitForProblems({"6: Duplicate key a in [Alpha], first at line 5", "9: Not a key=value line",
                               "10: Duplicate section [alpha], first at line 4",
                               "12: Duplicate key C in [Alpha], first at line 11"}))
      << Rows(Panel().Problems()).join('\n').toStdString();
  EXPECT_EQ(Rows(Panel().Sections()), QStringList({"Top|1|0", "Alpha|2|1", "Beta|1|1", "alpha|2|2"}));
}

TEST_F(SectionsPanel, IsRememberedForTheNextStart) {
  MakeShownForm("panel.ini", kFile);
  FForm->MenuItem("Sections1")->trigger();
  FForm.reset();
  MakeShownForm("panel.ini", kFile);
  EXPECT_TRUE(FForm->MenuItem("Sections1")->isChecked());
  EXPECT_TRUE(FForm->SectionsDock().isVisible());
  ASSERT_TRUE(WaitForProblems(kProblems));

  FForm->MenuItem("Sections1")->trigger();
  EXPECT_FALSE(FForm->SectionsDock().isVisible());
  FForm.reset();
  MakeShownForm("panel.ini", kFile);
  EXPECT_FALSE(FForm->MenuItem("Sections1")->isChecked());
  EXPECT_FALSE(FForm->SectionsDock().isVisible());
}

} // namespace
