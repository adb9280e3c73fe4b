// Known stretches of a document and how edits move them.
#include "platform/editor/PositionRanges.h"

#include <algorithm>

// Merges [from, to) with every stored stretch it touches or overlaps. With [0,5) and [10,15)
// stored, Add(5,10) starts at [0,5), whose To is not below 5, takes in both and leaves [0,15).
void TPositionRanges::Add(long from, long to) {
  if (from >= to)
    return;
  // The stretches that touch or overlap [from, to) merge with it.
  auto first = std::lower_bound(FRanges.begin(), FRanges.end(), from,
                                [](const TRange& range, long position) { return range.To < position; });
  auto last = first;
  while (last != FRanges.end() && last->From <= to) {
    from = std::min(from, last->From);
    to = std::max(to, last->To);
    ++last;
  }
  // erase returns the place the merged stretches held, so inserting there keeps the vector sorted.
  FRanges.insert(FRanges.erase(first, last), TRange{from, to});
}

void TPositionRanges::Remove(long from, long to) {
  if (from >= to)
    return;
  std::vector<TRange> kept;
  // A stretch reaching past [from, to) on both sides keeps two pieces, hence the one extra slot.
  kept.reserve(FRanges.size() + 1);
  for (const TRange& range : FRanges) {
    if (range.To <= from || range.From >= to) {
      kept.push_back(range);
      continue;
    }
    if (range.From < from)
      kept.push_back({range.From, from});
    if (range.To > to)
      kept.push_back({to, range.To});
  }
  FRanges = std::move(kept);
}

void TPositionRanges::Inserted(long position, long length) {
  if (length <= 0)
    return;
  std::vector<TRange> moved;
  moved.reserve(FRanges.size() + 1);
  for (const TRange& range : FRanges) {
    if (range.To <= position) {
      moved.push_back(range);
    } else if (range.From >= position) {
      moved.push_back({range.From + length, range.To + length});
    } else {
      // A stretch with the insertion strictly inside splits around the new bytes: [2,8) with 3
      // inserted at 5 becomes [2,5) and [8,11).
      moved.push_back({range.From, position});
      moved.push_back({position + length, range.To + length});
    }
  }
  FRanges = std::move(moved);
}

void TPositionRanges::Deleted(long position, long length) {
  if (length <= 0)
    return;
  // Moves a position past the deletion back by its length and collapses one inside it to its
  // start: deleting 4 at 3 maps 10 to 6, 5 to 3 and 2 to 2.
  const auto after = [&](long at) { return at <= position ? at : std::max(position, at - length); };
  std::vector<TRange> moved;
  moved.reserve(FRanges.size());
  for (const TRange& range : FRanges) {
    const TRange kept{after(range.From), after(range.To)};
    if (kept.From == kept.To)
      continue;
    // What was on both sides of the deleted bytes now touches.
    if (!moved.empty() && moved.back().To == kept.From)
      moved.back().To = kept.To;
    else
      moved.push_back(kept);
  }
  FRanges = std::move(moved);
}

void TPositionRanges::ForEachGap(long from, long to, const std::function<void(long, long)>& gap) const {
  // Starts at the first stretch ending after from, the first that can cover part of the span.
  auto range = std::upper_bound(FRanges.begin(), FRanges.end(), from,
                                [](long position, const TRange& known) { return position < known.To; });
  for (; from < to && range != FRanges.end() && range->From < to; ++range) {
    if (range->From > from)
      gap(from, range->From);
    from = std::max(from, range->To);
  }
  if (from < to)
    gap(from, to);
}
