#include "platform/editor/SynEditPainter.h"

#include "platform/core/AnsiCodePage.h"
#include "platform/core/ColorContrast.h"
#include "platform/editor/QtGraphics.h"
#include "platform/editor/SynEdit.h"
#include "platform/editor/SynHighlighter.h"
#include "platform/editor/engine/SynEditEngine.h"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <limits>

namespace {

// Style 0 is text without a token style; attribute n of the highlighter's list draws with style n + 1.
constexpr int kPlainStyle = 0;
constexpr int kFirstAttributeStyle = 1;
// Scintilla's styles cannot strike text through; a box indicator per attribute draws the line instead.
constexpr int kFirstStrikeIndicator = 8;
// Lines just above the view are styled with it, so a small scroll up finds them ready.
constexpr int kLinesAboveView = 64;
// A line's start is drawn up to the editor's MaxScrollWidth columns and a window's width beyond (no window is
// wider than this many columns); of a line longer than that, only the part around the caret is drawn besides,
// as wide on either side of the caret.
constexpr long kMaxScrollWidth = TSynEdit::kMaxScrollWidth;
constexpr long kWidestView = 1024;
constexpr long kSeenCharacters = kMaxScrollWidth + kWidestView;
// The other characters take a style that the editing engine neither draws nor measures; measuring every
// character of a line of millions would cost seconds on every change of that line.
constexpr int kUnseenStyle = 31;

TColor Either(TColor own, TColor fallback) {
  return own == clNone ? fallback : own;
}

} // namespace

TSynEditPainter::TSynEditPainter(const TSynEdit& editor, TSynEditEngine& engine)
    : FEditor(editor), FEngine(engine) {
  FEngine.StyleByContainer();
}

TSynEditPainter::~TSynEditPainter() {
  if (FHighlighter != nullptr)
    FHighlighter->RemoveChangeListener(this);
}

void TSynEditPainter::SetHighlighter(TSynCustomHighlighter* highlighter) {
  if (FHighlighter != nullptr)
    FHighlighter->RemoveChangeListener(this);
  FHighlighter = highlighter;
  if (FHighlighter != nullptr) {
    FHighlighter->AddChangeListener(this, [this] { ApplyStyles(); });
    std::string wordChars;
    const TSynCharSet words = FHighlighter->WordChars() & ~TSynCustomHighlighter::BreakChars();
    for (int character = 1; character < 256; ++character) {
      if (words[static_cast<size_t>(character)])
        wordChars += static_cast<char>(character);
    }
    FEngine.SetWordChars(&wordChars);
  } else {
    FEngine.SetWordChars(nullptr);
  }
  // Styles are laid again as lines are shown: styling the whole document here would scan every line of a
  // big file each time its dialect is decided.
  ApplyStyles();
}

TColor TSynEditPainter::Paper() const {
  const TColor paper = FEditor.Color();
  if (FHighlighter == nullptr)
    return paper;
  return Either(FHighlighter->RoleStyle(arWhitespace) ? FHighlighter->RoleStyle(arWhitespace)->Background()
                                                      : clNone,
                paper);
}

void TSynEditPainter::ApplyChrome() {
  const TColor paper = ShownColor(Paper());
  // The margins take a background the user chose, so that the text area is one colour; the theme's own
  // paper keeps the theme's margin.
  const TColor margin = IsSystemColor(FEditor.Color()) ? ShownColor(clBtnFace) : paper;
  const QPalette& palette = QGuiApplication::palette();
  FChrome =
      ReadableChrome(paper, margin, ShownColor(clWindowText), FromQColor(palette.color(QPalette::Highlight)),
                     FromQColor(palette.color(QPalette::HighlightedText)));
  FEngine.SetCaretColor(FChrome.Caret);
  FEngine.SetSelectionColors(FChrome.SelectionText, FChrome.SelectionBack);
  FEngine.SetMarginColors(FChrome.MarginText, FChrome.MarginBack);
}

void TSynEditPainter::ApplyStyles() {
  const TColor fontColor = clWindowText;
  const TColor paper = Paper();
  const QFont font = FEngine.Font();
  auto setStyle = [&](int style, TColor foreground, TColor background, TFontStyles fontStyle) {
    FEngine.SetStyle(style, font, foreground, background, fontStyle);
  };

  // On the editor's own paper, whatever colour the user or the desktop theme gave it, a token colour too
  // faint to read there is shown readable; a token with a background of its own keeps its pair as it is.
  const TColor paperShown = ShownColor(paper);
  const auto onPaper = [&](TColor foreground) { return ReadableColor(ShownColor(foreground), paperShown); };
  setStyle(TSynEditEngine::kDefaultStyle, onPaper(fontColor), paper, {});
  setStyle(kPlainStyle, onPaper(fontColor), paper, {});
  setStyle(kUnseenStyle, onPaper(fontColor), paper, {});
  FEngine.SetStyleVisible(kUnseenStyle, false);
  FAnyStrikeOut = false;
  const int count = FHighlighter != nullptr ? FHighlighter->AttributeCount() : 0;
  for (int index = 0; index < count; ++index) {
    const TSynHighlighterAttributes& attribute = FHighlighter->Attribute(index);
    const TColor own = Either(attribute.Foreground(), fontColor);
    const TColor foreground = attribute.Background() == clNone ? onPaper(own) : own;
    setStyle(kFirstAttributeStyle + index, foreground, Either(attribute.Background(), paper),
             attribute.Style());
    FEngine.DefineIndicator(kFirstStrikeIndicator + index, TIndicatorStyle::StrikeOut, foreground);
    FAnyStrikeOut = FAnyStrikeOut || attribute.Style().Contains(fsStrikeOut);
  }
  ApplyChrome();
  // Strike-out marks are laid when lines are styled: style everything in view again.
  FEngine.StartStyling(0);
  FStyledFrom = 0;
  FEngine.Viewport()->update();
}

int TSynEditPainter::StyleOf(const TSynHighlighterAttributes* attribute) const {
  if (attribute == nullptr)
    return kPlainStyle;
  for (int index = 0; index < FHighlighter->AttributeCount(); ++index) {
    if (&FHighlighter->Attribute(index) == attribute)
      return kFirstAttributeStyle + index;
  }
  return kPlainStyle;
}

int TSynEditPainter::FirstVisibleLine() const {
  return static_cast<int>(FEngine.DocLineOfVisible(FEngine.FirstVisibleLine()));
}

int TSynEditPainter::LastVisibleLine() const {
  const long lastVisible = FEngine.FirstVisibleLine() + FEngine.LinesOnScreen() + 1;
  const int lastLine = static_cast<int>(FEngine.LineCount()) - 1;
  return std::min(lastLine, static_cast<int>(FEngine.DocLineOfVisible(lastVisible)));
}

void TSynEditPainter::StyleNeeded(long position) {
  FEditStyled = false;
  const long endStyled = FEngine.EndStyled();
  int firstLine = static_cast<int>(FEngine.LineOf(endStyled));
  const int lastLine = static_cast<int>(FEngine.LineOf(position));
  // A jump far down the document: the lines passed over are never shown, so they are not scanned.
  const int viewStart = std::max(0, FirstVisibleLine() - kLinesAboveView);
  if (firstLine < viewStart) {
    firstLine = viewStart;
    FStyledFrom = viewStart;
  }
  FStyledFrom = std::min(FStyledFrom, firstLine);
  StyleLines(firstLine, lastLine);
}

void TSynEditPainter::StyleVisibleLines() {
  FEditStyled = false;
  const int firstVisible = FirstVisibleLine();
  if (firstVisible >= FStyledFrom)
    return;
  const int firstLine = std::max(0, firstVisible - kLinesAboveView);
  // Styling stops where the right styles begin, or at the end of the view if they begin further down; the
  // editor then asks again for whatever of the view is left.
  StyleLines(firstLine, std::min(FStyledFrom - 1, LastVisibleLine()));
  FStyledFrom = firstLine;
}

void TSynEditPainter::TextChanged(long position) {
  LinesChanged(position);
  FCaretPart = {};
  FUnseen.Remove(position, std::numeric_limits<long>::max());
}

void TSynEditPainter::TextInserting(long position, long length) {
  LinesChanged(position);
  FUnseen.Inserted(position, length);
}

void TSynEditPainter::TextDeleting(long position, long length) {
  LinesChanged(position);
  FUnseen.Deleted(position, length);
}

// After an edit the engine lays the changed line out at once, to place the caret, and again once its styles
// change: for a line of millions of characters each layout is long. The first edit of a long line since
// styles were last asked for styles it at once, so that the one layout has its styles. Further edits before
// the next paint, as a Replace All makes them, leave it to that paint.
void TSynEditPainter::TextEdited(long position) {
  if (FEditStyled || !IsLongLineAt(position))
    return;
  FEditStyled = true;
  StyleLineAt(position);
}

bool TSynEditPainter::ShowCaretPart(long caret) {
  if (!IsLongLineAt(caret) || (caret >= FCaretPart.Start && caret <= FCaretPart.End))
    return false;
  const long line = FEngine.LineOf(caret);
  const long lineStart = FEngine.LineStart(line);
  const long textEnd = FEngine.LineEnd(line);
  if (caret <= SeenEnd(lineStart, textEnd))
    return false;
  StyleLineAt(caret);
  return true;
}

void TSynEditPainter::StyleLineAt(long position) {
  const int line = static_cast<int>(FEngine.LineOf(position));
  const long lineStart = FEngine.LineStart(line);
  const long endStyled = FEngine.EndStyled();
  StyleLines(line, line);
  // Lines above it that still wait for their styles are asked for again.
  if (endStyled < lineStart)
    FEngine.StartStyling(endStyled);
}

TSynEditPainter::TCaretPart TSynEditPainter::CaretPartOf(long seenEnd, long textEnd) const {
  const long caret = FEngine.Caret();
  if (caret <= seenEnd || caret > textEnd)
    return {};
  // The engine answers 0 for a place beyond either end of the text.
  const long before = FEngine.PositionRelative(caret, -kWidestView);
  const long after = FEngine.PositionRelative(caret, kWidestView);
  return {std::max(before, seenEnd), after <= caret ? textEnd : std::min(after, textEnd)};
}

bool TSynEditPainter::IsLongLineAt(long position) const {
  const long line = FEngine.LineOf(position);
  return FEngine.LineEnd(line) - FEngine.LineStart(line) > kSeenCharacters;
}

void TSynEditPainter::LinesChanged(long position) {
  FStyledFrom = std::min(FStyledFrom, static_cast<int>(FEngine.LineOf(position)));
}

void TSynEditPainter::StyleLines(int firstLine, int lastLine) {
  const long start = FEngine.LineStart(firstLine);
  const long lastLineEnd = LineStart(lastLine + 1);
  if (start < 0 || lastLineEnd <= start)
    return;
  if (FAnyStrikeOut) {
    for (int index = 0; index < FHighlighter->AttributeCount(); ++index) {
      FEngine.ClearIndicator(kFirstStrikeIndicator + index, start, lastLineEnd - start);
    }
  }
  // The styles go to the editor in pieces: the stretches of unseen parts that already hold their style are
  // left out, so that an edit of a line of millions of characters writes little more than its seen part.
  FStyles.clear();
  long pieceStart = start;
  const auto append = [&](long from, long to, int style) {
    if (pieceStart + static_cast<long>(FStyles.size()) != from) {
      WriteStyles(pieceStart);
      pieceStart = from;
    }
    FStyles.insert(FStyles.end(), static_cast<size_t>(to - from), static_cast<char>(style));
  };
  for (int line = firstLine; line <= lastLine; ++line) {
    const long lineStart = FEngine.LineStart(line);
    const long textEnd = FEngine.LineEnd(line);
    const long nextLineStart = std::min(LineStart(line + 1), lastLineEnd);
    const long seenEnd = SeenEnd(lineStart, textEnd);
    const auto seen = [&](long contextEnd, long from, long to) {
      append(from, to, kPlainStyle);
      if (FHighlighter != nullptr)
        StyleLine(line, lineStart, contextEnd, from, static_cast<long>(FStyles.size()) - (to - from),
                  to - from);
    };
    const auto unseen = [&](long from, long to) {
      FUnseen.ForEachGap(from, to, [&](long gapFrom, long gapTo) { append(gapFrom, gapTo, kUnseenStyle); });
    };
    seen(lineStart, lineStart, seenEnd);
    const TCaretPart part = CaretPartOf(seenEnd, textEnd);
    const bool withPart = part.End > part.Start;
    if (withPart) {
      FCaretPart = part;
      unseen(seenEnd, part.Start);
      seen(seenEnd, part.Start, part.End);
    }
    unseen(withPart ? part.End : seenEnd, textEnd);
    append(textEnd, nextLineStart, kPlainStyle);
    FUnseen.Remove(lineStart, nextLineStart);
    FUnseen.Add(seenEnd, withPart ? part.Start : textEnd);
    if (withPart)
      FUnseen.Add(part.End, textEnd);
  }
  WriteStyles(pieceStart);
  // The editor's styled end goes past the lines styled, pieces left out included.
  FEngine.StartStyling(lastLineEnd);
}

long TSynEditPainter::LineStart(int line) const {
  return line < FEngine.LineCount() ? FEngine.LineStart(line) : FEngine.Length();
}

void TSynEditPainter::WriteStyles(long start) {
  if (FStyles.empty())
    return;
  FEngine.StartStyling(start);
  FEngine.SetStyles(std::string_view(FStyles.data(), FStyles.size()));
  FStyles.clear();
}

// Where the part of a line that can ever be scrolled into view ends.
long TSynEditPainter::SeenEnd(long lineStart, long lineEnd) const {
  if (lineEnd - lineStart <= kSeenCharacters)
    return lineEnd;
  const long seenEnd = FEngine.PositionRelative(lineStart, kSeenCharacters);
  return seenEnd > lineStart && seenEnd < lineEnd ? seenEnd : lineEnd;
}

// Appends the document's bytes of the engine's text [start, start + length) to FLineText; false when they
// are not the engine's bytes (8-bit text of a Windows-1252 document).
bool TSynEditPainter::AppendLineText(long start, long length) {
  const std::string_view utf8 = FEngine.Range(start, start + length);
  if (IsUtf8(FEditor.Lines().Encoding()) || IsAsciiText(utf8)) {
    FLineText.append(utf8); // the scanner reads up to a terminating NUL
    return true;
  }
  FLineText += Utf8ToAnsi(utf8);
  return false;
}

// Scans the text of line `line` from `partStart` and writes its styles into FStyles from `stretchOffset` on.
// The line's text from `contextStart` to `contextEnd` is scanned before it and not styled: the part around
// the caret is scanned after the line's drawn start, as it continues the line. The scanner reads code-page
// bytes and gives byte columns; the editor holds UTF-8, where a character may take more than one byte, so
// text with 8-bit characters has its columns moved to where their characters are.
void TSynEditPainter::StyleLine(int line, long contextStart, long contextEnd, long partStart,
                                long stretchOffset, long partLength) {
  FLineText.clear();
  AppendLineText(contextStart, contextEnd - contextStart);
  const auto context = static_cast<long>(FLineText.size());
  const bool ascii = AppendLineText(partStart, partLength);
  const std::string_view part = std::string_view(FLineText).substr(static_cast<size_t>(context));
  if (!ascii)
    FByteStyles.assign(part.size(), static_cast<char>(kPlainStyle));
  char* styles = ascii ? FStyles.data() + stretchOffset : FByteStyles.data();
  FStrikeOuts.clear();
  FHighlighter->ForEachTokenStyle(FLineText.c_str(), static_cast<int>(FLineText.size()), line,
                                  [&](int start, int length, const TSynHighlighterAttributes* attribute) {
                                    const long from = std::max(start - context, 0L);
                                    const long to = start + length - context;
                                    if (to <= from)
                                      return;
                                    const int style = StyleOf(attribute);
                                    std::fill_n(styles + from, to - from, static_cast<char>(style));
                                    if (FAnyStrikeOut && attribute != nullptr &&
                                        attribute->Style().Contains(fsStrikeOut))
                                      FStrikeOuts.push_back({from, to - from, style});
                                  });

  if (ascii) {
    for (const TStrikeOut& mark : FStrikeOuts)
      MarkStrikeOut(partStart + mark.Start, mark.Length, mark.Style);
    return;
  }
  // Byte column n starts at UTF-8 offset FColumnOffsets[n].
  FColumnOffsets.resize(part.size() + 1);
  long offset = 0;
  char* out = FStyles.data() + stretchOffset;
  for (size_t column = 0; column < part.size(); ++column) {
    FColumnOffsets[column] = offset;
    const auto width = static_cast<long>(AnsiUtf8Length(static_cast<unsigned char>(part[column])));
    std::fill_n(out + offset, width, FByteStyles[column]);
    offset += width;
  }
  FColumnOffsets[part.size()] = offset;
  for (const TStrikeOut& mark : FStrikeOuts) {
    const long start = FColumnOffsets[static_cast<size_t>(mark.Start)];
    MarkStrikeOut(partStart + start, FColumnOffsets[static_cast<size_t>(mark.Start + mark.Length)] - start,
                  mark.Style);
  }
}

void TSynEditPainter::MarkStrikeOut(long position, long length, int style) {
  FEngine.FillIndicator(kFirstStrikeIndicator + style - kFirstAttributeStyle, position, length);
}
