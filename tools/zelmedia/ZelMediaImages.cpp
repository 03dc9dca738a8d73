/*
 * Computes pictures pixel by pixel from formulas, sizes and seeds alone. Each maker fills a new
 * Image through set, which turns float colours into bytes. Noise is built in layers: hash gives a
 * number for a lattice point, valueNoise blends the four points around a position, and tilingNoise
 * sums ever finer lattices. Both sphere maps come from one routine that reflects the view
 * direction and asks roomEnvironment for the colour seen there. Nothing is kept between calls, so
 * equal arguments give equal pixels.
 */
#include "ZelMediaImages.h"

#include <algorithm>
#include <cmath>

namespace ZelMedia {

namespace {

const float kPi = 3.14159265358979f;

// Clamping has to come before the cast: 1.2 would become 306 and wrap to 50. Rounding is to the
// nearest step, so 0.5 (127.5) gives 128.
std::uint8_t toByte(float v)
{
    v = std::clamp(v, 0.0f, 1.0f);
    return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}

// Eased step from 0 at e0 to 1 at e1, flat at both ends so that no edge shows; halfway gives 0.5.
// e0 and e1 must differ, as their difference is the divisor.
float smoothstep(float e0, float e1, float x)
{
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float mix(float a, float b, float t) { return a + (b - a) * t; }

struct Rgb {
    float r, g, b;
};

Rgb mix(const Rgb& a, const Rgb& b, float t) { return {mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t)}; }

// Small deterministic generator (xorshift32); never 0 once seeded.
struct Random {
    // Zero would be a fixed point of the shifts and repeat for ever, hence the replacement for a
    // zero seed.
    std::uint32_t state;
    explicit Random(std::uint32_t seed) : state(seed ? seed : 0x9e3779b9u) {}
    std::uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // 24 bits fit a float exactly, so the largest result stays below 1; all 32 bits could round up
    // to 1.
    float unit() { return float(next() >> 8) / float(1u << 24); } // 0 <= x < 1
};

// Unsigned products wrap by design. The shifts bring high bits down, so that neighbouring lattice
// points get unrelated values.
std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed)
{
    std::uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// Wraps the lattice point into 0..period-1, which is what makes the noise tile. The remainder is
// taken twice because % keeps the sign: with period 4, -1 becomes 3, and 4 becomes 0. period must
// be above 0.
float latticeValue(int x, int y, int period, std::uint32_t seed)
{
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    return float(hash(std::uint32_t(x), std::uint32_t(y), seed) >> 8) / float(1u << 24);
}

float valueNoise(float u, float v, int period, std::uint32_t seed)
{
    // With u = 0.3 and period 4, x is 1.2: lattice columns 1 and 2 are blended with fx = 0.2,
    // eased to 0.104. The easing hides the cell borders.
    float x = u * period, y = v * period;
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = x - x0, fy = y - y0;
    fx = fx * fx * (3.0f - 2.0f * fx);
    fy = fy * fy * (3.0f - 2.0f * fy);
    float a = latticeValue(x0, y0, period, seed), b = latticeValue(x0 + 1, y0, period, seed);
    float c = latticeValue(x0, y0 + 1, period, seed), d = latticeValue(x0 + 1, y0 + 1, period, seed);
    return mix(mix(a, b, fx), mix(c, d, fx), fy);
}

// Colour of a bright room seen in a reflection, by direction (y up, z towards
// the viewer): cool and bright for steel, dark and warm for glaze.
Rgb roomEnvironment(float x, float y, float z, bool steel)
{
    const Rgb ceiling = steel ? Rgb{0.62f, 0.68f, 0.76f} : Rgb{0.10f, 0.10f, 0.11f};
    const Rgb horizon = steel ? Rgb{0.86f, 0.88f, 0.90f} : Rgb{0.16f, 0.15f, 0.14f};
    const Rgb floor = steel ? Rgb{0.22f, 0.21f, 0.20f} : Rgb{0.03f, 0.03f, 0.03f};
    // y picks the half: the ceiling colour is reached at y = 0.7, the floor colour already at y =
    // -0.35, and both start from the horizon so they meet at 0.
    Rgb c = y >= 0.0f ? mix(horizon, ceiling, smoothstep(0.0f, 0.7f, y))
                      : mix(horizon, floor, smoothstep(0.0f, 0.35f, -y));
    // Two windows: a large one up and to the left, a small one to the right.
    struct Window { float x, y, z, sharpness, strength; };
    const Window windows[] = {{-0.45f, 0.55f, 0.70f, steel ? 60.0f : 25.0f, steel ? 0.9f : 0.85f},
                              {0.70f, 0.25f, 0.66f, steel ? 140.0f : 60.0f, steel ? 0.6f : 0.45f}};
    for (const Window& w : windows) {
        float len = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
        float d = (x * w.x + y * w.y + z * w.z) / len;
        // d is the cosine of the angle to the window, so the spot peaks at strength where d = 1.
        // At d = 0.95 a sharpness of 60 leaves about 5 percent of it, one of 25 about 29 percent.
        // Sums may pass 1; Image::set clamps them.
        float spot = std::exp((d - 1.0f) * w.sharpness) * w.strength;
        c = {c.r + spot, c.g + spot, c.b + spot * (steel ? 1.0f : 0.95f)};
    }
    return c;
}

// Treats each pixel as a point on a mirror ball. The centre has normal (0, 0, 1) and reflects
// straight back to the viewer; at 0.707 of the radius the reflection points sideways, and at the
// rim directly behind the ball.
Image makeSphereMap(int size, bool steel)
{
    Image img(size, size, 3);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Point on the unit disc; outside it the rim direction continues.
            float px = (x + 0.5f) / size * 2.0f - 1.0f;
            float py = 1.0f - (y + 0.5f) / size * 2.0f;
            float r2 = px * px + py * py;
            // Pulling the corners onto the rim makes nz 0, so they all share the reflection (0, 0,
            // -1) and the map has no hard edge around the disc.
            if (r2 > 1.0f) {
                float r = std::sqrt(r2);
                px /= r;
                py /= r;
                r2 = 1.0f;
            }
            float nz = std::sqrt(std::max(0.0f, 1.0f - r2));
            // Reflection of the view direction (0, 0, -1) about the normal.
            float rx = 2.0f * nz * px, ry = 2.0f * nz * py, rz = 2.0f * nz * nz - 1.0f;
            Rgb c = roomEnvironment(rx, ry, rz, steel);
            // The noise spans 3.2 cells across but 64 down, which stretches it into streaks.
            // Centred on 0, it shifts the colour by at most 0.03 either way.
            if (steel) {
                // Brushed look: fine horizontal streaks, varying along the row.
                float streak = 0.06f * (tilingNoise(float(x) / size * 0.05f, float(y) / size, 64, 2, 911u) - 0.5f);
                c = {c.r + streak, c.g + streak, c.b + streak};
            }
            img.set(x, y, c.r, c.g, c.b);
        }
    }
    return img;
}

} // namespace

// x and y must lie inside the picture, as at does not check them. With 3 channels alpha is
// dropped, because a fourth byte would land in the next pixel.
void Image::set(int x, int y, float r, float g, float b, float a)
{
    std::uint8_t* p = at(x, y);
    p[0] = toByte(r);
    p[1] = toByte(g);
    p[2] = toByte(b);
    if (channels == 4)
        p[3] = toByte(a);
}

float tilingNoise(float u, float v, int period, int octaves, std::uint32_t seed)
{
    float sum = 0.0f, amplitude = 0.5f, norm = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        // Doubling the period keeps a whole number of cells across the square, so every octave
        // still wraps. The seed changes too, so that the octaves do not repeat one pattern at
        // different scales.
        sum += amplitude * valueNoise(u, v, period << o, seed + std::uint32_t(o) * 7919u);
        norm += amplitude;
        amplitude *= 0.5f;
    }
    // Five octaves weigh 0.96875 together; dividing by that keeps the result in 0..1. octaves must
    // be at least 1, or this is 0 / 0.
    return sum / norm;
}

Image makeKernelRotation(int size, std::uint32_t seed)
{
    Image img(size, size, 3);
    Random rnd(seed);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // One draw per pixel, row by row: changing the loop order changes the picture for a
            // given seed. Angle 0 is stored as 255, 128, 0.
            float a = rnd.unit() * 2.0f * kPi;
            img.set(x, y, 0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a), 0.0f);
        }
    }
    return img;
}

Image makeDarkLight(int size)
{
    Image img(size, size, 3);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float dx = (x + 0.5f) / size * 2.0f - 1.0f;
            float dy = (y + 0.5f) / size * 2.0f - 1.0f;
            float r = std::sqrt(dx * dx + dy * dy);
            // Corners lie beyond r = 1 and are clamped to black. Squaring narrows the glow: at r =
            // 0.5 the step gives 0.5 and v ends as 0.25.
            float v = 1.0f - smoothstep(0.0f, 1.0f, r);
            v = v * v;
            img.set(x, y, v, v * 0.96f, v * 0.86f);
        }
    }
    return img;
}

Image makeSphereMapSteel(int size) { return makeSphereMap(size, true); }

Image makeSphereMapCeramics(int size) { return makeSphereMap(size, false); }

Image makeClouds(int size, std::uint32_t seed)
{
    Image img(size, size, 4);
    const Rgb sky{0.36f, 0.56f, 0.86f};
    const Rgb cloud{0.97f, 0.97f, 0.98f};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            float n = tilingNoise(u, v, 4, 5, seed);
            // Noise up to 0.46 is clear sky with alpha 0, from 0.72 on full cloud.
            float cover = smoothstep(0.46f, 0.72f, n);
            // Darker undersides where the cloud is thick.
            float shade = 1.0f - 0.25f * smoothstep(0.65f, 0.9f, n);
            Rgb c = mix(sky, Rgb{cloud.r * shade, cloud.g * shade, cloud.b * shade}, cover);
            img.set(x, y, c.r, c.g, c.b, cover);
        }
    }
    return img;
}

Image makeDownloadFace(int size)
{
    Image img(size, size, 3);
    const Rgb face{0.80f, 0.84f, 0.90f};
    const Rgb border{0.36f, 0.44f, 0.56f};
    const Rgb arrow{0.12f, 0.42f, 0.85f};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float u = (x + 0.5f) / size, v = (y + 0.5f) / size; // v grows downwards
            Rgb c = face;
            float edge = std::min(std::min(u, 1.0f - u), std::min(v, 1.0f - v));
            if (edge < 0.06f)
                c = border;
            float cu = std::fabs(u - 0.5f);
            bool shaft = cu < 0.09f && v > 0.18f && v < 0.52f;
            // The half width shrinks from 0.242 at v = 0.52 to 0 at v = 0.74, so the tip points
            // down.
            bool head = v >= 0.52f && v < 0.74f && cu < (0.74f - v) * 1.1f;
            bool tray = v > 0.80f && v < 0.86f && cu < 0.30f;
            if (shaft || head || tray)
                c = arrow;
            img.set(x, y, c.r, c.g, c.b);
        }
    }
    return img;
}

std::vector<NamedImage> makeGlassEnvironment(const std::string& baseName, const std::string& extension, int size)
{
    // Every side face carries the same vertical gradient, so the faces meet
    // without seams; the top and bottom faces take the colours of the side
    // faces' first and last rows.
    const Rgb top{0.80f, 0.86f, 0.95f};
    const Rgb horizon{1.0f, 1.0f, 1.0f};
    const Rgb bottom{0.30f, 0.28f, 0.26f};
    auto sideColour = [&](float v) { // v 0 at the top row, 1 at the bottom row
        return v < 0.5f ? mix(top, horizon, smoothstep(0.0f, 0.5f, v))
                        : mix(horizon, bottom, smoothstep(0.5f, 0.75f, v));
    };
    std::vector<NamedImage> faces;
    // The faces are returned in this order.
    for (const char* suffix : {"_fr", "_bk", "_lf", "_rt", "_up", "_dn"}) {
        Image img(size, size, 3);
        std::string s = suffix;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                // Dividing by size - 1 makes the first and last rows exactly v = 0 and v = 1, so
                // they match the top and bottom faces. size must be at least 2.
                Rgb c = s == "_up" ? top : s == "_dn" ? bottom : sideColour(float(y) / float(size - 1));
                img.set(x, y, c.r, c.g, c.b);
            }
        }
        faces.push_back({baseName + s + extension, std::move(img)});
    }
    return faces;
}

} // namespace ZelMedia
