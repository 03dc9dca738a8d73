// The projection of one tile: equal to the camera's projection sheared and
// scaled in view space as the tiled render is described (P * S * Z), and
// each tile's share of the view fills the whole picture.
#include "ZelTiledRender.h"

#include <OgreMatrix4.h>
#include <OgreVector.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A symmetric perspective projection in OGRE's (OpenGL) form.
Ogre::Matrix4 perspective(float fovY, float aspect, float nearDistance, float farDistance)
{
    const float t = std::tan(fovY / 2) * nearDistance, r = t * aspect;
    Ogre::Matrix4 m = Ogre::Matrix4::ZERO;
    m[0][0] = nearDistance / r;
    m[1][1] = nearDistance / t;
    m[2][2] = -(farDistance + nearDistance) / (farDistance - nearDistance);
    m[2][3] = -2 * farDistance * nearDistance / (farDistance - nearDistance);
    m[3][2] = -1;
    return m;
}

// Where a view-space point lands in normalised device coordinates.
Ogre::Vector3 ndc(const Ogre::Matrix4& projection, const Ogre::Vector3& view)
{
    return projection * view;   // OGRE divides by w
}

} // namespace

TEST(TileProjection, EqualsTheViewSpaceShearAndScale)
{
    const float d = 0.1f;
    const float fovY = 0.9f, aspect = 4.0f / 3.0f;
    const Ogre::Matrix4 p = perspective(fovY, aspect, d, 500.0f);
    // The near plane's size.
    const float h = 2 * std::tan(fovY / 2) * d, w = h * aspect;
    for (int n : {2, 3, 4}) {
        const float c = (n - 1) * 0.5f;
        for (int i = 0; i < n * n; ++i) {
            const int x = i % n, y = i / n;
            Ogre::Matrix4 s = Ogre::Matrix4::IDENTITY;
            s[0][2] = (x - c) * w / d;
            s[1][2] = -(y - c) * h / d;
            Ogre::Matrix4 z = Ogre::Matrix4::IDENTITY;
            z[0][0] = static_cast<float>(n);
            z[1][1] = static_cast<float>(n);
            const Ogre::Matrix4 expected = p * s * z;
            const Ogre::Matrix4 tile = ZelCore::tileProjection(p, n, x, y);
            for (int r = 0; r < 4; ++r)
                for (int k = 0; k < 4; ++k)
                    EXPECT_NEAR(tile[r][k], expected[r][k], 1e-4f) << "n " << n << " tile " << i << " [" << r << "][" << k << "]";
        }
    }
}

TEST(TileProjection, EachTileFillsThePictureWithItsShare)
{
    const Ogre::Matrix4 p = perspective(1.0f, 1.5f, 0.5f, 100.0f);
    EXPECT_EQ(ZelCore::tileProjection(p, 1, 0, 0), p);
    for (int n : {2, 3}) {
        for (int i = 0; i < n * n; ++i) {
            const int x = i % n, y = i / n;
            const Ogre::Matrix4 tile = ZelCore::tileProjection(p, n, x, y);
            // The corners of the tile's share of the full picture, in the
            // full picture's device coordinates (row 0 at the top).
            const float left = -1 + 2.0f * x / n, right = -1 + 2.0f * (x + 1) / n;
            const float top = 1 - 2.0f * y / n, bottom = 1 - 2.0f * (y + 1) / n;
            for (const Ogre::Vector2 corner : {Ogre::Vector2(left, top), Ogre::Vector2(right, bottom)}) {
                // A view-space point 7 units ahead that shows at that corner.
                const Ogre::Vector3 probe = p.inverse() * Ogre::Vector3(corner.x, corner.y, 0.9f);
                const Ogre::Vector3 at = ndc(tile, probe);
                EXPECT_NEAR(std::fabs(at.x), 1.0f, 1e-3f) << n << " " << i;
                EXPECT_NEAR(std::fabs(at.y), 1.0f, 1e-3f) << n << " " << i;
                EXPECT_NEAR(at.x, corner.x == left ? -1.0f : 1.0f, 1e-3f) << n << " " << i;
                EXPECT_NEAR(at.y, corner.y == top ? 1.0f : -1.0f, 1e-3f) << n << " " << i;
            }
        }
    }
}
