// What the print tests print to and print, and what a printed PDF holds, read back through poppler's
// command-line tools: words with their boxes, fonts, document information and rendered pages.
#pragma once

#include <QImage>
#include <QPrinter>
#include <QStringList>
#include <string>
#include <vector>

inline constexpr double kPointsPerMm = 72 / 25.4;

struct TPdfWord {
  std::string Text;
  double XMin, YMin, XMax, YMax; // points from the page's top left corner
};

struct TPdfPage {
  double Width, Height; // points
  std::vector<TPdfWord> Words;
};

// Points `printer` at the PDF file `path`.
void PrintToPdf(QPrinter& printer, const std::string& path);

// Numbered keys, one a line: "key1001=1", "key1002=2" and on, `count` of them.
std::string NumberedLines(int count);
// The words those lines print as.
std::vector<std::string> NumberedWords(int count);

// Runs a tool and gives its standard output; a tool that fails or cannot be started fails the test.
std::string RunTool(const QString& program, const QStringList& arguments);

// Every page's words in reading order (pdftotext -bbox).
std::vector<TPdfPage> PdfPages(const std::string& path);
// The words of all pages, one after the other.
std::vector<std::string> PdfWordTexts(const std::string& path);
// The names of the fonts used, without their subset prefix (pdffonts).
std::vector<std::string> PdfFonts(const std::string& path);
// One field of the document information, "Pages" or "Title" for example (pdfinfo).
std::string PdfInfo(const std::string& path, const std::string& field);
// Page `page` (from 1) rendered at `dpi` (pdftoppm).
QImage PdfPageImage(const std::string& path, int page, int dpi);
