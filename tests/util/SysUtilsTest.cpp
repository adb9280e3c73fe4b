// Window placement and the web address against a settings store in a temporary configuration folder.
#include "util/SysUtils.h"
#include "platform/forms/RegistryIniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class Placement : public testing::Test {
protected:
  // XDG_CONFIG_HOME is pointed at a temporary folder, so every settings file this fixture reads or
  // writes lies inside FHome.
  void SetUp() override {
    ASSERT_TRUE(FHome.isValid());
    // Whether the variable was set and its value are both saved, so TearDown can tell an unset
    // variable from an empty one.
    FHadConfigHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    FOldConfigHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(FHome.path()));
    // The object name is also the settings group: Store and Stored read and write keys under
    // "KorvexForm/".
    FForm.setObjectName("KorvexForm");
    FForm.move(30, 40);
    FForm.resize(400, 300);
  }
  void TearDown() override {
    if (FHadConfigHome)
      qputenv("XDG_CONFIG_HOME", FOldConfigHome);
    else
      qunsetenv("XDG_CONFIG_HOME");
  }

  QString ProgramFile() const { return FHome.path() + "/Maltrice/ui_tests.conf"; }
  void Store(const QString& name, const QVariant& value) const {
    // The values are written through QSettings in INI format into the same file the code under
    // test reads.
    QSettings(ProgramFile(), QSettings::IniFormat).setValue("KorvexForm/" + name, value);
  }
  QVariant Stored(const QString& name) const {
    return QSettings(ProgramFile(), QSettings::IniFormat).value("KorvexForm/" + name);
  }
  void WriteFile(const QString& path, const QByteArray& bytes) const {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  QTemporaryDir FHome;
  bool FHadConfigHome = false;
  QByteArray FOldConfigHome;
  QWidget FForm;
};

TEST_F(Placement, EmptyStoreKeepsTheWindowAndFirstSaveWritesAllValues) {
  RestoreFormPlacement(FForm, false, true);
  EXPECT_EQ(FForm.pos(), QPoint(30, 40));
  EXPECT_EQ(FForm.size(), QSize(400, 300));
  // A restore from an empty store still creates the settings file.
  EXPECT_TRUE(QFileInfo(ProgramFile()).isFile());

  SaveFormPlacement(FForm);
  // Values are stored as text; Visible is "0" because the window has not been shown yet.
  EXPECT_EQ(Stored("Left"), "30");
  EXPECT_EQ(Stored("Top"), "40");
  EXPECT_EQ(Stored("Visible"), "0");
  EXPECT_EQ(Stored("WinState"), "0");

  FForm.show();
  SaveFormPlacement(FForm);
  EXPECT_EQ(Stored("Visible"), "1");
  // Width and Height are the frame's, border included, not the client area's.
  EXPECT_EQ(Stored("Width").toInt(), FForm.frameGeometry().width());
  EXPECT_EQ(Stored("Height").toInt(), FForm.frameGeometry().height());
}

// The main window's own sequence, run after run: restore while hidden, show, save. The outer bounds must come
// back as they were saved, frame included, instead of growing by the frame each time.
TEST_F(Placement, OuterBoundsComeBackUnchangedRunAfterRun) {
  FForm.show();
  FForm.setGeometry(70, 80, 420, 310);
  const QRect saved = FForm.frameGeometry();
  SaveFormPlacement(FForm);
  for (int run = 0; run < 2; ++run) {
    // Each run starts from a fresh 100 by 100 widget, so only the restored values can give it its
    // bounds.
    QWidget next;
    next.setObjectName("KorvexForm");
    next.resize(100, 100);
    RestoreFormPlacement(next, false, true);
    next.show();
    // If the restore took the saved outer size as the inner size, each run would add the frame
    // once more and this check would fail on the second run.
    EXPECT_EQ(next.frameGeometry(), saved) << "run " << run;
    SaveFormPlacement(next);
  }
}

TEST_F(Placement, EdgesArePulledBackOntoThePrimaryScreen) {
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  const int w = screen.width(), h = screen.height();
  const struct {
    QPoint stored, restored;
  } cases[] = {
      {{w - 100, h - 100}, {w - 100, h - 100}},
      {{w - 99, h - 99}, {w - 200, h - 200}},
      {{-8, -1}, {0, 0}},
      {{5000, -5000}, {w - 200, 0}},
  };
  // Positions up to 100 pixels short of the right and bottom edges are kept; one pixel further and
  // the position is moved back to 200 from the edge, so on a 1920-wide screen 1820 stays while
  // 1821 becomes 1720; negative positions become 0.
  for (const auto& c : cases) {
    Store("Left", QString::number(c.stored.x()));
    Store("Top", QString::number(c.stored.y()));
    RestoreFormPlacement(FForm, false, true);
    EXPECT_EQ(FForm.pos(), c.restored) << c.stored.x() << ',' << c.stored.y();
  }
}

TEST_F(Placement, StoredSizeIsBoundedByTheScreen) {
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  // The largest int must be clamped to the screen without overflowing.
  Store("Width", "2147483647");
  Store("Height", QString::number(screen.height() + 1));
  RestoreFormPlacement(FForm, false, true);
  EXPECT_LE(FForm.width(), screen.width());
  EXPECT_LE(FForm.height(), screen.height());
  // The width grows past the window's 400, which shows the stored size is clamped and applied
  // rather than thrown away.
  EXPECT_GT(FForm.width(), 400) << "a large size that fits is kept";
}

TEST_F(Placement, TextValuesReadAsIntegersOrFallBackToTheWindow) {
  // "$78" reads as hexadecimal, which is 120; " -0x1" ends at 0, as a negative left edge does;
  // "abc" is not a number, so the window keeps its own 30.
  const std::pair<const char*, int> cases[] = {{"120", 120}, {"$78", 120}, {" -0x1", 0}, {"abc", 30}};
  for (const auto& [text, left] : cases) {
    FForm.move(30, 40);
    Store("Left", QString(text));
    RestoreFormPlacement(FForm, false, true);
    EXPECT_EQ(FForm.x(), left) << text;
  }
}

TEST_F(Placement, VisibilityAndMaximisedStateComeBackAsAsked) {
  Store("Left", "-8");
  Store("Width", "500");
  Store("Height", "350");
  Store("Visible", "1");
  Store("WinState", "2");

  // With both flags false, the stored size is not applied and the window is not shown.
  RestoreFormPlacement(FForm, false, false);
  EXPECT_EQ(FForm.size(), QSize(400, 300));
  EXPECT_FALSE(FForm.isVisible());

  RestoreFormPlacement(FForm, true, true);
  // The stored left of -8 is pulled to 0, while the top, never stored, keeps the window's 40.
  EXPECT_EQ(FForm.pos(), QPoint(0, 40));
  EXPECT_TRUE(FForm.isVisible());
  EXPECT_TRUE(FForm.isMaximized());

  SaveFormPlacement(FForm);
  EXPECT_EQ(Stored("WinState"), "2");
}

// Byte arrays are stored as something other than text; the error depends on their length, and the
// messages must name the key and the settings file.
TEST_F(Placement, ValuesThatAreNotTextFailTheRestore) {
  const std::string file = ProgramFile().toStdString();
  const std::pair<QByteArray, std::string> cases[] = {
      {"abcdef", "Failed to get data for 'Left' in \"" + file + "\". The value is too large for a number"},
      {"ab", "Invalid data type for 'Left' in \"" + file + "\""},
  };
  for (const auto& [bytes, message] : cases) {
    Store("Left", bytes);
    try {
      RestoreFormPlacement(FForm, false, true);
      ADD_FAILURE() << "no error for " << message;
    } catch (const ERegistryException& error) {
      EXPECT_EQ(error.Message(), message);
    }
  }
}

TEST_F(Placement, DamagedSettingsFileGivesDefaultsAndIsRewrittenOnSave) {
  QByteArray noise;
  // 512 arbitrary bytes follow a group header without its closing bracket, an unterminated quote
  // and stray bytes.
  for (int i = 0; i < 512; ++i)
    noise += char(i * 37 + 11);
  WriteFile(ProgramFile(), "[KorvexForm\nLeft=\"5\n\xff\xfe[=]\n" + noise);
  RestoreFormPlacement(FForm, false, true);
  EXPECT_EQ(FForm.pos(), QPoint(30, 40));

  // The save rewrites the damaged file completely: after the window is moved to 0,0, restoring
  // brings back the saved 30,40.
  SaveFormPlacement(FForm);
  FForm.move(0, 0);
  RestoreFormPlacement(FForm, false, true);
  EXPECT_EQ(FForm.pos(), QPoint(30, 40));
}

TEST_F(Placement, StoreThatCannotBeWrittenFailsTheSaveNotTheRestore) {
  // A plain file where a folder is needed means the configuration path beneath it can never be
  // created.
  WriteFile(FHome.path() + "/plain-file", "");
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(FHome.path() + "/plain-file/config"));
  // The restore neither throws nor moves the window; only the save fails.
  RestoreFormPlacement(FForm, false, true);
  EXPECT_EQ(FForm.pos(), QPoint(30, 40));
  EXPECT_THROW(
      {
        try {
          SaveFormPlacement(FForm);
        } catch (const ERegistryException& error) {
          EXPECT_EQ(error.Message(), "Failed to create key KorvexForm in \"" + FHome.path().toStdString() +
                                         "/plain-file/config/Maltrice\". Not a directory");
          throw;
        }
      },
      ERegistryException);

  qputenv("XDG_CONFIG_HOME", QFile::encodeName(FHome.path()));
  // mkpath on the settings file's own path puts a folder where the file should be.
  ASSERT_TRUE(QDir().mkpath(ProgramFile()));
  RestoreFormPlacement(FForm, false, true);
  EXPECT_THROW(
      {
        try {
          SaveFormPlacement(FForm);
        } catch (const ERegistryException& error) {
          EXPECT_EQ(error.Message(), "Failed to set data for 'Left' in \"" + ProgramFile().toStdString() +
                                         "\". Is a directory");
          throw;
        }
      },
      ERegistryException);
}

TEST_F(Placement, SettingsFileOfAbsurdSizeIsLeftAloneAndTheDefaultsApply) {
  QByteArray huge = "[KorvexForm]\nLeft=5\nTop=6\n";
  // 2 << 20 adds 2 MiB of ';' to the file.
  huge += QByteArray(2 << 20, ';');
  WriteFile(ProgramFile(), huge);
  RestoreFormPlacement(FForm, false, true);
  EXPECT_EQ(FForm.pos(), QPoint(30, 40));
  try {
    SaveFormPlacement(FForm);
    ADD_FAILURE() << "the file was rewritten";
  } catch (const ERegistryException& error) {
    EXPECT_EQ(error.Message(),
              "Failed to set data for 'Left' in \"" + ProgramFile().toStdString() +
                  "\". The file is larger than a settings file can be, and is left as it is");
  }
  QFile file(ProgramFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The oversized file must remain byte for byte as it was written.
  EXPECT_EQ(file.readAll(), huge);
}

TEST_F(Placement, WebAddressComesFromTheMakerKeyWhichReadingNeverCreates) {
  // With no maker file present, the default is used, and reading must not create that file.
  ReadCompanyWebAddress();
  EXPECT_EQ(CompanyWebAddress, DefaultCompanyWebAddress);
  EXPECT_FALSE(QFile::exists(FHome.path() + "/Maltrice.conf"));

  WriteFile(FHome.path() + "/Maltrice.conf", "web=https://example.org/korvex?a=1\n");
  ReadCompanyWebAddress();
  EXPECT_EQ(CompanyWebAddress, "https://example.org/korvex?a=1");
}

TEST_F(Placement, WebAddressThatIsNotTextFallsBackToTheDefault) {
  // Stored as a byte array rather than as text: ReadString throws on it, and ReadCompanyWebAddress
  // falls back to the default instead.
  QSettings(FHome.path() + "/Maltrice.conf", QSettings::IniFormat).setValue("web", QByteArray("https://x/"));
  EXPECT_THROW(TRegistryIniFile("Software\\Maltrice").ReadString("", "web", ""), ERegistryException);
  ReadCompanyWebAddress();
  EXPECT_EQ(CompanyWebAddress, DefaultCompanyWebAddress);
}

} // namespace
