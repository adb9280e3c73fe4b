// The two tables follow from the code page's characters: what each byte shows as decides its case and its
// class. Only the characters the code page can show are described here.
#include "platform/core/AnsiCharTables.h"

#include "platform/core/AnsiCodePage.h"

namespace {

// The small letter of a capital the code page shows; the character itself otherwise. Latin-1's capitals lie
// 0x20 below their small letters (the multiplication sign excepted); the rest come from Latin Extended-A.
char32_t SmallLetterOf(char32_t c) {
  if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
    return c + 0x20;
  switch (c) {
  case 0x0152: // OE ligature
  case 0x0160: // S with caron
  case 0x017D: // Z with caron
    return c + 1;
  case 0x0178: // Y with diaeresis, whose small letter is in Latin-1
    return 0xFF;
  default:
    return c;
  }
}

// Letters of the code page: the Latin ones, the feminine and masculine ordinals, the micro sign, the
// florin's f, and the modifier letter circumflex (a letter to Unicode, unlike the small tilde beside it).
bool IsLetter(char32_t c) {
  if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'))
    return true;
  if (c >= 0xC0 && c <= 0xFF)
    return c != 0xD7 && c != 0xF7;
  switch (c) {
  case 0x00AA:
  case 0x00B5:
  case 0x00BA:
  case 0x0152:
  case 0x0153:
  case 0x0160:
  case 0x0161:
  case 0x0178:
  case 0x017D:
  case 0x017E:
  case 0x0192:
  case 0x02C6:
    return true;
  default:
    return false;
  }
}

// Decimal digits and the superscript ones, which have a digit's value; the fractions have none.
bool IsDigit(char32_t c) {
  return (c >= U'0' && c <= U'9') || c == 0xB2 || c == 0xB3 || c == 0xB9;
}

} // namespace

const std::array<unsigned char, 256>& AnsiLowerCaseTable() {
  static const std::array<unsigned char, 256> table = [] {
    std::array<unsigned char, 256> lower{};
    for (unsigned byte = 0; byte < 256; ++byte) {
      const auto small = CodePointToAnsi(SmallLetterOf(AnsiToCodePoint(static_cast<unsigned char>(byte))));
      lower[byte] = small ? *small : static_cast<unsigned char>(byte);
    }
    return lower;
  }();
  return table;
}

const std::bitset<256>& AnsiWordChars() {
  static const std::bitset<256> chars = [] {
    std::bitset<256> set;
    for (unsigned byte = 0; byte < 256; ++byte) {
      const char32_t c = AnsiToCodePoint(static_cast<unsigned char>(byte));
      set[byte] = IsLetter(c) || IsDigit(c) || c == U'_';
    }
    return set;
  }();
  return chars;
}
