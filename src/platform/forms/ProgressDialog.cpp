#include "platform/forms/ProgressDialog.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace {

constexpr qint64 kShowAfterMs = 500;
constexpr int kSteps = 1000;

} // namespace

TProgressDialog::TProgressDialog(QWidget* parent, const QString& label) : FParent(parent), FLabel(label) {
  FClock.start();
}

TProgressDialog::~TProgressDialog() = default;

bool TProgressDialog::Step(std::uint64_t done, std::uint64_t total) {
  if (FDialog == nullptr) {
    if (FClock.elapsed() < kShowAfterMs)
      return true;
    FDialog = std::make_unique<QProgressDialog>(FLabel, QCoreApplication::translate("TProgressDialog", "Cancel"),
                                                0, kSteps, FParent.data());
    FDialog->setWindowModality(Qt::WindowModal);
    FDialog->setMinimumDuration(0);
    FDialog->setAutoClose(false);
    FDialog->setAutoReset(false);
    FDialog->show();
  }
  const int value = total == 0 ? kSteps : static_cast<int>(std::min(done, total) * kSteps / total);
  FDialog->setValue(value);
  QCoreApplication::processEvents();
  return !FDialog->wasCanceled();
}
