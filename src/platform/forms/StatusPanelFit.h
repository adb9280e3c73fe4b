// The status bar's panels sized to their text, however long it grows, and in a window too narrow for all of
// them, giving way one after the other in a chosen order rather than all at once.
#pragma once

#include <QObject>
#include <vector>

class QLabel;
class QStatusBar;

// The widths of panels that want `wanted` pixels each, in `available` pixels: each gets what it wants while
// they all fit; otherwise the panels give way in `giveWay`'s order (indexes into `wanted`), each down to
// nothing before the next one shrinks. A panel not named in `giveWay` never shrinks.
std::vector<int> FitPanelWidths(const std::vector<int>& wanted, int available,
                                const std::vector<int>& giveWay);

// Keeps `panels` (labels of `bar`, in the bar's order) sized to their texts, refitted whenever a text or the
// bar's width changes. An empty panel takes no room. The bar itself asks for no width: the window stays as
// narrow as the user makes it.
class TStatusPanelFit : public QObject {
public:
  TStatusPanelFit(QStatusBar& bar, std::vector<QLabel*> panels, std::vector<int> giveWay);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Fit();

  QStatusBar& FBar;
  std::vector<QLabel*> FPanels;
  std::vector<int> FGiveWay;
};
