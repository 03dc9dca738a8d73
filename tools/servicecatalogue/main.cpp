// zeldemocatalogue: writes the stand-in service's demo catalogue: the demo
// library's products and surface pictures and a few products only the
// service offers, each with its package, its picture, its class and price.
//
//   zeldemocatalogue <output folder>
//
// Output: catalogue.txt (name, class, price in cents, package, picture,
// laid size; tab-separated), classes.txt (class, name; tab-separated) and
// Products/file/<class>/<package>, Products/pic/<class>/<picture>.
#include "CatalogueExtras.h"
#include "DemoDesigns.h"
#include "DemoOgre.h"
#include "DemoPictures.h"

#include "ZelZipArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <iostream>
#include <map>
#include <stdexcept>

namespace {

using namespace ZelDemo;

// Creates the parent folders first and replaces an existing file. The result of mkpath is not
// checked here; a folder that could not be made shows up when the open fails. A short write throws
// as well.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

void writePackage(const QString& path, const ProductDesign& p)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // An earlier run may have left a package here; removing it keeps old members out of the new
    // one.
    QFile::remove(path);
    std::vector<std::pair<std::string, std::string>> members;
    members.emplace_back(p.number + ".mesh", meshFileBytes(p.mesh, p.number + ".mesh"));
    members.emplace_back(p.number + ".material", materialScript(p.materials));
    // Only materials with a texture name add a picture, stored under that same name.
    for (const MaterialSpec& m : p.materials)
        if (!m.texture.empty())
            members.emplace_back(m.texture, jpegBytes(m.picture).toStdString());
    ZelCore::ZelZipArchive zip;
    // False for the first member only, so mesh, material script and a texture are added with
    // false, true, true.
    bool append = false;
    for (const auto& [name, content] : members) {
        if (!zip.addBufferToZip(name, path.toStdString(), content, append))
            throw std::runtime_error("cannot write " + path.toStdString() + ": " + zip.lastError());
        append = true;
    }
}

// Class folders are numbers, one per catalogue category; each class keeps
// the name the shop shows for it.
std::string classOf(std::map<std::string, int>& classes, std::map<int, std::string>& names,
                    const std::string& category, const std::string& name)
{
    // The number is computed before the insertion: the first category gets 11, the second 12. A
    // known category keeps its entry and its number. Numbers therefore follow the order of first
    // use, and a new category early in the product list shifts the later folders.
    const auto it = classes.emplace(category, 11 + static_cast<int>(classes.size())).first;
    names.emplace(it->second, name);
    return std::to_string(it->second);
}

// Rounds instead of cutting off, since a float times 100 can land just below the whole cent; 860
// gives "86000".
std::string cents(float price)
{
    return std::to_string(static_cast<long long>(std::lround(price * 100)));
}

void writeCatalogue(const QString& out)
{
    // The first local, so it exists before the designs are built and is destroyed after all of
    // them.
    OgreSession session;
    std::map<std::string, int> classes;
    std::map<int, std::string> names;
    std::string list = "# name\tclass\tprice in cents\tpackage\tpicture\tlaid size\n";
    std::vector<ProductDesign> products = productDesigns();
    for (ProductDesign& extra : onlineOnlyDesigns())
        products.push_back(std::move(extra));
    // One table serves every rendering; if two products used the same material name, the later
    // look would replace the earlier.
    std::map<std::string, MaterialLook> looks;
    for (const ProductDesign& p : products)
        for (const MaterialSpec& m : p.materials)
            looks[m.name] = MaterialLook{m.picture, m.colour};
    for (const ProductDesign& p : products) {
        const std::string cls = classOf(classes, names, p.level2, p.level2);
        const QString folder = QString::fromStdString(cls);
        writePackage(out + "/Products/file/" + folder + "/" + QString::fromStdString(p.number) + ".zip", p);
        // The view item points into products, so the vector must not grow or be reordered inside
        // this loop.
        const QImage picture = renderView({ViewItem{&p.mesh, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY, {}}},
                                          looks, 160, 160, -35.0f, 25.0f);
        writeFile(out + "/Products/pic/" + folder + "/" + QString::fromStdString(p.number) + ".jpg", jpegBytes(picture));
        // The row ends with a tab because the sixth column, the laid size, stays empty for
        // products.
        list += p.name + "\t" + cls + "\t" + cents(p.price) + "\t" + p.number + ".zip\t" + p.number + ".jpg\t\n";
    }
    for (const PictureDesign& pic : pictureDesigns()) {
        // The prefix keeps a surface category apart from a product category with the same name, so
        // they get separate folders. The name shown in classes.txt has no prefix. Numbering
        // continues after the product classes.
        const std::string cls = classOf(classes, names, "材质/" + pic.level2, pic.level2);
        const QString path = out + "/Products/pic/" + QString::fromStdString(cls) + "/" + QString::fromStdString(pic.fileName);
        writeFile(path, jpegBytes(pic.picture));
        // A surface picture is its own package; its price is per laid unit.
        list += pic.title + "\t" + cls + "\t" + "12800" + "\t" + pic.fileName + "\t" + pic.fileName + "\t" + pic.size + "\n";
    }
    writeFile(out + "/catalogue.txt", QByteArray::fromStdString(list));
    std::string classList = "# class\tname\n";
    // The map is ordered by number, so classes.txt lists the classes in ascending order.
    for (const auto& [cls, name] : names)
        classList += std::to_string(cls) + "\t" + name + "\n";
    writeFile(out + "/classes.txt", QByteArray::fromStdString(classList));
}

} // namespace

// Exits with 2 for a wrong argument count, 1 for a caught exception and 0 on success. Files are
// written as the work proceeds, so a failed run can leave part of the catalogue behind.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: zeldemocatalogue <output folder>\n";
        return 2;
    }
    try {
        writeCatalogue(QFile::decodeName(argv[1]));
    } catch (const std::exception& e) {
        std::cerr << "zeldemocatalogue: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
