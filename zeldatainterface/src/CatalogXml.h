// Reading and writing the catalogue's XML files. The files keep the encoding
// their XML declaration names (GB2312 and its relatives when it names one or
// has none, UTF-8 when it says so); inside the library every text is UTF-8.
#pragma once

#include <tinyxml.h>

#include <string>

namespace ZelCatalog {

struct XmlFile {
    TiXmlDocument document; // parsed from the UTF-8 form of the file
    bool utf8 = false;      // stored as UTF-8 (else GB18030, GB2312's superset)
    bool byteOrderMark = false;
};

// Element levels a catalogue file may nest (its own layout uses five).
constexpr int kMaxCatalogDepth = 64;

// Loads and parses a whole file. False when it cannot be read, is empty, is
// nested deeper than kMaxCatalogDepth (logged on the standard error) or is
// not well-formed XML (a truncated file included); `file` is then unusable.
bool readXmlFile(const std::string& path, XmlFile& file);

// Writes the document back in the file's own encoding through a temporary
// file in the same folder that replaces the old one only once it is complete.
// False, with the old file untouched, when that fails.
bool writeXmlFile(const std::string& path, const XmlFile& file);

} // namespace ZelCatalog
