// The integer text rule on any text, against a plain reading of the rule: spaces, a sign, decimal digits or
// hexadecimal ones after "$", "x" or "0x", nothing after them, and the number within 32 bits.
#include "FuzzCheck.h"

#include "platform/core/IntegerText.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

bool IsDigitOf(char c, bool hexadecimal) {
  if (c >= '0' && c <= '9')
    return true;
  return hexadecimal && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

std::uint64_t DigitValue(char c) {
  if (c <= '9')
    return static_cast<std::uint64_t>(c - '0');
  return static_cast<std::uint64_t>((c | 0x20) - 'a' + 10);
}

std::optional<std::int32_t> ReferenceValue(std::string_view text) {
  while (text.starts_with(' '))
    text.remove_prefix(1);
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+'))
    text.remove_prefix(1);
  bool hexadecimal = true;
  if (text.starts_with("0x") || text.starts_with("0X"))
    text.remove_prefix(2);
  else if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X'))
    text.remove_prefix(1);
  else
    hexadecimal = false;
  if (text.empty())
    return std::nullopt;
  for (char c : text)
    if (!IsDigitOf(c, hexadecimal))
      return std::nullopt;
  while (text.size() > 1 && text.front() == '0')
    text.remove_prefix(1);
  // Ten decimal or eight hexadecimal digits hold every number in range; longer runs are all out of it.
  if (text.size() > (hexadecimal ? 8u : 10u))
    return std::nullopt;
  std::uint64_t magnitude = 0;
  for (char c : text)
    magnitude = magnitude * (hexadecimal ? 16 : 10) + DigitValue(c);
  if (hexadecimal) {
    const auto bits = static_cast<std::uint32_t>(magnitude);
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
  }
  const std::int64_t value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  if (value < INT32_MIN || value > INT32_MAX)
    return std::nullopt;
  return static_cast<std::int32_t>(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Require(ParseIntegerText(text) == ReferenceValue(text), "the text reads as the plain reading of the rule");
  if (size >= 4) {
    std::int32_t value;
    std::memcpy(&value, data, sizeof value);
    Require(ParseIntegerText(std::to_string(value)) == value, "every number reads back from its decimal text");
  }
  return 0;
}
