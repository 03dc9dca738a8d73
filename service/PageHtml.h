// Building the service's pages: HTML escaping, the common frame, and the
// checks every query value a page echoes or looks up goes through.
#pragma once

#include <optional>
#include <string>

namespace httplib {
struct Request;
struct Response;
}

namespace ZelService {

// Text for HTML content and attribute values: & < > " ' escaped.
std::string htmlEscape(const std::string& text);
// A query value for a link the page writes (percent-encoded UTF-8).
std::string urlEncode(const std::string& text);
// Price in cents as "1234.50".
std::string priceText(long long cents);

// A whole page: UTF-8, title and body (the body is HTML already).
std::string pageHtml(const std::string& title, const std::string& body);

// Longest query value a page accepts.
constexpr std::size_t kMaxQueryValue = 512;

// The value of query key `key` when it is valid UTF-8 without control
// characters and at most kMaxQueryValue bytes ("" when absent); nothing
// otherwise, after answering 400 on `res`.
std::optional<std::string> queryValue(const httplib::Request& req, httplib::Response& res, const char* key);

void sendPage(httplib::Response& res, const std::string& title, const std::string& body, int status = 200);
void sendBadRequest(httplib::Response& res, const std::string& why);

} // namespace ZelService
