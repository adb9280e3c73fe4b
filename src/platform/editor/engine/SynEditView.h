// The editing engine's widget. It adds no behaviour of its own: once a handler is attached, every event the
// editor cares about goes to it, and the handler hands it back to the engine through the Engine... calls.
#pragma once

#include "platform/editor/engine/SynEditViewHandler.h"

#include <Qsci/qsciscintilla.h>

class TSynEditView : public QsciScintilla {
  Q_OBJECT

public:
  explicit TSynEditView(QWidget* parent);

  // Until then, and after it is detached (null), the engine handles every event itself.
  void SetHandler(TSynEditViewHandler* handler) { FHandler = handler; }

  // The engine's own handling of an event, for the handler.
  bool EngineEvent(QEvent* event) { return QsciScintilla::event(event); }
  bool EngineViewportEvent(QEvent* event) { return QsciScintilla::viewportEvent(event); }
  void EngineKeyPress(QKeyEvent* event) { QsciScintilla::keyPressEvent(event); }
  void EngineInputMethod(QInputMethodEvent* event) { QsciScintilla::inputMethodEvent(event); }
  void EngineDrop(QDropEvent* event) { QsciScintilla::dropEvent(event); }
  QByteArray EngineFromMimeData(const QMimeData* source, bool& rectangular) const {
    return QsciScintilla::fromMimeData(source, rectangular);
  }
  void EngineUndo() { QsciScintilla::undo(); }
  void EngineRedo() { QsciScintilla::redo(); }

  void undo() override;
  void redo() override;

protected:
  bool event(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QByteArray fromMimeData(const QMimeData* source, bool& rectangular) const override;

private:
  TSynEditViewHandler* FHandler = nullptr;
};
