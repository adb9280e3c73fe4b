// How long big documents take to load, show, scroll and save, and how much memory they hold, through the line
// list alone and through the shown editor, each against a plain read() or write() of the same bytes.
// Prints figures only; the goals are printed beside them for comparison.
#include "GeneratedIni.h"
#include "ProcessMemory.h"
#include "app/Document.h"
#include "app/DocumentCheck.h"
#include "highlight/IniCheck.h"
#include "highlight/KorvexStyles.h"
#include "highlight/SynHighlighterIni.h"
#include "platform/core/FileStream.h"
#include "platform/editor/DocumentText.h"
#include "platform/editor/SynEdit.h"
#include "platform/editor/SynEditSearch.h"
#include "platform/editor/SynEditSearchReplace.h"
#include "platform/forms/DialogProvider.h"
#include "util/RecoveryJournal.h"

#include <QAccessible>
#include <QApplication>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t MiB = size_t(1) << 20;
// Disk flushes on a shared machine vary a lot from one call to the next: the median of several rounds.
constexpr int FileRounds = 5;
constexpr int EditorRounds = 3;
constexpr int EditorWidth = 1000;
constexpr int EditorHeight = 700;
// Keys typed after the first one in each round.
constexpr int TypedKeys = 15;
// The editor runs in a process of its own per file, so that each file's memory is measured from a fresh
// empty editor, without what an earlier file left in the heap or in the editor's caches.
constexpr std::string_view EditorSwitch = "--editor";
// The same for the caret placed across the big file (with the screen-reader bridge off or on) and along the
// long line.
constexpr std::string_view PlacesSwitch = "--places";
constexpr std::string_view LinePlacesSwitch = "--line-places";
// The placement process's mode that times keys with the structure check following them.
constexpr std::string_view CheckedPlaces = "check";
// The same with the document's recovery journal recording the keys and flushing them.
constexpr std::string_view RecoverySwitch = "--recovery-places";
// How long after a key the window flushes the journal, at the latest; the user is idle meanwhile.
constexpr std::chrono::seconds JournalFlushDelay{1};
// Rounds of each timed move or key at one place; the median is printed.
constexpr int PlaceRounds = 5;
// Lines that only a Find reaches: one in the middle of the big file, one near its end.
constexpr std::string_view MiddleMark = "MiddleMark=qzxvkjw";
constexpr std::string_view EndMark = "EndMark=wjkvxzq";

// The goals the figures are held against: what makes a big configuration dump open and edit without a wait.
constexpr double GoalEmptyMb = 40.0;
constexpr double GoalBigShownMs = 600.0;
constexpr double GoalBigPeakMb = 250.0;
constexpr double GoalKeyMs = 16.0;
constexpr double GoalSavePerWrite = 1.5;
constexpr double GoalLongLineShownMs = 750.0;
constexpr double GoalLongLineKeyMs = 50.0;
constexpr double GoalPageMs = 16.0;
constexpr double GoalAccessiblePageMs = 50.0;
constexpr std::string_view BigTitle = "100MB LF";
constexpr std::string_view LongLineTitle = "10MB 1 line";
constexpr std::string_view Utf8Title = "100MB UTF-8";

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what);
}

void CheckSystemCall(bool succeeded, const std::string& what) {
  if (!succeeded)
    Fail(what + ": " + std::strerror(errno));
}

double Seconds(const std::function<void()>& action) {
  const auto start = std::chrono::steady_clock::now();
  action();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return elapsed.count();
}

// CPU time of the whole process, every thread: on a shared machine wall time also counts the other programs'
// turns, CPU time only this one's work.
double ProcessCpuSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Wall time of `action`, with its CPU time added to `cpu`.
double Seconds(const std::function<void()>& action, std::vector<double>& cpu) {
  const double cpuStart = ProcessCpuSeconds();
  const double wall = Seconds(action);
  cpu.push_back(ProcessCpuSeconds() - cpuStart);
  return wall;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Ms(double seconds) {
  return seconds * 1e3;
}

double MegaBytes(size_t bytes) {
  return double(bytes) / double(MiB);
}

// The same lines with about every other break written as CR LF.
std::string MixBreaks(const std::string& lfText) {
  TRandom random;
  std::string text;
  text.reserve(lfText.size() + lfText.size() / 32);
  for (char c : lfText) {
    if (c == '\n' && random.Next(2) == 0)
      text += '\r';
    text += c;
  }
  return text;
}

// One line without any break, as a program that writes its settings minified leaves it.
std::string MakeSingleLine(size_t targetBytes) {
  TRandom random;
  std::string text;
  text.reserve(targetBytes + 64);
  while (text.size() < targetBytes) {
    text += 'k' + std::to_string(random.Next(100000));
    text += "=v" + std::to_string(random.Next(1000)) + ';';
  }
  return text;
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), std::streamsize(bytes.size()));
  file.close();
  if (!file)
    Fail("cannot write " + path);
}

size_t FileSize(const std::string& path) {
  struct stat info {};
  CheckSystemCall(::stat(path.c_str(), &info) == 0, "stat " + path);
  return size_t(info.st_size);
}

// read() into a fresh buffer, as a program that only wants the bytes would do it.
double PlainRead(const std::string& path) {
  return Seconds([&] {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    CheckSystemCall(fd >= 0, "open " + path);
    struct stat info {};
    CheckSystemCall(::fstat(fd, &info) == 0, "fstat " + path);
    const size_t size = size_t(info.st_size);
    const std::unique_ptr<char[]> buffer(new char[size]);
    for (size_t filled = 0; filled < size;) {
      const ssize_t count = ::read(fd, buffer.get() + filled, size - filled);
      CheckSystemCall(count > 0 || (count < 0 && errno == EINTR), "read " + path);
      filled += count > 0 ? size_t(count) : 0;
    }
    ::close(fd);
  });
}

// write() over an existing file, so that this and the safe save both free the old file's blocks.
double PlainWrite(const std::string& path, std::string_view bytes, bool sync) {
  return Seconds([&] {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    CheckSystemCall(fd >= 0, "open " + path);
    for (std::string_view rest = bytes; !rest.empty();) {
      const ssize_t count = ::write(fd, rest.data(), rest.size());
      CheckSystemCall(count > 0 || (count < 0 && errno == EINTR), "write " + path);
      rest.remove_prefix(count > 0 ? size_t(count) : 0);
    }
    CheckSystemCall(!sync || ::fdatasync(fd) == 0, "fdatasync " + path);
    CheckSystemCall(::close(fd) == 0, "close " + path);
  });
}

// Untimed: what an unsynced write left dirty must not be flushed inside the next timed call.
void FlushFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  CheckSystemCall(fd >= 0 && ::fdatasync(fd) == 0, "flush " + path);
  ::close(fd);
}

// Memory touched for the first time since the process started, in MB: each such page costs a fault, which
// on some virtual machines costs more than copying the page.
double FreshMb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_minflt) * double(::sysconf(_SC_PAGESIZE)) / double(MiB);
}

// How fast this machine fills memory it touches for the first time, and copies memory already touched: the
// two figures that bound loading and saving big documents.
void PrintMemorySpeed() {
  constexpr size_t size = 100 * MiB;
  char* first = static_cast<char*>(std::malloc(size));
  char* second = static_cast<char*>(std::malloc(size));
  if (first == nullptr || second == nullptr)
    Fail("out of memory");
  const double fresh = Seconds([&] { std::memset(first, 1, size); });
  std::memset(second, 2, size);
  const double copy = Seconds([&] { std::memcpy(second, first, size); });
  const volatile char sink = second[size / 2];
  (void)sink;
  std::free(first);
  std::free(second);
  std::printf("This machine: first touch of fresh memory %.0f MB/s, copy of touched memory %.0f MB/s\n",
              MegaBytes(size) / fresh, MegaBytes(size) / copy);
}

struct TEditorFigures {
  std::string Platform;
  // LoadFromFile; the first paint; Ctrl+End with its paint; one caret step there with its paint;
  // SaveToFile.
  double Load = 0;
  double Paint = 0;
  double End = 0;
  double Step = 0;
  double Save = 0;
  // CPU time of the same load with its first paint, first key and save.
  double ShownCpu = 0;
  double FirstKeyCpu = 0;
  double SaveCpu = 0;
  // The first key typed at the caret after the load, with its paint; the keys typed after it, each with its
  // paint: their median and slowest.
  double FirstKey = 0;
  double Key = 0;
  double SlowestKey = 0;
  // Memory touched for the first time by load with first paint, and by save.
  double ShownFreshMb = 0;
  double SaveFreshMb = 0;
  // The empty editor's resident memory once shown, and its peak since the process started.
  double RssEmpty = 0;
  double PeakEmpty = 0;
  // With the file open and painted, and the peak on the way there.
  double RssOpen = 0;
  double PeakOpen = 0;
};

struct TDocumentFile {
  std::string Title;
  std::string Path;
  std::string SavedPath; // saves go beside the source, so every round loads the same bytes
  size_t Size = 0;
  size_t Lines = 0;
  size_t SavedSize = 0; // the decoded text, which is also what a save writes
  double Read = 0;
  double Write = 0;
  double WriteSync = 0;
  // Line list: ReadFileBytes, then DecodeDocument; the break check, then SaveFileAtomically.
  double ListRead = 0;
  double ListDecode = 0;
  double ListCheck = 0;
  double ListSave = 0;
  // The structure check: every line classified and the problems worked out from the classified lines, the
  // update after one line in the middle became a header and after a key typed in a value; the problems found.
  double CheckFirst = 0;
  double CheckEdit = 0;
  double CheckKey = 0;
  size_t CheckProblemCount = 0;
  TEditorFigures Editor;
};

void MeasurePlainAndLineList(TDocumentFile& file) {
  std::vector<double> reads, writes, syncedWrites, listReads, listDecodes, listChecks, listSaves;
  for (int round = 0; round < FileRounds; ++round) {
    reads.push_back(PlainRead(file.Path));

    std::string bytes;
    listReads.push_back(Seconds([&] { bytes = ReadFileBytes(file.Path); }));
    TDocumentText document;
    listDecodes.push_back(Seconds([&] { document = DecodeDocument(std::move(bytes)); }));

    // A save checks the breaks first and rebreaks only text that holds others; decoded text never does.
    bool onlyBreak = false;
    listChecks.push_back(Seconds([&] { onlyBreak = HasOnlyLineBreak(document.Text, document.LineBreak); }));
    if (!onlyBreak)
      Fail("the decoded " + file.Title + " holds other breaks than its own");
    const std::string_view saved = document.Text;
    file.SavedSize = saved.size();

    writes.push_back(PlainWrite(file.SavedPath, saved, false));
    FlushFile(file.SavedPath);
    syncedWrites.push_back(PlainWrite(file.SavedPath, saved, true));
    listSaves.push_back(Seconds([&] { SaveFileAtomically(file.SavedPath, saved); }));
  }
  file.Read = Median(reads);
  file.Write = Median(writes);
  file.WriteSync = Median(syncedWrites);
  file.ListRead = Median(listReads);
  file.ListDecode = Median(listDecodes);
  file.ListCheck = Median(listChecks);
  file.ListSave = Median(listSaves);
}

void MeasureCheck(TDocumentFile& file) {
  const std::string bytes = ReadFileBytes(file.Path);
  std::vector<std::string_view> lines = SplitDocumentLines(bytes);
  TIniCheck check([&lines](size_t index) { return lines[index]; });
  // A header put in place of a line in the middle changes the records; a character typed at the end of a key
  // line's value leaves them as they were.
  const size_t middle = lines.size() / 2;
  size_t keyLine = middle;
  while (keyLine + 1 < lines.size() && ClassifyIniLine(lines[keyLine]).Kind != TIniLineKind::Key)
    ++keyLine;
  const std::string typed = std::string(lines[keyLine]) + '9';
  std::vector<double> firsts, edits, keys;
  for (int round = 0; round < FileRounds; ++round) {
    firsts.push_back(Seconds([&] {
      check.Reset(lines.size());
      file.CheckProblemCount = check.Problems().size();
    }));
    const struct {
      size_t Line;
      std::string_view Text;
      std::vector<double>* Times;
    } changes[] = {{middle, "[Window]", &edits}, {keyLine, typed, &keys}};
    for (const auto& change : changes) {
      const std::string_view before = lines[change.Line];
      lines[change.Line] = change.Text;
      change.Times->push_back(Seconds([&] {
        check.ReplaceLines(change.Line, 1, 1);
        check.Problems();
      }));
      lines[change.Line] = before;
      check.ReplaceLines(change.Line, 1, 1);
      check.Problems();
    }
  }
  file.CheckFirst = Median(firsts);
  file.CheckEdit = Median(edits);
  file.CheckKey = Median(keys);
}

void PrintCheckTable(const std::vector<TDocumentFile>& files) {
  std::printf("\nStructure check of the line list: ms, median of %d rounds\n", FileRounds);
  std::printf("%-12s %8s | %8s | %8s %8s %8s\n", "file", "lines", "first", "header", "key", "found");
  for (const TDocumentFile& file : files) {
    std::printf("%-12s %8zu | %8.1f | %8.1f %8.3f %8zu\n", file.Title.c_str(), file.Lines,
                Ms(file.CheckFirst), Ms(file.CheckEdit), Ms(file.CheckKey), file.CheckProblemCount);
  }
  std::printf("first = every line read, classified and kept as 8 bytes, and the problems worked out from "
              "those; header = a header\nput in place of a line in the middle, then the problems; key = a "
              "character typed at the end of a key line's\nvalue, then the problems\n");
}

// Counts the paints of the editor's text area, to show that the timed paints really drew.
class TPaintCounter : public QObject {
public:
  int Count = 0;

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint)
      ++Count;
    return false;
  }
};

// Paints the editor's view now and lets it finish whatever the paint asked for.
void PaintNow(TSynEdit& editor) {
  editor.repaint();
  QCoreApplication::processEvents();
}

// A real key press and release sent to the shown editor, as the window system delivers them, and the paint
// that shows the typed character.
void TypeKey(TSynEdit& editor) {
  QTest::keyClick(&editor, 'x');
  PaintNow(editor);
}

// The editor as the window shows it: with the INI highlighter, at the benchmark's size, on screen.
class TShownEditor {
public:
  TShownEditor() {
    ApplyKorvexStyles(FHighlighter);
    FEditor.SetHighlighter(&FHighlighter);
    FEditor.resize(EditorWidth, EditorHeight);
    FEditor.show();
    if (!QTest::qWaitForWindowExposed(&FEditor))
      Fail("the editor window was never shown");
  }
  TShownEditor(const TShownEditor&) = delete;
  TShownEditor& operator=(const TShownEditor&) = delete;
  ~TShownEditor() { FEditor.SetHighlighter(nullptr); }

  TSynEdit& Editor() { return FEditor; }

private:
  TSynIniSyn FHighlighter;
  TSynEdit FEditor;
};

TEditorFigures MeasureEditor(const std::string& path, const std::string& savedPath, size_t textLength) {
  TEditorFigures figures;
  figures.Platform = QGuiApplication::platformName().toStdString();
  TShownEditor shown;
  TSynEdit& editor = shown.Editor();
  TPaintCounter paints;
  editor.Viewport()->installEventFilter(&paints);
  PaintNow(editor);
  figures.PeakEmpty = ResidentMb("VmHWM");

  std::vector<double> loads, paintTimes, ends, steps, saves, firstKeys, keys;
  std::vector<double> shownCpu, firstKeyCpu, saveCpu;
  for (int round = 0; round < EditorRounds; ++round) {
    editor.ClearAll(TTextEncoding::Utf8);
    PaintNow(editor);
    SettleMemory();
    const double rssBefore = ResidentMb("VmRSS");
    const double freshBefore = FreshMb();

    const double loadCpuStart = ProcessCpuSeconds();
    loads.push_back(Seconds([&] { editor.Lines().LoadFromFile(path); }));
    const int paintsBefore = paints.Count;
    paintTimes.push_back(Seconds([&] { PaintNow(editor); }));
    shownCpu.push_back(ProcessCpuSeconds() - loadCpuStart);
    if (paints.Count == paintsBefore)
      Fail("the editor did not paint after loading " + path);
    const long typedAt = editor.Caret();
    firstKeys.push_back(Seconds([&] { TypeKey(editor); }, firstKeyCpu));
    for (int key = 0; key < TypedKeys; ++key)
      keys.push_back(Seconds([&] { TypeKey(editor); }));
    editor.DeleteDirectlyForTest(typedAt, static_cast<long>(TypedKeys + 1));
    if (round == 0) {
      figures.RssEmpty = rssBefore;
      figures.RssOpen = ResidentMb("VmRSS");
      figures.PeakOpen = ResidentMb("VmHWM");
      figures.ShownFreshMb = FreshMb() - freshBefore;
    }

    ends.push_back(Seconds([&] {
      editor.ProcessCommand({TSynEditorCommand::EditorBottom});
      PaintNow(editor);
    }));
    steps.push_back(Seconds([&] {
      editor.ProcessCommand({TSynEditorCommand::Left});
      PaintNow(editor);
    }));

    const double freshBeforeSave = FreshMb();
    saves.push_back(Seconds([&] { editor.Lines().SaveToFile(savedPath); }, saveCpu));
    if (round == 0)
      figures.SaveFreshMb = FreshMb() - freshBeforeSave;
    if (FileSize(savedPath) != textLength)
      Fail("the editor saved " + path + " with a different size than the line list");
    // Last: the code-page copy of an 8-bit text that this makes stays until the next change, and would count
    // in the memory figures.
    if (editor.TextBytes().size() != textLength)
      Fail("the editor holds a different text than the line list for " + path);
  }
  figures.Load = Median(loads);
  figures.Paint = Median(paintTimes);
  figures.End = Median(ends);
  figures.Step = Median(steps);
  figures.Save = Median(saves);
  figures.ShownCpu = Median(shownCpu);
  figures.FirstKeyCpu = Median(firstKeyCpu);
  figures.SaveCpu = Median(saveCpu);
  figures.FirstKey = Median(firstKeys);
  figures.Key = Median(keys);
  figures.SlowestKey = *std::max_element(keys.begin(), keys.end());
  return figures;
}

std::string FormatFigures(const TEditorFigures& figures) {
  std::ostringstream text;
  text << figures.Platform;
  for (double value : {figures.Load, figures.Paint, figures.End, figures.Step, figures.Save, figures.ShownCpu,
                       figures.FirstKeyCpu, figures.SaveCpu, figures.ShownFreshMb, figures.SaveFreshMb,
                       figures.RssEmpty, figures.PeakEmpty, figures.RssOpen, figures.PeakOpen,
                       figures.FirstKey, figures.Key, figures.SlowestKey})
    text << ' ' << value;
  return text.str();
}

TEditorFigures ParseFigures(const std::string& line) {
  TEditorFigures figures;
  std::istringstream text(line);
  text >> figures.Platform;
  for (double* value : {&figures.Load, &figures.Paint, &figures.End, &figures.Step, &figures.Save,
                        &figures.ShownCpu, &figures.FirstKeyCpu, &figures.SaveCpu, &figures.ShownFreshMb,
                        &figures.SaveFreshMb, &figures.RssEmpty, &figures.PeakEmpty, &figures.RssOpen,
                        &figures.PeakOpen, &figures.FirstKey, &figures.Key, &figures.SlowestKey})
    text >> *value;
  if (!text)
    Fail("unreadable figures from the editor process: " + line);
  return figures;
}

// Without a display the editor is drawn offscreen; under X (Xvfb) or Wayland it is drawn there.
void ChooseOffscreenWithoutDisplay() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

// A figure of the placement runs: the median wall and CPU time of one move, find or key, in seconds.
struct TPlaceRow {
  std::string What;
  double Wall = 0;
  double Cpu = 0;
};

// `action` timed PlaceRounds times, `prepare` untimed before each.
TPlaceRow TimePlace(const std::string& what, const std::function<void()>& prepare,
                    const std::function<void()>& action) {
  std::vector<double> walls, cpus;
  for (int round = 0; round < PlaceRounds; ++round) {
    prepare();
    walls.push_back(Seconds(action, cpus));
  }
  return {what, Median(walls), Median(cpus)};
}

// A key pressed and released on the shown editor, and the paint that shows what it did.
std::function<void()> Press(TSynEdit& editor, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  return [&editor, key, modifiers] {
    QTest::keyClick(&editor, key, modifiers);
    PaintNow(editor);
  };
}

void Nothing() {
}

// The caret placed across the big file, by Ctrl+End, by paging and by Find Next from the top, and a key typed
// at each place.
std::vector<TPlaceRow> MeasureBigPlaces(const std::string& path) {
  TShownEditor shown;
  TSynEdit& editor = shown.Editor();
  editor.Lines().LoadFromFile(path);
  PaintNow(editor);
  TSynEditSearch engine;
  const auto type = [&] { TypeKey(editor); };
  const auto find = [&](std::string_view mark) {
    return [&editor, &engine, mark] {
      if (FindAndReplace(editor, engine, mark, {}, {}) != 1)
        Fail("Find Next did not find " + std::string(mark));
      PaintNow(editor);
    };
  };
  const std::function<void()> top = Press(editor, Qt::Key_Home, Qt::ControlModifier);
  return {
      TimePlace("key at the top", Nothing, type),
      TimePlace("Ctrl+End", top, Press(editor, Qt::Key_End, Qt::ControlModifier)),
      TimePlace("key at the end, placed by Ctrl+End", Nothing, type),
      TimePlace("Page Up near the end", Nothing, Press(editor, Qt::Key_PageUp)),
      TimePlace("Page Down near the end", Nothing, Press(editor, Qt::Key_PageDown)),
      TimePlace("Find Next from the top to the middle", top, find(MiddleMark)),
      TimePlace("key in the middle, placed by a Find", Nothing, type),
      TimePlace("Find Next from the top to the end", top, find(EndMark)),
      TimePlace("key at the end, placed by a Find", Nothing, type),
  };
}

// The structure check of the window's Sections panel on the big file: its first results after the load, the
// longest the event loop was held meanwhile, and a key at the top, in the middle and at the end with the
// check following it. A key that renames a key starts a new pass of the check; the others do not.
std::vector<TPlaceRow> MeasureCheckedKeys(const std::string& path) {
  TShownEditor shown;
  TSynEdit& editor = shown.Editor();
  TDocumentCheck check(editor);
  editor.Lines().LoadFromFile(path);
  PaintNow(editor);
  std::vector<double> holds, holdCpus;
  const auto results = [&] {
    while (!check.Current())
      holds.push_back(
          Seconds([] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }, holdCpus));
  };
  std::vector<double> firstCpu;
  const double firstWall = Seconds(results, firstCpu);
  if (check.Check().LastProblems().empty())
    Fail("the check found no problem in " + path);
  // A wait for events holds nothing: the longest hold is the most CPU time one return to the loop took.
  const auto longest = std::max_element(holdCpus.begin(), holdCpus.end());
  std::vector<TPlaceRow> rows{
      {"check: results after the load", firstWall, firstCpu.front()},
      {"check: longest hold of the event loop", holds[size_t(longest - holdCpus.begin())], *longest},
  };
  TSynEditSearch engine;
  const auto type = [&] { TypeKey(editor); };
  const auto typeAndCheck = [&] {
    TypeKey(editor);
    results();
  };
  // The caret at the start of the middle's marked key: each key there renames it.
  const auto middleName = [&] {
    FindAndReplace(editor, engine, MiddleMark, {}, {});
    QTest::keyClick(&editor, Qt::Key_Home);
    PaintNow(editor);
  };
  rows.push_back(TimePlace("key at the top", Nothing, type));
  rows.push_back(TimePlace("key renaming a key in the middle", middleName, type));
  rows.push_back(TimePlace("the same, then the check's results", middleName, typeAndCheck));
  rows.push_back(
      TimePlace("key at the end, placed by Ctrl+End", Press(editor, Qt::Key_End, Qt::ControlModifier), type));
  return rows;
}

// CPU time the process spends in `seconds` of waiting for events, with nothing happening.
double IdleCpu(double seconds) {
  const double cpuStart = ProcessCpuSeconds();
  QTest::qWait(static_cast<int>(seconds * 1e3));
  return ProcessCpuSeconds() - cpuStart;
}

// Typing at both ends of the long line; End with its paint; the idle editor with the caret at the end.
std::vector<TPlaceRow> MeasureLinePlaces(const std::string& path) {
  TShownEditor shown;
  TSynEdit& editor = shown.Editor();
  editor.Lines().LoadFromFile(path);
  PaintNow(editor);
  const auto type = [&] { TypeKey(editor); };
  std::vector<TPlaceRow> rows{
      TimePlace("key at the line start", Nothing, type),
      TimePlace("End", Press(editor, Qt::Key_Home), Press(editor, Qt::Key_End)),
      TimePlace("key at the line end", Nothing, type),
  };
  constexpr double idleSeconds = 1.0;
  rows.push_back({"one second idle at the line end", idleSeconds, IdleCpu(idleSeconds)});
  return rows;
}

// The document's questions: the benchmark's file asks none, and its journals are in a folder of their own.
class TNoDialogs : public TDialogProvider {
public:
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
  std::unique_ptr<TProgress> StartProgress(QWidget*, const QString&) override { return nullptr; }

private:
  [[noreturn]] static void Unexpected(const std::string& what) { Fail("the document asked: " + what); }
};

// Keys typed across the big file while its recovery journal records them, and the journal's flush that
// follows each, a second later as the window's timer does it; the first key and flush after a load as well,
// when the journal also needs the loaded file's checksum.
std::vector<TPlaceRow> MeasureRecoveryPlaces(const std::string& path) {
  TShownEditor shown;
  TSynEdit& editor = shown.Editor();
  TNoDialogs dialogs;
  TDocument document(editor, dialogs, editor);
  const auto load = [&] {
    document.Start(path);
    PaintNow(editor);
  };
  load();
  TSynEditSearch engine;
  const auto type = [&] { TypeKey(editor); };
  const auto typeAndIdle = [&] {
    TypeKey(editor);
    std::this_thread::sleep_for(JournalFlushDelay);
  };
  const auto flush = [&] { document.FlushJournal(); };
  const std::function<void()> top = Press(editor, Qt::Key_Home, Qt::ControlModifier);
  const std::function<void()> end = Press(editor, Qt::Key_End, Qt::ControlModifier);
  const auto middle = [&] {
    top();
    if (FindAndReplace(editor, engine, MiddleMark, {}, {}) != 1)
      Fail("Find Next did not find " + std::string(MiddleMark));
    // The key goes after the mark rather than over it, so that the next round finds it again.
    Press(editor, Qt::Key_Right)();
  };
  std::vector<TPlaceRow> rows{
      TimePlace("first key after the load", load, type),
      TimePlace(
          "its flush, the journal's first", [&] { load(), typeAndIdle(); }, flush),
      TimePlace("key at the top", top, type),
      TimePlace("flush after a key at the top", typeAndIdle, flush),
      TimePlace("key in the middle", middle, type),
      TimePlace("flush after a key in the middle", typeAndIdle, flush),
      TimePlace("key at the end", end, type),
      TimePlace("flush after a key at the end", typeAndIdle, flush),
  };
  // What the first flush cost when it read the file again for its checksum.
  rows.push_back(TimePlace("checksum of the whole file", Nothing, [&] {
    if (!FileChecksum(path))
      Fail("no checksum of " + path);
  }));
  document.Close();
  return rows;
}

void PrintPlaceRows(const std::vector<TPlaceRow>& rows) {
  for (const TPlaceRow& row : rows)
    std::printf("%.6f %.6f %s\n", row.Wall, row.Cpu, row.What.c_str());
}

std::vector<TPlaceRow> ParsePlaceRows(const std::string& output) {
  std::vector<TPlaceRow> rows;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream text(line);
    TPlaceRow row;
    text >> row.Wall >> row.Cpu;
    std::getline(text >> std::ws, row.What);
    if (!text.eof() && !text)
      Fail("unreadable figures from the placement process: " + line);
    rows.push_back(row);
  }
  return rows;
}

// The placement process: `--places <document> <0|1|check>` (the screen-reader bridge off or on, or keys with
// the structure check following them), `--line-places <document>` or `--recovery-places <document>`; prints
// one row a line.
int RunPlacesProcess(int argc, char** argv) {
  const bool bigFile = argv[1] == PlacesSwitch;
  if (argc != (bigFile ? 4 : 3))
    Fail("usage: document-bench --places <document> <0|1|check> | --line-places <document> | "
         "--recovery-places <document>");
  QApplication application(argc, argv);
  if (bigFile && std::string_view(argv[3]) == CheckedPlaces) {
    PrintPlaceRows(MeasureCheckedKeys(argv[2]));
    return 0;
  }
  if (bigFile && std::string_view(argv[3]) == "1") {
    QAccessible::setActive(true);
    // No rows: the parent prints the column as not measured.
    if (!QAccessible::isActive())
      return 0;
  }
  if (argv[1] == RecoverySwitch)
    PrintPlaceRows(MeasureRecoveryPlaces(argv[2]));
  else
    PrintPlaceRows(bigFile ? MeasureBigPlaces(argv[2]) : MeasureLinePlaces(argv[2]));
  return 0;
}

// The editor process: `--editor <document> <saved copy> <text length>`; prints its figures on one line.
int RunEditorProcess(int argc, char** argv) {
  if (argc != 5)
    Fail("usage: document-bench --editor <document> <saved copy> <text length>");
  QApplication application(argc, argv);
  std::printf("%s\n", FormatFigures(MeasureEditor(argv[2], argv[3], std::stoull(argv[4]))).c_str());
  return 0;
}

TEditorFigures MeasureEditorInOwnProcess(const TDocumentFile& file) {
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(EditorSwitch), QString::fromStdString(file.Path),
                 QString::fromStdString(file.SavedPath), QString::number(file.SavedSize)});
  if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    Fail("the editor process failed on " + file.Title);
  return ParseFigures(process.readAllStandardOutput().trimmed().toStdString());
}

const TDocumentFile* FindFile(const std::vector<TDocumentFile>& files, std::string_view title) {
  for (const TDocumentFile& file : files) {
    if (file.Title == title)
      return &file;
  }
  return nullptr;
}

void PrintLineListTable(const std::vector<TDocumentFile>& files) {
  std::printf(
      "\nPlain calls and the line list: ms, median of %d rounds; x = time over the plain call on the same "
      "bytes\n",
      FileRounds);
  std::printf("%-12s %6s %8s | %6s %6s %6s %6s %6s | %6s %6s %6s %6s %6s %6s\n", "file", "MB", "lines",
              "read", "L.read", "decode", "load", "x read", "write", "w+sync", "check", "L.save", "save",
              "x w+s");
  for (const TDocumentFile& file : files) {
    const double load = file.ListRead + file.ListDecode;
    const double save = file.ListCheck + file.ListSave;
    std::printf("%-12s %6.1f %8zu | %6.1f %6.1f %6.1f %6.1f %6.2f | %6.1f %6.1f %6.1f %6.1f %6.1f %6.2f\n",
                file.Title.c_str(), MegaBytes(file.Size), file.Lines, Ms(file.Read), Ms(file.ListRead),
                Ms(file.ListDecode), Ms(load), load / file.Read, Ms(file.Write), Ms(file.WriteSync),
                Ms(file.ListCheck), Ms(file.ListSave), Ms(save), save / file.WriteSync);
  }
  std::printf("%-12s %6s %8s | %34s | %34s\n", "in MB/s", "", "", "", "");
  for (const TDocumentFile& file : files) {
    const double mb = MegaBytes(file.Size);
    const double savedMb = MegaBytes(file.SavedSize);
    std::printf("%-12s %6s %8s | %6.0f %6.0f %6.0f %6.0f %6s | %6.0f %6.0f %6.0f %6.0f %6.0f\n",
                file.Title.c_str(), "", "", mb / file.Read, mb / file.ListRead, mb / file.ListDecode,
                mb / (file.ListRead + file.ListDecode), "", savedMb / file.Write, savedMb / file.WriteSync,
                savedMb / file.ListCheck, savedMb / file.ListSave,
                savedMb / (file.ListCheck + file.ListSave));
  }
  const TDocumentFile* ascii = FindFile(files, BigTitle);
  const TDocumentFile* utf8 = FindFile(files, Utf8Title);
  if (ascii != nullptr && utf8 != nullptr)
    std::printf("%s over %s, per MB: decode (breaks and encoding) %.2fx, load %.2fx\n", utf8->Title.c_str(),
                ascii->Title.c_str(),
                (utf8->ListDecode / MegaBytes(utf8->Size)) / (ascii->ListDecode / MegaBytes(ascii->Size)),
                ((utf8->ListRead + utf8->ListDecode) / MegaBytes(utf8->Size)) /
                    ((ascii->ListRead + ascii->ListDecode) / MegaBytes(ascii->Size)));
  std::printf("L.read = ReadFileBytes, decode = DecodeDocument, check = HasOnlyLineBreak, L.save = "
              "SaveFileAtomically (fdatasync, rename)\n");
}

void PrintEditorTable(const std::vector<TDocumentFile>& files) {
  std::printf(
      "\nEditor, shown at %dx%d with the INI highlighter, Qt platform \"%s\", one process per file: ms, "
      "median of %d rounds; memory in MB from the first round\n",
      EditorWidth, EditorHeight, files.front().Editor.Platform.c_str(), EditorRounds);
  std::printf(
      "%-12s | %7s %6s %7s %6s %6s %6s | %6s %6s %6s %6s | %6s %6s | %6s %6s %6s %6s | %6s %6s %6s %6s %6s\n",
      "file", "load", "paint", "shown", "cpu", "x read", "fresh", "key1", "cpu", "key", "slow", "end", "step",
      "save", "cpu", "x w+s", "fresh", "empty", "open", "x size", "peak", "x size");
  for (const TDocumentFile& file : files) {
    const TEditorFigures& editor = file.Editor;
    const double shown = editor.Load + editor.Paint;
    const double mb = MegaBytes(file.Size);
    std::printf("%-12s | %7.1f %6.1f %7.1f %6.1f %6.2f %6.0f | %6.1f %6.1f %6.1f %6.1f | %6.1f %6.1f | %6.1f "
                "%6.1f %6.2f %6.0f | %6.1f %6.1f %6.2f %6.1f %6.2f\n",
                file.Title.c_str(), Ms(editor.Load), Ms(editor.Paint), Ms(shown), Ms(editor.ShownCpu),
                shown / file.Read, editor.ShownFreshMb, Ms(editor.FirstKey), Ms(editor.FirstKeyCpu),
                Ms(editor.Key), Ms(editor.SlowestKey), Ms(editor.End), Ms(editor.Step), Ms(editor.Save),
                Ms(editor.SaveCpu), editor.Save / file.WriteSync, editor.SaveFreshMb, editor.RssEmpty,
                editor.RssOpen, (editor.RssOpen - editor.RssEmpty) / mb, editor.PeakOpen,
                (editor.PeakOpen - editor.RssEmpty) / mb);
  }
  std::printf(
      "shown = load + first paint; cpu = the CPU time of the column before it, every thread of the process;\n"
      "fresh = MB of memory touched for the first time; key1 = the first key "
      "typed at the caret after the load, with its paint;\nkey, slow = the median and slowest of the %d keys "
      "typed after it; end = Ctrl+End and paint;\nstep = one caret step left at the end and paint; x "
      "size = (resident - empty editor's) / "
      "file size; empty editor's peak at start-up %.1f MB\n",
      TypedKeys, files.front().Editor.PeakEmpty);
  const TDocumentFile* ascii = FindFile(files, BigTitle);
  if (ascii == nullptr)
    return;
  // A file of 8-bit text goes into the editor as it is when it is UTF-8, converted when it is Windows-1252.
  for (const TDocumentFile& file : files) {
    if (&file == ascii || file.Title.find("100MB") != 0)
      continue;
    const auto perMb = [](const TDocumentFile& of) {
      return (of.Editor.Load + of.Editor.Paint) / MegaBytes(of.Size);
    };
    std::printf("%s over %s, per MB: shown %.2fx\n", file.Title.c_str(), ascii->Title.c_str(),
                perMb(file) / perMb(*ascii));
  }
}

const char* Verdict(bool met) {
  return met ? "met" : "MISSED";
}

// One row of the goals table: a figure, the goal it is held against, and its ratio to the plain call on the
// same bytes in this run.
void PrintGoalRow(const char* what, double value, const char* unit, double goal, double ratio,
                  const char* ratioOf) {
  std::printf("  %-44s %9.1f %-3s goal <= %6.1f %-3s  %8.2fx %-6s  %s\n", what, value, unit, goal, unit,
              ratio, ratioOf, Verdict(value <= goal));
}

void PrintGoals(const std::vector<TDocumentFile>& files) {
  std::printf(
      "\nGoals (x = over the plain read, or the plain write with fdatasync, of the same file in this run)\n");
  if (const TDocumentFile* big = FindFile(files, BigTitle)) {
    const TEditorFigures& editor = big->Editor;
    PrintGoalRow("Start: empty editor shown, resident memory", editor.RssEmpty, "MB", GoalEmptyMb,
                 editor.RssEmpty / MegaBytes(big->Size), "size");
    const double shown = editor.Load + editor.Paint;
    PrintGoalRow("100MB LF: open to idle", Ms(shown), "ms", GoalBigShownMs, shown / big->Read, "read");
    PrintGoalRow("100MB LF: peak resident memory", editor.PeakOpen, "MB", GoalBigPeakMb,
                 editor.PeakOpen / MegaBytes(big->Size), "size");
    PrintGoalRow("100MB LF: first key after the load", Ms(editor.FirstKey), "ms", GoalKeyMs,
                 editor.FirstKey / big->Read, "read");
    PrintGoalRow("100MB LF: every later key (median)", Ms(editor.Key), "ms", GoalKeyMs,
                 editor.Key / big->Read, "read");
    PrintGoalRow("100MB LF: every later key (slowest)", Ms(editor.SlowestKey), "ms", GoalKeyMs,
                 editor.SlowestKey / big->Read, "read");
    PrintGoalRow("100MB LF: save", editor.Save / big->WriteSync, "x", GoalSavePerWrite,
                 editor.Save / big->WriteSync, "w+sync");
  }
  if (const TDocumentFile* line = FindFile(files, LongLineTitle)) {
    const TEditorFigures& editor = line->Editor;
    const double shown = editor.Load + editor.Paint;
    PrintGoalRow("10MB 1 line: open to idle", Ms(shown), "ms", GoalLongLineShownMs, shown / line->Read,
                 "read");
    PrintGoalRow("10MB 1 line: first key after the load", Ms(editor.FirstKey), "ms", GoalLongLineKeyMs,
                 editor.FirstKey / line->Read, "read");
    PrintGoalRow("10MB 1 line: typing, every later key (median)", Ms(editor.Key), "ms", GoalLongLineKeyMs,
                 editor.Key / line->Read, "read");
    PrintGoalRow("10MB 1 line: typing, every later key (slowest)", Ms(editor.SlowestKey), "ms",
                 GoalLongLineKeyMs, editor.SlowestKey / line->Read, "read");
  }
}

std::vector<TPlaceRow>
RunPlacesInOwnProcess(const std::string& title, const QStringList& arguments,
                      const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(QCoreApplication::applicationFilePath(), arguments);
  if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    Fail("the placement process failed on " + title);
  return ParsePlaceRows(process.readAllStandardOutput().toStdString());
}

// The plain reference of Find Next: memmem from the start of the same bytes to the mark.
TPlaceRow PlainFind(std::string_view text, std::string_view mark) {
  std::vector<double> walls, cpus;
  for (int round = 0; round < PlaceRounds; ++round) {
    walls.push_back(Seconds(
        [&] {
          if (memmem(text.data(), text.size(), mark.data(), mark.size()) == nullptr)
            Fail("no " + std::string(mark) + " in the big file");
        },
        cpus));
  }
  return {"memmem to " + std::string(mark), Median(walls), Median(cpus)};
}

void PrintPlaceRow(const TPlaceRow& row, const TPlaceRow* accessible, const TPlaceRow& reference) {
  std::printf("  %-40s %8.1f %8.1f %8.2f", row.What.c_str(), Ms(row.Wall), Ms(row.Cpu),
              row.Cpu / reference.Cpu);
  if (accessible != nullptr)
    std::printf(" | %8.1f %8.1f %8.2f", Ms(accessible->Wall), Ms(accessible->Cpu),
                accessible->Cpu / reference.Cpu);
  std::printf("\n");
}

const TPlaceRow& RowOf(const std::vector<TPlaceRow>& rows, std::string_view what) {
  for (const TPlaceRow& row : rows) {
    if (row.What == what)
      return row;
  }
  Fail("no figure for " + std::string(what));
}

void MeasureAndPrintBigPlaces(const TDocumentFile& big) {
  const QString path = QString::fromStdString(big.Path);
  const std::vector<TPlaceRow> plain =
      RunPlacesInOwnProcess(big.Title, {QString::fromLatin1(PlacesSwitch), path, "0"});
  const std::vector<TPlaceRow> accessible =
      RunPlacesInOwnProcess(big.Title, {QString::fromLatin1(PlacesSwitch), path, "1"});
  const std::string text = ReadFileBytes(big.Path);
  const TPlaceRow middle = PlainFind(text, MiddleMark);
  const TPlaceRow end = PlainFind(text, EndMark);
  const TPlaceRow& top = RowOf(plain, "key at the top");
  std::printf(
      "\nThe caret placed across %s, each with its paint: ms, median of %d; x = CPU time over the key at "
      "the top, or over memmem for a Find\n",
      big.Title.c_str(), PlaceRounds);
  std::printf("  %-40s %8s %8s %8s | %8s %8s %8s\n", "screen-reader bridge", "off wall", "cpu", "x",
              "on wall", "cpu", "x");
  for (size_t index = 0; index < plain.size(); ++index) {
    const TPlaceRow& row = plain[index];
    const bool finds = row.What.starts_with("Find Next");
    const TPlaceRow& reference = !finds ? top : row.What.ends_with("middle") ? middle : end;
    PrintPlaceRow(row, index < accessible.size() ? &accessible[index] : nullptr, reference);
  }
  if (accessible.empty())
    std::printf(
        "  (bridge on: not measured, Qt platform \"%s\" has no screen-reader bridge to switch on; with "
        "a display, start a session bus and set QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)\n",
        big.Editor.Platform.c_str());
  PrintPlaceRow(middle, nullptr, middle);
  PrintPlaceRow(end, nullptr, end);
  double slowestKey = 0;
  for (const std::vector<TPlaceRow>* rows : {&plain, &accessible})
    for (const TPlaceRow& row : *rows)
      if (row.What.starts_with("key"))
        slowestKey = std::max(slowestKey, row.Cpu);
  double slowestPage = 0;
  double slowestAccessiblePage = 0;
  for (const char* page : {"Page Up near the end", "Page Down near the end"}) {
    slowestPage = std::max(slowestPage, RowOf(plain, page).Cpu);
    if (!accessible.empty())
      slowestAccessiblePage = std::max(slowestAccessiblePage, RowOf(accessible, page).Cpu);
  }
  const TPlaceRow& findMiddle = RowOf(plain, "Find Next from the top to the middle");
  std::printf("Goals (CPU time; x = over the key at the top, or over memmem)\n");
  PrintGoalRow("100MB LF: slowest key anywhere", Ms(slowestKey), "ms", GoalKeyMs, slowestKey / top.Cpu,
               "top");
  PrintGoalRow("100MB LF: paging near the end", Ms(slowestPage), "ms", GoalPageMs, slowestPage / top.Cpu,
               "top");
  if (!accessible.empty())
    PrintGoalRow("100MB LF: paging near the end, bridge on", Ms(slowestAccessiblePage), "ms",
                 GoalAccessiblePageMs, slowestAccessiblePage / top.Cpu, "top");
  std::printf("  %-44s %9.1f ms  %8.2fx memmem\n", "100MB LF: Find Next to the middle", Ms(findMiddle.Cpu),
              findMiddle.Cpu / middle.Cpu);
  const std::vector<TPlaceRow> checked = RunPlacesInOwnProcess(
      big.Title, {QString::fromLatin1(PlacesSwitch), path, QString::fromLatin1(CheckedPlaces)});
  std::printf(
      "\nWith the structure check following the text (the Sections panel shown): ms, median of %d; x = "
      "CPU time over\nthe key at the top without it\n",
      PlaceRounds);
  std::printf("  %-40s %8s %8s %8s\n", "", "wall", "cpu", "x");
  for (const TPlaceRow& row : checked)
    PrintPlaceRow(row, nullptr, top);
}

void MeasureAndPrintLinePlaces(const TDocumentFile& line) {
  const std::vector<TPlaceRow> rows = RunPlacesInOwnProcess(
      line.Title, {QString::fromLatin1(LinePlacesSwitch), QString::fromStdString(line.Path)});
  const TPlaceRow& start = RowOf(rows, "key at the line start");
  std::printf("\nThe caret along %s, each with its paint: ms, median of %d; x = CPU time over the key at the "
              "line start\n",
              line.Title.c_str(), PlaceRounds);
  std::printf("  %-40s %8s %8s %8s\n", "", "wall", "cpu", "x");
  for (const TPlaceRow& row : rows)
    PrintPlaceRow(row, nullptr, start);
  const TPlaceRow& end = RowOf(rows, "key at the line end");
  PrintGoalRow("10MB 1 line: key at the line end", Ms(end.Cpu), "ms", GoalLongLineKeyMs, end.Cpu / start.Cpu,
               "start");
}

// The journals go to `stateFolder`, as XDG_STATE_HOME.
void MeasureAndPrintRecoveryPlaces(const TDocumentFile& big, const std::string& stateFolder) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("XDG_STATE_HOME", QString::fromStdString(stateFolder));
  const std::vector<TPlaceRow> rows = RunPlacesInOwnProcess(
      big.Title, {QString::fromLatin1(RecoverySwitch), QString::fromStdString(big.Path)}, environment);
  const TPlaceRow& top = RowOf(rows, "key at the top");
  std::printf("\nTyping into %s with the recovery journal on, each key with its paint, each flush with its "
              "fdatasync: ms, median of %d; x = CPU time over the key at the top\n",
              big.Title.c_str(), PlaceRounds);
  std::printf("  %-40s %8s %8s %8s\n", "", "wall", "cpu", "x");
  for (const TPlaceRow& row : rows)
    PrintPlaceRow(row, nullptr, top);
  double slowest = 0;
  for (const TPlaceRow& row : rows)
    if (row.What.starts_with("key") || row.What.starts_with("first") ||
        row.What.find("flush") != std::string::npos)
      slowest = std::max(slowest, row.Cpu);
  const TPlaceRow& firstFlush = RowOf(rows, "its flush, the journal's first");
  const TPlaceRow& laterFlush = RowOf(rows, "flush after a key at the top");
  std::printf("Goals (CPU time; x = over the key at the top, or over a later flush)\n");
  PrintGoalRow("100MB LF: slowest key or flush, journal on", Ms(slowest), "ms", GoalKeyMs, slowest / top.Cpu,
               "top");
  PrintGoalRow("100MB LF: the journal's first flush", Ms(firstFlush.Cpu), "ms", GoalKeyMs,
               firstFlush.Cpu / laterFlush.Cpu, "later");
}

// Removes the generated files however the run ends.
class TTempFolder {
public:
  TTempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/document-bench.XXXXXX";
    CheckSystemCall(::mkdtemp(path.data()) != nullptr, "mkdtemp " + path);
    FPath = path;
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  ~TTempFolder() {
    std::error_code error;
    std::filesystem::remove_all(FPath, error);
  }

  const std::string& Path() const { return FPath; }
  std::string File(const std::string& name) const { return FPath + "/" + name; }

private:
  std::string FPath;
};

// The same lines with every letter an 8-bit byte: lower case as the accented capitals from 0xC0 on, upper
// case as the bytes from 0x80 on, where the code page keeps its typographic characters.
std::string EightBitLetters(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(0xC0 + (c - 'a'));
    else if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(0x80 + (c - 'A'));
  }
  return text;
}

// The same lines with every "e" written as "\u00E9" in UTF-8: a UTF-8 file about as big, one character in
// about twelve beyond ASCII.
std::string Utf8Letters(const std::string& text) {
  std::string utf8;
  utf8.reserve(text.size() + text.size() / 8);
  for (const char c : text) {
    if (c == 'e')
      utf8 += "\xC3\xA9";
    else
      utf8 += c;
  }
  return utf8;
}

size_t CountLines(std::string_view text) {
  return SplitDocumentLines(text).size() - (text.ends_with('\n') ? 1 : 0);
}

TDocumentFile WriteDocument(const TTempFolder& folder, const std::string& title, const std::string& name,
                            std::string_view bytes) {
  TDocumentFile file;
  file.Title = title;
  file.Path = folder.File(name);
  file.SavedPath = folder.File(name + ".saved");
  file.Size = bytes.size();
  file.Lines = CountLines(bytes);
  WriteWholeFile(file.Path, bytes);
  return file;
}

// The big file's text, with a line that only a Find reaches in its middle and another before its last line.
std::string MarkedIniText() {
  std::string text = MakeIniText(100 * MiB, '\n');
  text.insert(text.rfind('\n', text.size() - 2) + 1, std::string(EndMark) + '\n');
  text.insert(text.find('\n', text.size() / 2) + 1, std::string(MiddleMark) + '\n');
  return text;
}

// The files whose title is one of `titles`, or all of them when none is given. The big file comes first: the
// goals section reads it from there.
std::vector<TDocumentFile> WriteDocuments(const TTempFolder& folder, const std::vector<std::string>& titles) {
  const auto wanted = [&](std::string_view title) {
    return titles.empty() || std::find(titles.begin(), titles.end(), title) != titles.end();
  };
  std::vector<TDocumentFile> files;
  const std::string lfText = MarkedIniText();
  const auto add = [&](std::string_view title, const std::string& name,
                       const std::function<std::string()>& text) {
    if (wanted(title))
      files.push_back(WriteDocument(folder, std::string(title), name, text()));
  };
  add(BigTitle, "lf.ini", [&] { return lfText; });
  add("100MB 8-bit", "eightbit.ini", [&] { return EightBitLetters(lfText); });
  add(Utf8Title, "utf8.ini", [&] { return Utf8Letters(lfText); });
  add("100MB mixed", "mixed.ini", [&] { return MixBreaks(lfText); });
  add(LongLineTitle, "single.ini", [] { return MakeSingleLine(10 * MiB); });
  add("1MB LF", "small.ini", [&] { return lfText.substr(0, lfText.find('\n', MiB) + 1); });
  if (files.empty())
    Fail("no file has one of the titles given");
  return files;
}

// `document-bench [title...]`: only the files with those titles ("100MB LF", "100MB 8-bit", "100MB UTF-8",
// "100MB mixed",
// "10MB 1 line", "1MB LF"), or all of them.
int RunBenchmark(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const TTempFolder folder;
  std::vector<TDocumentFile> files = WriteDocuments(folder, std::vector<std::string>(argv + 1, argv + argc));
  for (TDocumentFile& file : files) {
    MeasurePlainAndLineList(file);
    MeasureCheck(file);
  }
  for (TDocumentFile& file : files)
    file.Editor = MeasureEditorInOwnProcess(file);

  std::printf("Documents in %s, read from a warm page cache\n", folder.Path().c_str());
  PrintMemorySpeed();
  PrintLineListTable(files);
  PrintCheckTable(files);
  PrintEditorTable(files);
  PrintGoals(files);
  if (const TDocumentFile* big = FindFile(files, BigTitle)) {
    MeasureAndPrintBigPlaces(*big);
    MeasureAndPrintRecoveryPlaces(*big, folder.File("state"));
  }
  if (const TDocumentFile* line = FindFile(files, LongLineTitle))
    MeasureAndPrintLinePlaces(*line);
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  ChooseOffscreenWithoutDisplay();
  try {
    if (argc > 1 && argv[1] == EditorSwitch)
      return RunEditorProcess(argc, argv);
    if (argc > 1 && (argv[1] == PlacesSwitch || argv[1] == LinePlacesSwitch || argv[1] == RecoverySwitch))
      return RunPlacesProcess(argc, argv);
    return RunBenchmark(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "document-bench: %s\n", error.what());
    return 1;
  }
}
