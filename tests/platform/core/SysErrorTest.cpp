/*
 * Checks that SysErrorMessage gives the system's text for an error code: exactly for ENOENT and
 * EACCES, and for three more codes with no trailing stop or blank.
 */
#include "platform/core/SysError.h"

#include <cerrno>
#include <gtest/gtest.h>

TEST(SysErrorMessage, QuotesTheSystemTextWithoutClosingStopOrBlanks) {
  EXPECT_EQ(SysErrorMessage(ENOENT), "No such file or directory");
  EXPECT_EQ(SysErrorMessage(EACCES), "Permission denied");
  for (int code : {ENOSPC, EISDIR, EROFS}) {
    std::string text = SysErrorMessage(code);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), '.');
    EXPECT_NE(text.back(), ' ');
  }
}
