// What the engine's widget hands over to the editor: the events the editor handles itself, with the engine's
// own handling available to it.
#pragma once

class QByteArray;
class QDropEvent;
class QEvent;
class QInputMethodEvent;
class QKeyEvent;
class QMimeData;

class TSynEditViewHandler {
public:
  virtual bool ViewEvent(QEvent* event) = 0;
  virtual bool ViewportEvent(QEvent* event) = 0;
  virtual void BeforePaint() = 0;
  virtual void KeyPress(QKeyEvent* event) = 0;
  virtual void InputMethod(QInputMethodEvent* event) = 0;
  // True when the drag is taken by the editor itself rather than by the engine.
  virtual bool TakesDrag(const QMimeData* mimeData) const = 0;
  virtual void Drop(QDropEvent* event) = 0;
  virtual QByteArray FromMimeData(const QMimeData* source, bool& rectangular) const = 0;
  virtual void Undo() = 0;
  virtual void Redo() = 0;

protected:
  ~TSynEditViewHandler() = default;
};
