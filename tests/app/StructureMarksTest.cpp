// The check's problems marked in the shown window, and folding by section: the marks and underlines follow
// typing, their tooltips give the messages, View > Check File turns them off and is remembered; sections
// fold from the line after their header to the line before the next, Fold All and Unfold All fold them
// all, folding changes no byte, and a folded section stays folded through edits elsewhere.
#include "FormTest.h"
#include "app/DocumentCheck.h"
#include "app/ProblemMarks.h"
#include "platform/editor/SynEdit.h"
#include "platform/editor/SynEditGotoLine.h"

#include <QTest>
#include <QToolTip>
#include <fstream>
#include <gtest/gtest.h>

namespace {

constexpr int kWaitMs = 10000;

class StructureMarks : public TFormTest {
protected:
  TSynEdit& Editor() const { return FForm->Editor(); }

  // The 0-based lines that carry a problem mark.
  std::vector<int> MarkedLines() const {
    std::vector<int> lines;
    for (int line = Editor().NextMarker(0, 1u << TProblemMarks::kMarker); line >= 0;
         line = Editor().NextMarker(line + 1, 1u << TProblemMarks::kMarker))
      lines.push_back(line);
    return lines;
  }

  // The 0-based lines whose text is underlined, looked at in the middle of each line's text.
  std::vector<int> UnderlinedLines() const {
    std::vector<int> lines;
    for (int line = 0; line < Editor().Lines().Count(); ++line) {
      const long start = Editor().LineStart(line);
      const long end = Editor().LineEnd(line);
      if (end > start && Editor().HasIndicator(TProblemMarks::kIndicator, (start + end) / 2))
        lines.push_back(line);
    }
    return lines;
  }

  bool WaitForMarks(const std::vector<int>& expected) const {
    return QTest::qWaitFor([&] { return MarkedLines() == expected && UnderlinedLines() == expected; },
                           kWaitMs);
  }

  std::vector<int> HiddenLines() const {
    std::vector<int> lines;
    for (int line = 0; line < Editor().Lines().Count(); ++line) {
      if (!Editor().IsLineVisible(line))
        lines.push_back(line);
    }
    return lines;
  }
};

const char* const kFile = "[a]\n"  // 0
                          "k=1\n"  // 1
                          "k=2\n"  // 2: duplicate key
                          "[b]\n"  // 3
                          "junk\n" // 4: no key=value line
                          "j=1\n"  // 5
                          "[c]\n"  // 6
                          "x=1";   // 7

TEST_F(StructureMarks, MarkAndUnderlineTheProblemLinesAsTheTextChanges) {
  MakeShownForm("marks.ini", kFile);
  ASSERT_TRUE(WaitForMarks({2, 4}));
  EXPECT_EQ(FForm->Marks().MessageAt(2), "Duplicate key k in [a], first at line 2");
  EXPECT_EQ(FForm->Marks().MessageAt(4), "Not a key=value line");
  EXPECT_EQ(FForm->Marks().MessageAt(1), "");

  // A key that makes the duplicate its own name, and a line typed above that moves the rest down.
  GotoLine(Editor(), 2);
  QTest::keyClick(&Editor(), Qt::Key_Delete);
  QTest::keyClicks(&Editor(), "m");
  ASSERT_TRUE(WaitForMarks({4}));
  QTest::keyClick(&Editor(), Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClicks(&Editor(), "top");
  QTest::keyClick(&Editor(), Qt::Key_Return);
  ASSERT_TRUE(WaitForMarks({0, 5}));
  EXPECT_EQ(FForm->Marks().MessageAt(0), "Not a key=value line");
}

TEST_F(StructureMarks, TooltipOfTheMarkAndOfTheUnderlinedTextGivesTheMessage) {
  MakeShownForm("marks.ini", kFile);
  ASSERT_TRUE(WaitForMarks({2, 4}));
  const auto middleOf = [&](int line, long column) {
    const long offset = Editor().LineStart(line) + column;
    const QPoint left = Editor().PointOf(offset);
    const QPoint right = Editor().PointOf(offset + 1);
    return QPoint((left.x() + right.x()) / 2, left.y() + 2);
  };
  const struct {
    const char* Where;
    QPoint Point;
    QString Tooltip; // none: nothing is shown
  } cases[] = {
      {"gutter of a problem line", QPoint(2, middleOf(4, 0).y()), "Not a key=value line"},
      {"underlined text", middleOf(4, 2), "Not a key=value line"},
      {"underlined text of another problem", middleOf(2, 0), "Duplicate key k in [a], first at line 2"},
      {"text of a line without a problem", middleOf(5, 1), ""},
      {"beyond the end of the underlined line",
       QPoint(Editor().PointOf(Editor().LineEnd(4)).x() + 40, middleOf(4, 0).y()), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Where);
    QToolTip::hideText();
    ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000));
    QHelpEvent help(QEvent::ToolTip, c.Point, Editor().Viewport()->mapToGlobal(c.Point));
    QCoreApplication::sendEvent(Editor().Viewport(), &help);
    EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), c.Tooltip);
  }
  QToolTip::hideText();
}

TEST_F(StructureMarks, CheckFileTurnsTheMarksOffAndIsRemembered) {
  MakeShownForm("marks.ini", kFile);
  QAction* item = FForm->MenuItem("CheckFile1");
  EXPECT_EQ(item->text(), "Check &File");
  EXPECT_TRUE(item->isCheckable());
  EXPECT_TRUE(item->isChecked()) << "on by default";
  ASSERT_TRUE(WaitForMarks({2, 4}));

  item->trigger();
  EXPECT_FALSE(item->isChecked());
  EXPECT_TRUE(MarkedLines().empty());
  EXPECT_TRUE(UnderlinedLines().empty());
  QTest::keyClicks(&Editor(), "junk");
  QTest::keyClick(&Editor(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return FForm->DocumentCheck().Current(); }, kWaitMs));
  QCoreApplication::processEvents();
  EXPECT_TRUE(MarkedLines().empty()) << "typing brings no mark back";

  FForm.reset();
  MakeShownForm("marks.ini", kFile);
  EXPECT_FALSE(FForm->MenuItem("CheckFile1")->isChecked());
  FForm->MenuItem("CheckFile1")->trigger();
  ASSERT_TRUE(WaitForMarks({2, 4}));
}

TEST_F(StructureMarks, SectionsFoldFromTheLineAfterTheHeaderToTheLineBeforeTheNext) {
  MakeShownForm("marks.ini", "k=0\n" + std::string(kFile));
  const std::string before(Editor().TextBytes());
  // The headers of a new text come with the check's first pass over it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return FForm->DocumentCheck().Current(); }, kWaitMs));
  FForm->MenuItem("FoldAll1")->trigger();
  EXPECT_EQ(HiddenLines(), (std::vector<int>{2, 3, 5, 6, 8})) << "the line before the first header stays";
  EXPECT_EQ(Editor().TextBytes(), before);

  FForm->MenuItem("UnfoldAll1")->trigger();
  EXPECT_TRUE(HiddenLines().empty());

  // [b] folded by a click beside its header in the fold margin, just right of the gutter; then a line typed
  // in [a]: [b] stays folded, one line further down.
  const QPoint foldBox(Editor().GutterWidth() + 6, Editor().PointOf(Editor().LineStart(4)).y());
  QTest::mouseClick(Editor().Viewport(), Qt::LeftButton, {}, foldBox);
  EXPECT_EQ(HiddenLines(), (std::vector<int>{5, 6}));
  GotoLine(Editor(), 2);
  QTest::keyClick(&Editor(), Qt::Key_End);
  QTest::keyClick(&Editor(), Qt::Key_Return);
  QTest::keyClicks(&Editor(), "n=1");
  EXPECT_EQ(HiddenLines(), (std::vector<int>{6, 7}));
  EXPECT_EQ(FForm->MenuItem("FoldAll1")->text(), "F&old All");
  EXPECT_EQ(FForm->MenuItem("UnfoldAll1")->text(), "&Unfold All");
}

} // namespace
