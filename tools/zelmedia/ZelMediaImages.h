// Pictures of the editor's media, computed from code so that the same build
// always writes the same pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ZelMedia {

// 8-bit picture, rows top to bottom, channels interleaved (3 = RGB, 4 = RGBA).
struct Image {
    int width = 0;
    int height = 0;
    int channels = 3;
    std::vector<std::uint8_t> pixels;

    Image() = default;
    Image(int w, int h, int c) : width(w), height(h), channels(c), pixels(size_t(w) * h * c, 0) {}
    std::uint8_t* at(int x, int y) { return &pixels[(size_t(y) * width + x) * channels]; }
    const std::uint8_t* at(int x, int y) const { return &pixels[(size_t(y) * width + x) * channels]; }
    // Colour components are given in 0..1 and clamped.
    void set(int x, int y, float r, float g, float b, float a = 1.0f);
};

// One picture and the file name it is stored under.
struct NamedImage {
    std::string fileName;
    Image image;
};

// Random unit rotation vectors per pixel (red, green = cos, sin mapped to 0..255),
// a tiling noise read by the soft-shadow filter and the ambient occlusion.
Image makeKernelRotation(int size, std::uint32_t seed);

// Soft round glow, bright in the middle and black at the rim.
Image makeDarkLight(int size);

// Sphere maps (mirror ball pictures) of a bright room, added to a surface's
// colour: a cool brushed steel and a dark glossy glaze with soft highlights.
Image makeSphereMapSteel(int size);
Image makeSphereMapCeramics(int size);

// Tiling cloud layer: colour for a plain textured sky, cloud cover in alpha.
Image makeClouds(int size, std::uint32_t seed);

// Face picture of the download placeholder box: a downward arrow into a tray.
Image makeDownloadFace(int size);

// Six faces of the environment cube seen in glass; file suffixes _fr, _bk,
// _lf, _rt, _up, _dn after the given base name.
std::vector<NamedImage> makeGlassEnvironment(const std::string& baseName, const std::string& extension,
                                             int size);

// Tiling value noise in 0..1 with the given lattice period (cells across the
// unit square), summed over octaves; u and v in 0..1 wrap seamlessly.
float tilingNoise(float u, float v, int period, int octaves, std::uint32_t seed);

} // namespace ZelMedia
