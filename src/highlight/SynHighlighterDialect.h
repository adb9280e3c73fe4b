// The scanner of every dialect but INI (whose scanner stays TSynIniSyn): comments, headers, keys and values
// as the dialect's rules read them. A line that goes on with the value of a line before it is coloured as
// that value; whether it does is read from the lines above it, through the same chain the check uses.
#pragma once

#include "highlight/IniCheck.h"
#include "highlight/IniDialect.h"
#include "highlight/SynHighlighterIni.h"

#include <array>
#include <functional>
#include <string_view>
#include <vector>

// The kinds a dialect shows beyond the INI scanner's: a desktop key's "[locale]" and a git header's
// "subsection", after the INI kinds in the token dump's numbering.
inline constexpr int ikLocale = ikSymbol + 1;
inline constexpr int ikSubsection = ikSymbol + 2;
inline constexpr int kDialectTokenKinds = ikSubsection + 1;

class TSynDialectSyn final : public TSynCustomHighlighter {
public:
  // Gives line `index`'s bytes without its break; the view need only last until the next call.
  using TLineSource = std::function<std::string_view(int index)>;

  explicit TSynDialectSyn(TIniDialect dialect = TIniDialect::Config);

  TIniDialect Dialect() const { return FRules->Dialect; }
  const TDialectRules& Rules() const { return *FRules; }
  void SetDialect(TIniDialect dialect) { FRules = &DialectRules(dialect); }
  // Where the lines above the scanned one are read; without one, every line is read as one of its own.
  void SetLineSource(TLineSource lineSource) { FLineSource = std::move(lineSource); }

  void StartLine(const char* lineText, int lineIndex) override;
  void NextToken() override;
  bool AtLineEnd() const override { return FNext + 1 >= FTokens.size(); }

  int TokenStart() const override;
  int TokenLength() const override;
  // An INI token kind, ikLocale or ikSubsection.
  int TokenKindCode() const;
  TSynHighlighterAttributes* TokenStyle() const override;
  TSynHighlighterAttributes* RoleStyle(int role) const override;
  const TSynCharSet& WordChars() const override;

  TSynHighlighterAttributes& CommentAttri() { return FCommentAttri; }
  TSynHighlighterAttributes& TextAttri() { return FTextAttri; }
  TSynHighlighterAttributes& SectionAttri() { return FSectionAttri; }
  TSynHighlighterAttributes& KeyAttri() { return FKeyAttri; }
  TSynHighlighterAttributes& NumberAttri() { return FNumberAttri; }
  TSynHighlighterAttributes& SpaceAttri() { return FSpaceAttri; }
  TSynHighlighterAttributes& StringAttri() { return FStringAttri; }
  TSynHighlighterAttributes& SymbolAttri() { return FSymbolAttri; }
  TSynHighlighterAttributes& LocaleAttri() { return FLocaleAttri; }
  TSynHighlighterAttributes& SubsectionAttri() { return FSubsectionAttri; }

  // Lines above the scanned one read at most to find where its value starts.
  static constexpr int kLookBack = 200;

private:
  struct TToken {
    int Start;
    int Kind;
  };
  // How the line stands in the file: a line of its own, or a piece of a value, inside quotes or not.
  enum class TPlace : std::uint8_t { Own, Piece, PieceInQuotes, Skipped };

  TPlace PlaceOf(std::string_view line, int lineIndex) const;
  void Add(int start, int kind);
  void ScanBlanks(std::string_view line, int& at);
  void ScanValue(std::string_view line, int at, bool inQuotes);
  void ScanHeader(std::string_view line, int at);
  void ScanKey(std::string_view line, int at);
  void ScanGitBody(std::string_view line, int at);

  TSynHighlighterAttributes FCommentAttri{"Comment", clGreen, clNone, {fsItalic}};
  TSynHighlighterAttributes FTextAttri{"Text", clNone, clNone, {}};
  TSynHighlighterAttributes FSectionAttri{"Section", clNone, clNone, {fsBold}};
  TSynHighlighterAttributes FKeyAttri{"Key", clNone, clNone, {}};
  TSynHighlighterAttributes FNumberAttri{"Number", clNone, clNone, {}};
  TSynHighlighterAttributes FSpaceAttri{"Space", clNone, clNone, {}};
  TSynHighlighterAttributes FStringAttri{"String", clNone, clNone, {}};
  TSynHighlighterAttributes FSymbolAttri{"Symbol", clNone, clNone, {}};
  TSynHighlighterAttributes FLocaleAttri{"Locale", clNone, clNone, {fsItalic}};
  TSynHighlighterAttributes FSubsectionAttri{"Subsection", clNone, clNone, {fsBold, fsItalic}};
  std::array<TSynHighlighterAttributes*, kDialectTokenKinds> FKindStyles;

  const TDialectRules* FRules;
  TLineSource FLineSource;
  // The tokens of the line, each running to the next one's start; the last entry is the line's end.
  std::vector<TToken> FTokens;
  std::size_t FNext = 0;
  int FLineLength = 0;
};
