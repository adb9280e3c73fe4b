/*
 * Helpers for the print tests: text with numbered keys, and poppler's tools run on a printed PDF
 * with their output parsed. RunTool is the single way the tools are started. PdfPages parses
 * pdftotext -bbox output with one regular expression, and PdfWordTexts flattens its pages.
 * PdfFonts and PdfInfo read the text tables of pdffonts and pdfinfo, and PdfPageImage renders one
 * page into a temporary folder.
 */
#include "PdfTools.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString FromPath(const std::string& path) {
  return QString::fromStdString(path);
}

// "&amp;" is replaced last, so "&amp;lt;" becomes the text "&lt;" and not "<".
std::string Unescaped(QString text) {
  text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&apos;", "'");
  text.replace("&amp;", "&");
  return text.toStdString();
}

} // namespace

// Only sets where output goes; the PDF is written when something is printed on `printer`.
void PrintToPdf(QPrinter& printer, const std::string& path) {
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(FromPath(path));
}

// NumberedLines(2) gives "key1001=1\nkey1002=2\n".
std::string NumberedLines(int count) {
  std::string text;
  for (const std::string& word : NumberedWords(count))
    text += word + "\n";
  return text;
}

std::vector<std::string> NumberedWords(int count) {
  std::vector<std::string> words;
  for (int index = 1; index <= count; ++index)
    words.push_back("key" + std::to_string(1000 + index) + "=" + std::to_string(index));
  return words;
}

std::string RunTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  // The channels stay separate, so standard error appears only in the failure message. ADD_FAILURE
  // does not stop the test, and callers carry on with an empty result.
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    ADD_FAILURE() << program.toStdString() << " " << arguments.join(' ').toStdString()
                  << " failed: " << process.readAllStandardError().toStdString();
    return {};
  }
  return process.readAllStandardOutput().toStdString();
}

std::vector<TPdfPage> PdfPages(const std::string& path) {
  const QString html = QString::fromStdString(RunTool("pdftotext", {"-bbox", FromPath(path), "-"}));
  // Built once. It matches either a page tag (groups 1 and 2) or a word tag (groups 3 to 7), in
  // document order; the text of a word is still entity-escaped.
  static const QRegularExpression tag(
      R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  std::vector<TPdfPage> pages;
  for (const QRegularExpressionMatch& match : tag.globalMatch(html)) {
    // Group 1 is non-empty only when the page alternative matched.
    if (!match.captured(1).isEmpty()) {
      pages.push_back({match.captured(1).toDouble(), match.captured(2).toDouble(), {}});
    } else if (!pages.empty()) {
      pages.back().Words.push_back({Unescaped(match.captured(7)), match.captured(3).toDouble(),
                                    match.captured(4).toDouble(), match.captured(5).toDouble(),
                                    match.captured(6).toDouble()});
    }
  }
  return pages;
}

std::vector<std::string> PdfWordTexts(const std::string& path) {
  std::vector<std::string> texts;
  for (const TPdfPage& page : PdfPages(path)) {
    for (const TPdfWord& word : page.Words)
      texts.push_back(word.Text);
  }
  return texts;
}

std::vector<std::string> PdfFonts(const std::string& path) {
  const QStringList lines = QString::fromStdString(RunTool("pdffonts", {FromPath(path)})).split('\n');
  std::vector<std::string> fonts;
  // Two heading lines, then one font a line, its name first.
  for (qsizetype index = 2; index < lines.size(); ++index) {
    const QString name = lines[index].section(' ', 0, 0, QString::SectionSkipEmpty);
    if (!name.isEmpty())
      fonts.push_back(name.section('+', -1).toStdString());
  }
  return fonts;
}

// Takes the first line that starts with "FIELD:". "Pages:          3" gives "3"; the result is
// empty when no line matches or the tool fails.
std::string PdfInfo(const std::string& path, const std::string& field) {
  const QStringList lines = QString::fromStdString(RunTool("pdfinfo", {FromPath(path)})).split('\n');
  const QString prefix = QString::fromStdString(field) + ":";
  for (const QString& line : lines) {
    if (line.startsWith(prefix))
      return line.mid(prefix.size()).trimmed().toStdString();
  }
  return {};
}

QImage PdfPageImage(const std::string& path, int page, int dpi) {
  QTemporaryDir folder;
  const QString base = folder.filePath("page");
  // With -singlefile the image is written to base + ".png", with no page number in the name.
  RunTool("pdftoppm", {"-png", "-singlefile", "-r", QString::number(dpi), "-f", QString::number(page), "-l",
                       QString::number(page), FromPath(path), base});
  // Loaded before `folder` goes out of scope and QTemporaryDir removes it; the image is null when
  // the tool failed.
  return QImage(base + ".png");
}
