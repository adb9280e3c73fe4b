// Edit > Toggle Comment in the window, by its key: the lines touched, the dialect's comment, one undo step,
// and the caret and the selection on the same text.
#include "FormTest.h"

#include <QMenu>
#include <filesystem>

namespace {

class KorvexFormComment : public TFormTest {
protected:
  TSynEdit& Editor() const { return FForm->Editor(); }
  std::string Text() const { return std::string(Editor().TextBytes()); }
  void PressToggle() { QTest::keyClick(Editor().FocusWidget(), Qt::Key_Slash, Qt::ControlModifier); }
};

struct TToggleCase {
  const char* File;
  const char* Text;
  long Anchor;
  long Caret;
  const char* Expected;
  long AnchorAfter;
  long CaretAfter;
};

TEST_F(KorvexFormComment, CtrlSlashTogglesTheTouchedLinesAsOneUndoStep) {
  // "[Journal]\n" is 10 bytes, "[a]\n" 4 and "[PHP]\n" 6.
  const TToggleCase cases[] = {
      // A systemd file's setting shipped switched off comes on, and off again, the caret on its text.
      {"config/systemd/journald.conf", "[Journal]\n#Storage=auto\n", 13, 13, "[Journal]\nStorage=auto\n", 12,
       12},
      {"config/systemd/journald.conf", "[Journal]\nStorage=auto\n", 12, 12, "[Journal]\n#Storage=auto\n", 13,
       13},
      // PHP ini comments with ';'; the selection keeps to "memory".
      {"php.ini", "[PHP]\nmemory_limit = 128M\n", 6, 12, "[PHP]\n;memory_limit = 128M\n", 7, 13},
      // Whole lines selected: the line the selection ends at the start of is not touched.
      {"a.ini", "[a]\nx=1\ny=2\n[b]\n", 4, 12, "[a]\n;x=1\n;y=2\n[b]\n", 5, 14},
      {"a.ini", "[a]\n;x=1\n\n;y=2\n[b]\n", 15, 5, "[a]\nx=1\n\ny=2\n[b]\n", 13, 4},
  };
  for (const TToggleCase& test : cases) {
    SCOPED_TRACE(test.Text);
    std::filesystem::create_directories(std::filesystem::path(PathOf(test.File)).parent_path());
    MakeShownForm(test.File, test.Text);
    Editor().SetSelection(test.Anchor, test.Caret);
    PressToggle();
    EXPECT_EQ(Text(), test.Expected);
    EXPECT_EQ(Editor().Anchor(), test.AnchorAfter);
    EXPECT_EQ(Editor().Caret(), test.CaretAfter);
    // Undo offers itself once the window has seen the change.
    ASSERT_TRUE(QTest::qWaitFor([&] { return FForm->Action("EditUndo1")->isEnabled(); }));
    QTest::keyClick(Editor().FocusWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text(), test.Text);
    EXPECT_FALSE(Editor().CanUndo());
    FForm.reset();
  }
}

TEST_F(KorvexFormComment, TheEditMenuOffersIt) {
  MakeShownForm("a.service", "[Unit]\nDescription=x\n");
  Editor().SetCaret(8);
  QAction* item = FForm->MenuItem("ToggleComment1");
  EXPECT_EQ(item->text(), "Toggle &Comment");
  EXPECT_EQ(item->shortcut().toString(), "Ctrl+/");
  item->trigger();
  EXPECT_EQ(Text(), "[Unit]\n#Description=x\n");
}

} // namespace
