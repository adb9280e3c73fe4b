// The editor itself, started again and again under a real window manager on its own virtual display: the
// window must come back exactly where and as large as it was left, at every scale, and a move the user makes
// must stay.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>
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

// Generous: the window manager and the editor share the machine with the rest of the suite.
constexpr int kWaitMs = 30000;

// Polls `condition` until it holds or the limit passes; gives its last answer.
bool WaitUntil(const std::function<bool()>& condition) {
  const QDeadlineTimer deadline(kWaitMs);
  while (!condition()) {
    if (deadline.hasExpired())
      return false;
    QThread::msleep(50);
  }
  return true;
}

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
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(ready); })) << "openbox did not start";
  }

  void TearDown() override {
    for (QProcess* process : {&FWindowManager, &FServer}) {
      process->terminate();
      process->waitForFinished(5000);
    }
  }

  QProcessEnvironment Environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_SCALE_FACTOR", FScale);
    environment.insert("DISPLAY", FDisplay);
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("HOME", FHome.path());
    environment.insert("XDG_CONFIG_HOME", FHome.filePath("config"));
    environment.insert("XDG_CACHE_HOME", FHome.filePath("cache"));
    return environment;
  }

  QString Xdotool(const QStringList& arguments) const { return Tool(FXdotool, arguments); }

  // The window's outer bounds as the window manager shows them.
  QRect Placement() const {
    QSettings settings(FHome.filePath("config/Maltrice/korvex.conf"), QSettings::IniFormat);
    settings.beginGroup("KorvexForm");
    return QRect(settings.value("Left").toInt(), settings.value("Top").toInt(),
                 settings.value("Width").toInt(), settings.value("Height").toInt());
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

  QString Tool(const QString& program, const QStringList& arguments) const {
    QProcess tool;
    tool.setProcessEnvironment(Environment());
    tool.start(program, arguments);
    tool.waitForFinished(10000);
    return QString::fromLatin1(tool.readAllStandardOutput()).trimmed();
  }

  // The window's outer bounds on the screen: the inside as the X server has it, grown by the frame the window
  // manager announces.
  QRect Shown(const QString& window) const {
    QRect inside;
    for (const QString& line : Tool("xwininfo", {"-id", window}).split('\n')) {
      const QString name = line.section(':', 0, 0).trimmed();
      const int value = line.section(':', 1).trimmed().toInt();
      if (name == "Absolute upper-left X")
        inside.moveLeft(value);
      else if (name == "Absolute upper-left Y")
        inside.moveTop(value);
      else if (name == "Width")
        inside.setWidth(value);
      else if (name == "Height")
        inside.setHeight(value);
    }
    const QStringList extents =
        Tool("xprop", {"-id", window, "_NET_FRAME_EXTENTS"}).section('=', 1).split(',');
    if (extents.size() != 4)
      return inside;
    return inside.marginsAdded(
        QMargins(extents[0].toInt(), extents[2].toInt(), extents[1].toInt(), extents[3].toInt()));
  }

  // Within a few screen pixels on every edge at a scale other than 1: a scaled window's frame and inside are
  // whole pixels of Qt's scaled coordinates, which round.
  int Slack() const { return FScale == "1" ? 0 : 2; }
  bool ShownAt(const QRect& shown, const QRect& expected) const {
    const int slack = Slack();
    return std::abs(shown.left() - expected.left()) <= slack &&
           std::abs(shown.top() - expected.top()) <= slack &&
           std::abs(shown.right() - expected.right()) <= slack &&
           std::abs(shown.bottom() - expected.bottom()) <= slack;
  }

  // Starts the editor and waits until its window is shown at `expected`; lets `whileShown` act on the window,
  // then closes it as the user does (Alt+F4 through the window manager), so that it stores its placement.
  void RunEditor(const QRect& expected, const std::function<void(const QString& window)>& whileShown) {
    RunEditorUntil([&](const QRect& shown) { return ShownAt(shown, expected); }, whileShown);
  }

  // RunEditor for a window whose place only `placed` can tell.
  void RunEditorUntil(const std::function<bool(const QRect& shown)>& placed,
                      const std::function<void(const QString& window)>& whileShown) {
    QProcess editor;
    editor.setProcessEnvironment(Environment());
    editor.start(KORVEX_PROGRAM, {});
    ASSERT_TRUE(editor.waitForStarted(10000));
    const QString window =
        Xdotool({"search", "--sync", "--onlyvisible", "--pid", QString::number(editor.processId())})
            .section('\n', 0, 0);
    ASSERT_FALSE(window.isEmpty()) << "no window shown";
    // Placed once the window manager has framed it and the editor has set itself right for the frame.
    EXPECT_TRUE(WaitUntil([&] { return placed(Shown(window)); }))
        << "shown at " << testing::PrintToString(Shown(window)) << " at scale " << FScale.toStdString();
    whileShown(window);
    Xdotool({"windowactivate", "--sync", window, "key", "--clearmodifiers", "alt+F4"});
    ASSERT_TRUE(editor.waitForFinished(10000)) << "the editor did not close";
  }

  QTemporaryDir FHome;
  QString FXdotool;
  QString FDisplay;
  QString FScale = "1";
  QProcess FServer;
  QProcess FWindowManager;
};

TEST_F(WindowManagerPlacement, RestartsKeepTheWindowExactlyWhereTheUserLeftIt) {
  const QRect stored(140, 110, 620, 480);
  StorePlacement(stored);
  for (int run = 1; run <= 3; ++run) {
    RunEditor(stored, [](const QString&) {});
    EXPECT_EQ(Placement(), stored) << "run " << run;
  }

  // The user's own move, made after the window is framed, is neither undone nor made to drift. The editor
  // reads the move before the key that closes it: the X server reports events in the order they happen.
  RunEditor(stored, [&](const QString& window) { Xdotool({"windowmove", "--sync", window, "300", "200"}); });
  const QRect moved = Placement();
  EXPECT_NE(moved.topLeft(), stored.topLeft()) << "the move was undone";
  EXPECT_EQ(moved.size(), stored.size());
  for (int run = 1; run <= 2; ++run) {
    RunEditor(moved, [](const QString&) {});
    EXPECT_EQ(Placement(), moved) << "run " << run << " after the move";
  }
}

// The same window, in the screen's own pixels, at every scale the desktop may set; a stored window larger
// than the screen or off every screen starts on it and within it.
TEST_F(WindowManagerPlacement, TheSameWindowComesBackAtEveryScale) {
  const QRect screen(0, 0, 1280, 1024);
  for (const char* scale : {"1", "1.5", "2"}) {
    FScale = scale;
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    const QRect stored(140, 110, 620, 480);
    StorePlacement(stored);
    for (int run = 1; run <= 2; ++run) {
      RunEditor(stored, [](const QString&) {});
      EXPECT_EQ(Placement(), stored) << "run " << run;
    }

    const auto onTheScreen = [&](const QRect& bounds) {
      return screen.intersects(bounds) && bounds.width() <= screen.width() + Slack() &&
             bounds.height() <= screen.height() + Slack();
    };
    StorePlacement(QRect(-300, 5000, 3000, 2500));
    RunEditorUntil(onTheScreen, [](const QString&) {});
    EXPECT_TRUE(onTheScreen(Placement())) << testing::PrintToString(Placement());
  }
}

// With nothing stored, the first window takes about two thirds of the screen, in its middle, at every scale.
TEST_F(WindowManagerPlacement, FirstWindowTakesTwoThirdsOfTheScreenInItsMiddle) {
  const QRect screen(0, 0, 1280, 1024);
  // The frame the window manager adds, and a scaled window's rounding.
  constexpr int kFrameSlack = 40;
  const auto twoThirdsInTheMiddle = [&](const QRect& bounds) {
    return std::abs(bounds.width() - screen.width() * 2 / 3) <= kFrameSlack &&
           std::abs(bounds.height() - screen.height() * 2 / 3) <= kFrameSlack &&
           (bounds.center() - screen.center()).manhattanLength() <= kFrameSlack;
  };
  for (const char* scale : {"1", "1.5", "2"}) {
    FScale = scale;
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    QDir(FHome.filePath("config")).removeRecursively();
    RunEditorUntil(twoThirdsInTheMiddle, [](const QString&) {});
    EXPECT_TRUE(twoThirdsInTheMiddle(Placement())) << testing::PrintToString(Placement());
  }
}

} // namespace
