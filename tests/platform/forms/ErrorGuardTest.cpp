/*
 * Checks the error boundary used by forms. ErrorBoxText turns a message into the text of an error
 * box. RunGuarded runs a callable, shows any exception it throws through a dialog provider, and
 * returns whether it finished. The provider stub answers every question negatively and keeps only
 * the error texts, so both the wording and the order of the shown messages can be checked.
 */
#include "platform/forms/ErrorGuard.h"
#include "platform/core/FileStream.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace {

class TRecordingDialogs : public TDialogProvider {
public:
  TModalAnswer AskYesNoCancel(QWidget*, const std::string&) override { return TModalAnswer::Cancel; }
  bool AskYesNo(QWidget*, const std::string&) override { return false; }
  TRecoveryAnswer AskRecover(QWidget*, const std::string&) override { return TRecoveryAnswer::Cancel; }
  std::optional<std::string> OpenFileName(QWidget*, const TFileDialogSetup&) override { return {}; }
  std::optional<std::string> SaveFileName(QWidget*, const TFileDialogSetup&) override { return {}; }
  bool PrinterSetup(QWidget*, QPrinter&) override { return false; }
  void PrintPreview(QWidget*, QPrinter&, const TPagePainter&, const TPreviewPrint&) override {}
  // Only ShowError records anything, so Errors holds exactly the messages RunGuarded chose to
  // show.
  void ShowError(QWidget*, const std::string& message) override { Errors.push_back(message); }
  void ShowMessage(QWidget*, const std::string&) override {}
  std::optional<TColor> SelectColor(QWidget*, TColor) override { return {}; }
  std::optional<int> AskLineNumber(QWidget*, int, int) override { return {}; }
  std::unique_ptr<TProgress> StartProgress(QWidget*, const QString&) override { return nullptr; }

  std::vector<std::string> Errors;
};

TEST(ErrorBoxText, AddsAFullStopAfterCharactersThatSortAfterIt) {
  // A full stop is added when the last character's code is above '.'. '7' and letters get one; '"'
  // and ')', whose codes are below '.', and a message already ending in '.' do not. An empty
  // message stays empty.
  const std::pair<std::string, std::string> cases[] = {
      {"Stream write error", "Stream write error."},
      {"No Version Info Available.", "No Version Info Available."},
      {"Cannot open file \"/a b.ini\". No such file or directory",
       "Cannot open file \"/a b.ini\". No such file or directory."},
      {"ends in a quote \"", "ends in a quote \""},
      {"ends in a digit 7", "ends in a digit 7."},
      {"ends in a bracket)", "ends in a bracket)"},
      {"", ""},
  };
  for (const auto& [message, shown] : cases)
    EXPECT_EQ(ErrorBoxText(message), shown) << message;
}

TEST(RunGuarded, ShowsEveryKindOfErrorAndReportsTheFailure) {
  TRecordingDialogs dialogs;
  EXPECT_TRUE(RunGuarded(dialogs, nullptr, [] {}));
  // A library stream error, a standard exception and a thrown int each show one message. The int
  // carries no text, so the generic "Unknown error." appears for it.
  EXPECT_FALSE(RunGuarded(dialogs, nullptr, [] { throw EWriteError("Stream write error"); }));
  EXPECT_FALSE(RunGuarded(dialogs, nullptr, [] { throw std::runtime_error("std failure"); }));
  EXPECT_FALSE(RunGuarded(dialogs, nullptr, [] { throw 42; }));
  EXPECT_EQ(dialogs.Errors,
            (std::vector<std::string>{"Stream write error.", "std failure.", "Unknown error."}));
}

} // namespace
