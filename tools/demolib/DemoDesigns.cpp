/*
 * Builds the demo content in code: products and a house as box, cylinder and cone meshes with
 * drawn textures, plus loose floor and wall pictures. productDesigns() walks a table whose rows
 * pair catalogue texts with a build function; that function sets the design's materials and then
 * fills named mesh parts, which refer to the materials by name. Materials and parts are therefore
 * tied together only by equal strings. materialScript() turns such a material list into Ogre
 * script text, which names the texture files but does not carry their pictures. Lengths are in
 * metres, with y up and the floor at y = 0.
 */
#include "DemoDesigns.h"

#include "DemoPictures.h"

#include <charconv>
#include <stdexcept>

namespace ZelDemo {

namespace {

using V = Ogre::Vector3;

constexpr int kRound = 20;   // segments of round parts

// The texture file name is derived from the material name, so "20001_top" refers to
// "20001_top.jpg". The script holds only that name; the picture itself travels in the spec.
MaterialSpec textured(const std::string& name, QImage picture)
{
    MaterialSpec m;
    m.name = name;
    m.texture = name + ".jpg";
    m.picture = std::move(picture);
    return m;
}

// Leaves the texture name empty, which is what makes materialScript() write the colour and no
// texture unit.
MaterialSpec plain(const std::string& name, QColor colour)
{
    MaterialSpec m;
    m.name = name;
    m.colour = colour;
    return m;
}

// A box given by its centre's x and z, its bottom and top, and its size in x and z.
void addBlock(MeshPart& part, float x, float z, float bottom, float top, float sizeX, float sizeZ,
              float repeatsPerMetre)
{
    // Only x and z are centred; bottom and top are absolute heights. A table leg at x = 0.62 with
    // size 0.06 spans 0.59 to 0.65.
    addBox(part, V(x - sizeX / 2, bottom, z - sizeZ / 2), V(x + sizeX / 2, top, z + sizeZ / 2), repeatsPerMetre);
}

void buildTable(ProductDesign& p)
{
    p.materials = {textured("20001_top", woodTexture(QColor(206, 164, 112), QColor(150, 104, 62), 6, 11)),
                   plain("20001_frame", QColor(58, 46, 40))};
    // In every builder here, the reference returned by part() is finished with before the next
    // part() call. Keep that order unless part() is known to leave earlier references valid.
    MeshPart& top = p.mesh.part("top", "20001_top");
    addBox(top, V(-0.7f, 0.71f, -0.4f), V(0.7f, 0.75f, 0.4f), 1.0f);
    MeshPart& frame = p.mesh.part("frame", "20001_frame");
    for (float x : {-0.62f, 0.62f})
        for (float z : {-0.32f, 0.32f})
            addBlock(frame, x, z, 0.0f, 0.71f, 0.06f, 0.06f, 1.0f);
    // The rails end at the legs' inner faces: 1.18 long reaches x = 0.59, which is 0.62 less half
    // a leg. The side rails do the same in z, with 0.58 reaching 0.29.
    for (float z : {-0.33f, 0.33f})
        addBlock(frame, 0.0f, z, 0.62f, 0.71f, 1.18f, 0.02f, 1.0f);
    for (float x : {-0.63f, 0.63f})
        addBlock(frame, x, 0.0f, 0.62f, 0.71f, 0.02f, 0.58f, 1.0f);
}

// A dining chair whose materials are named after `prefix`, its seat
// covered in `seat`.
void buildChairAs(ProductDesign& p, const std::string& prefix, QColor seat)
{
    // Both material names carry the prefix while the part names stay fixed, so the catalogue chair
    // and the user's chair share a shape without their materials clashing by name.
    p.materials = {textured(prefix + "_wood", woodTexture(QColor(150, 98, 58), QColor(92, 56, 32), 5, 23)),
                   textured(prefix + "_seat", fabricTexture(seat, 29))};
    MeshPart& wood = p.mesh.part("frame", prefix + "_wood");
    addBox(wood, V(-0.22f, 0.42f, -0.2f), V(0.22f, 0.45f, 0.22f), 2.0f);
    // Legs are 0.035 thick, so their inner faces lie at x = 0.175, exactly where the two back
    // slats below end. The back posts pass through the seat board, and the cushion starts at z =
    // -0.16, just in front of their faces at -0.165.
    for (float x : {-0.1925f, 0.1925f}) {
        addBlock(wood, x, 0.1925f, 0.0f, 0.42f, 0.035f, 0.035f, 2.0f);   // front legs
        addBlock(wood, x, -0.1825f, 0.0f, 0.92f, 0.035f, 0.035f, 2.0f);  // back legs and posts
    }
    addBox(wood, V(-0.175f, 0.62f, -0.195f), V(0.175f, 0.68f, -0.17f), 2.0f);
    addBox(wood, V(-0.175f, 0.80f, -0.195f), V(0.175f, 0.88f, -0.17f), 2.0f);
    MeshPart& cushion = p.mesh.part("seat", prefix + "_seat");
    addBox(cushion, V(-0.2f, 0.45f, -0.16f), V(0.2f, 0.5f, 0.2f), 3.0f);
}

void buildChair(ProductDesign& p)
{
    buildChairAs(p, "20002", QColor(176, 64, 52));
}

void buildSofa(ProductDesign& p)
{
    p.materials = {textured("20003_cover", fabricTexture(QColor(92, 110, 130), 37)),
                   textured("20003_cushion", fabricTexture(QColor(128, 146, 164), 41)),
                   plain("20003_feet", QColor(70, 52, 40))};
    MeshPart& feet = p.mesh.part("feet", "20003_feet");
    // The feet are 0.08 high, the height at which the base of the cover begins; change both
    // together.
    for (float x : {-0.93f, 0.93f})
        for (float z : {-0.36f, 0.36f})
            addCylinder(feet, V(x, 0, z), 0.025f, 0.08f, 10, true, 1.0f);
    MeshPart& cover = p.mesh.part("cover", "20003_cover");
    addBox(cover, V(-1.0f, 0.08f, -0.425f), V(1.0f, 0.40f, 0.425f), 2.0f);      // base
    addBox(cover, V(-0.84f, 0.40f, -0.425f), V(0.84f, 0.82f, -0.245f), 2.0f);  // back
    for (float x : {-0.92f, 0.92f})
        addBlock(cover, x, 0.0f, 0.40f, 0.64f, 0.16f, 0.85f, 2.0f);           // arms
    MeshPart& cushion = p.mesh.part("cushions", "20003_cushion");
    for (int i = 0; i < 3; ++i) {
        // The 1.68 between the arms is split into three steps of 0.56, each holding a cushion 0.55
        // wide. The first runs from -0.835 to -0.285 and the next starts at -0.275, which leaves
        // 0.01 between cushions and 0.005 at each arm.
        const float left = -0.84f + 0.56f * i + 0.005f, right = left + 0.55f;
        addBox(cushion, V(left, 0.40f, -0.245f), V(right, 0.52f, 0.41f), 2.0f);
        addBox(cushion, V(left, 0.52f, -0.245f), V(right, 0.80f, -0.13f), 2.0f);
    }
}

void buildBed(ProductDesign& p)
{
    p.materials = {textured("20004_wood", woodTexture(QColor(226, 204, 170), QColor(182, 150, 112), 7, 53)),
                   textured("20004_sheet", fabricTexture(QColor(236, 234, 228), 59)),
                   textured("20004_blanket", plaidTexture(QColor(64, 92, 72), QColor(180, 160, 96),
                                                          QColor(230, 224, 206), 61))};
    MeshPart& wood = p.mesh.part("frame", "20004_wood");
    for (float x : {-0.8f, 0.8f})
        for (float z : {-1.02f, 1.02f})
            addBlock(wood, x, z, 0.0f, 0.10f, 0.06f, 0.06f, 1.0f);
    addBox(wood, V(-0.83f, 0.10f, -0.97f), V(0.83f, 0.38f, 1.05f), 1.0f);
    addBox(wood, V(-0.83f, 0.10f, -1.05f), V(0.83f, 1.10f, -0.97f), 1.0f);
    MeshPart& sheet = p.mesh.part("bedding", "20004_sheet");
    addBox(sheet, V(-0.78f, 0.38f, -0.95f), V(0.78f, 0.60f, 1.0f), 2.0f);
    for (float x : {-0.39f, 0.39f})
        addBlock(sheet, x, -0.735f, 0.60f, 0.72f, 0.62f, 0.37f, 2.0f);
    MeshPart& blanket = p.mesh.part("blanket", "20004_blanket");
    // The blanket is slightly larger than the bedding at the sides, foot and top (0.8 against
    // 0.78, 1.02 against 1.0, 0.64 against 0.60). Equal sizes would put two surfaces in one plane
    // and make them flicker.
    addBox(blanket, V(-0.8f, 0.44f, -0.3f), V(0.8f, 0.64f, 1.02f), 1.5f);
}

void buildFloorLamp(ProductDesign& p)
{
    MaterialSpec metal = textured("20005_metal", metalTexture(QColor(54, 54, 58), 67));
    metal.specular = 0.6f;
    metal.shininess = 48.0f;
    MaterialSpec shade = textured("20005_shade", fabricTexture(QColor(240, 226, 196), 71));
    // A glow above zero makes materialScript() add an emissive line, here 0.350 for each channel
    // because a textured material starts from white.
    shade.glow = 0.35f;
    p.materials = {metal, shade};
    MeshPart& pole = p.mesh.part("stand", "20005_metal");
    addCylinder(pole, V(0, 0, 0), 0.16f, 0.025f, kRound, true, 2.0f);
    // The pole ends at 1.425, inside the shade, which spans 1.28 to 1.58; that upper edge is the
    // height given in the catalogue row.
    addCylinder(pole, V(0, 0.025f, 0), 0.012f, 1.4f, 8, true, 2.0f);
    MeshPart& cone = p.mesh.part("shade", "20005_shade");
    addConeShell(cone, V(0, 1.28f, 0), 0.22f, 0.14f, 0.30f, kRound, true, 2.0f);
}

void buildBookshelf(ProductDesign& p)
{
    const std::vector<QColor> spines = {QColor(150, 40, 36),  QColor(36, 70, 120), QColor(220, 190, 90),
                                        QColor(40, 110, 70),  QColor(90, 60, 120), QColor(230, 226, 214),
                                        QColor(30, 30, 34),   QColor(200, 110, 50)};
    p.materials = {textured("20006_wood", woodTexture(QColor(222, 192, 146), QColor(176, 140, 92), 8, 79)),
                   textured("20006_books", spineTexture(spines, 83))};
    MeshPart& wood = p.mesh.part("case", "20006_wood");
    for (float x : {-0.44f, 0.44f})
        addBlock(wood, x, 0.0f, 0.0f, 1.8f, 0.02f, 0.32f, 1.0f);                // sides
    addBox(wood, V(-0.43f, 1.78f, -0.16f), V(0.43f, 1.8f, 0.16f), 1.0f);        // top
    addBox(wood, V(-0.43f, 0.0f, -0.15f), V(0.43f, 0.08f, 0.16f), 1.0f);        // plinth
    addBox(wood, V(-0.43f, 0.08f, -0.16f), V(0.43f, 1.78f, -0.15f), 1.0f);      // back
    const float shelves[] = {0.42f, 0.76f, 1.10f, 1.44f};
    for (float y : shelves)
        addBox(wood, V(-0.43f, y, -0.15f), V(0.43f, y + 0.02f, 0.16f), 1.0f);
    // Books on the plinth and the three lower shelves, leaning on nothing:
    // widths and heights follow a fixed sequence so the file is the same on
    // every build.
    MeshPart& books = p.mesh.part("books", "20006_books");
    // These are the upper faces of the plinth and of the lower shelves, such as 0.42 + 0.02 =
    // 0.44. The tallest book, 0.32, just fits under the next shelf (0.44 + 0.32 = 0.76), so shelf
    // positions and book heights must change together.
    const float standOn[] = {0.08f, 0.44f, 0.78f, 1.12f};
    // The unsigned state wraps at 32 bits, and the result uses bits 8 to 23 because the lowest
    // bits of such a generator repeat quickly. The first call yields 14620 / 65535, about 0.223,
    // so the first row ends near x = 0.38. Adding, dropping or reordering a call changes all books
    // after it.
    std::uint32_t state = 12345u;
    auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>((state >> 8) & 0xFFFF) / 65535.0f;
    };
    const int bands = static_cast<int>(spines.size());
    for (float base : standOn) {
        float x = -0.42f;
        const float end = 0.42f - 0.18f * next();   // some room left at the end of a shelf
        while (true) {
            const float width = 0.025f + 0.025f * next();
            // The width is drawn before the test, so a book that no longer fits still uses up one
            // number.
            if (x + width > end)
                break;
            const float height = 0.22f + 0.1f * next();
            // next() can return exactly 1, which would give band 8 of 8; the remainder brings it
            // back to 0.
            const int band = static_cast<int>(next() * bands) % bands;
            // A book uses the middle 80 percent of its colour strip, so texture filtering doesn't
            // pick up the neighbouring spine. Band 3 of 8 covers 0.375 to 0.5 and is read from
            // 0.3875 to 0.4875.
            const UvRect rect{(band + 0.1f) / bands, 0.0f, (band + 0.9f) / bands, 1.0f};
            addBox(books, V(x, base, -0.12f), V(x + width, base + height, 0.1f), rect);
            x += width + 0.002f;
        }
    }
}

// The products' catalogue entries and how each is built, in catalogue order.
struct ProductEntry {
    // Rows are filled by position and nearly all fields are strings, so two swapped texts still
    // compile. Keep the field order and the rows in step.
    const char* number;
    const char* name;
    const char* level1;
    const char* level2;
    const char* level3;
    // Width, depth and height in millimetres, typed by hand to match the mesh; a changed builder
    // needs a changed text. The size field repeats the first two in centimetres.
    const char* specification;
    const char* size;
    const char* description;
    const char* style;
    const char* colour;
    const char* finish;
    float price;
    void (*build)(ProductDesign&);
};

const ProductEntry kProducts[] = {
    {"20001", "现代餐桌", "家具", "餐厅家具", "餐桌", "1400x800x750", "140x80",
     "橡木桌面，深色桌腿，可坐四人", "现代", "原木色", "实木", 2380, buildTable},
    {"20002", "实木餐椅", "家具", "餐厅家具", "餐椅", "440x420x920", "44x42",
     "实木框架，布艺坐垫", "现代", "胡桃色", "实木", 460, buildChair},
    {"20003", "三人布艺沙发", "家具", "客厅家具", "沙发", "2000x850x820", "200x85",
     "三人座，可拆洗布套", "北欧", "灰蓝色", "布艺", 3980, buildSofa},
    {"20004", "双人床", "家具", "卧室家具", "床", "1660x2100x1100", "166x210",
     "1.5米床垫，含床头板", "简约", "白色", "板材", 4560, buildBed},
    {"20005", "落地灯", "灯具", "室内灯具", "落地灯", "440x440x1580", "44x44",
     "金属灯杆，亚麻灯罩", "现代", "黑色", "金属", 690, buildFloorLamp},
    {"20006", "书架", "家具", "书房家具", "书架", "900x320x1800", "90x32",
     "五层开放式书架", "简约", "浅木色", "板材", 1280, buildBookshelf},
};

// std::to_chars ignores the locale, so the decimal sign is a point on every machine, as the script
// needs. It writes no terminating zero, hence the string is built up to result.ptr; 0.6 becomes
// "0.600".
std::string number(float value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3);
    return std::string(text, result.ptr);
}

std::string colourText(const QColor& c, float factor)
{
    return number(c.redF() * factor) + " " + number(c.greenF() * factor) + " " + number(c.blueF() * factor);
}

} // namespace

// Each call builds everything anew, including drawing the textures, so keep the result rather than
// calling repeatedly.
std::vector<ProductDesign> productDesigns()
{
    std::vector<ProductDesign> all;
    for (const ProductEntry& e : kProducts) {
        ProductDesign p;
        p.number = e.number;
        p.name = e.name;
        p.level1 = e.level1;
        p.level2 = e.level2;
        p.level3 = e.level3;
        p.specification = e.specification;
        p.size = e.size;
        p.description = e.description;
        p.style = e.style;
        p.colour = e.colour;
        p.finish = e.finish;
        p.price = e.price;
        // The builders assign only materials and mesh parts, so the texts copied above survive.
        e.build(p);
        all.push_back(std::move(p));
    }
    return all;
}

// Sets only the number, the name and the chair itself; the catalogue levels, texts and price keep
// their defaults.
ProductDesign userChairDesign()
{
    ProductDesign p;
    p.number = "DemoChair";
    p.name = "DemoChair";
    buildChairAs(p, "DemoChair", QColor(64, 104, 150));
    return p;
}

HouseDesign houseDesign()
{
    HouseDesign h;
    h.width = 6.0f;
    h.depth = 5.0f;
    h.height = 2.8f;
    // Width and depth are the clear inner size, centred on the origin: x runs from -3 to 3 and z
    // from -2.5 to 2.5. The wall thickness is added outside that.
    const float x0 = -h.width / 2, x1 = h.width / 2, z0 = -h.depth / 2, z1 = h.depth / 2, top = h.height;
    const float wall = 0.12f;
    // The door is in the front wall (z1), the window in the right wall (x1).
    const float doorFrom = 1.7f, doorTo = 2.6f, doorTop = 2.1f;
    const float windowFrom = -1.4f, windowTo = 0.2f, sill = 0.9f, windowTop = 2.1f;

    h.materials = {textured("DemoHouse_floor", plankTexture(QColor(198, 186, 168), QColor(148, 136, 120), 4, 97)),
                   textured("DemoHouse_wall", plasterTexture(QColor(236, 232, 222), 101)),
                   plain("DemoHouse_ceiling", QColor(248, 248, 246)),
                   plain("DemoHouse_skirting", QColor(96, 74, 56))};

    // Sub-mesh 0, the floor: one quad under the room and its walls, facing up.
    MeshPart& floor = h.mesh.part("floor", "DemoHouse_floor");
    const float fx0 = x0 - wall, fx1 = x1 + wall, fz0 = z0 - wall, fz1 = z1 + wall;
    const float floorRepeat = 1.0f;
    // Texture coordinates are the floor's own x and z in metres, so the picture repeats once per
    // metre and the pattern stays put if the room grows. They go below 0 and above 1, which relies
    // on a wrapping texture.
    addQuad(floor, {V(fx0, 0, fz0), V(fx1, 0, fz0), V(fx1, 0, fz1), V(fx0, 0, fz1)}, V::UNIT_Y,
            {Ogre::Vector2(fx0, fz0) * floorRepeat, Ogre::Vector2(fx1, fz0) * floorRepeat,
             Ogre::Vector2(fx1, fz1) * floorRepeat, Ogre::Vector2(fx0, fz1) * floorRepeat});

    MeshPart& walls = h.mesh.part("walls", "DemoHouse_wall");
    const float wallRepeat = 0.5f;
    // The back and front walls take the corners and the side walls run only between them, so no
    // two boxes overlap. The door and window are gaps left between boxes; moving an opening means
    // changing only its limits above.
    addBox(walls, V(x0 - wall, 0, z0 - wall), V(x1 + wall, top, z0), wallRepeat);    // back
    addBox(walls, V(x0 - wall, 0, z0), V(x0, top, z1), wallRepeat);                  // left
    addBox(walls, V(x0 - wall, 0, z1), V(doorFrom, top, z1 + wall), wallRepeat);     // front, left of the door
    addBox(walls, V(doorTo, 0, z1), V(x1 + wall, top, z1 + wall), wallRepeat);       // front, right of the door
    addBox(walls, V(doorFrom, doorTop, z1), V(doorTo, top, z1 + wall), wallRepeat);  // over the door
    addBox(walls, V(x1, 0, z0), V(x1 + wall, top, windowFrom), wallRepeat);          // right, behind the window
    addBox(walls, V(x1, 0, windowTo), V(x1 + wall, top, z1), wallRepeat);            // right, in front of it
    addBox(walls, V(x1, 0, windowFrom), V(x1 + wall, sill, windowTo), wallRepeat);   // under the window
    addBox(walls, V(x1, windowTop, windowFrom), V(x1 + wall, top, windowTo), wallRepeat);  // over it

    // The ceiling faces down, so the room shows from above.
    MeshPart& ceiling = h.mesh.part("ceiling", "DemoHouse_ceiling");
    // The corners run in the same order as the floor's; the normal passed in is what points the
    // other way.
    addQuad(ceiling, {V(x0, top, z0), V(x1, top, z0), V(x1, top, z1), V(x0, top, z1)}, V::NEGATIVE_UNIT_Y,
            {Ogre::Vector2(0, 0), Ogre::Vector2(1, 0), Ogre::Vector2(1, 1), Ogre::Vector2(0, 1)});

    MeshPart& skirting = h.mesh.part("skirting", "DemoHouse_skirting");
    const float board = 0.015f, high = 0.08f;
    // The back board runs the full width and the others start or stop one board thickness short
    // where they meet, so the corners don't overlap. The front is split to leave the doorway from
    // 1.7 to 2.6 free.
    addBox(skirting, V(x0, 0, z0), V(x1, high, z0 + board), 1.0f);
    addBox(skirting, V(x0, 0, z0 + board), V(x0 + board, high, z1), 1.0f);
    addBox(skirting, V(x1 - board, 0, z0 + board), V(x1, high, z1), 1.0f);
    addBox(skirting, V(x0 + board, 0, z1 - board), V(doorFrom, high, z1), 1.0f);
    addBox(skirting, V(doorTo, 0, z1 - board), V(x1 - board, high, z1), 1.0f);
    return h;
}

std::vector<PictureDesign> pictureDesigns()
{
    return {
        {"DemoOakFloor.jpg", "橡木地板", "地面材质", "木地板", "60x60",
         plankTexture(QColor(176, 128, 80), QColor(118, 80, 46), 4, 107)},
        {"DemoTileFloor.jpg", "米色地砖", "地面材质", "地砖", "80x80",
         tileTexture(QColor(226, 214, 190), QColor(150, 146, 140), 2, 109)},
        {"DemoWallPaper.jpg", "条纹墙纸", "墙面材质", "墙纸", "53x100",
         wallpaperTexture(QColor(222, 214, 196), QColor(196, 180, 150), 113)},
    };
}

// Writes one block per material in list order, or an empty string for an empty list. The plain
// "20001_frame" gets "ambient 0.227 0.180 0.157", its colour divided by 255.
std::string materialScript(const std::vector<MaterialSpec>& materials)
{
    std::string out;
    for (const MaterialSpec& m : materials) {
        // A textured material shows its picture in full; a plain one its colour.
        const QColor base = m.texture.empty() ? m.colour : QColor(Qt::white);
        // Names go in unquoted, here and at the texture line, so they must not contain blanks.
        out += "material " + m.name + "\n{\n    technique\n    {\n        pass\n        {\n";
        out += "            ambient " + colourText(base, 1.0f) + "\n";
        out += "            diffuse " + colourText(base, 1.0f) + "\n";
        // Three equal colour channels are followed by the shininess; the lamp's metal gives "0.600
        // 0.600 0.600 48.000".
        out += "            specular " + number(m.specular) + " " + number(m.specular) + " " + number(m.specular)
             + " " + number(m.shininess) + "\n";
        if (m.glow > 0)
            out += "            emissive " + colourText(m.texture.empty() ? m.colour : QColor(Qt::white), m.glow)
                 + "\n";
        if (!m.texture.empty())
            out += "\n            texture_unit\n            {\n                texture " + m.texture
                 + "\n            }\n";
        out += "        }\n    }\n}\n\n";
    }
    return out;
}

} // namespace ZelDemo
