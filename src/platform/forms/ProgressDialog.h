// Long work shown as the user sees it: a progress dialog once the work has taken half a second.
#pragma once

#include "platform/core/Progress.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <memory>

class QProgressDialog;
class QWidget;

// Until half a second has passed nothing is shown and no event is handled, so quick work costs nothing. From
// then on a dialog in front of `parent` shows how far the work got; the windows keep painting while it runs,
// and its Cancel button (or Escape, or its close box) stops the work. The dialog blocks the window's commands
// meanwhile. Once the work is finishing, the dialog says so and nothing cancels it any more.
class TProgressDialog : public TProgress {
public:
  TProgressDialog(QWidget* parent, const QString& label);
  ~TProgressDialog() override;
  TProgressDialog(const TProgressDialog&) = delete;
  TProgressDialog& operator=(const TProgressDialog&) = delete;

  bool Step(std::uint64_t done, std::uint64_t total) override;
  void Finishing() override;

  // The dialog while it is shown, for tests; null before.
  QProgressDialog* Dialog() const;

private:
  void ShowFinishing();

  QPointer<QWidget> FParent;
  QString FLabel;
  QElapsedTimer FClock;
  std::unique_ptr<QProgressDialog> FDialog;
  bool FFinishing = false;
};
