#include "platform/editor/SynEditOptions.h"

#include "platform/editor/SynEdit.h"

#include <QCoreApplication>
#include <QMouseEvent>

namespace {

using Sci = QsciScintillaBase;

void ApplyScrollPastEol(TSynEdit& editor, bool on) {
  editor.SendScintilla(Sci::SCI_SETVIRTUALSPACEOPTIONS,
                       on ? Sci::SCVS_USERACCESSIBLE | Sci::SCVS_RECTANGULARSELECTION : Sci::SCVS_NONE);
}

} // namespace

void ApplyEngineOptions(TSynEdit& editor, TSynEditorOptions options) {
  ApplyScrollPastEol(editor, options.Contains(eoScrollPastEol));
}

TSynEditDragGuard::TSynEditDragGuard(TSynEdit& editor) : QObject(&editor), FEditor(editor) {
  FEditor.viewport()->installEventFilter(this);
}

bool TSynEditDragGuard::eventFilter(QObject*, QEvent* event) {
  if (event->type() != QEvent::MouseButtonPress || FEditor.Options().Contains(eoDragDropEditing))
    return false;
  const auto* press = static_cast<QMouseEvent*>(event);
  if (press->button() != Qt::LeftButton || (press->modifiers() & Qt::ShiftModifier) ||
      !FEditor.hasSelectedText())
    return false;
  const QPoint point = press->position().toPoint();
  const long position = FEditor.SendScintilla(
      Sci::SCI_POSITIONFROMPOINT, static_cast<unsigned long>(point.x()), static_cast<long>(point.y()));
  // The engine starts a drag on a press inside the selection; with none left there it places the caret.
  if (position >= FEditor.SendScintilla(Sci::SCI_GETSELECTIONSTART) &&
      position < FEditor.SendScintilla(Sci::SCI_GETSELECTIONEND))
    FEditor.SendScintilla(Sci::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(position));
  return false;
}

TSynEditColumnMouse::TSynEditColumnMouse(TSynEdit& editor) : QObject(&editor), FEditor(editor) {
  FEditor.viewport()->installEventFilter(this);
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
  Qt::KeyboardModifiers engine = modifiers & ~(Qt::ControlModifier | Qt::AltModifier);
  if ((modifiers & Qt::AltModifier) && FEditor.Options().Contains(eoAltSetsColumnMode))
    engine |= Qt::ControlModifier;
  if (FTranslating || engine == modifiers)
    return false;
  QMouseEvent translated(mouse->type(), mouse->position(), mouse->scenePosition(), mouse->globalPosition(),
                         mouse->button(), mouse->buttons(), engine, mouse->source());
  FTranslating = true;
  QCoreApplication::sendEvent(watched, &translated);
  FTranslating = false;
  event->setAccepted(translated.isAccepted());
  return true;
}
