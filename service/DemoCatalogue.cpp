#include "DemoCatalogue.h"

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace ZelService {

bool readCatalogueList(const fs::path& file, std::vector<StoredProduct>& products, std::string* error)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error)
            *error = "cannot read " + file.string();
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::stringstream split(line);
        std::string field;
        while (std::getline(split, field, '\t'))
            fields.push_back(field);
        if (fields.size() == 5)
            fields.emplace_back();
        StoredProduct p;
        bool ok = fields.size() == 6 && isPlainName(fields[1]) && isPlainName(fields[3]) && isPlainName(fields[4])
            && !fields[0].empty() && !fields[2].empty() && fields[2].find_first_not_of("0123456789") == std::string::npos
            && fields[2].size() < 12;
        if (ok) {
            p.name = fields[0];
            p.classId = fields[1];
            p.priceCents = std::stoll(fields[2]);
            p.package = fields[3];
            p.picture = fields[4];
            p.spec = fields[5];
            products.push_back(p);
        } else {
            if (error)
                *error = file.string() + ":" + std::to_string(number) + ": not a catalogue line";
            return false;
        }
    }
    return true;
}

bool readClassNames(const fs::path& file, std::map<std::string, std::string>& names, std::string* error)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error)
            *error = "cannot read " + file.string();
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t tab = line.find('\t');
        const std::string classId = line.substr(0, tab);
        const std::string name = tab == std::string::npos ? std::string() : line.substr(tab + 1);
        if (!isPlainName(classId) || name.empty() || name.find('\t') != std::string::npos) {
            if (error)
                *error = file.string() + ":" + std::to_string(number) + ": not a class line";
            return false;
        }
        names[classId] = name;
    }
    return true;
}

bool loadClassNamesOnce(const fs::path& source, ServiceDatabase& db, std::string* error)
{
    const fs::path file = source / "classes.txt";
    std::error_code ec;
    if (db.classNamesLoaded() || !fs::is_regular_file(file, ec))
        return true;
    std::map<std::string, std::string> names;
    return readClassNames(file, names, error) && db.loadClassNames(names, error);
}

bool loadDemoCatalogueOnce(const fs::path& source, const DataFolder& data, ServiceDatabase& db, bool* loaded,
                           std::string* error)
{
    if (loaded)
        *loaded = false;
    if (db.catalogueLoaded())
        return true;
    std::vector<StoredProduct> products;
    if (!readCatalogueList(source / "catalogue.txt", products, error))
        return false;
    // The files first: a product is recorded only once its files are there.
    std::error_code ec;
    const fs::path target = data.filesRoot() / "Products";
    fs::create_directories(target, ec);
    fs::copy(source / "Products", target, fs::copy_options::recursive | fs::copy_options::skip_existing, ec);
    if (ec) {
        if (error)
            *error = "cannot copy the catalogue's files: " + ec.message();
        return false;
    }
    if (!db.loadCatalogue(products, error))
        return false;
    if (loaded)
        *loaded = true;
    return true;
}

} // namespace ZelService
