/*
 * Prints XML as the calls come in, holding back the end of a start tag until it is known whether
 * the element has children. open() leaves the tag unfinished so that attribute() can add to it;
 * the first child's open() then writes the parent's '>', while close() writes " />" if no child
 * came. The stack of open elements carries the names and that flag between the calls.
 */
#include "ZelXmlTextOut.h"

#include <cstdio>
#include <cstring>

namespace ZelText {

namespace {

// Characters that are copied as they stand.
bool plain(unsigned char c)
{
    // The parameter is unsigned, so bytes from 128 up, such as those of UTF-8 text, count as plain
    // and are copied unchanged.
    return c >= 32 && c != '&' && c != '<' && c != '>' && c != '"' && c != '\'';
}

} // namespace

void appendXmlEscaped(std::string& out, const char* value, std::size_t length)
{
    std::size_t i = 0;
    while (i < length) {
        // Runs of plain characters in one append.
        std::size_t run = i;
        while (run < length && plain(static_cast<unsigned char>(value[run])))
            ++run;
        out.append(value + i, run - i);
        if (run == length)
            break;
        i = run;
        switch (const unsigned char c = static_cast<unsigned char>(value[i])) {
        case '&': out.append("&amp;", 5); break;
        case '<': out.append("&lt;", 4); break;
        case '>': out.append("&gt;", 4); break;
        case '"': out.append("&quot;", 6); break;
        case '\'': out.append("&apos;", 6); break;
        default: {
            char buf[8];
            // Bytes below 32 end up here and give exactly six characters: a tab becomes "&#x09;".
            std::snprintf(buf, sizeof(buf), "&#x%02X;", static_cast<unsigned>(c));
            out.append(buf, 6);
        }
        }
        ++i;
    }
}

void XmlTextOut::indent(std::size_t levels)
{
    m_out.append(levels * 4, ' ');
}

void XmlTextOut::open(const char* name)
{
    if (m_depth > 0) {
        Open& parent = m_open[m_depth - 1];
        if (!parent.hasChildren) {
            parent.hasChildren = true;
            m_out += '>';
        }
        m_out += '\n';
    }
    indent(m_depth);
    m_out += '<';
    m_out.append(name);
    // Grows only when the nesting is deeper than before. The reference to the entry is taken
    // afterwards because growing may move the entries.
    if (m_depth == m_open.size())
        m_open.emplace_back();
    Open& self = m_open[m_depth];
    self.name.assign(name);
    self.hasChildren = false;
    ++m_depth;
}

void XmlTextOut::attribute(const char* name, const char* value, std::size_t length)
{
    // The quote style follows the raw value, although a double quote inside is escaped as well:
    // a"b is written as 'a&quot;b'.
    const bool doubleQuote = std::memchr(value, '"', length) == nullptr;
    m_out += ' ';
    m_out.append(name);
    m_out.append(doubleQuote ? "=\"" : "='", 2);
    appendXmlEscaped(m_out, value, length);
    m_out += doubleQuote ? '"' : '\'';
}

void XmlTextOut::attribute(const char* name, const char* value)
{
    attribute(name, value, std::strlen(value));
}

void XmlTextOut::attribute(const char* name, int value)
{
    char buf[16];
    const int n = std::snprintf(buf, sizeof(buf), "%d", value);
    attribute(name, buf, static_cast<std::size_t>(n));
}

void XmlTextOut::close()
{
    if (m_depth == 0)
        return;
    --m_depth;
    const Open& self = m_open[m_depth];
    if (!self.hasChildren) {
        m_out.append(" />", 3);
    } else {
        m_out += '\n';
        indent(m_depth);
        m_out.append("</", 2);
        m_out.append(self.name);
        m_out += '>';
    }
    if (m_depth == 0)
        m_out += '\n';
}

} // namespace ZelText
