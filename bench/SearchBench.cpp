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
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t MiB = std::size_t(1) << 20;
constexpr int Rounds = 5;
constexpr int ReplaceRounds = 3;
constexpr double GoalFindPerMemmem = 3.0;
constexpr double GoalReplaceAllMs = 1000.0;

using Sci = QsciScintillaBase;

double Ms(const std::function<void()>& action) {
  const auto start = std::chrono::steady_clock::now();
  action();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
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

void SetText(TSynEdit& editor, const std::string& text) {
  editor.ClearAll();
  editor.SendScintilla(Sci::SCI_APPENDTEXT, static_cast<unsigned long>(text.size()), text.data());
  editor.SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
  editor.SendScintilla(Sci::SCI_GOTOPOS, 0L);
  editor.viewport()->repaint();
}

void FindNextBench(TSynEdit& editor) {
  std::string text = MakeIniText(100 * MiB, '\n');
  text += "LastKey=zqxjvwk\n";
  SetText(editor, text);
  const std::string_view bytes = editor.TextBytes();
  std::printf("Find Next from the top to the one hit at the end of %.0f MB (%ld lines)\n",
              double(bytes.size()) / MiB, editor.SendScintilla(Sci::SCI_GETLINECOUNT));
  std::printf("  %-28s %10s %10s %8s\n", "", "search ms", "memmem ms", "ratio");
  TSynEditSearch engine;
  struct TRun {
    const char* Title;
    std::string_view Pattern;
    TEditorSearchOptions Options;
  };
  for (const TRun& run : {TRun{"ignoring case", "ZQXJVWK", {}}, TRun{"matching case", "zqxjvwk", {soMatchCase}},
                          TRun{"whole word, ignoring case", "zqxjvwk", {soWholeWord}}}) {
    std::vector<double> searches;
    std::vector<double> memmems;
    for (int round = 0; round < Rounds; ++round) {
      editor.SendScintilla(Sci::SCI_GOTOPOS, 0L);
      int found = 0;
      searches.push_back(Ms([&] {
        found = FindAndReplace(editor, engine, run.Pattern, "", run.Options);
        editor.viewport()->repaint();
      }));
      std::size_t count = 0;
      memmems.push_back(Ms([&] { count = MemmemCount(editor.TextBytes(), "zqxjvwk"); }));
      if (found != 1 || count != 1)
        std::printf("  unexpected: found %d, memmem %zu\n", found, count);
    }
    const double search = Median(searches);
    const double plain = Median(memmems);
    std::printf("  %-28s %10.1f %10.1f %7.2fx  (goal within %.0fx: %s)\n", run.Title, search, plain,
                search / plain, GoalFindPerMemmem, search <= GoalFindPerMemmem * plain ? "met" : "missed");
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
  std::vector<double> replaces;
  std::vector<double> undos;
  std::vector<double> memmems;
  int count = 0;
  for (int round = 0; round < ReplaceRounds; ++round) {
    SetText(editor, text);
    replaces.push_back(Ms([&] {
      count = FindAndReplace(editor, engine, "OLD", "new value", {soReplaceAll});
      editor.viewport()->repaint();
    }));
    undos.push_back(Ms([&] {
      editor.undo();
      editor.viewport()->repaint();
    }));
    memmems.push_back(Ms([&] { MemmemCount(editor.TextBytes(), "old"); }));
    if (editor.TextBytes() != text)
      std::printf("  unexpected: undo did not restore the text\n");
  }
  std::printf("  replaced %d; Replace All %.1f ms, Undo %.1f ms, memmem loop %.1f ms\n", count, Median(replaces),
              Median(undos), Median(memmems));
  std::printf("  goal: each within %.0f ms: Replace All %s, Undo %s\n", GoalReplaceAllMs,
              Median(replaces) <= GoalReplaceAllMs ? "met" : "missed",
              Median(undos) <= GoalReplaceAllMs ? "met" : "missed");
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
