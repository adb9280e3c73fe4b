/*
 * Two event filters on the engine's viewport change what mouse events mean before the engine acts
 * on them. TSynEditDragGuard works when eoDragDropEditing is off: a plain left press inside the
 * selection empties it, so the engine places the caret instead of starting a drag.
 * TSynEditColumnMouse rewrites the modifiers so that Alt, with eoAltSetsColumnMode, becomes the
 * engine's Ctrl. It then sends the rewritten copy of the event in place of the original.
 */
#include "platform/editor/SynEditOptions.h"

#include "platform/editor/SynEdit.h"
#include "platform/editor/engine/SynEditEngine.h"

#include <QCoreApplication>
#include <QMouseEvent>

TSynEditDragGuard::TSynEditDragGuard(TSynEdit& editor, TSynEditEngine& engine)
    : QObject(&editor), FEditor(editor), FEngine(engine) {
  FEngine.Viewport()->installEventFilter(this);
}

bool TSynEditDragGuard::eventFilter(QObject*, QEvent* event) {
  if (event->type() != QEvent::MouseButtonPress || FEditor.Options().Contains(eoDragDropEditing))
    return false;
  const auto* press = static_cast<QMouseEvent*>(event);
  // A Shift press extends the selection, so it is left alone.
  if (press->button() != Qt::LeftButton || (press->modifiers() & Qt::ShiftModifier) ||
      !FEngine.HasSelection())
    return false;
  const long position = FEngine.PositionAt(press->position().toPoint());
  // The engine starts a drag on a press inside the selection; with none left there it places the caret.
  if (position >= FEngine.SelectionStart() && position < FEngine.SelectionEnd())
    FEngine.SetEmptySelection(position);
  // The press always goes on to the engine, after the selection is emptied.
  return false;
}

TSynEditColumnMouse::TSynEditColumnMouse(TSynEdit& editor, TSynEditEngine& engine)
    : QObject(&editor), FEditor(editor) {
  engine.Viewport()->installEventFilter(this);
}

bool TSynEditColumnMouse::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonDblClick:
  case QEvent::MouseMove:
  case QEvent::MouseButtonRelease:
    break;
  default:
    return false;
  }
  const auto* mouse = static_cast<QMouseEvent*>(event);
  const Qt::KeyboardModifiers modifiers = mouse->modifiers();
  // Alt+drag with the option becomes Ctrl+drag, which the engine selects as a rectangle. A Ctrl
  // press without Alt reaches the engine with no modifiers.
  Qt::KeyboardModifiers engine = modifiers & ~(Qt::ControlModifier | Qt::AltModifier);
  if ((modifiers & Qt::AltModifier) && FEditor.Options().Contains(eoAltSetsColumnMode))
    engine |= Qt::ControlModifier;
  // FTranslating lets the resent copy pass through this filter untouched.
  if (FTranslating || engine == modifiers)
    return false;
  QMouseEvent translated(mouse->type(), mouse->position(), mouse->scenePosition(), mouse->globalPosition(),
                         mouse->button(), mouse->buttons(), engine, mouse->source());
  FTranslating = true;
  QCoreApplication::sendEvent(watched, &translated);
  FTranslating = false;
  // The original event takes the copy's acceptance and is stopped here.
  event->setAccepted(translated.isAccepted());
  return true;
}
