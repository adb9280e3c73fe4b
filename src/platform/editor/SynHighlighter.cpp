// The highlighter's language-independent part: the attribute list, change notices and update brackets.
#include "platform/editor/SynHighlighter.h"

#include <algorithm>
#include <string_view>

// Calls NextToken until the scanner reports the line end; StartLine must come first, and nothing
// happens when the scan already stands at the end.
void TSynCustomHighlighter::SkipToLineEnd() {
  while (!AtLineEnd())
    NextToken();
}

// Copies the current token's characters out of FLine, TokenLength bytes from TokenStart, so FLine
// must still hold the text of the last StartLine.
std::string TSynCustomHighlighter::TokenText() const {
  const int start = TokenStart();
  return std::string(FLine + start, FLine + start + TokenLength());
}

const TSynCharSet& TSynCustomHighlighter::BreakChars() {
  // The lambda runs once, on the first call; every later call returns the same set. Bits are
  // indexed by the unsigned byte value.
  static const TSynCharSet chars = [] {
    TSynCharSet set;
    for (unsigned char c : std::string_view("!\":;=?{|}"))
      set.set(c);
    // One ASCII run, from the apostrophe through the slash.
    for (int c = '\''; c <= '/'; ++c)
      set.set(c);
    // The run from the opening bracket through the caret, which takes in the backslash.
    for (int c = '['; c <= '^'; ++c)
      set.set(c);
    return set;
  }();
  return chars;
}

void TSynCustomHighlighter::AddAttribute(TSynHighlighterAttributes& attribute) {
  // upper_bound keeps the list sorted by name and puts a new attribute after any with an equal
  // name, so equal names keep their order of addition.
  const auto place =
      std::upper_bound(FAttributes.begin(), FAttributes.end(), &attribute,
                       [](const TSynHighlighterAttributes* a, const TSynHighlighterAttributes* b) {
                         return a->Name() < b->Name();
                       });
  FAttributes.insert(place, &attribute);
  // Replaces any change callback the attribute had before.
  attribute.SetOnChange([this] { AttributeChanged(); });
}

void TSynCustomHighlighter::AddChangeListener(const void* owner, std::function<void()> listener) {
  FListeners.emplace_back(owner, std::move(listener));
}

void TSynCustomHighlighter::RemoveChangeListener(const void* owner) {
  // Removes every entry registered under `owner`; an unknown owner removes nothing.
  std::erase_if(FListeners, [owner](const auto& entry) { return entry.first == owner; });
}

void TSynCustomHighlighter::BeginUpdate() {
  ++FUpdateCount;
}

void TSynCustomHighlighter::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored, and only the call that brings the
  // count back to zero goes on.
  if (FUpdateCount == 0 || --FUpdateCount > 0)
    return;
  // exchange clears the flag before the listeners run, so an update a listener opens starts with a
  // clear flag.
  if (std::exchange(FChangedInUpdate, false))
    NotifyListeners();
}

void TSynCustomHighlighter::AttributeChanged() {
  if (FUpdateCount > 0)
    FChangedInUpdate = true;
  else
    NotifyListeners();
}

void TSynCustomHighlighter::NotifyListeners() const {
  // A listener may add or remove listeners while it runs; walk a snapshot.
  const auto listeners = FListeners;
  for (const auto& entry : listeners)
    entry.second();
}
