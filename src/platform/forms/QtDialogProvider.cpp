/*
 * Implements the dialog provider with Qt's own boxes and dialogs. Each question is built by a
 * Make... function that fixes its buttons, default and escape. The provider method then runs it
 * modally and maps Qt's result to the provider's answer types. Messages and file names go through
 * FileNameText, so bytes that are not valid UTF-8 still show, and chosen paths come back as bytes.
 * Progress is handed to TProgressDialog.
 */
#include "platform/forms/QtDialogProvider.h"

#include "platform/forms/Application.h"
#include "platform/forms/FileNameText.h"
#include "platform/forms/ProgressDialog.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>

namespace {

// "Text Files|*.ini; *.txt|All files|*" becomes Qt's "Text Files (*.ini *.txt);;All files (*)": name and
// patterns in turn, each pair one filter.
QString QtFilter(const std::string& filter) {
  // An odd last part, a name without patterns, is dropped by the loop; a filter with no bar at all
  // is passed on whole.
  const QStringList parts = FileNameToText(filter).split('|');
  if (parts.size() < 2)
    return parts.first();
  QStringList filters;
  for (qsizetype index = 0; index + 1 < parts.size(); index += 2) {
    QString patterns = parts[index + 1];
    // Semicolons become spaces and simplified() folds the gaps, so "*.ini; *.txt" becomes "*.ini
    // *.txt" inside the parentheses.
    patterns.replace(';', ' ');
    filters << parts[index] + " (" + patterns.simplified() + ")";
  }
  return filters.join(";;");
}

QString StartPath(const TFileDialogSetup& setup) {
  // A given file name wins over the folder; the folder is used only when the name is empty.
  return FileNameToText(setup.FileName.empty() ? setup.InitialDir : setup.FileName);
}

std::optional<std::string> ChosenPath(QFileDialog& dialog) {
  // Cancel and an accepted dialog that selected nothing both give no path; otherwise only the
  // first selected file counts.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return std::nullopt;
  return TextToFileName(dialog.selectedFiles().first());
}

} // namespace

std::unique_ptr<QMessageBox> MakeQuestionBox(QWidget* parent, const std::string& message) {
  // The message goes through FileNameToText because messages quote file names, and their invalid
  // bytes then show as replacement characters.
  auto box = std::make_unique<QMessageBox>(QMessageBox::Question, ApplicationTitle(), FileNameToText(message),
                                           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
  box->setDefaultButton(QMessageBox::Yes);
  box->setEscapeButton(QMessageBox::Cancel);
  return box;
}

std::unique_ptr<QMessageBox> MakeYesNoBox(QWidget* parent, const std::string& message) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Question, ApplicationTitle(), FileNameToText(message),
                                           QMessageBox::Yes | QMessageBox::No, parent);
  // Yes gives something up (the user's typing, a file's content, characters of the text): a hasty Enter
  // must not.
  box->setDefaultButton(QMessageBox::No);
  box->setEscapeButton(QMessageBox::No);
  return box;
}

std::unique_ptr<QMessageBox> MakeRecoverBox(QWidget* parent, const std::string& message) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Question, ApplicationTitle(), FileNameToText(message),
                                           QMessageBox::NoButton, parent);
  // Recover and Discard are custom buttons, told apart after exec by their roles; Cancel is the
  // escape button, so Escape and the close box click it.
  box->setDefaultButton(box->addButton("Recover", QMessageBox::AcceptRole));
  box->addButton("Discard", QMessageBox::DestructiveRole);
  box->setEscapeButton(box->addButton(QMessageBox::Cancel));
  return box;
}

std::unique_ptr<QMessageBox> MakeErrorBox(QWidget* parent, const std::string& message) {
  return std::make_unique<QMessageBox>(QMessageBox::Critical, ApplicationTitle(), FileNameToText(message),
                                       QMessageBox::Ok, parent);
}

std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* parent, const TFileDialogSetup& setup,
                                            QFileDialog::AcceptMode mode) {
  auto dialog = std::make_unique<QFileDialog>(parent, QString(), StartPath(setup), QtFilter(setup.Filter));
  dialog->setAcceptMode(mode);
  // A name that does not exist is accepted in Open too: it becomes the document's name, for a later Save.
  dialog->setFileMode(QFileDialog::AnyFile);
  // The question before replacing an existing file is the document's own, asked once the name is chosen.
  dialog->setOption(QFileDialog::DontConfirmOverwrite);
  return dialog;
}

std::unique_ptr<QInputDialog> MakeLineNumberDialog(QWidget* parent, int current, int lineCount) {
  auto dialog = std::make_unique<QInputDialog>(parent);
  dialog->setWindowTitle("Go to Line");
  dialog->setLabelText(QString("Line number (1 - %1):").arg(lineCount));
  // A number box bounded by the line count: the dialog itself refuses any other input.
  dialog->setInputMode(QInputDialog::IntInput);
  // The range is set before the value, so the starting line is held within 1 to lineCount.
  dialog->setIntRange(1, lineCount);
  dialog->setIntValue(current);
  return dialog;
}

TModalAnswer TQtDialogProvider::AskYesNoCancel(QWidget* parent, const std::string& message) {
  // Escape and the close box give Cancel's code; anything other than Yes or No also answers
  // Cancel.
  switch (MakeQuestionBox(parent, message)->exec()) {
  case QMessageBox::Yes:
    return TModalAnswer::Yes;
  case QMessageBox::No:
    return TModalAnswer::No;
  default:
    return TModalAnswer::Cancel;
  }
}

bool TQtDialogProvider::AskYesNo(QWidget* parent, const std::string& message) {
  return MakeYesNoBox(parent, message)->exec() == QMessageBox::Yes;
}

TRecoveryAnswer TQtDialogProvider::AskRecover(QWidget* parent, const std::string& message) {
  const std::unique_ptr<QMessageBox> box = MakeRecoverBox(parent, message);
  box->exec();
  // The answer is read from the role of the button clicked rather than from exec's result; the
  // Cancel button's role, or any other, answers Cancel.
  switch (box->buttonRole(box->clickedButton())) {
  case QMessageBox::AcceptRole:
    return TRecoveryAnswer::Recover;
  case QMessageBox::DestructiveRole:
    return TRecoveryAnswer::Discard;
  default:
    return TRecoveryAnswer::Cancel;
  }
}

std::optional<std::string> TQtDialogProvider::OpenFileName(QWidget* parent, const TFileDialogSetup& setup) {
  return ChosenPath(*MakeFileDialog(parent, setup, QFileDialog::AcceptOpen));
}

std::optional<std::string> TQtDialogProvider::SaveFileName(QWidget* parent, const TFileDialogSetup& setup) {
  return ChosenPath(*MakeFileDialog(parent, setup, QFileDialog::AcceptSave));
}

bool TQtDialogProvider::PrinterSetup(QWidget* parent, QPrinter& printer) {
  return MakePrinterSetupDialog(parent, printer)->exec() == QDialog::Accepted;
}

void TQtDialogProvider::PrintPreview(QWidget* parent, QPrinter& printer, const TPagePainter& paintPages,
                                     const TPreviewPrint& print) {
  // The preview runs modally on the stack, and the printer reference outlives it as the dialog
  // requires.
  TPrintPreviewDialog(printer, paintPages, print, parent).exec();
}

void TQtDialogProvider::ShowError(QWidget* parent, const std::string& message) {
  // Errors and plain messages both take the application title; only the icon differs.
  MakeErrorBox(parent, message)->exec();
}

void TQtDialogProvider::ShowMessage(QWidget* parent, const std::string& message) {
  QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), FileNameToText(message), QMessageBox::Ok, parent);
  box.exec();
}

std::optional<TColor> TQtDialogProvider::SelectColor(QWidget* parent, TColor initial) {
  // The dialog starts at a colour the user chose before, always a fixed one.
  const QColor start(ColorRed(initial), ColorGreen(initial), ColorBlue(initial));
  // getColor returns an invalid colour when the user cancels, which becomes no answer.
  const QColor chosen = QColorDialog::getColor(start, parent);
  if (!chosen.isValid())
    return std::nullopt;
  // QColor channels run from 0 to 255, so the casts to uint8_t lose nothing.
  return RgbColor(static_cast<uint8_t>(chosen.red()), static_cast<uint8_t>(chosen.green()),
                  static_cast<uint8_t>(chosen.blue()));
}

std::optional<int> TQtDialogProvider::AskLineNumber(QWidget* parent, int current, int lineCount) {
  const std::unique_ptr<QInputDialog> dialog = MakeLineNumberDialog(parent, current, lineCount);
  if (dialog->exec() != QDialog::Accepted)
    return std::nullopt;
  // The spin box keeps the value within 1 to lineCount, so no further check is needed.
  return dialog->intValue();
}

std::unique_ptr<TProgress> TQtDialogProvider::StartProgress(QWidget* parent, const QString& label) {
  return std::make_unique<TProgressDialog>(parent, label);
}

std::unique_ptr<QPrintDialog> MakePrinterSetupDialog(QWidget* parent, QPrinter& printer) {
  auto dialog = std::make_unique<QPrintDialog>(&printer, parent);
  dialog->setWindowTitle("Print Setup");
  // The printer and its settings only: every print is of the whole document.
  dialog->setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
  // Confirming the set-up prints nothing, so its button must not say it does.
  for (QDialogButtonBox* buttons : dialog->findChildren<QDialogButtonBox*>()) {
    // Every button box found is searched for its Ok button, whatever text the platform gave it.
    if (QPushButton* confirm = buttons->button(QDialogButtonBox::Ok))
      confirm->setText("OK");
  }
  return dialog;
}
