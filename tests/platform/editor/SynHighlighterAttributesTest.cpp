// The INI highlighter's eight display attributes: defaults, their list, roles, and the notices changes send.
#include "highlight/SynHighlighterIni.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct TAttributeDefaults {
  TSynHighlighterAttributes& (TSynIniSyn::*Attribute)();
  std::string Name;
  TColor Foreground;
  TFontStyles Style;
};

TEST(IniAttributes, StartWithTheirDefaults) {
  const std::vector<TAttributeDefaults> expected = {
      {&TSynIniSyn::CommentAttri, "Comment", clGreen, {fsItalic}},
      {&TSynIniSyn::TextAttri, "Text", clNone, {}},
      {&TSynIniSyn::SectionAttri, "Section", clNone, {fsBold}},
      {&TSynIniSyn::KeyAttri, "Key", clNone, {}},
      {&TSynIniSyn::NumberAttri, "Number", clNone, {}},
      {&TSynIniSyn::SpaceAttri, "Space", clNone, {}},
      {&TSynIniSyn::StringAttri, "String", clNone, {}},
      {&TSynIniSyn::SymbolAttri, "Symbol", clNone, {}}};
  TSynIniSyn highlighter;
  for (const TAttributeDefaults& row : expected) {
    const TSynHighlighterAttributes& attribute = (highlighter.*row.Attribute)();
    EXPECT_EQ(attribute.Name(), row.Name);
    EXPECT_EQ(attribute.Foreground(), row.Foreground) << row.Name;
    EXPECT_EQ(attribute.Background(), clNone) << row.Name;
    EXPECT_EQ(attribute.Style(), row.Style) << row.Name;
    EXPECT_EQ(attribute.ForegroundDefault(), row.Foreground) << row.Name;
    EXPECT_EQ(attribute.BackgroundDefault(), clNone) << row.Name;
    EXPECT_EQ(attribute.StyleDefault(), row.Style) << row.Name;
  }
}

TEST(IniAttributes, ListIsInNameOrder) {
  TSynIniSyn highlighter;
  std::vector<std::string> names;
  for (int index = 0; index < highlighter.AttributeCount(); ++index)
    names.push_back(highlighter.Attribute(index).Name());
  EXPECT_EQ(names, (std::vector<std::string>{"Comment", "Key", "Number", "Section", "Space", "String",
                                             "Symbol", "Text"}));
  EXPECT_EQ(&highlighter.Attribute(0), &highlighter.CommentAttri());
  EXPECT_EQ(&highlighter.Attribute(7), &highlighter.TextAttri());
}

TEST(IniAttributes, RolesNameFiveAttributesAndNothingElse) {
  TSynIniSyn highlighter;
  EXPECT_EQ(highlighter.RoleStyle(arComment), &highlighter.CommentAttri());
  EXPECT_EQ(highlighter.RoleStyle(arKeyword), &highlighter.KeyAttri());
  EXPECT_EQ(highlighter.RoleStyle(arString), &highlighter.StringAttri());
  EXPECT_EQ(highlighter.RoleStyle(arWhitespace), &highlighter.SpaceAttri());
  EXPECT_EQ(highlighter.RoleStyle(arSymbol), &highlighter.SymbolAttri());
  for (int role : {int(arIdentifier), -1, 6, 1000})
    EXPECT_EQ(highlighter.RoleStyle(role), nullptr) << role;
}

TEST(Colors, FixedAndThemeColoursAreDistinct) {
  EXPECT_EQ(RgbColor(0, 128, 255), 16744448u);
  EXPECT_EQ(RgbColor(0, 115, 170), 11170560u);
  EXPECT_EQ(ColorRed(clMaroon), 128);
  EXPECT_EQ(ColorGreen(clGreen), 128);
  EXPECT_EQ(ColorBlue(0xFF8000), 255);
  for (TColor color : {clWindow, clWindowText, clBtnFace})
    EXPECT_TRUE(IsSystemColor(color)) << color;
  for (TColor color : {clNone, clWhite, clBlack, clGreen, clMaroon, clSilver})
    EXPECT_FALSE(IsSystemColor(color)) << color;
  EXPECT_NE(clWindow, clWindowText);
  EXPECT_NE(clWindow, clBtnFace);
  EXPECT_NE(clWindowText, clBtnFace);
}

class IniChangeNotices : public testing::Test {
protected:
  IniChangeNotices() {
    Highlighter.AddChangeListener(&Notices, [this] { ++Notices; });
  }

  TSynIniSyn Highlighter;
  int Notices = 0;
};

TEST_F(IniChangeNotices, FireOnlyWhenAValueReallyChanges) {
  TSynHighlighterAttributes& comment = Highlighter.CommentAttri();
  comment.SetForeground(clGreen);
  comment.SetBackground(clNone);
  comment.SetStyle({fsItalic});
  EXPECT_EQ(Notices, 0);

  comment.SetForeground(clBlack);
  EXPECT_EQ(Notices, 1);
  comment.SetBackground(clSilver);
  EXPECT_EQ(Notices, 2);
  comment.SetStyle({fsItalic, fsUnderline});
  EXPECT_EQ(Notices, 3);
  EXPECT_TRUE(comment.Style().Contains(fsUnderline));
  EXPECT_EQ(comment.ForegroundDefault(), clGreen);
}

TEST_F(IniChangeNotices, ReachEveryListenerUntilItIsRemoved) {
  int otherNotices = 0;
  int owner = 0;
  Highlighter.AddChangeListener(&owner, [&] {
    ++otherNotices;
    // Removing oneself while being notified must not disturb the walk over the listeners.
    Highlighter.RemoveChangeListener(&owner);
  });
  Highlighter.KeyAttri().SetForeground(clMaroon);
  Highlighter.KeyAttri().SetForeground(clBlack);
  EXPECT_EQ(Notices, 2);
  EXPECT_EQ(otherNotices, 1);
}

TEST_F(IniChangeNotices, UpdateSendsOneNoticeAtTheOutermostEndAndOnlyAfterAChange) {
  Highlighter.BeginUpdate();
  Highlighter.BeginUpdate();
  Highlighter.SymbolAttri().SetForeground(clMaroon);
  Highlighter.SymbolAttri().SetStyle({fsBold});
  Highlighter.EndUpdate();
  EXPECT_EQ(Notices, 0);
  Highlighter.EndUpdate();
  EXPECT_EQ(Notices, 1);

  Highlighter.BeginUpdate();
  Highlighter.SymbolAttri().SetForeground(clMaroon);
  Highlighter.EndUpdate();
  EXPECT_EQ(Notices, 1);

  Highlighter.SymbolAttri().SetForeground(clBlack);
  EXPECT_EQ(Notices, 2);
}

} // namespace
