// The About box: the product's picture, name and version read from the program's own version resource, and a
// credit and a copyright line. A click on the box's own background closes it.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

class QAction;
class TDialogProvider;

namespace Ui {
class AboutForm;
}

// A text of the version information (code-page bytes, see VerQueryValueA) as shown.
QString VersionInfoText(const std::string& text);

class TAboutForm : public QDialog {
  Q_OBJECT

public:
  // Reads the name and version of `executablePath`. A failure is shown through `dialogs`; the labels not yet
  // filled keep their design texts and the box still works. The picture is the application's icon.
  TAboutForm(TDialogProvider& dialogs, const std::string& executablePath, QWidget* parent = nullptr);
  ~TAboutForm() override;

  // Shows the box modally until it is closed.
  void ShowAbout();
  void SetByLine(const QString& text);

protected:
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  void FormCreate(const std::string& executablePath);
  void FormClick();
  bool IsOwnSurface(QPoint point) const;

  std::unique_ptr<Ui::AboutForm> FUi;
  bool FPressedOnSurface = false;
};

// Sets the box's final credit line, and makes `about1` (the Help menu's hidden About item) visible and open
// the box.
void HookAboutBox(TAboutForm& aboutForm, QAction& about1);
