// How the document is written to its file, as a user changes it: the status bar's panels and their menus,
// the same commands in the File menu, and the bytes a save then writes.
#include "FileContent.h"
#include "FormTest.h"
#include "QtTestSupport.h"
#include "app/Document.h"
#include "platform/core/TextEncoding.h"
#include "platform/editor/SynEdit.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <optional>
#include <string>

using testing::_;
using testing::Return;

namespace {

class KorvexFormTextFormat : public TFormTest {
public:
  // Status bar panel text by index; panel 0 carries the "Modified..." / "Ready..." state, and the
  // other indices come from TKorvexForm constants.
  QString Panel(int panel) const { return FForm->StatusText(panel); }
  // The characters the editor shows, as UTF-8.
  std::string Shown() const {
    // Decodes the editor's bytes with the encoding of its lines, so the expectations can be UTF-8
    // literals whichever encoding the document is in.
    return DocumentBytesToUtf8(FForm->Editor().TextBytes(), FForm->Editor().Lines().Encoding());
  }

  // A click on the status bar's `panel`, then on the item named `item` of the menu it opens.
  void ChooseAtPanel(int panel, const char* item) {
    QTest::mouseClick(FForm->StatusPanel(panel), Qt::LeftButton);
    QMenu* menu = nullptr;
    // The click opens the menu as a popup that may appear only after events are processed, so this
    // polls for it. An ASSERT failure here returns only from this helper, not from the calling
    // test.
    ASSERT_TRUE(QTest::qWaitFor([&] {
      menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      return menu != nullptr && menu->isVisible();
    }));
    QAction* action = FForm->MenuItem(item);
    // MenuItem looks the action up by name on the form, so this membership check proves the
    // panel's menu holds the same QAction as the File menu item.
    ASSERT_TRUE(menu->actions().contains(action)) << item;
    ASSERT_TRUE(action->isVisible() && action->isEnabled()) << item;
    // Clicks the item where it is drawn, rather than calling trigger(), so the menu's own mouse
    // handling runs as it would for a user.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    // Waits for the popup to close so the next step does not run while a menu still holds the
    // input.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == nullptr; }));
  }
};

// One line-break choice: `item` names the menu action, `panel` is the expected panel text,
// `modified` is whether the choice marks the document changed, and `saved` is the file's bytes
// after the next save.
struct TLineBreakCase {
  const char* name;
  const char* item;
  bool atPanel; // chosen at the panel, or from the File menu
  const char* panel;
  bool modified;
  const char* saved;
};

// Lets gtest print a parameter by its case name instead of dumping the struct's raw fields.
void PrintTo(const TLineBreakCase& c, std::ostream* out) {
  *out << c.name;
}

class KorvexFormLineBreak : public KorvexFormTextFormat,
                            public testing::WithParamInterface<TLineBreakCase> {};

TEST_P(KorvexFormLineBreak, ChoiceIsWrittenByTheNextSave) {
  const TLineBreakCase& c = GetParam();
  // The file already uses CR LF, so choosing CrLf1 changes nothing and leaves the document
  // unmodified.
  MakeShownForm("app.ini", "[a]\r\nk=1\r\n");
  ASSERT_EQ(Panel(TKorvexForm::kLineBreakPanel), "CR LF");
  if (c.atPanel)
    ChooseAtPanel(TKorvexForm::kLineBreakPanel, c.item);
  else
    FForm->MenuItem(c.item)->trigger();
  EXPECT_EQ(Panel(TKorvexForm::kLineBreakPanel), c.panel);
  EXPECT_EQ(FForm->Modified(), c.modified);
  // Panel 0 follows the modified flag.
  EXPECT_EQ(Panel(0), c.modified ? "Modified..." : "Ready...");
  // A choice changes only what the next save writes; the file on disk still holds the original
  // breaks.
  EXPECT_EQ(FileContent(PathOf("app.ini")), "[a]\r\nk=1\r\n") << "nothing is written before a save";
  QTest::keyClick(&FForm->Editor(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(FileContent(PathOf("app.ini")), c.saved);
  EXPECT_FALSE(FForm->Modified());
  EXPECT_EQ(Panel(TKorvexForm::kLineBreakPanel), c.panel);

  // Lines typed from now on get the chosen break too.
  QTest::keyClick(&FForm->Editor(), Qt::Key_End, Qt::ControlModifier);
  // Ctrl+End has put the caret after the last break, so this adds a new line at the end of the
  // text.
  QTest::keyClicks(&FForm->Editor(), "x=2");
  QTest::keyClick(&FForm->Editor(), Qt::Key_Return);
  QTest::keyClick(&FForm->Editor(), Qt::Key_S, Qt::ControlModifier);
  // Cuts the break out of the expected bytes, between "[a]" and "k". For "[a]\r\nk=1\r\n",
  // find('k') is 5, giving substr(3, 2), which is "\r\n". For "[a]\nk=1\n" it gives substr(3, 1),
  // which is "\n".
  const std::string lineBreak = std::string(c.saved).substr(3, std::string(c.saved).find('k') - 3);
  EXPECT_EQ(FileContent(PathOf("app.ini")), std::string(c.saved) + "x=2" + lineBreak);
}

// Choosing CR LF, which is already the style, is covered both at the panel and from the File menu.
// Each path must leave the document unmodified.
const TLineBreakCase kLineBreakCases[] = {
    {"LfAtPanel", "Lf1", true, "LF", true, "[a]\nk=1\n"},
    {"CrAtPanel", "Cr1", true, "CR", true, "[a]\rk=1\r"},
    {"SameAtPanel", "CrLf1", true, "CR LF", false, "[a]\r\nk=1\r\n"},
    {"LfFromMenu", "Lf1", false, "LF", true, "[a]\nk=1\n"},
    {"SameFromMenu", "CrLf1", false, "CR LF", false, "[a]\r\nk=1\r\n"},
};

// The third argument makes each case's name the test's suffix.
INSTANTIATE_TEST_SUITE_P(Cases, KorvexFormLineBreak, testing::ValuesIn(kLineBreakCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KorvexFormTextFormat, LineBreakMenuChecksTheCurrentStyleAndClosingAsksAfterAChange) {
  // Every break in this file is a lone CR, so the file's style is CR.
  MakeShownForm("app.ini", "a\rb\r");
  QMenu* menu = FForm->MenuItem("LineBreak1")->menu();
  // The check marks are set when the menu is about to show, so emitting the signal refreshes them
  // without opening the menu.
  emit menu->aboutToShow();
  EXPECT_TRUE(FForm->MenuItem("Cr1")->isChecked());
  EXPECT_FALSE(FForm->MenuItem("Lf1")->isChecked());
  FForm->MenuItem("Lf1")->trigger();
  emit menu->aboutToShow();
  EXPECT_TRUE(FForm->MenuItem("Lf1")->isChecked());
  EXPECT_FALSE(FForm->MenuItem("Cr1")->isChecked());

  // Changing the break marks the document modified, so closing asks to save. Answering Yes writes
  // the text with the LF breaks just chosen.
  EXPECT_CALL(*FDialogs, AskYesNoCancel(_, "app.ini not saved.\rSave now?"))
      .WillOnce(Return(TModalAnswer::Yes));
  EXPECT_TRUE(FForm->close());
  EXPECT_EQ(FileContent(PathOf("app.ini")), "a\nb\n");
}

// Saving in another encoding, from the encoding panel: the question where the code page lacks characters,
// the bytes written, and the text read back from them.
struct TSaveInCase {
  // Fields: `question` is nullopt when no question is expected, and `answer` is the reply given
  // when one is asked.
  const char* name;
  std::string file;
  const char* item;
  std::optional<std::string> question;
  bool answer;
  std::string saved; // the file afterwards
  std::string shown; // the editor's characters afterwards
  const char* encodingPanel;
};

void PrintTo(const TSaveInCase& c, std::ostream* out) {
  *out << c.name;
}

class KorvexFormSaveIn : public KorvexFormTextFormat, public testing::WithParamInterface<TSaveInCase> {};

TEST_P(KorvexFormSaveIn, WritesConvertedAndShowsWhatWasWritten) {
  const TSaveInCase& c = GetParam();
  MakeShownForm("app.ini", c.file);
  // The expectation is set only for cases whose conversion loses characters; the other cases are
  // meant to save without asking.
  if (c.question)
    EXPECT_CALL(*FDialogs, AskYesNo(_, *c.question)).WillOnce(Return(c.answer));
  // A Save item at the encoding panel writes the file at once, which is why no Ctrl+S comes before
  // the file is checked.
  ChooseAtPanel(TKorvexForm::kEncodingPanel, c.item);
  EXPECT_EQ(FileContent(PathOf("app.ini")), c.saved);
  // The editor shows what was written: in LackingAccepted each character the code page lacks comes
  // back as "?".
  EXPECT_EQ(Shown(), c.shown);
  EXPECT_EQ(Panel(TKorvexForm::kEncodingPanel), c.encodingPanel);
  // Once the file has been written, the document counts as unmodified and panel 0 reads
  // "Ready...".
  EXPECT_FALSE(FForm->Modified());
  EXPECT_EQ(Panel(0), "Ready...");
  // Saved again as it now is, the file stays byte for byte.
  QTest::keyClick(&FForm->Editor(), Qt::Key_S, Qt::ControlModifier);
  // A second save in the encoding now in use must reproduce the same bytes, so the conversion is
  // stable.
  EXPECT_EQ(FileContent(PathOf("app.ini")), c.saved);
}

const TSaveInCase kSaveInCases[] = {
    {"LackingRefused", "a=1\nb=\xCE\xA9\nc=\xCE\xA9\xE2\x86\x92 \xC3\xA9\n", "SaveWindows12521",
     "Windows-1252 lacks 3 characters of app.ini, the first on line 2. Save them as \"?\"?", false,
     "a=1\nb=\xCE\xA9\nc=\xCE\xA9\xE2\x86\x92 \xC3\xA9\n", "a=1\nb=Ω\nc=Ω→ é\n", "UTF-8"},
    {"LackingAccepted", "a=1\nb=\xCE\xA9\nc=\xCE\xA9\xE2\x86\x92 \xC3\xA9\n", "SaveWindows12521",
     "Windows-1252 lacks 3 characters of app.ini, the first on line 2. Save them as \"?\"?", true,
     "a=1\nb=?\nc=?? \xE9\n", "a=1\nb=?\nc=?? é\n", "Windows-1252"},
    {"OneLacking", "\xF0\x9F\x98\x80", "SaveWindows12521",
     "Windows-1252 lacks 1 character of app.ini, on line 1. Save it as \"?\"?", true, "?", "?",
     "Windows-1252"},
    {"NothingLacking", "k=caf\xC3\xA9 \xE2\x82\xAC\r\n", "SaveWindows12521", std::nullopt, false,
     "k=caf\xE9 \x80\r\n", "k=café €\r\n", "Windows-1252"},
    {"CodePageToUtf8", "k=caf\xE9 \x80\n", "SaveUtf81", std::nullopt, false, "k=caf\xC3\xA9 \xE2\x82\xAC\n",
     "k=café €\n", "UTF-8"},
    {"Utf8ToBom", "k=\xC3\xA9\n", "SaveUtf8Bom1", std::nullopt, false, "\xEF\xBB\xBFk=\xC3\xA9\n", "k=é\n",
     "UTF-8 BOM"},
    {"BomToUtf8", "\xEF\xBB\xBFk=\xC3\xA9\n", "SaveUtf81", std::nullopt, false, "k=\xC3\xA9\n", "k=é\n",
     "UTF-8"},
    {"CodePageToBom", "k=\xE9\n", "SaveUtf8Bom1", std::nullopt, false, "\xEF\xBB\xBFk=\xC3\xA9\n", "k=é\n",
     "UTF-8 BOM"},
};

INSTANTIATE_TEST_SUITE_P(Cases, KorvexFormSaveIn, testing::ValuesIn(kSaveInCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KorvexFormTextFormat, ReopenAsTheOtherEncodingShowsTheBytesAsItsCharacters) {
  const std::string utf8 = "[s]\r\nk=caf\xC3\xA9\r\n";
  MakeShownForm("app.ini", utf8);
  EXPECT_EQ(Shown(), "[s]\r\nk=café\r\n");
  EXPECT_EQ(Panel(TKorvexForm::kEncodingPanel), "UTF-8");
  QTest::keyClick(&FForm->Editor(), Qt::Key_Down);

  ChooseAtPanel(TKorvexForm::kEncodingPanel, "ReopenWindows12521");
  // Reopening reads the same bytes again in the other encoding, so the two bytes of the UTF-8 "é"
  // show as two separate characters.
  EXPECT_EQ(Shown(), "[s]\r\nk=cafÃ©\r\n");
  EXPECT_EQ(Panel(TKorvexForm::kEncodingPanel), "Windows-1252");
  EXPECT_EQ(Panel(TKorvexForm::kLineBreakPanel), "CR LF");
  EXPECT_EQ(FForm->Editor().CaretLine(), 1) << "the caret keeps its line";
  emit FForm->MenuItem("Encoding1")->menu()->aboutToShow();
  // Reopen and Save items for the encoding the document already has are hidden when the menu is
  // about to show.
  EXPECT_FALSE(FForm->MenuItem("ReopenWindows12521")->isVisible()) << "the document already is";
  EXPECT_FALSE(FForm->MenuItem("SaveWindows12521")->isVisible());
  QTest::keyClick(&FForm->Editor(), Qt::Key_S, Qt::ControlModifier);
  // The save writes the bytes the file was read from, unchanged.
  EXPECT_EQ(FileContent(PathOf("app.ini")), utf8) << "saved back byte for byte";

  // Unsaved changes are asked about first: Cancel keeps them, No gives them up.
  QTest::keyClicks(&FForm->Editor(), "x");
  // The answers come in order: Cancel at the panel choice, then No at the menu trigger.
  EXPECT_CALL(*FDialogs, AskYesNoCancel(_, "app.ini not saved.\rSave now?"))
      .WillOnce(Return(TModalAnswer::Cancel))
      .WillOnce(Return(TModalAnswer::No));
  ChooseAtPanel(TKorvexForm::kEncodingPanel, "ReopenUtf81");
  EXPECT_EQ(Shown(), "[s]\r\nxk=cafÃ©\r\n");
  EXPECT_EQ(Panel(TKorvexForm::kEncodingPanel), "Windows-1252");
  EXPECT_TRUE(FForm->Modified());
  // No discards the typing and reads the file again as UTF-8; the file itself is never written.
  FForm->MenuItem("ReopenUtf81")->trigger();
  EXPECT_EQ(Shown(), "[s]\r\nk=café\r\n");
  EXPECT_EQ(Panel(TKorvexForm::kEncodingPanel), "UTF-8");
  EXPECT_FALSE(FForm->Modified());
  EXPECT_EQ(FileContent(PathOf("app.ini")), utf8);
}

TEST_F(KorvexFormTextFormat, UnnamedDocumentSavesInAnEncodingThroughSaveAs) {
  MakeShownForm("app.ini", "");
  // FileNew1 leaves a document with no file name, which the rest of the test relies on.
  FForm->Action("FileNew1")->trigger();
  TypeText(&FForm->Editor(), QString::fromUtf8("k=é"));
  QMenu* menu = FForm->MenuItem("Encoding1")->menu();
  emit menu->aboutToShow();
  // Reopen needs a file on disk to read, so both Reopen items are disabled for an unnamed
  // document.
  for (const char* reopen : {"ReopenUtf81", "ReopenWindows12521"})
    EXPECT_FALSE(FForm->MenuItem(reopen)->isEnabled()) << "no file to read";

  // A Save item on an unnamed document goes through the Save As dialog; nullopt stands for the
  // user cancelling that dialog.
  EXPECT_CALL(*FDialogs, SaveFileName(_, _)).WillOnce(Return(std::nullopt));
  FForm->MenuItem("SaveUtf8Bom1")->trigger();
  EXPECT_TRUE(FForm->Modified()) << "a cancelled Save As leaves the document as it was";

  EXPECT_CALL(*FDialogs, SaveFileName(_, _)).WillOnce(Return(PathOf("new.ini")));
  FForm->MenuItem("SaveUtf8Bom1")->trigger();
  // No break is written at the end because the typed text ended without one.
  EXPECT_EQ(FileContent(PathOf("new.ini")), "\xEF\xBB\xBFk=\xC3\xA9");
  EXPECT_EQ(FForm->FileName(), PathOf("new.ini"));
  EXPECT_EQ(Panel(TKorvexForm::kEncodingPanel), "UTF-8 BOM");
  EXPECT_FALSE(FForm->Modified());
}

TEST_F(KorvexFormTextFormat, MixedLineBreaksShowUntilTheSaveThatEvensThemOut) {
  // Each of the three lines ends in a different break, so no single style is shown.
  MakeShownForm("app.ini", "a\r\nb\nc\r");
  EXPECT_EQ(Panel(TKorvexForm::kLineBreakPanel), "Mixed");
  QMenu* menu = FForm->MenuItem("LineBreak1")->menu();
  emit menu->aboutToShow();
  // With mixed breaks, none of the three styles is checked.
  for (const char* item : {"CrLf1", "Lf1", "Cr1"})
    EXPECT_FALSE(FForm->MenuItem(item)->isChecked()) << item;
  ChooseAtPanel(TKorvexForm::kLineBreakPanel, "CrLf1");
  EXPECT_EQ(Panel(TKorvexForm::kLineBreakPanel), "CR LF");
  EXPECT_TRUE(FForm->Modified()) << "the file's breaks are not yet what the next save writes";
  QTest::keyClick(&FForm->Editor(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(FileContent(PathOf("app.ini")), "a\r\nb\r\nc\r\n");

  // A second file with LF and CR breaks, opened through the File menu.
  std::ofstream(PathOf("other.ini"), std::ios::binary) << "x\ny\r";
  EXPECT_CALL(*FDialogs, OpenFileName(_, _)).WillOnce(Return(PathOf("other.ini")));
  FForm->Action("FileOpen1")->trigger();
  EXPECT_EQ(Panel(TKorvexForm::kLineBreakPanel), "Mixed");
  // A plain save with no style chosen still evens the breaks out, here to CR LF.
  QTest::keyClick(&FForm->Editor(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(Panel(TKorvexForm::kLineBreakPanel), "CR LF");
  EXPECT_EQ(FileContent(PathOf("other.ini")), "x\r\ny\r\n");
}

// The locale is switched for this thread only, and given back.
TEST_F(KorvexFormTextFormat, NewDocumentsTakeTheLocalesEncoding) {
  // The opened file shows Windows-1252, so the UTF-8 case below can only pass if New takes its
  // encoding from the locale.
  MakeShownForm("app.ini", "k=\xE9\n");
  ASSERT_EQ(Panel(TKorvexForm::kEncodingPanel), "Windows-1252");
  const struct {
    const char* locale;
    const char* panel;
    const char* typed;
  } cases[] = {{"C.UTF-8", "UTF-8", "k=\xC3\xA9\xCE\xA9"}, {"C", "Windows-1252", "k=\xE9?"}};
  for (const auto& c : cases) {
    // Builds a fresh locale that sets only the character type, starting from nothing (nullptr
    // base).
    const locale_t locale = ::newlocale(LC_CTYPE_MASK, c.locale, nullptr);
    if (locale == nullptr)
      GTEST_SKIP() << "the system has no locale " << c.locale;
    // uselocale changes only this thread's locale, and it is restored right after New, so only the
    // new document's creation sees it.
    const locale_t previous = ::uselocale(locale);
    FForm->Action("FileNew1")->trigger();
    ::uselocale(previous);
    ::freelocale(locale);
    EXPECT_EQ(Panel(TKorvexForm::kEncodingPanel), c.panel) << c.locale;
    TypeText(&FForm->Editor(), QString::fromUtf8("k=éΩ"));
    EXPECT_EQ(FForm->Editor().TextBytes(), c.typed) << c.locale;
    // The typed text marks the document modified, so the next New asks; No discards it, and the
    // next case's New then starts from an unmodified document.
    EXPECT_CALL(*FDialogs, AskYesNoCancel(_, _)).WillOnce(Return(TModalAnswer::No));
    FForm->Action("FileNew1")->trigger();
  }
}

} // namespace
