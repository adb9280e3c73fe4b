// Keys go to the window's commands before the focused control: a control that asks for a key through Qt's
// shortcut override (the editor asks for most keys) must not take a key that is a window command's shortcut.
#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;
class QWidget;

class TShortCutOrder : public QObject {
public:
  // Watches `control`, a child of `window`; the commands are the actions added to `window`. Tab goes to the
  // control only while `takesTab` says so.
  TShortCutOrder(QWidget& window, QWidget& control, std::function<bool()> takesTab = {});

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool IsWindowShortCut(const QKeyEvent& key) const;

  QWidget& FWindow;
  std::function<bool()> FTakesTab;
};
