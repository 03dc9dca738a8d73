/*
 * Judges by the start of an XML file whether its text is UTF-8: declaresUtf8 tests the byte-order
 * mark first and otherwise compares the lower-cased name that declaredEncoding cuts out of the
 * declaration.
 */
#include "ZelXmlEncoding.h"

namespace ZelText {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

bool hasUtf8ByteOrderMark(std::string_view bytes)
{
    return bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
}

std::string declaredEncoding(std::string_view bytes)
{
    std::size_t start = 0;
    while (start < bytes.size() && isBlank(bytes[start]))
        ++start;
    // With nothing but blanks, start equals the size, which compare accepts and finds unequal. A
    // byte-order mark is no blank, so bytes beginning with one end here too.
    if (bytes.compare(start, 5, "<?xml") != 0)
        return std::string();
    const std::size_t end = bytes.find("?>", start);
    if (end == std::string_view::npos)
        return std::string();
    // Only the declaration is searched.
    std::size_t at = bytes.substr(0, end).find("encoding", start);
    if (at == std::string_view::npos)
        return std::string();
    at += 8;
    while (at < end && isBlank(bytes[at]))
        ++at;
    if (at >= end || bytes[at] != '=')
        return std::string();
    ++at;
    while (at < end && isBlank(bytes[at]))
        ++at;
    if (at >= end || (bytes[at] != '"' && bytes[at] != '\''))
        return std::string();
    // The closing quote must be the same character as the opening one and stand before the "?>":
    // encoding = 'UTF-8' gives "utf-8".
    const std::size_t close = bytes.find(bytes[at], at + 1);
    if (close == std::string_view::npos || close > end)
        return std::string();
    std::string value(bytes.substr(at + 1, close - at - 1));
    for (char& c : value)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return value;
}

bool declaresUtf8(std::string_view bytes)
{
    if (hasUtf8ByteOrderMark(bytes))
        return true;
    const std::string encoding = declaredEncoding(bytes);
    return encoding == "utf-8" || encoding == "utf8";
}

} // namespace ZelText
