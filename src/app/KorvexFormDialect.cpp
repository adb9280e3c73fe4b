// The document's dialect: detected when a file is loaded or saved, shown in its status-bar panel, and chosen
// by the user through that panel or View > Dialect; a choice is remembered for the file in the settings.
// Edit > Toggle Comment comments by its rules.
#include "app/CommentLines.h"
#include "app/Document.h"
#include "app/DocumentCheck.h"
#include "app/FormatCheck.h"
#include "app/FormatTools.h"
#include "app/KorvexForm.h"
#include "highlight/KorvexStyles.h"
#include "platform/core/UserFolders.h"
#include "platform/editor/SynEdit.h"
#include "platform/forms/ErrorGuard.h"
#include "util/SysUtils.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>

namespace {

struct TDialectItem {
  const char* Name;
  TIniDialect Dialect;
};

constexpr TDialectItem kDialectItems[] = {
    {"DialectIni1", TIniDialect::Ini},
    {"DialectSystemd1", TIniDialect::Systemd},
    {"DialectDesktopEntry1", TIniDialect::DesktopEntry},
    {"DialectGitConfig1", TIniDialect::GitConfig},
    {"DialectPythonConfig1", TIniDialect::PythonConfig},
    {"DialectPhpIni1", TIniDialect::PhpIni},
    {"DialectConfig1", TIniDialect::Config},
};
// The build fails if a dialect is added without a row here, so every dialect stays selectable and
// Dialect1Popup can tick whichever is current.
static_assert(std::size(kDialectItems) == kDialectCount);

} // namespace

void TKorvexForm::BuildDialectCommands() {
  ApplyKorvexStyles(FDialectSyn);
  // Pairs a View > Dialect menu item's name with the dialect it selects; building the menu and
  // ticking it both walk this one table.
  FDialectSyn.SetLineSource([this](int index) -> std::string_view {
    FDialectSynLine = Editor().Lines().Line(index);
    return FDialectSynLine;
  });
  // An exclusive group, Qt's default, keeps at most one dialect item checked.
  auto* dialects = new QActionGroup(this);
  for (const TDialectItem& item : kDialectItems) {
    QAction* action = MenuItem(item.Name);
    dialects->addAction(action);
    connect(action, &QAction::triggered, this,
            [this, dialect = item.Dialect] { RunGuarded(*FDialogs, this, [&] { ChooseDialect(dialect); }); });
  }
  connect(MenuItem("Dialect1")->menu(), &QMenu::aboutToShow, this, &TKorvexForm::Dialect1Popup);
  connect(Action("EditToggleComment1"), &QAction::triggered, this, [this] {
    RunGuarded(*FDialogs, this, [&] { ToggleCommentLines(Editor(), DialectRules(FDialect)); });
  });
  connect(FDocument.get(), &TDocument::CaptionChanged, this,
          [this](const std::string& path) { RunGuarded(*FDialogs, this, [&] { DetectDialect(path); }); });
  // Remembered choices are read once; ChooseDialect later updates this copy and writes it back.
  FDialectChoices = ReadDialectChoices();
}

void TKorvexForm::DetectDialect(const std::string& path) {
  TSynEdit& editor = Editor();
  // Detection sees only the first kDialectHeadBytes of the text, or all of it when the text is
  // shorter.
  const std::string_view head = editor.TextRange(0, std::min<long>(editor.TextLength(), kDialectHeadBytes));
  std::optional<TIniDialect> chosen;
  // A choice the user made earlier for this path is handed to ::DetectDialect along with the path,
  // the head and the user's configuration folder.
  if (const std::optional<std::string> name = FDialectChoices.Find(path))
    chosen = DialectByName(*name);
  const std::string configHome = UserBaseFolder("XDG_CONFIG_HOME", "/.config");
  SetDialect(::DetectDialect({path, head, configHome, chosen}));
}

void TKorvexForm::SetDialect(TIniDialect dialect) {
  FDialect = dialect;
  TSynEdit& editor = Editor();
  // Plain INI has its own scanner; every other dialect shares FDialectSyn, switched to that
  // dialect before it is installed.
  if (dialect == TIniDialect::Ini) {
    editor.SetHighlighter(&SynIniSyn1);
  } else {
    FDialectSyn.SetDialect(dialect);
    editor.SetHighlighter(&FDialectSyn);
  }
  // The problem check and the format check follow the new dialect at once.
  FDocumentCheck->SetDialect(dialect);
  // Runs on every load and save too, since each of them detects the dialect again.
  FFormatCheck->CheckAs(FormatToolFor(dialect), FileName());
  FStatusPanels[kDialectPanel]->setText(QString::fromLatin1(DialectRules(dialect).Title));
}

void TKorvexForm::ChooseDialect(TIniDialect dialect) {
  SetDialect(dialect);
  // A nameless document has no path to remember the choice under, so the choice is applied but not
  // stored.
  if (FileName().empty())
    return;
  // Stored by the dialect's rule name, the form DialectByName turns back into a dialect; written
  // at once.
  FDialectChoices.Set(FileName(), std::string(DialectRules(dialect).Name));
  WriteDialectChoices(FDialectChoices);
}

// Ticks follow FDialect each time the menu opens, so a dialect set by detection shows too.
void TKorvexForm::Dialect1Popup() {
  for (const TDialectItem& item : kDialectItems)
    MenuItem(item.Name)->setChecked(item.Dialect == FDialect);
}
