// The panel's two models over the check's results, each updated by the rows that changed, and the panel.
#include "app/SectionsPanel.h"

#include "app/DocumentCheck.h"
#include "app/FormatCheck.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace {

// A list of the check's results shown as rows. A new list replaces the shown one by the rows between the
// part they start with and the part they end with alike, so that a change in one place costs the views that
// place, and keeps their selection and scroll position.
class TCheckListModel : public QAbstractTableModel {
public:
  // Holds the check by reference, so the check must outlive the model; both subclasses read their
  // results from it on each Update.
  explicit TCheckListModel(const TDocumentCheck& check, QObject* parent)
      : QAbstractTableModel(parent), FCheck(check) {}

protected:
  // `sameAfter` tells an item of the end part from its old self, moved by the lines inserted or removed
  // before it.
  template <typename TItem, typename TSameAfter>
  void TakeRows(std::vector<TItem>& shown, const std::vector<TItem>& now, TSameAfter sameAfter) {
    // The shorter list bounds both walks. Example: shown [A,B,C] and now [A,B,N,C'], where C' is C
    // moved down one line, give prefix 2 and suffix 1, so first is 3-1=2 and one row is inserted
    // at 2.
    const std::size_t common = std::min(shown.size(), now.size());
    std::size_t prefix = 0;
    // The start part must match exactly with ==, since nothing before it moved.
    while (prefix < common && shown[prefix] == now[prefix])
      ++prefix;
    std::size_t suffix = 0;
    // Capped at common - prefix so the two parts never overlap in the shorter list: [A] to [A,A]
    // gives prefix 1 and suffix 0, and a row is inserted at 1.
    while (suffix < common - prefix &&
           sameAfter(shown[shown.size() - 1 - suffix], now[now.size() - 1 - suffix]))
      ++suffix;
    // The changed middle runs from prefix to common - suffix in the shorter list; rows are
    // inserted or removed at its far end, just before the end part.
    const int first = static_cast<int>(common - suffix);
    const int oldCount = static_cast<int>(shown.size());
    const int newCount = static_cast<int>(now.size());
    // The list is assigned between begin and end so views see the counts change together with the
    // data. With equal sizes, no rows move and only dataChanged below tells the views.
    if (newCount < oldCount) {
      beginRemoveRows({}, first, first + oldCount - newCount - 1);
      shown = now;
      endRemoveRows();
    } else if (newCount > oldCount) {
      beginInsertRows({}, first, first + newCount - oldCount - 1);
      shown = now;
      endInsertRows();
    } else {
      shown = now;
    }
    // The rows from the first change on show new counts, names or line numbers.
    if (static_cast<int>(prefix) < newCount)
      emit dataChanged(index(static_cast<int>(prefix), 0), index(newCount - 1, columnCount() - 1));
  }

  const TDocumentCheck& FCheck;
};

} // namespace

// Sections in text order, three columns: name, key count, problem count. A non-empty filter shows
// only the sections whose name contains it, ignoring case.
class TSectionsModel : public TCheckListModel {
public:
  using TCheckListModel::TCheckListModel;

  void Update() {
    const std::vector<TIniSection>& now = FCheck.Check().LastSections();
    const long shift = static_cast<long>(FCheck.Check().LineCount()) - FLineCount;
    FLineCount = static_cast<long>(FCheck.Check().LineCount());
    if (FFilter.isEmpty()) {
      TakeRows(FSections, now, [shift](const TIniSection& old, const TIniSection& moved) {
        return long(old.Line) + shift == long(moved.Line) && old.Keys == moved.Keys &&
               old.Problems == moved.Problems;
      });
      return;
    }
    // FRows holds positions in FSections, so the row-by-row diff does not apply while filtering;
    // the model is reset instead and filtered again.
    beginResetModel();
    FSections = now;
    Filter();
    endResetModel();
  }

  // Also called with an empty filter, which clears FRows and shows every section.
  void SetFilter(const QString& filter) {
    beginResetModel();
    FFilter = filter;
    Filter();
    endResetModel();
  }

  // The row of the section that holds `line`, or -1.
  int RowOfLine(int line) const {
    const auto after =
        std::upper_bound(FSections.begin(), FSections.end(), std::size_t(line),
                         [](std::size_t value, const TIniSection& section) { return value < section.Line; });
    // A line above the first header belongs to no section.
    if (line < 0 || after == FSections.begin())
      return -1;
    const auto section = static_cast<std::size_t>(after - FSections.begin() - 1);
    if (FFilter.isEmpty())
      return static_cast<int>(section);
    // FRows ascends because Filter adds indices in order, so a binary search finds the section's
    // row, or -1 when the filter hides it.
    const auto row = std::lower_bound(FRows.begin(), FRows.end(), section);
    return row != FRows.end() && *row == section ? static_cast<int>(row - FRows.begin()) : -1;
  }

  // `row` must be a valid row of the current view.
  int LineOfRow(int row) const { return static_cast<int>(Section(row).Line); }

  int rowCount(const QModelIndex& parent = {}) const override {
    if (parent.isValid())
      return 0;
    return static_cast<int>(FFilter.isEmpty() ? FSections.size() : FRows.size());
  }

  // A flat table: only the root has rows and columns.
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rowCount())
      return {};
    const TIniSection& section = Section(index.row());
    // The two count columns are right-aligned so their digits line up.
    if (role == Qt::TextAlignmentRole && index.column() > 0)
      return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
      return {};
    switch (index.column()) {
    case 0:
      return FCheck.NameOf(section.Line);
    case 1:
      return qulonglong(section.Keys);
    default:
      return qulonglong(section.Problems);
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
      return {};
    static const char* const kTitles[] = {"Section", "Keys", "Problems"};
    return section >= 0 && section < 3 ? QString(kTitles[section]) : QVariant();
  }

private:
  // Maps a view row to its section, through FRows while a filter is set.
  const TIniSection& Section(int row) const {
    return FSections[FFilter.isEmpty() ? std::size_t(row) : FRows[std::size_t(row)]];
  }

  void Filter() {
    FRows.clear();
    if (FFilter.isEmpty())
      return;
    for (std::size_t index = 0; index < FSections.size(); ++index) {
      if (FCheck.NameOf(FSections[index].Line).contains(FFilter, Qt::CaseInsensitive))
        FRows.push_back(index);
    }
  }

  std::vector<TIniSection> FSections;
  QString FFilter;
  // While a filter is set, the indices of the sections it lets through.
  std::vector<std::size_t> FRows;
  // Line count at the last Update, the base for the next shift; before the first Update it is 0.
  long FLineCount = 0;
};

// The check's own problems, then the messages of the format's checker.
class TProblemsModel : public TCheckListModel {
public:
  // Rows are the check's problems first, then the checker's messages, both in one column.
  TProblemsModel(const TDocumentCheck& check, const TFormatCheck& formatCheck, QObject* parent)
      : TCheckListModel(check, parent), FFormatCheck(formatCheck) {}

  void Update() {
    // The same shift as in the sections model: a problem after the edit counts as unchanged if it
    // moved by the line difference and kept its kind.
    const long shift = static_cast<long>(FCheck.Check().LineCount()) - FLineCount;
    FLineCount = static_cast<long>(FCheck.Check().LineCount());
    TakeRows(FProblems, FCheck.Check().LastProblems(),
             [shift](const TIniProblem& old, const TIniProblem& moved) {
               return long(old.Line) + shift == long(moved.Line) && old.Kind == moved.Kind;
             });
    // The checker's messages move with their lines as well.
    UpdateTools();
  }

  // A checker's messages are few: they are replaced whole.
  void UpdateTools() {
    const std::vector<TToolMessage>& now = FFormatCheck.Messages();
    if (now == FTools)
      return;
    // The messages' rows start right after the problems' rows, so this uses the problem count that
    // Update has just set.
    const int first = static_cast<int>(FProblems.size());
    // Every old row is removed, then every new row inserted, so views lose their selection among
    // these rows.
    if (!FTools.empty()) {
      beginRemoveRows({}, first, first + static_cast<int>(FTools.size()) - 1);
      FTools.clear();
      endRemoveRows();
    }
    if (!now.empty()) {
      beginInsertRows({}, first, first + static_cast<int>(now.size()) - 1);
      FTools = now;
      endInsertRows();
    }
  }

  // Rows below FProblems.size() are problems, and the rest index FTools after that offset.
  int LineOfRow(int row) const {
    const auto index = std::size_t(row);
    return static_cast<int>(index < FProblems.size() ? FProblems[index].Line
                                                     : FTools[index - FProblems.size()].Line);
  }

  // The row of the problem on `line`, or -1.
  int RowOfLine(int line) const {
    // Searches only the check's own problems, which must ascend by Line. Among several problems on
    // one line, lower_bound picks the first, and messages are never selected this way.
    const auto found =
        std::lower_bound(FProblems.begin(), FProblems.end(), std::size_t(line),
                         [](const TIniProblem& problem, std::size_t value) { return problem.Line < value; });
    if (line < 0 || found == FProblems.end() || found->Line != std::size_t(line))
      return -1;
    return static_cast<int>(found - FProblems.begin());
  }

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(FProblems.size() + FTools.size());
  }

  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 1; }

  QVariant data(const QModelIndex& index, int role) const override {
    // The panel may be too narrow for a message: its tooltip shows it whole.
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
      return {};
    const auto row = std::size_t(index.row());
    if (row >= FProblems.size()) {
      const TToolMessage& message = FTools[row - FProblems.size()];
      return QString::number(message.Line + 1) + ": " + message.Text;
    }
    const TIniProblem& problem = FProblems[row];
    return QString::number(problem.Line + 1) + ": " + FCheck.Message(problem);
  }

private:
  const TFormatCheck& FFormatCheck;
  std::vector<TIniProblem> FProblems;
  std::vector<TToolMessage> FTools;
  long FLineCount = 0;
};

// The two views are created without a parent; adding them to the splitter below makes it their
// parent.
TSectionsPanel::TSectionsPanel(TDocumentCheck& check, TFormatCheck& formatCheck, QWidget* parent)
    : QWidget(parent), FCheck(check), FFormatCheck(formatCheck), FFilter(new QLineEdit(this)),
      FSections(new QTreeView), FProblems(new QListView), FToolNote(new QLabel(this)),
      FSectionsModel(new TSectionsModel(check, this)),
      FProblemsModel(new TProblemsModel(check, formatCheck, this)) {
  FFilter->setObjectName("SectionsFilter");
  FFilter->setPlaceholderText("Filter");
  FFilter->setClearButtonEnabled(true);
  FSections->setObjectName("SectionsList");
  FSections->setModel(FSectionsModel);
  FSections->setRootIsDecorated(false);
  FSections->setUniformRowHeights(true);
  FSections->setAllColumnsShowFocus(true);
  // The name column takes the spare width, and the two count columns keep just the width of their
  // numbers.
  FSections->header()->setStretchLastSection(false);
  FSections->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  FSections->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  FSections->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  FProblems->setObjectName("ProblemsList");
  FProblems->setModel(FProblemsModel);
  FProblems->setUniformItemSizes(true);
  FToolNote->setObjectName("ToolNote");
  FToolNote->setWordWrap(true);
  FToolNote->hide();

  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->addWidget(FSections);
  splitter->addWidget(FProblems);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FFilter);
  layout->addWidget(splitter);
  layout->addWidget(FToolNote);

  connect(FFilter, &QLineEdit::textChanged, this, &TSectionsPanel::ApplyFilter);
  // Enter in the filter goes to the section it shows first, or to the one selected.
  connect(FFilter, &QLineEdit::returnPressed, this, [this] {
    // With nothing selected this falls back to row 0. In an empty list that index is invalid and
    // ChooseSection ignores it.
    const QModelIndex current = FSections->currentIndex();
    ChooseSection(current.isValid() ? current : FSectionsModel->index(0, 0));
  });
  connect(FSections, &QAbstractItemView::clicked, this, &TSectionsPanel::ChooseSection);
  connect(FSections, &QAbstractItemView::activated, this, &TSectionsPanel::ChooseSection);
  connect(FProblems, &QAbstractItemView::clicked, this, &TSectionsPanel::ChooseProblem);
  connect(FProblems, &QAbstractItemView::activated, this, &TSectionsPanel::ChooseProblem);
  connect(&FCheck, &TDocumentCheck::Updated, this, &TSectionsPanel::Update);
  connect(&FFormatCheck, &TFormatCheck::Updated, this, &TSectionsPanel::UpdateTools);
  // Fills both lists from results the check already had before the panel was built.
  Update();
  UpdateTools();
}

TSectionsPanel::~TSectionsPanel() = default;

void TSectionsPanel::ShowLine(int line) {
  // Remembered so that, after the rows change, Update and ApplyFilter can select this line's rows
  // again.
  FShownLine = line;
  SelectRow(*FSections, FSectionsModel->RowOfLine(line));
  SelectRow(*FProblems, FProblemsModel->RowOfLine(line));
}

// A negative row clears the selection, so a line outside every section or problem leaves nothing
// selected.
void TSectionsPanel::SelectRow(QAbstractItemView& view, int row) {
  QItemSelectionModel& selection = *view.selectionModel();
  if (row < 0) {
    selection.clear();
    return;
  }
  // The list stays where the user scrolled it while the caret stays on the same row.
  if (selection.currentIndex().row() == row && selection.isRowSelected(row))
    return;
  const QModelIndex index = view.model()->index(row, 0);
  // Rows selects the whole row across all columns, and scrollTo brings it into view.
  selection.setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  view.scrollTo(index);
}

void TSectionsPanel::Update() {
  FSectionsModel->Update();
  FProblemsModel->Update();
  // Rows may have moved or gone, so the caret's line is looked up again.
  if (FShownLine >= 0)
    ShowLine(FShownLine);
}

void TSectionsPanel::UpdateTools() {
  FProblemsModel->UpdateTools();
  FToolNote->setText(FFormatCheck.Note());
  // The note's label takes room only while the checker has something to say.
  FToolNote->setVisible(!FFormatCheck.Note().isEmpty());
}

void TSectionsPanel::ApplyFilter() {
  FSectionsModel->SetFilter(FFilter->text());
  // Resetting the model drops the selection, so it is restored for the caret's line if the filter
  // lets that row through.
  if (FShownLine >= 0)
    ShowLine(FShownLine);
}

void TSectionsPanel::ChooseSection(const QModelIndex& index) {
  // Ignores invalid indices, such as Enter in the filter while the list is empty.
  if (index.isValid() && index.row() < FSectionsModel->rowCount())
    emit LineChosen(FSectionsModel->LineOfRow(index.row()));
}

void TSectionsPanel::ChooseProblem(const QModelIndex& index) {
  if (index.isValid() && index.row() < FProblemsModel->rowCount())
    emit LineChosen(FProblemsModel->LineOfRow(index.row()));
}
