#include "app/ActionTable.h"

namespace {

constexpr TActionRow kActions[] = {
    // name, category, caption, shortcut, hint, image
    {"FileOpen1", "File", "&Open...", scCtrl | 'O', "Open|Opens an existing file", 0},
    {"FileSave1", "File", "&Save", scCtrl | 'S', "Save current file", 1},
    {"FileSaveAs1", "File", "Save &As..", 0, "Save As|Saves the active file with a new name", kNoImage},
    {"FileNew1", "File", "FileNew1", scCtrl | 'N', "Start new file", 11},
};

constexpr TMenuItemRow kMenuItems[] = {
    // menu, menu caption, item, action, own caption, own hint, own image
    {"File1", "&File", "Open1", "FileOpen1", nullptr, nullptr, kNoImage},
    {"File1", nullptr, "Save1", "FileSave1", nullptr, nullptr, kNoImage},
    {"File1", nullptr, "SaveAs1", "FileSaveAs1", nullptr, nullptr, kNoImage},
    {"File1", nullptr, "N5", nullptr, "-", nullptr, kNoImage},
    {"File1", nullptr, "Exit1", nullptr, "E&xit", "Exit|Quits the application", 7},
};

} // namespace

std::span<const TActionRow> MainActions() {
  return kActions;
}

std::span<const TMenuItemRow> MainMenuItems() {
  return kMenuItems;
}
