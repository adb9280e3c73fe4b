// How fast a big INI document prints to a PDF file, and the memory the job takes: the copy of the text, the
// layout and the PDF writer. Prints figures only.
#include "GeneratedIni.h"
#include "ProcessMemory.h"
#include "highlight/KorvexStyles.h"
#include "highlight/SynHighlighterIni.h"
#include "platform/editor/Printers.h"
#include "platform/editor/SynEdit.h"
#include "platform/editor/SynEditPrint.h"

#include <QApplication>
#include <QPrinter>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// 10 MiB of generated text.
constexpr size_t kDocumentBytes = size_t(10) << 20;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

int RunBenchmark() {
  // The process id keeps concurrent runs apart; the folder is removed before returning.
  const fs::path folder = fs::temp_directory_path() / ("korvex-print-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path document = folder / "big.ini";
  const fs::path pdf = folder / "big.pdf";
  // The temporary stream is flushed and closed at the end of this statement, before LoadFromFile
  // reads the file.
  std::ofstream(document, std::ios::binary) << MakeIniText(kDocumentBytes, '\n');

  TSynIniSyn highlighter;
  ApplyKorvexStyles(highlighter);
  TSynEdit editor;
  editor.SetHighlighter(&highlighter);
  editor.Lines().LoadFromFile(document.string());

  TPrinter printer;
  auto device = std::make_unique<QPrinter>(QPrinter::HighResolution);
  device->setOutputFormat(QPrinter::PdfFormat);
  device->setOutputFileName(QString::fromStdString(pdf.string()));
  device->setPageSize(QPageSize(QPageSize::A4));
  printer.Select(std::move(device));
  TSynEditPrint print(printer);

  // Resets the peak counter, so the VmHWM read below covers only the copy and the print.
  SettleMemory();
  const double residentBefore = ResidentMb("VmRSS");
  const auto copyStart = Clock::now();
  print.AssignEditor(editor);
  const double copySeconds = Seconds(copyStart);
  const auto printStart = Clock::now();
  print.PrintAll();
  const double printSeconds = Seconds(printStart);
  const double peak = ResidentMb("VmHWM");

  // Counting "/Type /Page\n" skips "/Type /Pages", because the newline must follow "Page"
  // directly.
  const int pages = [&] {
    // pdfinfo would do, but counting the page objects keeps the bench free of other tools.
    std::ifstream in(pdf, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    int count = 0;
    // Searching again from at + 1 counts each match once and always moves forward.
    for (size_t at = bytes.find("/Type /Page\n"); at != std::string::npos;
         at = bytes.find("/Type /Page\n", at + 1))
      ++count;
    return count;
  }();
  std::printf("Printing a %.1f MB INI file (%zu lines) to an A4 PDF\n",
              double(fs::file_size(document)) / (1 << 20), print.Lines().size());
  std::printf("  copy of the editor's lines:   %8.2f s\n", copySeconds);
  std::printf("  pages printed:                %8d in %.2f s, %.0f pages/s\n", pages, printSeconds,
              pages / printSeconds);
  std::printf("  PDF written:                  %8.1f MB\n", double(fs::file_size(pdf)) / (1 << 20));
  std::printf("  resident before the print:    %8.1f MB\n", residentBefore);
  std::printf("  peak during copy and print:   %8.1f MB (%.1f MB above)\n", peak, peak - residentBefore);
  editor.SetHighlighter(nullptr);
  fs::remove_all(folder);
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  // With no display, Qt is sent to its offscreen platform so QApplication can start on a headless
  // machine. A platform already set in QT_QPA_PLATFORM is kept.
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  try {
    return RunBenchmark();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "print-bench: %s\n", error.what());
    return 1;
  }
}
