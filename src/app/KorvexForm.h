// The main window: the one open document, its file commands, and the question about unsaved changes.
#pragma once

#include "highlight/IniDialect.h"
#include "highlight/SynHighlighterDialect.h"
#include "highlight/SynHighlighterIni.h"
#include "platform/editor/Printers.h"
#include "platform/editor/SynEditPrint.h"
#include "platform/editor/SynEditSearch.h"
#include "platform/editor/SynEditSearchReplace.h"
#include "platform/forms/DialogProvider.h"
#include "platform/forms/ImageList.h"
#include "util/DialectChoices.h"
#include "util/RecentFiles.h"

#include <QMainWindow>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QDockWidget;
class QLabel;
class QMenu;
class QSessionManager;
class QToolBar;
class TDocument;
class TDocumentCheck;
class TFormatCheck;
class TProblemMarks;
class TFindDialog;
class TReplaceDialog;
class TSectionFolds;
class TSectionsPanel;
class TSynEdit;
class TSynMacroRecorder;

namespace Ui {
class KorvexForm;
}

class TKorvexForm : public QMainWindow {
  Q_OBJECT

public:
  // `arguments` are the program's command-line arguments, the program's own name first.
  TKorvexForm(std::unique_ptr<TDialogProvider> dialogs, const QStringList& arguments,
              QWidget* parent = nullptr);
  ~TKorvexForm() override;

  TSynEdit& Editor() const;
  QAction* Action(const char* name) const;
  QAction* MenuItem(const char* name) const;
  QToolBar& ToolBar() const;
  const TImageList& ToolImages() const { return FToolImages; }
  const TImageList& SynImages() const { return FSynImages; }
  // The status bar's panels: the document's state, its modified flag, the caret's place, the encoding, the
  // line break, the typing mode and the dialect.
  static constexpr int kStatusPanelCount = 7;
  static constexpr int kCaretPanel = 2;
  static constexpr int kEncodingPanel = 3;
  static constexpr int kLineBreakPanel = 4;
  static constexpr int kModePanel = 5;
  static constexpr int kDialectPanel = 6;
  QString StatusText(int panel) const;
  QWidget* StatusPanel(int panel) const;
  // The last note of something that happened without being asked for, beside the panels.
  QString StatusNote() const;
  TDocument& Document() const { return *FDocument; }
  // Writes the recovery journal's pending edits now: the program is about to end without a word.
  void FlushRecovery();
  const std::string& FileName() const;
  bool Modified() const;

  TDocumentCheck& DocumentCheck() const { return *FDocumentCheck; }
  TSectionsPanel& SectionsPanel() const { return *FSectionsPanel; }
  QDockWidget& SectionsDock() const { return *FSectionsDock; }
  TProblemMarks& Marks() const { return *FProblemMarks; }
  TFormatCheck& FormatCheck() const { return *FFormatCheck; }
  // The dialect the document is read in.
  TIniDialect Dialect() const { return FDialect; }

  TFindDialog& FindDialog() const { return *FindDialog1; }
  TReplaceDialog& ReplaceDialog() const { return *ReplaceDialog1; }
  // The editor's search options for the request a search dialog has just made.
  static TEditorSearchOptions SearchOptionsFromDialog(const TFindDialog& dialog);

  // The desktop session is ending: the same question as closing the window. False refuses the logoff.
  bool QueryEndSession();

protected:
  void closeEvent(QCloseEvent* event) override;
  // A click on the encoding, the line-break or the dialect panel offers its choices.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildImages();
  void BuildCommands();
  void BuildToolBar();
  void BuildStatusBar();
  // "Ln 12, Col 7" (1-based, columns in characters) and "INS" or "OVR".
  void ShowCaretPlace();
  void ShowNote(const QString& text);
  // How the text is written to its file: the encoding's and the line break's panels, and the commands that
  // change them, in the File menu and behind a click on their panel.
  void BuildFormatCommands();
  void ShowFormat();
  void Encoding1Popup();
  void LineBreak1Popup();
  // Shows `menu` just above the status bar's `panel`.
  void PopUpAbovePanel(QMenu& menu, int panel);
  // Runs `handler` through the error guard whenever `action` (an action or a menu item) is triggered.
  using THandler = void (TKorvexForm::*)();
  void Bind(QAction* action, THandler handler);
  void Bind(const char* actionName, THandler handler) { Bind(Action(actionName), handler); }

  void FormCreate(const QStringList& arguments);
  void FormCloseQuery(bool& canClose);
  void Exit1Click();
  void EditorChange();
  void SetModified(bool value);
  void ShowCaption(const std::string& path);
  void RestorePlacement();
  void SavePlacement();

  void FileOpen1Execute();
  void FileOpen1BeforeExecute();
  void FileOpen1Accept();
  void FileSave1Execute();
  void FileSaveAs1Execute();
  void FileNew1Execute();
  void FilePrint1Execute();
  void FilePrintPreview1Execute();
  void FilePrintSetup1Execute();
  void SynEdit1DropFiles(int x, int y, const QStringList& files);

  // File > Reopen's entries are made afresh each time the menu opens, from the list the settings keep.
  void BuildReopenMenu();
  void ReadReopenList();
  void RememberFile(const std::string& path);
  void Reopen1Popup();
  void ClearList1Click();

  // The edit actions, served by the editor while it has the focus; their states are brought up to date once
  // control is back in the event loop, after whatever changed them.
  void BindEditActions();
  void EditorFocusChanged(QWidget* now);
  void ScheduleEditActionsUpdate();
  void UpdateEditActions();
  void Statistics1Click();
  void LineNumbers1Click();
  void ColorSelect1Execute();
  void ColorSelect1Accept();
  void SetBrowseURL1Address(const std::string& address);
  void BrowseURL1Execute();
  void SynEdit1GutterClick(int line);

  void BuildSearchDialogs();
  void SearchFindExecute();
  void SearchReplaceExecute();
  void FindDialog1Find();
  void ReplaceDialog1Find();
  void ReplaceDialog1Replace();
  void SearchFindNextExecute();
  void SearchFindPreviousExecute();
  // The Find dialog's last request again, towards the end or the start of the text; without one, the dialog.
  void RepeatFind(bool backwards);
  // One request of the dialogs on the editor: the user's texts (UTF-8) turned into the document's encoding.
  int SearchEditor(std::string_view find, std::string_view replace, TEditorSearchOptions options,
                   TProgress* progress = nullptr);
  void SearchGotoLineExecute();

  // The structure of the file: the Sections panel beside the editor, the problems marked in the text, the
  // sections folded, and the View items for them.
  void BuildStructureViews();
  void RestoreStructureViews();
  void Sections1Click();
  void CheckFile1Click();
  void CheckTools1Click();
  void FoldAll1Click();
  void UnfoldAll1Click();
  void ShowSectionsPanel(bool shown);
  void GoToChosenLine(int line);

  // The document's dialect: detected from the file `path` (empty: none) and the choice remembered for it,
  // shown, and chosen in its panel or View > Dialect; it recolours the text and checks it again at once.
  void BuildDialectCommands();
  void DetectDialect(const std::string& path);
  void SetDialect(TIniDialect dialect);
  void ChooseDialect(TIniDialect dialect);
  void Dialect1Popup();

  TSynIniSyn SynIniSyn1;
  // The other dialects' scanner, and the line above the scanned one it read last.
  TSynDialectSyn FDialectSyn;
  std::string FDialectSynLine;
  TIniDialect FDialect = TIniDialect::Ini;
  TDialectChoices FDialectChoices;
  TSynEditSearch SynEditSearch1;
  TPrinter FPrinter;
  TSynEditPrint SynEditPrint1{FPrinter};
  std::unique_ptr<Ui::KorvexForm> FUi;
  std::unique_ptr<TDialogProvider> FDialogs;
  std::map<std::string, QAction*> FActions;
  std::map<std::string, QAction*> FMenuItems;
  QLabel* FStatusPanels[kStatusPanelCount] = {};
  QLabel* FStatusNote = nullptr;
  TImageList FToolImages{16};
  TImageList FSynImages{16};
  bool FEditorFocused = false;
  bool FEditActionsUpdateQueued = false;
  TColor FColorSelect1Color = clBlack; // the colour last chosen in the colour dialog
  std::string FBrowseURL1Address;
  // Made once the editor is; gone before it.
  std::unique_ptr<TSynMacroRecorder> SynMacroRecorder1;
  TFindDialog* FindDialog1 = nullptr;
  TReplaceDialog* ReplaceDialog1 = nullptr;
  // The Find dialog's last request, for Find Next and Find Previous.
  struct TFindRequest {
    std::string Text;
    TEditorSearchOptions Options;
  };
  std::optional<TFindRequest> FLastFind;
  TDocumentCheck* FDocumentCheck = nullptr; // owned as a child
  TFormatCheck* FFormatCheck = nullptr;     // owned as a child
  QDockWidget* FSectionsDock = nullptr;
  TSectionsPanel* FSectionsPanel = nullptr;
  TProblemMarks* FProblemMarks = nullptr; // owned as a child
  TSectionFolds* FSectionFolds = nullptr; // owned as a child
  TFileDialogSetup FFileOpen1Dialog;
  TRecentFiles FRecentFiles;
  std::vector<QAction*> FReopenItems;
  bool FSessionEndAllowed = false;
  QString FVersionTitle;
  // Made once the editor is; gone before it.
  std::unique_ptr<TDocument> FDocument;
};
