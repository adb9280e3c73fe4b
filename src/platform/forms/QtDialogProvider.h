// The dialogs as the user sees them: Qt's message boxes and file dialogs.
#pragma once

#include "platform/forms/DialogProvider.h"

class TQtDialogProvider : public TDialogProvider {
public:
  TModalAnswer AskYesNoCancel(QWidget* parent, const std::string& message) override;
  std::optional<std::string> OpenFileName(QWidget* parent, const TFileDialogSetup& setup) override;
  std::optional<std::string> SaveFileName(QWidget* parent, const TFileDialogSetup& setup) override;
  void ShowError(QWidget* parent, const std::string& message) override;
};
