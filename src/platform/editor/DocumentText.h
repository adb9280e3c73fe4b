// How a document file's bytes become the editor's lines and back: breaks at CR, LF or CR LF, one style kept.
#pragma once

#include "platform/core/TextEncoding.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class TLineBreak { CrLf, Lf, Cr };

std::string_view LineBreakText(TLineBreak lineBreak);
// As the status bar shows it: "CR LF", "LF", "CR".
const char* LineBreakName(TLineBreak lineBreak);

// The style a file is written back with: CR if only CRs were seen, LF if only LFs, otherwise CR LF.
TLineBreak DetectLineBreak(std::string_view bytes);

// True when every break in `text` is already `lineBreak`, so the text needs no rewriting.
bool HasOnlyLineBreak(std::string_view text, TLineBreak lineBreak);

// The same lines with every break (CR, LF or CR LF; LF CR counts as two) written as `lineBreak`.
std::string Rebreak(std::string_view text, TLineBreak lineBreak);

// The document's lines. An empty text has none; a text ending in a break has an empty last line.
std::vector<std::string_view> SplitDocumentLines(std::string_view bytes);

// A file's content as the editor holds it: its lines joined by the file's own break style, and the encoding
// its bytes were found to be in.
struct TDocumentText {
  std::string Text;
  TLineBreak LineBreak = TLineBreak::CrLf;
  TTextEncoding Encoding = TTextEncoding::Utf8;
};

TDocumentText DecodeDocument(std::string bytes);

// The same decoding for a file read in pieces, so that no copy of the whole file is ever held: each piece
// goes to the sink as soon as it is read, as the bytes the editor holds. The break style is known only once
// the whole file has been seen; a file whose first breaks are of one kind and whose later ones are of the
// other has to be given again from its start (Feed says so), and is then rewritten with CR LF throughout. The
// file's encoding is decided in the same pass.
class TDocumentDecoder {
public:
  using TSink = std::function<void(std::string_view)>;

  // False when what the sink was given so far must be dropped and the file fed again from its start.
  bool Feed(std::string_view piece, const TSink& sink);
  // After the last piece.
  void Finish(const TSink& sink);
  // Before the file is fed again from its start; what was learnt of its breaks is kept.
  void Restart() {
    FHeldCr = false;
    FMixed = false;
    FEncoding.Restart();
  }
  TLineBreak LineBreak() const;
  // Once the last piece was fed: the file's breaks were of more than one kind, and are now all CR LF.
  bool MixedLineBreaks() const { return FMixed; }
  // Once the last piece was fed.
  TTextEncoding Encoding() const { return FEncoding.Encoding(); }
  // Whether the pieces fed so far, the one being fed included, may still be a UTF-8 file.
  bool MayBeUtf8() const { return FEncoding.MayBeUtf8(); }

private:
  void FeedCrLf(std::string_view piece, const TSink& sink);

  bool FSawCr = false;
  bool FSawLf = false;
  // Both kinds were seen: the text is written with CR LF, and a CR at the end of a piece waits for the next
  // byte, which decides whether it starts a CR LF pair.
  bool FCrLf = false;
  bool FHeldCr = false;
  bool FMixed = false;
  std::string FRebroken;
  TEncodingDetector FEncoding;
};
