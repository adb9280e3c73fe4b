#include "platform/core/FileNameEscape.h"

namespace {

// An escaped byte (0x80 to 0xFF: ASCII is always valid) is the code unit U+DC00 + byte.
constexpr char16_t kEscapeBase = 0xDC00;

// The length of the valid UTF-8 sequence at the start of `bytes` and the code point it encodes; 0 when the
// first byte starts none (an overlong form, a surrogate, a value past U+10FFFF, a cut or stray byte).
size_t ValidSequence(std::string_view bytes, char32_t& codePoint) {
  const auto byte = [&](size_t index) { return static_cast<unsigned char>(bytes[index]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  // The lead byte's pattern, the sequence's length and the least code point it may encode.
  struct TForm {
    unsigned char Mask, Pattern;
    size_t Length;
    char32_t Minimum;
  };
  static constexpr TForm kForms[] = {{0xE0, 0xC0, 2, 0x80}, {0xF0, 0xE0, 3, 0x800}, {0xF8, 0xF0, 4, 0x10000}};
  const TForm* form = nullptr;
  for (const TForm& candidate : kForms)
    form = (lead & candidate.Mask) == candidate.Pattern ? &candidate : form;
  if (form == nullptr)
    return 0;
  const size_t length = form->Length;
  const char32_t minimum = form->Minimum;
  codePoint = lead & static_cast<unsigned char>(~form->Mask);
  if (bytes.size() < length)
    return 0;
  for (size_t index = 1; index < length; ++index) {
    if ((byte(index) & 0xC0) != 0x80)
      return 0;
    codePoint = (codePoint << 6) | (byte(index) & 0x3F);
  }
  const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
  return codePoint < minimum || codePoint > 0x10FFFF || surrogate ? 0 : length;
}

void AppendUtf8(std::string& bytes, char32_t codePoint) {
  if (codePoint < 0x80) {
    bytes += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    bytes += static_cast<char>(0xC0 | (codePoint >> 6));
    bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    bytes += static_cast<char>(0xE0 | (codePoint >> 12));
    bytes += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    bytes += static_cast<char>(0xF0 | (codePoint >> 18));
    bytes += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    bytes += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

} // namespace

std::u16string EscapeFileName(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    char32_t codePoint = 0;
    const size_t length = ValidSequence(bytes, codePoint);
    if (length == 0) {
      text += static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes.front()));
      bytes.remove_prefix(1);
      continue;
    }
    if (codePoint < 0x10000) {
      text += static_cast<char16_t>(codePoint);
    } else {
      text += static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
      text += static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
    }
    bytes.remove_prefix(length);
  }
  return text;
}

std::string UnescapeFileName(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t index = 0; index < text.size(); ++index) {
    const char16_t unit = text[index];
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    if (high && index + 1 < text.size() && text[index + 1] >= 0xDC00 && text[index + 1] <= 0xDFFF) {
      AppendUtf8(bytes, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[index + 1]) - 0xDC00));
      ++index;
    } else if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
      bytes += static_cast<char>(unit - kEscapeBase);
    } else {
      // Any other lone surrogate has no bytes of its own; the replacement character stands for it.
      AppendUtf8(bytes, unit >= 0xD800 && unit <= 0xDFFF ? char32_t(0xFFFD) : char32_t(unit));
    }
  }
  return bytes;
}
