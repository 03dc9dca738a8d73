// A plain description of an opened house that a bare OGRE program can
// rebuild: the archives the house added, its objects (mesh, pose, the
// materials the file gives them), its lights, the shadow settings, the
// camera lens and the box around the objects. The house benchmark writes it
// from the program's scene; the reference program reads it. One record a
// line, fields separated by tabs, numbers in the C locale.
//
// For a reference that draws the house with the effects library's programs
// it also holds what the view ended up with: per sub-entity the effects the
// library reports and the material as drawn (every pass's colours, texture
// units and the values its programs were given), the folders the pictures
// came from and the library's scene-wide shadow values.
#pragma once

#include <OgreAxisAlignedBox.h>
#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <algorithm>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace zelbench {

struct ManifestLocation {
    std::string group;
    std::string archive;
    std::string type;   // "Zip" or "FileSystem"
};

// A texture unit as drawn. The texture is named only for content_type named.
struct ManifestUnit {
    int content = 0;       // Ogre::TextureUnitState::ContentType
    int textureType = 2;   // Ogre::TextureType
    std::string texture;
    float uScale = 1, vScale = 1, uScroll = 0, vScroll = 0, rotateDegrees = 0;
    int minFilter = 0, magFilter = 0, mipFilter = 0;   // Ogre::FilterOptions
    unsigned anisotropy = 1;
};

// The values a pass's program was given by name (not the ones OGRE fills in
// every frame): the vertex program's when `fragment` is false.
struct ManifestConstant {
    bool fragment = true;
    std::string name;
    std::vector<float> values;
};

struct ManifestPass {
    Ogre::ColourValue ambient, diffuse, specular, emissive;
    float shininess = 0;
    std::vector<ManifestUnit> units;
    std::vector<ManifestConstant> constants;
};

// One sub-entity as the view draws it: the material it shows, the effect
// bits the effects library reports for it (getEffectFlags), the blend of its
// exclusive effect, and technique 0 of its material.
struct ManifestLook {
    unsigned sub = 0;
    int flags = 0;
    float blend = 0;
    std::string material, group;
    std::vector<ManifestPass> passes;
};

struct ManifestEntity {
    std::string name, mesh, group;
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    Ogre::Vector3 scale = Ogre::Vector3::UNIT_SCALE;
    bool castShadows = true;
    bool visible = true;
    // Sub-entity index and the material the file gives it.
    std::vector<std::pair<unsigned, std::string>> materials;
    std::vector<ManifestLook> looks;
};

struct ManifestLight {
    int type = 0;   // Ogre::Light::LightTypes
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    Ogre::Vector3 direction = Ogre::Vector3::NEGATIVE_UNIT_Z;
    Ogre::ColourValue diffuse = Ogre::ColourValue::White;
    Ogre::ColourValue specular = Ogre::ColourValue::Black;
    float range = 100000, constant = 1, linear = 0, quadratic = 0;
    float inner = 30, outer = 40, falloff = 1;   // degrees
    bool castShadows = false;
    bool visible = true;
    bool shadowLight = false;     // the effects library was given it as a shadow light
    bool followsCamera = false;   // hangs under the camera's node, at its place
};

struct HouseManifest {
    float fovyDegrees = 45, nearClip = 0.01f, farClip = 0;
    Ogre::ColourValue ambient = Ogre::ColourValue::Black;
    unsigned shadowSize = 0, shadowCount = 0;
    int shadowFormat = 0;   // Ogre::PixelFormat
    Ogre::AxisAlignedBox bounds;
    std::vector<ManifestLocation> locations;
    std::vector<ManifestEntity> entities;
    std::vector<ManifestLight> lights;
    // The effects library's scene-wide shadow brightness and softness;
    // `effects` is false when the program ran without the library.
    bool effects = false;
    float shadowParam = 0, shadowSoft = 0;
    // Where the pictures of the looks were found, for a program whose
    // resources do not name those folders.
    std::vector<ManifestLocation> pictures;
};

namespace manifestdetail {

inline void put(std::ostream& out, const Ogre::Vector3& v) { out << '\t' << v.x << '\t' << v.y << '\t' << v.z; }
inline void put(std::ostream& out, const Ogre::ColourValue& c)
{
    out << '\t' << c.r << '\t' << c.g << '\t' << c.b << '\t' << c.a;
}
inline void get(std::istream& in, Ogre::Vector3& v) { in >> v.x >> v.y >> v.z; }
inline void get(std::istream& in, Ogre::ColourValue& c) { in >> c.r >> c.g >> c.b >> c.a; }

// The tab-separated fields of a line.
inline std::vector<std::string> fields(const std::string& line)
{
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', from);
        out.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
        if (tab == std::string::npos)
            return out;
        from = tab + 1;
    }
}

} // namespace manifestdetail

inline bool writeManifest(const HouseManifest& m, const std::string& path)
{
    using namespace manifestdetail;
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(9);
    out << "camera\t" << m.fovyDegrees << '\t' << m.nearClip << '\t' << m.farClip << '\n';
    out << "ambient";
    put(out, m.ambient);
    out << "\nshadows\t" << m.shadowSize << '\t' << m.shadowCount << '\t' << m.shadowFormat << '\n';
    out << "bounds";
    put(out, m.bounds.getMinimum());
    put(out, m.bounds.getMaximum());
    out << '\n';
    if (m.effects)
        out << "effects\t" << m.shadowParam << '\t' << m.shadowSoft << '\n';
    for (const ManifestLocation& l : m.locations)
        out << "location\t" << l.group << '\t' << l.archive << '\t' << l.type << '\n';
    for (const ManifestLocation& l : m.pictures)
        out << "pictures\t" << l.group << '\t' << l.archive << '\t' << l.type << '\n';
    for (const ManifestEntity& e : m.entities) {
        out << "entity\t" << e.name << '\t' << e.mesh << '\t' << e.group;
        put(out, e.position);
        out << '\t' << e.orientation.w << '\t' << e.orientation.x << '\t' << e.orientation.y << '\t'
            << e.orientation.z;
        put(out, e.scale);
        out << '\t' << e.castShadows << '\t' << e.visible << '\n';
        for (const auto& sub : e.materials)
            out << "material\t" << sub.first << '\t' << sub.second << '\n';
        for (const ManifestLook& look : e.looks) {
            out << "look\t" << look.sub << '\t' << look.flags << '\t' << look.blend << '\t' << look.material
                << '\t' << look.group << '\n';
            for (const ManifestPass& p : look.passes) {
                out << "pass";
                put(out, p.ambient);
                put(out, p.diffuse);
                put(out, p.specular);
                put(out, p.emissive);
                out << '\t' << p.shininess << '\n';
                for (const ManifestUnit& u : p.units)
                    out << "unit\t" << u.texture << '\t' << u.content << '\t' << u.textureType << '\t' << u.uScale
                        << '\t' << u.vScale << '\t' << u.uScroll << '\t' << u.vScroll << '\t' << u.rotateDegrees
                        << '\t' << u.minFilter << '\t' << u.magFilter << '\t' << u.mipFilter << '\t'
                        << u.anisotropy << '\n';
                for (const ManifestConstant& c : p.constants) {
                    out << "constant\t" << (c.fragment ? "fragment" : "vertex") << '\t' << c.name << '\t'
                        << c.values.size();
                    for (float v : c.values)
                        out << '\t' << v;
                    out << '\n';
                }
            }
        }
    }
    for (const ManifestLight& l : m.lights) {
        out << "light\t" << l.type;
        put(out, l.position);
        put(out, l.direction);
        put(out, l.diffuse);
        put(out, l.specular);
        out << '\t' << l.range << '\t' << l.constant << '\t' << l.linear << '\t' << l.quadratic << '\t' << l.inner
            << '\t' << l.outer << '\t' << l.falloff << '\t' << l.castShadows << '\t' << l.visible << '\t'
            << l.shadowLight << '\t' << l.followsCamera << '\n';
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << out.str();
    return static_cast<bool>(file);
}

// False, with the reason, when the file is missing or a line is not
// understood.
inline bool readManifest(const std::string& path, HouseManifest& m, std::string* why)
{
    using namespace manifestdetail;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *why = "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(file, line)) {
        ++number;
        if (line.empty())
            continue;
        const std::vector<std::string> f = fields(line);
        std::istringstream in;
        in.imbue(std::locale::classic());
        const auto numbers = [&](std::size_t from) {
            std::string rest;
            for (std::size_t i = from; i < f.size(); ++i)
                rest += f[i] + ' ';
            in.clear();
            in.str(rest);
        };
        const std::string& tag = f[0];
        if (tag == "camera") {
            numbers(1);
            in >> m.fovyDegrees >> m.nearClip >> m.farClip;
        } else if (tag == "ambient") {
            numbers(1);
            get(in, m.ambient);
        } else if (tag == "shadows") {
            numbers(1);
            in >> m.shadowSize >> m.shadowCount >> m.shadowFormat;
        } else if (tag == "bounds") {
            numbers(1);
            Ogre::Vector3 lo, hi;
            get(in, lo);
            get(in, hi);
            m.bounds.setExtents(lo, hi);
        } else if (tag == "effects") {
            numbers(1);
            in >> m.shadowParam >> m.shadowSoft;
            m.effects = true;
        } else if (tag == "location" && f.size() == 4) {
            m.locations.push_back({f[1], f[2], f[3]});
            continue;
        } else if (tag == "pictures" && f.size() == 4) {
            m.pictures.push_back({f[1], f[2], f[3]});
            continue;
        } else if (tag == "entity" && f.size() >= 4) {
            ManifestEntity e;
            e.name = f[1];
            e.mesh = f[2];
            e.group = f[3];
            numbers(4);
            get(in, e.position);
            in >> e.orientation.w >> e.orientation.x >> e.orientation.y >> e.orientation.z;
            get(in, e.scale);
            in >> e.castShadows >> e.visible;
            m.entities.push_back(e);
        } else if (tag == "material" && f.size() == 3 && !m.entities.empty()) {
            m.entities.back().materials.emplace_back(static_cast<unsigned>(std::stoul(f[1])), f[2]);
            continue;
        } else if (tag == "look" && f.size() == 6 && !m.entities.empty()) {
            ManifestLook look;
            numbers(1);
            in >> look.sub >> look.flags >> look.blend;
            look.material = f[4];
            look.group = f[5];
            m.entities.back().looks.push_back(look);
        } else if (tag == "pass" && !m.entities.empty() && !m.entities.back().looks.empty()) {
            ManifestPass p;
            numbers(1);
            get(in, p.ambient);
            get(in, p.diffuse);
            get(in, p.specular);
            get(in, p.emissive);
            in >> p.shininess;
            m.entities.back().looks.back().passes.push_back(p);
        } else if (tag == "unit" && f.size() == 13 && !m.entities.empty() && !m.entities.back().looks.empty()
                   && !m.entities.back().looks.back().passes.empty()) {
            ManifestUnit u;
            u.texture = f[1];
            numbers(2);
            in >> u.content >> u.textureType >> u.uScale >> u.vScale >> u.uScroll >> u.vScroll >> u.rotateDegrees
                >> u.minFilter >> u.magFilter >> u.mipFilter >> u.anisotropy;
            m.entities.back().looks.back().passes.back().units.push_back(u);
        } else if (tag == "constant" && f.size() >= 4 && (f[1] == "fragment" || f[1] == "vertex")
                   && !m.entities.empty() && !m.entities.back().looks.empty()
                   && !m.entities.back().looks.back().passes.empty()) {
            ManifestConstant c;
            c.fragment = f[1] == "fragment";
            c.name = f[2];
            numbers(3);
            std::size_t count = 0;
            in >> count;
            if (count + 4 != f.size()) {
                *why = path + ":" + std::to_string(number) + ": the count of values is wrong";
                return false;
            }
            c.values.resize(count);
            for (float& v : c.values)
                in >> v;
            m.entities.back().looks.back().passes.back().constants.push_back(c);
        } else if (tag == "light") {
            ManifestLight l;
            numbers(1);
            in >> l.type;
            get(in, l.position);
            get(in, l.direction);
            get(in, l.diffuse);
            get(in, l.specular);
            in >> l.range >> l.constant >> l.linear >> l.quadratic >> l.inner >> l.outer >> l.falloff
                >> l.castShadows >> l.visible >> l.shadowLight >> l.followsCamera;
            m.lights.push_back(l);
        } else {
            *why = path + ":" + std::to_string(number) + ": not understood";
            return false;
        }
        if (in.fail()) {
            *why = path + ":" + std::to_string(number) + ": a number is missing";
            return false;
        }
    }
    return true;
}

// The camera path both programs fly: `frames` poses across the middle of
// the house's box at eye height, turning a quarter round on the way.
struct CameraPose {
    Ogre::Vector3 position;
    Ogre::Quaternion orientation;
};

inline std::vector<CameraPose> cameraPath(const Ogre::AxisAlignedBox& bounds, int frames)
{
    std::vector<CameraPose> path;
    const Ogre::Vector3 lo = bounds.isFinite() ? bounds.getMinimum() : Ogre::Vector3(-2, 0, -2);
    const Ogre::Vector3 hi = bounds.isFinite() ? bounds.getMaximum() : Ogre::Vector3(2, 3, 2);
    const float eye = std::min(lo.y + 1.6f, (lo.y + hi.y) / 2 + 0.5f);
    for (int i = 0; i < frames; ++i) {
        const float t = frames > 1 ? static_cast<float>(i) / static_cast<float>(frames - 1) : 0;
        const Ogre::Vector3 at(lo.x + (hi.x - lo.x) * (0.25f + 0.5f * t), eye,
                               lo.z + (hi.z - lo.z) * (0.75f - 0.5f * t));
        const Ogre::Quaternion yaw(Ogre::Degree(-45 + 90 * t), Ogre::Vector3::UNIT_Y);
        const Ogre::Quaternion pitch(Ogre::Degree(-10), Ogre::Vector3::UNIT_X);
        path.push_back({at, yaw * pitch});
    }
    return path;
}

} // namespace zelbench
