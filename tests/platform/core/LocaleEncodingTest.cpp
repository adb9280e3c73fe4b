// The encoding of new documents follows the character set of the locale.
#include "platform/core/LocaleEncoding.h"

#include <gtest/gtest.h>

#include <locale.h>

namespace {

struct TCharacterSetCase {
  const char* characterSet;
  TTextEncoding encoding;
};

// Only the UTF-8 names, with or without the hyphen and in either case, give Utf8. Every other
// name, including "", "UTF-16" and "UTF-8X", falls back to Windows1252.
const TCharacterSetCase kCharacterSets[] = {
    {"UTF-8", TTextEncoding::Utf8},
    {"utf8", TTextEncoding::Utf8},
    {"UTF8", TTextEncoding::Utf8},
    {"ANSI_X3.4-1968", TTextEncoding::Windows1252},
    {"ISO-8859-1", TTextEncoding::Windows1252},
    {"ISO-8859-15", TTextEncoding::Windows1252},
    {"CP1252", TTextEncoding::Windows1252},
    {"UTF-16", TTextEncoding::Windows1252},
    {"UTF-8X", TTextEncoding::Windows1252},
    {"", TTextEncoding::Windows1252},
};

TEST(LocaleEncoding, FollowsTheNameOfTheCharacterSet) {
  for (const TCharacterSetCase& c : kCharacterSets)
    EXPECT_EQ(EncodingOfCharacterSet(c.characterSet), c.encoding) << c.characterSet;
}

// The locale is changed for this thread only, and given back.
TEST(LocaleEncoding, NewDocumentsFollowTheLocaleInUse) {
  const struct TLocaleCase {
    const char* locale;
    TTextEncoding encoding;
  } cases[] = {{"C.UTF-8", TTextEncoding::Utf8}, {"C", TTextEncoding::Windows1252}};
  for (const TLocaleCase& c : cases) {
    // Builds a locale holding only the character-type category, starting from no base locale.
    const locale_t locale = ::newlocale(LC_CTYPE_MASK, c.locale, nullptr);
    if (locale == nullptr)
      GTEST_SKIP() << "the system has no locale " << c.locale;
    // uselocale returns the thread's previous locale. It is restored before freelocale, so the
    // thread never holds a freed locale.
    const locale_t previous = ::uselocale(locale);
    const TTextEncoding encoding = NewDocumentEncoding();
    ::uselocale(previous);
    ::freelocale(locale);
    EXPECT_EQ(encoding, c.encoding) << c.locale;
  }
}

} // namespace
