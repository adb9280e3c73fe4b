// The window's share of the file's structure: the Sections panel docked beside the editor, following the
// caret and moving it to the line chosen in the panel; the problems marked in the text; folding by section;
// and the View items for them, whose check marks the settings remember.
#include "app/DocumentCheck.h"
#include "app/FormatCheck.h"
#include "app/KorvexForm.h"
#include "app/ProblemMarks.h"
#include "app/SectionFolds.h"
#include "app/SectionsPanel.h"
#include "platform/editor/SynEdit.h"
#include "platform/editor/SynEditGotoLine.h"
#include "platform/forms/ErrorGuard.h"
#include "platform/forms/RegistryIniFile.h"
#include "util/SysPaths.h"

#include <QAction>
#include <QDockWidget>

namespace {

constexpr const char* kSectionsValue = "Sections";
constexpr const char* kCheckFileValue = "CheckFile";
constexpr const char* kCheckToolsValue = "CheckTools";

std::string SettingsSection(const QWidget& form) {
  return form.objectName().toStdString();
}

} // namespace

void TKorvexForm::BuildStructureViews() {
  TSynEdit& editor = Editor();
  FDocumentCheck = new TDocumentCheck(
      editor, this, [this](const std::function<void()>& entry) { RunGuarded(*FDialogs, this, entry); });
  FFormatCheck = new TFormatCheck(editor, *FDocumentCheck, this);
  FSectionsPanel = new TSectionsPanel(*FDocumentCheck, *FFormatCheck);
  FSectionsDock = new QDockWidget("Sections", this);
  FSectionsDock->setObjectName("SectionsDock");
  // The View item is the one way to show and hide the panel, so that its check mark always tells the truth.
  FSectionsDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
  FSectionsDock->setWidget(FSectionsPanel);
  addDockWidget(Qt::RightDockWidgetArea, FSectionsDock);
  FSectionsDock->hide();
  connect(FSectionsPanel, &TSectionsPanel::LineChosen, this,
          [this](int line) { RunGuarded(*FDialogs, this, [&] { GoToChosenLine(line); }); });
  connect(&editor, &TSynEdit::CaretMoved, FSectionsPanel,
          [this](int line) { FSectionsPanel->ShowLine(line); });
  FProblemMarks = new TProblemMarks(editor, *FDocumentCheck, *FFormatCheck, this);
  FSectionFolds = new TSectionFolds(editor, *FDocumentCheck, this);
  MenuItem("CheckFile1")->setChecked(true);
  MenuItem("CheckTools1")->setChecked(true);
}

void TKorvexForm::RestoreStructureViews() {
  const TRegistryIniFile store(AppRegistryKey());
  const bool shown = store.ReadBool(SettingsSection(*this), kSectionsValue, false);
  MenuItem("Sections1")->setChecked(shown);
  ShowSectionsPanel(shown);
  const bool checked = store.ReadBool(SettingsSection(*this), kCheckFileValue, true);
  MenuItem("CheckFile1")->setChecked(checked);
  FProblemMarks->SetShown(checked);
  const bool toolsChecked = store.ReadBool(SettingsSection(*this), kCheckToolsValue, true);
  MenuItem("CheckTools1")->setChecked(toolsChecked);
  FFormatCheck->SetEnabled(toolsChecked);
}

void TKorvexForm::Sections1Click() {
  // The item is checkable: the menu has already inverted its check mark.
  const bool shown = MenuItem("Sections1")->isChecked();
  ShowSectionsPanel(shown);
  TRegistryIniFile store(AppRegistryKey());
  store.WriteBool(SettingsSection(*this), kSectionsValue, shown);
}

void TKorvexForm::CheckFile1Click() {
  const bool checked = MenuItem("CheckFile1")->isChecked();
  FProblemMarks->SetShown(checked);
  TRegistryIniFile store(AppRegistryKey());
  store.WriteBool(SettingsSection(*this), kCheckFileValue, checked);
}

void TKorvexForm::CheckTools1Click() {
  const bool checked = MenuItem("CheckTools1")->isChecked();
  FFormatCheck->SetEnabled(checked);
  TRegistryIniFile store(AppRegistryKey());
  store.WriteBool(SettingsSection(*this), kCheckToolsValue, checked);
}

void TKorvexForm::FoldAll1Click() {
  FSectionFolds->FoldAll();
}

void TKorvexForm::UnfoldAll1Click() {
  Editor().UnfoldAll();
}

void TKorvexForm::ShowSectionsPanel(bool shown) {
  FSectionsDock->setVisible(shown);
  if (shown)
    FSectionsPanel->ShowLine(CaretLine(Editor()));
}

void TKorvexForm::GoToChosenLine(int line) {
  TSynEdit& editor = Editor();
  if (line >= editor.Lines().Count())
    return;
  GotoLine(editor, line);
  editor.setFocus();
}
