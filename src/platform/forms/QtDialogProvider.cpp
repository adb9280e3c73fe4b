#include "platform/forms/QtDialogProvider.h"

#include "platform/forms/Application.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

namespace {

QString FromBytes(const std::string& text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// "Text Files|*.ini; *.txt" becomes Qt's "Text Files (*.ini *.txt)".
QString QtFilter(const std::string& filter) {
  const QString text = FromBytes(filter);
  const qsizetype bar = text.indexOf('|');
  if (bar < 0)
    return text;
  QString patterns = text.mid(bar + 1);
  patterns.replace(';', ' ');
  return text.left(bar) + " (" + patterns.simplified() + ")";
}

QString StartPath(const TFileDialogSetup& setup) {
  if (!setup.FileName.empty())
    return QFile::decodeName(setup.FileName.c_str());
  return QFile::decodeName(setup.InitialDir.c_str());
}

std::optional<std::string> ChosenPath(const QString& path) {
  if (path.isEmpty())
    return std::nullopt;
  return std::string(QFile::encodeName(path).constData());
}

} // namespace

TModalAnswer TQtDialogProvider::AskYesNoCancel(QWidget* parent, const std::string& message) {
  QMessageBox box(QMessageBox::Question, ApplicationTitle(), FromBytes(message),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
  case QMessageBox::Yes:
    return TModalAnswer::Yes;
  case QMessageBox::No:
    return TModalAnswer::No;
  default:
    return TModalAnswer::Cancel;
  }
}

std::optional<std::string> TQtDialogProvider::OpenFileName(QWidget* parent, const TFileDialogSetup& setup) {
  return ChosenPath(QFileDialog::getOpenFileName(parent, {}, StartPath(setup), QtFilter(setup.Filter)));
}

std::optional<std::string> TQtDialogProvider::SaveFileName(QWidget* parent, const TFileDialogSetup& setup) {
  // An existing file is replaced without a question, as the Save command always has.
  return ChosenPath(QFileDialog::getSaveFileName(parent, {}, StartPath(setup), QtFilter(setup.Filter),
                                                 nullptr, QFileDialog::DontConfirmOverwrite));
}

void TQtDialogProvider::ShowError(QWidget* parent, const std::string& message) {
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(), FromBytes(message), QMessageBox::Ok, parent);
  box.exec();
}
