// The dialects chosen for files: kept most recent first and bounded, and stored so that any file name comes
// back byte for byte.
#include "util/DialectChoices.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(DialectChoices, TheLatestChoiceForAFileComesFirst) {
  TDialectChoices choices;
  choices.Set("/etc/a.conf", "systemd");
  choices.Set("/etc/b", "gitconfig");
  // Setting a file that is already listed replaces its dialect and moves it to the front, so the
  // list still holds two entries rather than three.
  choices.Set("/etc/a.conf", "config");
  EXPECT_EQ(choices.Choices(),
            (std::vector<TDialectChoices::TChoice>{{"/etc/a.conf", "config"}, {"/etc/b", "gitconfig"}}));
  EXPECT_EQ(choices.Find("/etc/a.conf"), "config");
  EXPECT_EQ(choices.Find("/etc/c"), std::nullopt);
}

TEST(DialectChoices, TheOldestGoesWhenTheListIsFull) {
  TDialectChoices choices;
  // The loop runs kMaxCount + 1 times, exactly one Set too many, so only the first name added,
  // /f0, is dropped and /f1 survives.
  for (std::size_t index = 0; index <= TDialectChoices::kMaxCount; ++index)
    choices.Set("/f" + std::to_string(index), "ini");
  EXPECT_EQ(choices.Choices().size(), TDialectChoices::kMaxCount);
  EXPECT_EQ(choices.Find("/f0"), std::nullopt);
  EXPECT_EQ(choices.Find("/f1"), "ini");
}

TEST(DialectChoices, NamesOfAnyBytesComeBackFromTheStore) {
  TDialectChoices choices;
  const std::string odd = std::string("/tmp/a b,\"c\"\n\xFF\x01.conf");
  choices.Set(odd, "desktopentry");
  choices.Set("/plain", "systemd");
  const std::vector<std::string> stored = choices.Stored();
  // Index 1 holds the odd name because the later Set of /plain went first; the stored form is the
  // dialect, one space, then the name with space, comma, quote, line break and the other unusual
  // bytes written as a percent sign and two hex digits.
  EXPECT_EQ(stored[1], "desktopentry /tmp/a%20b%2C%22c%22%0A%FF%01.conf");
  EXPECT_EQ(TDialectChoices(stored).Choices(), choices.Choices());
}

TEST(DialectChoices, StoredValuesThatAreNoChoiceAreLeftOut) {
  // Left out: the empty value, one with no dialect, and one whose escape is not hex; /b appears
  // twice and only its first value, systemd, is kept.
  const TDialectChoices choices({"", "systemd", " /a", "systemd /a%zz", "systemd /b", "ini /b", "config /c"});
  EXPECT_EQ(choices.Choices(), (std::vector<TDialectChoices::TChoice>{{"/b", "systemd"}, {"/c", "config"}}));
}

} // namespace
