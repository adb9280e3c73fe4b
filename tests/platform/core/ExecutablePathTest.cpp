// The running program finds its own executable.
#include "platform/core/ExecutablePath.h"

#include <filesystem>
#include <gtest/gtest.h>

// Checks that ExecutablePath returns an absolute path to base_tests, the same file that
// /proc/self/exe resolves to.
TEST(ExecutablePath, IsTheFullPathOfTheRunningTestProgram) {
  const std::filesystem::path path = ExecutablePath();
  EXPECT_TRUE(path.is_absolute());
  EXPECT_EQ(path.filename(), "base_tests");
  EXPECT_TRUE(std::filesystem::equivalent(path, "/proc/self/exe"));
}
