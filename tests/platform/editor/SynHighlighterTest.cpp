// What every highlighter gets from the framework: the attribute list in name order, token texts, the
// change notices with their update brackets, and the break characters.
#include "platform/editor/SynHighlighter.h"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Splits a line into runs of letters, of blanks and of anything else; enough language to drive the framework.
class TRunHighlighter final : public TSynCustomHighlighter {
public:
  // Added out of name order on purpose.
  TRunHighlighter() {
    // Added as Word, Space, Mark. The list test expects Mark, Space, Word, so the framework orders
    // attributes by name, not by when they were added.
    AddAttribute(FWordAttri);
    AddAttribute(FSpaceAttri);
    AddAttribute(FMarkAttri);
  }

  // Scans the first token at once, so AtLineEnd, TokenStart and TokenStyle are valid straight
  // after StartLine.
  void StartLine(const char* lineText, int) override {
    FLine = lineText;
    FEnd = 0;
    NextToken();
  }
  // A token is the longest run whose StyleOf gives the same attribute pointer; "ab, cd" yields
  // "ab", ",", " ", "cd". On the NUL, FStart equals FEnd, so TokenLength is 0.
  void NextToken() override {
    FStart = FEnd;
    if (FLine[FStart] == '\0')
      return;
    const TSynHighlighterAttributes* style = StyleOf(FLine[FStart]);
    // Stops at the first NUL even when the buffer goes on, so bytes after it are never scanned.
    while (FLine[FEnd] != '\0' && StyleOf(FLine[FEnd]) == style)
      ++FEnd;
  }
  bool AtLineEnd() const override { return FLine[FStart] == '\0'; }
  int TokenStart() const override { return FStart; }
  int TokenLength() const override { return FEnd - FStart; }
  TSynHighlighterAttributes* TokenStyle() const override {
    return AtLineEnd() ? nullptr : StyleOf(FLine[FStart]);
  }
  // Only the whitespace role has an attribute; every other role gets nullptr.
  TSynHighlighterAttributes* RoleStyle(int role) const override {
    return role == arWhitespace ? FStyles[1] : nullptr;
  }
  // Built once, on the first call. It holds letters only, so digits and punctuation fall to the
  // Mark attribute.
  const TSynCharSet& WordChars() const override {
    static const TSynCharSet letters = [] {
      TSynCharSet set;
      for (int c = 'a'; c <= 'z'; ++c)
        set.set(c).set(c - 'a' + 'A');
      return set;
    }();
    return letters;
  }

  TSynHighlighterAttributes& WordAttri() { return FWordAttri; }
  TSynHighlighterAttributes& SpaceAttri() { return FSpaceAttri; }
  TSynHighlighterAttributes& MarkAttri() { return FMarkAttri; }

private:
  // The blank is tested first because it is not in WordChars. The cast turns bytes above 127 into
  // indices 128 to 255 rather than negative values.
  TSynHighlighterAttributes* StyleOf(char c) const {
    if (c == ' ')
      return FStyles[1];
    return WordChars().test(static_cast<unsigned char>(c)) ? FStyles[0] : FStyles[2];
  }

  TSynHighlighterAttributes FWordAttri{"Word", clNone, clNone, {}};
  TSynHighlighterAttributes FSpaceAttri{"Space", clNone, clNone, {}};
  TSynHighlighterAttributes FMarkAttri{"Mark", clMaroon, clNone, {fsBold}};
  // Indices 0, 1 and 2 are Word, Space and Mark; StyleOf and RoleStyle index by this order.
  const std::array<TSynHighlighterAttributes*, 3> FStyles{&FWordAttri, &FSpaceAttri, &FMarkAttri};
  // FStart and FEnd are byte offsets into FLine; the current token is [FStart, FEnd).
  int FStart = 0;
  int FEnd = 0;
};

TEST(CustomHighlighter, ListsItsAttributesInNameOrder) {
  TRunHighlighter highlighter;
  std::vector<std::string> names;
  for (int index = 0; index < highlighter.AttributeCount(); ++index)
    names.push_back(highlighter.Attribute(index).Name());
  EXPECT_EQ(names, (std::vector<std::string>{"Mark", "Space", "Word"}));
  EXPECT_EQ(&highlighter.Attribute(0), &highlighter.MarkAttri());
  EXPECT_EQ(&highlighter.Attribute(2), &highlighter.WordAttri());
}

TEST(CustomHighlighter, TokenTextsFollowTheScanAndSkippingStopsAtTheNul) {
  TRunHighlighter highlighter;
  // The explicit length keeps the NUL and "tail" in the string, so scanning can be seen to end at
  // the NUL rather than at size().
  const std::string line("ab, cd\0tail", 11);
  std::vector<std::string> texts;
  for (highlighter.StartLine(line.c_str(), 0); !highlighter.AtLineEnd(); highlighter.NextToken())
    texts.push_back(highlighter.TokenText());
  EXPECT_EQ(texts, (std::vector<std::string>{"ab", ",", " ", "cd"}));

  highlighter.StartLine(line.c_str(), 0);
  highlighter.SkipToLineEnd();
  EXPECT_TRUE(highlighter.AtLineEnd());
  // "ab, cd" is six bytes, so the NUL, and the line end, sit at offset 6.
  EXPECT_EQ(highlighter.TokenStart(), 6);
  EXPECT_EQ(highlighter.TokenText(), "");
}

TEST(CustomHighlighter, BreakCharactersAreThePunctuationSet) {
  // All 256 byte values are checked, so any character missing from or extra in the set fails with
  // its code.
  const std::string expected = "!\"'()*+,-./:;=?[\\]^{|}";
  const TSynCharSet& breaks = TSynCustomHighlighter::BreakChars();
  for (int c = 0; c < 256; ++c)
    EXPECT_EQ(breaks.test(c), expected.find(char(c)) != std::string::npos) << c;
}

class HighlighterChangeNotices : public testing::Test {
protected:
  HighlighterChangeNotices() {
    // The address of Notices is this listener's key. The other test adds a second key so it can
    // remove only its own listener.
    Highlighter.AddChangeListener(&Notices, [this] { ++Notices; });
  }

  TRunHighlighter Highlighter;
  int Notices = 0;
};

TEST_F(HighlighterChangeNotices, PassOnOnlyRealChanges) {
  TSynHighlighterAttributes& mark = Highlighter.MarkAttri();
  mark.SetForeground(clMaroon);
  mark.SetStyle({fsBold});
  EXPECT_EQ(Notices, 0);
  mark.SetForeground(clBlack);
  EXPECT_EQ(Notices, 1);
  Highlighter.SpaceAttri().SetBackground(clSilver);
  EXPECT_EQ(Notices, 2);
}

TEST_F(HighlighterChangeNotices, ReachEveryListenerUntilItIsRemoved) {
  int otherNotices = 0;
  int owner = 0;
  // Removes itself on its first call, so the first change reaches both listeners and the second
  // change only the fixture's.
  Highlighter.AddChangeListener(&owner, [&] {
    ++otherNotices;
    // Removing oneself while being notified must not disturb the walk over the listeners.
    Highlighter.RemoveChangeListener(&owner);
  });
  Highlighter.WordAttri().SetForeground(clMaroon);
  Highlighter.WordAttri().SetForeground(clBlack);
  EXPECT_EQ(Notices, 2);
  EXPECT_EQ(otherNotices, 1);
}

TEST_F(HighlighterChangeNotices, UpdateSendsOneNoticeAtTheOutermostEndAndOnlyAfterAChange) {
  Highlighter.BeginUpdate();
  Highlighter.BeginUpdate();
  // Two changes inside nested brackets: the inner EndUpdate sends nothing, and the outer one sends
  // a single notice for both.
  Highlighter.MarkAttri().SetForeground(clGreen);
  Highlighter.MarkAttri().SetStyle({fsItalic});
  Highlighter.EndUpdate();
  EXPECT_EQ(Notices, 0);
  Highlighter.EndUpdate();
  EXPECT_EQ(Notices, 1);

  Highlighter.BeginUpdate();
  // clGreen is already the foreground, so nothing changes and this bracket ends without a notice.
  Highlighter.MarkAttri().SetForeground(clGreen);
  Highlighter.EndUpdate();
  EXPECT_EQ(Notices, 1);

  Highlighter.MarkAttri().SetForeground(clBlack);
  EXPECT_EQ(Notices, 2);
}

} // namespace
