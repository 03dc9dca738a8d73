// The demo catalogue: products with names, classes, prices, pictures and
// packages, loaded into a data folder the first time the service serves it.
//
// The source folder (made at build time) holds "catalogue.txt", one product
// a line, tab-separated: name, class, price in cents, package file, picture
// file, laid size (may be empty); and the files under "Products/file/<class>/"
// and "Products/pic/<class>/", copied to "UploadFiles/Products/".
#pragma once

#include "DataFolder.h"
#include "ServiceDatabase.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ZelService {

// The products of a catalogue list; false with the line in *error when a
// line is damaged.
bool readCatalogueList(const std::filesystem::path& file, std::vector<StoredProduct>& products, std::string* error);

// Copies the files and records the products, unless the database has a
// catalogue already. *loaded tells whether this call loaded it.
bool loadDemoCatalogueOnce(const std::filesystem::path& source, const DataFolder& data, ServiceDatabase& db,
                           bool* loaded, std::string* error);

} // namespace ZelService
