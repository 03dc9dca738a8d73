/*
 * Reads two tab-separated lists, the products and the class names, and records them in the
 * database. Both readers give one shared line loop a callback that checks and keeps a single line.
 * The two loaders ask the database first and succeed at once when it already has the data, so they
 * can be called on every start. Recording is the last step of each, reached only when the steps it
 * checks before it succeeded.
 */
#include "DemoCatalogue.h"

#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;

namespace ZelService {

namespace {

// Calls `take` with each line of a tab-separated data file that is not
// blank or a # comment (a Windows line end dropped); a line `take` refuses
// ends the read with "<file>:<line>: not a <what> line".
bool readDataLines(const fs::path& file, const char* what, const std::function<bool(const std::string&)>& take,
                   std::string* error)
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
        // Counted before blank and comment lines are skipped, so the number in the error is the
        // line's place in the file.
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (!take(line)) {
            if (error)
                *error = file.string() + ":" + std::to_string(number) + ": not a " + what + " line";
            return false;
        }
    }
    return true;
}

} // namespace

bool readCatalogueList(const fs::path& file, std::vector<StoredProduct>& products, std::string* error)
{
    return readDataLines(file, "catalogue", [&](const std::string& line) {
        std::vector<std::string> fields;
        std::stringstream split(line);
        std::string field;
        while (std::getline(split, field, '\t'))
            fields.push_back(field);
        // getline gives no field after a final tab, so a line with an empty laid size splits into
        // five: "A\tB\t100\tc.zip\td.jpg\t" ends at "d.jpg". The sixth is added here, also when
        // that last tab is left out.
        if (fields.size() == 5)
            fields.emplace_back();
        // Digits only and at most 11 of them, so std::stoll below can neither throw nor give a
        // negative price.
        const bool ok = fields.size() == 6 && isPlainName(fields[1]) && isPlainName(fields[3])
            && isPlainName(fields[4]) && !fields[0].empty() && !fields[2].empty()
            && fields[2].find_first_not_of("0123456789") == std::string::npos && fields[2].size() < 12;
        if (!ok)
            return false;
        StoredProduct p;
        p.name = fields[0];
        p.classId = fields[1];
        p.priceCents = std::stoll(fields[2]);
        p.package = fields[3];
        p.picture = fields[4];
        p.spec = fields[5];
        products.push_back(p);
        return true;
    }, error);
}

bool readClassNames(const fs::path& file, std::map<std::string, std::string>& names, std::string* error)
{
    return readDataLines(file, "class", [&](const std::string& line) {
        // Without a tab the whole line becomes the class and the name stays empty, which is
        // refused below.
        const std::size_t tab = line.find('\t');
        const std::string classId = line.substr(0, tab);
        const std::string name = tab == std::string::npos ? std::string() : line.substr(tab + 1);
        if (!isPlainName(classId) || name.empty() || name.find('\t') != std::string::npos)
            return false;
        // A class listed twice keeps its last name.
        names[classId] = name;
        return true;
    }, error);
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
    // Cleared first, so an early return, even a successful one, reports that nothing was loaded.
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
    // Files already in the target are skipped, so a repeated attempt does not fail on them.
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
