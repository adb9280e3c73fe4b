#include "platform/core/FileNameEscape.h"

#include <gtest/gtest.h>

namespace {

// Every name comes back byte for byte, whatever its bytes; valid UTF-8 travels as the text it is.
TEST(FileNameEscape, NamesComeBackByteForByte) {
  const struct {
    std::string Bytes;
    std::u16string Text;
  } cases[] = {
      {"app.ini", u"app.ini"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", u"caf\u00E9 \u20AC \U0001F600"},
      {"caf\xE9.ini", u"caf\xDCE9.ini"},                 // a Windows-1252 name
      {"\xC3", u"\xDCC3"},                               // cut short
      {"\xC0\xAF", u"\xDCC0\xDCAF"},                     // overlong "/"
      {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},           // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"}, // past U+10FFFF
      {"\xEF\xBF\xBD", u"\uFFFD"},                       // the replacement character itself
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Bytes);
    EXPECT_EQ(EscapeFileName(c.Bytes), c.Text);
    EXPECT_EQ(UnescapeFileName(c.Text), c.Bytes);
  }
  for (int byte = 0; byte < 256; ++byte) {
    const std::string name = "x" + std::string(1, static_cast<char>(byte)) + "y";
    EXPECT_EQ(UnescapeFileName(EscapeFileName(name)), name) << byte;
  }
}

TEST(FileNameEscape, LoneSurrogatesThatEscapeNothingBecomeTheReplacementCharacter) {
  EXPECT_EQ(UnescapeFileName(u"a\xD800"
                             u"b\xDC10"),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
}

} // namespace
