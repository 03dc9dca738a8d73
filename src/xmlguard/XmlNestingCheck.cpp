#include "XmlNestingCheck.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace ZelXml {

namespace {

// Bytes a UTF-8 lead byte stands for, as TinyXML's table has them
// (continuation bytes, 0xC0, 0xC1 and 0xF5 and above count as one).
int utf8Length(unsigned char b)
{
    if (b >= 0xC2 && b <= 0xDF)
        return 2;
    if (b >= 0xE0 && b <= 0xEF)
        return 3;
    if (b >= 0xF0 && b <= 0xF4)
        return 4;
    return 1;
}

// The walk follows TinyXML's parse step by step; every function returns where
// TinyXML's counterpart leaves the text, or nullptr where TinyXML gives up.
class Walker {
public:
    Walker(const char* text, ParseMode mode, int depthCap)
        : m_begin(text), m_utf8(mode == ParseMode::Utf8), m_cap(depthCap)
    {
    }

    NestingShape run()
    {
        document(m_begin);
        return m_shape;
    }

private:
    struct Frame {
        const char* name;
        std::size_t length;
    };

    // Character classes as TinyXML asks the C library for them. Every
    // locale agrees with ASCII below 128; only the bytes above are asked.
    static bool isWhite(char c)
    {
        const auto u = static_cast<unsigned char>(c);
        if (u < 128)
            return u == ' ' || (u >= '\t' && u <= '\r');
        return std::isspace(u) != 0;
    }
    static bool isAsciiLetter(unsigned char b) { return (b | 32) >= 'a' && (b | 32) <= 'z'; }
    static bool isAlpha(unsigned char b) { return b < 127 ? isAsciiLetter(b) : true; }
    static bool isAlphaNum(unsigned char b)
    {
        return b < 127 ? isAsciiLetter(b) || (b >= '0' && b <= '9') : true;
    }
    static int lower(int c) { return std::tolower(c); }

    const char* skipWhite(const char* p) const
    {
        if (!p || !*p)
            return nullptr;
        if (m_utf8) {
            while (*p) {
                const auto* u = reinterpret_cast<const unsigned char*>(p);
                if (u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF) {
                    p += 3;
                    continue;
                }
                if (u[0] == 0xEF && u[1] == 0xBF && (u[2] == 0xBE || u[2] == 0xBF)) {
                    p += 3;
                    continue;
                }
                if (!isWhite(*p))
                    break;
                ++p;
            }
            return p;
        }
        while (*p && isWhite(*p))
            ++p;
        return p;
    }

    static bool startsWith(const char* p, const char* tag, bool ignoreCase)
    {
        if (!p || !*p)
            return false;
        if (ignoreCase) {
            while (*p && *tag && lower(*p) == lower(*tag)) {
                ++p;
                ++tag;
            }
        } else {
            while (*p && *tag && *p == *tag) {
                ++p;
                ++tag;
            }
        }
        return *tag == 0;
    }

    static bool startsWith(const char* p, const char* tag, std::size_t length)
    {
        for (std::size_t i = 0; i < length; ++i)
            if (p[i] == 0 || p[i] != tag[i])
                return false;
        return true;
    }

    // "&...;" as TinyXML reads it: a numeric reference runs to the next ';'
    // whatever lies between, as long as the characters just before the ';'
    // back to the last 'x' (or '#') are digits.
    static const char* entity(const char* p)
    {
        if (p[1] == '#' && p[2]) {
            if (p[2] == 'x') {
                if (!p[3])
                    return nullptr;
                const char* q = std::strchr(p + 3, ';');
                if (!q)
                    return nullptr;
                const char* end = q;
                for (--q; *q != 'x'; --q)
                    if (!std::isxdigit(static_cast<unsigned char>(*q)))
                        return nullptr;
                return end + 1;
            }
            const char* q = std::strchr(p + 2, ';');
            if (!q)
                return nullptr;
            const char* end = q;
            for (--q; *q != '#'; --q)
                if (*q < '0' || *q > '9')
                    return nullptr;
            return end + 1;
        }
        static const char* const named[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"};
        for (const char* n : named) {
            const std::size_t length = std::strlen(n);
            if (std::strncmp(n, p, length) == 0)
                return p + length;
        }
        return p + 1;
    }

    // One character of text or of a quoted value. A lead byte whose
    // continuation bytes run past the end would take TinyXML past the text:
    // the walk stops there.
    const char* character(const char* p) const
    {
        const int length = m_utf8 ? utf8Length(static_cast<unsigned char>(*p)) : 1;
        if (length == 1)
            return *p == '&' ? entity(p) : p + 1;
        for (int i = 0; i < length; ++i)
            if (!p[i])
                return nullptr;
        return p + length;
    }

    const char* readText(const char* p, const char* endTag) const
    {
        if (p && endTag[0] && !endTag[1]) {
            // One end character: runs of bytes that are one character each
            // and neither the end, an entity nor the text's end are passed
            // in a tight loop.
            const char end = endTag[0];
            for (;;) {
                while (*p && *p != end && *p != '&'
                       && (!m_utf8 || static_cast<unsigned char>(*p) < 0xC2))
                    ++p;
                if (!*p || *p == end)
                    break;
                p = character(p);
                if (!p)
                    break;
            }
        }
        while (p && *p && !startsWith(p, endTag, false))
            p = character(p);
        if (p && *p)
            p += std::strlen(endTag);
        return (p && *p) ? p : nullptr;
    }

    static const char* readName(const char* p)
    {
        if (!p || !*p || !(isAlpha(static_cast<unsigned char>(*p)) || *p == '_'))
            return nullptr;
        while (*p && (isAlphaNum(static_cast<unsigned char>(*p)) || *p == '_' || *p == '-' || *p == '.'
                      || *p == ':'))
            ++p;
        return p;
    }

    const char* attribute(const char* p) const
    {
        p = skipWhite(p);
        if (!p || !*p)
            return nullptr;
        p = readName(p);
        if (!p || !*p)
            return nullptr;
        p = skipWhite(p);
        if (!p || !*p || *p != '=')
            return nullptr;
        p = skipWhite(p + 1);
        if (!p || !*p)
            return nullptr;
        if (*p == '\'')
            return readText(p + 1, "'");
        if (*p == '"')
            return readText(p + 1, "\"");
        while (*p && !isWhite(*p) && *p != '/' && *p != '>') {
            if (*p == '\'' || *p == '"')
                return nullptr;
            ++p;
        }
        return p;
    }

    // Plain text up to the next '<' (left on the '<').
    const char* text(const char* p) const
    {
        p = readText(p, "<");
        return p ? p - 1 : nullptr;
    }

    const char* comment(const char* p) const
    {
        p += 4;
        while (*p && !startsWith(p, "-->", false))
            ++p;
        return *p ? p + 3 : p;
    }

    const char* cdata(const char* p) const
    {
        p += 9;
        while (*p && !startsWith(p, "]]>", false))
            ++p;
        return readText(p, "]]>");
    }

    static const char* unknown(const char* p)
    {
        ++p;
        while (*p && *p != '>')
            ++p;
        return *p == '>' ? p + 1 : p;
    }

    const char* declaration(const char* p) const
    {
        p += 5;
        while (p && *p) {
            if (*p == '>')
                return p + 1;
            p = skipWhite(p);
            if (startsWith(p, "version", true) || startsWith(p, "encoding", true)
                || startsWith(p, "standalone", true)) {
                p = attribute(p);
            } else {
                while (p && *p && *p != '>' && !isWhite(*p))
                    ++p;
            }
        }
        return nullptr;
    }

    enum class Node { None, Declaration, Comment, CData, Unknown, Element };

    Node identify(const char*& p) const
    {
        p = skipWhite(p);
        if (!p || !*p || *p != '<')
            return Node::None;
        if (startsWith(p, "<?xml", true))
            return Node::Declaration;
        if (startsWith(p, "<!--", false))
            return Node::Comment;
        if (startsWith(p, "<![CDATA[", false))
            return Node::CData;
        if (startsWith(p, "<!", false))
            return Node::Unknown;
        if (isAlpha(static_cast<unsigned char>(p[1])) || p[1] == '_')
            return Node::Element;
        return Node::Unknown;
    }

    // Any node but an element, read in one step.
    const char* leaf(Node kind, const char* p) const
    {
        switch (kind) {
        case Node::Declaration: return declaration(p);
        case Node::Comment: return comment(p);
        case Node::CData: return cdata(p);
        case Node::Unknown: return unknown(p);
        default: return nullptr;
        }
    }

    void stopAt(const char* p)
    {
        m_shape.stopped = true;
        m_shape.stopOffset = static_cast<std::size_t>(p - m_begin);
    }

    void document(const char* p)
    {
        if (!*p)
            return;
        p = skipWhite(p);
        while (p && *p) {
            const char* at = p;
            const Node kind = identify(p);
            if (kind == Node::None)
                return; // text at the top level: the parser stops reading
            p = kind == Node::Element ? element(p) : leaf(kind, p);
            if (!p) {
                if (!m_shape.stopped)
                    stopAt(at);
                return;
            }
            if (m_capped)
                return;
            p = skipWhite(p);
        }
    }

    // An element and everything inside it, without recursion: the open
    // elements are a stack of their names.
    const char* element(const char* p)
    {
        std::vector<Frame> open;
        for (;;) {
            m_last = p;
            // p is on the '<' of a start tag.
            if (static_cast<int>(open.size()) + 1 > m_shape.depth)
                m_shape.depth = static_cast<int>(open.size()) + 1;
            if (m_cap > 0 && m_shape.depth > m_cap) {
                m_capped = true;
                return p;
            }
            const char* name = skipWhite(p + 1);
            p = readName(name);
            if (!p || !*p)
                return fail(p ? p : name);
            const Frame frame{name, static_cast<std::size_t>(p - name)};
            int attributes = 0;
            bool hasContent = false;
            for (;;) {
                p = skipWhite(p);
                if (!p || !*p)
                    return fail(p);
                if (*p == '/') {
                    if (p[1] != '>')
                        return fail(p);
                    p += 2;
                    break;
                }
                if (*p == '>') {
                    ++p;
                    hasContent = true;
                    break;
                }
                const char* at = p;
                p = attribute(p);
                if (!p || !*p)
                    return fail(at);
                if (++attributes > m_shape.attributes)
                    m_shape.attributes = attributes;
            }
            if (hasContent) {
                open.push_back(frame);
            } else if (open.empty()) {
                return p;
            }
            // The content of the innermost open element, up to its end tag or
            // the start tag of a child.
            bool descend = false;
            while (!descend) {
                p = skipWhite(p);
                while (p && *p) {
                    m_last = p;
                    if (*p != '<') {
                        p = text(p);
                    } else if (startsWith(p, "</", false)) {
                        break;
                    } else {
                        const Node kind = identify(p);
                        if (kind == Node::Element) {
                            descend = true;
                            break;
                        }
                        const char* at = p;
                        p = leaf(kind, p);
                        if (!p)
                            return fail(at);
                    }
                    p = skipWhite(p);
                }
                if (descend)
                    break;
                if (!p || !*p)
                    return fail(p);
                // "</name" then blanks and '>'.
                const Frame& inner = open.back();
                if (!startsWith(p + 2, inner.name, inner.length))
                    return fail(p);
                const char* q = p + 2 + inner.length;
                // TinyXML compares "</name" as a prefix only; a longer name
                // then fails at the '>' check below.
                q = skipWhite(q);
                if (!q || *q != '>')
                    return fail(p);
                p = q + 1;
                open.pop_back();
                if (open.empty())
                    return p;
            }
        }
    }

    // The parser gives up at p (or, when p is null, somewhere after the
    // last place the walk passed).
    const char* fail(const char* p)
    {
        stopAt(p ? p : m_last);
        return nullptr;
    }

    const char* m_begin;
    bool m_utf8;
    int m_cap;
    bool m_capped = false;
    const char* m_last = m_begin;
    NestingShape m_shape;
};

} // namespace

NestingShape measureNesting(const char* text, ParseMode mode, int depthCap)
{
    return Walker(text, mode, depthCap).run();
}

NestingShape measureNesting(const std::string& text, ParseMode mode, int depthCap)
{
    return measureNesting(text.c_str(), mode, depthCap);
}

bool checkNesting(const std::string& text, ParseMode mode, const NestingLimits& limits,
                  std::string* error)
{
    return checkNesting(text.c_str(), mode, limits, error);
}

bool checkNesting(const char* text, ParseMode mode, const NestingLimits& limits, std::string* error)
{
    const NestingShape shape = measureNesting(text, mode, limits.maxDepth);
    int depth = shape.depth;
    if (shape.stopped && depth <= limits.maxDepth) {
        // Past the spot where the walk stops, every '<' that could open an
        // element counts as one more level.
        const char* p = text + shape.stopOffset;
        for (; *p; ++p) {
            if (*p == '<') {
                const auto next = static_cast<unsigned char>(p[1]);
                if ((next < 127 ? std::isalpha(next) != 0 : true) || next == '_')
                    if (++depth > limits.maxDepth)
                        break;
            }
        }
    }
    if (depth > limits.maxDepth) {
        if (error)
            *error = "elements nested deeper than " + std::to_string(limits.maxDepth);
        return false;
    }
    if (limits.maxAttributes > 0 && shape.attributes > limits.maxAttributes) {
        if (error)
            *error = "an element has more than " + std::to_string(limits.maxAttributes) + " attributes";
        return false;
    }
    return true;
}

} // namespace ZelXml
