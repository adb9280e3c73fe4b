// How the document's text is written to its file: the status bar's panels for its encoding and its line
// break, and the commands that change them, in the File menu and behind a click on their panel.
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

struct TEncodingItem {
  const char* Name;
  TTextEncoding Encoding;
};

// Reading a file again as UTF-8 is the same with or without its byte-order mark: the file's start decides.
constexpr TEncodingItem kReopenItems[] = {
    {"ReopenUtf81", TTextEncoding::Utf8},
    {"ReopenWindows12521", TTextEncoding::Windows1252},
};

constexpr TEncodingItem kSaveItems[] = {
    {"SaveUtf81", TTextEncoding::Utf8},
    {"SaveUtf8Bom1", TTextEncoding::Utf8Bom},
    {"SaveWindows12521", TTextEncoding::Windows1252},
};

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
  for (const TEncodingItem& item : kReopenItems) {
    connect(MenuItem(item.Name), &QAction::triggered, this, [this, encoding = item.Encoding] {
      RunGuarded(*FDialogs, this, [&] { FDocument->ReopenAs(encoding); });
    });
  }
  for (const TEncodingItem& item : kSaveItems) {
    connect(MenuItem(item.Name), &QAction::triggered, this, [this, encoding = item.Encoding] {
      RunGuarded(*FDialogs, this, [&] { FDocument->SaveIn(encoding); });
    });
  }
  connect(MenuItem("Encoding1")->menu(), &QMenu::aboutToShow, this, &TKorvexForm::Encoding1Popup);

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

void TKorvexForm::ShowFormat() {
  const TSynEditLines& lines = Editor().Lines();
  FStatusPanels[kEncodingPanel]->setText(QString::fromLatin1(EncodingName(lines.Encoding())));
  // A file of mixed breaks is saved with CR LF throughout; until then the panel says what the file has.
  FStatusPanels[kLineBreakPanel]->setText(
      lines.MixedLineBreaks() ? "Mixed" : QString::fromLatin1(LineBreakName(lines.LineBreak())));
}

// Only the choices that change something are offered; reading again needs a file to read.
void TKorvexForm::Encoding1Popup() {
  const TTextEncoding current = Editor().Lines().Encoding();
  for (const TEncodingItem& item : kReopenItems) {
    QAction* action = MenuItem(item.Name);
    action->setVisible(IsUtf8(item.Encoding) != IsUtf8(current));
    action->setEnabled(!FileName().empty());
  }
  for (const TEncodingItem& item : kSaveItems)
    MenuItem(item.Name)->setVisible(item.Encoding != current);
}

void TKorvexForm::LineBreak1Popup() {
  const TSynEditLines& lines = Editor().Lines();
  for (const TLineBreakItem& item : kLineBreakItems)
    MenuItem(item.Name)->setChecked(!lines.MixedLineBreaks() && item.LineBreak == lines.LineBreak());
}

void TKorvexForm::PopUpAbovePanel(QMenu& menu, int panel) {
  // Its items are made ready before it is measured, as they are when it opens from the menu bar.
  emit menu.aboutToShow();
  const QPoint panelTop = FStatusPanels[panel]->mapToGlobal(QPoint(0, 0));
  menu.popup(panelTop - QPoint(0, menu.sizeHint().height()));
}

bool TKorvexForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    for (const auto& [panel, menu] :
         {std::pair{kEncodingPanel, "Encoding1"}, std::pair{kLineBreakPanel, "LineBreak1"},
          std::pair{kDialectPanel, "Dialect1"}}) {
      if (watched == FStatusPanels[panel]) {
        PopUpAbovePanel(*MenuItem(menu)->menu(), panel);
        return true;
      }
    }
  }
  return QMainWindow::eventFilter(watched, event);
}
