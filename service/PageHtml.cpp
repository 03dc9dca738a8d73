/*
 * Builds the text of the service's answers and puts it into httplib responses. A handler reads its
 * input through queryValue; when that returns nothing, the 400 is already set on the response and
 * the handler only has to return. sendPage wraps a body with pageHtml, which escapes the title but
 * inserts the body as it is, so text placed in a body has to pass htmlEscape first. The functions
 * share no mutable state.
 */
#include "PageHtml.h"

#include "ZelPlatform.h"

#include <httplib.h>

#include <cstdio>

namespace ZelService {

std::string htmlEscape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // One pass over the input, so the & of an entity just written is not escaped again: "a<b"
    // gives "a&lt;b".
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string urlEncode(const std::string& text)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        // Bytes of multi-byte UTF-8 can be negative as plain char; unsigned, they are valid for
        // isalnum and index kHex within 0 to 15. Byte 0xE5 gives "%E5".
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string priceText(long long cents)
{
    char text[32];
    // The sign is written apart because -50 / 100 is 0 and would lose it: -50 gives "-0.50".
    std::snprintf(text, sizeof text, "%s%lld.%02lld", cents < 0 ? "-" : "", std::llabs(cents) / 100, std::llabs(cents) % 100);
    return text;
}

std::string pageHtml(const std::string& title, const std::string& body)
{
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + htmlEscape(title)
        + "</title>\n<style>body{font-family:sans-serif;margin:8px;font-size:13px}"
          "table{border-collapse:collapse}td,th{border:1px solid #bbb;padding:2px 6px}"
          "a{color:#1a4f8b}.item{display:inline-block;width:120px;margin:4px;vertical-align:top}"
          ".item img{width:110px;height:80px;object-fit:cover;background:#eee}"
          // A link is one word: a line breaks between links, never inside one.
          ".item a{white-space:nowrap}</style></head>\n"
          "<body>\n<h3>"
        + htmlEscape(title) + "</h3>\n" + body + "\n</body></html>\n";
}

std::optional<std::string> queryValue(const httplib::Request& req, httplib::Response& res, const char* key)
{
    const std::string value = req.get_param_value(key);
    bool clean = value.size() <= kMaxQueryValue && ZelPlatform::isValidUtf8(value);
    // Bytes from 0x80 up pass here, as parts of longer characters; tabs and line breaks are
    // refused.
    for (const unsigned char c : value)
        clean = clean && c >= 0x20 && c != 0x7F;
    if (!clean) {
        sendBadRequest(res, std::string("the value of ") + key + " is not acceptable");
        return std::nullopt;
    }
    return value;
}

void sendPage(httplib::Response& res, const std::string& title, const std::string& body, int status)
{
    res.status = status;
    res.set_content(pageHtml(title, body), "text/html; charset=utf-8");
}

void sendBadRequest(httplib::Response& res, const std::string& why)
{
    res.status = 400;
    res.set_content("Bad Request: " + why + "\n", "text/plain; charset=utf-8");
}

} // namespace ZelService
