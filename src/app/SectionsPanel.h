// The side panel of the file's structure: its section headers with their key lines and problems, a filter
// over their names, and the list of problems below them, the format checker's messages after the program's
// own, with a line on the checker when it had nothing to say. Both lists are models over the check's results,
// so that a file of a million sections costs the panel no widget per row.
#pragma once

#include <QWidget>

class QAbstractItemView;
class QLabel;
class QLineEdit;
class QListView;
class QModelIndex;
class QTreeView;
class TDocumentCheck;
class TFormatCheck;
class TProblemsModel;
class TSectionsModel;

class TSectionsPanel : public QWidget {
  Q_OBJECT

public:
  TSectionsPanel(TDocumentCheck& check, TFormatCheck& formatCheck, QWidget* parent = nullptr);
  ~TSectionsPanel() override;

  QLineEdit& Filter() const { return *FFilter; }
  QTreeView& Sections() const { return *FSections; }
  QListView& Problems() const { return *FProblems; }
  QLabel& ToolNote() const { return *FToolNote; }

  // Selects the section that holds 0-based `line` and the problem on it, or none, without going anywhere.
  void ShowLine(int line);

signals:
  // A section or a problem was clicked, or Enter was pressed on it: its 0-based line.
  void LineChosen(int line);

private:
  void Update();
  void UpdateTools();
  void ApplyFilter();
  void ChooseSection(const QModelIndex& index);
  void ChooseProblem(const QModelIndex& index);
  // Selects `row` of `view`, or none for -1.
  static void SelectRow(QAbstractItemView& view, int row);

  TDocumentCheck& FCheck;
  TFormatCheck& FFormatCheck;
  QLineEdit* FFilter;
  QTreeView* FSections;
  QListView* FProblems;
  QLabel* FToolNote;
  TSectionsModel* FSectionsModel;
  TProblemsModel* FProblemsModel;
  int FShownLine = -1;
};
