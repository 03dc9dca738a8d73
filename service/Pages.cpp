/*
 * Registers two GET routes that answer with fixed Chinese pages, on registering an account and on
 * a forgotten password. Both send the user to the administrator, who runs zel-service add-user.
 */
#include "Pages.h"

#include <httplib.h>

#include <string>

namespace ZelService {

namespace {

// Title and body go in unescaped, so callers pass finished HTML, with literal angle brackets
// already written as entities.
std::string page(const std::string& title, const std::string& body)
{
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title
        + "</title></head>\n<body style=\"font-family: sans-serif; margin: 2em;\">\n<h1>" + title
        + "</h1>\n" + body + "\n</body></html>\n";
}

const char* const kHtml = "text/html; charset=utf-8";

} // namespace

void installPages(httplib::Server& server)
{
    // The "/+" accepts repeated leading slashes, so "//member/reg" reaches this page too.
    server.Get(R"(/+member/reg)", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(page("注册账号",
                             "<p>本地服务的账号由管理员添加：</p>\n"
                             "<pre>zel-service add-user --data &lt;数据目录&gt; --user &lt;用户名&gt;</pre>\n"
                             "<p>密码从标准输入读取。</p>"),
                        kHtml);
    });
    server.Get(R"(/+member/forget)", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(page("找回密码",
                             "<p>本地服务不保存明文密码，无法找回。</p>\n"
                             "<p>请管理员用 <code>zel-service add-user</code> 为该用户重新设置密码。</p>"),
                        kHtml);
    });
}

} // namespace ZelService
