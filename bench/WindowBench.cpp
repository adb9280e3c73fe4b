// What a user waits for in the main window itself, with everything that follows an edit there: the document
// and its recovery journal, the structure check with its marks and folds, and the Sections panel. Opening the
// 100 MB file until it is shown and until the process is idle, keys at its top, middle and end, Replace All
// of about two million hits with its Undo and Redo, and the window resting with the caret on a 16 MiB line
// and typing at the end of a 10 MB one. Each figure has its CPU time beside its wall time; prints figures
// only.
#include "GeneratedIni.h"
#include "ProcessMemory.h"
#include "app/Document.h"
#include "app/DocumentCheck.h"
#include "app/KorvexForm.h"
#include "platform/editor/SynEdit.h"
#include "platform/editor/SynEditSearch.h"
#include "platform/editor/SynEditSearchReplace.h"
#include "platform/forms/DialogProvider.h"
#include "platform/forms/FindDialog.h"
#include "platform/forms/ProgressDialog.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t MiB = std::size_t(1) << 20;
constexpr int KeyRounds = 5;
constexpr int ReplaceRounds = 3;
constexpr double IdleSeconds = 2.0;
constexpr std::string_view MiddleMark = "MiddleMark=qzxvkjw";
// About two million hits in the 100 MB file: the commas between the numbers of its list values.
constexpr std::string_view ReplacedText = ",";
constexpr std::string_view ReplacementText = ";";
constexpr std::string_view BigSwitch = "--big";
constexpr std::string_view LineSwitch = "--line";

// The goals the figures are held against, in ms of CPU time (MB for memory).
constexpr double GoalKeyMs = 16.0;
constexpr double GoalPeakMb = 250.0;
constexpr double GoalReplaceAllMs = 2000.0;
constexpr double GoalUndoMs = 1000.0;
constexpr double GoalProgressGapMs = 500.0;
constexpr double GoalLongLineKeyMs = 50.0;
constexpr double GoalIdleMs = 0.0;

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what);
}

double CpuSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// One figure: wall and CPU time in seconds (or a size in MB, as its wall figure).
struct TRow {
  std::string What;
  double Wall = 0;
  double Cpu = 0;
};

TRow Time(const std::string& what, const std::function<void()>& action) {
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = CpuSeconds();
  action();
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
  return {what, wall.count(), CpuSeconds() - cpuStart};
}

// The round with the median CPU time.
TRow Median(std::vector<TRow> rows) {
  std::sort(rows.begin(), rows.end(), [](const TRow& a, const TRow& b) { return a.Cpu < b.Cpu; });
  return rows[rows.size() / 2];
}

TRow TimeRounds(const std::string& what, int rounds, const std::function<void()>& prepare,
                const std::function<void()>& action) {
  std::vector<TRow> rows;
  for (int round = 0; round < rounds; ++round) {
    prepare();
    rows.push_back(Time(what, action));
  }
  return Median(rows);
}

// Long work's progress as the window shows it, with the longest time the window went without a step (and so
// without a chance to paint or to take a Cancel) noted.
class TTimedProgress : public TProgress {
public:
  TTimedProgress(QWidget* parent, const QString& label, double& longestGap)
      : FDialog(parent, label), FLongestGap(longestGap) {
    FClock.start();
  }
  ~TTimedProgress() override { Note(); }
  bool Step(std::uint64_t done, std::uint64_t total) override {
    Note();
    return FDialog.Step(done, total);
  }
  void Finishing() override { FDialog.Finishing(); }

private:
  void Note() { FLongestGap = std::max(FLongestGap, double(FClock.restart()) / 1e3); }

  TProgressDialog FDialog;
  QElapsedTimer FClock;
  double& FLongestGap;
};

// The window's questions: the benchmark's files ask none.
class TBenchDialogs : public TDialogProvider {
public:
  // The longest stretch of the last long work without a progress step, in seconds.
  double LongestGap = 0;

  TModalAnswer AskYesNoCancel(QWidget*, const std::string& message) override { Unexpected(message); }
  bool AskYesNo(QWidget*, const std::string& message) override { Unexpected(message); }
  TRecoveryAnswer AskRecover(QWidget*, const std::string& message) override { Unexpected(message); }
  std::optional<std::string> OpenFileName(QWidget*, const TFileDialogSetup&) override { Unexpected("Open"); }
  std::optional<std::string> SaveFileName(QWidget*, const TFileDialogSetup&) override { Unexpected("Save"); }
  bool PrinterSetup(QWidget*, QPrinter&) override { Unexpected("Print Setup"); }
  void PrintPreview(QWidget*, QPrinter&, const TPagePainter&, const TPreviewPrint&) override {
    Unexpected("Print Preview");
  }
  void ShowError(QWidget*, const std::string& message) override { Unexpected(message); }
  void ShowMessage(QWidget*, const std::string& message) override { Unexpected(message); }
  std::optional<TColor> SelectColor(QWidget*, TColor) override { Unexpected("Color"); }
  std::optional<int> AskLineNumber(QWidget*, int, int) override { Unexpected("Go to Line"); }
  std::unique_ptr<TProgress> StartProgress(QWidget* parent, const QString& label) override {
    LongestGap = 0;
    return std::make_unique<TTimedProgress>(parent, label, LongestGap);
  }

private:
  [[noreturn]] static void Unexpected(const std::string& what) { Fail("the window asked: " + what); }
};

// The window as a user has it: shown, active, the editor focused.
class TShownWindow {
public:
  TShownWindow() {
    auto dialogs = std::make_unique<TBenchDialogs>();
    FDialogs = dialogs.get();
    FForm = std::make_unique<TKorvexForm>(std::move(dialogs), QStringList{"korvex"});
    FForm->resize(1200, 800);
    FForm->show();
    if (!QTest::qWaitForWindowExposed(FForm.get()))
      Fail("the window was never shown");
    Focus();
  }

  TKorvexForm& Form() { return *FForm; }
  void Focus() {
    FForm->activateWindow();
    if (!QTest::qWaitForWindowActive(FForm.get()))
      Fail("the window never became active");
    FForm->Editor().setFocus();
    QCoreApplication::processEvents();
  }
  TSynEdit& Editor() { return FForm->Editor(); }
  TBenchDialogs& Dialogs() { return *FDialogs; }

  void Paint() {
    Editor().repaint();
    QCoreApplication::processEvents();
  }
  // Until everything an edit or a load set off is done: the check's results, with their marks and folds, and
  // the window's queued work.
  void Settle() {
    while (!FForm->DocumentCheck().Current())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
  }
  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(&Editor(), key, modifiers);
    Paint();
  }
  // A typed key and everything it sets off, the journal's flush included.
  void TypeAndSettle() {
    QTest::keyClick(&Editor(), 'x');
    Paint();
    Settle();
    FForm->Document().FlushJournal();
  }

private:
  TBenchDialogs* FDialogs = nullptr;
  std::unique_ptr<TKorvexForm> FForm;
};

// Where two texts part, for the message of a failed comparison.
std::string Difference(std::string_view expected, std::string_view actual) {
  const auto parted = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  const auto at = static_cast<std::size_t>(parted.first - expected.begin());
  const std::size_t from = at < 40 ? 0 : at - 40;
  return "at byte " + std::to_string(at) + " of " + std::to_string(expected.size()) + "/" +
         std::to_string(actual.size()) + ": expected \"" + std::string(expected.substr(from, 80)) +
         "\", got \"" + std::string(actual.substr(from, 80)) + "\"";
}

void PrintRows(const std::vector<TRow>& rows) {
  for (const TRow& row : rows)
    std::printf("%.6f %.6f %s\n", row.Wall, row.Cpu, row.What.c_str());
  std::fflush(stdout);
}

// The 100 MB file in the window: its open, keys across it with the Sections panel shown, Replace All.
std::vector<TRow> MeasureBig(const std::string& path) {
  TShownWindow window;
  TSynEdit& editor = window.Editor();
  SettleMemory();
  std::vector<TRow> rows;
  const double cpuStart = CpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  rows.push_back(Time("open: shown", [&] {
    window.Form().Document().Open(path);
    window.Paint();
  }));
  window.Settle();
  const std::chrono::duration<double> idle = std::chrono::steady_clock::now() - start;
  rows.push_back({"open: idle (check, marks and folds done)", idle.count(), CpuSeconds() - cpuStart});
  rows.push_back({"open: peak resident memory (MB)", ResidentMb("VmHWM"), 0});
  if (window.Form().DocumentCheck().Check().LastProblems().empty())
    Fail("the check found no problem in " + path);

  window.Form().MenuItem("Sections1")->trigger();
  window.Settle();
  TSynEditSearch engine;
  const auto typed = [&] { window.TypeAndSettle(); };
  const auto top = [&] { window.Press(Qt::Key_Home, Qt::ControlModifier); };
  const auto middle = [&] {
    top();
    if (FindAndReplace(editor, engine, MiddleMark, {}, {}) != 1)
      Fail("no middle mark in " + path);
    window.Press(Qt::Key_Home);
  };
  const auto end = [&] { window.Press(Qt::Key_End, Qt::ControlModifier); };
  rows.push_back(TimeRounds("key at the top (renames a key)", KeyRounds, top, typed));
  rows.push_back(TimeRounds("key in the middle (renames a key)", KeyRounds, middle, typed));
  rows.push_back(TimeRounds("key at the end", KeyRounds, end, typed));

  TReplaceDialog& replace = window.Form().ReplaceDialog();
  QPushButton* replaceAll = replace.findChild<QPushButton*>("ReplaceAllButton");
  std::vector<TRow> replaces, undos, redos, gaps;
  std::size_t hits = 0;
  for (int round = 0; round < ReplaceRounds; ++round) {
    top();
    window.Form().Action("SearchReplace")->trigger();
    replace.SetFindText(ReplacedText);
    replace.SetReplaceText(ReplacementText);
    replace.SetOptions({frDown, frMatchCase});
    const std::string before(editor.TextBytes());
    hits = std::count(before.begin(), before.end(), ReplacedText.front());
    replaces.push_back(Time("Replace All", [&] {
      QTest::mouseClick(replaceAll, Qt::LeftButton);
      window.Paint();
      window.Settle();
    }));
    gaps.push_back({"", window.Dialogs().LongestGap, window.Dialogs().LongestGap});
    const std::string after(editor.TextBytes());
    if (after.find(ReplacedText) != std::string::npos)
      Fail("Replace All left hits behind");
    // The editor's Undo and Redo, which its keys and Edit > Undo run, with everything that follows them.
    replace.hide();
    const auto undo = [&] {
      editor.Undo();
      window.Paint();
      window.Settle();
    };
    undos.push_back(Time("Undo of the Replace All", undo));
    if (editor.TextBytes() != before)
      Fail("Undo did not bring the text back: " + Difference(before, editor.TextBytes()));
    redos.push_back(Time("Redo of the Replace All", [&] {
      editor.Redo();
      window.Paint();
      window.Settle();
    }));
    if (editor.TextBytes() != after)
      Fail("Redo did not replace again: " + Difference(after, editor.TextBytes()));
    undo();
  }
  TRow replaceRow = Median(replaces);
  replaceRow.What = "Replace All of " + std::to_string(hits) + " hits";
  rows.push_back(replaceRow);
  TRow gapRow = Median(gaps);
  gapRow.What = "Replace All: longest stretch without a progress step";
  rows.push_back(gapRow);
  rows.push_back(Median(undos));
  rows.push_back(Median(redos));
  window.Form().Document().Close();
  return rows;
}

// One long line in the window: idle with the caret at its end, and a key there.
std::vector<TRow> MeasureLine(const std::string& path, const std::string& title) {
  TShownWindow window;
  window.Form().Document().Open(path);
  window.Paint();
  window.Settle();
  window.Press(Qt::Key_End, Qt::ControlModifier);
  window.Settle();
  std::vector<TRow> rows;
  rows.push_back(Time(title + ": idle for 2 s, caret at the line end",
                      [] { QTest::qWait(static_cast<int>(IdleSeconds * 1e3)); }));
  rows.push_back(TimeRounds(
      title + ": key at the line end", KeyRounds, [] {}, [&] { window.TypeAndSettle(); }));
  window.Press(Qt::Key_Home);
  window.Settle();
  rows.push_back(Time(title + ": idle for 2 s, caret at the line start",
                      [] { QTest::qWait(static_cast<int>(IdleSeconds * 1e3)); }));
  window.Form().Document().Close();
  return rows;
}

std::vector<TRow> ParseRows(const std::string& output) {
  std::vector<TRow> rows;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream text(line);
    TRow row;
    text >> row.Wall >> row.Cpu;
    std::getline(text >> std::ws, row.What);
    if (!text.eof() && !text)
      Fail("unreadable figures from the window process: " + line);
    rows.push_back(row);
  }
  return rows;
}

// Removes the generated files however the run ends.
class TTempFolder {
public:
  TTempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/window-bench.XXXXXX";
    if (::mkdtemp(path.data()) == nullptr)
      Fail("mkdtemp " + path + ": " + std::strerror(errno));
    FPath = path;
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  ~TTempFolder() {
    std::error_code error;
    std::filesystem::remove_all(FPath, error);
  }
  std::string File(const std::string& name) const { return FPath + "/" + name; }

private:
  std::string FPath;
};

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), std::streamsize(bytes.size()));
  file.close();
  if (!file)
    Fail("cannot write " + path);
}

// One line without any break, as a program that writes its settings minified leaves it.
std::string MakeSingleLine(std::size_t targetBytes) {
  TRandom random;
  std::string text;
  text.reserve(targetBytes + 64);
  while (text.size() < targetBytes) {
    text += 'k' + std::to_string(random.Next(100000));
    text += "=v" + std::to_string(random.Next(1000)) + ';';
  }
  return text;
}

// Each window in a process of its own, with its settings and journals in the benchmark's folder, so that
// the memory figures start from a fresh process and nothing of the user's is read or written.
std::vector<TRow> RunWindowProcess(const TTempFolder& folder, const QStringList& arguments) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* home : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
    environment.insert(home, QString::fromStdString(folder.File(home)));
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(QCoreApplication::applicationFilePath(), arguments);
  if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    Fail("the window process failed: " + arguments.join(' ').toStdString());
  return ParseRows(process.readAllStandardOutput().toStdString());
}

double GoalOf(const std::string& what) {
  if (what.starts_with("key"))
    return GoalKeyMs;
  if (what.find("key at the line end") != std::string::npos)
    return GoalLongLineKeyMs;
  if (what.find("idle for") != std::string::npos)
    return GoalIdleMs;
  if (what.starts_with("Replace All of"))
    return GoalReplaceAllMs;
  if (what.starts_with("Replace All: longest"))
    return GoalProgressGapMs;
  if (what.starts_with("Undo") || what.starts_with("Redo"))
    return GoalUndoMs;
  return -1;
}

void PrintTable(const std::vector<TRow>& rows) {
  std::printf("  %-56s %10s %10s  %s\n", "", "wall ms", "cpu ms", "goal (cpu)");
  for (const TRow& row : rows) {
    if (row.What.find("(MB)") != std::string::npos) {
      std::printf("  %-56s %10.1f %10s  <= %.0f MB: %s\n", row.What.c_str(), row.Wall, "", GoalPeakMb,
                  row.Wall <= GoalPeakMb ? "met" : "MISSED");
      continue;
    }
    const double goal = GoalOf(row.What);
    const double cpu = row.Cpu * 1e3;
    std::printf("  %-56s %10.1f %10.1f", row.What.c_str(), row.Wall * 1e3, cpu);
    if (goal == 0)
      std::printf("  %s", cpu <= 20.0 ? "about none: met" : "MISSED");
    else if (goal > 0)
      std::printf("  <= %.0f ms: %s", goal, cpu <= goal ? "met" : "MISSED");
    std::printf("\n");
  }
}

int RunBenchmark(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const TTempFolder folder;
  const std::string big = folder.File("big.ini");
  {
    std::string text = MakeIniText(100 * MiB, '\n');
    text.insert(text.find('\n', text.size() / 2) + 1, std::string(MiddleMark) + '\n');
    WriteWholeFile(big, text);
  }
  const std::string line16 = folder.File("line16.ini");
  WriteWholeFile(line16, MakeSingleLine(16 * MiB));
  const std::string line10 = folder.File("line10.ini");
  WriteWholeFile(line10, MakeSingleLine(10 * MiB));

  std::printf("The main window (document, journal, check, marks, folds, Sections panel), Qt platform \"%s\"; "
              "keys median of %d, Replace All median of %d\n",
              qgetenv("QT_QPA_PLATFORM").constData(), KeyRounds, ReplaceRounds);
  std::printf("100 MB INI file\n");
  PrintTable(RunWindowProcess(folder, {QString::fromLatin1(BigSwitch), QString::fromStdString(big)}));
  std::printf("Long lines\n");
  PrintTable(RunWindowProcess(folder, {QString::fromLatin1(LineSwitch), QString::fromStdString(line16),
                                       QStringLiteral("16MiB line")}));
  PrintTable(RunWindowProcess(folder, {QString::fromLatin1(LineSwitch), QString::fromStdString(line10),
                                       QStringLiteral("10MB line")}));
  std::printf("A key's row counts the key, its paint, the check's update with its marks and folds, and the "
              "journal's flush.\n");
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  try {
    if (argc == 3 && argv[1] == BigSwitch) {
      QApplication application(argc, argv);
      PrintRows(MeasureBig(argv[2]));
      return 0;
    }
    if (argc == 4 && argv[1] == LineSwitch) {
      QApplication application(argc, argv);
      PrintRows(MeasureLine(argv[2], argv[3]));
      return 0;
    }
    return RunBenchmark(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "window-bench: %s\n", error.what());
    return 1;
  }
}
