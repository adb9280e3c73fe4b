// A set of the members of a small enumeration, written `{a, b}` as the design's option sets are.
#pragma once

#include <cstdint>
#include <initializer_list>

template <typename TEnum> class TEnumSet {
public:
  constexpr TEnumSet() = default;
  // Duplicates in the list are harmless: including a member already in the set leaves its bit as
  // it was.
  constexpr TEnumSet(std::initializer_list<TEnum> members) {
    for (TEnum member : members)
      Include(member);
  }

  constexpr bool Contains(TEnum member) const { return (FBits & Bit(member)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  // Returns the set itself so that calls chain, as in s.Include(a).Exclude(b).
  constexpr TEnumSet& Include(TEnum member) {
    FBits |= Bit(member);
    return *this;
  }
  constexpr TEnumSet& Exclude(TEnum member) {
    FBits &= ~Bit(member);
    return *this;
  }
  constexpr TEnumSet& Set(TEnum member, bool included) {
    return included ? Include(member) : Exclude(member);
  }
  friend constexpr bool operator==(TEnumSet, TEnumSet) = default;

private:
  // Member value n owns bit n, so value 3 gives 0b1000; only enumerators from 0 to 31 fit in the
  // 32 bits.
  static constexpr std::uint32_t Bit(TEnum member) { return std::uint32_t{1} << static_cast<unsigned>(member); }

  std::uint32_t FBits = 0;
};
