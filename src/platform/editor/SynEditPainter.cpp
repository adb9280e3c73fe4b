#include "platform/editor/SynEditPainter.h"

#include "platform/core/AnsiCodePage.h"
#include "platform/core/ColorContrast.h"
#include "platform/editor/QtGraphics.h"
#include "platform/editor/SynEdit.h"
#include "platform/editor/SynHighlighter.h"

#include <algorithm>
#include <limits>

namespace {

using Sci = QsciScintillaBase;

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

long ScintillaColor(TColor color) {
  const QColor qcolor = ToQColor(color);
  return qcolor.red() | qcolor.green() << 8 | qcolor.blue() << 16;
}

TColor Either(TColor own, TColor fallback) {
  return own == clNone ? fallback : own;
}

} // namespace

TSynEditPainter::TSynEditPainter(TSynEdit& editor) : FEditor(editor) {
  FEditor.SendScintilla(Sci::SCI_SETLEXER, Sci::SCLEX_CONTAINER);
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
    FEditor.SendScintilla(Sci::SCI_SETWORDCHARS, 0UL, wordChars.c_str());
  } else {
    FEditor.SendScintilla(Sci::SCI_SETWORDCHARS, 0UL, static_cast<const char*>(nullptr));
  }
  ApplyStyles();
  FStyledFrom = 0;
  FEditor.SendScintilla(Sci::SCI_STARTSTYLING, 0UL, 0L);
  FEditor.SendScintilla(Sci::SCI_COLOURISE, 0UL, -1L); // only asks for what is in view
}

void TSynEditPainter::ApplyStyles() {
  const TColor fontColor = clWindowText;
  TColor paper = FEditor.Color();
  if (FHighlighter != nullptr)
    paper = Either(FHighlighter->RoleStyle(arWhitespace) ? FHighlighter->RoleStyle(arWhitespace)->Background()
                                                         : clNone,
                   paper);
  const QFont font = FEditor.font();
  const QByteArray family = font.family().toLatin1();
  const int points = font.pointSize() > 0 ? font.pointSize() : 10;

  auto setStyle = [&](int style, TColor foreground, TColor background, TFontStyles fontStyle) {
    FEditor.SendScintilla(Sci::SCI_STYLESETFONT, static_cast<uintptr_t>(style), family.constData());
    FEditor.SendScintilla(Sci::SCI_STYLESETSIZE, static_cast<unsigned long>(style),
                          static_cast<long>(points));
    FEditor.SendScintilla(Sci::SCI_STYLESETFORE, static_cast<unsigned long>(style),
                          ScintillaColor(foreground));
    FEditor.SendScintilla(Sci::SCI_STYLESETBACK, static_cast<unsigned long>(style),
                          ScintillaColor(background));
    FEditor.SendScintilla(Sci::SCI_STYLESETBOLD, static_cast<unsigned long>(style),
                          static_cast<long>(fontStyle.Contains(fsBold)));
    FEditor.SendScintilla(Sci::SCI_STYLESETITALIC, static_cast<unsigned long>(style),
                          static_cast<long>(fontStyle.Contains(fsItalic)));
    FEditor.SendScintilla(Sci::SCI_STYLESETUNDERLINE, static_cast<unsigned long>(style),
                          static_cast<long>(fontStyle.Contains(fsUnderline)));
  };

  // On the editor's own paper, whatever colour the user or the desktop theme gave it, a token colour too
  // faint to read there is shown readable; a token with a background of its own keeps its pair as it is.
  const TColor paperShown = static_cast<TColor>(ScintillaColor(paper));
  const auto onPaper = [&](TColor foreground) {
    return ReadableColor(static_cast<TColor>(ScintillaColor(foreground)), paperShown);
  };
  setStyle(Sci::STYLE_DEFAULT, onPaper(fontColor), paper, {});
  setStyle(kPlainStyle, onPaper(fontColor), paper, {});
  setStyle(kUnseenStyle, onPaper(fontColor), paper, {});
  FEditor.SendScintilla(Sci::SCI_STYLESETVISIBLE, static_cast<unsigned long>(kUnseenStyle), 0L);
  FAnyStrikeOut = false;
  const int count = FHighlighter != nullptr ? FHighlighter->AttributeCount() : 0;
  for (int index = 0; index < count; ++index) {
    const TSynHighlighterAttributes& attribute = FHighlighter->Attribute(index);
    const TColor own = Either(attribute.Foreground(), fontColor);
    const TColor foreground = attribute.Background() == clNone ? onPaper(own) : own;
    setStyle(kFirstAttributeStyle + index, foreground, Either(attribute.Background(), paper),
             attribute.Style());
    const unsigned long indicator = static_cast<unsigned long>(kFirstStrikeIndicator + index);
    FEditor.SendScintilla(Sci::SCI_INDICSETSTYLE, indicator, static_cast<long>(Sci::INDIC_STRIKE));
    FEditor.SendScintilla(Sci::SCI_INDICSETFORE, indicator, ScintillaColor(foreground));
    FAnyStrikeOut = FAnyStrikeOut || attribute.Style().Contains(fsStrikeOut);
  }
  // Strike-out marks are laid when lines are styled: style everything in view again.
  FEditor.SendScintilla(Sci::SCI_STARTSTYLING, 0UL, 0L);
  FStyledFrom = 0;
  FEditor.viewport()->update();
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
  return static_cast<int>(
      FEditor.SendScintilla(Sci::SCI_DOCLINEFROMVISIBLE,
                            static_cast<unsigned long>(FEditor.SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE))));
}

int TSynEditPainter::LastVisibleLine() const {
  const long lastVisible =
      FEditor.SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE) + FEditor.SendScintilla(Sci::SCI_LINESONSCREEN) + 1;
  const int lastLine = static_cast<int>(FEditor.SendScintilla(Sci::SCI_GETLINECOUNT)) - 1;
  return std::min(lastLine, static_cast<int>(FEditor.SendScintilla(Sci::SCI_DOCLINEFROMVISIBLE,
                                                                   static_cast<unsigned long>(lastVisible))));
}

void TSynEditPainter::StyleNeeded(long position) {
  FEditStyled = false;
  const long endStyled = FEditor.SendScintilla(Sci::SCI_GETENDSTYLED);
  int firstLine = static_cast<int>(FEditor.SendScintilla(Sci::SCI_LINEFROMPOSITION, endStyled));
  const int lastLine = static_cast<int>(FEditor.SendScintilla(Sci::SCI_LINEFROMPOSITION, position));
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
  const long line = FEditor.SendScintilla(Sci::SCI_LINEFROMPOSITION, caret);
  const long lineStart = FEditor.SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
  const long textEnd = FEditor.SendScintilla(Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
  if (caret <= SeenEnd(lineStart, textEnd))
    return false;
  StyleLineAt(caret);
  return true;
}

void TSynEditPainter::StyleLineAt(long position) {
  const int line = static_cast<int>(FEditor.SendScintilla(Sci::SCI_LINEFROMPOSITION, position));
  const long lineStart = FEditor.SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
  const long endStyled = FEditor.SendScintilla(Sci::SCI_GETENDSTYLED);
  StyleLines(line, line);
  // Lines above it that still wait for their styles are asked for again.
  if (endStyled < lineStart)
    FEditor.SendScintilla(Sci::SCI_STARTSTYLING, static_cast<unsigned long>(endStyled), 0L);
}

TSynEditPainter::TCaretPart TSynEditPainter::CaretPartOf(long seenEnd, long textEnd) const {
  const long caret = FEditor.SendScintilla(Sci::SCI_GETCURRENTPOS);
  if (caret <= seenEnd || caret > textEnd)
    return {};
  // The engine answers 0 for a place beyond either end of the text.
  const long before =
      FEditor.SendScintilla(Sci::SCI_POSITIONRELATIVE, static_cast<unsigned long>(caret), -kWidestView);
  const long after =
      FEditor.SendScintilla(Sci::SCI_POSITIONRELATIVE, static_cast<unsigned long>(caret), kWidestView);
  return {std::max(before, seenEnd), after <= caret ? textEnd : std::min(after, textEnd)};
}

bool TSynEditPainter::IsLongLineAt(long position) const {
  const long line = FEditor.SendScintilla(Sci::SCI_LINEFROMPOSITION, position);
  return FEditor.SendScintilla(Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line)) -
             FEditor.SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)) >
         kSeenCharacters;
}

void TSynEditPainter::LinesChanged(long position) {
  FStyledFrom =
      std::min(FStyledFrom, static_cast<int>(FEditor.SendScintilla(Sci::SCI_LINEFROMPOSITION, position)));
}

void TSynEditPainter::StyleLines(int firstLine, int lastLine) {
  const long start = FEditor.SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(firstLine));
  const long lastLineEnd = LineStart(lastLine + 1);
  if (start < 0 || lastLineEnd <= start)
    return;
  if (FAnyStrikeOut) {
    for (int index = 0; index < FHighlighter->AttributeCount(); ++index) {
      FEditor.SendScintilla(Sci::SCI_SETINDICATORCURRENT, kFirstStrikeIndicator + index);
      FEditor.SendScintilla(Sci::SCI_INDICATORCLEARRANGE, static_cast<unsigned long>(start),
                            lastLineEnd - start);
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
    const long lineStart = FEditor.SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long textEnd = FEditor.SendScintilla(Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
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
  FEditor.SendScintilla(Sci::SCI_STARTSTYLING, static_cast<unsigned long>(lastLineEnd), 0L);
}

long TSynEditPainter::LineStart(int line) const {
  return line < FEditor.SendScintilla(Sci::SCI_GETLINECOUNT)
             ? FEditor.SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line))
             : FEditor.SendScintilla(Sci::SCI_GETLENGTH);
}

void TSynEditPainter::WriteStyles(long start) {
  if (FStyles.empty())
    return;
  FEditor.SendScintilla(Sci::SCI_STARTSTYLING, static_cast<unsigned long>(start), 0L);
  FEditor.SendScintilla(Sci::SCI_SETSTYLINGEX, static_cast<unsigned long>(FStyles.size()),
                        static_cast<const char*>(FStyles.data()));
  FStyles.clear();
}

// Where the part of a line that can ever be scrolled into view ends.
long TSynEditPainter::SeenEnd(long lineStart, long lineEnd) const {
  if (lineEnd - lineStart <= kSeenCharacters)
    return lineEnd;
  const long seenEnd = FEditor.SendScintilla(Sci::SCI_POSITIONRELATIVE, static_cast<unsigned long>(lineStart),
                                             kSeenCharacters);
  return seenEnd > lineStart && seenEnd < lineEnd ? seenEnd : lineEnd;
}

// Appends the code-page bytes of the engine's text [start, start + length) to FLineText; false when they were
// not all ASCII, and so not the engine's bytes.
bool TSynEditPainter::AppendLineText(long start, long length) {
  const auto* text = reinterpret_cast<const char*>(
      FEditor.SendScintilla(Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), length));
  if (text == nullptr)
    return true;
  const std::string_view utf8(text, static_cast<size_t>(length));
  if (IsAsciiText(utf8)) {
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
  FEditor.SendScintilla(Sci::SCI_SETINDICATORCURRENT, kFirstStrikeIndicator + style - kFirstAttributeStyle);
  FEditor.SendScintilla(Sci::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(position), length);
}
