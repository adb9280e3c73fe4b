// The two search dialogs on their .ui forms. Each request rebuilds the options from the controls, so what the
// handler reads is what the user sees at the moment of the press.
#include "platform/forms/FindDialog.h"

#include "ui_FindDialog.h"
#include "ui_ReplaceDialog.h"

namespace {

// QLineEdit text as UTF-8 bytes, since QString::toStdString encodes in UTF-8.
std::string Utf8Text(const QLineEdit* edit) {
  return edit->text().toStdString();
}

void SetUtf8Text(QLineEdit* edit, std::string_view text) {
  // Text longer than the edit's maximum length is cut to it, so the control never holds more than
  // the user could have typed.
  edit->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).left(edit->maxLength()));
}

} // namespace

// Delegates to the bare constructor first, so the form is built on an already constructed QDialog
// and Attach runs with the default options.
TFindDialog::TFindDialog(QWidget* parent) : TFindDialog(parent, nullptr) {
  FUi = std::make_unique<Ui::FindDialog>();
  FUi->setupUi(this);
  Attach({FUi->FindTextEdit, FUi->MatchCaseCheck, FUi->WholeWordCheck, FUi->UpRadio, FUi->DownRadio});
  connect(FUi->FindNextButton, &QPushButton::clicked, this, [this] {
    TakeOptions(frFindNext);
    emit OnFind();
  });
  connect(FUi->CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

TFindDialog::TFindDialog(QWidget* parent, std::nullptr_t) : QDialog(parent) {
  setModal(false);
}

TFindDialog::~TFindDialog() = default;

// The fixed size comes from the size hint once the form is in place, and the stored options are
// then pushed into the new controls.
void TFindDialog::Attach(const TControls& controls) {
  FControls = controls;
  setFixedSize(sizeHint());
  SetOptions(FOptions);
}

std::string TFindDialog::FindText() const {
  return Utf8Text(FControls.FindText);
}

void TFindDialog::SetFindText(std::string_view text) {
  SetUtf8Text(FControls.FindText, text);
}

void TFindDialog::SetOptions(TFindOptions options) {
  FOptions = options;
  FControls.MatchCase->setChecked(options.Contains(frMatchCase));
  FControls.WholeWord->setChecked(options.Contains(frWholeWord));
  if (FControls.Down != nullptr)
    (options.Contains(frDown) ? FControls.Down : FControls.Up)->setChecked(true);
}

void TFindDialog::TakeOptions(TFindOption button) {
  // Exactly one of the three button flags is left set: pressing Replace on options holding
  // frFindNext and frMatchCase, with Match Case now unchecked, gives frReplace with frDown kept as
  // it was.
  FOptions.Exclude(frFindNext).Exclude(frReplace).Exclude(frReplaceAll).Include(button);
  FOptions.Set(frMatchCase, FControls.MatchCase->isChecked());
  FOptions.Set(frWholeWord, FControls.WholeWord->isChecked());
  // Without a direction choice the direction stays as the options give it.
  if (FControls.Down != nullptr)
    FOptions.Set(frDown, FControls.Down->isChecked());
}

void TFindDialog::Execute() {
  // The position saved by hideEvent is reused only when the dialog is reopened; a dialog that is
  // already open keeps its place.
  if (!isVisible()) {
    if (FClosedAt)
      move(*FClosedAt);
    show();
  }
  raise();
  activateWindow();
}

void TFindDialog::hideEvent(QHideEvent* event) {
  FClosedAt = pos();
  QDialog::hideEvent(event);
}

TReplaceDialog::TReplaceDialog(QWidget* parent)
    : TFindDialog(parent, nullptr), FReplaceUi(std::make_unique<Ui::ReplaceDialog>()) {
  FReplaceUi->setupUi(this);
  Attach(
      {FReplaceUi->FindTextEdit, FReplaceUi->MatchCaseCheck, FReplaceUi->WholeWordCheck, nullptr, nullptr});
  connect(FReplaceUi->FindNextButton, &QPushButton::clicked, this, [this] {
    TakeOptions(frFindNext);
    emit OnFind();
  });
  // Replace and Replace All share one handler that differs only in the flag it records.
  for (auto [button, option] : {std::pair{FReplaceUi->ReplaceButton, frReplace},
                                std::pair{FReplaceUi->ReplaceAllButton, frReplaceAll}}) {
    // The option is captured through a named copy because C++17 lambdas cannot capture a
    // structured binding.
    connect(button, &QPushButton::clicked, this, [this, option = option] {
      TakeOptions(option);
      emit OnReplace();
    });
  }
  connect(FReplaceUi->CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

TReplaceDialog::~TReplaceDialog() = default;

std::string TReplaceDialog::ReplaceText() const {
  return Utf8Text(FReplaceUi->ReplaceTextEdit);
}

void TReplaceDialog::SetReplaceText(std::string_view text) {
  SetUtf8Text(FReplaceUi->ReplaceTextEdit, text);
}
