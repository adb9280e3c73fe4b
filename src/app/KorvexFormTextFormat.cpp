// How the document's text is written to its file: the status bar's panel for its line break, and the commands
// that change it, in the File menu and behind a click on the panel.
#include "app/Document.h"
#include "app/KorvexForm.h"
#include "platform/editor/SynEdit.h"
#include "platform/forms/ErrorGuard.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

namespace {

struct TLineBreakItem {
  const char* Name;
  TLineBreak LineBreak;
};

constexpr TLineBreakItem kLineBreakItems[] = {
    {"CrLf1", TLineBreak::CrLf},
    {"Lf1", TLineBreak::Lf},
    {"Cr1", TLineBreak::Cr},
};

} // namespace

void TKorvexForm::BuildFormatCommands() {
  auto* lineBreaks = new QActionGroup(this);
  for (const TLineBreakItem& item : kLineBreakItems) {
    QAction* action = MenuItem(item.Name);
    lineBreaks->addAction(action);
    connect(action, &QAction::triggered, this, [this, lineBreak = item.LineBreak] {
      RunGuarded(*FDialogs, this, [&] { FDocument->SetLineBreak(lineBreak); });
    });
  }
  connect(MenuItem("LineBreak1")->menu(), &QMenu::aboutToShow, this, &TKorvexForm::LineBreak1Popup);
}

void TKorvexForm::ShowLineBreak() {
  FStatusPanels[kLineBreakPanel]->setText(QString::fromLatin1(LineBreakName(Editor().Lines().LineBreak())));
}

void TKorvexForm::LineBreak1Popup() {
  const TLineBreak current = Editor().Lines().LineBreak();
  for (const TLineBreakItem& item : kLineBreakItems)
    MenuItem(item.Name)->setChecked(item.LineBreak == current);
}

void TKorvexForm::PopUpAbovePanel(QMenu& menu, int panel) {
  // Its items are made ready before it is measured, as they are when it opens from the menu bar.
  emit menu.aboutToShow();
  const QPoint panelTop = FStatusPanels[panel]->mapToGlobal(QPoint(0, 0));
  menu.popup(panelTop - QPoint(0, menu.sizeHint().height()));
}

bool TKorvexForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
      watched == FStatusPanels[kLineBreakPanel]) {
    PopUpAbovePanel(*MenuItem("LineBreak1")->menu(), kLineBreakPanel);
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}
