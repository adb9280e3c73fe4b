// How the status bar's panels share a window too narrow for all of them.
#include "platform/forms/StatusPanelFit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

TEST(StatusPanelFit, PanelsGiveWayInTurnEachDownToNothing) {
  const std::vector<int> wanted = {60, 10, 120, 50, 30};
  // The first panel goes first, then the last ones, right to left; the third never gives way.
  const std::vector<int> giveWay = {0, 1, 4, 3};
  const struct {
    int Available;
    std::vector<int> Widths;
  } cases[] = {
      {1000, {60, 10, 120, 50, 30}}, // room to spare
      {270, {60, 10, 120, 50, 30}},  // exactly enough
      {269, {59, 10, 120, 50, 30}},
      {210, {0, 10, 120, 50, 30}},
      {205, {0, 5, 120, 50, 30}},
      {185, {0, 0, 120, 50, 15}},
      {150, {0, 0, 120, 30, 0}},
      {100, {0, 0, 120, 0, 0}}, // the panel that never gives way keeps its width
      {-5, {0, 0, 120, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Available);
    EXPECT_EQ(FitPanelWidths(wanted, c.Available, giveWay), c.Widths);
  }
}

} // namespace
