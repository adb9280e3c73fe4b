/*
 * Routes each overridden widget call to the attached handler when there is one, and otherwise
 * straight to the QsciScintilla base. The handler reaches that same base handling through the
 * Engine... calls, so a handler that forwards everything leaves the engine's behaviour unchanged.
 */
#include "platform/editor/engine/SynEditView.h"

#include <QDragEnterEvent>

TSynEditView::TSynEditView(QWidget* parent) : QsciScintilla(parent) {
}

void TSynEditView::undo() {
  if (FHandler != nullptr)
    FHandler->Undo();
  else
    EngineUndo();
}

void TSynEditView::redo() {
  if (FHandler != nullptr)
    FHandler->Redo();
  else
    EngineRedo();
}

bool TSynEditView::event(QEvent* event) {
  return FHandler != nullptr ? FHandler->ViewEvent(event) : EngineEvent(event);
}

bool TSynEditView::viewportEvent(QEvent* event) {
  return FHandler != nullptr ? FHandler->ViewportEvent(event) : EngineViewportEvent(event);
}

// Painting itself is never handed over: the handler only gets to prepare, and the engine always
// paints afterwards.
void TSynEditView::paintEvent(QPaintEvent* event) {
  if (FHandler != nullptr)
    FHandler->BeforePaint();
  QsciScintilla::paintEvent(event);
}

void TSynEditView::dragEnterEvent(QDragEnterEvent* event) {
  // A drag the handler takes is accepted here without the engine seeing it; any other drag, or
  // every drag when there is no handler, gets the engine's own handling.
  if (FHandler != nullptr && FHandler->TakesDrag(event->mimeData()))
    event->acceptProposedAction();
  else
    QsciScintilla::dragEnterEvent(event);
}

void TSynEditView::dragMoveEvent(QDragMoveEvent* event) {
  if (FHandler != nullptr && FHandler->TakesDrag(event->mimeData()))
    event->acceptProposedAction();
  else
    QsciScintilla::dragMoveEvent(event);
}

void TSynEditView::dropEvent(QDropEvent* event) {
  if (FHandler != nullptr)
    FHandler->Drop(event);
  else
    EngineDrop(event);
}

void TSynEditView::keyPressEvent(QKeyEvent* event) {
  if (FHandler != nullptr)
    FHandler->KeyPress(event);
  else
    EngineKeyPress(event);
}

void TSynEditView::inputMethodEvent(QInputMethodEvent* event) {
  if (FHandler != nullptr)
    FHandler->InputMethod(event);
  else
    EngineInputMethod(event);
}

QByteArray TSynEditView::fromMimeData(const QMimeData* source, bool& rectangular) const {
  return FHandler != nullptr ? FHandler->FromMimeData(source, rectangular)
                             : EngineFromMimeData(source, rectangular);
}
