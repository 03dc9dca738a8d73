/*
 * Builds the meshes of a main room and of an annex joined to its left side, and writes them in one
 * of two merge forms. Both models share the measures at the top, so the annex ends where the outer
 * face of the main room's left wall begins. writeRevisedHouse runs writeRevised inside withOgre;
 * that makes both designs, writes models, material script and textures, and then the scene text.
 * Both scene texts read one table, placedParts, so the two forms place the rooms alike.
 */
#include "DemoRevisedHouse.h"

#include "DemoLibrary.h"
#include "DemoOgre.h"
#include "DemoPictures.h"

#include "ZelSceneText.h"
#include "ZelZipArchive.h"


#include <tinyxml.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace ZelDemo {

namespace {

using V = Ogre::Vector3;

// The room's measures, as in the demo house but for the moved back wall.
constexpr float kX0 = -3.0f, kX1 = 3.0f, kZ1 = 2.5f, kZ0 = kRevisedBackWallZ, kTop = 2.8f, kWall = 0.12f;
// The door's range runs along x; the window's and the doorway's run along z. The doorway's -1.0 to
// -0.1 must stay within the added room's -2.0 to 0.6, or it would no longer lead into that room.
constexpr float kDoorFrom = 1.7f, kDoorTo = 2.6f, kDoorTop = 2.1f;                     // front door
constexpr float kWindowFrom = -1.4f, kWindowTo = 0.2f, kSill = 0.9f, kWindowTop = 2.1f;  // right window
constexpr float kPassFrom = -1.0f, kPassTo = -0.1f, kPassTop = 2.1f;                   // doorway on the left
// The added room inside its walls, in the house's frame.
constexpr float kAnnexX0 = -5.6f, kAnnexX1 = kX0 - kWall, kAnnexZ0 = -2.0f, kAnnexZ1 = 0.6f;

constexpr float kWallRepeat = 0.5f;

MaterialSpec tiles()
{
    MaterialSpec m;
    m.name = kAnnexFloorMaterial;
    m.texture = kAnnexFloorTexture;
    m.picture = tileTexture(QColor(214, 206, 188), QColor(128, 122, 116), 4, 127);
    return m;
}

// Texture coordinates are the corner positions themselves, so a pattern keeps its scale whatever
// the room's size: from x -3.12 to 3.12 it spans 6.24 picture widths.
void addFloor(MeshPart& part, float x0, float x1, float z0, float z1)
{
    addQuad(part, {V(x0, 0, z0), V(x1, 0, z0), V(x1, 0, z1), V(x0, 0, z1)}, V::UNIT_Y,
            {Ogre::Vector2(x0, z0), Ogre::Vector2(x1, z0), Ogre::Vector2(x1, z1), Ogre::Vector2(x0, z1)});
}

void addCeiling(MeshPart& part, float x0, float x1, float z0, float z1, float top)
{
    addQuad(part, {V(x0, top, z0), V(x1, top, z0), V(x1, top, z1), V(x0, top, z1)}, V::NEGATIVE_UNIT_Y,
            {Ogre::Vector2(0, 0), Ogre::Vector2(1, 0), Ogre::Vector2(1, 1), Ogre::Vector2(0, 1)});
}

// Turns every vertex of the model about the origin.
void turn(MeshBuilder& mesh, const Ogre::Quaternion& q)
{
    // A copy is walked because the loop asks the mesh for each part again to reach vertices it can
    // change.
    const std::vector<MeshPart> parts = mesh.parts();
    for (const MeshPart& p : parts)
        for (MeshVertex& v : mesh.part(p.name, p.material).vertices) {
            // A turn keeps lengths, so the normal takes the same quaternion and stays of unit
            // length. Texture coordinates are left as they were.
            v.position = q * v.position;
            v.normal = q * v.normal;
        }
}

std::string bytesOf(const QByteArray& bytes)
{
    // The size is passed because picture bytes can hold zeros, at which a plain C string would
    // end.
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void writeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so the test after it also catches a write that fails
    // at the very end.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write \"" + path.string() + "\"");
}

// The materials of both rooms.
std::vector<MaterialSpec> revisedMaterials()
{
    std::vector<MaterialSpec> materials = houseDesign().materials;
    materials.push_back(tiles());
    return materials;
}

// One placed part of the merge file: its name, mesh and transform.
struct Placed {
    const char* name;
    const char* mesh;
    V position;
    Ogre::Quaternion orientation;
};

std::vector<Placed> placedParts()
{
    return {{kHouseEntity, kHouseMesh, V::ZERO, Ogre::Quaternion::IDENTITY},
            {kAnnexEntity, kAnnexMesh, annexPosition(), annexOrientation()}};
}

// Numbers in the C locale, whatever the user's locale.
void setReal(TiXmlElement* e, const char* name, double value)
{
    e->SetAttribute(name, ZelCore::formatReal(value).c_str());
}

void setVector(TiXmlElement* e, const V& v)
{
    setReal(e, "x", v.x);
    setReal(e, "y", v.y);
    setReal(e, "z", v.z);
}

// The parent takes ownership, and the document deletes the whole tree with itself. The pointer
// returned is for filling the element in; it must not be deleted or outlive the document.
TiXmlElement* child(TiXmlElement* parent, const char* name)
{
    auto* e = new TiXmlElement(name);
    parent->LinkEndChild(e);
    return e;
}

std::string printed(const TiXmlDocument& doc)
{
    TiXmlPrinter printer;
    printer.SetIndent("  ");
    doc.Accept(&printer);
    return printer.CStr();
}

// The own form: the parts inside an exporter's "Dummy01" group, each
// turned by its quaternion, with a camera beside them.
std::string ownSceneText()
{
    TiXmlDocument doc;
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "GB2312", ""));
    auto* root = new TiXmlElement("oe_scene");
    root->SetAttribute(ZelCore::kVersionAttribute, ZelCore::kSceneFileVersion);
    doc.LinkEndChild(root);
    TiXmlElement* group = child(child(root, "entities"), "entity");
    group->SetAttribute("name", "Dummy01");
    for (const Placed& p : placedParts()) {
        TiXmlElement* e = child(group, "entity");
        e->SetAttribute("name", p.name);
        e->SetAttribute("filename", p.mesh);
        e->SetAttribute("CastShadows", "yes");
        setVector(child(e, "position"), p.position);
        TiXmlElement* r = child(e, "rotation");
        // For the annex's quarter turn about y, qy and qw are both about 0.7071, and qx and qz are
        // 0.
        setReal(r, "qx", p.orientation.x);
        setReal(r, "qy", p.orientation.y);
        setReal(r, "qz", p.orientation.z);
        setReal(r, "qw", p.orientation.w);
        setVector(child(e, "scale"), V::UNIT_SCALE);
    }
    TiXmlElement* camera = child(group, "entity");
    camera->SetAttribute("name", "Camera01");
    camera->SetAttribute("filename", "Camera01.mesh");
    return printed(doc);
}

// dotScene: one node per part, turned by an axis (not of unit length) and
// an angle, and a camera node.
std::string dotSceneText()
{
    TiXmlDocument doc;
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    auto* root = new TiXmlElement("scene");
    root->SetAttribute("formatVersion", "1.0");
    doc.LinkEndChild(root);
    TiXmlElement* nodes = child(root, "nodes");
    for (const Placed& p : placedParts()) {
        TiXmlElement* node = child(nodes, "node");
        node->SetAttribute("name", p.name);
        setVector(child(node, "position"), p.position);
        Ogre::Radian angle;
        V axis;
        p.orientation.ToAngleAxis(angle, axis);
        // The main room has no turn, and with an angle of 0 the axis makes no difference; y is set
        // so that its node reads like the annex's.
        if (angle.valueRadians() == 0.0f)
            axis = V::UNIT_Y;
        TiXmlElement* r = child(node, "rotation");
        // The factor 3 means a reader has to normalise the axis: the annex is written with axis 0,
        // 3, 0 and angle 90, up to rounding.
        setReal(r, "axisX", axis.x * 3);
        setReal(r, "axisY", axis.y * 3);
        setReal(r, "axisZ", axis.z * 3);
        setReal(r, "angle", angle.valueDegrees());
        setVector(child(node, "scale"), V::UNIT_SCALE);
        TiXmlElement* entity = child(node, "entity");
        entity->SetAttribute("name", p.name);
        entity->SetAttribute("meshFile", p.mesh);
        entity->SetAttribute("castShadows", "true");
    }
    TiXmlElement* camera = child(nodes, "node");
    camera->SetAttribute("name", "Camera01");
    setVector(child(camera, "position"), V(0, 10, 10));
    child(camera, "camera")->SetAttribute("name", "Camera01");
    return printed(doc);
}

void writeRevised(const fs::path& folder, RevisedForm form)
{
    const HouseDesign room = revisedHouseDesign();
    const HouseDesign annex = annexDesign();
    const std::vector<MaterialSpec> materials = revisedMaterials();
    std::vector<std::pair<std::string, std::string>> members = {
        {kHouseMesh, meshFileBytes(room.mesh, kHouseMesh)},
        {kAnnexMesh, meshFileBytes(annex.mesh, kAnnexMesh)},
        {std::string(kHouseName) + ".material", materialScript(materials)}};

    if (form == RevisedForm::DotScene) {
        for (const auto& [name, bytes] : members)
            writeFile(folder / name, bytes);
        writeFile(folder / kAnnexFloorTexture, bytesOf(jpegBytes(tiles().picture)));
        writeFile(folder / kRevisedDotScene, dotSceneText());
        return;
    }
    for (const MaterialSpec& m : materials)
        if (!m.texture.empty())
            members.emplace_back(m.texture, bytesOf(jpegBytes(m.picture)));
    // The package does not go through writeFile, which would make the folder, so it is made here.
    fs::create_directories(folder);
    const std::string package = (folder / (std::string(kHouseName) + ".zip")).string();
    ZelCore::ZelZipArchive zip;
    // The first member is added without append and starts the package; the later ones join it.
    bool append = false;
    for (const auto& [name, bytes] : members) {
        if (!zip.addBufferToZip(name, package, bytes, append))
            throw std::runtime_error(zip.lastError());
        append = true;
    }
    // Reached only when every member is packed: a failure above throws before a scene file naming
    // the models is written.
    writeFile(folder / kRevisedSceneFile, ownSceneText());
}

} // namespace

// Gives ((-5.6 - 3.12) / 2, 0, (-2.0 + 0.6) / 2), that is (-4.36, 0, -0.7). annexDesign builds
// round this same point, so the annex is moved by changing its measures.
Ogre::Vector3 annexPosition()
{
    return V((kAnnexX0 + kAnnexX1) / 2, 0, (kAnnexZ0 + kAnnexZ1) / 2);
}

// Takes the model's +x to the house's -z and its +z to +x. annexDesign applies the inverse, so the
// two have to stay a pair.
Ogre::Quaternion annexOrientation()
{
    return Ogre::Quaternion(Ogre::Degree(90), V::UNIT_Y);
}

HouseDesign revisedHouseDesign()
{
    HouseDesign h;
    h.width = kX1 - kX0;
    h.depth = kZ1 - kZ0;
    h.height = kTop;
    h.materials = revisedMaterials();

    // The order of the part() calls is the order of parts the header states, so a new part must
    // not be slipped in between.
    MeshPart& walls = h.mesh.part("walls", "DemoHouse_wall");
    // The back and front walls run 0.12 past the room on both sides and take the corners; the side
    // walls fit between them, from z -3.3 to 2.5. Each opening is left by splitting its wall into
    // boxes round it, which touch but do not overlap.
    addBox(walls, V(kX0 - kWall, 0, kZ0 - kWall), V(kX1 + kWall, kTop, kZ0), kWallRepeat);           // back
    addBox(walls, V(kX0 - kWall, 0, kZ0), V(kX0, kTop, kPassFrom), kWallRepeat);                     // left, behind the doorway
    addBox(walls, V(kX0 - kWall, 0, kPassTo), V(kX0, kTop, kZ1), kWallRepeat);                       // left, in front of it
    addBox(walls, V(kX0 - kWall, kPassTop, kPassFrom), V(kX0, kTop, kPassTo), kWallRepeat);          // over the doorway
    addBox(walls, V(kX0 - kWall, 0, kZ1), V(kDoorFrom, kTop, kZ1 + kWall), kWallRepeat);             // front, left of the door
    addBox(walls, V(kDoorTo, 0, kZ1), V(kX1 + kWall, kTop, kZ1 + kWall), kWallRepeat);               // front, right of it
    addBox(walls, V(kDoorFrom, kDoorTop, kZ1), V(kDoorTo, kTop, kZ1 + kWall), kWallRepeat);          // over the door
    addBox(walls, V(kX1, 0, kZ0), V(kX1 + kWall, kTop, kWindowFrom), kWallRepeat);                   // right, behind the window
    addBox(walls, V(kX1, 0, kWindowTo), V(kX1 + kWall, kTop, kZ1), kWallRepeat);                     // right, in front of it
    addBox(walls, V(kX1, 0, kWindowFrom), V(kX1 + kWall, kSill, kWindowTo), kWallRepeat);            // under the window
    addBox(walls, V(kX1, kWindowTop, kWindowFrom), V(kX1 + kWall, kTop, kWindowTo), kWallRepeat);    // over it

    // The floor reaches to the outer faces of the walls, so there is floor in the front door and
    // in the doorway too.
    addFloor(h.mesh.part("floor", "DemoHouse_floor"), kX0 - kWall, kX1 + kWall, kZ0 - kWall, kZ1 + kWall);

    MeshPart& skirting = h.mesh.part("skirting", "DemoHouse_skirting");
    const float board = 0.015f, high = 0.08f;
    // The boards leave gaps at both doors but run on under the window, whose sill at 0.9 is far
    // above their 0.08. In the corners the back board goes before the side boards and these before
    // the front ones; the later one stops 0.015 short.
    addBox(skirting, V(kX0, 0, kZ0), V(kX1, high, kZ0 + board), 1.0f);
    addBox(skirting, V(kX0, 0, kZ0 + board), V(kX0 + board, high, kPassFrom), 1.0f);
    addBox(skirting, V(kX0, 0, kPassTo), V(kX0 + board, high, kZ1), 1.0f);
    addBox(skirting, V(kX1 - board, 0, kZ0 + board), V(kX1, high, kZ1), 1.0f);
    addBox(skirting, V(kX0 + board, 0, kZ1 - board), V(kDoorFrom, high, kZ1), 1.0f);
    addBox(skirting, V(kDoorTo, 0, kZ1 - board), V(kX1 - board, high, kZ1), 1.0f);

    addCeiling(h.mesh.part("ceiling", "DemoHouse_ceiling"), kX0, kX1, kZ0, kZ1, kTop);
    return h;
}

HouseDesign annexDesign()
{
    HouseDesign h;
    h.width = kAnnexX1 - kAnnexX0;
    h.depth = kAnnexZ1 - kAnnexZ0;
    h.height = kTop;
    h.materials = revisedMaterials();
    // Built where it stands, round its middle, then turned back so that the
    // placement's quarter turn brings it there.
    const V mid = annexPosition();
    // Relative to the middle the room spans x -1.24 to 1.24 and z -1.3 to 1.3. After the turn at
    // the end the stored model has these two ranges exchanged.
    const float x0 = kAnnexX0 - mid.x, x1 = kAnnexX1 - mid.x, z0 = kAnnexZ0 - mid.z, z1 = kAnnexZ1 - mid.z;
    // On the right the floor stops at x1, where the main room's floor ends as well. The main
    // room's left wall closes this side, so no right wall is built below.
    addFloor(h.mesh.part("floor", kAnnexFloorMaterial), x0 - kWall, x1, z0 - kWall, z1 + kWall);
    MeshPart& walls = h.mesh.part("walls", "DemoHouse_wall");
    addBox(walls, V(x0 - kWall, 0, z0 - kWall), V(x1, kTop, z0), kWallRepeat);   // back
    addBox(walls, V(x0 - kWall, 0, z1), V(x1, kTop, z1 + kWall), kWallRepeat);   // front
    addBox(walls, V(x0 - kWall, 0, z0), V(x0, kTop, z1), kWallRepeat);           // left
    addCeiling(h.mesh.part("ceiling", "DemoHouse_ceiling"), x0, x1, z0, z1, kTop);
    // Has to follow the last part added, since it turns what the mesh holds at this moment.
    turn(h.mesh, annexOrientation().Inverse());
    return h;
}

bool writeRevisedHouse(const std::string& folder, RevisedForm form, std::string* error)
{
    return withOgre([&] { writeRevised(fs::path(folder), form); }, error);
}

} // namespace ZelDemo
