// The ANSI code page's (Windows-1252) case folding and word characters as 256-entry tables, for comparing and
// classifying bytes without converting them.
#pragma once

#include <array>
#include <bitset>

// Each byte's lower-case form: A-Z and the code page's capital letters become their small letters, every
// other byte stays as it is.
const std::array<unsigned char, 256>& AnsiLowerCaseTable();

// The bytes that belong to a word: letters, decimal digits and the superscript digits of the code page, and
// the underscore.
const std::bitset<256>& AnsiWordChars();
