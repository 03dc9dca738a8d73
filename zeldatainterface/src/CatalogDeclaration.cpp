/*
 * Checks an XML declaration twice, once in the raw bytes and once in the parsed document, so that
 * a file is accepted only when both readings agree. readDeclaration runs before parsing and fills
 * a Declaration with the version, encoding and standalone texts. The caller uses the encoding to
 * choose how to decode the file, parses it, and hands the same Declaration to documentMatches. An
 * empty text means that the attribute was not given, which is why the value checks refuse empty
 * values.
 */
#include "CatalogDeclaration.h"

#include <tinyxml.h>

namespace ZelCatalog {

namespace {

// The blanks the parser skips before the first node.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool plainVersion(const std::string& v)
{
    if (v.empty())
        return false;
    for (char c : v) {
        if (!isDigit(c) && c != '.')
            return false;
    }
    return true;
}

// The first character must be a letter: "UTF-8" passes, "8859-1" does not.
bool plainEncoding(const std::string& v)
{
    if (v.empty() || !isLetter(v[0]))
        return false;
    for (char c : v) {
        if (!isLetter(c) && !isDigit(c) && c != '.' && c != '_' && c != '-')
            return false;
    }
    return true;
}

bool plainStandalone(const std::string& v)
{
    return v == "yes" || v == "no";
}

// Changes ASCII letters only and ignores the locale; bytes of multi-byte characters stay as they
// are.
std::string lowerCase(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Counts the declarations below a node (the parser takes "<?xml" for one
// wherever it stands).
int declarationsBelow(const TiXmlNode& node)
{
    // The recursion goes as deep as the document nests, so the nesting has to be limited before
    // this is called, as readXmlFile does with its depth check.
    int count = 0;
    for (const TiXmlNode* child = node.FirstChild(); child; child = child->NextSibling()) {
        if (child->ToDeclaration())
            ++count;
        count += declarationsBelow(*child);
    }
    return count;
}

} // namespace

bool readDeclaration(std::string_view bytes, Declaration& declaration, std::string& reason)
{
    // Starts from empty texts, since a value left from an earlier call would be reported as a
    // duplicate attribute.
    declaration = Declaration();
    std::size_t at = 0;
    while (at < bytes.size() && isBlank(bytes[at]))
        ++at;
    // The parser knows the declaration by "<?xml" in any case.
    if (lowerCase(bytes.substr(at, 5)) != "<?xml")
        return true;
    // A spelling such as "<?XML" gets this far and is refused, because the parser would accept it
    // as a declaration.
    if (bytes.compare(at, 5, "<?xml") != 0) {
        reason = "the XML declaration is not written \"<?xml\"";
        return false;
    }
    declaration.present = true;
    at += 5;
    for (;;) {
        // Remembers where the blanks began so that a missing one is noticed:
        // version="1.0"encoding="utf-8" is refused at the "e". The closing "?>" is tested first
        // because it needs no blank before it. The same test refuses "<?xml-stylesheet", where "-"
        // directly follows the five characters.
        const std::size_t beforeBlanks = at;
        while (at < bytes.size() && isBlank(bytes[at]))
            ++at;
        if (at >= bytes.size()) {
            reason = "the XML declaration is not closed";
            return false;
        }
        if (bytes.compare(at, 2, "?>") == 0)
            return true;
        if (at == beforeBlanks) {
            reason = "the XML declaration has no blank before an attribute";
            return false;
        }
        // A name consists of letters only. When none stand here the name is empty and ends up as
        // an unknown attribute.
        std::size_t nameEnd = at;
        while (nameEnd < bytes.size() && isLetter(bytes[nameEnd]))
            ++nameEnd;
        const std::string_view name = bytes.substr(at, nameEnd - at);
        // The name selects both the text to fill and the check its value must pass, so the code
        // below is the same for the three attributes.
        std::string* value = nullptr;
        bool (*plain)(const std::string&) = nullptr;
        if (name == "version") {
            value = &declaration.version;
            plain = plainVersion;
        } else if (name == "encoding") {
            value = &declaration.encoding;
            plain = plainEncoding;
        } else if (name == "standalone") {
            value = &declaration.standalone;
            plain = plainStandalone;
        } else {
            reason = "the XML declaration has an unknown attribute";
            return false;
        }
        // A filled text means the attribute was seen before. This works without a separate flag
        // because no check lets an empty value through.
        if (!value->empty()) {
            reason = "the XML declaration names \"" + std::string(name) + "\" twice";
            return false;
        }
        at = nameEnd;
        while (at < bytes.size() && isBlank(bytes[at]))
            ++at;
        if (at >= bytes.size() || bytes[at] != '=') {
            reason = "the XML declaration has an attribute without a value";
            return false;
        }
        ++at;
        while (at < bytes.size() && isBlank(bytes[at]))
            ++at;
        if (at >= bytes.size() || (bytes[at] != '"' && bytes[at] != '\'')) {
            reason = "the XML declaration has a value without quotes";
            return false;
        }
        // The value ends at the next quote of the kind that opened it. The other kind may occur
        // inside, but the check below then refuses it.
        const std::size_t close = bytes.find(bytes[at], at + 1);
        if (close == std::string_view::npos) {
            reason = "the XML declaration has a value that is not closed";
            return false;
        }
        *value = std::string(bytes.substr(at + 1, close - at - 1));
        if (!plain(*value)) {
            reason = "the XML declaration has an unusable " + std::string(name);
            return false;
        }
        at = close + 1;
    }
}

// An empty name gives false, so readXmlFile treats a file with neither an encoding nor a
// byte-order mark as GB text.
bool namesUtf8(const std::string& encoding)
{
    const std::string name = lowerCase(encoding);
    return name == "utf-8" || name == "utf8";
}

bool documentMatches(const TiXmlDocument& document, const Declaration& declaration,
                     std::string& reason)
{
    const TiXmlNode* first = document.FirstChild();
    const TiXmlDeclaration* parsed = first ? first->ToDeclaration() : nullptr;
    const int count = declarationsBelow(document);
    // The parsed texts must equal the ones read from the bytes. An attribute that was not given is
    // empty on both sides and compares equal.
    if (declaration.present) {
        if (!parsed || parsed->Version() != declaration.version
            || parsed->Encoding() != declaration.encoding
            || parsed->Standalone() != declaration.standalone) {
            reason = "the XML declaration does not read as it is written";
            return false;
        }
        // The first node is already known to be a declaration and is included in the count, so one
        // means there is no other.
        if (count != 1) {
            reason = "an XML declaration stands inside the document";
            return false;
        }
    } else if (count != 0) {
        // This also catches a declaration that follows a comment, which readDeclaration does not
        // see because it looks only at the start.
        reason = "an XML declaration stands inside the document";
        return false;
    }
    return true;
}

} // namespace ZelCatalog
