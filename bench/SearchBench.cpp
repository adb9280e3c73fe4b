// How long the editor's search takes on big documents: Find Next from the top to the one hit at the end of a
// 100 MB document, and Replace All of a million hits in a 50 MB one with its undo step and repaint, each
// beside a plain memmem loop over the same bytes. Prints figures only; the goals are printed beside them.
#include "GeneratedIni.h"
#include "platform/editor/SynEdit.h"
#include "platform/editor/SynEditSearch.h"
#include "platform/editor/SynEditSearchReplace.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <time.h>
#include <vector>

namespace {

constexpr std::size_t MiB = std::size_t(1) << 20;
constexpr int Rounds = 5;
constexpr int ReplaceRounds = 3;
constexpr double GoalFindPerMemmem = 3.0;
constexpr double GoalReplaceAllMs = 1000.0;

// The processor time this process spent, in ms: on a machine shared with other work, the wall-clock time says
// more about the others than about the search.
double CpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct TTime {
  double Wall;
  double Cpu;
};

TTime Ms(const std::function<void()>& action) {
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = CpuMs();
  action();
  return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
          CpuMs() - cpuStart};
}

// The median of the processor times, with the wall-clock time of the same round.
TTime Median(std::vector<TTime> values) {
  std::sort(values.begin(), values.end(), [](TTime a, TTime b) { return a.Cpu < b.Cpu; });
  return values[values.size() / 2];
}

// Occurrences of `pattern` in `text`, one memmem call per occurrence and one past the last.
std::size_t MemmemCount(std::string_view text, std::string_view pattern) {
  std::size_t count = 0;
  const char* at = text.data();
  const char* end = text.data() + text.size();
  while (const void* found = memmem(at, end - at, pattern.data(), pattern.size())) {
    ++count;
    at = static_cast<const char*>(found) + pattern.size();
  }
  return count;
}

void SetText(TSynEdit& editor, const std::string& text, TTextEncoding encoding = TTextEncoding::Utf8) {
  editor.ClearAll(encoding);
  // Set down as it is: the blanks a typed edit would trim stay.
  const TSynEditorOptions options = editor.Options();
  editor.SetOptions(TSynEditorOptions(options).Exclude(eoTrimTrailingSpaces));
  editor.ReplaceSelection(text);
  editor.SetOptions(options);
  editor.EmptyUndoForTest();
  editor.SetCaret(0L);
  editor.Viewport()->repaint();
}

void FindNextBench(TSynEdit& editor) {
  std::string text = MakeIniText(100 * MiB, '\n');
  text += "LastKey=zqxjvwk\n";
  std::printf("Find Next from the top to the one hit at the end of %.0f MB (%ld lines)\n",
              double(text.size()) / MiB, static_cast<long>(std::count(text.begin(), text.end(), '\n')));
  std::printf("  %-28s %18s %18s %8s\n", "", "search ms cpu/wall", "memmem ms cpu/wall", "cpu ratio");
  TSynEditSearch engine;
  struct TRun {
    const char* Title;
    TTextEncoding Encoding;
    std::string_view Pattern;
    TEditorSearchOptions Options;
  };
  // An ASCII file is a UTF-8 document; the pattern's "k" has a form of another length there, the Kelvin sign.
  std::optional<TTextEncoding> loaded;
  for (const TRun& run :
       {TRun{"ignoring case", TTextEncoding::Windows1252, "ZQXJVWK", {}},
        TRun{"matching case", TTextEncoding::Windows1252, "zqxjvwk", {soMatchCase}},
        TRun{"whole word, ignoring case", TTextEncoding::Windows1252, "zqxjvwk", {soWholeWord}},
        TRun{"UTF-8, ignoring case", TTextEncoding::Utf8, "ZQXJVWK", {}},
        TRun{"UTF-8, matching case", TTextEncoding::Utf8, "zqxjvwk", {soMatchCase}},
        TRun{"UTF-8, whole word", TTextEncoding::Utf8, "zqxjvwk", {soWholeWord}}}) {
    if (loaded != run.Encoding)
      SetText(editor, text, *(loaded = run.Encoding));
    std::vector<TTime> searches;
    std::vector<TTime> memmems;
    for (int round = 0; round < Rounds; ++round) {
      editor.SetCaret(0L);
      int found = 0;
      searches.push_back(Ms([&] {
        found = FindAndReplace(editor, engine, run.Pattern, "", run.Options);
        editor.Viewport()->repaint();
      }));
      std::size_t count = 0;
      memmems.push_back(Ms([&] { count = MemmemCount(editor.TextBytes(), "zqxjvwk"); }));
      if (found != 1 || count != 1)
        std::printf("  unexpected: found %d, memmem %zu\n", found, count);
    }
    const TTime search = Median(searches);
    const TTime plain = Median(memmems);
    std::printf("  %-28s %8.1f /%8.1f %8.1f /%8.1f %8.2fx  (goal within %.0fx: %s)\n", run.Title, search.Cpu,
                search.Wall, plain.Cpu, plain.Wall, search.Cpu / plain.Cpu, GoalFindPerMemmem,
                search.Cpu <= GoalFindPerMemmem * plain.Cpu ? "met" : "missed");
  }
}

void ReplaceAllBench(TSynEdit& editor) {
  constexpr std::size_t Hits = 1000000;
  const std::string base = MakeIniText(42 * MiB, '\n');
  std::string text;
  text.reserve(base.size() + Hits * 8);
  std::size_t added = 0;
  for (std::size_t start = 0; start < base.size();) {
    const std::size_t end = base.find('\n', start);
    text.append(base, start, end - start);
    for (int perLine = 0; perLine < 2 && added < Hits; ++perLine, ++added)
      text += " ;Qold";
    text += '\n';
    start = end + 1;
  }
  TSynEditSearch engine;
  std::printf("\nReplace All of %zu hits in %.0f MB ('old' by 'new value', ignoring case)\n",
              MemmemCount(text, "Qold"), double(text.size()) / MiB);
  std::vector<TTime> replaces;
  std::vector<TTime> undos;
  std::vector<TTime> memmems;
  int count = 0;
  for (int round = 0; round < ReplaceRounds; ++round) {
    SetText(editor, text);
    replaces.push_back(Ms([&] {
      count = FindAndReplace(editor, engine, "OLD", "new value", {soReplaceAll});
      editor.Viewport()->repaint();
    }));
    undos.push_back(Ms([&] {
      editor.Undo();
      editor.Viewport()->repaint();
    }));
    memmems.push_back(Ms([&] { MemmemCount(editor.TextBytes(), "old"); }));
    if (editor.TextBytes() != text)
      std::printf("  unexpected: undo did not restore the text\n");
  }
  const TTime replace = Median(replaces);
  const TTime undo = Median(undos);
  const TTime plain = Median(memmems);
  std::printf("  replaced %d; ms cpu/wall: Replace All %.1f/%.1f, Undo %.1f/%.1f, memmem loop %.1f/%.1f\n",
              count, replace.Cpu, replace.Wall, undo.Cpu, undo.Wall, plain.Cpu, plain.Wall);
  std::printf("  goal: each within %.0f ms of processor time: Replace All %s, Undo %s\n", GoalReplaceAllMs,
              replace.Cpu <= GoalReplaceAllMs ? "met" : "missed",
              undo.Cpu <= GoalReplaceAllMs ? "met" : "missed");
}

} // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  TSynEdit editor;
  editor.resize(1000, 700);
  editor.show();
  FindNextBench(editor);
  ReplaceAllBench(editor);
  return 0;
}
