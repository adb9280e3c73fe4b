// The print component printing to PDF files, read back with poppler's tools: what is copied from the editor,
// where the text lands on the paper, its fonts and colour, wrapping, pages and copies, one job at a time.
#include "platform/editor/SynEditPrint.h"
#include "PdfTools.h"
#include "TestFolder.h"
#include "highlight/KorvexStyles.h"
#include "platform/editor/Printers.h"
#include "platform/editor/SynEdit.h"

#include <QPrinter>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::UnorderedElementsAre;
using testing::UnorderedElementsAreArray;

namespace {

// The editor's font, Courier New at 10 points, is Liberation Mono here: 6 points a character.
constexpr double kCharWidth = 6.0;
// Every position read back from the PDF may differ from the computed one by this much.
constexpr double kTolerance = 0.5; // points

// The border in millimetres is set on all four sides of the paper; the tests expect the text at
// the same distances from the paper's edges whatever it is.
std::unique_ptr<QPrinter> PdfPrinter(const std::string& path, QPageSize::PageSizeId paper = QPageSize::A4,
                                     double unprintableMm = 0) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  PrintToPdf(*printer, path);
  printer->setPageSize(QPageSize(paper));
  printer->setPageMargins(QMarginsF(unprintableMm, unprintableMm, unprintableMm, unprintableMm),
                          QPageLayout::Millimeter);
  return printer;
}

// FPrint is declared after FPrinter, so it is built with a printer that already exists.
class SynEditPrint : public testing::Test {
protected:
  void SetUp() override {
    FFolder = NewTestFolder("korvex-print");
    fs::create_directories(FFolder);
    ApplyKorvexStyles(FHighlighter);
    // The editor keeps a pointer to FHighlighter; TearDown detaches it again.
    FEditor.SetHighlighter(&FHighlighter);
    // Select takes ownership of the printer; every print goes to PdfPath unless a test selects
    // another.
    FPrinter.Select(PdfPrinter(PdfPath()));
  }
  void TearDown() override {
    FEditor.SetHighlighter(nullptr);
    fs::remove_all(FFolder);
  }

  std::string PdfPath(const std::string& name = "out.pdf") const { return (FFolder / name).string(); }

  // Goes through a file, so the text is read and its encoding chosen as for a document the user
  // opens.
  void Load(std::string_view text) {
    const fs::path file = FFolder / "doc.ini";
    std::ofstream(file, std::ios::binary) << text;
    FEditor.Lines().LoadFromFile(file.string());
  }

  // Prints `text` as the Print command does and gives the PDF's path.
  std::string Print(std::string_view text) {
    Load(text);
    FPrint.AssignEditor(FEditor);
    FPrint.PrintAll();
    // The path is read from the printer, so a test that selected another printer gets that
    // printer's file.
    return FPrinter.Current().outputFileName().toStdString();
  }

  fs::path FFolder;
  TPrinter FPrinter;
  TSynIniSyn FHighlighter;
  TSynEdit FEditor;
  TSynEditPrint FPrint{FPrinter};
};

TEST_F(SynEditPrint, AssignEditorCopiesTheEditorWithTabsExpanded) {
  const struct {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a\tb", {"a       b"}},
      {"\t", {"        "}},
      {"abcdefgh\tx\r\nab\tc\td", {"abcdefgh        x", "ab      c       d"}},
      {"a\n", {"a"}},
      {"a\n\n", {"a", ""}},
      {"\r", {""}},
  };
  for (const auto& [text, lines] : cases) {
    Load(text);
    FPrint.AssignEditor(FEditor);
    EXPECT_EQ(FPrint.Lines(), lines) << text;
  }
  EXPECT_EQ(FPrint.Highlighter(), &FHighlighter);
  EXPECT_EQ(FPrint.Font(), FEditor.Font());
  EXPECT_EQ(FPrint.TabWidth(), 8);
}

TEST_F(SynEditPrint, EmptyDocumentPrintsOneBlankNamelessPage) {
  const std::string pdf = Print("");
  EXPECT_EQ(PdfInfo(pdf, "Pages"), "1");
  EXPECT_EQ(PdfInfo(pdf, "Title"), "");
  EXPECT_THAT(PdfWordTexts(pdf), ElementsAre());
}

TEST_F(SynEditPrint, TextStartsAtTheMarginsAndStaysInsideThem) {
  const struct {
    const char* name;
    QPageSize::PageSizeId paper;
    double unprintableMm;
  } cases[] = {
      {"A4", QPageSize::A4, 0},
      {"Letter", QPageSize::Letter, 0},
      {"A4 with a printer border of 10 mm", QPageSize::A4, 10},
      {"Letter with a printer border of 6.35 mm", QPageSize::Letter, 6.35},
  };
  // Long enough for a second page, with a line that must wrap.
  const std::string text =
      "first=1\n" + std::string(40, 'w') + " " + std::string(150, 'x') + "\n" + NumberedLines(80);
  // The first page has to be at least as long as the text area allows, and NumberedLines(80)
  // supplies a second page.
  for (const auto& [name, paper, unprintableMm] : cases) {
    SCOPED_TRACE(name);
    FPrinter.Select(PdfPrinter(PdfPath(), paper, unprintableMm));
    const std::vector<TPdfPage> pages = PdfPages(Print(text));
    ASSERT_GE(pages.size(), 2u);
    const QSizeF paperSize = QPageSize(paper).size(QPageSize::Point);
    EXPECT_NEAR(pages[0].Width, paperSize.width(), kTolerance);
    EXPECT_NEAR(pages[0].Height, paperSize.height(), kTolerance);
    ASSERT_FALSE(pages[0].Words.empty());
    EXPECT_EQ(pages[0].Words[0].Text, "first=1");
    // The first word's box starts 25 mm in from both the left and the top edge of the paper.
    EXPECT_NEAR(pages[0].Words[0].XMin, 25 * kPointsPerMm, kTolerance);
    EXPECT_NEAR(pages[0].Words[0].YMin, 25 * kPointsPerMm, kTolerance);
    for (const TPdfPage& page : pages) {
      for (const TPdfWord& word : page.Words) {
        EXPECT_GE(word.XMin, 25 * kPointsPerMm - kTolerance) << word.Text;
        // Text stays clear of the paper's last 15 mm at the right and 25 mm at the bottom.
        EXPECT_LE(word.XMax, page.Width - 15 * kPointsPerMm + kTolerance) << word.Text;
        EXPECT_GE(word.YMin, 25 * kPointsPerMm - kTolerance) << word.Text;
        EXPECT_LE(word.YMax, page.Height - 25 * kPointsPerMm + kTolerance) << word.Text;
      }
    }
  }
}

TEST_F(SynEditPrint, TabPutsTheNextCharacterInColumnNine) {
  const std::vector<TPdfPage> pages = PdfPages(Print("a\tb"));
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].Words.size(), 2u);
  EXPECT_EQ(pages[0].Words[1].Text, "b");
  // "a" is in column 0 and "b" in column 8, so their left edges lie 8 characters of 6 points, 48
  // points, apart.
  EXPECT_NEAR(pages[0].Words[1].XMin - pages[0].Words[0].XMin, 8 * kCharWidth, kTolerance);
}

TEST_F(SynEditPrint, DocumentsPrintTheCharactersOfTheirEncoding) {
  // Bytes 0x80 and 0xE9 are read as Windows-1252 and printed as the characters they stand for
  // there.
  EXPECT_THAT(PdfWordTexts(Print("price=\x80 5\nname=Ren\xe9\n")), ElementsAre("price=€", "5", "name=René"))
      << "Windows-1252";
  // The literal is split before "e" because a hex escape would otherwise take the "e" as one more
  // digit.
  EXPECT_THAT(PdfWordTexts(Print("price=\xE2\x82\xAC 5\nname=Gr\xC3\xB6\xC3\x9F"
                                 "e\n")),
              ElementsAre("price=€", "5", "name=Größe"))
      << "UTF-8";
}

TEST_F(SynEditPrint, TabsAndWrappingCountUtf8Characters) {
  const std::vector<TPdfPage> tabbed = PdfPages(Print("\xC3\xA9\tb"));
  ASSERT_EQ(tabbed.size(), 1u);
  ASSERT_EQ(tabbed[0].Words.size(), 2u);
  // The two bytes of "é" fill one column, so "b" still starts 48 points after it.
  EXPECT_NEAR(tabbed[0].Words[1].XMin - tabbed[0].Words[0].XMin, 8 * kCharWidth, kTolerance);
  // A line of two-byte characters wider than the page wraps between characters, losing none.
  std::string line;
  // 200 characters of two bytes each, wider than the 80 columns of a row.
  for (int index = 0; index < 200; ++index)
    line += "\xC3\xA9";
  std::string printed;
  for (const std::string& word : PdfWordTexts(Print(line)))
    printed += word;
  EXPECT_EQ(printed, line);
}

TEST_F(SynEditPrint, PrintsItsCopyNotTheEditorsTextOfLater) {
  Load("before=1\n");
  // The selection is set before the copy, to show that the copy takes the whole text regardless.
  FEditor.SetSelection(0, 3);
  FPrint.AssignEditor(FEditor);
  // Loaded after the copy, so the print must still show "before=1".
  Load("after=2\n");
  FPrint.PrintAll();
  EXPECT_THAT(PdfWordTexts(PdfPath()), ElementsAre("before=1"));

  Load("[all]\nof=it\n");
  FEditor.SetSelection(FEditor.LineStart(1), FEditor.LineStart(1) + 2);
  FPrint.AssignEditor(FEditor);
  FPrint.PrintAll();
  EXPECT_THAT(PdfWordTexts(PdfPath()), ElementsAre("[all]", "of=it")) << "the selection limits nothing";
}

TEST_F(SynEditPrint, LongDocumentPrintsEveryPageOnceInOrderAndCopiesCollated) {
  const std::string pdf = Print(NumberedLines(150));
  const std::vector<TPdfPage> pages = PdfPages(pdf);
  ASSERT_GE(pages.size(), 3u);
  EXPECT_EQ(PdfInfo(pdf, "Pages"), std::to_string(pages.size()));
  EXPECT_THAT(PdfWordTexts(pdf), ElementsAreArray(NumberedWords(150)));
  for (const TPdfPage& page : pages)
    EXPECT_FALSE(page.Words.empty()) << "no blank sheet between pages";

  // Printing again overwrites the same PDF, now with two copies.
  FPrint.SetCopies(2);
  FPrint.PrintAll();
  const std::vector<TPdfPage> copies = PdfPages(pdf);
  ASSERT_EQ(copies.size(), 2 * pages.size());
  // Collated: all pages of the first copy come first, and the second copy repeats them in the same
  // order.
  for (size_t index = 0; index < pages.size(); ++index) {
    ASSERT_EQ(copies[index].Words.size(), pages[index].Words.size());
    ASSERT_EQ(copies[index + pages.size()].Words.size(), pages[index].Words.size());
    for (size_t word = 0; word < pages[index].Words.size(); ++word) {
      EXPECT_EQ(copies[index].Words[word].Text, pages[index].Words[word].Text);
      EXPECT_EQ(copies[index + pages.size()].Words[word].Text, pages[index].Words[word].Text);
    }
  }
}

TEST_F(SynEditPrint, LongLinesWrapWithoutLosingACharacter) {
  std::string words;
  std::vector<std::string> expected;
  // Sixty words of seven letters, each with its blank: 8 columns a word, 480 columns in all.
  for (int index = 100; index < 160; ++index) {
    words += "word" + std::to_string(index) + " ";
    expected.push_back("word" + std::to_string(index));
  }
  const std::string unbroken(400, 'x');
  const std::vector<TPdfPage> pages = PdfPages(Print(words + "\n" + unbroken + "\nend=1"));
  ASSERT_EQ(pages.size(), 1u);
  std::vector<std::string> printed;
  std::string pieces;
  std::vector<double> rowTops;
  for (const TPdfWord& word : pages[0].Words) {
    if (word.Text.starts_with("word"))
      printed.push_back(word.Text);
    else if (word.Text.starts_with("x"))
      pieces += word.Text;
    // A word whose top lies below the last row's top, by more than the tolerance, starts a new
    // row.
    if (rowTops.empty() || word.YMin > rowTops.back() + kTolerance)
      rowTops.push_back(word.YMin);
  }
  EXPECT_EQ(printed, expected) << "rows break between words";
  EXPECT_EQ(pieces, unbroken) << "a word longer than a row continues on the next";
  // 170 mm hold 80 characters of 6 points: the 60 words of 8 characters fill 6 rows, the 400 x's 5.
  EXPECT_EQ(rowTops.size(), 6u + 5u + 1u);
  EXPECT_EQ(pages[0].Words.back().Text, "end=1");
}

TEST_F(SynEditPrint, TokensTakeTheirAttributesFontStyle) {
  const struct {
    const char* text;
    std::vector<std::string> fonts;
  } cases[] = {
      {"[section]\nkey=value\n", {"LiberationMono"}},
      {"; comment\n", {"LiberationMono-Italic"}},
      {"[section]\n; comment\nkey='string'\n", {"LiberationMono", "LiberationMono-Italic"}},
  };
  for (const auto& [text, fonts] : cases)
    EXPECT_THAT(PdfFonts(Print(text)), UnorderedElementsAreArray(fonts)) << text;

  // Keys become bold and underlined, and values keep the plain face, so both fonts appear.
  FHighlighter.KeyAttri().SetStyle({fsBold, fsUnderline});
  EXPECT_THAT(PdfFonts(Print("key=value\n")), UnorderedElementsAre("LiberationMono-Bold", "LiberationMono"));
}

TEST_F(SynEditPrint, EverythingInOneColourOnWhiteAndNothingOutsideTheTextArea) {
  // At 72 dots per inch one pixel is one point, so the margins convert directly from millimetres.
  constexpr int kDpi = 72;
  const std::string pdf = Print("[section]\n; comment\nkey='string'\nnumber=12\n" + NumberedLines(90));
  ASSERT_EQ(PdfInfo(pdf, "Pages"), "2");
  for (int page = 1; page <= 2; ++page) {
    const QImage image = PdfPageImage(pdf, page, kDpi);
    ASSERT_FALSE(image.isNull());
    // The text area, widened by one pixel on each side for rounding.
    const QRect textArea(QPoint(qRound(25 * kPointsPerMm) - 1, qRound(25 * kPointsPerMm) - 1),
                         QPoint(image.width() - qRound(15 * kPointsPerMm) + 1,
                                image.height() - qRound(25 * kPointsPerMm) + 1));
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        if (pixel == Qt::white)
          continue;
        ++inked;
        // Any ink must be grey or black, with equal red, green and blue, whatever colour the
        // highlighter uses on screen.
        ASSERT_TRUE(pixel.red() == pixel.green() && pixel.green() == pixel.blue())
            << "page " << page << " pixel " << x << "," << y << " is coloured";
        ASSERT_TRUE(textArea.contains(x, y)) << "page " << page << " ink at " << x << "," << y;
      }
    }
    EXPECT_GT(inked, 0);
  }
}

TEST_F(SynEditPrint, RefusesAnotherJobOrPrinterWhileOneRunsAndCompletesIt) {
  const std::string first = PdfPath();
  bool refused = false;
  // The timer fires only once the print runs the event loop, so the lambda runs while the first
  // job is still in progress.
  QTimer::singleShot(0, [&] {
    EXPECT_TRUE(FPrinter.Printing());
    Load("other=1\n");
    try {
      FPrint.AssignEditor(FEditor);
      ADD_FAILURE() << "a second copy while printing";
    } catch (const EPrinter& error) {
      EXPECT_STREQ(error.what(), "Printing in progress");
    }
    EXPECT_THROW(FPrint.PrintAll(), EPrinter);
    // Selecting another printer is refused too, so the running job keeps its output and other.pdf
    // is never made.
    EXPECT_THROW(FPrinter.Select(PdfPrinter(PdfPath("other.pdf"))), EPrinter);
    refused = true;
  });
  Print(NumberedLines(150));
  EXPECT_TRUE(refused);
  EXPECT_FALSE(FPrinter.Printing());
  EXPECT_THAT(PdfWordTexts(first), ElementsAreArray(NumberedWords(150)));
  EXPECT_FALSE(fs::exists(PdfPath("other.pdf")));
  // The printer selected before the job is still the current one.
  EXPECT_EQ(FPrinter.Current().outputFileName().toStdString(), first);
}

TEST_F(SynEditPrint, NoPrinterIsAnErrorAndPrintsNothing) {
  auto none = std::make_unique<QPrinter>(QPrinter::HighResolution);
  // A PDF printer with no output file name set, which printing reports as no printer at all.
  none->setOutputFormat(QPrinter::PdfFormat);
  FPrinter.Select(std::move(none));
  Load("k=v\n");
  FPrint.AssignEditor(FEditor);
  try {
    FPrint.PrintAll();
    ADD_FAILURE() << "printed without a printer";
  } catch (const EPrinter& error) {
    EXPECT_STREQ(error.what(), "There is no default printer currently selected");
  }
  EXPECT_FALSE(FPrinter.Printing());
  // After the error, a printer can be selected and a print succeeds without any other step.
  FPrinter.Select(PdfPrinter(PdfPath()));
  FPrint.PrintAll();
  EXPECT_THAT(PdfWordTexts(PdfPath()), ElementsAre("k=v"));
}

TEST_F(SynEditPrint, FileThatCannotBeWrittenNamesItAndTheReasonAndIsRemoved) {
  Load(NumberedLines(400));
  FPrint.AssignEditor(FEditor);
  // The disk fills up after 8 KiB: the limit is this process's own and is lifted again below.
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  // SIGXFSZ is ignored so that a write past the limit fails with EFBIG instead of ending the
  // process.
  const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  // The soft limit drops to 8192 bytes; the hard limit stays, so the old limit can be set again.
  const rlimit full{8192, old.rlim_max};
  ::setrlimit(RLIMIT_FSIZE, &full);
  std::string message;
  try {
    FPrint.PrintAll();
  } catch (const EPrinter& error) {
    message = error.Message();
  }
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldSignal);

  // The message ends with the file's path and the text of EFBIG.
  EXPECT_THAT(message, testing::EndsWith(". Cannot write file \"" + PdfPath() + "\". File too large"));
  EXPECT_FALSE(fs::exists(PdfPath())) << "no partial PDF is left";
  EXPECT_FALSE(FPrinter.Printing());
  // With the limit lifted, the same job prints in full, and the PDF's own page count matches the
  // pages read back.
  FPrint.PrintAll();
  EXPECT_EQ(PdfInfo(PdfPath(), "Pages"), std::to_string(PdfPages(PdfPath()).size()));
}

TEST_F(SynEditPrint, CopyOfThePrinterKeepsItsSettings) {
  auto printer = PdfPrinter(PdfPath("letter.pdf"), QPageSize::Letter, 7);
  printer->setPageOrientation(QPageLayout::Landscape);
  FPrinter.Select(std::move(printer));
  // A new printer with the same format, file, paper, border and orientation as the current one.
  const auto copy = FPrinter.CopyOfCurrent();
  EXPECT_EQ(copy->outputFormat(), QPrinter::PdfFormat);
  EXPECT_EQ(copy->outputFileName().toStdString(), PdfPath("letter.pdf"));
  EXPECT_TRUE(copy->pageLayout().isEquivalentTo(FPrinter.Current().pageLayout()));
  EXPECT_EQ(copy->pageLayout().orientation(), QPageLayout::Landscape);
}

} // namespace
