#include "platform/editor/SynEditPrint.h"

#include "platform/core/AnsiCodePage.h"
#include "platform/editor/Printers.h"
#include "platform/editor/SynEdit.h"
#include "platform/editor/SynHighlighter.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPrinter>
#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>
#include <utility>

namespace {

constexpr double kMillimetresPerInch = 25.4;
// A font variant is one combination of the four font styles (bit n is TFontStyle n); the last one is the
// print font exactly as the editor has it, for text without a highlighter.
constexpr int kStyleVariants = 16;
constexpr int kPlainVariant = kStyleVariants;

int VariantOf(TFontStyles style) {
  int variant = 0;
  for (TFontStyle flag : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
    variant |= style.Contains(flag) ? 1 << flag : 0;
  return variant;
}

// A Windows-1252 byte shown as its character; all of those lie in Qt's 16-bit range.
QChar PrintedChar(unsigned char byte) {
  return QChar(static_cast<char16_t>(AnsiToCodePoint(byte)));
}

bool IsContinuation(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

QString PrintedText(const std::string& line, int start, int end, bool utf8) {
  if (utf8)
    return QString::fromUtf8(line.data() + start, end - start);
  QString text(end - start, Qt::Uninitialized);
  for (int index = start; index < end; ++index)
    text[index - start] = PrintedChar(static_cast<unsigned char>(line[static_cast<size_t>(index)]));
  return text;
}

// Tab stops are every `tabWidth` characters; a UTF-8 character counts once, whatever its bytes.
std::string ExpandTabs(std::string line, int tabWidth, bool utf8) {
  if (line.find('\t') == std::string::npos)
    return line;
  std::string expanded;
  expanded.reserve(line.size() + static_cast<size_t>(tabWidth));
  size_t column = 0;
  for (char character : line) {
    if (character == '\t') {
      const size_t blanks = static_cast<size_t>(tabWidth) - column % static_cast<size_t>(tabWidth);
      expanded.append(blanks, ' ');
      column += blanks;
      continue;
    }
    expanded += character;
    column += utf8 && IsContinuation(character) ? 0 : 1;
  }
  return expanded;
}

// The text area in the painter's coordinates, which start at the corner of what the printer can print:
// margins are measured from the paper's edges, and nothing is placed where the printer cannot print.
QRectF TextArea(const QPrinter& device, const TSynEditPrintMargins& margins) {
  const QRectF paper = device.paperRect(QPrinter::DevicePixel);
  const QRectF printable = device.pageRect(QPrinter::DevicePixel);
  const double dotsPerMmX = device.logicalDpiX() / kMillimetresPerInch;
  const double dotsPerMmY = device.logicalDpiY() / kMillimetresPerInch;
  QRectF area(
      QPointF(margins.Left * dotsPerMmX, margins.Top * dotsPerMmY),
      QPointF(paper.width() - margins.Right * dotsPerMmX, paper.height() - margins.Bottom * dotsPerMmY));
  area.translate(paper.topLeft() - printable.topLeft());
  return area.intersected(QRectF(QPointF(0, 0), printable.size()));
}

} // namespace

// The copy laid out on one printer's pages. A line's token runs are kept here, not in the highlighter, so a
// line continued on the next page needs no scan state across the events handled between pages.
class TSynEditPrint::TLayout {
public:
  // Where a page starts: a line and a byte of it.
  struct TPosition {
    size_t Line = 0;
    int Column = 0;
  };

  TLayout(const TSynEditPrint& owner, QPrinter& device);

  // Draws the page that starts at `from` and returns where the next one starts.
  TPosition PrintPage(QPainter& canvas, TPosition from);

private:
  // One stretch of a line in one font variant, up to (not including) End.
  struct TRun {
    int End;
    int Variant;
  };

  const QFont& Font(int variant);
  // The advance of each byte's character in `variant`, for Windows-1252 text and for ASCII.
  const std::array<double, 256>& Advances(int variant);
  // The advance of the character that starts at `column` of `text` in `variant`; none for the continuation
  // bytes of a UTF-8 character, so that a row never ends inside one.
  double Advance(int variant, const std::string& text, int column);
  void ScanLine(size_t line);
  int RowEnd(int start);
  void DrawRow(QPainter& canvas, int start, int end, double baseline);

  const TSynEditPrint& FOwner;
  QPrinter& FDevice;
  QRectF FTextArea;
  double FLineHeight = 0;
  double FAscent = 0;
  std::array<std::optional<QFont>, kStyleVariants + 1> FFonts;
  std::array<std::array<double, 256>, kStyleVariants + 1> FAdvances{};
  std::array<std::unordered_map<char32_t, double>, kStyleVariants + 1> FUtf8Advances;
  std::optional<size_t> FScannedLine;
  std::vector<TRun> FRuns;
};

TSynEditPrint::TLayout::TLayout(const TSynEditPrint& owner, QPrinter& device)
    : FOwner(owner), FDevice(device), FTextArea(TextArea(device, owner.FMargins)) {
  // Every row is as high as the tallest font variant the highlighter can ask for, as on screen.
  std::vector<int> variants{kPlainVariant};
  if (FOwner.FHighlighter != nullptr) {
    variants.clear();
    for (int index = 0; index < FOwner.FHighlighter->AttributeCount(); ++index)
      variants.push_back(VariantOf(FOwner.FHighlighter->Attribute(index).Style()));
  }
  for (int variant : variants) {
    const QFontMetricsF metrics(Font(variant), &FDevice);
    FLineHeight = std::max(FLineHeight, metrics.lineSpacing());
    FAscent = std::max(FAscent, metrics.ascent());
  }
}

const QFont& TSynEditPrint::TLayout::Font(int variant) {
  std::optional<QFont>& font = FFonts[static_cast<size_t>(variant)];
  if (!font) {
    QFont styled = FOwner.FFont;
    if (variant != kPlainVariant) {
      styled.setBold((variant & 1 << fsBold) != 0);
      styled.setItalic((variant & 1 << fsItalic) != 0);
      styled.setUnderline((variant & 1 << fsUnderline) != 0);
      styled.setStrikeOut((variant & 1 << fsStrikeOut) != 0);
    }
    // The same point size, measured at the printer's resolution.
    font.emplace(styled, &FDevice);
    const QFontMetricsF metrics(*font, &FDevice);
    std::array<double, 256>& advances = FAdvances[static_cast<size_t>(variant)];
    for (int byte = 0; byte < 256; ++byte)
      advances[static_cast<size_t>(byte)] =
          metrics.horizontalAdvance(PrintedChar(static_cast<unsigned char>(byte)));
  }
  return *font;
}

const std::array<double, 256>& TSynEditPrint::TLayout::Advances(int variant) {
  Font(variant);
  return FAdvances[static_cast<size_t>(variant)];
}

double TSynEditPrint::TLayout::Advance(int variant, const std::string& text, int column) {
  const auto byte = static_cast<unsigned char>(text[static_cast<size_t>(column)]);
  if (!FOwner.FUtf8 || byte < 0x80)
    return Advances(variant)[byte];
  if (IsContinuation(static_cast<char>(byte)))
    return 0;
  const TUtf8Character character = Utf8CharacterAt(text, static_cast<size_t>(column));
  const auto [known, added] = FUtf8Advances[static_cast<size_t>(variant)].try_emplace(character.CodePoint);
  if (added) {
    const QFontMetricsF metrics(Font(variant), &FDevice);
    known->second = metrics.horizontalAdvance(
        PrintedText(text, column, column + static_cast<int>(character.Length), true));
  }
  return known->second;
}

void TSynEditPrint::TLayout::ScanLine(size_t line) {
  if (FScannedLine == line)
    return;
  FScannedLine = line;
  FRuns.clear();
  const std::string& text = FOwner.FLines[line];
  const int length = static_cast<int>(text.size());
  TSynCustomHighlighter* highlighter = FOwner.FHighlighter;
  if (highlighter == nullptr) {
    FRuns.push_back({length, kPlainVariant});
    return;
  }
  highlighter->ForEachTokenStyle(text.c_str(), length, static_cast<int>(line),
                                 [this](int start, int tokenLength, const TSynHighlighterAttributes* style) {
                                   const int variant =
                                       style != nullptr ? VariantOf(style->Style()) : kPlainVariant;
                                   // Neighbours in one variant are drawn as one piece.
                                   if (!FRuns.empty() && FRuns.back().Variant == variant)
                                     FRuns.back().End = start + tokenLength;
                                   else
                                     FRuns.push_back({start + tokenLength, variant});
                                 });
  // Whatever a highlighter left unscanned is drawn in the print font as it is.
  if (FRuns.empty() || FRuns.back().End < length)
    FRuns.push_back({length, kPlainVariant});
}

// Where the row that begins at `start` ends: after the last blank that still fits, or before the first
// character that does not when the row has no blank. A row holds at least one character.
int TSynEditPrint::TLayout::RowEnd(int start) {
  const std::string& text = FOwner.FLines[*FScannedLine];
  const int length = static_cast<int>(text.size());
  auto run = std::upper_bound(FRuns.begin(), FRuns.end(), start,
                              [](int column, const TRun& candidate) { return column < candidate.End; });
  double width = 0;
  int afterBlank = start;
  for (int column = start; column < length; ++column) {
    while (column >= run->End)
      ++run;
    width += Advance(run->Variant, text, column);
    if (width > FTextArea.width() && column > start)
      return afterBlank > start ? afterBlank : column;
    if (text[static_cast<size_t>(column)] == ' ')
      afterBlank = column + 1;
  }
  return length;
}

void TSynEditPrint::TLayout::DrawRow(QPainter& canvas, int start, int end, double baseline) {
  const std::string& text = FOwner.FLines[*FScannedLine];
  double left = FTextArea.left();
  int pieceStart = start;
  for (const TRun& run : FRuns) {
    if (run.End <= pieceStart)
      continue;
    const int pieceEnd = std::min(run.End, end);
    canvas.setFont(Font(run.Variant));
    canvas.drawText(QPointF(left, baseline), PrintedText(text, pieceStart, pieceEnd, FOwner.FUtf8));
    for (int column = pieceStart; column < pieceEnd; ++column)
      left += Advance(run.Variant, text, column);
    pieceStart = pieceEnd;
    if (pieceStart >= end)
      break;
  }
}

TSynEditPrint::TLayout::TPosition TSynEditPrint::TLayout::PrintPage(QPainter& canvas, TPosition from) {
  canvas.fillRect(FTextArea, Qt::white);
  // The editor's text colour is the theme's; on white paper it is black, whatever the theme.
  canvas.setPen(Qt::black);
  double top = FTextArea.top();
  bool pageEmpty = true;
  while (from.Line < FOwner.FLines.size()) {
    if (!pageEmpty && top + FLineHeight > FTextArea.bottom())
      break;
    ScanLine(from.Line);
    const int end = RowEnd(from.Column);
    DrawRow(canvas, from.Column, end, top + FAscent);
    top += FLineHeight;
    pageEmpty = false;
    if (end < static_cast<int>(FOwner.FLines[from.Line].size()))
      from.Column = end;
    else
      from = {from.Line + 1, 0};
  }
  return from;
}

void TSynEditPrint::AssignEditor(const TSynEdit& editor) {
  FPrinter.CheckNotPrinting();
  FHighlighter = editor.Highlighter();
  FFont = editor.Font();
  FTabWidth = std::max(1, editor.TabWidth());
  const TSynEditLines& lines = editor.Lines();
  FUtf8 = IsUtf8(lines.Encoding());
  std::vector<std::string> copy;
  copy.reserve(static_cast<size_t>(lines.Count()));
  for (int index = 0; index < lines.Count(); ++index)
    copy.push_back(ExpandTabs(lines.Line(index), FTabWidth, FUtf8));
  // A line break after the last line ends that line; it does not begin another one.
  if (copy.size() > 1 && copy.back().empty())
    copy.pop_back();
  FLines = std::move(copy);
}

bool TSynEditPrint::PrintAll(TProgress* progress) {
  TPrintJob job(FPrinter, QString());
  TLayout layout(*this, job.Device());
  const int copies = std::max(1, FCopies);
  const std::uint64_t linesPerCopy = FLines.size();
  bool firstSheet = true;
  for (int copy = 0; copy < copies; ++copy) {
    const bool printed = PaintCopy(
        layout, job.Canvas(),
        [&] {
          if (!std::exchange(firstSheet, false))
            job.NewPage();
        },
        [&](size_t nextLine) {
          // The job is produced on the window's thread: let the window repaint and take input meanwhile.
          QCoreApplication::processEvents();
          return GoOn(progress, static_cast<std::uint64_t>(copy) * linesPerCopy + nextLine,
                      copies * linesPerCopy);
        });
    if (!printed) {
      job.Abort();
      return false;
    }
  }
  job.EndDoc();
  return true;
}

void TSynEditPrint::PaintPreview(QPrinter& device) {
  QPainter canvas;
  if (!canvas.begin(&device))
    throw EPrinter("The printer could not start the job");
  TLayout layout(*this, device);
  bool firstPage = true;
  PaintCopy(
      layout, canvas,
      [&] {
        if (!std::exchange(firstPage, false))
          device.newPage();
      },
      [](size_t) { return true; });
}

bool TSynEditPrint::PaintCopy(TLayout& layout, QPainter& canvas, const std::function<void()>& startPage,
                              const std::function<bool(size_t nextLine)>& pageDone) const {
  TLayout::TPosition next;
  do {
    startPage();
    next = layout.PrintPage(canvas, next);
    if (!pageDone(next.Line))
      return false;
  } while (next.Line < FLines.size());
  return true;
}
