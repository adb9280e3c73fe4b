/*
 * Checks that a file's bytes split into the expected lines and decode to the text the editor
 * holds, with the line-break style and encoding found, and that this text is what a save writes.
 * Each case in kRoundTrips is run twice: whole, through DecodeDocument, and cut into pieces fed
 * one by one to a TDocumentDecoder. The cases show that a file with more than one style of break,
 * or with none, takes CR LF, and that the decoded text already has every break rewritten in the
 * style found.
 */
#include "platform/editor/DocumentText.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

// One file and what each stage should make of it.
struct TRoundTrip {
  const char* name;
  std::string file;
  // What SplitDocumentLines gives: a break at the very end still yields an empty last line, so
  // "a\nb\n" gives "a", "b", "".
  std::vector<std::string> lines;
  // The style expected back; an empty file and one without any break both expect CrLf.
  TLineBreak lineBreak;
  std::string saved; // what a load followed by a save writes
  // Only cases whose bytes are no valid UTF-8, or start with a byte order mark, name another
  // encoding.
  TTextEncoding encoding = TTextEncoding::Utf8;
};

// Lets gtest show a case by its name instead of dumping its bytes.
void PrintTo(const TRoundTrip& c, std::ostream* out) {
  *out << c.name;
}

class DocumentRoundTrip : public testing::TestWithParam<TRoundTrip> {};

TEST_P(DocumentRoundTrip, LoadsLinesAndStyleAndSavesThem) {
  const TRoundTrip& c = GetParam();
  std::vector<std::string> lines;
  for (std::string_view line : SplitDocumentLines(c.file))
    lines.emplace_back(line);
  EXPECT_EQ(lines, c.lines);

  // Text is compared with `saved` directly, so decoding must already rewrite the breaks:
  // "a\r\nb\nc" decodes to "a\r\nb\r\nc".
  TDocumentText document = DecodeDocument(c.file);
  EXPECT_EQ(document.LineBreak, c.lineBreak);
  EXPECT_EQ(document.Encoding, c.encoding);
  EXPECT_EQ(document.Text, c.saved);
  // Rebreaking text that is already in its own style must give it back unchanged.
  EXPECT_EQ(Rebreak(document.Text, document.LineBreak), c.saved);
}

// LF followed by CR counts as two breaks and not as one pair, so "a\n\rb" has an empty middle
// line. The `s` suffix keeps the NUL inside "k=\0..."; the bytes \x80 and \xff make that file no
// UTF-8, so it reads as Windows1252, and the EF BB BF on its second line is kept as text.
const TRoundTrip kRoundTrips[] = {
    {"Empty", "", {}, TLineBreak::CrLf, ""},
    {"NoBreak", "a=1", {"a=1"}, TLineBreak::CrLf, "a=1"},
    {"LfOnly", "a\nb\n", {"a", "b", ""}, TLineBreak::Lf, "a\nb\n"},
    {"CrOnly", "a\rb", {"a", "b"}, TLineBreak::Cr, "a\rb"},
    {"CrLfOnly", "a\r\nb\r\n", {"a", "b", ""}, TLineBreak::CrLf, "a\r\nb\r\n"},
    {"MixedBecomesCrLf", "a\r\nb\nc", {"a", "b", "c"}, TLineBreak::CrLf, "a\r\nb\r\nc"},
    {"LfCrIsTwoBreaks", "a\n\rb", {"a", "", "b"}, TLineBreak::CrLf, "a\r\n\r\nb"},
    {"OnlyABreak", "\n", {"", ""}, TLineBreak::Lf, "\n"},
    {"NulAndHighBytesKept",
     "k=\0\x80\xff\n\xef\xbb\xbfx"s,
     {"k=\0\x80\xff"s, "\xef\xbb\xbfx"},
     TLineBreak::Lf,
     "k=\0\x80\xff\n\xef\xbb\xbfx"s,
     TTextEncoding::Windows1252},
    {"Utf8Kept",
     "caf\xc3\xa9=5 \xe2\x82\xac\r\n",
     {"caf\xc3\xa9=5 \xe2\x82\xac", ""},
     TLineBreak::CrLf,
     "caf\xc3\xa9=5 \xe2\x82\xac\r\n"},
    {"ByteOrderMarkKept",
     "\xef\xbb\xbf[s]\n",
     {"\xef\xbb\xbf[s]", ""},
     TLineBreak::Lf,
     "\xef\xbb\xbf[s]\n",
     TTextEncoding::Utf8Bom},
    {"Utf8FedAgainForItsBreaks",
     "\xc3\xa9\n\xe2\x82\xac\r\n\xc3\xbc",
     {"\xc3\xa9", "\xe2\x82\xac", "\xc3\xbc"},
     TLineBreak::CrLf,
     "\xc3\xa9\r\n\xe2\x82\xac\r\n\xc3\xbc"},
    {"TrailingBlanksKept", "a  \t\r\n", {"a  \t", ""}, TLineBreak::CrLf, "a  \t\r\n"},
    {"LfFirstCrLfLater", "a\nb\nc\r\nd", {"a", "b", "c", "d"}, TLineBreak::CrLf, "a\r\nb\r\nc\r\nd"},
    {"CrFirstLfLater", "a\rb\n", {"a", "b", ""}, TLineBreak::CrLf, "a\r\nb\r\n"},
    {"LoneCrAfterCrLf", "a\r\nb\r", {"a", "b", ""}, TLineBreak::CrLf, "a\r\nb\r\n"},
    {"CrBeforeCrLf", "a\r\r\nb", {"a", "", "b"}, TLineBreak::CrLf, "a\r\n\r\nb"},
};

// Feeds `file` cut at `cuts` (ascending offsets) and returns what the editor would hold, starting again from
// the first piece when the decoder asks for it; a decoder asks at most once.
TDocumentText DecodeInPieces(std::string_view file, const std::vector<size_t>& cuts) {
  // One decoder for both passes; Restart resets it when it asks to begin again.
  TDocumentDecoder decoder;
  TDocumentText document;
  // Each piece of decoded text the decoder hands out is appended in order.
  const auto sink = [&](std::string_view text) { document.Text.append(text); };
  // Clears the text first, so a second pass after Restart does not keep the output of the first.
  // Pieces run between consecutive cuts, the last one up to the file's end: "a\rb" cut at {1} is
  // fed as "a" and then "\rb". A false from Feed ends the pass at once, as the decoder's request
  // to start over.
  const auto feedAll = [&] {
    document.Text.clear();
    size_t start = 0;
    // The index goes one past the last cut so that the piece after it is fed too; with no cuts the
    // whole file is a single piece.
    for (size_t index = 0; index <= cuts.size(); ++index) {
      const size_t end = index < cuts.size() ? cuts[index] : file.size();
      if (!decoder.Feed(file.substr(start, end - start), sink))
        return false;
      start = end;
    }
    return true;
  };
  // Only one restart is allowed; a second refusal fails the test.
  if (!feedAll()) {
    decoder.Restart();
    EXPECT_TRUE(feedAll()) << "asked to start again twice";
  }
  // Finish comes after the last piece so the decoder can hand out anything it is still holding.
  decoder.Finish(sink);
  // Style and encoding are read only after Finish, once every byte has been seen.
  document.LineBreak = decoder.LineBreak();
  document.Encoding = decoder.Encoding();
  return document;
}

TEST_P(DocumentRoundTrip, ReadInPiecesGivesTheSameText) {
  // Every cut into two pieces (a CR LF pair split between them included), and one-byte pieces.
  const TRoundTrip& c = GetParam();
  std::vector<std::vector<size_t>> cutSets;
  // Cuts from 0 up to the size itself include an empty first or last piece; in "a\r\nb", a cut at
  // 2 splits the CR LF pair.
  for (size_t cut = 0; cut <= c.file.size(); ++cut)
    cutSets.push_back({cut});
  std::vector<size_t> everyByte;
  // Cuts at 1 to size-1 give one-byte pieces; for a file of zero or one byte the list is empty,
  // and the whole file is one piece again.
  for (size_t cut = 1; cut < c.file.size(); ++cut)
    everyByte.push_back(cut);
  cutSets.push_back(everyByte);
  for (const std::vector<size_t>& cuts : cutSets) {
    const TDocumentText document = DecodeInPieces(c.file, cuts);
    EXPECT_EQ(document.Text, c.saved) << "cut at " << testing::PrintToString(cuts);
    EXPECT_EQ(document.LineBreak, c.lineBreak) << "cut at " << testing::PrintToString(cuts);
    EXPECT_EQ(document.Encoding, c.encoding) << "cut at " << testing::PrintToString(cuts);
  }
}

// Each instance is named after its case.
INSTANTIATE_TEST_SUITE_P(Cases, DocumentRoundTrip, testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DocumentText, EditorTextIsWrittenWithTheDocumentsStyle) {
  // Lines the user adds to a file without breaks are separated by CR LF; pasted breaks follow the style.
  EXPECT_EQ(Rebreak("a\r\nb\nc\rd", TLineBreak::Lf), "a\nb\nc\nd");
  EXPECT_EQ(Rebreak("a\nb", TLineBreak::CrLf), "a\r\nb");
  // Any break of another kind makes the check false, a lone CR at the end included; it is true
  // only when every break is the style.
  EXPECT_FALSE(HasOnlyLineBreak("a\r\nb\n", TLineBreak::CrLf));
  EXPECT_FALSE(HasOnlyLineBreak("a\r", TLineBreak::CrLf));
  EXPECT_TRUE(HasOnlyLineBreak("a\r\n\r\nb", TLineBreak::CrLf));
}

} // namespace
