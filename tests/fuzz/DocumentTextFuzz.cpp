// The line list on any bytes: lines split as a plain character-by-character reading splits them, and a
// document loaded and saved again keeps its lines, keeps a file with one break style byte for byte, and loads
// back to itself.
#include "FuzzCheck.h"

#include "platform/editor/DocumentText.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The lines read one character at a time: CR LF, CR and LF each end a line; a final break leaves an empty
// last line; an empty text has no lines.
std::vector<std::string> ReferenceLines(std::string_view bytes) {
  std::vector<std::string> lines;
  if (bytes.empty())
    return lines;
  std::string line;
  for (std::size_t index = 0; index < bytes.size(); ++index) {
    const char c = bytes[index];
    if (c != '\r' && c != '\n') {
      line += c;
      continue;
    }
    if (c == '\r' && index + 1 < bytes.size() && bytes[index + 1] == '\n')
      ++index;
    lines.push_back(line);
    line.clear();
  }
  lines.push_back(line);
  return lines;
}

std::vector<std::string> Lines(std::string_view bytes) {
  const std::vector<std::string_view> views = SplitDocumentLines(bytes);
  return std::vector<std::string>(views.begin(), views.end());
}

// What saving writes for a document held as `text` with `lineBreak`, as the editor saves it.
std::string Saved(const std::string& text, TLineBreak lineBreak) {
  return HasOnlyLineBreak(text, lineBreak) ? text : Rebreak(text, lineBreak);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = ReferenceLines(bytes);
  Require(Lines(bytes) == lines, "the lines are split as the plain reading splits them");

  for (TLineBreak lineBreak : {TLineBreak::CrLf, TLineBreak::Lf, TLineBreak::Cr}) {
    const std::string rebroken = Rebreak(bytes, lineBreak);
    Require(HasOnlyLineBreak(bytes, lineBreak) == (rebroken == bytes),
            "a text has only one break style exactly when rewriting it in that style changes nothing");
    Require(HasOnlyLineBreak(rebroken, lineBreak), "a rewritten text has only the style it was written in");
    Require(Lines(rebroken) == lines, "rewriting the breaks keeps the lines");
  }

  const TDocumentText document = DecodeDocument(bytes);
  Require(document.LineBreak == DetectLineBreak(bytes), "the document keeps the style the file shows");
  Require(HasOnlyLineBreak(document.Text, document.LineBreak), "the loaded text has one break style");
  const std::string saved = Saved(document.Text, document.LineBreak);
  Require(Lines(saved) == lines, "saving keeps the lines");
  if (HasOnlyLineBreak(bytes, DetectLineBreak(bytes)))
    Require(saved == bytes, "a file with one break style saves back byte for byte");
  const TDocumentText reloaded = DecodeDocument(saved);
  Require(reloaded.Text == saved && reloaded.LineBreak == document.LineBreak,
          "a saved document loads back as it was saved");
  return 0;
}
