#include "platform/editor/SynEditScrollHint.h"

#include "platform/editor/SynEdit.h"
#include "platform/editor/engine/SynEditEngine.h"

#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>

namespace {

// Room between the hint and the scroll bar.
constexpr int kGap = 4;

} // namespace

TSynEditScrollHint::TSynEditScrollHint(TSynEdit& editor, TSynEditEngine& engine)
    : QObject(&editor), FEditor(editor), FEngine(engine) {
  QScrollBar* bar = FEngine.VerticalScrollBar();
  connect(bar, &QScrollBar::sliderMoved, this, &TSynEditScrollHint::Show);
  connect(bar, &QScrollBar::sliderReleased, this, [] { QToolTip::hideText(); });
}

QString TSynEditScrollHint::Text(long line) {
  return QStringLiteral("Top Line: %1").arg(line);
}

void TSynEditScrollHint::Show(int value) {
  if (!FEditor.Options().Contains(eoShowScrollHint))
    return;
  // The engine's scroll value counts the lines shown, which are the document's lines as no line is folded.
  const long line = FEngine.DocLineOfVisible(value);
  const QString text = Text(line + 1);
  QScrollBar* bar = FEngine.VerticalScrollBar();
  QStyleOptionSlider option;
  option.initFrom(bar);
  option.orientation = bar->orientation();
  option.minimum = bar->minimum();
  option.maximum = bar->maximum();
  option.sliderPosition = bar->sliderPosition();
  option.sliderValue = bar->value();
  option.pageStep = bar->pageStep();
  const QRect box =
      bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
  // Left of the scroll box, level with it, where the hint hides no part of the box being dragged.
  const int width = QFontMetrics(QToolTip::font()).horizontalAdvance(text) + 4 * kGap;
  QToolTip::showText(bar->mapToGlobal(QPoint(-width - kGap, box.center().y())), text, bar);
}
