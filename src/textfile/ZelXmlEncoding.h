// How an XML file says its text is stored: a UTF-8 byte-order mark, or the
// encoding named by its XML declaration. Files that name neither keep the
// 8-bit code page.
#pragma once

#include <string>
#include <string_view>

namespace ZelText {

// The bytes start with the UTF-8 byte-order mark.
bool hasUtf8ByteOrderMark(std::string_view bytes);

// The value of the encoding pseudo-attribute of a leading XML declaration
// (blanks before the declaration allowed), lower-cased; "" when there is no
// declaration or it names no encoding.
std::string declaredEncoding(std::string_view bytes);

// True when the bytes are to be read as UTF-8: a UTF-8 byte-order mark, or
// a declaration whose encoding is "utf-8" or "utf8".
bool declaresUtf8(std::string_view bytes);

} // namespace ZelText
