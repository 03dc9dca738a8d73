// The web shop ("softapp/home_x/index"), a product's detail
// ("softapp/pro/detail") and the shopping list ("home/RequestFile"). A
// product link carries "ClassID=", "&Sourcefiles=" and "&spec=" in that
// order; a replace link is an in-page address starting "#?type=replace".
#include "PageHtml.h"
#include "Pages.h"
#include "ServiceDatabase.h"

#include <httplib.h>

#include <map>
#include <sstream>

namespace ZelService {

namespace {

// The test is case-sensitive and needs something before the ending: "a.jpg" is a picture, while
// "a.JPG" and ".jpg" are not.
bool isPicture(const StoredProduct& p)
{
    return p.package.size() > 4 && p.package.compare(p.package.size() - 4, 4, ".jpg") == 0;
}

std::string picturePath(const StoredProduct& p)
{
    return "/UploadFiles/Products/pic/" + urlEncode(p.classId) + "/" + urlEncode(p.picture);
}

std::string markers(const StoredProduct& p)
{
    // Each value is encoded on its own, so a '&' or '=' inside it cannot be taken for a separator.
    // An empty spec is written as "0x0", so the last marker always has a value.
    return "ClassID=" + urlEncode(p.classId) + "&Sourcefiles=" + urlEncode(p.package) + "&spec="
        + urlEncode(p.spec.empty() ? "0x0" : p.spec);
}

std::string productItem(const StoredProduct& p, const std::string& user)
{
    // The address is built URL-encoded here and HTML-escaped only where it enters an attribute.
    // Both steps are needed: the first protects the values within the query, the second the '&'
    // between them within the markup.
    const std::string detail = "/softapp/pro/detail?UserName=" + urlEncode(user) + "&w=" + urlEncode(p.package)
        + "&" + markers(p);
    std::string out = "<div class=\"item product\" data-file=\"" + htmlEscape(p.package) + "\">";
    // The picture itself is not draggable: a drag then carries the link, where
    // an image drag would hand the editor a temporary copy of the picture.
    out += "<a class=\"drag\" href=\"" + htmlEscape(detail) + "\"><img draggable=\"false\" src=\"" + htmlEscape(picturePath(p))
        + "\" alt=\"\"></a><br>";
    out += "<b>" + htmlEscape(p.name) + "</b><br><span class=\"price\">￥" + priceText(p.priceCents) + "</span> ";
    out += "<a class=\"replace\" href=\"" + htmlEscape("#?type=replace&" + markers(p)) + "\">替换</a>";
    out += "</div>\n";
    return out;
}

void shop(ServiceDatabase& db, const httplib::Request& req, httplib::Response& res)
{
    const auto user = queryValue(req, res, "UserName");
    // ClassID is asked for only once UserName has been read; if either gives nothing, the handler
    // ends without building a page.
    const auto wanted = user ? queryValue(req, res, "ClassID") : std::nullopt;
    if (!wanted)
        return;
    // Collects the finished items per class. The map orders the classes by code, while the
    // products of a class keep the order in which the database gives them. An empty ClassID
    // selects all classes.
    std::map<std::string, std::string> byClass;
    for (const StoredProduct& p : db.products())
        if (wanted->empty() || p.classId == *wanted)
            byClass[p.classId] += productItem(p, *user);
    std::string body = "<p class=\"user\">" + htmlEscape(*user) + "</p>";
    if (byClass.empty())
        body += "<p class=\"empty\">没有产品。</p>";
    // Each class under its name; a class without one under its code.
    const std::map<std::string, std::string> names = db.classNames();
    for (const auto& [classId, items] : byClass) {
        const auto named = names.find(classId);
        body += "<h4 data-class=\"" + htmlEscape(classId) + "\">"
            + htmlEscape(named != names.end() ? named->second : classId) + "</h4>\n" + items;
    }
    sendPage(res, "网络产品列表", body);
}

// Empty parts are dropped, so "a,,b," gives "a" and "b", and an empty text gives no parts at all.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, separator))
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

void detail(ServiceDatabase& db, const httplib::Request& req, httplib::Response& res)
{
    const auto user = queryValue(req, res, "UserName");
    const auto list = user ? queryValue(req, res, "w") : std::nullopt;
    if (!list)
        return;
    // Read once before the loop, since each requested file searches the same list for its
    // alternatives.
    const std::vector<StoredProduct> all = db.products();
    std::string body;
    for (const std::string& file : split(*list, ',')) {
        const auto product = db.productByFile(file);
        // An unknown file gets a note in its place, and the files after it are still shown.
        if (!product) {
            body += "<p class=\"missing\">" + htmlEscape(file) + " 未收录。</p>\n";
            continue;
        }
        body += "<div class=\"detail\"><img src=\"" + htmlEscape(picturePath(*product)) + "\" alt=\"\" style=\"width:200px\">"
            + "<h4>" + htmlEscape(product->name) + "</h4><p>￥" + priceText(product->priceCents) + " · "
            + htmlEscape(product->package) + "</p><p>可替换为：</p>";
        std::string alternatives;
        // An alternative shares the class, is not the product itself and is of the same kind: a
        // picture is only offered for a picture, any other package only for another such package.
        for (const StoredProduct& other : all)
            if (other.classId == product->classId && other.package != product->package && isPicture(other) == isPicture(*product))
                alternatives += productItem(other, *user);
        body += alternatives.empty() ? std::string("<p class=\"none\">没有可替换的产品。</p>") : alternatives;
        body += "</div>\n";
    }
    // Reached when the list held no names, for example when "w" was empty or only commas.
    if (body.empty())
        body = "<p class=\"empty\">没有选中的产品。</p>";
    sendPage(res, "产品详情", body);
}

void shoppingList(ServiceDatabase& db, const httplib::Request& req, httplib::Response& res)
{
    const auto list = queryValue(req, res, "w");
    if (!list)
        return;
    std::string rows;
    long long total = 0;
    for (const std::string& entry : split(*list, ',')) {
        // The last '|' separates file and quantity: "a.zip|3" gives "a.zip" and 3. Without a '|'
        // the whole entry is the file name and the count stays 0.
        const std::size_t bar = entry.rfind('|');
        const std::string file = entry.substr(0, bar);
        long long count = 0;
        if (bar != std::string::npos) {
            const std::string number = entry.substr(bar + 1);
            // At most nine digits are let through, so stoll below can neither fail to parse nor go
            // out of range. One bad quantity refuses the whole list; the rows so far are only text
            // in memory, so no partial page goes out.
            if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos)
                return sendBadRequest(res, "a quantity is not a number");
            count = std::stoll(number);
        }
        const auto product = db.productByFile(file);
        // The row is opened here for both cases, and each branch below adds the last two cells and
        // closes it.
        rows += "<tr><td>" + htmlEscape(product ? product->name : std::string("未收录")) + "</td><td>"
            + htmlEscape(file) + "</td><td class=\"count\">" + std::to_string(count) + "</td>";
        if (product) {
            // Sums are kept in whole cents and turned into text only for display: 3 pieces at 1250
            // cents add 3750. Files without a product have no price and do not count towards the
            // total.
            total += product->priceCents * count;
            rows += "<td class=\"unit\">" + priceText(product->priceCents) + "</td><td class=\"sum\">"
                + priceText(product->priceCents * count) + "</td></tr>\n";
        } else {
            rows += "<td>-</td><td>-</td></tr>\n";
        }
    }
    std::string body = "<table class=\"list\"><tr><th>名称</th><th>文件</th><th>数量</th><th>单价</th><th>小计</th></tr>\n"
        + rows + "</table>\n<p>合计：<b class=\"total\">￥" + priceText(total) + "</b></p>";
    sendPage(res, "购物清单", body);
}

} // namespace

void installShopPages(httplib::Server& server, ServiceDatabase& db)
{
    // "/+" also accepts repeated leading slashes, as in "//softapp/home_x/index". The handlers
    // keep a reference to the database, so it must outlive the server's use of them.
    server.Get(R"(/+softapp/home_x/index)", [&db](const httplib::Request& req, httplib::Response& res) {
        shop(db, req, res);
    });
    server.Get(R"(/+softapp/pro/detail)", [&db](const httplib::Request& req, httplib::Response& res) {
        detail(db, req, res);
    });
    server.Get(R"(/+home/RequestFile)", [&db](const httplib::Request& req, httplib::Response& res) {
        shoppingList(db, req, res);
    });
}

} // namespace ZelService
