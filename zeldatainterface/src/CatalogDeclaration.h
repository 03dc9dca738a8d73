// The XML declaration a catalogue file starts with, read strictly. What the
// parser makes of a damaged declaration is not what it writes back (values
// are written as they are, a value left open swallows the rest of the file),
// so a file whose declaration is not plainly well formed is not read at all.
#pragma once

#include <string>
#include <string_view>

class TiXmlDocument;

namespace ZelCatalog {

struct Declaration {
    bool present = false;
    std::string version;
    std::string encoding;
    std::string standalone;
};

// Reads the declaration at the start of the bytes (after blanks). True when
// there is none, or one of "version", "encoding" and "standalone", each at
// most once, with plain values (a version of digits and dots, an encoding
// name of letters, digits, '.', '_' and '-', "yes" or "no") and closed by
// "?>". False, with the reason, otherwise.
bool readDeclaration(std::string_view bytes, Declaration& declaration, std::string& reason);

// True when the encoding name is one of UTF-8's.
bool namesUtf8(const std::string& encoding);

// True when the parsed document holds exactly the declaration read above, as
// its first node, and no other declaration anywhere. False, with the reason,
// otherwise.
bool documentMatches(const TiXmlDocument& document, const Declaration& declaration,
                     std::string& reason);

} // namespace ZelCatalog
