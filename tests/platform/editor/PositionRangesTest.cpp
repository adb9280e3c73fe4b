// Known stretches of a document: merging, removal, and how insertions and deletions move them.
#include "platform/editor/PositionRanges.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

using TRanges = std::vector<TPositionRanges::TRange>;

// Builds the set through Add, so ranges that overlap or touch in the input come out merged.
TPositionRanges Known(const TRanges& ranges) {
  TPositionRanges known;
  for (const auto& range : ranges)
    known.Add(range.From, range.To);
  return known;
}

// Collects the gaps in the order ForEachGap reports them.
TRanges Gaps(const TPositionRanges& known, long from, long to) {
  TRanges gaps;
  known.ForEachGap(from, to, [&](long gapFrom, long gapTo) { gaps.push_back({gapFrom, gapTo}); });
  return gaps;
}

// Ranges are half-open, [From, To): [10, 20), [20, 30) and [30, 40) touch and become [10, 40).
// Removing [15, 50) cuts [10, 40) down to [10, 15) and [45, 60) down to [50, 60).
TEST(PositionRanges, AddMergesWhatTouchesOrOverlapsAndRemoveCutsOut) {
  TPositionRanges known = Known({{10, 20}, {30, 40}, {50, 60}});
  known.Add(20, 30); // touches both neighbours
  EXPECT_EQ(known.Ranges(), (TRanges{{10, 40}, {50, 60}}));
  known.Add(5, 5); // empty
  known.Add(45, 55);
  EXPECT_EQ(known.Ranges(), (TRanges{{10, 40}, {45, 60}}));

  known.Remove(15, 50);
  EXPECT_EQ(known.Ranges(), (TRanges{{10, 15}, {50, 60}}));
  known.Remove(0, 100);
  EXPECT_TRUE(known.Ranges().empty());
}

TEST(PositionRanges, EditsMoveWhatFollowsAndLeaveNewBytesUnknown) {
  // One edit: Insert picks Inserted or Deleted, and Position and Length give where and how much.
  struct TCase {
    const char* What;
    bool Insert;
    long Position;
    long Length;
    TRanges After;
  };
  // Known: [10, 20) and [30, 40).
  const TCase cases[] = {
      {"insert before both", true, 0, 5, {{15, 25}, {35, 45}}},
      {"insert at a start", true, 10, 5, {{15, 25}, {35, 45}}},
      {"insert inside splits", true, 15, 5, {{10, 15}, {20, 25}, {35, 45}}},
      {"insert at an end", true, 20, 5, {{10, 20}, {35, 45}}},
      {"insert after both", true, 40, 5, {{10, 20}, {30, 40}}},
      {"delete before both", false, 0, 5, {{5, 15}, {25, 35}}},
      {"delete inside", false, 12, 5, {{10, 15}, {25, 35}}},
      {"delete across an end", false, 15, 10, {{10, 15}, {20, 30}}},
      {"delete the gap joins", false, 20, 10, {{10, 30}}},
      {"delete one whole", false, 8, 14, {{16, 26}}},
      {"delete everything", false, 0, 50, {}},
  };
  // Each case starts from a fresh set. Inserting 5 bytes at 15 splits [10, 20) into [10, 15) and
  // [20, 25), and the new bytes [15, 20) stay unknown. Deleting [8, 22) removes [10, 20) whole and
  // moves [30, 40) back by 14, to [16, 26).
  for (const TCase& edit : cases) {
    TPositionRanges known = Known({{10, 20}, {30, 40}});
    if (edit.Insert)
      known.Inserted(edit.Position, edit.Length);
    else
      known.Deleted(edit.Position, edit.Length);
    EXPECT_EQ(known.Ranges(), edit.After) << edit.What;
  }
}

// Gaps are clipped to the range asked for. An empty request gives none, and an empty set gives the
// whole request as one gap.
TEST(PositionRanges, GapsAreTheUnknownPartsInOrder) {
  const TPositionRanges known = Known({{10, 20}, {30, 40}});
  EXPECT_EQ(Gaps(known, 0, 50), (TRanges{{0, 10}, {20, 30}, {40, 50}}));
  EXPECT_EQ(Gaps(known, 15, 35), (TRanges{{20, 30}}));
  EXPECT_TRUE(Gaps(known, 12, 18).empty());
  EXPECT_EQ(Gaps(known, 20, 30), (TRanges{{20, 30}}));
  EXPECT_TRUE(Gaps(known, 25, 25).empty());
  EXPECT_EQ(Gaps(TPositionRanges(), 3, 7), (TRanges{{3, 7}}));
}

} // namespace
