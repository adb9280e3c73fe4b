// File names are bytes, and need not be valid UTF-8. Where one has to travel as text (an argument list, a
// list of dropped files), each byte that is no part of a valid UTF-8 sequence travels as the lone code unit
// U+DC00 + byte (U+DC80 to U+DCFF), which no valid text holds, so that the name comes back byte for byte.
#pragma once

#include <string>
#include <string_view>

std::u16string EscapeFileName(std::string_view bytes);
// The bytes `text` stands for: its UTF-8 encoding, with each escaped byte given back as it was.
std::string UnescapeFileName(std::u16string_view text);
