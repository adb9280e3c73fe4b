#include "platform/forms/StatusPanelFit.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QStatusBar>
#include <algorithm>
#include <numeric>

std::vector<int> FitPanelWidths(const std::vector<int>& wanted, int available,
                                const std::vector<int>& giveWay) {
  std::vector<int> widths = wanted;
  int excess = std::accumulate(widths.begin(), widths.end(), 0) - available;
  for (auto panel = giveWay.begin(); excess > 0 && panel != giveWay.end(); ++panel) {
    int& width = widths[static_cast<size_t>(*panel)];
    const int given = std::min(width, excess);
    width -= given;
    excess -= given;
  }
  return widths;
}

TStatusPanelFit::TStatusPanelFit(QStatusBar& bar, std::vector<QLabel*> panels, std::vector<int> giveWay)
    : QObject(&bar), FBar(bar), FPanels(std::move(panels)), FGiveWay(std::move(giveWay)) {
  FBar.setMinimumWidth(1);
  // From nothing, so that the first measure of what the bar spends besides counts no panel.
  for (QLabel* panel : FPanels)
    panel->setFixedWidth(0);
  // A new text asks the bar to lay its widgets out again, which is when the panels are measured anew.
  FBar.installEventFilter(this);
  Fit();
}

bool TStatusPanelFit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &FBar && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
    Fit();
  return QObject::eventFilter(watched, event);
}

void TStatusPanelFit::Fit() {
  if (FBar.layout() == nullptr)
    return;
  std::vector<int> wanted;
  int placed = 0;
  for (const QLabel* panel : FPanels) {
    wanted.push_back(panel->text().isEmpty() ? 0 : panel->sizeHint().width());
    placed += panel->minimumWidth();
  }
  // What the bar spends beside the panels (margins, spacing, the size grip), as its layout now counts it.
  const int besides = FBar.layout()->minimumSize().width() - placed;
  const std::vector<int> widths = FitPanelWidths(wanted, FBar.width() - besides, FGiveWay);
  for (size_t index = 0; index < FPanels.size(); ++index)
    FPanels[index]->setFixedWidth(widths[index]);
}
