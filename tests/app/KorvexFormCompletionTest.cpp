// Key completion in the window: Ctrl+Space or a pause in typing a key's name lists the keys, and the one
// taken goes in with the dialect's delimiter, in place of the name being typed.
#include "FormTest.h"

namespace {

constexpr int kWaitMs = 20000;

class KorvexFormCompletion : public TFormTest {
protected:
  TSynEdit& Editor() const { return FForm->Editor(); }
  std::string Text() const { return std::string(Editor().TextBytes()); }
  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(Editor().FocusWidget(), key, modifiers);
  }
};

struct TCompletionCase {
  const char* File;
  const char* Text;
  long Caret; // -1: at the end
  Qt::Key Take;
  const char* Typed; // after the key is taken
  const char* Expected;
};

TEST_F(KorvexFormCompletion, CtrlSpaceListsTheKeysAndTheOneTakenGoesIn) {
  const TCompletionCase cases[] = {
      {"app.desktop", "[Desktop Entry]\nName=App\nCa", -1, Qt::Key_Return, "",
       "[Desktop Entry]\nName=App\nCategories="},
      {"app.desktop", "[Desktop Entry]\nName=App\nCa", -1, Qt::Key_Tab, "",
       "[Desktop Entry]\nName=App\nCategories="},
      {"app.desktop", "[Desktop Entry]\nName=App\nCa", -1, Qt::Key_Escape, "",
       "[Desktop Entry]\nName=App\nCa"},
      // The most used key of the sections of the same name comes first.
      {"a.service", "[Service]\nUser=u\nExecStart=x\nExecStart=y\n[Unit]\nA=1\n[Service]\n", -1,
       Qt::Key_Return, "", "[Service]\nUser=u\nExecStart=x\nExecStart=y\n[Unit]\nA=1\n[Service]\nExecStart="},
      // The blank after " = " stays where the value goes.
      {"php.ini", "[PHP]\nmemory_limit = 1\n[PHP]\nme", -1, Qt::Key_Return, "5",
       "[PHP]\nmemory_limit = 1\n[PHP]\nmemory_limit = 5"},
      // A name already followed by its delimiter is completed in place, the rest of it included.
      {"a.ini", "[s]\nkey=1\n[t]\n[s]\nkz=2", 18, Qt::Key_Return, "", "[s]\nkey=1\n[t]\n[s]\nkey=2"},
  };
  for (const TCompletionCase& test : cases) {
    SCOPED_TRACE(test.Text);
    MakeShownForm(test.File, test.Text);
    Editor().SetCaret(test.Caret < 0 ? Editor().TextLength() : test.Caret);
    Press(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(Editor().ChoicesShown());
    Press(test.Take);
    EXPECT_FALSE(Editor().ChoicesShown());
    QTest::keyClicks(Editor().FocusWidget(), test.Typed);
    EXPECT_EQ(Text(), test.Expected);
    FForm.reset();
  }
}

TEST_F(KorvexFormCompletion, APauseAfterTwoCharactersOffersTheList) {
  MakeShownForm("app.desktop", "[Desktop Entry]\nName=App\n");
  Editor().SetCaret(Editor().TextLength());
  QTest::keyClicks(Editor().FocusWidget(), "Ca");
  EXPECT_TRUE(QTest::qWaitFor([&] { return Editor().ChoicesShown(); }, kWaitMs));
  Press(Qt::Key_Return);
  EXPECT_EQ(Text(), "[Desktop Entry]\nName=App\nCategories=");
  // One undo takes the key back to what was typed.
  Press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Text(), "[Desktop Entry]\nName=App\nCa");
}

} // namespace
