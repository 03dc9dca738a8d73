// Pages opened in the desktop's browser (registration, lost password, the
// personal sites), the customer-service page ("duihua.aspx") and the
// redirect route ("moved/<path>", to a path of this service only).
#include "DataFolder.h"
#include "PageHtml.h"
#include "Pages.h"
#include "ServiceDatabase.h"

#include <httplib.h>

namespace ZelService {

namespace {

const char* const kHtml = "text/html; charset=utf-8";

// Shows one user's works under the heading `kind`. An unknown name still gets a readable page, but
// with status 404. The name and the stored texts are escaped where they enter the body.
void personalSite(ServiceDatabase& db, const std::string& kind, const std::string& name, httplib::Response& res)
{
    const auto user = db.user(name);
    if (!user)
        return sendPage(res, kind, "<p class=\"missing\">用户 " + htmlEscape(name) + " 不存在。</p>", 404);
    const auto houses = db.housesOf(name);
    std::string body = "<p>" + htmlEscape(name) + " 的作品：" + std::to_string(houses.size()) + " 个</p><ul>";
    for (const StoredHouse& h : houses)
        body += "<li>" + htmlEscape(h.name) + " <small>" + htmlEscape(h.created) + "</small></li>";
    body += "</ul>";
    sendPage(res, kind + " - " + name, body);
}

} // namespace

void installSitePages(httplib::Server& server, ServiceDatabase& db)
{
    server.Get(R"(/+member/reg)", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(pageHtml("注册账号",
                                 "<p>本地服务的账号由管理员添加：</p>\n"
                                 "<pre>zel-service add-user --data &lt;数据目录&gt; --user &lt;用户名&gt;</pre>\n"
                                 "<p>密码从标准输入读取。</p>"),
                        kHtml);
    });
    server.Get(R"(/+member/forget)", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(pageHtml("找回密码",
                                 "<p>本地服务不保存明文密码，无法找回。</p>\n"
                                 "<p>请管理员用 <code>zel-service add-user</code> 为该用户重新设置密码。</p>"),
                        kHtml);
    });
    // The dot is escaped because the path is a regular expression, where a bare dot would match
    // any character.
    server.Get(R"(/+duihua\.aspx)", [](const httplib::Request&, httplib::Response& res) {
        sendPage(res, "在线客服",
                 "<p>您好，欢迎使用在线客服。</p><p>本地服务没有值班的客服人员；"
                 "请把问题留给管理员。</p>");
    });

    // "moved/<path>": a redirection to "/<path>" on this service (a file
    // kept under another address). Only plain path components are taken.
    server.Get(R"(/+moved/(.+))", [](const httplib::Request& req, httplib::Response& res) {
        // The part of the address after "moved/", which may itself contain slashes.
        const std::string path = req.matches[1].str();
        std::string location;
        std::size_t start = 0;
        // "<=" lets a trailing slash produce one last empty part, which must pass isPlainName like
        // the others. For "a/b" the rounds take "a" and "b" and build "/a/b".
        while (start <= path.size()) {
            const std::size_t slash = path.find('/', start);
            const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            // One refused component rejects the whole path, before any redirect header has been
            // set.
            if (!isPlainName(part))
                return sendBadRequest(res, "the target must be a path of this service");
            // The target is put together from encoded components behind a leading slash, never
            // copied whole from the request.
            location += "/" + urlEncode(part);
            if (slash == std::string::npos)
                break;
            start = slash + 1;
        }
        res.status = 302;
        res.set_header("Location", location);
    });

    // The last pattern takes any single path component without a dot as a user name. httplib tries
    // its patterns in the order they were added, so a one-component route added before this one
    // takes precedence over a user of that name.
    const std::pair<const char*, const char*> sites[] = {
        {R"(/+designer/detail/([^/]+))", "设计师主页"}, {R"(/+com/zx/([^/]+))", "装修公司主页"},
        {R"(/+myshop/index/([^/]+))", "店铺主页"}, {R"(/+([^/.]+))", "个人主页"}};
    for (const auto& [pattern, kind] : sites) {
        // The handler runs long after this loop, so it captures its own copy of the title; C++17
        // also does not let a lambda capture a structured binding.
        const std::string title = kind;
        server.Get(pattern, [&db, title](const httplib::Request& req, httplib::Response& res) {
            const std::string name = req.matches[1].str();
            // Checked before the database is asked for the name.
            if (name.size() > kMaxQueryValue)
                return sendBadRequest(res, "the name is too long");
            personalSite(db, title, name, res);
        });
    }
}

} // namespace ZelService
