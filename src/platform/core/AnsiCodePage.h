// The ANSI code page (Windows-1252): each of the 256 byte values as one Unicode character, exactly
// reversible, and whole texts converted between those bytes and UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The character a byte shows as. The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// stand for the control characters of the same number, so that every byte has a character of its own.
char32_t AnsiToCodePoint(unsigned char byte);

// The byte that shows as `codePoint`, or none when the code page lacks that character.
std::optional<unsigned char> CodePointToAnsi(char32_t codePoint);

// What a character the code page lacks becomes when it enters a text of code-page bytes.
inline constexpr char kAnsiReplacement = '?';

// The number of UTF-8 bytes of the character that `byte` shows as (1, 2 or 3).
std::size_t AnsiUtf8Length(unsigned char byte);

// True when no byte of `bytes` has its high bit set, so the text reads the same as ANSI and as UTF-8.
bool IsAsciiText(std::string_view bytes);

// The length of the UTF-8 text of code-page bytes.
std::size_t Utf8LengthOfAnsi(std::string_view bytes);

// Code-page bytes as the UTF-8 text of their characters. The second form reuses `utf8`'s memory.
std::string AnsiToUtf8(std::string_view bytes);
void AnsiToUtf8(std::string_view bytes, std::string& utf8);

// UTF-8 text as code-page bytes: each character the code page lacks, and each byte that is not part of a
// well-formed UTF-8 sequence, becomes kAnsiReplacement. The second form reuses `bytes`' memory.
std::string Utf8ToAnsi(std::string_view utf8);
void Utf8ToAnsi(std::string_view utf8, std::string& bytes);

// What a conversion of UTF-8 text to code-page bytes would turn into kAnsiReplacement, as Utf8ToAnsi
// converts it: how many characters (a byte that is no part of a well-formed sequence counts as one), and the
// line of the first, counted from 0, lines ending at CR, LF or CR LF.
struct TAnsiShortfall {
  std::size_t Count = 0;
  std::size_t FirstLine = 0;
};
TAnsiShortfall AnsiShortfall(std::string_view utf8);
