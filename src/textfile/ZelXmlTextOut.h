// Writing an XML document of elements and attributes straight into text,
// laid out byte for byte the way TinyXML prints a document it holds: four
// blanks of indentation per level, an element without children closed as
// " />", each child on a line of its own, a line feed after every top-level
// element, attribute values escaped as TinyXML escapes them (in double
// quotes, or single quotes when the value holds a double quote). Saves
// building the document's nodes only to print them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ZelText {

class XmlTextOut {
public:
    // Appends to `out`, which must outlive the writer.
    explicit XmlTextOut(std::string& out) : m_out(out) {}

    // Starts an element inside the innermost open one (or at the top level).
    void open(const char* name);
    // An attribute of the element just opened, before any child is opened.
    void attribute(const char* name, const char* value, std::size_t length);
    void attribute(const char* name, const std::string& value)
    {
        attribute(name, value.data(), value.size());
    }
    void attribute(const char* name, const char* value);
    void attribute(const char* name, int value);
    // Ends the innermost open element.
    void close();
    // Elements open now.
    std::size_t depth() const { return m_depth; }

private:
    struct Open {
        std::string name;
        bool hasChildren = false;
    };
    void indent(std::size_t levels);

    std::string& m_out;
    std::vector<Open> m_open; // reused: only the first m_depth are open
    std::size_t m_depth = 0;
};

// Appends `value` escaped as the system's TinyXML escapes text it prints:
// '&', '<', '>', '"' and '\'' as named entities (a '&' always, even one that
// starts a character reference), bytes below 32 as "&#xHH;".
void appendXmlEscaped(std::string& out, const char* value, std::size_t length);

} // namespace ZelText
