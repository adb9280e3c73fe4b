// The About box on the test program's own version block and on a file without one; where a click closes it.
#include "about/QuickAbout.h"
#include "QtTestSupport.h"
#include "ScriptedDialogs.h"
#include "platform/core/ExecutablePath.h"
#include "platform/core/VersionFixtures.h"

#include <QAction>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using testing::_;
using testing::StrictMock;

namespace {

// findChild searches every level below the form, so a label is found by its object name wherever
// the layout nests it; the names used here must match the form's design exactly.
QString LabelText(const TAboutForm& form, const char* name) {
  return form.findChild<QLabel*>(name)->text();
}

TEST(AboutForm, ShowsTheProgramsNameAndFixedFileVersion) {
  StrictMock<TScriptedDialogs> dialogs;
  // The form reads the test program's own executable, which carries the block the build embeds, so
  // the expected texts are the build's product name and version string.
  TAboutForm form(dialogs, ExecutablePath());
  EXPECT_EQ(LabelText(form, "NameLabel"), "Korvex");
  EXPECT_EQ(LabelText(form, "VersionLabel"), "Version: " KORVEX_VERSION);
  EXPECT_EQ(form.windowTitle(), "About");
  EXPECT_EQ(form.size(), QSize(352, 156));
  EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "fixed size";
  EXPECT_TRUE(form.windowFlags() & Qt::Tool);

  // The action starts hidden so that the check after hooking shows it is HookAboutBox that makes
  // the menu item visible. The credit line is read before hooking because hooking replaces it.
  QAction about1("About");
  about1.setVisible(false);
  const QString firstByLine = LabelText(form, "ByLine");
  HookAboutBox(form, about1);
  EXPECT_TRUE(about1.isVisible());
  EXPECT_NE(LabelText(form, "ByLine"), firstByLine) << "the final credit line";
}

// The name is read from a program in a folder whose name is UTF-8 or not, and shows its characters beyond
// ASCII, those of the code page's 0x80-0x9F row included.
TEST(AboutForm, ShowsANameBeyondAsciiReadFromAnyPath) {
  // Only the ProductName string is replaced; the fixed version and every other string stay as the
  // build's own, which is why the version label still reads the build's version.
  TVersionDescription description = KorvexDescription();
  for (auto& [key, text] : description.Strings) {
    if (key == "ProductName")
      text = "Korvex™ Größe";
  }
  // The first argument false builds a PE32 image around the block; the same bytes are written into
  // each folder below.
  const TBytes image = BuildPeImage(false, WriteVersionBlock(VersionTree(description)));
  // One folder name is UTF-8 text, the other ends in the lone byte 0xE9, which is not valid UTF-8,
  // so the reader must take the path as bytes rather than as decoded text.
  for (const std::string folderName : {"Grüße €", "caf\xE9"}) {
    // The process id in the parent folder's name keeps parallel runs of the test apart, and
    // removing that parent clears both sample folders.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("korvex-about-" + std::to_string(::getpid())) / folderName;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "korvex.exe", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    StrictMock<TScriptedDialogs> dialogs;
    const TAboutForm form(dialogs, (folder / "korvex.exe").string());
    // The file is deleted right after construction and before any label is checked, so the form
    // must have read everything it shows while being built.
    std::filesystem::remove_all(folder.parent_path());
    EXPECT_EQ(LabelText(form, "NameLabel"), QString::fromUtf8("Korvex™ Größe")) << folderName;
    EXPECT_EQ(LabelText(form, "VersionLabel"), "Version: " KORVEX_VERSION) << folderName;
  }
}

TEST(AboutForm, WithoutVersionInformationReportsItAndKeepsTheDesignTexts) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("korvex-noversion-" + std::to_string(::getpid()))).string();
  std::ofstream(path, std::ios::binary) << "#!/bin/sh\n";
  StrictMock<TScriptedDialogs> dialogs;
  // StrictMock fails the test on any dialog call not expected, so this error box is the only
  // dialog the form may raise for a file without version information.
  EXPECT_CALL(dialogs, ShowError(_, "No Version Info Available."));
  TAboutForm form(dialogs, path);
  std::filesystem::remove(path);
  EXPECT_EQ(LabelText(form, "NameLabel"), "Editor");
  EXPECT_EQ(LabelText(form, "VersionLabel"), "Version 1.0.0.0");

  // Hooking makes the menu item visible even when no version information was found.
  QAction about1("About");
  HookAboutBox(form, about1);
  EXPECT_TRUE(about1.isVisible());
}

// One click per row: where, and whether the box closes.
TEST(AboutForm, ClosesOnAClickOnItsOwnSurfaceOnly) {
  StrictMock<TScriptedDialogs> dialogs;
  TAboutForm form(dialogs, ExecutablePath());
  const std::pair<const char*, bool> clicks[] = {
      {"Image1", false}, {"NameLabel", false},      {"VersionLabel", false},
      {"ByLine", false}, {"CopyrightLabel", false}, {"Bevel1", false},
  };
  form.show();
  // Mouse clicks reach only an exposed window, so the box is shown and waited for before any click
  // is sent.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  for (const auto& [name, closes] : clicks) {
    const QWidget* child = form.findChild<QWidget*>(name);
    // A child's geometry is in the form's coordinates, so its centre is a point on the form that
    // lies over that child.
    QTest::mouseClick(&form, Qt::LeftButton, {}, child->geometry().center());
    EXPECT_EQ(form.isVisible(), !closes) << name;
  }
  const QPoint between(250, 60); // right of the version line, above the credit line
  // The point must lie on no child, or the last two clicks would land on a child instead of on the
  // form itself.
  ASSERT_EQ(form.childAt(between), nullptr);
  QTest::mouseClick(&form, Qt::RightButton, {}, between);
  EXPECT_TRUE(form.isVisible()) << "a click is made with the left button";
  QTest::mouseClick(&form, Qt::LeftButton, {}, between);
  EXPECT_FALSE(form.isVisible());
}

TEST(AboutForm, ShownModallyFromTheMenuAndShownAgainWithTheSameTexts) {
  StrictMock<TScriptedDialogs> dialogs;
  TAboutForm form(dialogs, ExecutablePath());
  QAction about1("About");
  HookAboutBox(form, about1);
  const QString byLine = LabelText(form, "ByLine");
  for (int showing = 0; showing < 2; ++showing) {
    bool wasModal = false;
    // A zero-delay timer fires from inside the modal loop that trigger starts, which is the only
    // place the test can inspect the box and click it closed; without it trigger would not return.
    QTimer::singleShot(0, &form, [&] {
      wasModal = form.isVisible() && QApplication::activeModalWidget() == &form;
      QTest::mouseClick(&form, Qt::LeftButton, {}, QPoint(250, 60));
    });
    about1.trigger(); // returns once the click has closed the box
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(form.isVisible());
    // The credit line set by hooking stays the same across showings; showing the box again does
    // not replace it.
    EXPECT_EQ(LabelText(form, "ByLine"), byLine);
  }
}

} // namespace
