// A large house made from the demo library, for the tests and benchmarks
// that open a house of many objects: the demo house's room (its package
// copied beside the scene file under the house's name), `objects` products
// of the demo library on a grid, every few of them with their own looks
// (a material of their own, a colour texture, colours), two lights with
// their markers, a floor skin and a viewpoint. The scene file is written
// in the program's scene format, as a save writes it.
#pragma once

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace zeltest {

struct LargeHouse {
    std::string sceneFile;   // <folder>/<name>.osm
    std::string package;     // <folder>/<name>.zip
};

namespace largehouse {

inline std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

inline void transform(std::ostringstream& out, double x, double y, double z, double turn, double scale)
{
    // A turn about the vertical axis, as a quaternion.
    const double half = turn / 2;
    out << "      <position x=\"" << number(x) << "\" y=\"" << number(y) << "\" z=\"" << number(z) << "\" />\n"
        << "      <rotation x=\"0.000000\" y=\"" << number(std::sin(half)) << "\" z=\"0.000000\" w=\""
        << number(std::cos(half)) << "\" />\n"
        << "      <scale x=\"" << number(scale) << "\" y=\"" << number(scale) << "\" z=\"" << number(scale)
        << "\" />\n";
}

// One sub-entity record; `material` empty keeps the product's own.
inline void lookRecord(std::ostringstream& out, int index, const std::string& material, int coltex, int lighttype,
                       double r, double g, double b)
{
    out << "        <subentity index=\"" << index << "\" material=\"" << material
        << "\" clone=\"no\" type=\"0\" halo=\"no\" lighttype=\"" << lighttype << "\" coltex=\"" << coltex
        << "\" blend=\"0.000000\" anisotropy=\"10\" shininess=\"10.000000\" brightness=\"0.600000\""
           " ssoft=\"0.040000\" slight=\"0.400000\">\n"
        << "          <diffuse r=\"" << number(r) << "\" g=\"" << number(g) << "\" b=\"" << number(b)
        << "\" a=\"1.000000\" />\n"
        << "        </subentity>\n";
}

} // namespace largehouse

// The demo library's products the house is furnished with.
inline const char* const* largeHouseProducts()
{
    static const char* const products[] = {"20001", "20002", "20003", "20004", "20005", "20006", nullptr};
    return products;
}

// Writes the house named `name` into `folder` (made when missing); the
// demo library is read from `programFolder`. Houses of another `variant`
// have colours and a viewpoint of their own. False, with `why`, when a file
// cannot be read or written.
inline bool writeLargeHouse(const std::string& programFolder, const std::string& folder, const std::string& name,
                            int objects, LargeHouse& house, std::string* why = nullptr, int variant = 0)
{
    namespace fs = std::filesystem;
    using namespace largehouse;
    const auto fail = [&](const std::string& text) {
        if (why)
            *why = text;
        return false;
    };
    std::error_code error;
    fs::create_directories(fs::u8path(folder), error);
    house.sceneFile = (fs::u8path(folder) / fs::u8path(name + ".osm")).u8string();
    house.package = (fs::u8path(folder) / fs::u8path(name + ".zip")).u8string();
    const fs::path room = fs::u8path(programFolder) / "Module" / "House" / "DemoHouse" / "DemoHouse.zip";
    fs::copy_file(room, fs::u8path(house.package), fs::copy_options::overwrite_existing, error);
    if (error)
        return fail("the demo house's package " + room.u8string() + " was not copied: " + error.message());

    const char* const* products = largeHouseProducts();
    int productCount = 0;
    while (products[productCount])
        ++productCount;
    // Objects on a square grid, half a metre apart, around the room.
    int side = 1;
    while (side * side < objects)
        ++side;
    const auto objectName = [&](int i) { return std::string(products[i % productCount]) + "_" + std::to_string(i / productCount + 2); };

    std::ostringstream out;
    out << "<oe_scene verison=\"1.0\">\n"
           "  <sceneManager type=\"1\" />\n"
           "  <SelfIllumination r=\"0.000000\" g=\"0.000000\" b=\"0.000000\" />\n"
           "  <Ambient r=\"0.000000\" g=\"0.000000\" b=\"0.000000\" />\n"
           "  <Diffuse r=\"0.000000\" g=\"0.000000\" b=\"0.000000\" />\n"
           "  <Specular r=\"0.000000\" g=\"0.000000\" b=\"0.000000\" />\n"
           "  <Shadow factor=\"0.400000\" soft=\"0.040000\" />\n"
           "  <resourcesgroup>\n"
           "    <resource path=\"\" name=\""
        << name << ".zip\">\n"
        << "      <entity name=\"house_house\" mesh=\"DemoHouse.mesh\" />\n"
           "    </resource>\n";
    for (int p = 0; p < productCount; ++p) {
        out << "    <resource path=\"Module/Mesh/\" name=\"" << products[p] << ".zip\">\n";
        for (int i = p; i < objects; i += productCount)
            out << "      <entity name=\"" << objectName(i) << "\" mesh=\"" << products[p] << ".mesh\" />\n";
        out << "    </resource>\n";
    }
    out << "    <resource path=\"Module/Pic/\" name=\"DemoOakFloor.jpg\" />\n"
           "  </resourcesgroup>\n"
           "  <entities>\n"
           "    <entity name=\"house_house\" hidden=\"false\" filename=\"DemoHouse.mesh\" parent=\"\""
           " CastShadows=\"yes\" ReceiveShadows=\"yes\">\n";
    transform(out, 0, 0, 0, 0, 1);
    out << "      <subentities>\n";
    lookRecord(out, 0, "DemoHouse_floor", -1, 1, 0, 0, 0);
    lookRecord(out, 1, "DemoHouse_wall", -1, 1, 0, 0, 0);
    out << "      </subentities>\n"
           "    </entity>\n";
    for (int i = 0; i < objects; ++i) {
        const char* product = products[i % productCount];
        const double x = (i % side - side / 2) * 0.5;
        const double z = (i / side - side / 2) * 0.5;
        out << "    <entity name=\"" << objectName(i) << "\" hidden=\"false\" filename=\"" << product
            << ".mesh\" parent=\"\" CastShadows=\"yes\" ReceiveShadows=\"no\">\n";
        transform(out, x, 0, z, (i % 4) * 1.5707963, 1);
        // Every seventh object has looks of its own: a material of its own
        // name for every fourteenth, a colour texture for the others.
        if (i % 7 == 0) {
            out << "      <subentities>\n";
            const double shade = (i % 5) / 5.0;
            if (i % 14 == 0)
                lookRecord(out, 0, std::string(product) + "_own_" + std::to_string(i), -1, 0, shade, 0.5, 0.25);
            else
                lookRecord(out, 0, std::string(), 1, 0, 0.25 + 0.125 * (variant % 5), shade, 0.5);
            out << "      </subentities>\n";
        } else {
            out << "      <subentities />\n";
        }
        out << "    </entity>\n";
    }
    for (int l = 0; l < 2; ++l) {
        out << "    <entity name=\"light_" << l + 2
            << "\" hidden=\"false\" filename=\"scbLight_Direct.mesh\" parent=\"\" CastShadows=\"no\""
               " ReceiveShadows=\"no\">\n";
        transform(out, l * 2.0 - 1.0, 2.4, 0, 0, 0.25);
        out << "      <subentities />\n"
               "    </entity>\n";
    }
    out << "  </entities>\n"
           "  <lights>\n";
    for (int l = 0; l < 2; ++l) {
        out << "    <light name=\"light_" << l + 2 << "_child\" parent=\"light_" << l + 2
            << "\" type=\"omni\" on=\"true\" CastShadows=\"" << (l == 0 ? "yes" : "no")
            << "\" inner=\"0.000000\" outer=\"0.000000\">\n";
        transform(out, l * 2.0 - 1.0, 2.4, 0, 0, 0);
        out << "      <color r=\"0.600000\" g=\"0.560000\" b=\"0.500000\" />\n"
               "      <specular r=\"0.300000\" g=\"0.300000\" b=\"0.300000\" />\n"
               "      <attenuation range=\"6.000000\" constant=\"1.000000\" linear=\"0.000000\""
               " quadratic=\"0.000000\" />\n"
               "    </light>\n";
    }
    out << "  </lights>\n"
           "  <skins>\n"
           "    <house name=\"scheme\">\n"
           "      <entity subidx=\"0\" name=\"house_house\" texture=\"DemoOakFloor.jpg\" uscroll=\"0.000000\""
           " vscroll=\"0.000000\" uscale=\"1.000000\" vscale=\"1.000000\" uvrotate=\"0.000000\" />\n"
           "    </house>\n"
           "  </skins>\n"
           "  <cameras>\n"
           "    <camera name=\"CameraViewPoint"
        << (variant ? "_" + std::to_string(variant) : std::string())
        << "\" parent=\"\" FOV=\"1.047198\" NearClipDist=\"0.010000\" FarClipDist=\"100000.000000\">\n";
    transform(out, -2.7, 1.7, 2.3, -0.8, 1);
    out << "    </camera>\n"
           "  </cameras>\n"
           "</oe_scene>\n";

    std::ofstream file(fs::u8path(house.sceneFile), std::ios::binary | std::ios::trunc);
    file << out.str();
    file.close();
    if (!file)
        return fail("the scene file " + house.sceneFile + " was not written");
    return true;
}

} // namespace zeltest
