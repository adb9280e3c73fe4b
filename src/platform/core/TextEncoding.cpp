#include "platform/core/TextEncoding.h"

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

bool IsContinuation(unsigned char byte) {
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

size_t TEncodingDetector::Check(std::string_view piece, size_t pos) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(piece.data());
  const size_t size = piece.size();
  while (pos < size) {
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
    const TLead& lead = kLeads[bytes[pos]];
    if (lead.Length == 1) {
      ++pos;
      continue;
    }
    if (pos + lead.Length > size) {
      // Cut by the piece's end: what is there must start the sequence well, the rest comes next.
      if (lead.Length == 0 || !FitsSoFar(bytes + pos, size - pos))
        break;
      return pos;
    }
    if (lead.Length == 0 || bytes[pos + 1] < lead.Low || bytes[pos + 1] > lead.High)
      break;
    if (lead.Length >= 3 && !IsContinuation(bytes[pos + 2]))
      break;
    if (lead.Length == 4 && !IsContinuation(bytes[pos + 3]))
      break;
    pos += lead.Length;
  }
  if (pos < size)
    FValid = false;
  return size;
}

void TEncodingDetector::Add(std::string_view piece) {
  for (size_t index = 0; FSeen + index < sizeof FStart && index < piece.size(); ++index)
    FStart[FSeen + index] = piece[index];
  FSeen += piece.size();
  if (!FValid || piece.empty())
    return;
  size_t pos = 0;
  if (FHeldLength > 0) {
    // The held sequence is completed from this piece, checked, and the rest goes on from after it.
    const size_t length = kLeads[static_cast<unsigned char>(FHeld[0])].Length;
    const size_t taken = std::min(length - FHeldLength, piece.size());
    std::memcpy(FHeld + FHeldLength, piece.data(), taken);
    FHeldLength += taken;
    pos = taken;
    if (!FitsSoFar(reinterpret_cast<const unsigned char*>(FHeld), FHeldLength)) {
      FValid = false;
      return;
    }
    if (FHeldLength < length)
      return;
    FHeldLength = 0;
  }
  const size_t rest = Check(piece, pos);
  if (FValid && rest < piece.size()) {
    FHeldLength = piece.size() - rest;
    std::memcpy(FHeld, piece.data() + rest, FHeldLength);
  }
}

TTextEncoding TEncodingDetector::Encoding() const {
  if (FSeen >= kUtf8Bom.size() && std::string_view(FStart, sizeof FStart) == kUtf8Bom)
    return TTextEncoding::Utf8Bom;
  return FValid && FHeldLength == 0 ? TTextEncoding::Utf8 : TTextEncoding::Windows1252;
}

TTextEncoding DetectEncoding(std::string_view bytes) {
  TEncodingDetector detector;
  detector.Add(bytes);
  return detector.Encoding();
}
