// The dialogs as the user sees them: Qt's message boxes, file dialogs, printer dialog and colour dialog.
#pragma once

#include "platform/forms/DialogProvider.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>

#include <memory>

class TQtDialogProvider : public TDialogProvider {
public:
  TModalAnswer AskYesNoCancel(QWidget* parent, const std::string& message) override;
  bool AskYesNo(QWidget* parent, const std::string& message) override;
  TRecoveryAnswer AskRecover(QWidget* parent, const std::string& message) override;
  std::optional<std::string> OpenFileName(QWidget* parent, const TFileDialogSetup& setup) override;
  std::optional<std::string> SaveFileName(QWidget* parent, const TFileDialogSetup& setup) override;
  bool PrinterSetup(QWidget* parent, QPrinter& printer) override;
  void PrintPreview(QWidget* parent, QPrinter& printer, const TPagePainter& paintPages,
                    const TPreviewPrint& print) override;
  void ShowError(QWidget* parent, const std::string& message) override;
  void ShowMessage(QWidget* parent, const std::string& message) override;
  std::optional<TColor> SelectColor(QWidget* parent, TColor initial) override;
  std::optional<int> AskLineNumber(QWidget* parent, int current, int lineCount) override;
  std::unique_ptr<TProgress> StartProgress(QWidget* parent, const QString& label) override;
};

// The boxes and dialogs the provider shows, built apart from showing them so that their texts and settings
// can be checked without waiting for a person.
std::unique_ptr<QMessageBox> MakeQuestionBox(QWidget* parent, const std::string& message);
std::unique_ptr<QMessageBox> MakeYesNoBox(QWidget* parent, const std::string& message);
// Its buttons read "Recover", "Discard" and "Cancel".
std::unique_ptr<QMessageBox> MakeRecoverBox(QWidget* parent, const std::string& message);
std::unique_ptr<QMessageBox> MakeErrorBox(QWidget* parent, const std::string& message);
std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* parent, const TFileDialogSetup& setup,
                                            QFileDialog::AcceptMode mode);
std::unique_ptr<QInputDialog> MakeLineNumberDialog(QWidget* parent, int current, int lineCount);
std::unique_ptr<QPrintDialog> MakePrinterSetupDialog(QWidget* parent, QPrinter& printer);
