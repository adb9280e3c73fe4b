// The highlighter the editor and printing talk to: a language's scanner splits one line into tokens and names
// each token's display attribute; the attribute list and the change notices are kept here for every language.
#pragma once

#include "platform/editor/SynHighlighterAttributes.h"

#include <bitset>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The roles an editor asks any highlighter about, for colours it needs outside the tokens themselves.
enum TSynAttributeRole : int { arComment, arIdentifier, arKeyword, arString, arWhitespace, arSymbol };

using TSynCharSet = std::bitset<256>;

// What a scan hands on to the next line. The languages here scan every line on its own, so the state is
// always empty and every stored state equals every new one.
struct TSynLineState {
  friend bool operator==(TSynLineState, TSynLineState) = default;
};

class TSynCustomHighlighter {
public:
  TSynCustomHighlighter(const TSynCustomHighlighter&) = delete;
  TSynCustomHighlighter& operator=(const TSynCustomHighlighter&) = delete;
  virtual ~TSynCustomHighlighter() = default;

  // Scans the first token of `lineText`, which must end with a NUL and stay alive and unchanged until the
  // next StartLine. A NUL inside the line ends the scan there. Implementations keep the text in FLine.
  virtual void StartLine(const char* lineText, int lineIndex) = 0;
  virtual void NextToken() = 0;
  virtual bool AtLineEnd() const = 0;
  void SkipToLineEnd();
  // Scans line `lineIndex`, `lineText` of `length` characters ending with a NUL, and calls `paint(start,
  // length, attribute)` for each token. The characters after a NUL inside the line, which the scan never
  // reaches, are one more piece: part of the comment when the last token was one, else blank space. Screen
  // and paper draw lines this way.
  template <typename TPaint>
  void ForEachTokenStyle(const char* lineText, int length, int lineIndex, TPaint&& paint);

  virtual int TokenStart() const = 0;
  // TokenStart plus TokenLength is where the scan stands: the end of the token, or where a NUL stopped it.
  virtual int TokenLength() const = 0;
  // The only scanning call that allocates; painters use TokenStart and TokenLength on their own copy instead.
  std::string TokenText() const;
  // Null for the line end.
  virtual TSynHighlighterAttributes* TokenStyle() const = 0;
  // Null for a role the language gives no attribute and for any index outside the roles.
  virtual TSynHighlighterAttributes* RoleStyle(int role) const = 0;

  TSynLineState LineState() const { return {}; }
  void RestoreLineState(TSynLineState) {}
  void ClearLineState() {}

  // The characters the language's words are made of.
  virtual const TSynCharSet& WordChars() const = 0;
  // Punctuation that ends a word in every language; word operations use the word characters outside it.
  static const TSynCharSet& BreakChars();

  // The attributes in the order of their names; editors walk them to size their character cell.
  int AttributeCount() const { return int(FAttributes.size()); }
  TSynHighlighterAttributes& Attribute(int index) const { return *FAttributes.at(index); }

  // `listener` runs after any attribute value changed; `owner` is the key to remove it with.
  void AddChangeListener(const void* owner, std::function<void()> listener);
  void RemoveChangeListener(const void* owner);
  // Changes between the outermost BeginUpdate and its EndUpdate notify nobody; that EndUpdate then sends one
  // notice if any attribute changed meanwhile.
  void BeginUpdate();
  void EndUpdate();

protected:
  TSynCustomHighlighter() = default;

  // Puts `attribute` into the list at its name's place and passes its value changes on to the listeners.
  // The attribute must live as long as the highlighter.
  void AddAttribute(TSynHighlighterAttributes& attribute);

  // The line of the last StartLine.
  const char* FLine = "";

private:
  void AttributeChanged();
  void NotifyListeners() const;

  std::vector<TSynHighlighterAttributes*> FAttributes;
  std::vector<std::pair<const void*, std::function<void()>>> FListeners;
  int FUpdateCount = 0;
  bool FChangedInUpdate = false;
};

template <typename TPaint>
void TSynCustomHighlighter::ForEachTokenStyle(const char* lineText, int length, int lineIndex,
                                              TPaint&& paint) {
  const TSynHighlighterAttributes* lastStyle = nullptr;
  for (StartLine(lineText, lineIndex); !AtLineEnd(); NextToken()) {
    paint(TokenStart(), TokenLength(), TokenStyle());
    lastStyle = TokenStyle();
  }
  const int scanned = TokenStart();
  if (scanned < length) {
    TSynHighlighterAttributes* rest = lastStyle != nullptr && lastStyle == RoleStyle(arComment)
                                          ? RoleStyle(arComment)
                                          : RoleStyle(arWhitespace);
    paint(scanned, length - scanned, rest);
  }
}
