#include "platform/forms/ImageList.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

QIcon TImageList::Icon(int index) const {
  const auto found = FIcons.find(index);
  return found == FIcons.end() ? QIcon() : found->second;
}

QPixmap TImageList::Pixmap(int index) const {
  return Icon(index).pixmap(FSize, FSize);
}

QIcon IconFromSvg(const QString& path, int size) {
  QSvgRenderer renderer(path);
  if (!renderer.isValid())
    return {};
  // Rendered here rather than by an icon plugin, so a missing plugin cannot leave the toolbar blank.
  QIcon icon;
  for (const int scale : {1, 2}) {
    QPixmap pixmap(size * scale, size * scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    pixmap.setDevicePixelRatio(scale);
    icon.addPixmap(pixmap);
  }
  return icon;
}
