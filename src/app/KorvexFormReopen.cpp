// File > Reopen: the documents opened or saved lately, kept in the settings; each is opened as Open opens the
// file the user chose.
#include "app/Document.h"
#include "app/KorvexForm.h"
#include "platform/core/FileStream.h"
#include "platform/forms/ErrorGuard.h"
#include "platform/forms/FileNameText.h"
#include "util/SysUtils.h"

#include <QAction>
#include <QMenu>

namespace {

// A menu caption takes "&" as the mark of its shortcut letter; a file name's own "&" must show as itself.
QString MenuCaption(const std::string& name) {
  return FileNameToText(name).replace('&', "&&");
}

// A name the system cannot even look up is no file to offer either.
bool StillThere(const std::string& path) {
  try {
    return IsExistingFile(path);
  } catch (const EFOpenError&) {
    return false;
  }
}

} // namespace

void TKorvexForm::BuildReopenMenu() {
  QMenu* menu = MenuItem("Reopen1")->menu();
  menu->setToolTipsVisible(true);
  connect(menu, &QMenu::aboutToShow, this, &TKorvexForm::Reopen1Popup);
  Bind(MenuItem("ClearList1"), &TKorvexForm::ClearList1Click);
  connect(FDocument.get(), &TDocument::FileUsed, this,
          [this](const std::string& path) { RunGuarded(*FDialogs, this, [&] { RememberFile(path); }); });
}

void TKorvexForm::ReadReopenList() {
  FRecentFiles = ReadRecentFiles();
}

void TKorvexForm::RememberFile(const std::string& path) {
  FRecentFiles.Add(path);
  WriteRecentFiles(FRecentFiles);
}

// Whether a file is still there is looked up each time the menu opens: files come and go while the program
// runs.
void TKorvexForm::Reopen1Popup() {
  QMenu* menu = MenuItem("Reopen1")->menu();
  for (QAction* item : std::exchange(FReopenItems, {}))
    delete item;
  QAction* separator = MenuItem("N6");
  for (const std::string& path : FRecentFiles.Files()) {
    const TRecentFileLabel label = RecentFileLabel(path);
    auto* item = new QAction(MenuCaption(label.Name), menu);
    item->setToolTip(FileNameToText(label.Folder));
    item->setEnabled(StillThere(path));
    connect(item, &QAction::triggered, this,
            [this, path] { RunGuarded(*FDialogs, this, [&] { FDocument->Open(path); }); });
    menu->insertAction(separator, item);
    FReopenItems.push_back(item);
  }
  separator->setVisible(!FReopenItems.empty());
  MenuItem("ClearList1")->setEnabled(!FReopenItems.empty());
}

void TKorvexForm::ClearList1Click() {
  FRecentFiles.Clear();
  WriteRecentFiles(FRecentFiles);
}
