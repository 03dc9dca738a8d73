// TinyXML 2.6 parses element nesting by recursion: a text nested some tens
// of thousands of levels deep overflows the stack inside the parser. This
// check walks a text with TinyXML's own tokenizing rules (comments, CDATA,
// declarations and other "<!...>" / "<?...>" nodes ending where TinyXML ends
// them, entities, quoted attribute values, UTF-8 lead bytes, stray end tags at
// the top level ignored) without recursion, and tells how deep the parser
// would go before it parses the text.
#pragma once

#include <string>

namespace ZelXml {

// The TinyXML encoding the text is parsed with afterwards.
enum class ParseMode {
    Legacy, // TIXML_ENCODING_LEGACY: every byte is one character
    Utf8,   // TIXML_ENCODING_UTF8: a lead byte takes its continuation bytes along
};

struct NestingLimits {
    int maxDepth = 64;     // element levels, the root element being level 1
    int maxAttributes = 0; // attributes on one element; 0 means no limit
};

struct NestingShape {
    int depth = 0;        // the deepest element level the parser reaches
    int attributes = 0;   // the most attributes the parser reads on one element
    bool stopped = false; // the parser stops early on a malformed spot
    std::size_t stopOffset = 0; // where it stops (when `stopped`)
};

// Measures `text` up to its first zero byte, as TinyXML parses it in `mode`.
// Measuring stops once `depthCap` levels are passed (0: no cap), so a hostile
// text costs no more than one pass.
NestingShape measureNesting(const std::string& text, ParseMode mode, int depthCap = 0);
// The same for a text ending in a zero byte.
NestingShape measureNesting(const char* text, ParseMode mode, int depthCap = 0);

// True when parsing `text` stays within `limits`; false with a readable reason
// ("elements nested deeper than 64", "an element has more than 64
// attributes") otherwise. Where the walk stops on a malformed spot, the
// elements that could still open after it count as if they nested, so a
// document is never let through on the strength of a guess about where the
// parser gives up.
bool checkNesting(const std::string& text, ParseMode mode, const NestingLimits& limits,
                  std::string* error);
bool checkNesting(const char* text, ParseMode mode, const NestingLimits& limits,
                  std::string* error);

} // namespace ZelXml
