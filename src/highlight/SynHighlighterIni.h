// The INI scanner: splits one line of text into tokens and names the display attribute of each.
// Nothing is carried from one line to the next, so any line can be scanned on its own.
#pragma once

#include "highlight/SynHighlighterAttributes.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The values are the codes `TokenKindCode` reports and the token dump prints.
enum TIniTokenKind : std::uint8_t {
  ikComment,
  ikText,
  ikSection,
  ikKey,
  ikLineEnd,
  ikNumber,
  ikSpace,
  ikString,
  ikSymbol
};

// The roles an editor asks any highlighter about, for colours it needs outside the tokens themselves.
enum TSynAttributeRole : int { arComment, arIdentifier, arKeyword, arString, arWhitespace, arSymbol };

using TSynCharSet = std::bitset<256>;

// What a scan hands on to the next line. INI lines depend on nothing before them, so the state is always
// empty and every stored state equals every new one.
struct TSynLineState {
  friend bool operator==(TSynLineState, TSynLineState) = default;
};

class TSynIniSyn {
public:
  TSynIniSyn();
  TSynIniSyn(const TSynIniSyn&) = delete;
  TSynIniSyn& operator=(const TSynIniSyn&) = delete;

  // Scans the first token of `lineText`, which must end with a NUL and stay alive and unchanged until the
  // next StartLine. A NUL inside the line ends the scan there.
  void StartLine(const char* lineText, int lineIndex);
  void NextToken();
  bool AtLineEnd() const { return FTokenKind == ikLineEnd; }
  void SkipToLineEnd();

  int TokenStart() const { return FTokenPos; }
  // TokenStart plus TokenLength is where the scan stands: the end of the token, or where a NUL stopped it.
  int TokenLength() const { return FRun - FTokenPos; }
  TIniTokenKind TokenKind() const { return FTokenKind; }
  int TokenKindCode() const { return FTokenKind; }
  // The only scanning call that allocates; painters use TokenStart and TokenLength on their own copy instead.
  std::string TokenText() const;
  // Null for the line end.
  TSynHighlighterAttributes* TokenStyle() const { return FKindStyles[FTokenKind]; }
  int LineIndex() const { return FLineIndex; }

  // Null for arIdentifier and any index outside the roles.
  TSynHighlighterAttributes* RoleStyle(int role) const;

  TSynLineState LineState() const { return {}; }
  void RestoreLineState(TSynLineState) {}
  void ClearLineState() {}

  static const TSynCharSet& WordChars();
  static const TSynCharSet& BreakChars();
  static std::string_view LanguageTitle() { return "INI"; }
  static std::string_view SampleText();
  static std::string_view DefaultFilter() { return "INI Files (*.ini)|*.ini"; }

  TSynHighlighterAttributes& CommentAttri() { return FCommentAttri; }
  TSynHighlighterAttributes& TextAttri() { return FTextAttri; }
  TSynHighlighterAttributes& SectionAttri() { return FSectionAttri; }
  TSynHighlighterAttributes& KeyAttri() { return FKeyAttri; }
  TSynHighlighterAttributes& NumberAttri() { return FNumberAttri; }
  TSynHighlighterAttributes& SpaceAttri() { return FSpaceAttri; }
  TSynHighlighterAttributes& StringAttri() { return FStringAttri; }
  TSynHighlighterAttributes& SymbolAttri() { return FSymbolAttri; }

  // The attributes in the order of their names; editors walk them to size their character cell.
  int AttributeCount() const { return int(FAttributes.size()); }
  TSynHighlighterAttributes& Attribute(int index) const { return *FAttributes.at(index); }

  // `listener` runs after any attribute value changed; `owner` is the key to remove it with.
  void AddChangeListener(const void* owner, std::function<void()> listener);
  void RemoveChangeListener(const void* owner);
  // Changes between the outermost BeginUpdate and its EndUpdate notify nobody; that EndUpdate then sends one
  // notice if any attribute changed meanwhile.
  void BeginUpdate();
  void EndUpdate();

private:
  enum class TRule : std::uint8_t {
    LineEnd,
    LineFeed,
    CarriageReturn,
    Blank,
    DoubleQuote,
    Apostrophe,
    Number,
    Comment,
    Equals,
    Section,
    Text
  };

  void BlankRule();
  void CarriageReturnRule();
  void SectionRule();
  void CommentRule();
  void KeyRule();
  void TextRule();
  void NumberRule();
  void StringRule(char delimiter);

  void AttributeChanged();
  void NotifyListeners() const;

  // Created in this order, with these defaults.
  TSynHighlighterAttributes FCommentAttri{"Comment", clGreen, clNone, {fsItalic}};
  TSynHighlighterAttributes FTextAttri{"Text", clNone, clNone, {}};
  TSynHighlighterAttributes FSectionAttri{"Section", clNone, clNone, {fsBold}};
  TSynHighlighterAttributes FKeyAttri{"Key", clNone, clNone, {}};
  TSynHighlighterAttributes FNumberAttri{"Number", clNone, clNone, {}};
  TSynHighlighterAttributes FSpaceAttri{"Space", clNone, clNone, {}};
  TSynHighlighterAttributes FStringAttri{"String", clNone, clNone, {}};
  TSynHighlighterAttributes FSymbolAttri{"Symbol", clNone, clNone, {}};
  std::array<TSynHighlighterAttributes*, 8> FAttributes;
  std::array<TSynHighlighterAttributes*, ikSymbol + 1> FKindStyles;

  std::array<TRule, 256> FRules;
  const char* FLine = "";
  int FLineIndex = 0;
  int FRun = 0;
  int FTokenPos = 0;
  TIniTokenKind FTokenKind = ikLineEnd;

  std::vector<std::pair<const void*, std::function<void()>>> FListeners;
  int FUpdateCount = 0;
  bool FChangedInUpdate = false;
};
