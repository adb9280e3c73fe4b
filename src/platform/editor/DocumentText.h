// How a document file's bytes become the editor's lines and back: breaks at CR, LF or CR LF, one style kept.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class TLineBreak { CrLf, Lf, Cr };

std::string_view LineBreakText(TLineBreak lineBreak);

// The style a file is written back with: CR if only CRs were seen, LF if only LFs, otherwise CR LF.
TLineBreak DetectLineBreak(std::string_view bytes);

// True when every break in `text` is already `lineBreak`, so the text needs no rewriting.
bool HasOnlyLineBreak(std::string_view text, TLineBreak lineBreak);

// The same lines with every break (CR, LF or CR LF; LF CR counts as two) written as `lineBreak`.
std::string Rebreak(std::string_view text, TLineBreak lineBreak);

// The document's lines. An empty text has none; a text ending in a break has an empty last line.
std::vector<std::string_view> SplitDocumentLines(std::string_view bytes);

// A file's content as the editor holds it: its lines joined by the file's own break style.
struct TDocumentText {
  std::string Text;
  TLineBreak LineBreak = TLineBreak::CrLf;
};

TDocumentText DecodeDocument(std::string bytes);
