// How the document is written to its file, as a user changes it: the status bar's panels and their menus,
// the same commands in the File menu, and the bytes a save then writes.
#include "FileContent.h"
#include "FormTest.h"
#include "app/Document.h"
#include "platform/editor/SynEdit.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

using testing::_;
using testing::Return;

namespace {

class KorvexFormTextFormat : public TFormTest {
public:
  QString Panel(int panel) const { return FForm->StatusText(panel); }

  // A click on the status bar's `panel`, then on the item named `item` of the menu it opens.
  void ChooseAtPanel(int panel, const char* item) {
    QTest::mouseClick(FForm->StatusPanel(panel), Qt::LeftButton);
    QMenu* menu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
      menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      return menu != nullptr && menu->isVisible();
    }));
    QAction* action = FForm->MenuItem(item);
    ASSERT_TRUE(menu->actions().contains(action)) << item;
    ASSERT_TRUE(action->isVisible() && action->isEnabled()) << item;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == nullptr; }));
  }
};

struct TLineBreakCase {
  const char* name;
  const char* item;
  bool atPanel; // chosen at the panel, or from the File menu
  const char* panel;
  bool modified;
  const char* saved;
};

void PrintTo(const TLineBreakCase& c, std::ostream* out) {
  *out << c.name;
}

class KorvexFormLineBreak : public KorvexFormTextFormat,
                            public testing::WithParamInterface<TLineBreakCase> {};

TEST_P(KorvexFormLineBreak, ChoiceIsWrittenByTheNextSave) {
  const TLineBreakCase& c = GetParam();
  MakeShownForm("app.ini", "[a]\r\nk=1\r\n");
  ASSERT_EQ(Panel(TKorvexForm::kLineBreakPanel), "CR LF");
  if (c.atPanel)
    ChooseAtPanel(TKorvexForm::kLineBreakPanel, c.item);
  else
    FForm->MenuItem(c.item)->trigger();
  EXPECT_EQ(Panel(TKorvexForm::kLineBreakPanel), c.panel);
  EXPECT_EQ(FForm->Modified(), c.modified);
  EXPECT_EQ(Panel(0), c.modified ? "Modified..." : "Ready...");
  EXPECT_EQ(FileContent(PathOf("app.ini")), "[a]\r\nk=1\r\n") << "nothing is written before a save";
  QTest::keyClick(&FForm->Editor(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(FileContent(PathOf("app.ini")), c.saved);
  EXPECT_FALSE(FForm->Modified());
  EXPECT_EQ(Panel(TKorvexForm::kLineBreakPanel), c.panel);

  // Lines typed from now on get the chosen break too.
  QTest::keyClick(&FForm->Editor(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(&FForm->Editor(), "x=2");
  QTest::keyClick(&FForm->Editor(), Qt::Key_Return);
  QTest::keyClick(&FForm->Editor(), Qt::Key_S, Qt::ControlModifier);
  const std::string lineBreak = std::string(c.saved).substr(3, std::string(c.saved).find('k') - 3);
  EXPECT_EQ(FileContent(PathOf("app.ini")), std::string(c.saved) + "x=2" + lineBreak);
}

const TLineBreakCase kLineBreakCases[] = {
    {"LfAtPanel", "Lf1", true, "LF", true, "[a]\nk=1\n"},
    {"CrAtPanel", "Cr1", true, "CR", true, "[a]\rk=1\r"},
    {"SameAtPanel", "CrLf1", true, "CR LF", false, "[a]\r\nk=1\r\n"},
    {"LfFromMenu", "Lf1", false, "LF", true, "[a]\nk=1\n"},
    {"SameFromMenu", "CrLf1", false, "CR LF", false, "[a]\r\nk=1\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, KorvexFormLineBreak, testing::ValuesIn(kLineBreakCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KorvexFormTextFormat, LineBreakMenuChecksTheCurrentStyleAndClosingAsksAfterAChange) {
  MakeShownForm("app.ini", "a\rb\r");
  QMenu* menu = FForm->MenuItem("LineBreak1")->menu();
  emit menu->aboutToShow();
  EXPECT_TRUE(FForm->MenuItem("Cr1")->isChecked());
  EXPECT_FALSE(FForm->MenuItem("Lf1")->isChecked());
  FForm->MenuItem("Lf1")->trigger();
  emit menu->aboutToShow();
  EXPECT_TRUE(FForm->MenuItem("Lf1")->isChecked());
  EXPECT_FALSE(FForm->MenuItem("Cr1")->isChecked());

  EXPECT_CALL(*FDialogs, AskYesNoCancel(_, "app.ini not saved.\rSave now?"))
      .WillOnce(Return(TModalAnswer::Yes));
  EXPECT_TRUE(FForm->close());
  EXPECT_EQ(FileContent(PathOf("app.ini")), "a\nb\n");
}

} // namespace
