#include "DemoLibrary.h"

#include "DemoDesigns.h"
#include "DemoOgre.h"
#include "DemoPictures.h"
#include "RecordedSceneProbe.h"

#include "CHouseSkin.h"
#include "ZelAtomicFile.h"
#include "ZelFileAccess.h"
#include "ZelPlatform.h"
#include "ZelZipArchive.h"

#include <OgreException.h>
#include <OgreMath.h>
#include <OgreRoot.h>

#include <tinyxml.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ZelDemo {

namespace {

using V = Ogre::Vector3;

const char* const kProductNumbers[] = {"20001", "20002", "20003", "20004", "20005", "20006"};

// Where each placed product stands in the room (the house's floor is y = 0,
// the room spans x -3..3 and z -2.5..2.5; the door is at the front, z = 2.5).
struct Placement {
    const char* entity;   // the product number, "_" and the copy's number from 2 on
    const char* number;
    V position;
    float yawDegrees;     // turn about the vertical; 0 faces the front (+z)
};

const Placement kPlacements[] = {
    {"20001_2", "20001", V(0.8f, 0, 1.3f), 0},        // table in the middle of the front half
    {"20002_2", "20002", V(-0.2f, 0, 1.3f), 90},      // a chair at each end of it
    {"20002_3", "20002", V(1.8f, 0, 1.3f), -90},
    {"20003_2", "20003", V(2.525f, 0, -0.6f), -90},   // sofa along the right wall, under the window
    {"20004_2", "20004", V(-0.8f, 0, -1.42f), 0},     // bed with its head at the back wall
    {"20005_2", "20005", V(2.55f, 0, -2.1f), 0},      // lamp in the back right corner
    {"20006_2", "20006", V(1.3f, 0, -2.32f), 0},      // bookshelf against the back wall
};

// The user's own module: the dining set as a designer saves it from a
// scene (the table and its chairs about the point it is dropped at).
const Placement kModulePlacements[] = {
    {"20001_2", "20001", V(0, 0, 0), 0},
    {"20002_2", "20002", V(-0.3f, 0, -0.55f), 0},     // facing the table from behind
    {"20002_3", "20002", V(0.3f, 0, 0.55f), 180},     // and from the front
};

// A light of the house. The per-pixel lighting of the floor and walls
// weakens a light to half its strength at its range (twice its colour right
// at the light), the fixed-function lighting of the furniture keeps it whole
// up to the range: colours and ranges suit both and the size of the room.
struct LightPlacement {
    const char* name;     // also the name of its marker entity and node
    V position;
    Ogre::ColourValue colour;
    bool castShadows;
    float range;
};

const LightPlacement kLights[] = {
    {"light_2", V(0.3f, 2.55f, 0.0f), Ogre::ColourValue(0.62f, 0.58f, 0.52f, 1.0f), true, 5.5f},   // ceiling light
    {"light_3", V(2.55f, 1.45f, -2.1f), Ogre::ColourValue(0.5f, 0.4f, 0.29f, 1.0f), false, 4.0f},  // in the lamp's shade
};

// The recorded look of a surface of the house: the per-pixel lighting
// (light type 1) with the scene's shadow values; the emissive colour is the
// surface's share of the scene's ambient light.
struct HouseSurfaceLook {
    int subEntity;
    const char* material;
    ZelCore::SubEntityLook look;
    Ogre::ColourValue emissive;
};

// Every light adds its share on top of the ambient pass, the main light on
// the camera included: the surfaces take a part of each light so that the
// lights together do not wash the pale walls out to white.
constexpr float kHouseLightBrightness = 0.6f;

ZelCore::SubEntityLook litSurface()
{
    ZelCore::SubEntityLook look;
    look.lighttype = 1;
    look.brightness = kHouseLightBrightness;
    look.ssoft = 0.04f;
    look.slight = 0.4f;
    return look;
}

const HouseSurfaceLook kHouseSurfaceLooks[] = {
    {0, "DemoHouse_floor", litSurface(), Ogre::ColourValue(0.6f, 0.6f, 0.6f, 1)},
    {1, "DemoHouse_wall", litSurface(), Ogre::ColourValue(0.6f, 0.6f, 0.6f, 1)},
};

constexpr const char* kLightMarkerMesh = "scbLight_Direct.mesh";

// Recorded viewpoints: where the camera stands and the point it looks at.
// The first shows every product from the front left corner.
struct Viewpoint {
    V eye;
    V target;
};
const Viewpoint kViewpoints[] = {
    {V(-2.7f, 1.7f, 2.3f), V(0.5f, 0.5f, -0.5f)},
    {V(-2.55f, 1.6f, -2.25f), V(1.5f, 0.6f, 1.4f)},
};

constexpr const char* kSkinName = "演示皮肤";
constexpr const char* kSkinPicture = "DemoOakFloor.jpg";

// One of the two equal quaternions, the one with w >= 0, without negative
// zeros, so that the file shows plain values.
Ogre::Quaternion tidy(Ogre::Quaternion q)
{
    if (q.w < 0)
        q = -q;
    return Ogre::Quaternion(q.w + 0.0f, q.x + 0.0f, q.y + 0.0f, q.z + 0.0f);
}

// The orientation of a camera at `eye` looking at `target`, kept upright.
Ogre::Quaternion lookAt(const V& eye, const V& target)
{
    const V back = (eye - target).normalisedCopy();   // a camera looks down its -z
    const V right = V::UNIT_Y.crossProduct(back).normalisedCopy();
    const V up = back.crossProduct(right);
    Ogre::Quaternion q;
    q.FromAxes(right, up, back);
    return tidy(q);
}

Ogre::Quaternion yaw(float degrees)
{
    return tidy(Ogre::Quaternion(Ogre::Degree(degrees), V::UNIT_Y));
}

// ---- Files ----------------------------------------------------------------------
void writeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    ZelCore::AtomicFile file(path.string());
    const int fd = file.create();
    if (fd < 0)
        throw std::runtime_error(file.error());
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)   // the unfinished temporary file goes with `file`
            throw std::runtime_error("cannot write \"" + path.string() + "\": " + std::strerror(errno));
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (!file.commit())
        throw std::runtime_error(file.error());
}

std::string bytesOf(const QByteArray& bytes)
{
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// A package of the given members, in order.
void writePackage(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& members)
{
    fs::create_directories(path.parent_path());
    ZelCore::ZelZipArchive zip;
    bool append = false;
    for (const auto& [name, content] : members) {
        if (!zip.addBufferToZip(name, path.string(), content, append))
            throw std::runtime_error("cannot write \"" + path.string() + "\": " + zip.lastError());
        append = true;
    }
}

// The members of a model's package: its mesh, its material script and the
// textures the script names.
std::vector<std::pair<std::string, std::string>> packageMembers(const std::string& base, const MeshBuilder& mesh,
                                                                const std::vector<MaterialSpec>& materials)
{
    std::vector<std::pair<std::string, std::string>> members;
    members.emplace_back(base + ".mesh", meshFileBytes(mesh, base + ".mesh"));
    members.emplace_back(base + ".material", materialScript(materials));
    for (const MaterialSpec& m : materials)
        if (!m.texture.empty())
            members.emplace_back(m.texture, bytesOf(jpegBytes(m.picture)));
    return members;
}

void addLooks(std::map<std::string, MaterialLook>& looks, const std::vector<MaterialSpec>& materials)
{
    for (const MaterialSpec& m : materials)
        looks[m.name] = MaterialLook{m.picture, m.colour};
}

// ---- The scene ------------------------------------------------------------------
template <std::size_t N>
void setField(char (&field)[N], const std::string& text)
{
    if (!ZelCore::setName(field, text))
        throw std::runtime_error("name too long for the scene file: " + text);
}

ZelCore::ZelSingleResource* addResource(ZelCore::ZelSceneInfo& info, const std::string& path,
                                        const std::string& name)
{
    auto* res = new ZelCore::ZelSingleResource;
    info.resources.adopt(res);
    setField(res->path, path);
    setField(res->name, name);
    res->noPath = path.empty();
    res->present = true;
    return res;
}

void addObject(ZelCore::ZelSceneInfo& info, RecordedSceneProbe& scene, const std::string& name, const std::string& mesh,
               const V& position, const Ogre::Quaternion& orientation, const V& scale, bool castShadows,
               bool receiveShadows)
{
    auto* node = new ZelCore::ZelEntityNode;
    info.entities.adopt(node);
    node->entity = std::make_unique<ZelCore::ZelEntityFix>();
    ZelCore::ZelEntityFix& fix = *node->entity;
    setField(fix.name, name);
    setField(fix.meshFile, mesh);
    fix.visible = true;
    fix.castShadows = castShadows;
    fix.receiveShadows = receiveShadows;
    fix.flags = ZelCore::ENTITY_READ;
    fix.position = position;
    fix.orientation = orientation;
    fix.scale = scale;
    scene.addEntity(name);
}

// For each product number, its package as a resource of the scene, listing
// the objects `placements` place from it, and those objects.
template <class Placements>
void placeProducts(ZelCore::ZelSceneInfo& info, RecordedSceneProbe& scene, const std::vector<std::string>& numbers,
                   const Placements& placements)
{
    for (const std::string& number : numbers) {
        ZelCore::ZelSingleResource* res = addResource(info, kProductFolder, number + ".zip");
        for (const Placement& p : placements) {
            if (number != p.number)
                continue;
            res->entityNames.push_back(p.entity);
            res->meshNames.push_back(number + ".mesh");
            addObject(info, scene, p.entity, number + ".mesh", p.position, yaw(p.yawDegrees), V::UNIT_SCALE, true,
                      false);
        }
    }
}

// The products as `placements` place them, for a rendered view.
template <class Placements>
void addPlacedViews(std::vector<ViewItem>& view, const Placements& placements,
                    const std::vector<ProductDesign>& products)
{
    for (const Placement& placed : placements)
        for (const ProductDesign& p : products)
            if (p.number == placed.number)
                view.push_back(ViewItem{&p.mesh, placed.position, yaw(placed.yawDegrees), {}});
}

// A scene file being made: its model, the skins it keeps and the live scene
// the writer asks about, written in the program's scene form.
struct SceneFile {
    ZelCore::CHouseSkin skins;
    ZelCore::SceneModel model;
    ZelCore::ZelFileAccess file{model};
    RecordedSceneProbe scene;
    ZelCore::ZelSceneInfo& info = file.records();

    SceneFile(const std::string& name, const fs::path& path)
    {
        file.setHouseSkin(&skins);
        info.sceneName = name;
        info.filePath = path.string();
    }

    void write()
    {
        const fs::path path = info.filePath;
        fs::create_directories(path.parent_path());
        if (!file.writeXmlFile(info.filePath.c_str(), scene))
            throw std::runtime_error("cannot write \"" + info.filePath + "\": " + file.lastError());
    }
};

// The module file, in the scene form: the packages and the objects a
// module drop merges (the scene-wide values and the empty lists, skins and
// cameras beside them are not read by a drop).
void writeModule(const fs::path& path)
{
    SceneFile module(path.stem().string(), path);
    placeProducts(module.info, module.scene, {"20001", "20002"}, kModulePlacements);
    module.write();
}

void writeScene(const fs::path& path)
{
    SceneFile house(kHouseName, path);
    ZelCore::ZelFileAccess& file = house.file;
    ZelCore::ZelSceneInfo& info = house.info;
    RecordedSceneProbe& scene = house.scene;
    // Written as the program saves a scene it has opened: with the
    // scene-wide colours (none set) and shadow values.
    file.setFileContent(ZelCore::CONTENT_RESOURCES | ZelCore::CONTENT_ENTITIES | ZelCore::CONTENT_LIGHTS
                        | ZelCore::CONTENT_SKINS | ZelCore::CONTENT_CAMERAS);

    // The house package first: it lies in the house's own folder.
    ZelCore::ZelSingleResource* package = addResource(info, "", std::string(kHouseName) + ".zip");
    package->entityNames = {kHouseEntity};
    package->meshNames = {kHouseMesh};
    addObject(info, scene, kHouseEntity, kHouseMesh, V::ZERO, Ogre::Quaternion::IDENTITY, V::UNIT_SCALE, true, true);
    // The floor and the walls are lit per pixel, so that they show the
    // furniture's shadows.
    for (const HouseSurfaceLook& surface : kHouseSurfaceLooks) {
        auto* fx = new ZelCore::ZelEntityEffect;
        fx->name = kHouseEntity;
        fx->index = surface.subEntity;
        fx->material = surface.material;
        fx->lighttype = surface.look.lighttype;
        fx->brightness = surface.look.brightness;
        fx->emissive = surface.emissive;
        info.effects.adopt(fx);
        scene.setLook(kHouseEntity, surface.subEntity, surface.look);
    }

    placeProducts(info, scene, demoProductNumbers(), kPlacements);
    // The skin's picture: written because the skin uses it.
    addResource(info, kPictureFolder, kSkinPicture);

    for (const LightPlacement& l : kLights) {
        addObject(info, scene, l.name, kLightMarkerMesh, l.position, Ogre::Quaternion::IDENTITY, V(0.25f), false,
                  false);
        ZelCore::ZelLight light;
        setField(light.nodeName, std::string(l.name) + "_child");
        setField(light.name, l.name);
        light.type = 0;
        light.on = true;
        light.castShadows = l.castShadows;
        light.diffuse = l.colour;
        light.specular = Ogre::ColourValue(0.3f, 0.3f, 0.3f, 1.0f);
        light.range = l.range;
        light.constant = 1.0f;
        light.linear = 0.0f;
        light.quadratic = 0.0f;
        scene.addLight(light);
    }

    auto* camera = new ZelCore::ZelCamera;
    info.cameras.adopt(camera);
    setField(camera->name, "CameraViewPoint");
    camera->fovY = Ogre::Degree(60).valueRadians();
    camera->nearClip = 0.01f;
    camera->farClip = 100000.0f;
    camera->position = kViewpoints[0].eye;
    camera->orientation = lookAt(kViewpoints[0].eye, kViewpoints[0].target);
    camera->hasAnimation = true;
    camera->animation = std::make_unique<ZelCore::ZelNodeAnimation>();
    setField(camera->animation->name, "CameraViewPoint");
    camera->animation->loop = true;
    camera->animation->length = 6000.0f;
    for (const Viewpoint& v : kViewpoints) {
        ZelCore::ZelNodeKey key;
        key.time = 0.0f;
        key.translate = v.eye;
        key.rotation = lookAt(v.eye, v.target);
        key.scale = V::ZERO;
        camera->animation->keys.push_back(key);
    }

    // One skin: the house's floor laid with the oak boards of the library.
    auto* floor = new ZelCore::FloorWallSkin;
    floor->subidx = 0;
    setField(floor->name, kHouseEntity);
    setField(floor->texture, kSkinPicture);
    floor->uscale = 1.0f;
    floor->vscale = 1.0f;
    house.skins.writeSkinInfo(kSkinName, ZelCore::OwnedList<ZelCore::FloorWallSkin>::adopting({floor}));
    house.write();
}

// ---- The catalogue ----------------------------------------------------------------
std::string price(float value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    return std::string(text, result.ptr);
}

// The child element of that name and "Name", made when missing.
TiXmlElement* category(TiXmlElement* parent, const char* element, const std::string& name)
{
    for (TiXmlElement* e = parent->FirstChildElement(element); e; e = e->NextSiblingElement(element))
        if (const char* n = e->Attribute("Name"); n && name == n)
            return e;
    auto* e = new TiXmlElement(element);
    e->SetAttribute("Name", name.c_str());
    parent->LinkEndChild(e);
    return e;
}

void productElement(TiXmlElement* level3, const std::vector<std::pair<const char*, std::string>>& fields)
{
    auto* e = new TiXmlElement("Product");
    for (const auto& [attribute, value] : fields)
        e->SetAttribute(attribute, value.c_str());
    level3->LinkEndChild(e);
}

void addTagGroup(TiXmlElement* tags, const char* group, const std::vector<std::string>& words)
{
    auto* g = new TiXmlElement(group);
    for (const std::string& w : words) {
        auto* e = new TiXmlElement("Product");
        e->SetAttribute("Name", w.c_str());
        g->LinkEndChild(e);
    }
    tags->LinkEndChild(g);
}

std::string catalogText(const std::vector<ProductDesign>& products, const std::vector<PictureDesign>& pictures)
{
    TiXmlDocument doc;
    auto* root = new TiXmlElement("Zel");
    doc.LinkEndChild(root);
    const std::string supplier = "Tirnavel 演示库";
    for (const ProductDesign& p : products) {
        TiXmlElement* level3 = category(category(category(root, "Levl_1", p.level1), "Levl_2", p.level2), "Levl_3",
                                        p.level3);
        productElement(level3, {{"FileName", ".\\Module\\Mesh\\" + p.number + ".zip"},
                                {"ProductName", p.name},
                                {"Supplier", supplier},
                                {"Numbers", p.number},
                                {"Specifications", p.specification},
                                {"UnitPrice", price(p.price)},
                                {"Thumbnail", p.number + ".jpg"},
                                {"Description", p.description},
                                {"State", "在售"},
                                {"Attribute", "模型"},
                                {"pinpai", "Tirnavel"},
                                {"miancengcaizhi", p.size},
                                {"leixing", p.level3},
                                {"fengge", p.style},
                                {"shiyongfanwei", p.level2},
                                {"chandi", "中国"},
                                {"xinghao", "ZD-" + p.number},
                                {"yanse", p.colour},
                                {"miancenggongyi", p.finish},
                                {"huawen", "素色"}});
    }
    for (const PictureDesign& pic : pictures) {
        const std::string title = pic.fileName.substr(0, pic.fileName.find('.'));
        TiXmlElement* level3 = category(category(category(root, "Levl_1", "材质"), "Levl_2", pic.level2), "Levl_3",
                                        pic.level3);
        productElement(level3, {{"FileName", ".\\Module\\Pic\\" + pic.fileName},
                                {"ProductName", pic.title},
                                {"Supplier", supplier},
                                {"Numbers", title},
                                {"Specifications", pic.size},
                                {"UnitPrice", price(0)},
                                {"Thumbnail", pic.fileName},
                                {"Description", pic.title},
                                {"State", "在售"},
                                {"Attribute", "材质"},
                                {"pinpai", "Tirnavel"},
                                {"miancengcaizhi", pic.size},
                                {"leixing", pic.level3},
                                {"fengge", "现代"},
                                {"shiyongfanwei", pic.level2},
                                {"chandi", "中国"},
                                {"xinghao", "ZD-" + title},
                                {"yanse", ""},
                                {"miancenggongyi", "哑光"},
                                {"huawen", pic.level3 == "墙纸" ? "条纹" : "素色"}});
    }

    auto* houses = new TiXmlElement("House");
    root->LinkEndChild(houses);
    auto* house = new TiXmlElement("Product");
    const std::vector<std::pair<const char*, std::string>> houseFields = {
        {"Numbers", kHouseName},
        {"FilePath", std::string(".\\Module\\House\\") + kHouseName + "\\" + kHouseName + ".osm"},
        {"Name", "演示户型"},
        {"Category", "一室"},
        {"SerialNumber", "DH-001"},
        {"BuildingArea", "32"},
        {"SetInsideArea", "30"},
        {"Village", "演示小区"},
        {"City", "演示市"},
        {"Area", "演示区"},
        {"Price", "0"},
        {"Address", "演示路1号"},
        {"OpeninTime", "2024-01"},
        {"Download", "0"},
        {"Developers", "Tirnavel"},
        {"Url", ""},
        {"Note", "家具齐全的一室户演示户型"}};
    for (const auto& [attribute, value] : houseFields)
        house->SetAttribute(attribute, value.c_str());
    houses->LinkEndChild(house);

    auto* tags = new TiXmlElement("Tags");
    root->LinkEndChild(tags);
    addTagGroup(tags, "pinpai", {"Tirnavel"});
    addTagGroup(tags, "fengge", {"现代", "北欧", "简约"});
    addTagGroup(tags, "fanwei", {"客厅", "餐厅", "卧室", "书房"});
    addTagGroup(tags, "secai", {"原木色", "胡桃色", "灰蓝色", "白色", "黑色", "浅木色"});
    addTagGroup(tags, "huawen", {"素色", "条纹", "格纹"});
    addTagGroup(tags, "miancengcaizhi", {"实木", "布艺", "板材", "金属"});
    addTagGroup(tags, "miancenggongyi", {"哑光", "亮光"});
    addTagGroup(tags, "chandi", {"中国"});
    addTagGroup(tags, "leixing", {"餐桌", "餐椅", "沙发", "床", "落地灯", "书架"});
    addTagGroup(tags, "jiage", {"1000以下", "1000-3000", "3000以上"});
    addTagGroup(tags, "jiajuleixing", {"桌", "椅", "沙发", "床", "柜架"});
    addTagGroup(tags, "dengjuleixing", {"落地灯"});
    addTagGroup(tags, "zhuangshipinleixing", {});
    addTagGroup(tags, "qitaleixing", {});
    addTagGroup(tags, "mudibanleixing", {"实木地板"});
    addTagGroup(tags, "buliaoleixing", {"棉麻"});
    addTagGroup(tags, "guahualeixing", {});

    TiXmlPrinter printer;
    printer.SetIndent("  ");
    doc.Accept(&printer);
    return ZelPlatform::utf8ToGb(std::string("<?xml version=\"1.0\" encoding=\"GB2312\" ?>\n") + printer.CStr());
}

void writeLibrary(const fs::path& folder)
{
    const std::vector<ProductDesign> products = productDesigns();
    const std::vector<PictureDesign> pictures = pictureDesigns();
    const HouseDesign house = houseDesign();
    const std::vector<std::string> numbers = demoProductNumbers();
    if (products.size() != numbers.size())
        throw std::logic_error("the product designs and the product numbers differ");
    std::map<std::string, MaterialLook> looks;
    addLooks(looks, house.materials);

    for (std::size_t i = 0; i < products.size(); ++i) {
        const ProductDesign& p = products[i];
        if (p.number != numbers[i])
            throw std::logic_error("the product designs and the product numbers differ at " + p.number);
        writePackage(folder / kProductFolder / (p.number + ".zip"), packageMembers(p.number, p.mesh, p.materials));
        addLooks(looks, p.materials);
        const QImage thumbnail = renderView({ViewItem{&p.mesh, V::ZERO, Ogre::Quaternion::IDENTITY, {}}}, looks,
                                            160, 160, -35.0f, 25.0f);
        writeFile(folder / kThumbnailFolder / (p.number + ".jpg"), bytesOf(jpegBytes(thumbnail)));
    }
    const std::vector<std::string> pictureNames = demoPictureNames();
    if (pictures.size() != pictureNames.size())
        throw std::logic_error("the picture designs and the picture names differ");
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const PictureDesign& pic = pictures[i];
        if (pic.fileName != pictureNames[i])
            throw std::logic_error("the picture designs and the picture names differ at " + pic.fileName);
        writeFile(folder / kPictureFolder / pic.fileName, bytesOf(jpegBytes(pic.picture)));
        const QImage thumbnail = pic.picture.scaled(128, 128, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        writeFile(folder / kThumbnailFolder / pic.fileName, bytesOf(jpegBytes(thumbnail)));
    }

    // The user's own library: a chair of their own and a dining set saved as
    // a module, each with the picture the product panel shows for it, and
    // tiles to lay on a surface.
    const ProductDesign chair = userChairDesign();
    writePackage(folder / kUserModelPath, packageMembers(chair.number, chair.mesh, chair.materials));
    addLooks(looks, chair.materials);
    writeFile(folder / kUserModelPicturePath,
              bytesOf(jpegBytes(renderView({ViewItem{&chair.mesh, V::ZERO, Ogre::Quaternion::IDENTITY, {}}}, looks,
                                           160, 160, -35.0f, 25.0f))));
    writeFile(folder / kUserPicturePath, bytesOf(jpegBytes(tileTexture(QColor(70, 118, 168), QColor(226, 228, 230), 4, 53))));
    writeModule(folder / kUserModulePath);
    std::vector<ViewItem> set;
    addPlacedViews(set, kModulePlacements, products);
    writeFile(folder / kUserModulePicturePath, bytesOf(jpegBytes(renderView(set, looks, 160, 160, -35.0f, 35.0f))));

    writePackage(folder / kHousePackagePath, packageMembers(kHouseName, house.mesh, house.materials));
    writeScene(folder / kScenePath);

    // The house picture: the furnished room seen from above, without its ceiling.
    std::vector<ViewItem> room = {ViewItem{&house.mesh, V::ZERO, Ogre::Quaternion::IDENTITY, {"ceiling"}}};
    addPlacedViews(room, kPlacements, products);
    writeFile(folder / kHousePicturePath, bytesOf(jpegBytes(renderView(room, looks, 320, 240, -15.0f, 78.0f))));

    writeFile(folder / kCatalogPath, catalogText(products, pictures));
    if (!fs::exists(folder / kRecordListPath))
        writeFile(folder / kRecordListPath, "<?xml version=\"1.0\" encoding=\"GB2312\" ?>\n<Zel />\n");
}

} // namespace

std::vector<std::string> demoProductNumbers()
{
    return std::vector<std::string>(std::begin(kProductNumbers), std::end(kProductNumbers));
}

std::vector<std::string> demoPictureNames()
{
    return {"DemoOakFloor.jpg", "DemoTileFloor.jpg", "DemoWallPaper.jpg"};
}

std::vector<std::string> demoLibraryFiles()
{
    std::vector<std::string> files;
    for (const std::string& n : demoProductNumbers()) {
        files.push_back(std::string(kProductFolder) + n + ".zip");
        files.push_back(std::string(kThumbnailFolder) + n + ".jpg");
    }
    for (const std::string& p : demoPictureNames()) {
        files.push_back(std::string(kPictureFolder) + p);
        files.push_back(std::string(kThumbnailFolder) + p);
    }
    files.push_back(kUserModelPath);
    files.push_back(kUserModelPicturePath);
    files.push_back(kUserPicturePath);
    files.push_back(kUserModulePath);
    files.push_back(kUserModulePicturePath);
    files.push_back(kHousePackagePath);
    files.push_back(kScenePath);
    files.push_back(kHousePicturePath);
    files.push_back(kCatalogPath);
    return files;
}

bool writeDemoLibrary(const std::string& folder, std::string* error)
{
    return withOgre([&] { writeLibrary(fs::path(folder)); }, error);
}

} // namespace ZelDemo
