// The text-to-integer rule for settings values stored as text.
#include "platform/core/IntegerText.h"

namespace {

// The digit's value, or -1 when c is no digit of the base: 'a' has value 10, which base 10
// rejects.
int DigitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9')
    value = c - '0';
  else if (c >= 'a' && c <= 'f')
    value = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    value = c - 'A' + 10;
  return value < base ? value : -1;
}

} // namespace

std::optional<std::int32_t> ParseIntegerText(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ')
    ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
    negative = text[pos++] == '-';

  int base = 10;
  std::string_view rest = text.substr(pos);
  if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X')) {
    base = 16;
    rest.remove_prefix(1);
  } else if (rest.starts_with("0x") || rest.starts_with("0X")) {
    base = 16;
    rest.remove_prefix(2);
  }
  // A sign or prefix with no digits after it, such as "-" or "$", is no number.
  if (rest.empty())
    return std::nullopt;

  // Accumulate in 64 bits so that overflow is seen before it happens, whatever the number of leading zeros.
  const std::uint64_t limit = base == 16 ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
  std::uint64_t magnitude = 0;
  for (char c : rest) {
    const int digit = DigitValue(c, base);
    if (digit < 0)
      return std::nullopt;
    magnitude = magnitude * base + static_cast<unsigned>(digit);
    // Checked after every digit, so magnitude stays below 16 times the limit and the 64-bit
    // product cannot wrap.
    if (magnitude > limit)
      return std::nullopt;
  }
  std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
  // Negating in unsigned arithmetic reaches the minimum: "-2147483648" gives 0x80000000, which
  // casts to INT32_MIN.
  if (negative)
    bits = 0u - bits;
  return static_cast<std::int32_t>(bits);
}
