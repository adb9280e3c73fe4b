#include "platform/forms/ShortCutOrder.h"

#include <QAction>
#include <QKeyEvent>
#include <QWidget>
#include <utility>

TShortCutOrder::TShortCutOrder(QWidget& window, QWidget& control, std::function<bool()> takesTab)
    : QObject(&control), FWindow(window), FTakesTab(std::move(takesTab)) {
  control.installEventFilter(this);
}

bool TShortCutOrder::IsWindowShortCut(const QKeyEvent& key) const {
  const QKeySequence pressed(key.keyCombination().key() |
                             (key.modifiers() & ~Qt::KeypadModifier & Qt::KeyboardModifierMask));
  for (const QAction* action : FWindow.actions()) {
    for (const QKeySequence& shortCut : action->shortcuts()) {
      if (shortCut.matches(pressed) == QKeySequence::ExactMatch)
        return true;
    }
  }
  return false;
}

bool TShortCutOrder::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
    return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // The control is the window's only focus stop: moving the focus on leaves it where it is.
  const bool tab = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                   (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0 &&
                   !(FTakesTab && FTakesTab());
  if (!tab && !IsWindowShortCut(*key))
    return QObject::eventFilter(watched, event);
  // Declining the override lets the window's shortcut run. A key press that still arrives belongs to a
  // command that is disabled: it is consumed, so the control's own binding of the key never runs instead.
  key->setAccepted(event->type() == QEvent::KeyPress);
  return true;
}
