// The INI scanner: splits one line of text into tokens and names the display attribute of each.
// Nothing is carried from one line to the next, so any line can be scanned on its own.
#pragma once

#include "platform/editor/SynHighlighter.h"

#include <array>
#include <cstdint>
#include <string_view>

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

// Letters, digits, '_' and the code page's accented letters: what a word is made of in every dialect.
const TSynCharSet& IniWordChars();

class TSynIniSyn final : public TSynCustomHighlighter {
public:
  TSynIniSyn();

  void StartLine(const char* lineText, int lineIndex) override;
  void NextToken() override;
  bool AtLineEnd() const override { return FTokenKind == ikLineEnd; }

  int TokenStart() const override { return FTokenPos; }
  int TokenLength() const override { return FRun - FTokenPos; }
  TIniTokenKind TokenKind() const { return FTokenKind; }
  int TokenKindCode() const { return FTokenKind; }
  TSynHighlighterAttributes* TokenStyle() const override { return FKindStyles[FTokenKind]; }
  int LineIndex() const { return FLineIndex; }

  // Null for arIdentifier and any index outside the roles.
  TSynHighlighterAttributes* RoleStyle(int role) const override;

  const TSynCharSet& WordChars() const override;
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

  // Created in this order, with these defaults.
  TSynHighlighterAttributes FCommentAttri{"Comment", clGreen, clNone, {fsItalic}};
  TSynHighlighterAttributes FTextAttri{"Text", clNone, clNone, {}};
  TSynHighlighterAttributes FSectionAttri{"Section", clNone, clNone, {fsBold}};
  TSynHighlighterAttributes FKeyAttri{"Key", clNone, clNone, {}};
  TSynHighlighterAttributes FNumberAttri{"Number", clNone, clNone, {}};
  TSynHighlighterAttributes FSpaceAttri{"Space", clNone, clNone, {}};
  TSynHighlighterAttributes FStringAttri{"String", clNone, clNone, {}};
  TSynHighlighterAttributes FSymbolAttri{"Symbol", clNone, clNone, {}};
  std::array<TSynHighlighterAttributes*, ikSymbol + 1> FKindStyles;

  std::array<TRule, 256> FRules;
  int FLineIndex = 0;
  int FRun = 0;
  int FTokenPos = 0;
  TIniTokenKind FTokenKind = ikLineEnd;
};
