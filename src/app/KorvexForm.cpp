#include "app/KorvexForm.h"

#include "about/QuickAbout.h"
#include "about/VerInfo.h"
#include "app/ActionTable.h"
#include "app/Document.h"
#include "highlight/KorvexStyles.h"
#include "platform/core/ExecutablePath.h"
#include "platform/core/FileStream.h"
#include "platform/editor/SynEdit.h"
#include "platform/editor/SynMacroRecorder.h"
#include "platform/forms/ErrorGuard.h"
#include "platform/forms/FileNameText.h"
#include "platform/forms/ShortCutOrder.h"
#include "platform/forms/StatusPanelFit.h"
#include "ui_KorvexForm.h"
#include "util/SysUtils.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPrinter>
#include <QSessionManager>
#include <QStatusBar>
#include <QToolBar>

namespace {

constexpr int kToolButtonWidth = 32;

QString ShortHint(const char* hint) {
  return QString::fromLatin1(hint).section('|', 0, 0);
}

} // namespace

TKorvexForm::TKorvexForm(std::unique_ptr<TDialogProvider> dialogs, const QStringList& arguments,
                         QWidget* parent)
    : QMainWindow(parent), FUi(std::make_unique<Ui::KorvexForm>()), FDialogs(std::move(dialogs)) {
  FUi->setupUi(this);
  // Before the stored placement, which keeps this where it has nothing to say.
  PlaceForFirstStart(*this);
  setCentralWidget(FUi->SynEdit1);
  ApplyKorvexStyles(SynIniSyn1);
  FUi->SynEdit1->SetHighlighter(&SynIniSyn1);
  SynMacroRecorder1 = std::make_unique<TSynMacroRecorder>(*FUi->SynEdit1);
  FDocument = std::make_unique<TDocument>(*FUi->SynEdit1, *FDialogs, *this);
  connect(FDocument.get(), &TDocument::CaptionChanged, this, &TKorvexForm::ShowCaption);
  connect(FDocument.get(), &TDocument::ModifiedSet, this, &TKorvexForm::SetModified);
  connect(FDocument.get(), &TDocument::Note, this, &TKorvexForm::ShowNote);
  BuildImages();
  BuildSearchDialogs();
  BuildCommands();
  BuildStructureViews();
  BuildToolBar();
  BuildStatusBar();
  BuildDialectCommands();
  new TShortCutOrder(*this, *FUi->SynEdit1->FocusWidget(), [this] { return Editor().ChoicesShown(); });
  FUi->SynEdit1->SetErrorHandler(
      [this](const std::string& message) { FDialogs->ShowError(this, ErrorBoxText(message)); });
  connect(FUi->SynEdit1, &TSynEdit::OnDropFiles, this, &TKorvexForm::SynEdit1DropFiles);
  connect(FUi->SynEdit1, &TSynEdit::OnGutterClick, this,
          [this](int line) { RunGuarded(*FDialogs, this, [&] { SynEdit1GutterClick(line); }); });
  if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(application, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
      if (manager.allowsInteraction() && !QueryEndSession())
        manager.cancel();
      manager.release();
    });
  }
  FormCreate(arguments);
}

TKorvexForm::~TKorvexForm() {
  // Tearing the children down moves the focus and lets the editor report its last events; by then this is no
  // longer a form, so nothing may reach its handlers.
  disconnect(qApp, nullptr, this, nullptr);
  disconnect(FUi->SynEdit1, nullptr, this, nullptr);
  FUi->SynEdit1->SetErrorHandler(nullptr);
  // The editor is destroyed with the window's children, after the highlighters it may still refer to.
  FUi->SynEdit1->SetHighlighter(nullptr);
}

const std::string& TKorvexForm::FileName() const {
  return FDocument->FileName();
}

bool TKorvexForm::Modified() const {
  return FDocument->Modified();
}

TSynEdit& TKorvexForm::Editor() const {
  return *FUi->SynEdit1;
}

QAction* TKorvexForm::Action(const char* name) const {
  const auto found = FActions.find(name);
  return found == FActions.end() ? nullptr : found->second;
}

QAction* TKorvexForm::MenuItem(const char* name) const {
  const auto found = FMenuItems.find(name);
  return found == FMenuItems.end() ? nullptr : found->second;
}

QToolBar& TKorvexForm::ToolBar() const {
  return *FUi->ToolBar1;
}

QString TKorvexForm::StatusText(int panel) const {
  return FStatusPanels[panel]->text();
}

QWidget* TKorvexForm::StatusPanel(int panel) const {
  return FStatusPanels[panel];
}

QString TKorvexForm::StatusNote() const {
  return FStatusNote->text();
}

void TKorvexForm::ShowNote(const QString& text) {
  FStatusNote->setText(text);
  FStatusNote->setToolTip(text);
}

void TKorvexForm::BuildImages() {
  for (const TImageRow& row : ToolImageRows()) {
    const QIcon own = IconFromSvg(QString::fromLatin1(row.Resource), FToolImages.Size());
    FToolImages.Set(row.Index, row.ThemeName != nullptr ? QIcon::fromTheme(row.ThemeName, own) : own);
  }
  std::array<QImage, TSynEditBookmarks::kCount> bookmarkImages;
  for (int digit = 0; digit < TSynEditBookmarks::kCount; ++digit) {
    FSynImages.Set(digit, IconFromSvg(QString(":/images/bookmark/%1.svg").arg(digit), FSynImages.Size()));
    bookmarkImages[static_cast<size_t>(digit)] = FSynImages.Pixmap(digit).toImage();
  }
  FUi->SynEdit1->Bookmarks().SetImages(bookmarkImages);
}

void TKorvexForm::BuildCommands() {
  for (const TActionRow& row : MainActions()) {
    auto* action = new QAction(QString::fromLatin1(row.Caption), this);
    action->setObjectName(row.Name);
    action->setShortcut(ShortCutToKeySequence(row.ShortCut));
    if (row.Hint != nullptr)
      action->setToolTip(ShortHint(row.Hint));
    action->setIcon(FToolImages.Icon(row.ImageIndex));
    addAction(action); // reachable by its shortcut even when no menu holds it
    FActions[row.Name] = action;
  }
  std::map<std::string, QMenu*> menus;
  for (const TMenuItemRow& row : MainMenuItems()) {
    QMenu*& menu = menus[row.Menu];
    if (menu == nullptr) {
      menu = FUi->MainMenu1->addMenu(QString::fromLatin1(row.MenuText));
      menu->setObjectName(row.Menu);
    }
    QAction* item = nullptr;
    if (row.Action != nullptr) {
      item = FActions.at(row.Action);
      menu->addAction(item);
    } else if (row.Submenu) {
      QMenu* submenu = menu->addMenu(QString::fromLatin1(row.Caption));
      submenu->setObjectName(row.Name);
      menus[row.Name] = submenu;
      item = submenu->menuAction();
    } else if (std::string_view(row.Caption) == "-") {
      item = menu->addSeparator();
    } else {
      item = menu->addAction(QString::fromLatin1(row.Caption));
      item->setObjectName(row.Name);
      if (row.Hint != nullptr)
        item->setToolTip(ShortHint(row.Hint));
      item->setIcon(FToolImages.Icon(row.ImageIndex));
      item->setCheckable(row.ShowsCheck);
      item->setVisible(!row.Hidden);
    }
    FMenuItems[row.Name] = item;
  }

  Bind("FileOpen1", &TKorvexForm::FileOpen1Execute);
  Bind("FileSave1", &TKorvexForm::FileSave1Execute);
  Bind("FileSaveAs1", &TKorvexForm::FileSaveAs1Execute);
  Bind("FileNew1", &TKorvexForm::FileNew1Execute);
  Bind("SearchFind", &TKorvexForm::SearchFindExecute);
  Bind("SearchReplace", &TKorvexForm::SearchReplaceExecute);
  Bind("SearchFindNext", &TKorvexForm::SearchFindNextExecute);
  Bind("SearchFindPrevious", &TKorvexForm::SearchFindPreviousExecute);
  Bind("SearchGotoLine", &TKorvexForm::SearchGotoLineExecute);
  Bind("FilePrint1", &TKorvexForm::FilePrint1Execute);
  Bind("FilePrintPreview1", &TKorvexForm::FilePrintPreview1Execute);
  Bind("FilePrintSetup1", &TKorvexForm::FilePrintSetup1Execute);
  Bind("ColorSelect1", &TKorvexForm::ColorSelect1Execute);
  Bind("BrowseURL1", &TKorvexForm::BrowseURL1Execute);
  Bind(MenuItem("Exit1"), &TKorvexForm::Exit1Click);
  Bind(MenuItem("Statistics1"), &TKorvexForm::Statistics1Click);
  Bind(MenuItem("LineNumbers1"), &TKorvexForm::LineNumbers1Click);
  Bind(MenuItem("Sections1"), &TKorvexForm::Sections1Click);
  Bind(MenuItem("CheckFile1"), &TKorvexForm::CheckFile1Click);
  Bind(MenuItem("CheckTools1"), &TKorvexForm::CheckTools1Click);
  Bind(MenuItem("FoldAll1"), &TKorvexForm::FoldAll1Click);
  Bind(MenuItem("UnfoldAll1"), &TKorvexForm::UnfoldAll1Click);
  BindEditActions();
  BuildFormatCommands();
  BuildReopenMenu();
}

void TKorvexForm::Bind(QAction* action, THandler handler) {
  connect(action, &QAction::triggered, this,
          [this, handler] { RunGuarded(*FDialogs, this, [this, handler] { (this->*handler)(); }); });
}

void TKorvexForm::BuildToolBar() {
  QToolBar& toolBar = *FUi->ToolBar1;
  toolBar.setIconSize(QSize(FToolImages.Size(), FToolImages.Size()));
  for (const TToolButtonRow& row : ToolBarButtons()) {
    if (row.Action == nullptr) {
      toolBar.addSeparator()->setObjectName(row.Name);
      continue;
    }
    QAction* action = FActions.at(row.Action);
    toolBar.addAction(action);
    QWidget* button = toolBar.widgetForAction(action);
    button->setObjectName(row.Name);
    // A screen reader says what a sighted user reads in the button's tooltip, not the action's caption.
    button->setAccessibleName(action->toolTip());
    button->setMinimumWidth(kToolButtonWidth);
  }
}

void TKorvexForm::BuildStatusBar() {
  std::vector<QLabel*> panels;
  for (int panel = 0; panel < kStatusPanelCount; ++panel) {
    FStatusPanels[panel] = new QLabel(FUi->StatusBar1);
    FStatusPanels[panel]->setFrameShape(QFrame::StyledPanel);
    FUi->StatusBar1->addWidget(FStatusPanels[panel]);
    panels.push_back(FStatusPanels[panel]);
  }
  // Notes have a place of their own: Qt's temporary message would hide every panel while it is shown.
  FStatusNote = new QLabel(FUi->StatusBar1);
  FUi->StatusBar1->addWidget(FStatusNote);
  panels.push_back(FStatusNote);
  // In a narrow window the note gives way first, then the document's state, then the panels from the right,
  // so that the caret's place stays whole the longest.
  std::vector<int> giveWay = {kStatusPanelCount, 0, 1};
  for (int panel = kStatusPanelCount - 1; panel >= kCaretPanel; --panel)
    giveWay.push_back(panel);
  new TStatusPanelFit(*FUi->StatusBar1, panels, giveWay);
  FStatusPanels[0]->setText("Ready..");
  TSynEdit& editor = *FUi->SynEdit1;
  // Keys and clicks reach the panels as commands, whether they move the caret or not (Insert, a step
  // beyond the line's end); everything else that moves it, as a move.
  connect(&editor, &TSynEdit::CaretMoved, this, &TKorvexForm::ShowCaretPlace);
  connect(&editor, &TSynEdit::OnCommand, this, [this](const TSynCommand&, bool afterProcessing, bool&) {
    if (afterProcessing)
      ShowCaretPlace();
  });
  connect(FDocument.get(), &TDocument::FormatChanged, this, &TKorvexForm::ShowFormat);
  FStatusPanels[kEncodingPanel]->setToolTip("Encoding");
  FStatusPanels[kLineBreakPanel]->setToolTip("Line break");
  FStatusPanels[kDialectPanel]->setToolTip("Dialect");
  for (const int panel : {kEncodingPanel, kLineBreakPanel, kDialectPanel}) {
    FStatusPanels[panel]->setCursor(Qt::PointingHandCursor);
    FStatusPanels[panel]->installEventFilter(this);
  }
  ShowCaretPlace();
  ShowFormat();
}

void TKorvexForm::ShowCaretPlace() {
  const TSynEdit& editor = Editor();
  FStatusPanels[kCaretPanel]->setText(
      QString("Ln %1, Col %2").arg(editor.CaretLine() + 1).arg(editor.CaretColumn() + 1));
  FStatusPanels[kModePanel]->setText(editor.InsertMode() ? "INS" : "OVR");
}

void TKorvexForm::FormCreate(const QStringList& arguments) {
  // Each step that can fail reports its own error, so a broken setting does not cost the user the document.
  RunGuarded(*FDialogs, this, [this] { RestorePlacement(); });
  RunGuarded(*FDialogs, this, [this] {
    FVersionTitle = VersionInfoText(GetVersionTitle(ExecutablePath()));
    setWindowTitle(FVersionTitle);
  });
  RunGuarded(*FDialogs, this, [this] { RestoreStructureViews(); });
  SetBrowseURL1Address(CompanyWebAddress);
  connect(FUi->SynEdit1, &TSynEdit::OnChange, this, &TKorvexForm::EditorChange);
  // Before the document starts: its file joins the list read here.
  RunGuarded(*FDialogs, this, [this] { ReadReopenList(); });
  RunGuarded(*FDialogs, this, [&] { FDocument->Start(CommandLineFileName(arguments)); });
}

void TKorvexForm::closeEvent(QCloseEvent* event) {
  // A print job runs inside one of the window's commands and uses its editor's highlighter: the window stays
  // until the job is over.
  if (FPrinter.Printing())
    return event->ignore();
  bool canClose = FSessionEndAllowed;
  if (!canClose)
    RunGuarded(*FDialogs, this, [&] { FormCloseQuery(canClose); });
  event->setAccepted(canClose);
  if (canClose)
    FDocument->Close();
}

void TKorvexForm::FlushRecovery() {
  RunGuarded(*FDialogs, this, [this] { FDocument->FlushJournal(); });
}

bool TKorvexForm::QueryEndSession() {
  bool canClose = false;
  RunGuarded(*FDialogs, this, [&] { FormCloseQuery(canClose); });
  FSessionEndAllowed = canClose; // the window closing with the session must not ask a second time
  return canClose;
}

void TKorvexForm::FormCloseQuery(bool& canClose) {
  canClose = FDocument->QuerySaveChanges();
  if (canClose)
    SavePlacement();
}

void TKorvexForm::Exit1Click() {
  close();
}

void TKorvexForm::EditorChange() {
  FSessionEndAllowed = false;
  FDocument->EditorChanged();
}

void TKorvexForm::SetModified(bool value) {
  FStatusPanels[0]->setText(value ? "Modified..." : "Ready...");
}

// The path of the file just loaded or saved; the version title for a document without a name.
void TKorvexForm::ShowCaption(const std::string& path) {
  setWindowTitle(path.empty() ? FVersionTitle : FileNameToText(path));
  // A note about the document before does not hold for this one.
  ShowNote({});
}

void TKorvexForm::RestorePlacement() {
  RestoreFormPlacement(*this, false, true);
}

void TKorvexForm::SavePlacement() {
  SaveFormPlacement(*this);
}

void TKorvexForm::FileOpen1Execute() {
  FileOpen1BeforeExecute();
  if (const auto chosen = FDialogs->OpenFileName(this, FFileOpen1Dialog)) {
    FFileOpen1Dialog.FileName = *chosen;
    FileOpen1Accept();
  }
}

void TKorvexForm::FileOpen1BeforeExecute() {
  FFileOpen1Dialog = FDocument->DialogSetup();
}

void TKorvexForm::FileOpen1Accept() {
  FDocument->Open(FFileOpen1Dialog.FileName);
}

void TKorvexForm::FileSave1Execute() {
  FDocument->Save();
}

void TKorvexForm::FileSaveAs1Execute() {
  FDocument->SaveAs();
}

void TKorvexForm::FileNew1Execute() {
  FDocument->New();
}

void TKorvexForm::FilePrint1Execute() {
  SynEditPrint1.AssignEditor(*FUi->SynEdit1);
  // A long job shows its progress and can be cancelled; a cancelled job prints nothing, which the closing of
  // the progress dialog the user cancelled says well enough.
  SynEditPrint1.PrintAll(FDialogs->StartProgress(this, QStringLiteral("Printing...")).get());
}

// The pages are laid out for the current printer as Print lays them out; Print in the preview is Print.
void TKorvexForm::FilePrintPreview1Execute() {
  SynEditPrint1.AssignEditor(*FUi->SynEdit1);
  const std::unique_ptr<QPrinter> printer = FPrinter.CopyOfCurrent();
  FDialogs->PrintPreview(
      this, *printer,
      [this](QPrinter& device) { RunGuarded(*FDialogs, this, [&] { SynEditPrint1.PaintPreview(device); }); },
      [this] { return RunGuarded(*FDialogs, this, [this] { FilePrint1Execute(); }); });
}

// The choice holds for the rest of the run; a cancelled dialog leaves the printer as it was.
void TKorvexForm::FilePrintSetup1Execute() {
  std::unique_ptr<QPrinter> chosen = FPrinter.CopyOfCurrent();
  if (FDialogs->PrinterSetup(this, *chosen))
    FPrinter.Select(std::move(chosen));
}

void TKorvexForm::SynEdit1DropFiles(int, int, const QStringList& files) {
  if (files.isEmpty())
    return;
  RunGuarded(*FDialogs, this, [&] { FDocument->Open(TextToFileName(files.first())); });
}
