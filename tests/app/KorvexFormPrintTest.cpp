// Print and Print Setup as a user meets them: printing to PDF files chosen through a scripted printer setup,
// one job at a time, no printer at all, and Ctrl+P through a print server of the test's own.
#include "FormTest.h"
#include "PdfTools.h"
#include "PrivatePrintServer.h"
#include "platform/editor/SynEdit.h"

#include <QAction>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#endif
#endif

namespace fs = std::filesystem;
using testing::_;
using testing::Contains;
using testing::ElementsAreArray;
using testing::Invoke;

namespace {

// Allocations made while it lives are not reported as leaks by the leak checker, when there is one.
struct TKnownLeaks {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
  __lsan::ScopedDisabler Disabler;
#endif
#endif
};

// The scripted printer setup: picks a PDF file as the printer, then answers OK or Cancel.
auto ChoosePdf(const std::string& path, bool accept) {
  return Invoke([path, accept](QWidget*, QPrinter& printer) {
    PrintToPdf(printer, path);
    return accept;
  });
}

// The print system's library settles on its print server the first time a process asks for a printer and
// keeps it, so a case that prints through a server of its own, or must find none, runs alone in a fresh
// process of this program whose CUPS_SERVER names that server: neither the machine's queues nor what ran
// before it here can give it another.
constexpr const char* kOwnProcess = "KORVEX_TEST_OWN_PROCESS";
// The folder of the print server the parent started for the case, when it started one.
constexpr const char* kPrintServerFolder = "KORVEX_TEST_PRINT_SERVER";
constexpr int kOwnProcessMs = 180000;

// True in that fresh process.
bool InOwnProcess() {
  return qEnvironmentVariableIsSet(kOwnProcess);
}

std::string PrintServerFolder() {
  return qEnvironmentVariable(kPrintServerFolder).toStdString();
}

// Runs the current test in that fresh process, pointed at `socket`, and takes on its outcome.
void RunInOwnProcess(const std::string& socket, const std::string& serverFolder = {}) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(kOwnProcess, "1");
  environment.insert(kPrintServerFolder, QString::fromStdString(serverFolder));
  environment.insert("CUPS_SERVER", QString::fromStdString(socket));
  // Nor a default printer named by the user's environment.
  environment.remove("PRINTER");
  environment.remove("LPDEST");
  const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(QCoreApplication::applicationFilePath(),
                {QString("--gtest_filter=%1.%2").arg(test.test_suite_name(), test.name())});
  const bool finished = process.waitForFinished(kOwnProcessMs);
  const std::string output = process.readAll().toStdString();
  if (output.find("[  SKIPPED ] 1 test") != std::string::npos)
    GTEST_SKIP() << output;
  EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
              output.find("[  PASSED  ] 1 test.") != std::string::npos)
      << output;
}

// Starts a print server of the case's own with `queues`, the first the default printer, and runs the case in
// its fresh process against it. False in the parent, which is then done.
bool WithPrivatePrintServer(const std::string& folder, const std::vector<std::string>& queues) {
  if (InOwnProcess())
    return true;
  const TPrivatePrintServer server(folder, queues);
  if (server.Failure())
    [&] { GTEST_SKIP() << *server.Failure(); }();
  else
    RunInOwnProcess(server.Socket(), folder);
  return false;
}

class KorvexFormPrint : public TFormTest {
public:
  // The window with `text` as its document.
  TKorvexForm& MakeForm(const std::string& text) {
    const std::string path = PathOf("doc.ini");
    std::ofstream(path, std::ios::binary) << text;
    return TFormTest::MakeForm({QString::fromStdString(path)});
  }
};

TEST_F(KorvexFormPrint, PrintSetupChoosesThePrinterOfLaterPrintsAndCancelChangesNothing) {
  MakeForm("[first]\nkey=1\n");
  EXPECT_CALL(*FDialogs, PrinterSetup(_, _)).WillOnce(ChoosePdf(PathOf("a.pdf"), true));
  Trigger("FilePrintSetup1");
  Trigger("FilePrint1");
  EXPECT_THAT(PdfWordTexts(PathOf("a.pdf")), ElementsAreArray({"[first]", "key=1"}));

  EXPECT_CALL(*FDialogs, PrinterSetup(_, _))
      .WillOnce(Invoke([&](QWidget*, QPrinter& printer) {
        EXPECT_EQ(printer.outputFileName().toStdString(), PathOf("a.pdf"))
            << "the dialog shows the current printer";
        PrintToPdf(printer, PathOf("b.pdf"));
        return false;
      }))
      .WillOnce(ChoosePdf(PathOf("b.pdf"), true));
  Trigger("FilePrintSetup1");
  fs::remove(PathOf("a.pdf"));
  Trigger("FilePrint1");
  EXPECT_TRUE(fs::exists(PathOf("a.pdf"))) << "Cancel kept the printer";
  EXPECT_FALSE(fs::exists(PathOf("b.pdf")));

  Trigger("FilePrintSetup1");
  Trigger("FilePrint1");
  EXPECT_THAT(PdfWordTexts(PathOf("b.pdf")), ElementsAreArray({"[first]", "key=1"}));
}

TEST_F(KorvexFormPrint, PrintOrPrintSetupWhileAJobRunsIsRefusedAndTheJobCompletes) {
  TKorvexForm& form = MakeForm(NumberedLines(200));
  form.show();
  EXPECT_CALL(*FDialogs, PrinterSetup(_, _))
      .WillOnce(ChoosePdf(PathOf("a.pdf"), true))
      .WillOnce(ChoosePdf(PathOf("b.pdf"), true));
  Trigger("FilePrintSetup1");
  EXPECT_CALL(*FDialogs, ShowError(_, "Printing in progress.")).Times(2);
  bool triedDuringTheJob = false;
  QTimer::singleShot(0, [&] {
    QTest::keyClicks(&form.Editor(), "typed=meanwhile");
    Trigger("FilePrint1");
    Trigger("FilePrintSetup1");
    EXPECT_FALSE(form.close()) << "the window stays while its job runs";
    triedDuringTheJob = true;
  });
  Trigger("FilePrint1");
  EXPECT_TRUE(triedDuringTheJob);
  EXPECT_TRUE(form.isVisible());
  EXPECT_THAT(PdfWordTexts(PathOf("a.pdf")), ElementsAreArray(NumberedWords(200)));
  EXPECT_FALSE(fs::exists(PathOf("b.pdf")));

  fs::remove(PathOf("a.pdf"));
  Trigger("FilePrint1");
  EXPECT_THAT(PdfWordTexts(PathOf("a.pdf")), Contains("typed=meanwhilekey1001=1"))
      << "the next print takes the edits, on the same printer";
}

TEST_F(KorvexFormPrint, CancelledPrintLeavesNoFileAndTheNextPrintIsWhole) {
  MakeForm(NumberedLines(200));
  EXPECT_CALL(*FDialogs, PrinterSetup(_, _)).WillOnce(ChoosePdf(PathOf("a.pdf"), true));
  Trigger("FilePrintSetup1");
  // The user cancels after the first page; no error box comes (the dialogs are strict).
  FDialogs->CancelWork = true;
  Trigger("FilePrint1");
  EXPECT_FALSE(fs::exists(PathOf("a.pdf"))) << "nothing of the cancelled job is left";

  FDialogs->CancelWork = false;
  Trigger("FilePrint1");
  EXPECT_THAT(PdfWordTexts(PathOf("a.pdf")), ElementsAreArray(NumberedWords(200)))
      << "the next print works, on the same printer";
}

// The preview's pages are Print's pages: as many, and each the same picture, on a printer set up landscape.
TEST_F(KorvexFormPrint, PreviewShowsThePagesPrintPrintsAndPrintsThemTheNormalWay) {
  MakeForm(NumberedLines(150) + "[long]\nwide=" + std::string(300, 'w') + "\n");
  EXPECT_CALL(*FDialogs, PrinterSetup(_, _)).WillOnce(Invoke([&](QWidget*, QPrinter& printer) {
    PrintToPdf(printer, PathOf("printed.pdf"));
    printer.setPageOrientation(QPageLayout::Landscape);
    return true;
  }));
  Trigger("FilePrintSetup1");
  int shownPages = 0;
  EXPECT_CALL(*FDialogs, PrintPreview(_, _, _, _))
      .WillOnce(Invoke([&](QWidget* parent, QPrinter& printer, const TPagePainter& paintPages,
                           const TPreviewPrint& print) {
        TPrintPreviewDialog dialog(
            printer, paintPages, [] { return false; }, parent);
        dialog.show();
        dialog.Preview().updatePreview();
        shownPages = dialog.Preview().pageCount();
        EXPECT_FALSE(fs::exists(PathOf("printed.pdf"))) << "the preview prints nothing";
        // The same painting, kept in a file of the test's to compare.
        PrintToPdf(printer, PathOf("preview.pdf"));
        paintPages(printer);
        EXPECT_TRUE(print());
      }));
  Trigger("FilePrintPreview1");

  const std::string pages = PdfInfo(PathOf("printed.pdf"), "Pages");
  EXPECT_GT(std::stoi(pages), 2);
  EXPECT_EQ(std::to_string(shownPages), pages);
  ASSERT_EQ(PdfInfo(PathOf("preview.pdf"), "Pages"), pages);
  for (int page = 1; page <= shownPages; ++page) {
    const QImage printed = PdfPageImage(PathOf("printed.pdf"), page, 40);
    EXPECT_GT(printed.width(), printed.height()) << "landscape";
    EXPECT_EQ(PdfPageImage(PathOf("preview.pdf"), page, 40), printed) << "page " << page;
  }
}

TEST_F(KorvexFormPrint, PrintFromThePreviewShowsPrintsErrorsAndKeepsThePreview) {
  MakeForm("k=v\n");
  EXPECT_CALL(*FDialogs, PrinterSetup(_, _)).WillOnce(ChoosePdf(PathOf("missing/a.pdf"), true));
  Trigger("FilePrintSetup1");
  EXPECT_CALL(*FDialogs, PrintPreview(_, _, _, _))
      .WillOnce(Invoke([](QWidget*, QPrinter&, const TPagePainter&, const TPreviewPrint& print) {
        EXPECT_FALSE(print()) << "the preview stays open";
      }));
  EXPECT_CALL(*FDialogs, ShowError(_, "The printer could not start the job."));
  Trigger("FilePrintPreview1");
}

TEST_F(KorvexFormPrint, NoPrinterShowsTheErrorAndTheProgramGoesOn) {
  if (!InOwnProcess()) {
    RunInOwnProcess(PathOf("no-scheduler.sock"));
    return;
  }
  if (!QPrinterInfo::availablePrinterNames().isEmpty())
    GTEST_SKIP() << "a printer was found without a print server, on the network";
  TKorvexForm& form = MakeForm("k=v\n");
  EXPECT_CALL(*FDialogs, ShowError(_, "There is no default printer currently selected."));
  Trigger("FilePrint1");
  QTest::keyClicks(&form.Editor(), "x");
  EXPECT_EQ(std::string(form.Editor().TextBytes()), "xk=v\n");
}

// The whole way a user prints: Ctrl+P in the window, a job in the print system, a PDF from its printer.
TEST_F(KorvexFormPrint, CtrlPPrintsThroughThePrintSystemAndPrintSetupChoosesAnotherPrinter) {
  const std::string first = "korvexpdf";
  const std::string second = "korvexpdfb";
  if (!WithPrivatePrintServer(PathOf("print-server"), {first, second}))
    return;
  const std::string server = PrintServerFolder();

  TKorvexForm& form = MakeForm("; the settings\n[section]\n" + NumberedLines(120));
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  form.Editor().setFocus();
  QTest::keyClick(&form.Editor(), Qt::Key_P, Qt::ControlModifier);

  const std::vector<std::string> printed = FinishedPdfs(server, first);
  ASSERT_EQ(printed.size(), 1u);
  std::vector<std::string> expected{";", "the", "settings", "[section]"};
  for (const std::string& word : NumberedWords(120))
    expected.push_back(word);
  EXPECT_THAT(PdfWordTexts(printed[0]), ElementsAreArray(expected));
  EXPECT_GE(std::stoi(PdfInfo(printed[0], "Pages")), 2);
  EXPECT_THAT(PdfFonts(printed[0]), Contains(testing::HasSubstr("Italic")));
  const std::vector<TPdfPage> pages = PdfPages(printed[0]);
  ASSERT_FALSE(pages.empty());
  ASSERT_FALSE(pages[0].Words.empty());
  // The print system's filters rewrite the fonts, and their boxes with them, by a fraction of a millimetre.
  EXPECT_NEAR(pages[0].Words[0].XMin, 25 * kPointsPerMm, 1.5);
  EXPECT_NEAR(pages[0].Words[0].YMin, 25 * kPointsPerMm, 1.5);

  EXPECT_CALL(*FDialogs, PrinterSetup(_, _)).WillOnce(Invoke([&](QWidget*, QPrinter& printer) {
    EXPECT_EQ(printer.printerName().toStdString(), first) << "the default printer is the current one";
    printer.setPrinterName(QString::fromStdString(second));
    return true;
  }));
  Trigger("FilePrintSetup1");
  QTest::keyClick(&form.Editor(), Qt::Key_P, Qt::ControlModifier);
  const std::vector<std::string> chosen = FinishedPdfs(server, second);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_THAT(PdfWordTexts(chosen[0]), ElementsAreArray(expected));
  EXPECT_EQ(FinishedPdfs(server, first).size(), 1u) << "nothing more on the first printer";
}

// A cancelled job is never handed to the print system: only the job printed after it arrives, whole.
TEST_F(KorvexFormPrint, CancelledJobNeverReachesThePrintSystem) {
  // The aborted job's engine keeps its spool file open to the end (see TPrintJob::Abort).
  [[maybe_unused]] const TKnownLeaks engineSpoolFile;
  const std::string queue = "korvexpdf";
  if (!WithPrivatePrintServer(PathOf("print-server"), {queue}))
    return;
  MakeForm(NumberedLines(200));
  EXPECT_CALL(*FDialogs, PrinterSetup(_, _)).WillOnce(Invoke([&](QWidget*, QPrinter& printer) {
    printer.setPrinterName(QString::fromStdString(queue));
    return true;
  }));
  Trigger("FilePrintSetup1");
  FDialogs->CancelWork = true;
  Trigger("FilePrint1");
  FDialogs->CancelWork = false;
  Trigger("FilePrint1");
  const std::vector<std::string> printed = FinishedPdfs(PrintServerFolder(), queue);
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_THAT(PdfWordTexts(printed[0]), ElementsAreArray(NumberedWords(200)));
}

} // namespace
