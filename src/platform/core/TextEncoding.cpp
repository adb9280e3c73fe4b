#include "platform/core/TextEncoding.h"

#include "platform/core/AnsiCodePage.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// What a byte says as the first of a sequence: the sequence's length (0: it starts none) and the range its
// second byte must lie in. The narrower ranges leave out overlong forms, surrogates and code points beyond
// U+10FFFF.
struct TLead {
  unsigned char Length = 0;
  unsigned char Low = 0x80;
  unsigned char High = 0xBF;
};

constexpr auto kLeads = [] {
  std::array<TLead, 256> leads{};
  for (unsigned byte = 0; byte < 0x80; ++byte)
    leads[byte].Length = 1;
  for (unsigned byte = 0xC2; byte <= 0xDF; ++byte)
    leads[byte].Length = 2;
  for (unsigned byte = 0xE0; byte <= 0xEF; ++byte)
    leads[byte].Length = 3;
  for (unsigned byte = 0xF0; byte <= 0xF4; ++byte)
    leads[byte].Length = 4;
  leads[0xE0].Low = 0xA0;
  leads[0xED].High = 0x9F;
  leads[0xF0].Low = 0x90;
  leads[0xF4].High = 0x8F;
  return leads;
}();

constexpr bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// Whether the `available` bytes at `bytes`, fewer than or as many as the sequence their first byte starts,
// begin it well.
bool FitsSoFar(const unsigned char* bytes, size_t available) {
  const TLead& lead = kLeads[bytes[0]];
  if (lead.Length == 0 || available > lead.Length)
    return false;
  if (available >= 2 && (bytes[1] < lead.Low || bytes[1] > lead.High))
    return false;
  for (size_t index = 2; index < available; ++index) {
    if (!IsContinuation(bytes[index]))
      return false;
  }
  return true;
}

// The detector reads the bytes with an automaton over these states, written as each state's bit offset in a
// row of 64 bits: the row of a byte holds, at each state's offset, the state that byte leads to from there.
// So one shift per byte steps it, with no branch, and it carries over from one piece to the next by itself.
// States 4 to 7 wait for the second byte of a sequence whose lead narrows its range (kNarrowLeads).
constexpr unsigned kStateBits = 6;
constexpr std::uint64_t kStateMask = (1u << kStateBits) - 1;
constexpr unsigned char kNarrowLeads[] = {0xE0, 0xED, 0xF0, 0xF4};
enum : unsigned { kAccept = 0, kNeed1 = 1, kNeed2 = 2, kNeed3 = 3, kSecond = 4, kReject = 8, kStates = 9 };

constexpr unsigned StateAfter(unsigned state, unsigned char byte) {
  if (state == kAccept) {
    const unsigned length = kLeads[byte].Length;
    if (length <= 1)
      return length == 1 ? kAccept : kReject;
    for (unsigned narrow = 0; narrow < std::size(kNarrowLeads); ++narrow) {
      if (kNarrowLeads[narrow] == byte)
        return kSecond + narrow;
    }
    return kNeed1 + length - 2;
  }
  if (state >= kNeed1 && state <= kNeed3)
    return IsContinuation(byte) ? state - 1 : kReject;
  if (state >= kSecond && state < kReject) {
    const TLead& lead = kLeads[kNarrowLeads[state - kSecond]];
    return byte >= lead.Low && byte <= lead.High ? kNeed1 + lead.Length - 3 : kReject;
  }
  return kReject;
}

constexpr auto kRows = [] {
  std::array<std::uint64_t, 256> rows{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    for (unsigned state = 0; state < kStates; ++state)
      rows[byte] |= std::uint64_t{StateAfter(state, static_cast<unsigned char>(byte)) * kStateBits}
                    << (state * kStateBits);
  }
  return rows;
}();

} // namespace

std::string_view EncodingName(TTextEncoding encoding) {
  switch (encoding) {
  case TTextEncoding::Utf8Bom:
    return "UTF-8 BOM";
  case TTextEncoding::Windows1252:
    return "Windows-1252";
  case TTextEncoding::Utf8:
    break;
  }
  return "UTF-8";
}

std::string DocumentBytesToUtf8(std::string_view bytes, TTextEncoding encoding) {
  return IsUtf8(encoding) ? std::string(bytes) : AnsiToUtf8(bytes);
}

std::string Utf8ToDocumentBytes(std::string_view utf8, TTextEncoding encoding) {
  return IsUtf8(encoding) ? std::string(utf8) : Utf8ToAnsi(utf8);
}

void TEncodingDetector::Add(std::string_view piece) {
  for (size_t index = 0; FSeen + index < sizeof FStart && index < piece.size(); ++index)
    FStart[FSeen + index] = piece[index];
  FSeen += piece.size();
  const auto* bytes = reinterpret_cast<const unsigned char*>(piece.data());
  const size_t size = piece.size();
  std::uint64_t state = FState;
  for (size_t pos = 0; pos < size && state != kReject * kStateBits;) {
    if (state == kAccept) {
      // ASCII, nearly all of a configuration file, eight bytes at a time, up to the first byte that is not.
      while (pos + 8 <= size) {
        std::uint64_t word;
        std::memcpy(&word, bytes + pos, 8);
        if (const std::uint64_t high = word & kHighBits; high != 0) {
          if constexpr (std::endian::native == std::endian::little)
            pos += static_cast<size_t>(std::countr_zero(high)) / 8;
          break;
        }
        pos += 8;
      }
      if (pos >= size)
        break;
    }
    state = kRows[bytes[pos++]] >> state & kStateMask;
  }
  FState = static_cast<unsigned char>(state);
}

bool TEncodingDetector::StartsWithBom() const {
  return FSeen >= kUtf8Bom.size() && std::string_view(FStart, sizeof FStart) == kUtf8Bom;
}

bool TEncodingDetector::MayBeUtf8() const {
  return FState != kReject * kStateBits || StartsWithBom();
}

TTextEncoding TEncodingDetector::Encoding() const {
  if (StartsWithBom())
    return TTextEncoding::Utf8Bom;
  // A sequence cut short by the file's end is no character either.
  return FState == kAccept ? TTextEncoding::Utf8 : TTextEncoding::Windows1252;
}

TTextEncoding DetectEncoding(std::string_view bytes) {
  TEncodingDetector detector;
  detector.Add(bytes);
  return detector.Encoding();
}

TUtf8Character Utf8CharacterAt(std::string_view text, std::size_t pos) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data()) + pos;
  const unsigned char lead = bytes[0];
  const size_t length = kLeads[lead].Length;
  if (length == 0 || length > text.size() - pos || !FitsSoFar(bytes, length))
    return {kStrayByteBase + lead, 1};
  // The lead byte keeps 7, 5, 4 or 3 bits of the code point, each continuation byte 6.
  constexpr unsigned char leadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t codePoint = lead & leadBits[length];
  for (size_t index = 1; index < length; ++index)
    codePoint = codePoint << 6 | (bytes[index] & 0x3F);
  return {codePoint, length};
}
