// The nesting check against TinyXML itself: whatever the text, the tree
// TinyXML builds from it (a malformed text included: TinyXML keeps what it
// read before the error) is never deeper than the check measured. The first
// byte picks the parse mode.
#include "XmlNestingCheck.h"

#include <tinyxml.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

int treeDepth(const TiXmlNode* root)
{
    int deepest = 0;
    std::vector<std::pair<const TiXmlNode*, int>> todo{{root, 0}};
    while (!todo.empty()) {
        const auto [node, depth] = todo.back();
        todo.pop_back();
        for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
            if (child->ToElement()) {
                deepest = std::max(deepest, depth + 1);
                todo.emplace_back(child, depth + 1);
            }
        }
    }
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const bool utf8 = data[0] & 1;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    // Both readers refuse a text holding a zero byte before any parsing.
    if (text.find('\0') != std::string::npos)
        return 0;
    const ZelXml::ParseMode mode = utf8 ? ZelXml::ParseMode::Utf8 : ZelXml::ParseMode::Legacy;
    constexpr int kCap = 2000;
    const ZelXml::NestingShape shape = ZelXml::measureNesting(text, mode, kCap);
    if (shape.depth > kCap)
        return 0; // refused before parsing; far too deep to hand to TinyXML here
    // The padding keeps TinyXML's UTF-8 steps inside the buffer, as the
    // catalogue reader does.
    text.append(4, '\0');
    TiXmlDocument doc;
    doc.Parse(text.c_str(), nullptr, utf8 ? TIXML_ENCODING_UTF8 : TIXML_ENCODING_LEGACY);
    const int real = treeDepth(&doc);
    if (real > shape.depth) {
        std::fprintf(stderr, "TinyXML nested %d levels, the check measured %d\n", real, shape.depth);
        std::abort();
    }
    return 0;
}
