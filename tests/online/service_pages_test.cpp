// The stand-in's database and pages, served by the real service process:
// users brought over from an old users.txt, the house list with its command
// links for users with and without works, the shop, the product detail and
// the shopping list from a catalogue written here by hand, and hostile
// query values.
#include "LoginCredential.h"
#include "OnlineRequest.h"
#include "SessionNames.h"
#include "StandInService.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QSet>
#include <QFile>
#include <QFileInfo>
#include <QPasswordDigestor>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <httplib.h>

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString unescapeHtml(QString text)
{
    return text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&#39;", "'").replace("&amp;", "&");
}

// The href values of links whose text is `text`, as the browser sees them.
QStringList linksNamed(const std::string& body, const QString& text)
{
    QStringList out;
    const QRegularExpression link("<a [^>]*href=\"([^\"]*)\"[^>]*>" + QRegularExpression::escape(text) + "</a>");
    auto it = link.globalMatch(QString::fromStdString(body));
    while (it.hasNext())
        out.append(unescapeHtml(it.next().captured(1)));
    return out;
}

// Every file below `folder`, by its path relative to it.
QSet<QString> filesBelow(const QString& folder)
{
    QSet<QString> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out.insert(QDir(folder).relativeFilePath(it.next()));
    return out;
}

// Qt's mid with a length that may be negative (to the end).
QString mid(const QString& u, int from, int length = -1)
{
    return u.mid(from, length < 0 ? -1 : length);
}

// A catalogue written by hand: two models of class 12, a picture of class 31.
const char* const kCatalogue =
    "# name\tclass\tprice in cents\tpackage\tpicture\tlaid size\n"
    "三人沙发\t12\t398000\tsofa01.zip\tsofa01.jpg\t\n"
    "单人沙发\t12\t159900\tsofa02.zip\tsofa02.jpg\t\n"
    "橡木地板\t31\t12800\twood.jpg\twood.jpg\t600x400\n";

class ServicePagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(catalogue.isValid());
        ASSERT_TRUE(writeFile(catalogue.path() + "/catalogue.txt", kCatalogue));
        // Class 12 has a name, class 31 none.
        ASSERT_TRUE(writeFile(catalogue.path() + "/classes.txt", "# class\tname\n12\t客厅家具\n"));
        ASSERT_TRUE(writeFile(catalogue.path() + "/Products/file/12/sofa01.zip", "sofa one"));
        ASSERT_TRUE(writeFile(catalogue.path() + "/Products/file/12/sofa02.zip", "sofa two"));
        ASSERT_TRUE(writeFile(catalogue.path() + "/Products/pic/12/sofa01.jpg", "picture one"));
        ASSERT_TRUE(writeFile(catalogue.path() + "/Products/pic/31/wood.jpg", "wood picture"));
        QString error;
        ASSERT_TRUE(service.addUser("alice", "secret1", 20, &error)) << error.toStdString();
        ASSERT_TRUE(service.addUser("bob", "secret2", 10, &error)) << error.toStdString();
        ASSERT_TRUE(service.start(&error, {"--catalogue", catalogue.path()})) << error.toStdString();
        client = std::make_unique<httplib::Client>("127.0.0.1", service.port());
        client->set_url_encode(false);
    }

    httplib::Result get(const std::string& path) { return client->Get(path.c_str()); }

    // The session cookie of `user` as the program's browser sends it to the
    // pages (the user signed in through the service first).
    httplib::Headers cookieOf(const std::string& user) const
    {
        return {{"Cookie", std::string(ZelSession::kCookie) + "=" + service.sessionOf(QString::fromStdString(user)).toStdString()}};
    }
    // The headers of an upload of `file` by `user`, signed in, as the program
    // sends them.
    httplib::Headers uploadHeaders(const std::string& user, const std::string& file) const
    {
        return {{"checkuser", Zel::clientMarker().toStdString()}, {"username", user}, {"filename", file},
                {ZelSession::kHeader, service.sessionOf(QString::fromStdString(user)).toStdString()}};
    }

    // Saves a work for `user` through the add-my-work form, with the user's
    // session; the address the page then moves to.
    std::string addWork(const std::string& user, const std::string& picture, const std::string& name)
    {
        httplib::Params form{{"UserName", user}, {"housepic", picture}, {"housename", ""}, {"name", name},
                             {"kind", "两室一厅"}, {"style", "中式"}, {"colour", "白色"}, {"description", "说明"}};
        const auto res = client->Post("/softapp/works_x/AddMywork", cookieOf(user), form);
        EXPECT_TRUE(res);
        if (!res)
            return std::string();
        EXPECT_EQ(res->status, 303);
        return res->get_header_value("Location");
    }

    QStringList databaseState() const
    {
        return service.query("SELECT 'u', name, account_code FROM users UNION ALL SELECT 'h', name, package FROM houses"
                             " UNION ALL SELECT 'p', name, price_cents FROM products");
    }

    QTemporaryDir catalogue;
    StandInService service;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(ServicePagesTest, AUserWithoutWorksGetsAnEmptyListWithTheAccountLinks)
{
    const auto res = get("/softapp/home_x/fam?UserName=bob");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_NE(res->body.find("bob 还没有作品"), std::string::npos);
    EXPECT_EQ(linksNamed(res->body, "当前户型信息"), QStringList{"#?p=1&btn=houseinfo"});
    const QStringList site = linksNamed(res->body, "我的网站");
    ASSERT_EQ(site.size(), 1);
    // The house list reads the role between "RoleName=" and "&UserName=".
    const QString u = "http://host/softapp/home_x/fam?UserName=bob" + site[0];
    ASSERT_TRUE(u.contains("&btn=mysite"));
    const int role = u.indexOf("RoleName=") + 9;
    EXPECT_EQ(mid(u, role, u.indexOf("&UserName=") - role), "10");
    EXPECT_TRUE(linksNamed(res->body, "打开").isEmpty());

    const auto unknown = get("/softapp/home_x/fam?UserName=nobody");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
    EXPECT_NE(unknown->body.find("nobody"), std::string::npos);
}

TEST_F(ServicePagesTest, ASavedWorkAppearsInTheListWithCommandLinksTheProgramCanCut)
{
    const std::string location = addWork("alice", "alice_1214093000.jpg", "我的 家&1");
    // The page tells the program to save, naming the work's id after
    // "&HousesID=" and the house after "&HousesName=".
    EXPECT_EQ(location.find("/softapp/works_x/AddMywork?"), 0u) << location;
    const std::size_t marker = location.find("&HousesName=");
    ASSERT_NE(marker, std::string::npos) << location;
    EXPECT_EQ(QUrl::fromPercentEncoding(QByteArray::fromStdString(location.substr(marker + 12))), "我的 家&1");
    const auto done = get(location.substr(0, location.find('#')));
    ASSERT_TRUE(done);
    EXPECT_EQ(done->status, 200);
    EXPECT_EQ(service.query("SELECT h.name, h.package, h.kind FROM houses h JOIN users u ON u.id = h.user_id WHERE u.name = 'alice'"),
              QStringList{"我的 家&1\talice_1214093000.zip\t两室一厅"});
    const QString id = service.query("SELECT id FROM houses").value(0);
    EXPECT_NE(location.find("#home/UpHousePic&HousesID=" + id.toStdString() + "&HousesName="), std::string::npos)
        << location;

    const auto res = get("/softapp/home_x/fam?UserName=alice");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    const QString base = "http://host/softapp/home_x/fam?UserName=alice";

    // Opening from the service: file name, house id and scene name.
    const QStringList open = linksNamed(res->body, "打开");
    ASSERT_EQ(open.size(), 1);
    QString u = base + open[0];
    ASSERT_TRUE(u.contains("ClassID=") && !u.contains("&local"));
    const int f = u.indexOf("filename="), h = u.indexOf("&HousesName="), c = u.indexOf("ClassID=");
    EXPECT_EQ(mid(u, f + 9, h - f - 9), "alice_1214093000.zip");
    EXPECT_EQ(mid(u, c + 8, u.indexOf("&filename=") - c - 8), id);
    EXPECT_EQ(QUrl::fromPercentEncoding(mid(u, h + 12, u.indexOf("&HousesID=") - h - 12).toUtf8()), "我的 家&1");

    // Opening the local copy: the name without its last four characters.
    const QStringList local = linksNamed(res->body, "本地打开");
    ASSERT_EQ(local.size(), 1);
    u = base + local[0];
    ASSERT_TRUE(u.contains("&local"));
    const int lf = u.lastIndexOf("&filename=") + 10;
    EXPECT_EQ(mid(u, lf, u.indexOf("&IsUP=") - lf - 4), "alice_1214093000");
    EXPECT_EQ(QUrl::fromPercentEncoding(mid(u, u.indexOf("&HousesName=") + 12).toUtf8()), "我的 家&1");

    // Uploading the house package: id up to the first "&", name up to ".".
    const QStringList up = linksNamed(res->body, "上传户型");
    ASSERT_EQ(up.size(), 1);
    u = base + up[0];
    ASSERT_TRUE(u.contains("home/UpHouseFile?ID="));
    const int i = u.lastIndexOf("?ID=") + 4;
    EXPECT_EQ(mid(u, i, u.indexOf("&") - i), id);
    EXPECT_EQ(mid(u, u.lastIndexOf("filename=") + 9).section('.', 0, 0), "alice_1214093000");

    // A room screenshot: id, house, room and colour.
    const QStringList shots = linksNamed(res->body, "截图:卧室");
    ASSERT_EQ(shots.size(), 1);
    u = base + shots[0];
    ASSERT_TRUE(u.contains("&Upload=Piclist&HousesName="));
    const int shotId = u.lastIndexOf("?ID=") + 4;
    EXPECT_EQ(mid(u, shotId, u.indexOf("&") - shotId), id);
    EXPECT_EQ(mid(u, u.lastIndexOf("HousesName=") + 11).section('.', 0, 0), "alice_1214093000");
    const int room = u.indexOf("&fangjian=") + 10;
    EXPECT_EQ(QUrl::fromPercentEncoding(mid(u, room, u.indexOf("&yanse=") - room).toUtf8()), "卧室");

    // Export and delete name the house by its ".jpg"; the model upload by its id.
    const QStringList exports = linksNamed(res->body, "导出");
    ASSERT_EQ(exports.size(), 1);
    u = base + exports[0];
    const int e = u.lastIndexOf("HousesName=") + 11;
    EXPECT_EQ(mid(u, e, u.indexOf(".jpg") - e), "alice_1214093000");
    EXPECT_FALSE(u.contains("&delworks"));
    const QStringList deletes = linksNamed(res->body, "删除本地");
    ASSERT_EQ(deletes.size(), 1);
    u = base + deletes[0];
    ASSERT_TRUE(u.contains("&delworks"));
    const int d = u.indexOf("#?HousesName=") + 13;
    EXPECT_EQ(mid(u, d, u.lastIndexOf(".jpg") - d), "alice_1214093000");
    EXPECT_EQ(linksNamed(res->body, "上传模型"), QStringList{"#?ID=" + id});

    // The house information page of that work, and of one never saved.
    const auto info = get("/softapp/Works_x/hxshow?housename=alice_1214093000.zip&UserName=alice&PicID=");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->status, 200);
    EXPECT_NE(info->body.find("我的 家&amp;1"), std::string::npos);
    EXPECT_NE(info->body.find("两室一厅"), std::string::npos);
    const auto none = get("/softapp/Works_x/hxshow?housename=other.zip&UserName=alice&PicID=");
    ASSERT_TRUE(none);
    EXPECT_NE(none->body.find("尚未保存"), std::string::npos);

    // Every command names the work by its id as well.
    for (const char* command : {"打开", "本地打开", "导出", "删除本地"}) {
        const QStringList links = linksNamed(res->body, QString::fromUtf8(command));
        ASSERT_EQ(links.size(), 1) << command;
        EXPECT_TRUE(links[0].contains("&HousesID=" + id)) << command << ' ' << links[0].toStdString();
    }

    // Bob's list stays empty; the add-my-work form with the same picture
    // makes a second work with an id of its own and leaves the first one
    // as it was.
    const std::string second = addWork("alice", "alice_1214093000.jpg", "again");
    EXPECT_EQ(service.query("SELECT name FROM houses ORDER BY id"), (QStringList{"我的 家&1", "again"}));
    const QString secondId = service.query("SELECT id FROM houses WHERE name = 'again'").value(0);
    EXPECT_NE(secondId, id);
    EXPECT_NE(second.find("#home/UpHousePic&HousesID=" + secondId.toStdString() + "&HousesName=again"), std::string::npos)
        << second;
    const auto relisted = get("/softapp/home_x/fam?UserName=alice");
    ASSERT_TRUE(relisted);
    EXPECT_NE(relisted->body.find(">again<"), std::string::npos);
    EXPECT_NE(relisted->body.find("我的 家&amp;1"), std::string::npos);
    EXPECT_NE(get("/softapp/home_x/fam?UserName=bob")->body.find("还没有作品"), std::string::npos);
}

// Works of the same package name, of one user or of two, are works of their
// own: each has its id, its picture in a folder of its own and only its
// owner changes it. An upload under the id of another user's work is
// refused and changes nothing; a picture sent without an id never
// replaces the one another user's work goes by; nothing is taken under an
// id before its work exists, and a new work's folders start empty.
TEST_F(ServicePagesTest, EachWorkHasAnIdAndPicturesOfItsOwnAndOnlyItsOwnerChangesIt)
{
    auto idOf = [](const std::string& location) {
        const std::size_t from = location.find("&HousesID=");
        if (from == std::string::npos)
            return QString();
        const std::size_t to = location.find('&', from + 1);
        return QString::fromStdString(location.substr(from + 10, to - from - 10));
    };
    const QString alices = idOf(addWork("alice", "DemoHouse.jpg", "演示的家"));
    const QString bobs = idOf(addWork("bob", "DemoHouse.jpg", "鲍勃的家"));
    ASSERT_FALSE(alices.isEmpty());
    ASSERT_FALSE(bobs.isEmpty());
    EXPECT_NE(alices, bobs);

    auto post = [&](const std::string& path, const std::string& user, const std::string& file, const std::string& body) {
        const auto res = client->Post(path.c_str(), uploadHeaders(user, file), body, "application/octet-stream");
        return res ? res->status : -1;
    };
    auto stored = [&](const QString& relative) {
        QFile file(service.dataFolder() + "/UploadFiles/" + relative);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    };
    // Each owner's picture goes to the work's own folder.
    EXPECT_EQ(post("/home/UpHousePic?id=" + alices.toStdString(), "alice", "DemoHouse.jpg", "alice's room"), 200);
    EXPECT_EQ(post("/home/UpHousePic?id=" + bobs.toStdString(), "bob", "DemoHouse.jpg", "bob's room"), 200);
    EXPECT_EQ(stored("Pic/house/" + alices + "/DemoHouse.jpg"), QByteArray("alice's room"));
    EXPECT_EQ(stored("Pic/house/" + bobs + "/DemoHouse.jpg"), QByteArray("bob's room"));

    // Bob changes nothing of Alice's work, through any upload.
    const QSet<QString> before = filesBelow(service.dataFolder() + "/UploadFiles");
    struct Refused {
        std::string path;
        int status;
    };
    const std::string a = alices.toStdString();
    const Refused refused[] = {
        {"/home/UpHousePic?id=" + a, 403},
        {"/home/UpHouseFile/" + a, 403},
        {"/home/UpPicList?id=" + a + "&fangjian=%E5%AE%A2%E5%8E%85&yanse=x", 403},
        {"/home/UpMax?id=" + a, 403},
        // Without an id: the picture Alice's work goes by is hers.
        {"/home/UpHousePic", 403},
        // An id that names no work has no picture to take.
        {"/home/UpHousePic?id=99999", 404},
    };
    for (const Refused& r : refused)
        EXPECT_EQ(post(r.path, "bob", "DemoHouse.jpg", "bob was here"), r.status) << r.path;
    EXPECT_EQ(filesBelow(service.dataFolder() + "/UploadFiles"), before);
    EXPECT_EQ(stored("Pic/house/" + alices + "/DemoHouse.jpg"), QByteArray("alice's room"));

    // The list and the information page show each work's own picture.
    auto shownPicture = [&](const std::string& page) {
        const auto res = get(page);
        EXPECT_TRUE(res && res->status == 200) << page;
        const QRegularExpression img("<img src=\"(/UploadFiles/Pic/house/[^\"]*)\"");
        const auto m = img.match(QString::fromStdString(res ? res->body : std::string()));
        if (!m.hasMatch())
            return QByteArray("(no picture)");
        const auto picture = get(unescapeHtml(m.captured(1)).toStdString());
        return picture && picture->status == 200 ? QByteArray::fromStdString(picture->body) : QByteArray("(not served)");
    };
    EXPECT_EQ(shownPicture("/softapp/home_x/fam?UserName=alice"), QByteArray("alice's room"));
    EXPECT_EQ(shownPicture("/softapp/home_x/fam?UserName=bob"), QByteArray("bob's room"));
    EXPECT_EQ(shownPicture("/softapp/Works_x/hxshow?housename=DemoHouse.zip&UserName=bob&PicID=&HousesID=" + a),
              QByteArray("alice's room"));
    const auto missing = get("/softapp/Works_x/hxshow?housename=DemoHouse.zip&UserName=bob&PicID=&HousesID=99999");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);

    // Bob's second work from a folder of the same name is a new work; his
    // first keeps its name and picture.
    const QString bobsSecond = idOf(addWork("bob", "DemoHouse.jpg", "另一个家"));
    EXPECT_NE(bobsSecond, bobs);
    EXPECT_EQ(service.query("SELECT id, name FROM houses ORDER BY id"),
              (QStringList{alices + "\t演示的家", bobs + "\t鲍勃的家", bobsSecond + "\t另一个家"}));
    EXPECT_EQ(stored("Pic/house/" + bobs + "/DemoHouse.jpg"), QByteArray("bob's room"));

    // Nothing is taken under an id before its work exists; files an earlier
    // version kept under it are not the new work's.
    const QString next = QString::number(bobsSecond.toLongLong() + 1);
    EXPECT_EQ(post("/home/UpHouseFile/" + next.toStdString(), "bob", "early.zip", "planted"), 404);
    EXPECT_EQ(post("/home/UpPicList?id=" + next.toStdString() + "&fangjian=x", "bob", "early.jpg", "planted"), 404);
    ASSERT_TRUE(writeFile(service.dataFolder() + "/UploadFiles/Pic/file/" + next + "/early.zip", "planted"));
    ASSERT_TRUE(writeFile(service.dataFolder() + "/UploadFiles/Pic/list/" + next + "/early.jpg", "planted"));
    EXPECT_EQ(idOf(addWork("alice", "Later.jpg", "后来的家")), next);
    EXPECT_FALSE(QFileInfo::exists(service.dataFolder() + "/UploadFiles/Pic/file/" + next));
    EXPECT_FALSE(QFileInfo::exists(service.dataFolder() + "/UploadFiles/Pic/list/" + next));
    EXPECT_EQ(service.query("SELECT count(*) FROM room_pictures WHERE house_id = '" + next + "'"), QStringList{"0"});
}

// A work's name follows one rule (something of it shows, at most 100
// characters, no control or direction characters): the form takes a name it allows
// whole, quotes, "<" and "/" included, and answers one it refuses with the
// form again saying why, storing nothing. Its input never cuts a name.
TEST_F(ServicePagesTest, TheFormTakesAWorkNameWholeOrSaysWhyItDoesNot)
{
    std::string hundred, hundredAndOne;
    for (int i = 0; i < 100; ++i)
        hundred += "家";
    hundredAndOne = hundred + "家";
    const auto page = client->Get("/softapp/works_x/AddMywork?UserName=alice&housepic=alice_1.jpg&housename=", cookieOf("alice"));
    ASSERT_TRUE(page);
    ASSERT_EQ(page->status, 200);
    const QRegularExpression nameInput("<input[^>]*name=\"name\"[^>]*>");
    const auto input = nameInput.match(QString::fromStdString(page->body));
    ASSERT_TRUE(input.hasMatch()) << page->body;
    EXPECT_FALSE(input.captured(0).contains("maxlength")) << input.captured(0).toStdString();

    struct Refused {
        const char* what;
        std::string name;
        const char* said;
        bool shownAgain;
    };
    const Refused refused[] = {
        {"empty", "", "户型名称不能为空。", true},
        {"spaces only", "   ", "户型名称不能为空。", true},
        {"ideographic spaces only", "\xE3\x80\x80\xE3\x80\x80", "户型名称不能为空。", true},
        {"101 characters", hundredAndOne, "户型名称最多100个字。", true},
        {"a control character", "a\x01b", "户型名称含有不能使用的字符。", false},
        {"a new line", "a\nb", "户型名称含有不能使用的字符。", false},
        {"bytes that are not UTF-8", "\xc9\xb3\xb7\xa2", "户型名称含有不能使用的字符。", false},
        {"zero-width spaces and a byte order mark only", "\xE2\x80\x8B\xEF\xBB\xBF\xE2\x81\xA0",
         "户型名称至少要有一个看得见的字。", true},
        {"a left-to-right mark only", "\xE2\x80\x8E", "户型名称不能含有改变文字方向的字符。", false},
        {"a right-to-left override", "abc\xE2\x80\xAEgpj.exe", "户型名称不能含有改变文字方向的字符。", false},
    };
    const QStringList before = service.query("SELECT id, name FROM houses");
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        const httplib::Params form{{"UserName", "alice"}, {"housepic", "alice_1.jpg"}, {"housename", "alice_0.zip"},
                                   {"name", r.name}, {"kind", "复式"}, {"style", "中式"}, {"colour", "白色"},
                                   {"description", "<i>说明</i>"}};
        const auto res = client->Post("/softapp/works_x/AddMywork", cookieOf("alice"), form);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400);
        EXPECT_FALSE(res->has_header("Location"));
        EXPECT_NE(res->body.find(r.said), std::string::npos) << res->body;
        // The form again, with what was sent (escaped).
        EXPECT_NE(res->body.find("<form"), std::string::npos);
        EXPECT_NE(res->body.find("name=\"housename\" value=\"alice_0.zip\""), std::string::npos);
        EXPECT_NE(res->body.find("<option selected>复式</option>"), std::string::npos);
        EXPECT_NE(res->body.find("&lt;i&gt;说明&lt;/i&gt;"), std::string::npos);
        if (r.shownAgain && !r.name.empty())
            EXPECT_NE(res->body.find("value=\"" + r.name + "\""), std::string::npos);
        EXPECT_EQ(res->body.find("<i>"), std::string::npos);
    }
    EXPECT_EQ(service.query("SELECT id, name FROM houses"), before);

    // Names the rule takes are stored whole and listed escaped.
    const std::string taken[] = {"Flat \"1\" & 'two'", "<b>bold</b>", "a/b", "../../x", hundred, "  家  "};
    for (const std::string& name : taken) {
        const std::string location = addWork("alice", "alice_2.jpg", name);
        ASSERT_NE(location.find("#home/UpHousePic"), std::string::npos) << name;
        EXPECT_EQ(QUrl::fromPercentEncoding(QByteArray::fromStdString(location.substr(location.find("&HousesName=") + 12))),
                  QString::fromStdString(name));
        EXPECT_EQ(service.query("SELECT name FROM houses ORDER BY id DESC LIMIT 1"), QStringList{QString::fromStdString(name)});
    }
    const auto list = get("/softapp/home_x/fam?UserName=alice");
    ASSERT_TRUE(list);
    EXPECT_NE(list->body.find("<b>Flat &quot;1&quot; &amp; &#39;two&#39;</b>"), std::string::npos);
    EXPECT_NE(list->body.find("<b>&lt;b&gt;bold&lt;/b&gt;</b>"), std::string::npos);
    EXPECT_EQ(list->body.find("<b>bold</b>"), std::string::npos);
    EXPECT_NE(list->body.find("<b>" + hundred + "</b>"), std::string::npos);
    // No folder is named after a work's name.
    EXPECT_FALSE(QFileInfo::exists(service.dataFolder() + "/UploadFiles/a"));
    EXPECT_FALSE(QFileInfo::exists(service.dataFolder() + "/x"));
    const QString id = service.query("SELECT id FROM houses WHERE name = '<b>bold</b>'").value(0);
    ASSERT_FALSE(id.isEmpty());
    const auto info = get("/softapp/Works_x/hxshow?housename=alice_2.zip&UserName=alice&PicID=&HousesID=" + id.toStdString());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->body.find("<b>bold"), std::string::npos);
    EXPECT_NE(info->body.find("<title>户型信息 - &lt;b&gt;bold&lt;/b&gt;</title>"), std::string::npos) << info->body;
}

// The add-my-work page acts only for the user whose session it is given:
// another user's name in the form, or no valid session, adds no work, and
// the form itself is shown only to the signed-in user.
TEST_F(ServicePagesTest, TheAddMyWorkPageActsOnlyForTheUserWhoseSessionItCarries)
{
    const QStringList worksBefore = service.query("SELECT id, name FROM houses");
    const QSet<QString> filesBefore = filesBelow(service.dataFolder() + "/UploadFiles");
    const std::string cookieName = ZelSession::kCookie;
    struct Case {
        const char* what;
        httplib::Headers headers;
    };
    const Case refused[] = {
        {"no session", {}},
        {"alice's session cookie", cookieOf("alice")},
        {"alice's session header", {{ZelSession::kHeader, service.sessionOf("alice").toStdString()}}},
        {"an unknown session", {{"Cookie", cookieName + "=" + std::string(64, 'a')}}},
        {"a session that is no token", {{"Cookie", cookieName + "=bob"}}},
        {"an empty session", {{"Cookie", cookieName + "="}}},
    };
    const httplib::Params form{{"UserName", "bob"}, {"housepic", "bob_1.jpg"}, {"housename", ""}, {"name", "冒名的家"},
                               {"kind", "两室一厅"}, {"style", "中式"}, {"colour", "白色"}, {"description", ""}};
    for (const Case& c : refused) {
        const auto res = client->Post("/softapp/works_x/AddMywork", c.headers, form);
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, 403) << c.what;
        EXPECT_EQ(res->body.rfind("Forbidden: ", 0), 0u) << c.what << ": " << res->body;
        EXPECT_FALSE(res->has_header("Location")) << c.what;

        const auto page = client->Get("/softapp/works_x/AddMywork?UserName=bob&housepic=bob_1.jpg&housename=", c.headers);
        ASSERT_TRUE(page) << c.what;
        EXPECT_EQ(page->status, 403) << c.what;
        EXPECT_NE(page->body.find("请先登录后再保存作品。"), std::string::npos) << c.what;
        EXPECT_EQ(page->body.find("<form"), std::string::npos) << c.what;
    }
    EXPECT_EQ(service.query("SELECT id, name FROM houses"), worksBefore);
    EXPECT_EQ(filesBelow(service.dataFolder() + "/UploadFiles"), filesBefore);

    // Bob's own session gets the form and adds his work.
    const auto page = client->Get("/softapp/works_x/AddMywork?UserName=bob&housepic=bob_1.jpg&housename=", cookieOf("bob"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("<form"), std::string::npos);
    const auto added = client->Post("/softapp/works_x/AddMywork", cookieOf("bob"), form);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->status, 303);
    EXPECT_EQ(service.query("SELECT u.name, h.name FROM houses h JOIN users u ON u.id = h.user_id"),
              QStringList{QString::fromUtf8("bob\t冒名的家")});
}

// The pictures 截图:客厅/卧室/厨房/卫生间 send, as the program sends them: the
// scene's picture ("demohouse.jpg", the same name for every room) to
// "/home/UpPicList?id=<work>&fangjian=<room>&yanse=<colour>". Each room
// keeps its own file, each upload is recorded, and the work's information
// page shows them all.
TEST_F(ServicePagesTest, EachRoomsPictureIsKeptAndTheInformationPageShowsThemAll)
{
    addWork("alice", "alice_1215100000.jpg", "四个房间");
    const QString id = service.query("SELECT id FROM houses").value(0);
    ASSERT_FALSE(id.isEmpty());
    const httplib::Headers headers = uploadHeaders("alice", "demohouse.jpg");
    auto upload = [&](const QString& room, const QString& colour, const std::string& bytes) {
        const QString path = "/home/UpPicList?id=" + id + "&fangjian=" + QUrl::toPercentEncoding(room)
            + "&yanse=" + QUrl::toPercentEncoding(colour);
        const auto res = client->Post(path.toStdString(), headers, bytes, "application/octet-stream");
        return res ? res->status : -1;
    };
    struct Room {
        const char* room;
        const char* stored; // below UploadFiles/Pic/list/<id>/
        std::string bytes;
    };
    const Room rooms[] = {
        {"客厅", "alice_1215100000_客厅_白色.jpg", "living room"},
        {"卧室", "alice_1215100000_卧室_白色.jpg", "bedroom"},
        {"厨房", "alice_1215100000_厨房_白色.jpg", "kitchen"},
        {"卫生间", "alice_1215100000_卫生间_白色.jpg", "bathroom"},
    };
    const QString folder = service.dataFolder() + "/UploadFiles/Pic/list/" + id;
    for (const Room& r : rooms)
        ASSERT_EQ(upload(QString::fromUtf8(r.room), QString::fromUtf8("白色"), r.bytes), 200) << r.room;
    QStringList expected;
    for (const Room& r : rooms) {
        SCOPED_TRACE(r.room);
        QFile file(folder + "/" + QString::fromUtf8(r.stored));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll().toStdString(), r.bytes);
        expected << QString::fromUtf8(r.room) + "\t" + QString::fromUtf8("白色") + "\t" + QString::fromUtf8(r.stored);
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 4);
    EXPECT_EQ(service.query("SELECT room, colour, file FROM room_pictures WHERE house_id = '" + id + "' ORDER BY id"),
              expected);

    // The information page shows the four, each under its room, and each
    // address gives that room's picture.
    const auto info = get("/softapp/Works_x/hxshow?housename=alice_1215100000.zip&UserName=alice&PicID=");
    ASSERT_TRUE(info);
    ASSERT_EQ(info->status, 200);
    const QRegularExpression figure("<figure class=\"room-picture\" data-room=\"([^\"]*)\"[^>]*><img src=\"([^\"]*)\"");
    QStringList shown;
    auto it = figure.globalMatch(QString::fromStdString(info->body));
    while (it.hasNext()) {
        const auto m = it.next();
        shown << m.captured(1);
        const auto picture = get(unescapeHtml(m.captured(2)).toStdString());
        ASSERT_TRUE(picture) << m.captured(2).toStdString();
        EXPECT_EQ(picture->status, 200) << m.captured(2).toStdString();
        for (const Room& r : rooms)
            if (m.captured(1) == QString::fromUtf8(r.room))
                EXPECT_EQ(picture->body, r.bytes) << r.room;
    }
    EXPECT_EQ(shown, (QStringList{QString::fromUtf8("客厅"), QString::fromUtf8("卧室"), QString::fromUtf8("厨房"),
                                  QString::fromUtf8("卫生间")}));

    // The living room taken again replaces its own picture only; another
    // colour of it is a picture of its own.
    ASSERT_EQ(upload(QString::fromUtf8("客厅"), QString::fromUtf8("白色"), "living room again"), 200);
    ASSERT_EQ(upload(QString::fromUtf8("客厅"), QString::fromUtf8("米色"), "living room beige"), 200);
    QFile again(folder + "/" + QString::fromUtf8("alice_1215100000_客厅_白色.jpg"));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("living room again"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 5);
    EXPECT_EQ(service.query("SELECT count(*) FROM room_pictures"), QStringList{"5"});

    // An older request that names no room keeps the name it sent.
    const auto plain = client->Post(("/home/UpPicList?id=" + id).toStdString(), headers, "plain", "application/octet-stream");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->status, 200);
    EXPECT_TRUE(QFileInfo(folder + "/demohouse.jpg").isFile());
    // A room that is not a plain name is refused and stores nothing.
    EXPECT_EQ(upload(QStringLiteral("../x"), QString(), "evil"), 400);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 6);
}

// 当前户型信息 with no scene open asks for ".zip": no house is open.
TEST_F(ServicePagesTest, TheInformationPageWithoutAnOpenHouseSaysSo)
{
    for (const std::string& name : {std::string(".zip"), std::string()}) {
        const auto res = get("/softapp/Works_x/hxshow?housename=" + name + "&UserName=alice&PicID=");
        ASSERT_TRUE(res) << name;
        EXPECT_EQ(res->status, 200) << name;
        EXPECT_NE(res->body.find("当前没有打开的户型。"), std::string::npos) << name;
        EXPECT_EQ(res->body.find("尚未保存"), std::string::npos) << name;
    }
}

TEST_F(ServicePagesTest, TheShopDetailAndShoppingListComeFromTheCatalogue)
{
    // The catalogue's files are served where the shop's links point.
    const auto file = get("/UploadFiles/Products/file/12/sofa01.zip");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->body, "sofa one");
    EXPECT_EQ(get("/UploadFiles/Products/pic/31/wood.jpg")->body, "wood picture");

    const auto shop = get("/softapp/home_x/index?UserName=alice");
    ASSERT_TRUE(shop);
    ASSERT_EQ(shop->status, 200);
    EXPECT_NE(shop->body.find("三人沙发"), std::string::npos);
    EXPECT_NE(shop->body.find("3980.00"), std::string::npos);
    const QStringList replace = linksNamed(shop->body, "替换");
    ASSERT_EQ(replace.size(), 3);
    // Each product is dragged into the room by its link; its picture is not
    // draggable of its own, or the browser would hand the view a temporary
    // copy of the picture in place of the link.
    const QString page = QString::fromStdString(shop->body);
    const QRegularExpression dragLink(QStringLiteral("<a class=\"drag\" href=\"([^\"]+)\"><img ([^>]*)>"));
    int dragLinks = 0;
    for (auto it = dragLink.globalMatch(page); it.hasNext(); ++dragLinks) {
        const QRegularExpressionMatch m = it.next();
        EXPECT_TRUE(m.captured(1).contains(QStringLiteral("/softapp/pro/detail?"))) << m.captured(1).toStdString();
        EXPECT_TRUE(m.captured(2).contains(QStringLiteral("draggable=\"false\""))) << m.captured(0).toStdString();
    }
    EXPECT_EQ(dragLinks, 3);
    // The shop window cuts class, file and laid size out of the link.
    struct Expected {
        const char* cls;
        const char* file;
        const char* spec;
    };
    const Expected expected[] = {{"12", "sofa01.zip", "0x0"}, {"12", "sofa02.zip", "0x0"}, {"31", "wood.jpg", "600x400"}};
    for (int k = 0; k < 3; ++k) {
        const QString u = "http://host/softapp/home_x/index?UserName=alice" + replace[k];
        ASSERT_TRUE(u.contains("#?type=replace") && !u.contains(".osm")) << u.toStdString();
        const int c = u.indexOf("ClassID=") + 8, s = u.indexOf("Sourcefiles=") + 12;
        EXPECT_EQ(mid(u, c, u.indexOf("&Sourcefiles") - c), expected[k].cls);
        EXPECT_EQ(mid(u, s, u.indexOf("&spec") - s), expected[k].file);
        EXPECT_EQ(mid(u, u.lastIndexOf('=') + 1), expected[k].spec);
    }

    const auto detail = get("/softapp/pro/detail?UserName=alice&w=sofa01.zip,wood.jpg,unknown.jpg");
    ASSERT_TRUE(detail);
    ASSERT_EQ(detail->status, 200);
    EXPECT_NE(detail->body.find("三人沙发"), std::string::npos);
    EXPECT_NE(detail->body.find("橡木地板"), std::string::npos);
    EXPECT_NE(detail->body.find("unknown.jpg 未收录"), std::string::npos);
    // The sofa can be replaced by the other sofa, the floor by nothing.
    const QStringList alternatives = linksNamed(detail->body, "替换");
    ASSERT_EQ(alternatives.size(), 1);
    EXPECT_TRUE(alternatives[0].contains("Sourcefiles=sofa02.zip")) << alternatives[0].toStdString();

    const auto list = get("/home/RequestFile?w=sofa01.zip|2,wood.jpg|13,odd.zip|1&p=1");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->status, 200);
    // 2 x 3980.00 + 13 x 128.00 = 9624.00
    EXPECT_NE(list->body.find("<td class=\"sum\">7960.00</td>"), std::string::npos);
    EXPECT_NE(list->body.find("<td class=\"sum\">1664.00</td>"), std::string::npos);
    EXPECT_NE(list->body.find("<b class=\"total\">￥9624.00</b>"), std::string::npos);
    EXPECT_NE(list->body.find("未收录"), std::string::npos);
    const auto empty = get("/home/RequestFile?w=&p=1");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->status, 200);
    EXPECT_NE(empty->body.find("￥0.00"), std::string::npos);
}

// The shop heads each class with its name (its code when it has none); a
// product's detail without alternatives says so under "可替换为：".
TEST_F(ServicePagesTest, TheShopNamesItsClassesAndTheDetailSaysWhenNothingReplaces)
{
    const auto shop = get("/softapp/home_x/index?UserName=alice");
    ASSERT_TRUE(shop);
    QStringList headings;
    auto it = QRegularExpression("<h4[^>]*>([^<]*)</h4>").globalMatch(QString::fromStdString(shop->body));
    while (it.hasNext())
        headings << it.next().captured(1);
    EXPECT_EQ(headings, (QStringList{QStringLiteral("客厅家具"), QStringLiteral("31")}));

    struct Case {
        const char* file;
        bool alternatives;
    };
    for (const Case c : {Case{"sofa01.zip", true}, Case{"wood.jpg", false}}) {
        const auto detail = get(std::string("/softapp/pro/detail?UserName=alice&w=") + c.file);
        ASSERT_TRUE(detail) << c.file;
        EXPECT_NE(detail->body.find("可替换为："), std::string::npos) << c.file;
        EXPECT_EQ(linksNamed(detail->body, QStringLiteral("替换")).isEmpty(), !c.alternatives) << c.file;
        EXPECT_EQ(detail->body.find("没有可替换的产品。") != std::string::npos, !c.alternatives) << c.file;
    }

    // A data folder whose catalogue came before the names gets them on its
    // next start, once.
    service.stop();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(service.dataFolder() + "/service.db").constData(), &db), SQLITE_OK);
    const int cleared = sqlite3_exec(db, "DELETE FROM product_classes; DELETE FROM flags WHERE name = 'class-names-loaded';",
                                     nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(cleared, SQLITE_OK);
    ASSERT_EQ(service.query(QStringLiteral("SELECT count(*) FROM product_classes")), QStringList{"0"});
    ASSERT_TRUE(writeFile(catalogue.path() + "/classes.txt", "12\t沙发\n31\t地板\n"));
    QString error;
    ASSERT_TRUE(service.start(&error, {"--catalogue", catalogue.path()})) << error.toStdString();
    EXPECT_EQ(service.query(QStringLiteral("SELECT class_id, name FROM product_classes ORDER BY class_id")),
              (QStringList{QStringLiteral("12\t沙发"), QStringLiteral("31\t地板")}));
}

TEST_F(ServicePagesTest, TheCatalogueIsLoadedOnceIntoANewDataFolder)
{
    EXPECT_EQ(service.query("SELECT package, class_id, price_cents FROM products ORDER BY package"),
              (QStringList{"sofa01.zip\t12\t398000", "sofa02.zip\t12\t159900", "wood.jpg\t31\t12800"}));
    service.stop();
    ASSERT_TRUE(writeFile(catalogue.path() + "/catalogue.txt", "另一个\t99\t1\tother.zip\tother.jpg\t\n"));
    QString error;
    ASSERT_TRUE(service.start(&error, {"--catalogue", catalogue.path()})) << error.toStdString();
    EXPECT_EQ(service.query("SELECT count(*) FROM products"), QStringList{"3"});
}

TEST_F(ServicePagesTest, HostileQueryValuesAreEscapedOrRefusedAndChangeNothing)
{
    const QStringList before = databaseState();
    ASSERT_FALSE(before.isEmpty());
    const std::string longValue(600, 'a');
    struct Value {
        std::string encoded;
        bool refused;
    };
    const Value values[] = {
        {"%22%27%3E%3Cscript%3Ealert(1)%3C%2Fscript%3E", false},
        {"..%2F..%2Fservice.db", false},
        {"alice'%20OR%20'1'%3D'1", false},
        {"%3Cimg%20src%3Dx%20onerror%3Dalert(1)%3E", false},
        {longValue, true},
        {"%FF%FE%C3%28", true},
        {"a%0D%0ASet-Cookie:%20x", true},
    };
    const std::string pages[] = {
        "/softapp/home_x/fam?UserName=",
        "/softapp/Works_x/hxshow?UserName=alice&PicID=&housename=",
        "/softapp/works_x/AddMywork?UserName=alice&housename=&housepic=",
        "/softapp/home_x/index?UserName=",
        "/softapp/pro/detail?UserName=alice&w=",
        "/home/RequestFile?p=1&w=",
    };
    // Alice is signed in: the add-my-work page shows its form and echoes
    // what it was given.
    const httplib::Headers alice = cookieOf("alice");
    for (const std::string& page : pages) {
        for (const Value& v : values) {
            const auto res = client->Get((page + v.encoded).c_str(), alice);
            ASSERT_TRUE(res) << page << v.encoded;
            if (v.refused) {
                EXPECT_EQ(res->status, 400) << page << v.encoded;
                continue;
            }
            EXPECT_TRUE(res->status == 200 || res->status == 404 || res->status == 400) << page << v.encoded;
            // (The add-my-work page has a script of its own.)
            EXPECT_EQ(res->body.find("<script>alert"), std::string::npos) << page << v.encoded;
            EXPECT_EQ(res->body.find("<img src=x"), std::string::npos) << page << v.encoded;
            EXPECT_EQ(res->body.find("'1'='1"), std::string::npos) << page << v.encoded;
        }
    }
    // A hostile picture through the form; a picture's house (its name
    // without ".jpg") is a plain name too, or its package would be "..zip".
    for (const char* picture : {"../../evil.jpg", "..jpg", "...jpg", ".jpg", "a/.jpg", "a\\b.jpg", "x.png"}) {
        SCOPED_TRACE(picture);
        httplib::Params form{{"UserName", "alice"}, {"housepic", picture}, {"housename", ""},
                             {"name", "x"}, {"kind", ""}, {"style", ""}, {"colour", ""}, {"description", ""}};
        const auto refused = client->Post("/softapp/works_x/AddMywork", alice, form);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 400);
        EXPECT_EQ(databaseState(), before);
    }

    // A name with markup is stored as given and shown escaped.
    addWork("alice", "alice_1.jpg", "<script>x</script>");
    const auto list = get("/softapp/home_x/fam?UserName=alice");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->body.find("<script>"), std::string::npos);
    EXPECT_NE(list->body.find("&lt;script&gt;x&lt;/script&gt;"), std::string::npos);
}

TEST_F(ServicePagesTest, SitePagesCustomerServiceAndTheRedirectRoute)
{
    struct Case {
        std::string path;
        int status;
        const char* contains;
    };
    const Case cases[] = {
        {"/designer/detail/alice", 200, "alice"}, {"/com/zx/alice", 200, "alice"},
        {"/myshop/index/bob", 200, "bob"},        {"/alice", 200, "alice"},
        {"/nobody", 404, "nobody"},               {"/duihua.aspx", 200, "客服"},
        {"/member/reg", 200, "注册"},             {"/member/forget", 200, "找回"},
    };
    for (const Case& c : cases) {
        const auto res = get(c.path);
        ASSERT_TRUE(res) << c.path;
        EXPECT_EQ(res->status, c.status) << c.path;
        EXPECT_NE(res->body.find(c.contains), std::string::npos) << c.path;
    }
    const auto moved = get("/moved/UploadFiles/Products/file/12/sofa01.zip");
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->status, 302);
    EXPECT_EQ(moved->get_header_value("Location"), "/UploadFiles/Products/file/12/sofa01.zip");
    for (const char* bad : {"/moved/../service.db", "/moved/UploadFiles//x", "/moved/%2F%2Fevil.example/x"}) {
        const auto res = get(bad);
        ASSERT_TRUE(res) << bad;
        EXPECT_NE(res->status, 302) << bad;
    }
}

// Users of an earlier version's users.txt sign in after the move to the
// database; the file is read once.
TEST(ServiceUsersImport, AnOldUsersFileIsImportedOnce)
{
    StandInService service;
    const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    auto line = [&](const QByteArray& encodedName, int code, const QString& password) {
        const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(
            QCryptographicHash::Sha256, QByteArray::fromStdString(Zel::loginCredentialOfUtf8(password.toStdString())),
            salt, 1000, 32);
        return encodedName + "\t" + QByteArray::number(code) + "\t1000\t" + salt.toHex() + "\t" + key.toHex() + "\n";
    };
    ASSERT_TRUE(writeFile(service.dataFolder() + "/users.txt",
                          "# zel-service users\n" + line("old", 20, "old-pw") + line("a%26b%20%E4%B8%AD", 30, "pw 2")
                              + "damaged line\n"));
    QString error;
    ASSERT_TRUE(service.start(&error)) << error.toStdString();
    auto check = [&](const QString& user, const QString& password) {
        QNetworkRequest request = Zel::serviceRequest(
            Zel::serviceUrl(service.serverUrl(), "home/checkuser",
                            {{"username", user}, {"password", QString::fromStdString(Zel::loginCredentialOfUtf8(password.toStdString()))}}),
            true);
        return syncRequest("POST", request).body;
    };
    EXPECT_EQ(check("old", "old-pw"), QByteArray("true,20"));
    EXPECT_EQ(check(QStringLiteral("a&b 中"), "pw 2"), QByteArray("true,30"));
    EXPECT_EQ(check("old", "wrong"), QByteArray("false"));
    EXPECT_EQ(service.query("SELECT count(*) FROM users"), QStringList{"2"});
    EXPECT_EQ(service.query("SELECT count(*) FROM sessions"), QStringList{"2"});

    // Read once: a user added to the file later is not taken in.
    service.stop();
    QFile file(service.dataFolder() + "/users.txt");
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(line("late", 10, "late-pw"));
    file.close();
    ASSERT_TRUE(service.start(&error)) << error.toStdString();
    EXPECT_EQ(check("late", "late-pw"), QByteArray("false"));
    EXPECT_EQ(check("old", "old-pw"), QByteArray("true,20"));
}

} // namespace
