// Stretches of a document known to hold something (the editor's painter: styles it need not write again),
// kept right while text is inserted and deleted before, inside or after them.
#pragma once

#include <functional>
#include <vector>

class TPositionRanges {
public:
  struct TRange {
    long From;
    long To; // one past the last position
    friend bool operator==(const TRange&, const TRange&) = default;
  };

  // [from, to) is known from now on; it may touch or overlap stretches already known.
  void Add(long from, long to);
  // Nothing in [from, to) is known any more.
  void Remove(long from, long to);
  void Clear() { FRanges.clear(); }

  // `length` bytes are inserted at `position`: what follows moves on, and the new bytes are not known.
  void Inserted(long position, long length);
  // The bytes [position, position + length) are deleted: what follows moves back.
  void Deleted(long position, long length);

  // Calls `gap(from, to)` for each part of [from, to) that is not known, in order.
  void ForEachGap(long from, long to, const std::function<void(long, long)>& gap) const;

  const std::vector<TRange>& Ranges() const { return FRanges; }

private:
  // Sorted, disjoint, none empty, none touching the next.
  std::vector<TRange> FRanges;
};
