#!/usr/bin/env bash
# Remakes data/windows/digestpad.ico and cloakpad.ico from data/icons/*.svg:
# each drawn at 16, 32, 48 and 256 pixels by Qt's SVG renderer (the one that
# draws the icons on Linux), then packed by ImageMagick (the 256-pixel image
# as PNG, the others as bitmaps, which every Windows reads). The icons are
# kept in the tree; run this after changing an SVG.
# Needs g++, Qt 6 (qt6-base-dev, qt6-svg-dev) and imagemagick.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/render.cpp" <<'CPP'
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QImageReader reader(QString::fromLocal8Bit(argv[1]));
  const int size = QString::fromLocal8Bit(argv[2]).toInt();
  reader.setScaledSize(QSize(size, size));
  const QImage image = reader.read();
  return image.isNull() || !image.save(QString::fromLocal8Bit(argv[3]), "PNG") ? 1 : 0;
}
CPP
g++ -std=c++17 -fPIC "$work/render.cpp" -o "$work/render" $(pkg-config --cflags --libs Qt6Gui)

for name in digestpad cloakpad; do
  pngs=()
  for size in 16 32 48 256; do
    QT_QPA_PLATFORM=offscreen "$work/render" "$root/data/icons/$name.svg" "$size" "$work/$name-$size.png"
    pngs+=("$work/$name-$size.png")
  done
  convert "${pngs[@]}" "$root/data/windows/$name.ico"
  echo "wrote data/windows/$name.ico"
done
