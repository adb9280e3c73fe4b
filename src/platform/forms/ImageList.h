// A list of small pictures addressed by index, as menus, toolbars and the editor's gutter take them.
#pragma once

#include <QIcon>
#include <QString>
#include <map>

class TImageList {
public:
  explicit TImageList(int size) : FSize(size) {}

  int Size() const { return FSize; }
  void Set(int index, const QIcon& icon) { FIcons[index] = icon; }
  // A null icon for an index that holds no picture.
  QIcon Icon(int index) const;
  QPixmap Pixmap(int index) const;

private:
  int FSize;
  std::map<int, QIcon> FIcons;
};

// The picture drawn in an SVG file (a resource path works too), rendered at `size` pixels and at twice that
// for high-density screens. Raises nothing: a file that cannot be read gives a null icon.
QIcon IconFromSvg(const QString& path, int size);
