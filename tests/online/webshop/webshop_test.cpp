// The web shop on the demo house against the real stand-in service: the
// shop page lists the catalogue, a replace link replaces the selected model
// at its place (one step the user can take back), a
// picture's replace link only makes the picture the current resource, and
// hostile links (names that are no plain names, links of another origin)
// change nothing.
#include "WebShopFixture.h"

#include <QImage>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <map>

namespace {

using zeltest::runScript;

// Clicks, address changes and direct calls go into the shop dialog, and the tests read the outcome
// from the page, the controller, the scene and the undo list. Expected values come from the
// service's own database, so they follow the catalogue that is loaded. `reported` gathers the
// addresses the browser reaches; a test that waits on it notes its size before acting, so an older
// entry cannot end the wait. The scene is compared as a map of entity names to meshes taken before
// and after.
class WebShopTest : public zeltest::WebShopView {
protected:
    // Clicks the replace link of the product whose file is `package`.
    void clickReplace(const QString& package)
    {
        const int before = reported.size();
        // The script answers false when the product has no replace link, which tells a missing
        // product from a click that leads nowhere. The file name goes into the selector as it is,
        // so it must hold no quote.
        const QVariant found = runScript(
            shop->browser(), QStringLiteral("(function(){ const a = document.querySelector("
                                            "'.product[data-file=\"%1\"] a.replace'); if (!a) return false;"
                                            " a.click(); return true; })()")
                                 .arg(package));
        // A failed ASSERT leaves just this helper. The calling test runs on and then fails at its
        // own wait.
        ASSERT_TRUE(found.toBool()) << "no replace link for " << package.toStdString();
        ASSERT_TRUE(waitUntil([&] { return reported.size() > before; }, 60000)) << "the click was not reported";
    }

    QString classOf(const QString& package) const
    {
        // value(0) gives an empty string when no row matches, so an unknown package shows up in
        // the expected address as two slashes in a row.
        return service.query(QStringLiteral("SELECT class_id FROM products WHERE package = '%1'").arg(package)).value(0);
    }
};

TEST_F(WebShopTest, TheShopPageListsTheCataloguesProductsForTheSignedInUser)
{
    EXPECT_EQ(shop->homeUrl(), service.serverUrl() + "softapp/home_x/index?UserName=demo");
    QStringList expected = service.query("SELECT name FROM products");
    // Without this floor an empty page would match an empty catalogue and the comparison below
    // would pass.
    ASSERT_GE(expected.size(), 3) << "the demo catalogue was not loaded";
    QStringList shown =
        runScript(shop->browser(), "Array.from(document.querySelectorAll('.product b')).map(b => b.textContent)")
            .toStringList();
    // Neither the query nor the page promises an order, so both lists are sorted. A product shown
    // twice still fails, because lists are compared and not sets.
    expected.sort();
    shown.sort();
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(runScript(shop->browser(), "document.querySelector('.user').textContent").toString(), "demo");
    // The home button shows its pictures: every one its style names is there.
    const QRegularExpression url(QStringLiteral("url\\(([^)]+)\\)"));
    int pictures = 0;
    // The capture takes what stands between the brackets: url(:/a.png) gives ":/a.png". An image
    // that cannot be loaded has no size, so the size check catches a missing picture too.
    for (auto m = url.globalMatch(shop->homeButton()->styleSheet()); m.hasNext(); ++pictures) {
        const QString path = m.next().captured(1);
        EXPECT_EQ(QImage(path).size(), QSize(13, 13)) << path.toStdString();
    }
    EXPECT_EQ(pictures, 3) << "normal, hover and pressed";
    // The close button hides the dialog; the home button loads the home page again.
    shopMovesTo(service.serverUrl() + "softapp/pro/detail?UserName=demo&w=none.zip");
    // Counted after the move to the detail page, so the wait needs a new report of the home
    // address and not the one from the start.
    const int before = reported.size();
    shop->homeButton()->click();
    // The count is tested first: a size above `before` also means the list is not empty, which
    // last() requires.
    ASSERT_TRUE(waitUntil([&] { return reported.size() > before && reported.last() == shop->homeUrl(); }, 60000));
    shop->closeButton()->click();
    EXPECT_FALSE(shop->isVisible());
}

TEST_F(WebShopTest, AUserNameWithAddressSignsReachesTheServiceWhole)
{
    // A "#" would end the address there, a "&" the value.
    account.setUserName(QStringLiteral("ann#1&x"));
    const int before = reported.size();
    shop->backToHome();
    // The "#" becomes %23 and the "&" becomes %26; the digit 1 between them belongs to the name,
    // hence "%231%26".
    EXPECT_EQ(shop->homeUrl(), service.serverUrl() + "softapp/home_x/index?UserName=ann%231%26x");
    ASSERT_TRUE(waitUntil([&] { return reported.size() > before && reported.last() == shop->homeUrl(); }, 60000));
    // The page prints the name the service received, so this checks the decoding at the far end as
    // well as the address built here.
    EXPECT_EQ(runScript(shop->browser(), "document.querySelector('.user').textContent").toString(), "ann#1&x");
}

TEST_F(WebShopTest, AReplaceLinkReplacesTheSelectedModelAtItsPlaceAndUndoTakesItBack)
{
    const std::vector<Ogre::Entity*> placed = products();
    ASSERT_FALSE(placed.empty());
    Ogre::Entity* target = placed.front();
    // Name and mesh are copied now because the entity is gone after the replacement; from then on
    // it is looked up by name and `target` is not used.
    const std::string targetName = target->getName();
    const std::string targetMesh = target->getMesh()->getName();
    Ogre::SceneNode* node = target->getParentSceneNode();
    // World values are kept, not those relative to the parent, so the comparison holds even if the
    // new node hangs under another parent.
    const Ogre::Vector3 position = node->_getDerivedPosition();
    const Ogre::Vector3 scale = node->_getDerivedScale();
    const Ogre::Quaternion orientation = node->_getDerivedOrientation();

    QString package;
    // Looks for a product with another mesh than the target's, since the same mesh could not show
    // that the model changed. "sofa01.zip" would give "sofa01.mesh". There is no break, so the
    // last match is taken.
    for (const QString& candidate : localPackages())
        if (candidate.section('.', 0, 0).toStdString() + ".mesh" != targetMesh)
            package = candidate;
    ASSERT_FALSE(package.isEmpty()) << "no catalogue product on disk";
    const std::string newMesh = package.section('.', 0, 0).toStdString() + ".mesh";

    select(target);
    const auto before = entityMeshes();
    const std::size_t records = ctl()->undoList().records().size();
    ASSERT_LT(records, 18u);
    clickReplace(package);
    // A reported click is not yet a finished replacement, so the test waits until the old name has
    // left the scene.
    ASSERT_TRUE(waitUntil([&] { return !scene()->hasEntity(targetName); }, 60000)) << "the selected model stayed";

    // The linked product is the current resource, fetched from its class folder.
    EXPECT_EQ(ctl()->productToPlace().kind, DATA_MODEL);
    EXPECT_EQ(QString::fromStdString(ctl()->productToPlace().fileName), package);
    EXPECT_EQ(ctl()->productToPlace().folder, "Module/Mesh/");
    EXPECT_EQ(QString::fromStdString(ctl()->productToPlace().url),
              service.serverUrl() + "UploadFiles/Products/file/" + classOf(package) + "/" + package);

    // Exactly one new entity, of the linked product, where the old one stood.
    const auto after = entityMeshes();
    // The new entity's name is not known beforehand; it is found as the name that is in `after`
    // but not in `before`.
    std::vector<std::string> added;
    for (const auto& [name, mesh] : after)
        if (!before.count(name))
            added.push_back(name);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(after.at(added.front()), newMesh);
    Ogre::SceneNode* replaced = scene()->getEntity(added.front())->getParentSceneNode();
    EXPECT_TRUE(replaced->_getDerivedPosition().positionEquals(position, 1e-3f));
    EXPECT_TRUE(replaced->_getDerivedScale().positionEquals(scale, 1e-4f));
    // The turn is compared as an angle, so a quaternion and its negative, which mean the same
    // orientation, count as equal.
    EXPECT_TRUE(replaced->_getDerivedOrientation().equals(orientation, Ogre::Degree(0.01f)));
    // The loader's records must follow the scene: the new entity is entered and the old one is
    // struck out.
    EXPECT_NE(engine->getSceneLoader()->records().findEntity(added.front()), nullptr);
    EXPECT_EQ(engine->getSceneLoader()->records().findEntity(targetName), nullptr);

    // One step: a removal record and the placement's record.
    const auto& list = ctl()->undoList().records();
    ASSERT_EQ(list.size(), records + 1);
    // The cast gives null for any other kind of record, so the assertion also checks that the step
    // is a compound one.
    const auto* step = dynamic_cast<const OperateCompound*>(list.back().get());
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->purpose, OperateCompound::Purpose::Replace);
    ASSERT_EQ(step->parts.size(), 2u);
    // The order of the parts is fixed here: the removal comes first, the placement second.
    const auto* removal = dynamic_cast<const OperateEntities*>(step->parts[0].get());
    const auto* placement = dynamic_cast<const OperateEntities*>(step->parts[1].get());
    ASSERT_NE(placement, nullptr);
    ASSERT_NE(removal, nullptr);
    EXPECT_FALSE(placement->removed);
    EXPECT_TRUE(removal->removed);
    EXPECT_EQ(removal->name, "op_group");
    EXPECT_TRUE(removal->entities.count(targetName));

    // One undo gives the scene back as it was; redo replaces it again.
    ctl()->undoList().undo();
    EXPECT_FALSE(scene()->hasEntity(added.front()));
    EXPECT_EQ(entityMeshes(), before);
    ASSERT_TRUE(scene()->hasEntity(targetName));
    EXPECT_TRUE(scene()->getEntity(targetName)->getParentSceneNode()->_getDerivedPosition().positionEquals(position, 1e-3f));
    ctl()->undoList().redo();
    EXPECT_FALSE(scene()->hasEntity(targetName));
    ASSERT_TRUE(scene()->hasEntity(added.front()));
    // `after` is keyed by name, so redo must bring the new entity back under the name it had. A
    // fresh name would fail even with the right mesh.
    EXPECT_EQ(entityMeshes(), after);
}

TEST_F(WebShopTest, APicturesReplaceLinkMakesItTheCurrentResourceAndReplacesNothing)
{
    // The "x" in the spec ensures that both sizes are given. Each row comes back as one string
    // with its columns parted by tabs, which the sections below cut apart.
    const QStringList pictures = service.query("SELECT package, spec FROM products WHERE package LIKE '%.jpg' AND spec LIKE '%x%'");
    ASSERT_FALSE(pictures.isEmpty()) << "the catalogue has no laid picture";
    const QString picture = pictures.first().section('\t', 0, 0);
    const QString spec = pictures.first().section('\t', 1, 1);
    const std::vector<Ogre::Entity*> placed = products();
    ASSERT_FALSE(placed.empty());
    // A product is selected on purpose: a picture wrongly treated as a model would then have
    // something to replace.
    select(placed.front());
    const auto before = entityMeshes();
    const std::size_t records = ctl()->undoList().records().size();

    clickReplace(picture);
    ASSERT_TRUE(waitUntil([&] { return QString::fromStdString(ctl()->productToPlace().fileName) == picture; }, 60000));
    EXPECT_EQ(ctl()->productToPlace().kind, DATA_PICTURE);
    EXPECT_EQ(ctl()->productToPlace().folder, "Module/Pic/");
    EXPECT_EQ(QString::fromStdString(ctl()->productToPlace().url),
              service.serverUrl() + "UploadFiles/Products/pic/" + classOf(picture) + "/" + picture);
    // The height (after the "x") comes first.
    EXPECT_FLOAT_EQ(ctl()->productToPlace().sizeV, spec.section('x', 1, 1).toFloat());
    EXPECT_FLOAT_EQ(ctl()->productToPlace().sizeU, spec.section('x', 0, 0).toFloat());
    EXPECT_EQ(entityMeshes(), before);
    EXPECT_EQ(ctl()->undoList().records().size(), records);
    EXPECT_EQ(ctl()->getAllSelVector(), std::vector<std::string>{placed.front()->getName()});
}

TEST_F(WebShopTest, HostileLinksChangeNothing)
{
    const QStringList local = localPackages();
    ASSERT_FALSE(local.isEmpty());
    const QString good = local.first();
    const QString goodClass = classOf(good);
    const std::vector<Ogre::Entity*> placed = products();
    ASSERT_FALSE(placed.empty());
    select(placed.front());
    // A marker value: a link that is accepted overwrites it, even if nothing in the scene changes.
    ctl()->productToPlace().fileName = "untouched.zip";
    const auto before = entityMeshes();
    const std::size_t records = ctl()->undoList().records().size();
    const auto unchanged = [&](const std::string& what) {
        EXPECT_EQ(ctl()->productToPlace().fileName, "untouched.zip") << what;
        EXPECT_EQ(entityMeshes(), before) << what;
        EXPECT_EQ(ctl()->undoList().records().size(), records) << what;
        EXPECT_EQ(ctl()->getAllSelVector(), std::vector<std::string>{placed.front()->getName()}) << what;
    };

    // Names that would leave the library's folders, and a module link.
    const QString fragments[] = {
        "#?type=replace&ClassID=" + goodClass + "&Sourcefiles=../" + good + "&spec=0x0",
        "#?type=replace&ClassID=" + goodClass + "&Sourcefiles=..%2F..%2F" + good + "&spec=0x0",
        "#?type=replace&ClassID=" + goodClass + "&Sourcefiles=/tmp/" + good + "&spec=0x0",
        "#?type=replace&ClassID=../..&Sourcefiles=" + good + "&spec=0x0",
        "#?type=replace&ClassID=" + goodClass + "&Sourcefiles=" + good + "&spec=0x0&x=.osm",
        "#?type=replace&ClassID=" + goodClass,
    };
    for (const QString& fragment : fragments) {
        // Each case starts from the same idle address, so the move to the fragment is a change of
        // its own whatever the case before left behind.
        shopMovesTo(shop->homeUrl() + "#idle");
        shopMovesTo(shop->homeUrl() + fragment);
        unchanged(fragment.toStdString());
    }

    // A page of another origin that moves to a well-formed replace link.
    const QByteArray page = "<html><body><p>elsewhere</p></body></html>";
    // The length is counted from the page, so its text can be changed without touching the header.
    ScriptedServer elsewhere("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
                             + QByteArray::number(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
    // Class and file are the ones accepted at the end of this test, so the refusal cannot be due
    // to the names.
    const QString foreign =
        elsewhere.serverUrl() + "shop#?type=replace&ClassID=" + goodClass + "&Sourcefiles=" + good + "&spec=0x0";
    const int seen = reported.size();
    shop->browser()->navigate(foreign);
    // Addresses of other origins are reported too, so a report shows that the page arrived, not
    // that its link was followed. The search covers the entries added since `seen`, as more may
    // come after the wanted one.
    ASSERT_TRUE(waitUntil([&] { return reported.mid(seen).contains(foreign); }, 60000));
    unchanged("another origin");
    // The same link handed over directly (a drag) is refused as well.
    EXPECT_FALSE(shop->openProductLink(foreign));
    unchanged("another origin, directly");

    // The well-formed link of the service itself is taken.
    EXPECT_TRUE(shop->openProductLink(shop->homeUrl() + "#?type=replace&ClassID=" + goodClass + "&Sourcefiles=" + good
                                      + "&spec=0x0"));
    // The counter-check: the same class and file are taken when the service's own address carries
    // them. There is no wait, so openProductLink must set the resource before it returns.
    EXPECT_EQ(QString::fromStdString(ctl()->productToPlace().fileName), good);
}

} // namespace
