// The editor itself, started again and again under a real window manager on its own virtual display: the
// window must come back exactly where and as large as it was left, and a move the user makes must stay.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QRect& r, std::ostream* out) {
  *out << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}
inline void PrintTo(const QSize& s, std::ostream* out) {
  *out << s.width() << 'x' << s.height();
}
QT_END_NAMESPACE

namespace {

// Long enough for the window manager to frame and place the window, and for the editor to correct for the
// frame, also while the rest of the suite runs beside this test.
constexpr unsigned long kSettleMs = 3000;

class WindowManagerPlacement : public testing::Test {
protected:
  void SetUp() override {
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    const QString openbox = QStandardPaths::findExecutable("openbox");
    FXdotool = QStandardPaths::findExecutable("xdotool");
    if (xvfb.isEmpty() || openbox.isEmpty() || FXdotool.isEmpty())
      GTEST_SKIP() << "needs Xvfb, openbox and xdotool";
    ASSERT_TRUE(FHome.isValid());

    // -displayfd: the server picks a free display and tells its number once it accepts clients.
    FServer.start(xvfb, {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    ASSERT_TRUE(FServer.waitForReadyRead(10000)) << "Xvfb did not start";
    FDisplay = ":" + QString::fromLatin1(FServer.readLine()).trimmed();

    const QString ready = FHome.filePath("wm-ready");
    FWindowManager.setProcessEnvironment(Environment());
    FWindowManager.start(openbox, {"--startup", "/usr/bin/touch " + ready});
    for (int wait = 0; wait < 100 && !QFile::exists(ready); ++wait)
      QThread::msleep(100);
    ASSERT_TRUE(QFile::exists(ready)) << "openbox did not start";
  }

  void TearDown() override {
    for (QProcess* process : {&FWindowManager, &FServer}) {
      process->terminate();
      process->waitForFinished(5000);
    }
  }

  QProcessEnvironment Environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", FDisplay);
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("HOME", FHome.path());
    environment.insert("XDG_CONFIG_HOME", FHome.filePath("config"));
    environment.insert("XDG_CACHE_HOME", FHome.filePath("cache"));
    return environment;
  }

  QString Xdotool(const QStringList& arguments) const {
    QProcess tool;
    tool.setProcessEnvironment(Environment());
    tool.start(FXdotool, arguments);
    tool.waitForFinished(10000);
    return QString::fromLatin1(tool.readAllStandardOutput()).trimmed();
  }

  // The window's outer bounds as the window manager shows them.
  QRect Placement() const {
    QSettings settings(FHome.filePath("config/Maltrice/korvex.conf"), QSettings::IniFormat);
    settings.beginGroup("KorvexForm");
    return QRect(settings.value("Left").toInt(), settings.value("Top").toInt(), settings.value("Width").toInt(),
                 settings.value("Height").toInt());
  }
  void StorePlacement(const QRect& bounds) const {
    QDir().mkpath(FHome.filePath("config/Maltrice"));
    QSettings settings(FHome.filePath("config/Maltrice/korvex.conf"), QSettings::IniFormat);
    settings.beginGroup("KorvexForm");
    settings.setValue("Left", bounds.left());
    settings.setValue("Top", bounds.top());
    settings.setValue("Width", bounds.width());
    settings.setValue("Height", bounds.height());
    settings.setValue("WinState", 0);
  }

  // Starts the editor, lets `whileShown` act on its window, then closes it as the user does (Alt+F4 through
  // the window manager), so that it stores its placement.
  void RunEditor(const std::function<void(const QString& window)>& whileShown) {
    QProcess editor;
    editor.setProcessEnvironment(Environment());
    editor.start(KORVEX_PROGRAM, {});
    ASSERT_TRUE(editor.waitForStarted(10000));
    const QString window = Xdotool({"search", "--sync", "--onlyvisible", "--pid", QString::number(editor.processId())})
                               .section('\n', 0, 0);
    ASSERT_FALSE(window.isEmpty()) << "no window shown";
    QThread::msleep(kSettleMs);
    whileShown(window);
    Xdotool({"windowactivate", "--sync", window, "key", "--clearmodifiers", "alt+F4"});
    ASSERT_TRUE(editor.waitForFinished(10000)) << "the editor did not close";
  }

  QTemporaryDir FHome;
  QString FXdotool;
  QString FDisplay;
  QProcess FServer;
  QProcess FWindowManager;
};

TEST_F(WindowManagerPlacement, RestartsKeepTheWindowExactlyWhereTheUserLeftIt) {
  const QRect stored(140, 110, 620, 480);
  StorePlacement(stored);
  for (int run = 1; run <= 3; ++run) {
    RunEditor([](const QString&) {});
    EXPECT_EQ(Placement(), stored) << "run " << run;
  }

  // The user's own move, made after the window is framed, is neither undone nor made to drift.
  QRect moved;
  RunEditor([&](const QString& window) {
    Xdotool({"windowmove", "--sync", window, "300", "200"});
    QThread::msleep(kSettleMs);
  });
  moved = Placement();
  EXPECT_NE(moved.topLeft(), stored.topLeft()) << "the move was undone";
  EXPECT_EQ(moved.size(), stored.size());
  for (int run = 1; run <= 2; ++run) {
    RunEditor([](const QString&) {});
    EXPECT_EQ(Placement(), moved) << "run " << run << " after the move";
  }
}

} // namespace
