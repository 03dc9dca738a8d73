// The demo catalogue: products with names, classes, prices, pictures and
// packages, loaded into a data folder the first time the service serves it.
//
// The source folder (made at build time) holds "catalogue.txt", one product
// a line, tab-separated: name, class, price in cents, package file, picture
// file, laid size (may be empty); and the files under "Products/file/<class>/"
// and "Products/pic/<class>/", copied to "UploadFiles/Products/". Its
// "classes.txt", when there, names the classes: one a line, tab-separated:
// class, name (UTF-8).
#pragma once

#include "DataFolder.h"
#include "ServiceDatabase.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace ZelService {

// The products of a catalogue list; false with the line in *error when a
// line is damaged.
bool readCatalogueList(const std::filesystem::path& file, std::vector<StoredProduct>& products, std::string* error);

// The class names of a class list; false with the line in *error when a
// line is damaged.
bool readClassNames(const std::filesystem::path& file, std::map<std::string, std::string>& names, std::string* error);

// Records the class names of `source`'s classes.txt, unless the database has
// them already (a data folder whose catalogue came before the names gets
// them on its next start). No file: nothing to record.
bool loadClassNamesOnce(const std::filesystem::path& source, ServiceDatabase& db, std::string* error);

// Copies the files and records the products, unless the database has a
// catalogue already. *loaded tells whether this call loaded it.
bool loadDemoCatalogueOnce(const std::filesystem::path& source, const DataFolder& data, ServiceDatabase& db,
                           bool* loaded, std::string* error);

} // namespace ZelService
