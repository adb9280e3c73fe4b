// The main window's command surface as a user meets it: the menus, the toolbar and the actions with their
// captions, shortcuts and states; the keys routed to the window or the editor; the View and Help commands.
#include "app/KorvexForm.h"
#include "QtTestSupport.h"
#include "ScriptedDialogs.h"
#include "platform/editor/SynEdit.h"
#include "util/SysUtils.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testing::_;
using testing::Return;
using testing::StrictMock;

namespace {

class CommandSurface : public testing::Test {
public:
  void SetUp() override {
    FFolder = fs::temp_directory_path() / ("korvex-commands-" + std::to_string(::getpid()));
    fs::create_directories(FFolder);
    FOldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(FFolder.string()));
    QApplication::clipboard()->clear();
    CompanyWebAddress = DefaultCompanyWebAddress;
  }
  void TearDown() override {
    FForm.reset();
    qputenv("XDG_CONFIG_HOME", FOldConfig);
    fs::remove_all(FFolder);
  }

  TKorvexForm& MakeForm() {
    auto dialogs = std::make_unique<StrictMock<TScriptedDialogs>>();
    FDialogs = dialogs.get();
    FForm = std::make_unique<TKorvexForm>(std::move(dialogs), QStringList{"korvex"});
    Settle();
    return *FForm;
  }

  // Shown, active and with the editor focused, as a user has it; the window's shortcuts work only then.
  TKorvexForm& MakeShownForm() {
    MakeForm();
    FForm->show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
    FForm->Editor().setFocus();
    Settle();
    return *FForm;
  }

  // The commands' states follow their causes once control is back in the event loop.
  static void Settle() { QCoreApplication::processEvents(); }

  TSynEdit& Editor() const { return FForm->Editor(); }
  std::string EditorText() const { return std::string(Editor().TextBytes()); }
  void SetText(const char* text) {
    Editor().setText(text);
    Settle();
  }
  bool Enabled(const char* action) const { return FForm->Action(action)->isEnabled(); }

  fs::path FFolder;
  QByteArray FOldConfig;
  StrictMock<TScriptedDialogs>* FDialogs = nullptr;
  std::unique_ptr<TKorvexForm> FForm;
};

struct TActionExpectation {
  const char* Name;
  const char* Caption;
  const char* ShortCut;
  const char* ToolTip;
  bool EnabledAtStart; // shown, editor focused, empty document, empty clipboard, default web address
};

TEST_F(CommandSurface, ActionsAndMenusReadLikeTheDesign) {
  MakeShownForm();
  const TActionExpectation actions[] = {
      {"EditCut1", "Cu&t", "Ctrl+X", "Cut", false},
      {"EditCopy1", "&Copy", "Ctrl+C", "Copy", false},
      {"EditPaste1", "&Paste", "Ctrl+V", "Paste", false},
      {"EditSelectAll1", "Select &All", "Ctrl+A", "Select All", true},
      {"EditUndo1", "&Undo", "Ctrl+Z", "Undo", false},
      {"FileOpen1", "&Open...", "Ctrl+O", "Open", true},
      {"FileSave1", "&Save", "Ctrl+S", "Save current file", true},
      {"FileSaveAs1", "Save &As..", "", "Save As", true},
      {"FilePrintSetup1", "Print Set&up...", "", "Print Setup", true},
      {"BrowseURL1", "&Browse Web Site", "", "Browse URL", true},
      {"FileNew1", "FileNew1", "Ctrl+N", "Start new file", true},
      {"FilePrint1", "&Print", "Ctrl+P", "Print current file", true},
      {"ColorSelect1", "Select &Background Color...", "", "Color Select", true},
      {"SearchFind", "&Find", "Ctrl+F", "Find", true},
      {"SearchReplace", "&Replace", "", "Replace", true},
  };
  const QList<QAction*> windowActions = FForm->actions();
  ASSERT_EQ(windowActions.size(), std::size(actions));
  for (size_t index = 0; index < std::size(actions); ++index) {
    const TActionExpectation& expected = actions[index];
    SCOPED_TRACE(expected.Name);
    const QAction* action = windowActions[static_cast<qsizetype>(index)];
    EXPECT_EQ(action->objectName(), expected.Name) << "list order";
    EXPECT_EQ(action->text(), expected.Caption);
    EXPECT_EQ(action->shortcut().toString(), expected.ShortCut);
    EXPECT_EQ(action->toolTip(), expected.ToolTip) << "the short text of the hint only";
    EXPECT_EQ(action->isEnabled(), expected.EnabledAtStart);
  }

  // One row per menu: its caption, then its items as "caption<TAB>shortcut", "-" for a separator.
  const std::vector<std::vector<QString>> menus = {
      {"&File", "&Open...\tCtrl+O", "&Save\tCtrl+S", "Save &As..", "-", "Print Set&up...", "&Print\tCtrl+P", "-",
       "E&xit"},
      {"&Search", "&Find\tCtrl+F", "&Replace"},
      {"&View", "&Line Count", "Line &Numbers"},
      {"&Edit", "Cu&t\tCtrl+X", "&Copy\tCtrl+C", "&Paste\tCtrl+V", "-", "Select &All\tCtrl+A", "&Undo\tCtrl+Z"},
      {"&Help", "Select &Background Color...", "&Browse Web Site"},
  };
  const QList<QAction*> bar = FForm->menuBar()->actions();
  ASSERT_EQ(bar.size(), menus.size());
  for (size_t index = 0; index < menus.size(); ++index) {
    std::vector<QString> shown{bar[static_cast<qsizetype>(index)]->text()};
    for (const QAction* item : bar[static_cast<qsizetype>(index)]->menu()->actions()) {
      if (!item->isVisible())
        continue;
      QString text = item->isSeparator() ? "-" : item->text();
      if (!item->shortcut().isEmpty())
        text += "\t" + item->shortcut().toString();
      shown.push_back(text);
    }
    EXPECT_EQ(shown, menus[index]);
  }
  const QAction* lineNumbers = FForm->MenuItem("LineNumbers1");
  EXPECT_TRUE(lineNumbers->isCheckable());
  EXPECT_FALSE(lineNumbers->isChecked());
  EXPECT_FALSE(FForm->MenuItem("About1")->isVisible()) << "until the About box is hooked to it";
  EXPECT_FALSE(FForm->MenuItem("Exit1")->icon().isNull());
}

TEST_F(CommandSurface, ToolBarShowsSevenImagesWithTheirShortHints) {
  MakeForm();
  QStringList shown;
  for (QAction* action : FForm->ToolBar().actions()) {
    if (action->isSeparator()) {
      shown << "-";
      continue;
    }
    auto* button = qobject_cast<QToolButton*>(FForm->ToolBar().widgetForAction(action));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_GE(button->minimumWidth(), 32);
    EXPECT_FALSE(action->icon().pixmap(16, 16).isNull()) << action->objectName().toStdString();
    shown << button->objectName() + ":" + action->toolTip();
  }
  EXPECT_EQ(shown, (QStringList{"ToolButton8:Start new file", "OpenButton:Open", "SaveButton:Save current file",
                                "-", "ToolButton2:Cut", "ToolButton3:Copy", "ToolButton4:Paste"}));
}

TEST_F(CommandSurface, ImageListsHoldTheProjectsOwnArt) {
  MakeForm();
  for (const int index : {0, 1, 2, 3, 4, 5, 7, 8, 10, 11, 12, 13, 14}) {
    const QImage image = FForm->ToolImages().Pixmap(index).toImage();
    ASSERT_EQ(image.size(), QSize(16, 16)) << index;
    EXPECT_TRUE(image.hasAlphaChannel()) << index;
  }
  EXPECT_TRUE(FForm->ToolImages().Icon(6).isNull()) << "not referenced by any command";
  for (int digit = 0; digit <= 9; ++digit)
    EXPECT_EQ(FForm->SynImages().Pixmap(digit).size(), QSize(16, 16)) << digit;
  EXPECT_NE(FForm->SynImages().Pixmap(1).toImage(), FForm->SynImages().Pixmap(7).toImage());
}

} // namespace
