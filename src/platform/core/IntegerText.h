// Reading a stored text as a 32-bit integer, the way settings values kept as text are taken back.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Leading spaces, an optional sign, then decimal digits, or hexadecimal digits after "$", "x" or "0x" (either
// case), and nothing after them. Decimal text must fit a signed 32-bit number; hexadecimal text may use all
// 32 bits, as a 32-bit word written in hexadecimal would ("$FFFFFFFF" is -1). Anything else is no number.
std::optional<std::int32_t> ParseIntegerText(std::string_view text);
