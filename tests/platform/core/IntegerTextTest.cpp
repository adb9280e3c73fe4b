// The rule that turns stored settings text into a 32-bit integer, case by case.
#include "platform/core/IntegerText.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct TIntegerCase {
  const char* text;
  std::optional<std::int32_t> value;
};

const TIntegerCase kIntegerCases[] = {
    {"120", 120},
    {"   42", 42},
    {"-8", -8},
    {"+7", 7},
    {"007", 7},
    {"$78", 120},
    {"x1f", 31},
    {"X1F", 31},
    {"0x10", 16},
    {"0X10", 16},
    {"-$10", -16},
    {"2147483647", std::numeric_limits<std::int32_t>::max()},
    {"-2147483648", std::numeric_limits<std::int32_t>::min()},
    {"$FFFFFFFF", -1},
    {"$000000000010", 16},
    {"2147483648", std::nullopt},
    {"-2147483649", std::nullopt},
    {"$100000000", std::nullopt},
    {"", std::nullopt},
    {"   ", std::nullopt},
    {"abc", std::nullopt},
    {"12 ", std::nullopt},
    {"12abc", std::nullopt},
    {"\t5", std::nullopt},
    {"- 5", std::nullopt},
    {"--5", std::nullopt},
    {"$", std::nullopt},
    {"0x", std::nullopt},
    {"$1G", std::nullopt},
    {"1.5", std::nullopt},
};

// CTest shows a case by its text, quoted, with blanks and control characters spelled out.
void PrintTo(const TIntegerCase& c, std::ostream* out) {
  *out << testing::PrintToString(std::string(c.text));
}

class IntegerText : public testing::TestWithParam<TIntegerCase> {};

TEST_P(IntegerText, ReadsStoredText) {
  EXPECT_EQ(ParseIntegerText(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(Cases, IntegerText, testing::ValuesIn(kIntegerCases));

} // namespace
