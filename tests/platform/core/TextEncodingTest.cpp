// How a file's bytes decide its encoding: one table of files, each given whole, cut in two at every place and
// byte by byte, since a load reads a file in pieces of whatever size the system returns.
#include "platform/core/TextEncoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Short aliases keep the table rows below on one line each.
constexpr TTextEncoding Utf8 = TTextEncoding::Utf8;
constexpr TTextEncoding Bom = TTextEncoding::Utf8Bom;
constexpr TTextEncoding Ansi = TTextEncoding::Windows1252;

// Each row gives a case name for failure messages, the file's bytes and the encoding the whole
// file must yield.
const struct {
  const char* Case;
  std::string Bytes;
  TTextEncoding Expected;
} kFiles[] = {
    {"empty", "", Utf8},
    {"ASCII", "[s]\r\nk=v\r\n", Utf8},
    {"NUL bytes", std::string("k=\0v\0", 5), Utf8},
    {"UTF-8 of two, three and four bytes", "caf\xC3\xA9=5 \xE2\x82\xAC\n\xF0\x9F\x98\x80", Utf8},
    {"the last code point", "\xF4\x8F\xBF\xBF", Utf8},
    {"UTF-8 with its byte-order mark",
     "\xEF\xBB\xBF[s]\nGr\xC3\xB6\xC3\x9F"
     "e=1",
     Bom},
    {"the byte-order mark alone", "\xEF\xBB\xBF", Bom},
    {"a byte-order mark before bytes that are no UTF-8",
     "\xEF\xBB\xBF"
     "caf\xE9",
     Bom},
    {"a byte-order mark cut short", "\xEF\xBB", Ansi},
    {"Windows-1252 letters", "caf\xE9=5 \x80", Ansi},
    {"Windows-1252 that happens to be UTF-8", "\xC3\xA9", Utf8},
    {"a sequence cut short at the end", "caf\xC3", Ansi},
    {"a four-byte sequence cut short at the end", "x\xF0\x9F\x98", Ansi},
    {"a lead byte without its continuation", "\xC3x", Ansi},
    {"a lone continuation byte", "a\x80z", Ansi},
    {"overlong two bytes", "\xC0\xAF", Ansi},
    {"overlong two bytes, C1", "\xC1\xBF", Ansi},
    {"overlong three bytes", "\xE0\x80\xAF", Ansi},
    {"overlong four bytes", "\xF0\x80\x80\xAF", Ansi},
    {"a surrogate", "\xED\xA0\x80", Ansi},
    {"the last code point before the surrogates", "\xED\x9F\xBF", Utf8},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", Ansi},
    {"a lead byte of no sequence", "\xF5\x80\x80\x80", Ansi},
    {"a bad byte after eight ASCII ones", "abcdefgh\xFF", Ansi},
    {"a good sequence after eight ASCII ones", "abcdefgh\xC3\xA9", Utf8},
};

TEST(TextEncoding, DetectedTheSameWhereverTheBytesAreCut) {
  for (const auto& file : kFiles) {
    EXPECT_EQ(DetectEncoding(file.Bytes), file.Expected) << file.Case;
    // Cuts run from 0 to the full size inclusive, so each half is empty once. Add must carry an
    // unfinished sequence across calls: "caf\xC3\xA9" cut at 4 feeds "caf\xC3" and then "\xA9",
    // and still yields Utf8.
    for (size_t cut = 0; cut <= file.Bytes.size(); ++cut) {
      TEncodingDetector detector;
      detector.Add(std::string_view(file.Bytes).substr(0, cut));
      detector.Add(std::string_view(file.Bytes).substr(cut));
      EXPECT_EQ(detector.Encoding(), file.Expected) << file.Case << ", cut at " << cut;
    }
    TEncodingDetector byBytes;
    // One byte per Add splits every multi-byte sequence and every byte-order mark.
    for (const char byte : file.Bytes)
      byBytes.Add(std::string_view(&byte, 1));
    EXPECT_EQ(byBytes.Encoding(), file.Expected) << file.Case << ", byte by byte";
  }
}

TEST(TextEncoding, RestartForgetsWhatWasSeen) {
  TEncodingDetector detector;
  // Before Restart the detector holds a byte-order mark and an unfinished \xC3. After it, plain
  // "caf\xC3\xA9" must read as Utf8, neither Bom nor broken.
  detector.Add("\xEF\xBB\xBF"
               "caf\xC3");
  detector.Restart();
  detector.Add("caf\xC3\xA9");
  EXPECT_EQ(detector.Encoding(), Utf8);
}

TEST(TextEncoding, NamesAsTheStatusBarShowsThem) {
  // The exact text the status bar shows for each encoding.
  EXPECT_EQ(EncodingName(Utf8), "UTF-8");
  EXPECT_EQ(EncodingName(Bom), "UTF-8 BOM");
  EXPECT_EQ(EncodingName(Ansi), "Windows-1252");
}

} // namespace
