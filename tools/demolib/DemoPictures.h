// Pictures of the demo library, drawn in code: tileable surface textures,
// JPEG encoding, and thumbnails rendered from the models.
#pragma once

#include "DemoMesh.h"

#include <QByteArray>
#include <QColor>
#include <QImage>

#include <OgreQuaternion.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ZelDemo {

// Every texture is square, this many pixels a side, and tiles seamlessly.
constexpr int kTextureSize = 256;

// Wood with its grain running along the picture's width.
QImage woodTexture(QColor light, QColor dark, int rings, std::uint32_t seed);
// Floor boards: rows of planks with offset joints and dark gaps.
QImage plankTexture(QColor light, QColor dark, int rows, std::uint32_t seed);
// A woven cloth.
QImage fabricTexture(QColor base, std::uint32_t seed);
// Smooth painted plaster.
QImage plasterTexture(QColor base, std::uint32_t seed);
// Square tiles with grout lines, `count` tiles a side.
QImage tileTexture(QColor tile, QColor grout, int count, std::uint32_t seed);
// Striped wallpaper.
QImage wallpaperTexture(QColor first, QColor second, std::uint32_t seed);
// A checked blanket cloth.
QImage plaidTexture(QColor base, QColor stripe, QColor thinStripe, std::uint32_t seed);
// Brushed metal.
QImage metalTexture(QColor base, std::uint32_t seed);
// Book spines side by side: one vertical band of the width per colour.
QImage spineTexture(const std::vector<QColor>& colours, std::uint32_t seed);

// The picture as JPEG bytes.
QByteArray jpegBytes(const QImage& image, int quality = 88);

// How a material looks in a thumbnail: its picture, or a plain colour.
struct MaterialLook {
    QImage picture;
    QColor colour;
};

// One model of a rendered view and where it stands.
struct ViewItem {
    const MeshBuilder* mesh;
    Ogre::Vector3 position;
    Ogre::Quaternion orientation;
    std::vector<std::string> hiddenParts;   // parts left out (e.g. a ceiling)
};

// Renders the models from above and in front at an angle (orthographic,
// depth-tested, lit from the upper left), fitted to a width x height picture
// on a white ground.
QImage renderView(const std::vector<ViewItem>& items, const std::map<std::string, MaterialLook>& looks,
                  int width, int height, float yawDegrees, float pitchDegrees);

} // namespace ZelDemo
