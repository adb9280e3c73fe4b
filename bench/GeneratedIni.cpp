/*
 * Builds INI-like text from a fixed-seed TRandom, so every run yields the same bytes. Each loop
 * pass draws one of 16 line kinds and builds it from the 20 names and from numbers below one
 * million. It then appends `lineEnd`, and it stops once the text reaches the target.
 */
#include "GeneratedIni.h"

#include <initializer_list>
#include <iterator>
#include <string_view>

namespace {

const char* const Names[] = {"Window",  "Toolbar", "Recent", "Printer", "Position",  "Colour",   "FontName",
                             "Startup", "Network", "Proxy",  "Backup",  "Extension", "Language", "Viewer",
                             "Height",  "Options", "Server", "Timeout", "History",   "Encoding"};

std::string_view Name(TRandom& random) {
  // std::size(Names) is 20, so Next returns an index from 0 to 19.
  return Names[random.Next(std::size(Names))];
}

std::string Number(TRandom& random) {
  // Gives 0 to 999999, so one to six digits.
  return std::to_string(random.Next(1000000));
}

// Pieces in a braced list are made left to right, so the random draws keep their order.
void Append(std::string& text, std::initializer_list<std::string_view> pieces) {
  for (std::string_view piece : pieces)
    text += piece;
}

} // namespace

std::string MakeIniText(std::size_t targetBytes, char lineEnd) {
  TRandom random;
  std::string text;
  // The loop stops only after the line that crosses `targetBytes`, so the text overshoots by part
  // of one line; no line kind comes near 256 bytes.
  text.reserve(targetBytes + 256);
  while (text.size() < targetBytes) {
    // The 16 outcomes are weighted: values 11 to 15 take the default, so 5 lines in 16 are long
    // key lists. Paths and number lists each get 3 in 16. Sections, comments, blanks, indented
    // lines and versions each get 1 in 16.
    switch (random.Next(16)) {
    case 0:
      Append(text, {"[", Name(random), " ", Name(random), " ", Number(random), "]"});
      break;
    case 1:
      Append(text, {"; ", Name(random), " and ", Name(random), " are read at start-up, ", Name(random),
                    " only when ", Name(random), " asks"});
      break;
    case 2:
      // A blank line: only `lineEnd` is added below.
      break;
    case 3:
    case 4:
    case 5:
      Append(text, {Name(random), "File=\"/home/user/", Name(random), "/", Name(random), "/", Name(random),
                    Number(random), ".ini\""});
      break;
    case 6:
    case 7:
    case 8:
      Append(text, {Name(random), Number(random), "=", Number(random), ",", Number(random), ",",
                    Number(random), ",", Number(random), ",", Number(random)});
      break;
    case 9:
      Append(text, {"  ", Name(random), " = '", Name(random), " ", Name(random), "' ; ", Name(random), " ",
                    Name(random)});
      break;
    case 10:
      Append(text, {Name(random), "Version=", Number(random), ".", Number(random), ".0 -", Number(random)});
      break;
    default:
      Append(text, {Name(random), "_", Name(random), "=", Name(random), " ", Name(random), " ", Name(random),
                    " ", Name(random), " ", Number(random)});
      break;
    }
    // Every kind ends here, blanks included; with '\0' the text becomes consecutive NUL-terminated
    // lines.
    text += lineEnd;
  }
  return text;
}
