/*
 * Computes surface textures pixel by pixel and renders meshes into thumbnails in software. The
 * texture functions hand paint a formula for one pixel, in which colours are mixed or scaled by
 * noise; that noise is built up from hashPoint through unitOf and noise to fractal, so equal
 * arguments give equal pictures. renderView is a small rasteriser: it turns the triangles into
 * view space, fits them to the picture, fills them against a depth buffer and shrinks the
 * oversized result. No state is kept between calls.
 */
#include "DemoPictures.h"

#include <QBuffer>
#include <QImageWriter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace ZelDemo {

namespace {

constexpr int S = kTextureSize;

// ---- Noise ---------------------------------------------------------------------
// Integer hash of a lattice point: the same on every machine, unlike the
// distributions of <random>.
std::uint32_t hashPoint(int x, int y, std::uint32_t seed)
{
    // Unsigned arithmetic wraps, so overflow is well defined here, also for negative coordinates.
    // The shifts further down carry high bits into the low ones, which unitOf and the modulo in
    // plankTexture read.
    std::uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA77u;
    h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

float unitOf(std::uint32_t h)
{
    // A float holds 24-bit integers exactly, so the result cannot round up to 1: 0x800000 gives
    // 0.5 and 0xFFFFFF stays just below 1.
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0x1000000);
}

float smooth(float t)
{
    // The slope is zero at 0 and 1, so neighbouring noise cells meet without a crease. For
    // example, 0.25 becomes 0.0625 * 2.5 = 0.15625.
    return t * t * (3.0f - 2.0f * t);
}

float smoothStep(float edge0, float edge1, float x)
{
    // The two edges must differ, as their distance is the divisor. Outside them the result stays
    // at 0 or 1.
    return smooth(std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f));
}

// Value noise in [0, 1) over the unit square with cellsX x cellsY lattice
// cells, wrapping at the square's edges so that pictures tile.
float noise(float u, float v, int cellsX, int cellsY, std::uint32_t seed)
{
    const float fx = u * cellsX;
    const float fy = v * cellsY;
    const int ix = static_cast<int>(std::floor(fx));
    const int iy = static_cast<int>(std::floor(fy));
    const float tx = smooth(fx - ix);
    const float ty = smooth(fy - iy);
    auto at = [&](int i, int j) {
        // The double modulo brings negative indices into range as well: with 8 cells, 8 becomes 0
        // and -1 becomes 7. The last cell thus blends towards the values of the first, which
        // closes the seam.
        return unitOf(hashPoint(((i % cellsX) + cellsX) % cellsX, ((j % cellsY) + cellsY) % cellsY, seed));
    };
    const float top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx;
    const float bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx;
    return top + (bottom - top) * ty;
}

// Octaves of noise, each twice as fine and half as strong; in [0, 1).
float fractal(float u, float v, int cellsX, int cellsY, int octaves, std::uint32_t seed)
{
    float sum = 0, weight = 0, amplitude = 1;
    for (int o = 0; o < octaves; ++o) {
        // Each octave has its own seed, so the layers do not repeat one lattice's values. Doubling
        // the cells keeps their number whole, so every layer still wraps.
        sum += amplitude * noise(u, v, cellsX << o, cellsY << o, seed + 101u * o);
        weight += amplitude;
        amplitude *= 0.5f;
    }
    // Dividing by the summed amplitudes keeps the range: three octaves weigh 1 + 0.5 + 0.25 =
    // 1.75. At least one octave is needed, or this is 0 / 0.
    return sum / weight;
}

// ---- Colours ---------------------------------------------------------------------
QRgb rgb(float r, float g, float b)
{
    // Clamping matters because callers scale by factors above 1: 250 * 1.1 is 275 and becomes 255
    // instead of spilling into the next channel.
    auto c = [](float x) { return std::clamp(static_cast<int>(std::lround(x)), 0, 255); };
    return qRgb(c(r), c(g), c(b));
}

QRgb mix(QColor a, QColor b, float t)
{
    return rgb(a.red() + (b.red() - a.red()) * t, a.green() + (b.green() - a.green()) * t,
               a.blue() + (b.blue() - a.blue()) * t);
}

QRgb scaled(QRgb c, float factor)
{
    return rgb(qRed(c) * factor, qGreen(c) * factor, qBlue(c) * factor);
}

// A texture whose pixel at (x, y) is shade(x, y).
template <class Shade>
QImage paint(Shade shade)
{
    QImage image(S, S, QImage::Format_RGB32);
    for (int y = 0; y < S; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < S; ++x)
            line[x] = shade(x, y);
    }
    return image;
}

// Darkness of wood at (u, v) in [0, 1]: annual rings across the grain,
// warped, with fine fibres along it.
float woodDarkness(float u, float v, int rings, std::uint32_t seed)
{
    const float warp = fractal(u, v, 2, 4, 3, seed);
    // With a whole number of rings, v = 0 and v = 1 differ by whole turns, and the fraction taken
    // next is the same at both edges.
    const float t = v * rings + 1.2f * warp + 0.15f * fractal(u, v, 8, 32, 2, seed + 7);
    const float ring = t - std::floor(t);
    // Light rises until 0.35 of a ring, holds to 0.55 and falls to 0 at 1. Both ends are dark, so
    // the jump of the fraction from 1 back to 0 does not show.
    const float light = smoothStep(0.0f, 0.35f, ring) * (1.0f - smoothStep(0.55f, 1.0f, ring));
    // 8 cells along the grain against 128 across it stretch the noise into thin fibres.
    const float fibre = fractal(u, v, 8, 128, 2, seed + 13);
    return std::clamp(0.55f * (1.0f - light) + 0.35f * fibre, 0.0f, 1.0f);
}

} // namespace

QImage woodTexture(QColor light, QColor dark, int rings, std::uint32_t seed)
{
    return paint([&](int x, int y) { return mix(light, dark, woodDarkness(float(x) / S, float(y) / S, rings, seed)); });
}

QImage plankTexture(QColor light, QColor dark, int rows, std::uint32_t seed)
{
    // The rows come out even when their number divides 256: 8 rows are 32 pixels each.
    const int rowHeight = S / rows;
    const QColor gap = QColor(dark).darker(160);
    return paint([&](int x, int y) {
        const int row = y / rowHeight;
        const int inRow = y % rowHeight;
        // One board a row, a tile long, its joint somewhere along the row.
        const int joint = static_cast<int>(hashPoint(row, 0, seed) % S);
        // Distance from the joint, going round the tile; adding S keeps it from being negative.
        // With the joint at 200, x = 10 gives 66, and the gap falls on x = 200 and 201.
        const int along = (x - joint + S) % S;
        if (inRow < 2 || along < 2)
            return gap.rgb();
        const float tint = 0.9f + 0.2f * unitOf(hashPoint(row, 1, seed));
        // Each board shows its own stretch of the grain.
        const float v = (float(inRow) / rowHeight + row * 0.37f) * 0.25f;
        // A board covers a quarter of the v range, about one of the 4 rings before warping. Row 3
        // starts at 3 * 0.37 * 0.25 = 0.2775, and the seed changes with the row too.
        const float d = woodDarkness(float(x) / S, v - std::floor(v), 4, seed + 31u * row);
        return scaled(mix(light, dark, d), tint);
    });
}

QImage fabricTexture(QColor base, std::uint32_t seed)
{
    return paint([&](int x, int y) {
        const float u = float(x) / S, v = float(y) / S;
        // A checkerboard of 2 x 2 pixel blocks. With the thread and cloud terms, which are centred
        // on zero, the factor stays between about 0.81 and 1.19.
        const float weave = ((x / 2 + y / 2) % 2) ? 1.05f : 0.95f;
        const float thread = 0.12f * (noise(u, v, 64, 64, seed) - 0.5f);
        const float cloud = 0.16f * (fractal(u, v, 4, 4, 3, seed + 3) - 0.5f);
        return scaled(base.rgb(), weave + thread + cloud);
    });
}

QImage plasterTexture(QColor base, std::uint32_t seed)
{
    return paint([&](int x, int y) {
        return scaled(base.rgb(), 0.95f + 0.1f * fractal(float(x) / S, float(y) / S, 8, 8, 4, seed));
    });
}

QImage tileTexture(QColor tile, QColor grout, int count, std::uint32_t seed)
{
    const int cell = S / count;
    return paint([&](int x, int y) {
        // Grout takes the first 3 pixels of a cell on the left and top only; the right and bottom
        // edges border the grout of the next cell, or of the next copy of the picture. With 4
        // tiles a side, pixels 0 to 2 are grout and 3 to 63 tile.
        if (x % cell < 3 || y % cell < 3)
            return grout.rgb();
        const float tint = 0.94f + 0.08f * unitOf(hashPoint(x / cell, y / cell, seed));
        const float n = 0.06f * (fractal(float(x) / S, float(y) / S, 16, 16, 2, seed + 5) - 0.5f);
        return scaled(tile.rgb(), tint + n);
    });
}

QImage wallpaperTexture(QColor first, QColor second, std::uint32_t seed)
{
    const int band = S / 8;
    return paint([&](int x, int y) {
        const int inBand = x % band;
        QRgb c = ((x / band) % 2) ? second.rgb() : first.rgb();
        if (inBand == band / 2 || inBand == band / 2 + 1)
            c = scaled(c, 0.85f);
        // A small diamond in every other band.
        const int cy = (y % band) - band / 2, cx = inBand - band / 2;
        // Drawn after the darker centre line so that it covers it. The diamond is 9 pixels wide at
        // its middle and repeats every 32 pixels down the band.
        if ((x / band) % 2 == 0 && std::abs(cx) + std::abs(cy) < 5)
            c = second.rgb();
        return scaled(c, 0.96f + 0.08f * fractal(float(x) / S, float(y) / S, 8, 8, 3, seed));
    });
}

QImage plaidTexture(QColor base, QColor stripe, QColor thinStripe, std::uint32_t seed)
{
    const int period = S / 4;
    auto within = [&](int p, int from, int to) { return (p % period >= from && p % period < to) ? 1.0f : 0.0f; };
    return paint([&](int x, int y) {
        // Each direction gives half, so crossings come out strongest: a wide stripe mixes in 40%
        // of its colour alone and 80% where two cross, a thin one 50% and 100%.
        const float wide = 0.5f * (within(x, 8, 24) + within(y, 8, 24));
        const float thin = 0.5f * (within(x, 40, 43) + within(y, 40, 43));
        const QColor c = QColor::fromRgb(mix(QColor::fromRgb(mix(base, stripe, wide * 0.8f)), thinStripe, thin));
        const float weave = ((x + y) % 2) ? 1.03f : 0.97f;
        const float n = 0.08f * (noise(float(x) / S, float(y) / S, 32, 32, seed) - 0.5f);
        return scaled(c.rgb(), weave + n);
    });
}

QImage metalTexture(QColor base, std::uint32_t seed)
{
    return paint([&](int x, int y) {
        // Few cells across the width and many down the height draw the noise out into horizontal
        // streaks.
        return scaled(base.rgb(), 0.88f + 0.24f * fractal(float(x) / S, float(y) / S, 2, 64, 3, seed));
    });
}

QImage spineTexture(const std::vector<QColor>& colours, std::uint32_t seed)
{
    // The number of colours is a divisor below.
    if (colours.empty())
        throw std::invalid_argument("spineTexture: no colours");
    const int count = static_cast<int>(colours.size());
    const QColor gold(214, 182, 96);
    return paint([&](int x, int y) {
        const int book = x * count / S;
        const int left = book * S / count, right = (book + 1) * S / count;
        QRgb c = colours[book].rgb();
        if ((y >= 36 && y < 41) || (y >= 210 && y < 215))
            c = gold.rgb();
        // Darkens the edges of a book, over the gold bands too. Rounding can leave a pixel on the
        // right border with the left book: with three colours the border is 85, and x = 85 gives
        // 85 * 3 / 256 = 0, so right - x may be 0.
        if (x - left < 2 || right - x <= 2)
            c = scaled(c, 0.7f);
        return scaled(c, 0.93f + 0.12f * fractal(float(x) / S, float(y) / S, 16, 16, 2, seed));
    });
}

QByteArray jpegBytes(const QImage& image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(quality);
    // JPEG has no alpha channel, so the picture is brought to an opaque format first.
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32)))
        throw std::runtime_error("cannot encode a JPEG picture: " + writer.errorString().toStdString());
    return bytes;
}

QImage renderView(const std::vector<ViewItem>& items, const std::map<std::string, MaterialLook>& looks,
                  int width, int height, float yawDegrees, float pitchDegrees)
{
    constexpr int kSamples = 3; // rendered larger, then scaled down for smooth edges
    const int w = width * kSamples, h = height * kSamples;
    // The right-hand factor acts first: the scene is turned about its vertical axis, then tipped.
    // A positive pitch moves the tops towards the viewer, which shows the models from above.
    const Ogre::Quaternion view = Ogre::Quaternion(Ogre::Degree(pitchDegrees), Ogre::Vector3::UNIT_X)
                                * Ogre::Quaternion(Ogre::Degree(yawDegrees), Ogre::Vector3::UNIT_Y);
    // Points towards the light and is in world space like the corners' normals, so turning the
    // view does not move the light around the models.
    const Ogre::Vector3 light = Ogre::Vector3(-0.4f, 0.85f, 0.55f).normalisedCopy();

    struct Corner {
        Ogre::Vector3 at;      // view space: x right, y up, z towards the viewer
        Ogre::Vector3 normal;  // world space
        Ogre::Vector2 uv;
    };
    struct Triangle {
        Corner c[3];
        const MaterialLook* look;
    };
    std::vector<Triangle> triangles;
    Ogre::AxisAlignedBox extent;
    for (const ViewItem& item : items) {
        for (const MeshPart& part : item.mesh->parts()) {
            // Skipped before the extent grows, so hidden parts do not affect the fit either.
            if (std::find(item.hiddenParts.begin(), item.hiddenParts.end(), part.name) != item.hiddenParts.end())
                continue;
            auto found = looks.find(part.material);
            // Points into the caller's map, which must stay unchanged during the call. Materials
            // without a look keep null and are drawn grey.
            const MaterialLook* look = found == looks.end() ? nullptr : &found->second;
            for (std::size_t i = 0; i + 2 < part.indices.size(); i += 3) {
                Triangle t;
                t.look = look;
                for (int k = 0; k < 3; ++k) {
                    const MeshVertex& v = part.vertices[part.indices[i + k]];
                    t.c[k].at = view * (item.orientation * v.position + item.position);
                    t.c[k].normal = item.orientation * v.normal;
                    t.c[k].uv = v.uv;
                    extent.merge(t.c[k].at);
                }
                triangles.push_back(t);
            }
        }
    }

    QImage big(w, h, QImage::Format_RGB32);
    big.fill(Qt::white);
    if (extent.isNull())
        return big.scaled(width, height);
    const Ogre::Vector3 size = extent.getSize();
    // The tighter direction decides, leaving a tenth of it as margin. For a 300 x 200 picture and
    // a model 2 wide and 1 high, that is min(810 / 2, 540 / 1) = 405 pixels per unit. The lower
    // bound avoids dividing by zero for flat models.
    const float scale = std::min(w * 0.9f / std::max(size.x, 1e-3f), h * 0.9f / std::max(size.y, 1e-3f));
    const Ogre::Vector3 centre = extent.getCenter();
    auto toScreen = [&](const Ogre::Vector3& p) {
        return Ogre::Vector2((p.x - centre.x) * scale + w / 2.0f, h / 2.0f - (p.y - centre.y) * scale);
    };

    // A larger z is nearer to the viewer, so starting at minus infinity lets the first triangle on
    // a pixel win.
    std::vector<float> depth(static_cast<std::size_t>(w) * h, -std::numeric_limits<float>::infinity());
    for (const Triangle& t : triangles) {
        const Ogre::Vector2 a = toScreen(t.c[0].at), b = toScreen(t.c[1].at), c = toScreen(t.c[2].at);
        // Screen y runs down, so a triangle facing the viewer turns clockwise.
        const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        // Drops triangles that are turned away or edge-on, and keeps the divisor below away from
        // zero. Corners (0,0), (10,0), (0,-10) give -100 and are drawn. An open shell therefore
        // shows its inner side only if addConeShell was asked for it.
        if (area >= -1e-6f)
            continue;
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
        const int x1 = std::min(w - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
        const int y1 = std::min(h - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
        for (int y = y0; y <= y1; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(big.scanLine(y));
            for (int x = x0; x <= x1; ++x) {
                const Ogre::Vector2 p(x + 0.5f, y + 0.5f);
                // Each weight is a sub-triangle's share of the whole area. Both have the same sign
                // for a point inside, so the weights are positive there although the area is
                // negative.
                const float w0 = ((b.x - p.x) * (c.y - p.y) - (b.y - p.y) * (c.x - p.x)) / area;
                const float w1 = ((c.x - p.x) * (a.y - p.y) - (c.y - p.y) * (a.x - p.x)) / area;
                const float w2 = 1.0f - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0)
                    continue;
                // Without perspective, depth and texture coordinates change evenly across the
                // screen, so plain weighting is exact.
                const float z = w0 * t.c[0].at.z + w1 * t.c[1].at.z + w2 * t.c[2].at.z;
                float& stored = depth[static_cast<std::size_t>(y) * w + x];
                if (z <= stored)
                    continue;
                stored = z;
                Ogre::Vector3 n = t.c[0].normal * w0 + t.c[1].normal * w1 + t.c[2].normal * w2;
                // Blending unit normals shortens them, which would darken the middle of smooth
                // surfaces.
                n.normalise();
                const float lit = 0.42f + 0.58f * std::max(0.0f, n.dotProduct(light));
                QRgb colour = qRgb(160, 160, 160);
                if (t.look && !t.look->picture.isNull()) {
                    const Ogre::Vector2 uv = t.c[0].uv * w0 + t.c[1].uv * w1 + t.c[2].uv * w2;
                    const QImage& pic = t.look->picture;
                    // Taking off the floor repeats the picture and handles the negative v values
                    // from addBox: -0.25 reads at 0.75. For a tiny negative value the difference
                    // can round to 1, and the modulo then brings the index back to 0.
                    const int px = static_cast<int>((uv.x - std::floor(uv.x)) * pic.width()) % pic.width();
                    const int py = static_cast<int>((uv.y - std::floor(uv.y)) * pic.height()) % pic.height();
                    colour = pic.pixel(px, py);
                } else if (t.look) {
                    colour = t.look->colour.rgb();
                }
                line[x] = scaled(colour, lit);
            }
        }
    }
    // Each final pixel blends a block of 3 x 3 rendered ones.
    return big.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace ZelDemo
