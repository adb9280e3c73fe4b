// The INI scanner's rules and dispatch, its eight attributes, its roles and its word characters.
#include "highlight/SynHighlighterIni.h"

#include <initializer_list>

namespace {

// Character classes the rules' runs test, one table look-up per character.
enum : std::uint8_t {
  ccBlank = 1,     // 1-9, 11, 12, 14-32: what a blank run takes
  ccAlnum = 2,     // ASCII letters and digits, which a text token pulls in
  ccLetter = 4,    // ASCII letters, which turn a number into text
  ccNumber = 8,    // what a number run takes after its first digit
  ccLineStop = 16, // NUL, CR and LF, where sections, comments, keys and strings stop
  ccKeyStop = 32   // the line stops and '=', where a key ends
};

constexpr std::array<std::uint8_t, 256> MakeCharClasses() {
  std::array<std::uint8_t, 256> classes{};
  for (int c = 1; c <= 32; ++c)
    if (c != '\n' && c != '\r')
      classes[c] |= ccBlank;
  for (int c = '0'; c <= '9'; ++c)
    classes[c] |= ccAlnum | ccNumber;
  for (int c = 'A'; c <= 'Z'; ++c) {
    classes[c] |= ccAlnum | ccLetter;
    classes[c + ('a' - 'A')] |= ccAlnum | ccLetter;
  }
  classes['.'] |= ccNumber;
  classes['E'] |= ccNumber;
  classes['e'] |= ccNumber;
  for (int c : {0, int('\n'), int('\r')})
    classes[c] |= ccLineStop | ccKeyStop;
  classes['='] |= ccKeyStop;
  return classes;
}

constexpr std::array<std::uint8_t, 256> CharClasses = MakeCharClasses();

// Advances `p` over the characters of class `cls` and returns where it stopped.
inline const char* SkipClass(const char* p, std::uint8_t cls) {
  while (CharClasses[static_cast<unsigned char>(*p)] & cls)
    ++p;
  return p;
}

inline const char* SkipUntilClass(const char* p, std::uint8_t cls) {
  while (!(CharClasses[static_cast<unsigned char>(*p)] & cls))
    ++p;
  return p;
}

} // namespace

TSynIniSyn::TSynIniSyn() {
  for (TSynHighlighterAttributes* attribute : {&FCommentAttri, &FTextAttri, &FSectionAttri, &FKeyAttri,
                                               &FNumberAttri, &FSpaceAttri, &FStringAttri, &FSymbolAttri})
    AddAttribute(*attribute);

  FKindStyles[ikComment] = &FCommentAttri;
  FKindStyles[ikText] = &FTextAttri;
  FKindStyles[ikSection] = &FSectionAttri;
  FKindStyles[ikKey] = &FKeyAttri;
  FKindStyles[ikLineEnd] = nullptr;
  FKindStyles[ikNumber] = &FNumberAttri;
  FKindStyles[ikSpace] = &FSpaceAttri;
  FKindStyles[ikString] = &FStringAttri;
  FKindStyles[ikSymbol] = &FSymbolAttri;

  FRules.fill(TRule::Text);
  for (int c = 1; c <= 32; ++c)
    FRules[c] = TRule::Blank;
  FRules[0] = TRule::LineEnd;
  FRules['\n'] = TRule::LineFeed;
  FRules['\r'] = TRule::CarriageReturn;
  FRules['"'] = TRule::DoubleQuote;
  FRules['\''] = TRule::Apostrophe;
  for (int c = '0'; c <= '9'; ++c)
    FRules[c] = TRule::Number;
  FRules[';'] = TRule::Comment;
  FRules['='] = TRule::Equals;
  FRules['['] = TRule::Section;
}

void TSynIniSyn::StartLine(const char* lineText, int lineIndex) {
  FLine = lineText;
  FLineIndex = lineIndex;
  FRun = 0;
  NextToken();
}

void TSynIniSyn::BlankRule() {
  FTokenKind = ikSpace;
  FRun = int(SkipClass(FLine + FRun + 1, ccBlank) - FLine);
}

void TSynIniSyn::CarriageReturnRule() {
  FTokenKind = ikSpace;
  ++FRun;
  if (FLine[FRun] == '\n')
    ++FRun;
}

// Only a '[' that opens the line starts a section; elsewhere it is a character of text.
void TSynIniSyn::SectionRule() {
  if (FRun != 0) {
    FTokenKind = ikText;
    ++FRun;
    return;
  }
  FTokenKind = ikSection;
  const char* p = FLine + 1;
  while (*p != ']' && !(CharClasses[static_cast<unsigned char>(*p)] & ccLineStop))
    ++p;
  if (*p == ']')
    ++p;
  FRun = int(p - FLine);
}

// Only a ';' that opens the line starts a comment, so values may contain ';' freely.
void TSynIniSyn::CommentRule() {
  if (FRun != 0) {
    FTokenKind = ikText;
    ++FRun;
    return;
  }
  FTokenKind = ikComment;
  FRun = int(SkipUntilClass(FLine + 1, ccLineStop) - FLine);
}

// The key takes everything up to the '=', blanks before it included, so odd key names still read as keys.
void TSynIniSyn::KeyRule() {
  FTokenKind = ikKey;
  FRun = int(SkipUntilClass(FLine + FRun + 1, ccKeyStop) - FLine);
}

void TSynIniSyn::TextRule() {
  if (FRun == 0) {
    KeyRule();
    return;
  }
  FTokenKind = ikText;
  FRun = int(SkipClass(FLine + FRun + 1, ccAlnum) - FLine);
}

// A digit run followed by a letter is a unit or a name ("12px"), shown as one text token from the first
// digit.
void TSynIniSyn::NumberRule() {
  if (FRun == 0) {
    KeyRule();
    return;
  }
  FTokenKind = ikNumber;
  const char* p = SkipClass(FLine + FRun + 1, ccNumber);
  if (CharClasses[static_cast<unsigned char>(*p)] & ccLetter) {
    FTokenKind = ikText;
    p = SkipClass(p + 1, ccAlnum);
  }
  FRun = int(p - FLine);
}

// There are no escapes: a doubled delimiter closes one string and opens the next. Only three delimiters in a
// row at the start are read as an empty pair followed by the string's opening delimiter.
void TSynIniSyn::StringRule(char delimiter) {
  FTokenKind = ikString;
  const char* p = FLine + FRun;
  if (p[1] == delimiter && p[2] == delimiter)
    p += 2;
  while (!(CharClasses[static_cast<unsigned char>(*p)] & ccLineStop)) {
    ++p;
    if (*p == delimiter)
      break;
  }
  if (*p != '\0')
    ++p;
  FRun = int(p - FLine);
}

void TSynIniSyn::NextToken() {
  FTokenPos = FRun;
  switch (FRules[static_cast<unsigned char>(FLine[FRun])]) {
  case TRule::LineEnd:
    FTokenKind = ikLineEnd;
    break;
  case TRule::LineFeed:
    FTokenKind = ikSpace;
    ++FRun;
    break;
  case TRule::CarriageReturn:
    CarriageReturnRule();
    break;
  case TRule::Blank:
    BlankRule();
    break;
  case TRule::DoubleQuote:
    StringRule('"');
    break;
  case TRule::Apostrophe:
    StringRule('\'');
    break;
  case TRule::Number:
    NumberRule();
    break;
  case TRule::Comment:
    CommentRule();
    break;
  case TRule::Equals:
    FTokenKind = ikSymbol;
    ++FRun;
    break;
  case TRule::Section:
    SectionRule();
    break;
  case TRule::Text:
    TextRule();
    break;
  }
}

TSynHighlighterAttributes* TSynIniSyn::RoleStyle(int role) const {
  switch (role) {
  case arComment:
    return FKindStyles[ikComment];
  case arKeyword:
    return FKindStyles[ikKey];
  case arString:
    return FKindStyles[ikString];
  case arWhitespace:
    return FKindStyles[ikSpace];
  case arSymbol:
    return FKindStyles[ikSymbol];
  default:
    return nullptr;
  }
}

const TSynCharSet& TSynIniSyn::WordChars() const {
  return IniWordChars();
}

const TSynCharSet& IniWordChars() {
  static const TSynCharSet chars = [] {
    TSynCharSet set;
    for (int c = '0'; c <= '9'; ++c)
      set.set(c);
    for (int c = 'A'; c <= 'Z'; ++c)
      set.set(c).set(c + ('a' - 'A'));
    set.set('_');
    // The accented letters of the single-byte code page, without its multiplication and division signs.
    for (int c = 192; c <= 255; ++c)
      if (c != 215 && c != 247)
        set.set(c);
    return set;
  }();
  return chars;
}

std::string_view TSynIniSyn::SampleText() {
  return "; Syntax highlighting\r\n"
         "[Section]\r\n"
         "Key=value\r\n"
         "String=\"Arial\"\r\n"
         "Number=123456";
}
