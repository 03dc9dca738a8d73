// The house list of a user ("softapp/home_x/fam"), a house's information
// ("softapp/Works_x/hxshow") and the add-my-work form
// ("softapp/works_x/AddMywork"). The list's links are in-page addresses
// ("#...") that carry the program's house commands.
#include "DataFolder.h"
#include "HouseFileNames.h"
#include "PageHtml.h"
#include "PlainFileName.h"
#include "Pages.h"
#include "ServiceDatabase.h"
#include "Sessions.h"
#include "WorkName.h"

#include <httplib.h>

#include <cstdio>

namespace ZelService {

namespace {

const char* const kRooms[] = {"客厅", "卧室", "厨房", "卫生间"};
const char* const kKinds[] = {"一室一厅", "两室一厅", "三室两厅", "复式", "别墅"};
const char* const kStyles[] = {"现代简约", "中式", "欧式", "田园", "北欧"};
const char* const kColours[] = {"白色", "米色", "原木", "灰色", "暖色"};

// A picture's or package's house: the name without its last extension.
std::string stemOf(const std::string& file)
{
    return ZelPlatform::groupOfResourceName(file);
}

std::string link(const std::string& href, const std::string& text)
{
    return "<a href=\"" + htmlEscape(href) + "\">" + htmlEscape(text) + "</a>";
}

// Where the work's picture is shown from: the picture uploaded for the work
// (UploadFiles/Pic/house/<id>/), else, for a work of an earlier version,
// the picture named after its package in the shared folder.
std::string pictureAddress(const DataFolder& data, const StoredHouse& h)
{
    const std::string id = std::to_string(h.id);
    if (!h.picture.empty() && data.existingFile("Pic/house/" + id + "/" + h.picture))
        return "/UploadFiles/Pic/house/" + id + "/" + urlEncode(h.picture);
    return "/UploadFiles/Pic/house/" + urlEncode(stemOf(h.package) + ".jpg");
}

// Every command of a work names it by its id ("&HousesID="), placed where
// the values read from the address before it still end where they did.
std::string houseItem(const DataFolder& data, const StoredHouse& h)
{
    const std::string id = std::to_string(h.id);
    const std::string stem = stemOf(h.package);
    const std::string name = urlEncode(h.name);
    const std::string file = urlEncode(h.package);
    std::string out = "<div class=\"item house\" id=\"house-" + id + "\">";
    out += "<img src=\"" + htmlEscape(pictureAddress(data, h)) + "\" alt=\"\"><br>";
    out += "<b>" + htmlEscape(h.name) + "</b><br><small>" + htmlEscape(h.created) + "</small><br>";
    out += link("#?ClassID=" + id + "&filename=" + file + "&HousesName=" + name + "&HousesID=" + id, "打开") + " ";
    out += link("#?ClassID=" + id + "&filename=" + file + "&IsUP=1&local=1&HousesID=" + id + "&HousesName=" + name,
                "本地打开")
        + "<br>";
    out += link("#home/UpHouseFile?ID=" + id + "&filename=" + file, "上传户型") + " ";
    out += link("#?ID=" + id, "上传模型") + "<br>";
    for (const char* room : kRooms)
        out += link("#?ID=" + id + "&Upload=Piclist&HousesName=" + file + "&fangjian=" + urlEncode(room)
                        + "&yanse=" + urlEncode("白色"),
                    std::string("截图:") + room)
            + " ";
    out += "<br>" + link("#?HousesName=" + urlEncode(stem) + ".jpg&HousesID=" + id, "导出") + " ";
    // The program asks before it deletes the copy on disk.
    out += link("#?HousesName=" + urlEncode(stem) + ".jpg&delworks=1&HousesID=" + id, "删除本地");
    out += "</div>\n";
    return out;
}

void houseList(ServiceDatabase& db, const DataFolder& data, const httplib::Request& req, httplib::Response& res)
{
    const auto user = queryValue(req, res, "UserName");
    if (!user)
        return;
    const auto account = db.user(*user);
    if (!account)
        return sendPage(res, "户型列表", "<p class=\"missing\">用户 " + htmlEscape(*user) + " 不存在。</p>", 404);
    const auto houses = db.housesOf(*user);
    std::string body = "<p class=\"tools\">" + link("#?p=1&btn=houseinfo", "当前户型信息") + " "
        + link("#?RoleName=" + std::to_string(account->accountCode) + "&UserName=" + urlEncode(*user) + "&btn=mysite",
               "我的网站")
        + "</p>\n";
    if (houses.empty())
        body += "<p class=\"empty\">" + htmlEscape(*user) + " 还没有作品。</p>";
    for (auto it = houses.rbegin(); it != houses.rend(); ++it)
        body += houseItem(data, *it);
    sendPage(res, "户型列表 - " + *user, body);
}

// Every room picture uploaded for the work, each under its room and colour.
std::string roomPictures(const ServiceDatabase& db, const StoredHouse& house)
{
    const std::string id = std::to_string(house.id);
    const auto pictures = db.roomPicturesOf(id);
    std::string out = "<h3>房间图片</h3>\n";
    if (pictures.empty())
        return out + "<p class=\"no-pictures\">还没有房间图片。</p>";
    out += "<div class=\"room-pictures\">";
    for (const StoredRoomPicture& p : pictures) {
        std::string caption = p.room.empty() ? std::string("图片") : p.room;
        if (!p.colour.empty())
            caption += " · " + p.colour;
        out += "<figure class=\"room-picture\" data-room=\"" + htmlEscape(p.room) + "\" data-colour=\""
            + htmlEscape(p.colour) + "\"><img src=\"/UploadFiles/Pic/list/" + htmlEscape(urlEncode(id)) + "/"
            + htmlEscape(urlEncode(p.file)) + "\" alt=\"\" style=\"width:136px\"><figcaption>" + htmlEscape(caption)
            + "</figcaption></figure>";
    }
    return out + "</div>";
}

// A work id as the addresses give it: digits only.
std::optional<std::int64_t> workId(const std::string& text)
{
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoll(text);
}

void houseInfo(ServiceDatabase& db, const DataFolder& data, const httplib::Request& req, httplib::Response& res)
{
    const auto package = queryValue(req, res, "housename");
    if (!package)
        return;
    const auto user = queryValue(req, res, "UserName");
    if (!user)
        return;
    const auto id = queryValue(req, res, "HousesID");
    if (!id)
        return;
    std::optional<StoredHouse> house;
    if (!id->empty()) {
        // The work the program knows the open house as, whoever's it is.
        if (const auto number = workId(*id))
            house = db.house(*number);
        if (!house)
            return sendPage(res, "户型信息", "<p class=\"missing\">没有编号为 " + htmlEscape(*id) + " 的作品。</p>",
                            404);
    } else {
        // The program asks with the open scene's name: ".zip" alone when no
        // scene is open.
        if (stemOf(*package).empty())
            return sendPage(res, "户型信息", "<p class=\"missing\">当前没有打开的户型。</p>");
        house = db.houseByPackage(*user, *package);
        if (!house)
            return sendPage(res, "户型信息",
                            "<p class=\"missing\">" + htmlEscape(*package) + " 尚未保存为 " + htmlEscape(*user)
                                + " 的作品。</p>");
    }
    std::string body = "<img src=\"" + htmlEscape(pictureAddress(data, *house))
        + "\" alt=\"\" style=\"width:280px\">\n<table class=\"house\">";
    const std::pair<const char*, std::string> rows[] = {
        {"名称", house->name},  {"户型", house->kind},   {"风格", house->style},
        {"颜色", house->colour}, {"说明", house->description}, {"文件", house->package},
        {"作者", house->owner}, {"保存时间", house->created}};
    for (const auto& [label, value] : rows)
        body += std::string("<tr><th>") + label + "</th><td>" + htmlEscape(value) + "</td></tr>";
    body += "</table>";
    body += roomPictures(db, *house);
    sendPage(res, "户型信息 - " + house->name, body);
}

// The choices of a list, `chosen` selected (the first one when none is).
std::string options(const char* const* values, std::size_t count, const std::string& chosen = std::string())
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += std::string(chosen == values[i] ? "<option selected>" : "<option>") + values[i] + "</option>";
    return out;
}

// A file name with the given extension whose house (the name without it)
// is a plain name by the one rule too: "..jpg" would give the package
// "..zip" of the house ".".
bool plainFile(const std::string& name, const char* extension)
{
    const std::string ext(extension);
    return ZelPlatform::isPlainFileName(name) && name.size() > ext.size()
        && name.compare(name.size() - ext.size(), ext.size(), ext) == 0
        && ZelPlatform::isPlainFileName(stemOf(name));
}

// What the user is told of a work name the rule refuses (empty for a name
// it takes).
std::string workNameRefusal(ZelPlatform::WorkNameFault fault)
{
    switch (fault) {
    case ZelPlatform::WorkNameFault::None:
        return std::string();
    case ZelPlatform::WorkNameFault::Empty:
        return "户型名称不能为空。";
    case ZelPlatform::WorkNameFault::Invisible:
        return "户型名称至少要有一个看得见的字。";
    case ZelPlatform::WorkNameFault::TooLong:
        return "户型名称最多" + std::to_string(ZelPlatform::kWorkNameMaxChars) + "个字。";
    case ZelPlatform::WorkNameFault::BadCharacter:
        return "户型名称含有不能使用的字符。";
    case ZelPlatform::WorkNameFault::DirectionControl:
        return "户型名称不能含有改变文字方向的字符。";
    }
    return std::string();
}

// Text for a single-quoted script string: only letters the page writes.
std::string scriptText(const std::string& text)
{
    std::string out;
    for (const char c : text)
        out += (c == '\'' || c == '\\') ? std::string("\\") + c : std::string(1, c);
    return out;
}

// The page checks the name by the same rule before the form goes (the
// program holds a form that went until its house is saved, so a refusal
// must come before): the same characters, the same messages, in the same
// order. The service checks it again when the form comes.
std::string nameCheckScript()
{
    using ZelPlatform::WorkNameFault;
    // The rule's classes of characters (WorkName.cpp), as script patterns.
    const std::string space = "\\u0020\\u00a0\\u1680\\u2000-\\u200a\\u2028\\u2029\\u202f\\u205f\\u3000";
    const std::string direction = "\\u061c\\u200e\\u200f\\u202a-\\u202e\\u2066-\\u2069";
    const std::string invisible = "\\u00ad\\u034f\\u061c\\u115f\\u1160\\u17b4\\u17b5\\u180b-\\u180f\\u200b-\\u200f"
                                  "\\u202a-\\u202e\\u2060-\\u206f\\u3164\\ufe00-\\ufe0f\\ufeff\\uffa0\\ufff0-\\ufff8"
                                  "\\u{1bca0}-\\u{1bca3}\\u{1d173}-\\u{1d17a}\\u{e0000}-\\u{e0fff}";
    return "<script>document.getElementById('work').addEventListener('submit', function (e) {"
           " var name = document.getElementById('name').value, why = '';"
           " if (/[\\u0000-\\u001f\\u007f-\\u009f]/.test(name) || /[\\ud800-\\udfff]/u.test(name)) why = '"
        + scriptText(workNameRefusal(WorkNameFault::BadCharacter))
        + "';"
          " else if (/["
        + direction + "]/u.test(name)) why = '" + scriptText(workNameRefusal(WorkNameFault::DirectionControl))
        + "';"
          " else if (/^["
        + space + "]*$/u.test(name)) why = '" + scriptText(workNameRefusal(WorkNameFault::Empty))
        + "';"
          " else if (/^["
        + space + invisible + "]*$/u.test(name)) why = '" + scriptText(workNameRefusal(WorkNameFault::Invisible))
        + "';"
          " else if (Array.from(name).length > "
        + std::to_string(ZelPlatform::kWorkNameMaxChars) + ") why = '"
        + scriptText(workNameRefusal(WorkNameFault::TooLong))
        + "';"
          " if (why) { e.preventDefault(); e.stopImmediatePropagation();"
          " document.getElementById('refused').textContent = why; document.getElementById('name').focus(); }"
          "});</script>";
}

// What the form was sent with, shown again when it is refused.
struct WorkForm {
    std::string name, kind, style, colour, description;
};

// The add-my-work form for `user`'s house picture `picture` (the house
// list's `listed` package), with why it was refused and what it was sent
// with when it comes again.
void sendWorkForm(httplib::Response& res, const std::string& user, const std::string& picture,
                  const std::string& listed, const std::string& refusal = std::string(),
                  const WorkForm& sent = WorkForm(), int status = 200)
{
    const std::string hidden = "<input type=\"hidden\" name=\"UserName\" value=\"" + htmlEscape(user)
        + "\"><input type=\"hidden\" name=\"housepic\" value=\"" + htmlEscape(picture)
        + "\"><input type=\"hidden\" name=\"housename\" value=\"" + htmlEscape(listed) + "\">";
    const std::string body = "<form method=\"post\" id=\"work\" action=\"/softapp/works_x/AddMywork\">" + hidden
        + "<p>户型名称 <input name=\"name\" id=\"name\" value=\"" + htmlEscape(sent.name) + "\" autofocus></p>"
        + "<p class=\"refused\" id=\"refused\" style=\"color:#e51e28\">" + htmlEscape(refusal) + "</p>"
        + "<p>户型类型 <select name=\"kind\">" + options(kKinds, std::size(kKinds), sent.kind) + "</select></p>"
        + "<p>设计风格 <select name=\"style\">" + options(kStyles, std::size(kStyles), sent.style) + "</select></p>"
        + "<p>设计颜色 <select name=\"colour\">" + options(kColours, std::size(kColours), sent.colour) + "</select></p>"
        + "<p>设计说明<br><textarea name=\"description\" rows=\"4\" maxlength=\"500\" "
          "style=\"width:95%;box-sizing:border-box\">"
        + htmlEscape(sent.description)
        + "</textarea></p>"
          "<p><button type=\"submit\" id=\"save\">保存</button></p></form>"
        + nameCheckScript();
    sendPage(res, "保存户型", body, status);
}

void addWorkForm(ServiceDatabase& db, const httplib::Request& req, httplib::Response& res)
{
    const auto user = queryValue(req, res, "UserName");
    const auto picture = user ? queryValue(req, res, "housepic") : std::nullopt;
    const auto listed = picture ? queryValue(req, res, "housename") : std::nullopt;
    if (!listed)
        return;
    if (!db.user(*user))
        return sendPage(res, "保存户型", "<p class=\"missing\">用户 " + htmlEscape(*user) + " 不存在。</p>", 404);
    if (req.has_param("done"))
        return sendPage(res, "保存户型", "<p class=\"done\">作品已添加。</p>");
    // Only the signed-in user's own program (its session cookie) gets the form.
    if (sessionRefusal(db, req, *user))
        return sendPage(res, "保存户型", "<p class=\"sign-in\">请先登录后再保存作品。</p>", 403);
    sendWorkForm(res, *user, *picture, *listed);
}

// The form's answer: the work is recorded, then the page moves to an address
// that tells the program to save the house under the given name.
void addWork(ServiceDatabase& db, const DataFolder& data, const httplib::Request& req, httplib::Response& res)
{
    // The name is checked by the work name rule below, and its refusal
    // said on the form.
    std::optional<std::string> fields[7];
    const char* const keys[] = {"UserName", "housepic", "housename", nullptr, "kind", "style", "colour"};
    fields[3] = req.get_param_value("name");
    for (int i = 0; i < 7; ++i) {
        if (!keys[i])
            continue;
        fields[i] = queryValue(req, res, keys[i]);
        if (!fields[i])
            return;
    }
    const auto description = queryValue(req, res, "description");
    if (!description)
        return;
    const std::string& user = *fields[0];
    const std::string& picture = *fields[1];
    // A work is added only for the user whose session the request carries.
    if (const char* refused = sessionRefusal(db, req, user)) {
        res.status = 403;
        return res.set_content(refused, "text/plain; charset=utf-8");
    }
    // A name the rule refuses comes back on the form, with why; nothing is
    // stored.
    const ZelPlatform::WorkNameFault fault = ZelPlatform::workNameFault(*fields[3]);
    if (fault != ZelPlatform::WorkNameFault::None) {
        // A name with characters that must not be shown is not shown again.
        const bool unshown = fault == ZelPlatform::WorkNameFault::BadCharacter
            || fault == ZelPlatform::WorkNameFault::DirectionControl;
        WorkForm sent{unshown ? std::string() : *fields[3], *fields[4],
                      *fields[5], *fields[6], *description};
        return sendWorkForm(res, user, picture, *fields[2], workNameRefusal(fault), sent, 400);
    }
    if (!plainFile(picture, ".jpg"))
        return sendBadRequest(res, "housepic must be a plain .jpg file name");
    StoredHouse house;
    house.owner = user;
    house.name = *fields[3];
    house.package = stemOf(picture) + ".zip";
    house.picture = picture;
    house.kind = *fields[4];
    house.style = *fields[5];
    house.colour = *fields[6];
    house.description = *description;
    // Every work the form adds is a new one with an id of its own, whatever
    // its package is called: a work is changed only through its id. Its
    // files start empty, whatever was sent under that id before it was made.
    std::string error;
    if (!db.addHouse(house, &error))
        return sendBadRequest(res, error);
    const std::string id = std::to_string(house.id);
    for (const std::vector<std::string>& folder : workFolders(id)) {
        if (!data.clearFolder(folder, &error))
            std::fprintf(stderr, "zel-service: the files of the new work %s: %s\n", id.c_str(), error.c_str());
    }
    if (!db.forgetRoomPictures(id, &error))
        std::fprintf(stderr, "zel-service: the room pictures of the new work %s: %s\n", id.c_str(), error.c_str());
    res.status = 303;
    res.set_header("Location", "/softapp/works_x/AddMywork?UserName=" + urlEncode(user) + "&housepic="
                                   + urlEncode(picture) + "&housename=" + urlEncode(*fields[2])
                                   + "&done=1#home/UpHousePic&HousesID=" + id + "&HousesName=" + urlEncode(house.name));
}

} // namespace

std::vector<std::vector<std::string>> workFolders(const std::string& id)
{
    return {{"Pic", "file", id}, {"Pic", "house", id}, {"Pic", "list", id}, {"Max", id}};
}

void installHousePages(httplib::Server& server, ServiceDatabase& db, const DataFolder& data)
{
    server.Get(R"(/+softapp/home_x/fam)", [&db, &data](const httplib::Request& req, httplib::Response& res) {
        houseList(db, data, req, res);
    });
    server.Get(R"(/+softapp/Works_x/hxshow)", [&db, &data](const httplib::Request& req, httplib::Response& res) {
        houseInfo(db, data, req, res);
    });
    server.Get(R"(/+softapp/works_x/AddMywork)", [&db](const httplib::Request& req, httplib::Response& res) {
        addWorkForm(db, req, res);
    });
    server.Post(R"(/+softapp/works_x/AddMywork)", [&db, &data](const httplib::Request& req, httplib::Response& res) {
        addWork(db, data, req, res);
    });
}

} // namespace ZelService
