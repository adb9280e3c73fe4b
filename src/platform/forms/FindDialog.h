// The modeless Find and Replace dialogs: each button press raises its event at once, with the options
// rebuilt from the controls; the texts are the user's, in UTF-8, whatever the document's encoding.
#pragma once

#include "platform/core/EnumSet.h"

#include <QDialog>
#include <QPoint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace Ui {
class FindDialog;
class ReplaceDialog;
} // namespace Ui

enum TFindOption {
  frDown,
  frFindNext,
  frHideMatchCase,
  frHideWholeWord,
  frHideUpDown,
  frMatchCase,
  frDisableMatchCase,
  frDisableUpDown,
  frDisableWholeWord,
  frReplace,
  frReplaceAll,
  frWholeWord,
  frShowHelp,
};
using TFindOptions = TEnumSet<TFindOption>;

class TFindDialog : public QDialog {
  Q_OBJECT

public:
  explicit TFindDialog(QWidget* parent = nullptr);
  ~TFindDialog() override;

  // At most 255 characters, in UTF-8.
  std::string FindText() const;
  void SetFindText(std::string_view text);
  // The options of the last request, or as set; setting them also sets the controls.
  TFindOptions Options() const { return FOptions; }
  void SetOptions(TFindOptions options);

  // Shows the dialog where it was last closed, or brings it to the front when it is open already.
  void Execute();

signals:
  // Find Next was pressed.
  void OnFind();

protected:
  // The controls every search dialog has; Up and Down are null in a dialog without a direction choice.
  struct TControls {
    QLineEdit* FindText;
    QCheckBox* MatchCase;
    QCheckBox* WholeWord;
    QRadioButton* Up;
    QRadioButton* Down;
  };
  // For a dialog that builds its own form and then attaches its controls.
  TFindDialog(QWidget* parent, std::nullptr_t);
  void Attach(const TControls& controls);
  // Rebuilds the options from the controls and the button pressed, before the button's event is raised.
  void TakeOptions(TFindOption button);

  void hideEvent(QHideEvent* event) override;

private:
  std::unique_ptr<Ui::FindDialog> FUi;
  TControls FControls{};
  TFindOptions FOptions{frDown};
  std::optional<QPoint> FClosedAt;
};

class TReplaceDialog : public TFindDialog {
  Q_OBJECT

public:
  explicit TReplaceDialog(QWidget* parent = nullptr);
  ~TReplaceDialog() override;

  std::string ReplaceText() const;
  void SetReplaceText(std::string_view text);

signals:
  // Replace or Replace All was pressed; Options() says which.
  void OnReplace();

private:
  std::unique_ptr<Ui::ReplaceDialog> FReplaceUi;
};
