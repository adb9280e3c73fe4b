// The main window's edit, View and Help commands, and the editor's gutter click.
#include "app/ActionTable.h"
#include "app/KorvexForm.h"
#include "platform/editor/QtGraphics.h"
#include "platform/editor/SynEdit.h"
#include "platform/forms/ErrorGuard.h"
#include "platform/forms/WebBrowser.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>
#include <optional>

namespace {

// The edit actions are the editor's own commands, given as its keys give them; none for other actions.
std::optional<TSynEditorCommand> EditCommand(TActionKind kind) {
  switch (kind) {
  case TActionKind::EditCut:
    return TSynEditorCommand::Cut;
  case TActionKind::EditCopy:
    return TSynEditorCommand::Copy;
  case TActionKind::EditPaste:
    return TSynEditorCommand::Paste;
  case TActionKind::EditSelectAll:
    return TSynEditorCommand::SelectAll;
  case TActionKind::EditUndo:
    return TSynEditorCommand::Undo;
  default:
    return std::nullopt;
  }
}

bool EditActionEnabled(TActionKind kind, const TSynEdit& editor) {
  switch (kind) {
  case TActionKind::EditCut:
  case TActionKind::EditCopy:
    return editor.SelAvail();
  case TActionKind::EditPaste:
    return editor.CanPaste();
  case TActionKind::EditUndo:
    return editor.CanUndo();
  default:
    return true;
  }
}

// Only addresses a web browser shows leave the program: the address is a setting, and a local path or another
// scheme in it must not start whatever the desktop opens such things with. An address without a scheme
// ("www.example.com") is taken as a web address.
QUrl WebAddress(const std::string& address) {
  const QUrl url = QUrl::fromUserInput(QString::fromStdString(address));
  return url.scheme() == "http" || url.scheme() == "https" ? url : QUrl();
}

} // namespace

void TKorvexForm::BindEditActions() {
  for (const TActionRow& row : MainActions()) {
    const std::optional<TSynEditorCommand> command = EditCommand(row.Kind);
    if (!command)
      continue;
    connect(Action(row.Name), &QAction::triggered, this, [this, command] {
      RunGuarded(*FDialogs, this, [this, command] {
        if (FEditorFocused)
          Editor().ProcessCommand({*command});
      });
    });
  }
  TSynEdit* editor = &Editor();
  connect(editor, &TSynEdit::SelectionChanged, this, &TKorvexForm::ScheduleEditActionsUpdate);
  connect(editor, &TSynEdit::OnChange, this, &TKorvexForm::ScheduleEditActionsUpdate);
  connect(editor, &TSynEdit::UndoHistoryCleared, this, &TKorvexForm::ScheduleEditActionsUpdate);
  connect(editor, &TSynEdit::ReadOnlyChanged, this, &TKorvexForm::ScheduleEditActionsUpdate);
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TKorvexForm::ScheduleEditActionsUpdate);
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget*, QWidget* now) { EditorFocusChanged(now); });
  EditorFocusChanged(QApplication::focusWidget());
  UpdateEditActions();
}

void TKorvexForm::EditorFocusChanged(QWidget* now) {
  // Walking the menus with the keyboard gives them the focus for a moment; the editor stays the control the
  // commands act on.
  if (qobject_cast<QMenuBar*>(now) != nullptr || qobject_cast<QMenu*>(now) != nullptr)
    return;
  FEditorFocused = now == Editor().FocusWidget();
  ScheduleEditActionsUpdate();
}

void TKorvexForm::ScheduleEditActionsUpdate() {
  if (FEditActionsUpdateQueued)
    return;
  FEditActionsUpdateQueued = true;
  QMetaObject::invokeMethod(this, &TKorvexForm::UpdateEditActions, Qt::QueuedConnection);
}

void TKorvexForm::UpdateEditActions() {
  FEditActionsUpdateQueued = false;
  for (const TActionRow& row : MainActions()) {
    if (EditCommand(row.Kind))
      Action(row.Name)->setEnabled(FEditorFocused && EditActionEnabled(row.Kind, Editor()));
  }
}

void TKorvexForm::Statistics1Click() {
  FDialogs->ShowMessage(this, "Line Count: " + std::to_string(Editor().Lines().Count()));
}

void TKorvexForm::LineNumbers1Click() {
  // The item is checkable: the menu has already inverted its check mark.
  Editor().SetShowLineNumbers(MenuItem("LineNumbers1")->isChecked());
}

void TKorvexForm::ColorSelect1Execute() {
  // The dialog opens on the background as it is drawn now, the theme's included.
  if (const auto chosen = FDialogs->SelectColor(this, ShownColor(Editor().Color()))) {
    FColorSelect1Color = *chosen;
    ColorSelect1Accept();
  }
}

void TKorvexForm::ColorSelect1Accept() {
  Editor().SetColor(FColorSelect1Color);
}

void TKorvexForm::SetBrowseURL1Address(const std::string& address) {
  FBrowseURL1Address = address;
  Action("BrowseURL1")->setEnabled(!address.empty());
}

void TKorvexForm::BrowseURL1Execute() {
  // The desktop starts the browser itself, no shell in between. Where it has none, the user is told, rather
  // than left waiting for a browser that never comes.
  const QUrl url = WebAddress(FBrowseURL1Address);
  if (!url.isValid())
    return;
  OpenInWebBrowser(url, *this, [this, address = FBrowseURL1Address] {
    FDialogs->ShowError(this, ErrorBoxText("The desktop could not open " + address + " in a web browser"));
  });
}

void TKorvexForm::SynEdit1GutterClick(int line) {
  Editor().ClearPlainMarks(line);
}
