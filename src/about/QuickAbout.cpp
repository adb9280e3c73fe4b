/*
 * Builds the About box, a fixed-size modal tool dialog. Its name and version labels are filled
 * from the executable's version text, converted from the ANSI code page to UTF-8. It is centred on
 * the primary screen each time it is shown. It closes on a left click that both presses and
 * releases on bare dialog surface. HookAboutBox swaps in the final by-line and ties the menu
 * action to ShowAbout, which runs the dialog through exec.
 */
#include "about/QuickAbout.h"

#include "about/VerInfo.h"
#include "platform/core/AnsiCodePage.h"
#include "platform/forms/ErrorGuard.h"
#include "ui_QuickAbout.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QScreen>

namespace {

constexpr int kPictureSize = 32;
// 14 points: 19 pixels on a 96 dpi screen.
constexpr int kNameFontPoints = 14;
constexpr const char* kFirstByLine = "Written by the Korvex team at Maltrice";
constexpr const char* kFinalByLine = "Korvex team, Maltrice; with thanks to QScintilla";
constexpr const char* kCopyright = "Copyright (C) Maltrice. All rights reserved.";

} // namespace

QString VersionInfoText(const std::string& text) {
  return QString::fromStdString(AnsiToUtf8(text));
}

TAboutForm::TAboutForm(TDialogProvider& dialogs, const std::string& executablePath, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      FUi(std::make_unique<Ui::AboutForm>()) {
  FUi->setupUi(this);
  setObjectName("AboutForm");
  // Locks the size the generated layout gave, so later label resizing never grows or shrinks the
  // dialog.
  setFixedSize(size());
  setModal(true);
  QFont nameFont = font();
  nameFont.setPointSize(kNameFontPoints);
  FUi->NameLabel->setFont(nameFont);
  FUi->Image1->setPixmap(QApplication::windowIcon().pixmap(kPictureSize, kPictureSize));
  RunGuarded(dialogs, this, [&] { FormCreate(executablePath); });
  // Resized after FormCreate so each label fits the text it was just given.
  for (QLabel* label : {FUi->NameLabel, FUi->VersionLabel, FUi->ByLine, FUi->CopyrightLabel})
    label->adjustSize();
}

TAboutForm::~TAboutForm() = default;

void TAboutForm::FormCreate(const std::string& executablePath) {
  FUi->NameLabel->setText(VersionInfoText(GetProductNameText(executablePath)));
  FUi->NameLabel->adjustSize();
  FUi->VersionLabel->setText("Version: " + VersionInfoText(GetFileVersionText(executablePath)));
  FUi->ByLine->setText(kFirstByLine);
  FUi->CopyrightLabel->setText(kCopyright);
}

void TAboutForm::SetByLine(const QString& text) {
  FUi->ByLine->setText(text);
  FUi->ByLine->adjustSize();
}

void TAboutForm::ShowAbout() {
  exec();
}

void TAboutForm::showEvent(QShowEvent* event) {
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  QDialog::showEvent(event);
}

// The labels pass clicks on to the box; only the part no picture, label or band covers is its own surface.
bool TAboutForm::IsOwnSurface(QPoint point) const {
  return rect().contains(point) && childAt(point) == nullptr;
}

void TAboutForm::mousePressEvent(QMouseEvent* event) {
  // Remembered per press: a press that starts on a label or with another button can never become a
  // closing click.
  FPressedOnSurface = event->button() == Qt::LeftButton && IsOwnSurface(event->position().toPoint());
  QDialog::mousePressEvent(event);
}

void TAboutForm::mouseReleaseEvent(QMouseEvent* event) {
  const bool click =
      FPressedOnSurface && event->button() == Qt::LeftButton && IsOwnSurface(event->position().toPoint());
  // Cleared on every release, so a later release without a fresh press on the surface does not
  // close the box.
  FPressedOnSurface = false;
  if (click)
    FormClick();
  else
    QDialog::mouseReleaseEvent(event);
}

void TAboutForm::FormClick() {
  close();
}

void HookAboutBox(TAboutForm& aboutForm, QAction& about1) {
  // SetByLine resizes the label itself, since the constructor's adjustSize ran before this text.
  aboutForm.SetByLine(kFinalByLine);
  QObject::connect(&about1, &QAction::triggered, &aboutForm, &TAboutForm::ShowAbout);
  about1.setVisible(true);
}
