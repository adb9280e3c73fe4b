// The dialect scanner: a line's place in its value, then its tokens by the dialect's rules.
#include "highlight/SynHighlighterDialect.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace {

constexpr bool IsLetter(char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

constexpr bool IsDigit(char byte) {
  return byte >= '0' && byte <= '9';
}

constexpr bool IsAlnum(char byte) {
  return IsLetter(byte) || IsDigit(byte);
}

// What a blank run takes, as in the INI scanner: every control character and the space, breaks aside.
constexpr bool IsBlankByte(char byte) {
  // NUL, line breaks and every byte above 32, including all bytes of 128 and over, are not blanks.
  const auto code = static_cast<unsigned char>(byte);
  return code >= 1 && code <= 32 && byte != '\n' && byte != '\r';
}

// A run started by a digit may take '.', 'E' and 'e', so "1.5e3" is one number; ScanValue turns
// the run into text if a letter follows it.
constexpr bool IsNumberByte(char byte) {
  return IsDigit(byte) || byte == '.' || byte == 'E' || byte == 'e';
}

// Unclosed headers and headers with a bad name still count, so they are coloured as headers when
// the line opens with '['.
bool IsHeaderKind(TIniLineKind kind) {
  return kind == TIniLineKind::Section || kind == TIniLineKind::UnclosedSection ||
         kind == TIniLineKind::BadSectionName;
}

} // namespace

TSynDialectSyn::TSynDialectSyn(TIniDialect dialect) : FRules(&DialectRules(dialect)) {
  for (TSynHighlighterAttributes* attribute :
       {&FCommentAttri, &FTextAttri, &FSectionAttri, &FKeyAttri, &FNumberAttri, &FSpaceAttri, &FStringAttri,
        &FSymbolAttri, &FLocaleAttri, &FSubsectionAttri})
    AddAttribute(*attribute);
  // FKindStyles is indexed by token kind code; the line-end kind has no attribute, so TokenStyle
  // returns null for it.
  FKindStyles[ikComment] = &FCommentAttri;
  FKindStyles[ikText] = &FTextAttri;
  FKindStyles[ikSection] = &FSectionAttri;
  FKindStyles[ikKey] = &FKeyAttri;
  FKindStyles[ikLineEnd] = nullptr;
  FKindStyles[ikNumber] = &FNumberAttri;
  FKindStyles[ikSpace] = &FSpaceAttri;
  FKindStyles[ikString] = &FStringAttri;
  FKindStyles[ikSymbol] = &FSymbolAttri;
  FKindStyles[ikLocale] = &FLocaleAttri;
  FKindStyles[ikSubsection] = &FSubsectionAttri;
}

int TSynDialectSyn::TokenStart() const {
  return FTokens[FNext].Start;
}

// A token's length is the next token's start minus its own. The last token, the line end StartLine
// adds, has length 0.
int TSynDialectSyn::TokenLength() const {
  return FNext + 1 < FTokens.size() ? FTokens[FNext + 1].Start - FTokens[FNext].Start : 0;
}

int TSynDialectSyn::TokenKindCode() const {
  return FTokens[FNext].Kind;
}

TSynHighlighterAttributes* TSynDialectSyn::TokenStyle() const {
  return FKindStyles[static_cast<std::size_t>(FTokens[FNext].Kind)];
}

void TSynDialectSyn::NextToken() {
  // The scanner never moves past the last token, the line end, so further calls keep reading that
  // token.
  if (FNext + 1 < FTokens.size())
    ++FNext;
}

// Tokens are laid end to end: each runs to the next one's start.
void TSynDialectSyn::Add(int start, int kind) {
  // A token added at the same start as the previous one replaces that token's kind, so no token
  // has length 0. Example: for "Name[de]=x", ScanKey adds Key at 0, Locale at 4 and Key at 8, and
  // then the Symbol at 8 overwrites that last Key.
  if (!FTokens.empty() && FTokens.back().Start == start)
    FTokens.back().Kind = kind;
  else
    FTokens.push_back({start, kind});
}

void TSynDialectSyn::StartLine(const char* lineText, int lineIndex) {
  FLine = lineText;
  // The line is read only up to its first NUL, as strlen measures it.
  const std::string_view line(lineText, std::strlen(lineText));
  FLineLength = static_cast<int>(line.size());
  FTokens.clear();
  FNext = 0;
  // A line's place in a value running on from above is settled before its own bytes are looked at.
  // A piece of a continued value is scanned as value alone, even if it looks like a header or a
  // key; Skipped and Own lines are both scanned as lines of their own.
  const TPlace place = PlaceOf(line, lineIndex);
  int at = 0;
  ScanBlanks(line, at);
  if (place == TPlace::Piece || place == TPlace::PieceInQuotes) {
    ScanValue(line, at, place == TPlace::PieceInQuotes);
  } else if (at < FLineLength) {
    // Classification looks at the whole line, so a comment line becomes one token from its first
    // non-blank byte to the end.
    const TIniLineKind kind = ClassifyDialectLine(*FRules, line).Facts.Kind;
    if (kind == TIniLineKind::Comment)
      Add(at, ikComment);
    else if (IsHeaderKind(kind) && line[static_cast<std::size_t>(at)] == '[')
      ScanHeader(line, at);
    else if (FRules->Dialect == TIniDialect::GitConfig)
      ScanGitBody(line, at);
    else
      ScanKey(line, at);
  }
  // The line-end token gives the last real token its length.
  Add(FLineLength, ikLineEnd);
}

void TSynDialectSyn::ScanBlanks(std::string_view line, int& at) {
  // The whole blank run becomes one Space token, and at is left on the first byte that is not
  // blank.
  if (at < FLineLength && IsBlankByte(line[static_cast<std::size_t>(at)])) {
    Add(at, ikSpace);
    while (at < FLineLength && IsBlankByte(line[static_cast<std::size_t>(at)]))
      ++at;
  }
}

// A value's tokens as the INI scanner makes them (numbers, quoted strings, words, blanks and '='), with the
// dialect's comments after values and the '\' that carries the value on.
void TSynDialectSyn::ScanValue(std::string_view line, int at, bool inQuotes) {
  const bool git = FRules->Dialect == TIniDialect::GitConfig;
  const int end = FLineLength;
  // When the line goes on in the next one, its last byte, the '\', is kept out of the value and
  // shown as a symbol. For "a=b\" with length 4, escapeAt is 3.
  const int escapeAt = FRules->Continuation == TContinuation::Backslash && EndsInEscape(line) ? end - 1 : end;
  const auto byteAt = [&](int index) { return line[static_cast<std::size_t>(index)]; };
  // git's strings run from quote to quote through escapes; the other dialects' as the INI scanner's do.
  const auto scanString = [&](int from, char delimiter) {
    int index = from;
    while (index < escapeAt) {
      const char byte = byteAt(index++);
      if (git && byte == '\\' && index < escapeAt)
        ++index;
      else if (byte == delimiter)
        break;
    }
    return index;
  };
  // A line that starts inside a quote left open above begins as a string, and the scan looks for
  // the closing quote.
  if (inQuotes) {
    Add(at, ikString);
    at = scanString(at, '"');
  }
  while (at < escapeAt) {
    const char byte = byteAt(at);
    if (IsBlankByte(byte)) {
      ScanBlanks(line, at);
    } else if (git && (byte == '#' || byte == ';')) {
      // The return skips the held-back '\' as well, so a git comment runs to the very end of the
      // line.
      Add(at, ikComment);
      return;
    } else if (byte == '"' || (!git && byte == '\'')) {
      Add(at, ikString);
      at = scanString(at + 1, byte);
    } else if (IsDigit(byte)) {
      const int start = at;
      while (at < escapeAt && IsNumberByte(byteAt(at)))
        ++at;
      // "12px" becomes one text token because a letter follows the number bytes; "1.5" stays a
      // number.
      if (at < escapeAt && IsLetter(byteAt(at))) {
        while (at < escapeAt && IsAlnum(byteAt(at)))
          ++at;
        Add(start, ikText);
      } else {
        Add(start, ikNumber);
      }
    } else if (byte == '=') {
      Add(at++, ikSymbol);
    } else {
      // A letter or digit takes the rest of its alphanumeric run with it; any other byte is a text
      // token one byte long.
      Add(at++, ikText);
      while (IsAlnum(byte) && at < escapeAt && IsAlnum(byteAt(at)))
        ++at;
    }
  }
  if (escapeAt < end)
    Add(escapeAt, ikSymbol);
}

void TSynDialectSyn::ScanHeader(std::string_view line, int at) {
  Add(at, ikSection);
  if (FRules->Dialect == TIniDialect::GitConfig) {
    // "[name "subsection"]": the subsection in its quotes shown as what it is.
    int index = at + 1;
    while (index < FLineLength && line[static_cast<std::size_t>(index)] != '"' &&
           line[static_cast<std::size_t>(index)] != ']')
      ++index;
    if (index < FLineLength && line[static_cast<std::size_t>(index)] == '"') {
      Add(index, ikSubsection);
      for (++index; index < FLineLength && line[static_cast<std::size_t>(index)] != '"'; ++index)
        if (line[static_cast<std::size_t>(index)] == '\\')
          ++index;
      // If the quote never closes, index stays at the line's length, and the line-end token later
      // replaces the Section added there.
      index = std::min(index + 1, FLineLength);
      Add(index, ikSection);
    }
    const std::size_t close = line.find(']', static_cast<std::size_t>(index));
    if (close == std::string_view::npos)
      return;
    // Whatever follows the ']' is scanned as a git line body, so a trailing comment or key is
    // coloured as such.
    ScanGitBody(line, static_cast<int>(close) + 1);
    return;
  }
  // configparser's header runs to the last ']', the others' to the first.
  const std::size_t close = FRules->Continuation == TContinuation::Indent
                                ? line.rfind(']')
                                : line.find(']', static_cast<std::size_t>(at));
  // With no ']' at or after the '[', the whole line stays one Section token.
  if (close == std::string_view::npos || static_cast<int>(close) < at)
    return;
  int rest = static_cast<int>(close) + 1;
  ScanBlanks(line, rest);
  // Bytes after the header are coloured as value tokens; these dialects get no trailing comment
  // here.
  if (rest < FLineLength)
    ScanValue(line, rest, false);
}

void TSynDialectSyn::ScanKey(std::string_view line, int at) {
  const std::size_t delimiter = line.find_first_of(FRules->Delimiters, static_cast<std::size_t>(at));
  // A line with no delimiter gets value tokens and no key.
  if (delimiter == std::string_view::npos) {
    ScanValue(line, at, false);
    return;
  }
  Add(at, ikKey);
  if (FRules->LocaleSuffix) {
    // The locale is looked for only before the delimiter; without a closing ']' it runs up to the
    // delimiter.
    const std::size_t open = line.substr(0, delimiter).find('[', static_cast<std::size_t>(at));
    if (open != std::string_view::npos) {
      Add(static_cast<int>(open), ikLocale);
      const std::size_t close = line.substr(0, delimiter).find(']', open);
      if (close != std::string_view::npos)
        Add(static_cast<int>(close) + 1, ikKey);
    }
  }
  Add(static_cast<int>(delimiter), ikSymbol);
  ScanValue(line, static_cast<int>(delimiter) + 1, false);
}

// What follows a git header, or a whole line: blanks, a comment, a key with or without its value.
void TSynDialectSyn::ScanGitBody(std::string_view line, int at) {
  ScanBlanks(line, at);
  if (at >= FLineLength)
    return;
  const char first = line[static_cast<std::size_t>(at)];
  if (first == '#' || first == ';') {
    Add(at, ikComment);
    return;
  }
  // A git key must start with a letter; any other start is coloured as a value.
  if (!IsLetter(first)) {
    ScanValue(line, at, false);
    return;
  }
  Add(at, ikKey);
  while (at < FLineLength &&
         (IsAlnum(line[static_cast<std::size_t>(at)]) || line[static_cast<std::size_t>(at)] == '-'))
    ++at;
  ScanBlanks(line, at);
  // A name with no '=' after it is a bare key; anything else that follows, such as a '#' comment,
  // goes through ScanValue.
  if (at < FLineLength && line[static_cast<std::size_t>(at)] == '=') {
    Add(at, ikSymbol);
    ScanValue(line, at + 1, false);
  } else if (at < FLineLength) {
    ScanValue(line, at, false);
  }
}

TSynDialectSyn::TPlace TSynDialectSyn::PlaceOf(std::string_view line, int lineIndex) const {
  // Without a continuation rule, a line source or a line above, every line stands on its own.
  if (FRules->Continuation == TContinuation::None || !FLineSource || lineIndex <= 0)
    return TPlace::Own;
  const bool indent = FRules->Continuation == TContinuation::Indent;
  const bool git = FRules->Dialect == TIniDialect::GitConfig;
  // The walk back covers at most kLookBack lines; if no line ends a chain before that, the chain
  // is read from the cut-off line.
  const int from = std::max(0, lineIndex - kLookBack);
  // Back to a line after which no value goes on (or, for configparser, a line of its own at no indentation,
  // which no value can take); the chain is read on from there.
  int start = lineIndex - 1;
  for (; start > from; --start) {
    const std::string_view text = FLineSource(start);
    const TLineFacts facts = ClassifyDialectLine(*FRules, text).Facts;
    const bool nothing = facts.Kind == TIniLineKind::Blank || facts.Kind == TIniLineKind::Comment;
    // With indentation, the chain starts at the nearest line above that is neither blank nor a
    // comment and has no indent. With '\', it starts after the nearest line that does not end in
    // an escape; outside git, comment lines are passed over rather than ending the walk.
    if (indent ? !nothing && facts.Indent == 0
               : !EndsInEscape(text) && (git || facts.Kind != TIniLineKind::Comment)) {
      if (!indent)
        ++start;
      break;
    }
  }
  TLineChain chain(*FRules, start > 0);
  for (int index = start; index < lineIndex; ++index)
    chain.Next(ClassifyDialectLine(*FRules, FLineSource(index)).Facts);
  // Read before the current line is fed in, so it tells whether this line begins inside a quote
  // left open above.
  const bool inQuotes = chain.InQuotes();
  switch (chain.Next(ClassifyDialectLine(*FRules, line).Facts).Role) {
  case TLineChain::TRole::Piece:
    return inQuotes ? TPlace::PieceInQuotes : TPlace::Piece;
  case TLineChain::TRole::Skipped:
    return TPlace::Skipped;
  case TLineChain::TRole::Own:
    break;
  }
  return TPlace::Own;
}

TSynHighlighterAttributes* TSynDialectSyn::RoleStyle(int role) const {
  // Roles with no counterpart among this scanner's attributes get none.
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

const TSynCharSet& TSynDialectSyn::WordChars() const {
  // Word boundaries come from IniWordChars, whatever the dialect.
  return IniWordChars();
}
