// zelmedia: writes the generated pictures and meshes of the editor's media.
//
//   zelmedia <media folder>
//
// Pictures go to <media folder>/textures, meshes and the hue panel's material
// script to <media folder>/models. The output only depends on this code.

#include "ZelMediaImages.h"
#include "ZelMediaMeshes.h"

#include <OgreDefaultHardwareBufferManager.h>
#include <OgreException.h>
#include <OgreLogManager.h>
#include <OgreRoot.h>

#include <QCoreApplication>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

namespace fs = std::filesystem;
using namespace ZelMedia;

namespace {

bool saveImage(const Image& img, const fs::path& path)
{
    QImage::Format format = img.channels == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888;
    // QImage wraps the pixel buffer without copying it, so img must outlive q. The row stride is
    // passed because QImage otherwise expects rows padded to four bytes: a 3-channel row 50 pixels
    // wide is 150 bytes here, not 152.
    QImage q(img.pixels.data(), img.width, img.height, img.width * img.channels, format);
    const bool jpeg = path.extension() == ".jpg";
    // 92 is the JPEG quality; -1 leaves PNG at Qt's default setting.
    if (!q.save(QString::fromStdString(path.string()), jpeg ? "JPG" : "PNG", jpeg ? 92 : -1)) {
        std::cerr << "zelmedia: cannot write " << path << "\n";
        return false;
    }
    return true;
}

bool saveText(const std::string& text, const fs::path& path)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // A failed open sets the stream's fail state too, so this one test after the flush covers
    // opening, writing and flushing.
    if (!out.flush()) {
        std::cerr << "zelmedia: cannot write " << path << "\n";
        return false;
    }
    return true;
}

bool writeTextures(const fs::path& dir)
{
    // The &= operator does not short-circuit, so a failed picture clears ok but the remaining ones
    // are still written.
    bool ok = true;
    ok &= saveImage(makeKernelRotation(64, 20240611u), dir / "KernelRotation.png");
    ok &= saveImage(makeDarkLight(256), dir / "darklight.jpg");
    ok &= saveImage(makeSphereMapSteel(256), dir / "spherical_steel.jpg");
    ok &= saveImage(makeSphereMapCeramics(256), dir / "spherical_ceramics.jpg");
    ok &= saveImage(makeClouds(512, 7331u), dir / "zel_sky_clouds.png");
    ok &= saveImage(makeDownloadFace(128), dir / "zel_download.png");
    for (const NamedImage& face : makeGlassEnvironment("zel_glass_env", ".png", 64))
        ok &= saveImage(face.image, dir / face.fileName);
    return ok;
}

bool writeMeshes(const fs::path& dir)
{
    // A root without render system is enough to build and serialise meshes;
    // its log stays in memory.
    auto logs = std::make_unique<Ogre::LogManager>();
    // The log becomes the default one, with debugger output off and file output suppressed. It has
    // to exist before Root, which would otherwise create a log manager of its own.
    logs->createLog("zelmedia.log", true, false, true);
    auto root = std::make_unique<Ogre::Root>("", "", "");
    // Mesh vertex and index buffers come from a hardware buffer manager. A render system normally
    // supplies it; without one, this software version stands in and must exist before the first
    // mesh is built.
    auto buffers = std::make_unique<Ogre::DefaultHardwareBufferManager>();
    bool ok = true;
    try {
        // An Ogre exception from one mesh skips the remaining meshes and the material script.
        writeMesh(makeDownloadBox("Zel/DownLoadBox"), "DownLoadBox.mesh", (dir / "DownLoadBox.mesh").string());
        writeMesh(makeLightMarker("Zel/LightMarker/Bulb", "Zel/LightMarker/Socket"), "scbLight_Direct.mesh",
                  (dir / "scbLight_Direct.mesh").string());
        const int columns = 12, rows = 6;
        // The panel mesh and its material script are built from the same cells, so the two must
        // keep sharing this list.
        std::vector<HueCell> cells = hueCells(columns, rows);
        writeMesh(makeHuePanel(cells, columns, 0.1f, 0.008f), "huePanel.mesh", (dir / "huePanel.mesh").string());
        ok &= saveText(hueMaterialScript(cells), dir / "huePanel.material");
    } catch (const Ogre::Exception& e) {
        std::cerr << "zelmedia: " << e.getFullDescription() << "\n";
        ok = false;
    }
    // Teardown reverses construction. The log manager goes last, at return, so messages from
    // Root's shutdown still have a log.
    buffers.reset();
    root.reset();
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: zelmedia <media folder>\n";
        return 2;
    }
    // Qt finds its image format plugins through the application's library paths, so this object
    // comes before the first save.
    QCoreApplication app(argc, argv);
    const fs::path media = argv[1];
    std::error_code ec;
    for (const char* sub : {"textures", "models"}) {
        fs::create_directories(media / sub, ec);
        // create_directories also returns false for a folder that already exists, so the error
        // code decides, not the return value.
        if (ec) {
            std::cerr << "zelmedia: cannot create " << media / sub << ": " << ec.message() << "\n";
            return 1;
        }
    }
    bool ok = writeTextures(media / "textures");
    ok &= writeMeshes(media / "models");
    return ok ? 0 : 1;
}
