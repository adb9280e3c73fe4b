// The dialogs of the window-side tests: every question and dialog answered by the test's script, none shown.
#pragma once

#include "platform/forms/DialogProvider.h"

#include <cstdint>
#include <functional>
#include <gmock/gmock.h>

class TScriptedDialogs : public TDialogProvider {
public:
  MOCK_METHOD(TModalAnswer, AskYesNoCancel, (QWidget*, const std::string&), (override));
  MOCK_METHOD(bool, AskYesNo, (QWidget*, const std::string&), (override));
  MOCK_METHOD(TRecoveryAnswer, AskRecover, (QWidget*, const std::string&), (override));
  MOCK_METHOD(std::optional<std::string>, OpenFileName, (QWidget*, const TFileDialogSetup&), (override));
  MOCK_METHOD(std::optional<std::string>, SaveFileName, (QWidget*, const TFileDialogSetup&), (override));
  MOCK_METHOD(bool, PrinterSetup, (QWidget*, QPrinter&), (override));
  MOCK_METHOD(void, PrintPreview, (QWidget*, QPrinter&, const TPagePainter&, const TPreviewPrint&),
              (override));
  MOCK_METHOD(void, ShowError, (QWidget*, const std::string&), (override));
  MOCK_METHOD(void, ShowMessage, (QWidget*, const std::string&), (override));
  MOCK_METHOD(std::optional<TColor>, SelectColor, (QWidget*, TColor), (override));
  MOCK_METHOD(std::optional<int>, AskLineNumber, (QWidget*, int, int), (override));

  // Long work runs to its end, unless the test has the user cancel it at its first step (every work, or those
  // after the first WorksBeforeCancel), or `OnStep` (when set) answers false at one of its steps.
  std::unique_ptr<TProgress> StartProgress(QWidget*, const QString&) override {
    const bool cancel = CancelWork || WorksBeforeCancel == 0;
    if (WorksBeforeCancel > 0)
      --WorksBeforeCancel;
    return std::make_unique<TScriptedProgress>(cancel, OnStep);
  }
  bool CancelWork = false;
  int WorksBeforeCancel = -1;
  std::function<bool(std::uint64_t done, std::uint64_t total)> OnStep;

private:
  class TScriptedProgress : public TProgress {
  public:
    TScriptedProgress(bool cancel, std::function<bool(std::uint64_t, std::uint64_t)> onStep)
        : FCancel(cancel), FOnStep(std::move(onStep)) {}
    bool Step(std::uint64_t done, std::uint64_t total) override {
      return !FCancel && (!FOnStep || FOnStep(done, total));
    }

  private:
    bool FCancel;
    std::function<bool(std::uint64_t, std::uint64_t)> FOnStep;
  };
};
