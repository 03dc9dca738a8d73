// The product detail page: the product list it asks for (the package and
// the pictures of the picked part), the page of the selected model on the
// real stand-in, nothing for a request without an object of the scene, its
// replace links going through the shop, and Escape leaving it open.
#include "WebShopFixture.h"

#include "ProductDetailWebView.h"

#include <OgreManualObject.h>
#include <OgreMaterialManager.h>
#include <OgreRoot.h>
#include <OgrePass.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>

#include <QTest>

namespace {

using zeltest::runScript;

// Opens the product detail page beside the running shop and follows it from the product list it
// builds, through the address it loads, to the replacement a link on it causes in the scene. The
// list is first checked on small meshes and materials built by hand; the page tests then use
// products of the demo house and compare with what the service's catalogue says. Page loads are
// asynchronous, so tests wait for the address to appear in detailReported before running a script
// in the page. That list is kept apart from the shop's own reported.
class ProductDetailTest : public zeltest::WebShopView {
protected:
    void SetUp() override
    {
        WebShopView::SetUp();
        // A fatal failure in the base SetUp only returns from that function. Without this check
        // the next line would dereference a shop that may not have been created.
        if (HasFatalFailure())
            return;
        detail = std::make_unique<Zel::ProductDetailWebView>(*shop, account, *session);
        QObject::connect(detail->browser(), &Zel::CMyWebBrowser::documentComplete,
                         [this](const QString& url) { detailReported.append(url); });
    }
    void TearDown() override
    {
        // The detail view was built on references to the shop, the account and the session. It has
        // to go first, because the base TearDown destroys the shop.
        detail.reset();
        WebShopView::TearDown();
    }

    // A material whose passes show the given textures (a pass per list).
    std::string material(const std::string& name, const std::vector<std::vector<std::string>>& passes)
    {
        Ogre::MaterialPtr m = Ogre::MaterialManager::getSingleton().create(name, Ogre::RGN_DEFAULT);
        Ogre::Technique* technique = m->getTechnique(0);
        for (std::size_t p = 0; p < passes.size(); ++p) {
            // A newly created material already has one technique with one pass, so the first list
            // fills that pass and only further lists add one. An empty first list leaves a pass
            // without a texture.
            Ogre::Pass* pass = p == 0 ? technique->getPass(0) : technique->createPass();
            for (const std::string& texture : passes[p]) {
                // The same name can occur twice, as "wood.jpg" does below, and creating an
                // existing texture again would throw. The textures are made by hand at 2 by 2
                // pixels, so no image files are needed.
                if (!Ogre::TextureManager::getSingleton().resourceExists(texture, Ogre::RGN_DEFAULT))
                    Ogre::TextureManager::getSingleton().createManual(texture, Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, 2, 2,
                                                                      0, Ogre::PF_BYTE_RGB);
                pass->createTextureUnitState(texture);
            }
        }
        m->load();
        return name;
    }

    // An entity of mesh `meshName` with one part per material.
    Ogre::Entity* entityOf(const std::string& meshName, const std::vector<std::string>& materials)
    {
        Ogre::ManualObject* manual = scene()->createManualObject();
        // Each begin/end pair becomes one part of the mesh, in order, so the part's index equals
        // the material's index in the list. Triangle i starts at x = i and reaches to i + 1, which
        // keeps the parts side by side.
        for (std::size_t i = 0; i < materials.size(); ++i) {
            manual->begin(materials[i], Ogre::RenderOperation::OT_TRIANGLE_LIST);
            const float x = static_cast<float>(i);
            manual->position(x, 0, 0);
            manual->position(x + 1, 0, 0);
            manual->position(x, 1, 0);
            manual->end();
        }
        // The conversion copies the geometry into a mesh of its own, so the manual object can be
        // destroyed before the entity is created from the mesh's name.
        manual->convertToMesh(meshName);
        scene()->destroyManualObject(manual);
        return scene()->createEntity(meshName);
    }

    std::unique_ptr<Zel::ProductDetailWebView> detail;
    QStringList detailReported;
};

TEST_F(ProductDetailTest, TheListHoldsThePackageAndThePicturesOfThePickedPartOnce)
{
    const std::string base = material("detail_base", {{"base.jpg"}});
    const std::string wood = material("detail_wood", {{"wood.jpg", "wood.jpg", "normal.png"}, {"WOOD2.JPG", "od.jpg"}});
    const std::string plain = material("detail_plain", {{}});
    Ogre::Entity* sofa = entityOf("sofa01.mesh", {base, wood, plain});
    Ogre::Entity* bare = entityOf("bare.part.mesh", {plain, wood});

    // For part 1 the list starts with sofa01.zip, takes wood.jpg, skips its repeat, leaves out
    // normal.png, and adds WOOD2.JPG with its case kept. The base.jpg of part 0 does not appear,
    // because only the picked part's pictures count.
    const std::pair<int, const char*> sofaCases[] = {
        {1, "sofa01.zip,wood.jpg,WOOD2.JPG"}, // each name once; "od.jpg" is in the list's text already
        {0, "sofa01.zip,base.jpg"},
        {2, "sofa01.zip"},                   // a part without a texture
        {-1, "sofa01.zip"},                  // nothing picked
        {7, "sofa01.zip"},                   // no such part
    };
    for (const auto& [index, list] : sofaCases)
        EXPECT_EQ(Zel::detailProductList(*sofa, index).toStdString(), list) << index;
    // The walk stops at a first part without a texture; the name is cut at its last dot.
    EXPECT_EQ(Zel::detailProductList(*bare, 1).toStdString(), "bare.part.zip");
    scene()->destroyEntity(sofa);
    scene()->destroyEntity(bare);
}

TEST_F(ProductDetailTest, TheSelectedModelsPageOpensWithItsList)
{
    const std::vector<Ogre::Entity*> placed = products();
    ASSERT_FALSE(placed.empty());
    Ogre::Entity* entity = placed.front();
    // The catalogue lists packages, not meshes: a mesh sofa01.mesh belongs to sofa01.zip. This
    // cuts at the first dot, which agrees with the list's cut at the last one for names with a
    // single dot.
    const QString package = QString::fromStdString(entity->getMesh()->getName()).section('.', 0, 0) + ".zip";
    const QString name = service.query("SELECT name FROM products WHERE package = '" + package + "'").value(0);
    ASSERT_FALSE(name.isEmpty()) << "the demo catalogue lacks " << package.toStdString();

    detail->showProduct(entity, 0);
    EXPECT_TRUE(detail->isVisible());
    const QString list = Zel::detailProductList(*entity, 0);
    EXPECT_TRUE(list.startsWith(package)) << list.toStdString();
    EXPECT_EQ(detail->detailUrl(), service.serverUrl() + "softapp/pro/detail?UserName=demo&w=" + list);
    ASSERT_TRUE(waitUntil([&] { return detailReported.contains(detail->detailUrl()); }, 90000));
    EXPECT_EQ(runScript(detail->browser(), "document.querySelector('.detail h4').textContent").toString(), name);

    // Escape does not close the page.
    detail->activateWindow();
    // Escape normally rejects a QDialog and hides it. The window is activated first so that the
    // key arrives as it would from a user.
    QTest::keyClick(detail.get(), Qt::Key_Escape);
    EXPECT_TRUE(detail->isVisible());
    detail->closeButton()->click();
    EXPECT_FALSE(detail->isVisible());
}

TEST_F(ProductDetailTest, AUserNameWithAddressSignsReachesTheServiceWhole)
{
    const std::vector<Ogre::Entity*> placed = products();
    ASSERT_FALSE(placed.empty());
    Ogre::Entity* entity = placed.front();
    const QString package = QString::fromStdString(entity->getMesh()->getName()).section('.', 0, 0) + ".zip";
    const QString name = service.query("SELECT name FROM products WHERE package = '" + package + "'").value(0);
    ASSERT_FALSE(name.isEmpty()) << "the demo catalogue lacks " << package.toStdString();

    // The shop was already opened as "demo" in SetUp, so only the detail page is built with this
    // name.
    account.setUserName(QStringLiteral("ann#1&x"));
    detail->showProduct(entity, 0);
    // '#' must become %23 and '&' %26. Left as they are, the first would start the fragment and
    // cut off the list, and the second would end the UserName value.
    EXPECT_TRUE(detail->detailUrl().startsWith(service.serverUrl() + "softapp/pro/detail?UserName=ann%231%26x&w="))
        << detail->detailUrl().toStdString();
    ASSERT_TRUE(waitUntil([&] { return detailReported.contains(detail->detailUrl()); }, 90000));
    // If the page has no product heading the script returns the page's text instead, so a failed
    // comparison shows what the service answered.
    EXPECT_EQ(runScript(detail->browser(), "document.querySelector('.detail h4') ? document.querySelector('.detail h4').textContent : document.body.innerText").toString(), name);
    // The page's own links carry the whole name too.
    EXPECT_TRUE(runScript(detail->browser(), "Array.from(document.querySelectorAll('a.drag')).every(a => a.href.includes('UserName=ann%231%26x'))").toBool());
}

TEST_F(ProductDetailTest, WithNoObjectOfTheSceneNothingOpens)
{
    detail->showProduct(nullptr, 0);
    EXPECT_FALSE(detail->isVisible());
    // An entity that is not one of the scene's (compared by address only).
    Ogre::SceneManager* other = engine->getOgreRoot()->createSceneManager();
    // The cube is a valid entity but belongs to a second scene manager, so it passes a null check
    // and is turned away only by the comparison with the scene's own entities.
    Ogre::Entity* stranger = other->createEntity(Ogre::SceneManager::PT_CUBE);
    detail->showProduct(stranger, 0);
    EXPECT_FALSE(detail->isVisible());
    EXPECT_TRUE(detail->detailUrl().isEmpty());
    EXPECT_TRUE(detail->browser()->currentAddress().isEmpty());
    EXPECT_FALSE(Zel::isSceneEntity(scene(), stranger));
    EXPECT_TRUE(Zel::isSceneEntity(scene(), products().front()));
    // This also destroys the stranger, so it has to come after the last check that uses its
    // pointer.
    engine->getOgreRoot()->destroySceneManager(other);
}

TEST_F(ProductDetailTest, AReplaceLinkOnTheDetailPageReplacesTheSelectedModel)
{
    // A product of the demo house whose class offers another product on disk.
    Ogre::Entity* target = nullptr;
    QString replacement;
    const QStringList local = localPackages();
    for (Ogre::Entity* entity : products()) {
        const QString package = QString::fromStdString(entity->getMesh()->getName()).section('.', 0, 0) + ".zip";
        const QString cls = service.query("SELECT class_id FROM products WHERE package = '" + package + "'").value(0);
        // Only a replacement whose package is in the program's library will do. The loop does not
        // stop at a match, so the last fitting package of the class is used, for the first product
        // that has one.
        for (const QString& other : service.query("SELECT package FROM products WHERE class_id = '" + cls + "'"))
            if (!cls.isEmpty() && other != package && local.contains(other)) {
                target = entity;
                replacement = other;
            }
        if (target)
            break;
    }
    ASSERT_NE(target, nullptr) << "no product of the demo house has another of its class on disk";
    // The replacement removes the entity from the scene, so its name and position are copied now;
    // the pointer must not be used once the link is clicked.
    const std::string targetName = target->getName();
    const Ogre::Vector3 position = target->getParentSceneNode()->_getDerivedPosition();
    // The selection is set as well as the page, because the replacement acts on the selected
    // model.
    select(target);
    detail->showProduct(target, 0);
    ASSERT_TRUE(waitUntil([&] { return detailReported.contains(detail->detailUrl()); }, 90000));
    // Counted before the click, so the wait below sees only a load that the link caused and not
    // the one that opened the page.
    const int before = detailReported.size();
    ASSERT_TRUE(runScript(detail->browser(), "(function(){ const a = document.querySelector("
                                             "'.detail .product[data-file=\"" + replacement + "\"] a.replace');"
                                             " if (!a) return false; a.click(); return true; })()")
                    .toBool());
    ASSERT_TRUE(waitUntil([&] { return detailReported.size() > before; }, 60000));
    ASSERT_TRUE(waitUntil([&] { return !scene()->hasEntity(targetName); }, 60000));
    const std::string mesh = replacement.section('.', 0, 0).toStdString() + ".mesh";
    bool found = false;
    // The new entity's name is not known, so it is found by its mesh and by standing within 0.001
    // of the old position. The mesh alone would not do, since the house may already hold another
    // model of that kind.
    for (const auto& [name, m] : entityMeshes())
        if (m == mesh && scene()->getEntity(name)->getParentSceneNode()->_getDerivedPosition().positionEquals(position, 1e-3f))
            found = true;
    EXPECT_TRUE(found) << "no " << mesh << " where the replaced model stood";
}

} // namespace
