// Every modal question, message and file dialog the main window shows goes through this interface, so that
// tests can answer them with a script instead of a person.
#pragma once

#include "platform/core/Graphics.h"
#include "platform/core/Progress.h"
#include "platform/forms/PrintPreviewDialog.h"

#include <memory>
#include <optional>
#include <string>

class QPrinter;
class QString;
class QWidget;

enum class TModalAnswer { Yes, No, Cancel };
enum class TRecoveryAnswer { Recover, Discard, Cancel };

// What a file dialog starts with: the file name and the folder shown, and its filters, the first one chosen.
struct TFileDialogSetup {
  std::string FileName;
  std::string InitialDir;
  std::string Filter; // "Text Files|*.ini; *.txt|All files|*": each filter's name, then its patterns
};

class TDialogProvider {
public:
  virtual ~TDialogProvider() = default;

  // The confirmation question: Yes, No and Cancel, Yes the default; Escape and closing the box answer Cancel.
  virtual TModalAnswer AskYesNoCancel(QWidget* parent, const std::string& message) = 0;
  // A question whose Yes gives something up: Yes and No, No the default; Escape and closing the box answer
  // No. True for Yes.
  virtual bool AskYesNo(QWidget* parent, const std::string& message) = 0;
  // The offer of unsaved changes found after a crash: Recover (the default), Discard and Cancel; Escape and
  // closing the box answer Cancel.
  virtual TRecoveryAnswer AskRecover(QWidget* parent, const std::string& message) = 0;
  // The chosen file's full path, or nothing when the dialog was cancelled.
  virtual std::optional<std::string> OpenFileName(QWidget* parent, const TFileDialogSetup& setup) = 0;
  virtual std::optional<std::string> SaveFileName(QWidget* parent, const TFileDialogSetup& setup) = 0;
  // The printer setup dialog, showing `printer` and changing it as the user chooses. True when the user
  // accepted the choice; on Cancel `printer` may be changed all the same and must be thrown away.
  virtual bool PrinterSetup(QWidget* parent, QPrinter& printer) = 0;
  // The print preview of the pages `paintPages` paints on `printer`; its Print button runs `print`, and the
  // preview closes once that returns true.
  virtual void PrintPreview(QWidget* parent, QPrinter& printer, const TPagePainter& paintPages,
                            const TPreviewPrint& print) = 0;
  // The standard error box: error icon, OK, titled with the application title.
  virtual void ShowError(QWidget* parent, const std::string& message) = 0;
  // A plain message: no icon, OK, titled with the application title.
  virtual void ShowMessage(QWidget* parent, const std::string& message) = 0;
  // The colour dialog opened at `initial`; the chosen colour, or nothing when it was cancelled.
  virtual std::optional<TColor> SelectColor(QWidget* parent, TColor initial) = 0;
  // The Go to Line dialog, opened at line `current`: the 1-based line chosen, from 1 to `lineCount`, or
  // nothing when it was cancelled.
  virtual std::optional<int> AskLineNumber(QWidget* parent, int current, int lineCount) = 0;
  // How long work (`label` says what it does) shows its progress and is cancelled. Without one the work
  // shows nothing and runs to its end.
  virtual std::unique_ptr<TProgress> StartProgress(QWidget* parent, const QString& label) = 0;
};
