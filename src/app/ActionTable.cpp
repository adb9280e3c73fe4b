/*
 * Holds the main window's commands, menus, toolbar and pictures as constant tables, and hands each
 * out as a span over static storage. The rows refer to one another by name. A menu item's or
 * toolbar button's Action names a kActions row, and a menu item's Menu names either a menu of the
 * menu bar or an earlier item marked Submenu. ImageIndex values are looked up by the Index of a
 * kToolImages row. Because of these links, renaming a row means renaming every row that refers to
 * it.
 */
#include "app/ActionTable.h"

namespace {

using enum TActionKind;

// The key codes are combined with scCtrl or scShift in the ShortCut column. A shortcut of 0 means
// the action has none.
constexpr TShortCut kVkF3 = 0x72;
constexpr TShortCut kVkOem2 = 0xBF; // "/" on a US keyboard

// Every ImageIndex other than kNoImage here, and in kMenuItems, matches the Index of a row in
// kToolImages. Rows of kind Action are served by the handler bound to their name. The search rows
// have a null Hint, so they show no hint at all.
constexpr TActionRow kActions[] = {
    // name, kind, caption, shortcut, hint, image
    {"EditCut1", EditCut, "Cu&t", scCtrl | 'X', "Cut|Cuts the selection and puts it on the Clipboard", 2},
    {"EditCopy1", EditCopy, "&Copy", scCtrl | 'C', "Copy|Copies the selection and puts it on the Clipboard",
     3},
    {"EditPaste1", EditPaste, "&Paste", scCtrl | 'V', "Paste|Inserts Clipboard contents", 4},
    {"EditSelectAll1", EditSelectAll, "Select &All", scCtrl | 'A', "Select All|Selects the entire document",
     kNoImage},
    {"EditUndo1", EditUndo, "&Undo", scCtrl | 'Z', "Undo|Reverts the last action", 5},
    {"EditToggleComment1", Action, "Toggle &Comment", scCtrl | kVkOem2,
     "Toggle Comment|Turns the lines into comments, or back into settings", kNoImage},
    {"FileOpen1", FileOpen, "&Open...", scCtrl | 'O', "Open|Opens an existing file", 0},
    {"FileSave1", Action, "&Save", scCtrl | 'S', "Save current file", 1},
    {"FileSaveAs1", FileSaveAs, "Save &As..", 0, "Save As|Saves the active file with a new name", kNoImage},
    {"FilePrintSetup1", FilePrintSetup, "Print Set&up...", 0, "Print Setup", 14},
    {"BrowseURL1", BrowseURL, "&Browse Web Site", 0, "Browse URL", kNoImage},
    {"FileNew1", Action, "FileNew1", scCtrl | 'N', "Start new file", 11},
    {"FilePrint1", Action, "&Print", scCtrl | 'P', "Print current file", 12},
    {"FilePrintPreview1", Action, "Print Pre&view", 0, "Print Preview|Shows the pages as Print prints them",
     kNoImage},
    {"ColorSelect1", ColorSelect, "Select &Background Color...", 0, "Color Select", 13},
    {"SearchFind", Action, "&Find", scCtrl | 'F', nullptr, 8},
    {"SearchReplace", Action, "&Replace", 0, nullptr, 10},
    {"SearchFindNext", Action, "Find &Next", kVkF3, nullptr, kNoImage},
    {"SearchFindPrevious", Action, "Find Pre&vious", scShift | kVkF3, nullptr, kNoImage},
    {"SearchGotoLine", Action, "&Go to Line...", scCtrl | 'G', nullptr, kNoImage},
};

// Of the five menu-bar menus, only the first row of each (File1, Search1, View1, Edit1, Help1)
// gives MenuText. The four submenus, Reopen1, Encoding1, LineBreak1 and Dialect1, are items with
// Submenu set whose names later rows use as their Menu. Separators N1 to N7 have the caption "-".
// Omitted trailing fields default to false. ShowsCheck marks the line-break, dialect and View
// toggle items. About1 is the only Hidden row; HookAboutBox makes it visible.
constexpr TMenuItemRow kMenuItems[] = {
    // menu, menu caption, item, action, own caption, own hint, own image, check mark, hidden, submenu
    {"File1", "&File", "Open1", "FileOpen1", nullptr, nullptr, kNoImage},
    {"File1", nullptr, "Reopen1", nullptr, "&Reopen", nullptr, kNoImage, false, false, true},
    {"Reopen1", nullptr, "N6", nullptr, "-", nullptr, kNoImage},
    {"Reopen1", nullptr, "ClearList1", nullptr, "&Clear List", nullptr, kNoImage},
    {"File1", nullptr, "Save1", "FileSave1", nullptr, nullptr, kNoImage},
    {"File1", nullptr, "SaveAs1", "FileSaveAs1", nullptr, nullptr, kNoImage},
    {"File1", nullptr, "Encoding1", nullptr, "&Encoding", nullptr, kNoImage, false, false, true},
    {"Encoding1", nullptr, "ReopenUtf81", nullptr, "Reopen as &UTF-8", nullptr, kNoImage},
    {"Encoding1", nullptr, "ReopenWindows12521", nullptr, "Reopen as &Windows-1252", nullptr, kNoImage},
    {"Encoding1", nullptr, "N7", nullptr, "-", nullptr, kNoImage},
    {"Encoding1", nullptr, "SaveUtf81", nullptr, "Save as UTF-&8", nullptr, kNoImage},
    {"Encoding1", nullptr, "SaveUtf8Bom1", nullptr, "Save as UTF-8 &BOM", nullptr, kNoImage},
    {"Encoding1", nullptr, "SaveWindows12521", nullptr, "Save as Windows-125&2", nullptr, kNoImage},
    {"File1", nullptr, "LineBreak1", nullptr, "&Line Break", nullptr, kNoImage, false, false, true},
    {"LineBreak1", nullptr, "CrLf1", nullptr, "&CR LF", nullptr, kNoImage, true},
    {"LineBreak1", nullptr, "Lf1", nullptr, "&LF", nullptr, kNoImage, true},
    {"LineBreak1", nullptr, "Cr1", nullptr, "C&R", nullptr, kNoImage, true},
    {"File1", nullptr, "N1", nullptr, "-", nullptr, kNoImage},
    {"File1", nullptr, "PrintSetup1", "FilePrintSetup1", nullptr, nullptr, kNoImage},
    {"File1", nullptr, "PrintPreview1", "FilePrintPreview1", nullptr, nullptr, kNoImage},
    {"File1", nullptr, "FilePrint11", "FilePrint1", nullptr, nullptr, kNoImage},
    {"File1", nullptr, "N5", nullptr, "-", nullptr, kNoImage},
    {"File1", nullptr, "Exit1", nullptr, "E&xit", "Exit|Quits the application", 7},
    {"Search1", "&Search", "Find1", "SearchFind", nullptr, nullptr, kNoImage},
    {"Search1", nullptr, "SearchReplace1", "SearchReplace", nullptr, nullptr, kNoImage},
    {"Search1", nullptr, "FindNext1", "SearchFindNext", nullptr, nullptr, kNoImage},
    {"Search1", nullptr, "FindPrevious1", "SearchFindPrevious", nullptr, nullptr, kNoImage},
    {"Search1", nullptr, "GotoLine1", "SearchGotoLine", nullptr, nullptr, kNoImage},
    {"View1", "&View", "Statistics1", nullptr, "&Line Count", nullptr, kNoImage},
    {"View1", nullptr, "LineNumbers1", nullptr, "Line &Numbers", nullptr, kNoImage, true},
    {"View1", nullptr, "Sections1", nullptr, "&Sections", nullptr, kNoImage, true},
    {"View1", nullptr, "CheckFile1", nullptr, "Check &File", nullptr, kNoImage, true},
    {"View1", nullptr, "CheckTools1", nullptr, "Check with Format &Tools", nullptr, kNoImage, true},
    {"View1", nullptr, "FoldAll1", nullptr, "F&old All", nullptr, kNoImage},
    {"View1", nullptr, "UnfoldAll1", nullptr, "&Unfold All", nullptr, kNoImage},
    {"View1", nullptr, "Dialect1", nullptr, "&Dialect", nullptr, kNoImage, false, false, true},
    {"Dialect1", nullptr, "DialectIni1", nullptr, "&INI", nullptr, kNoImage, true},
    {"Dialect1", nullptr, "DialectSystemd1", nullptr, "&systemd", nullptr, kNoImage, true},
    {"Dialect1", nullptr, "DialectDesktopEntry1", nullptr, "&Desktop Entry", nullptr, kNoImage, true},
    {"Dialect1", nullptr, "DialectGitConfig1", nullptr, "&Git config", nullptr, kNoImage, true},
    {"Dialect1", nullptr, "DialectPythonConfig1", nullptr, "&Python config", nullptr, kNoImage, true},
    {"Dialect1", nullptr, "DialectPhpIni1", nullptr, "P&HP ini", nullptr, kNoImage, true},
    {"Dialect1", nullptr, "DialectConfig1", nullptr, "&Config", nullptr, kNoImage, true},
    {"Edit1", "&Edit", "Cut1", "EditCut1", nullptr, nullptr, kNoImage},
    {"Edit1", nullptr, "Copy1", "EditCopy1", nullptr, nullptr, kNoImage},
    {"Edit1", nullptr, "Paste1", "EditPaste1", nullptr, nullptr, kNoImage},
    {"Edit1", nullptr, "N3", nullptr, "-", nullptr, kNoImage},
    {"Edit1", nullptr, "SelectAll1", "EditSelectAll1", nullptr, nullptr, kNoImage},
    {"Edit1", nullptr, "Undo1", "EditUndo1", nullptr, nullptr, kNoImage},
    {"Edit1", nullptr, "ToggleComment1", "EditToggleComment1", nullptr, nullptr, kNoImage},
    {"Help1", "&Help", "SelectColor1", "ColorSelect1", nullptr, nullptr, kNoImage},
    {"Help1", nullptr, "BrowseURL2", "BrowseURL1", nullptr, nullptr, kNoImage},
    {"Help1", nullptr, "About1", nullptr, "About", nullptr, kNoImage, false, true},
};

// Every non-null Action here names a kActions row. ToolButton1 has none, so it is the separator
// between the file buttons and the edit buttons.
constexpr TToolButtonRow kToolButtons[] = {
    {"ToolButton8", "FileNew1"},   {"OpenButton", "FileOpen1"}, {"SaveButton", "FileSave1"},
    {"ToolButton1", nullptr},      {"ToolButton2", "EditCut1"}, {"ToolButton3", "EditCopy1"},
    {"ToolButton4", "EditPaste1"},
};

// Index is a key, not a position: 6 and 9 have no row, and no action or menu item uses them.
// Resource is a Qt resource path, and ThemeName is the desktop theme's icon name for the same
// picture.
constexpr TImageRow kToolImages[] = {
    {0, ":/images/tool/open.svg", "document-open"},
    {1, ":/images/tool/save.svg", "document-save"},
    {2, ":/images/tool/cut.svg", "edit-cut"},
    {3, ":/images/tool/copy.svg", "edit-copy"},
    {4, ":/images/tool/paste.svg", "edit-paste"},
    {5, ":/images/tool/undo.svg", "edit-undo"},
    {7, ":/images/tool/exit.svg", "application-exit"},
    {8, ":/images/tool/find.svg", "edit-find"},
    {10, ":/images/tool/replace.svg", "edit-find-replace"},
    {11, ":/images/tool/new.svg", "document-new"},
    {12, ":/images/tool/print.svg", "document-print"},
    {13, ":/images/tool/color.svg", "color-picker"},
    {14, ":/images/tool/print-setup.svg", "document-page-setup"},
};

} // namespace

// The arrays are static and constexpr, so the spans never dangle. Each span takes its length from
// its array, so adding a row needs no other change here.
std::span<const TActionRow> MainActions() {
  return kActions;
}

std::span<const TMenuItemRow> MainMenuItems() {
  return kMenuItems;
}

std::span<const TToolButtonRow> ToolBarButtons() {
  return kToolButtons;
}

std::span<const TImageRow> ToolImageRows() {
  return kToolImages;
}
