// The product information dialog: pages of four with their arrows, the
// details of the current product, thumbnail clicks, the cart button, and
// the replacement of the selected models by the current product with its
// undo records.
#include "ViewFixture.h"

#include "HClickedLabel.h"
#include "Operate.h"
#include "ShowProductInfoDialog.h"

#include <OgreSceneNode.h>

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstring>

namespace zeltest {
namespace {

// Lays out nine products with pictures in a temporary folder, opens the dialog on the demo house's
// session, and compares what it shows and changes with values worked out by hand. Paging and
// detail tests feed the dialog through showProducts and then click thumbnails or arrows. The
// replacement tests instead fill the controller's productToPlace directly, choose a selection and
// look at the scene and the undo list afterwards. The product list holds pointers into the
// fixture's records, so a test that edits a record must do so before the call that reads it.
CatalogProduct product(const std::string& name, const std::string& thumbnail, float price)
{
    // The record starts zeroed and each copy stops one byte short of its field, so the last byte
    // stays a terminator and a long name is cut instead of overflowing.
    CatalogProduct p{};
    std::strncpy(p.ProductName, name.c_str(), sizeof p.ProductName - 1);
    std::strncpy(p.Thumbnail, thumbnail.c_str(), sizeof p.Thumbnail - 1);
    std::strncpy(p.pinpai, ("brand " + name).c_str(), sizeof p.pinpai - 1);
    std::strncpy(p.miancengcaizhi, "60x40", sizeof p.miancengcaizhi - 1);
    std::strncpy(p.Levl_3, "椅子", sizeof p.Levl_3 - 1);
    p.UnitPrice = price;
    p.Attribute = 1;
    return p;
}

class ProductInfo : public DemoHouseView
{
protected:
    void SetUp() override
    {
        DemoHouseView::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so it has to be asked
        // for here before the session is used.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(folder.isValid());
        QDir().mkpath(folder.path() + "/Cat_list/ScalePic");
        // Number i fixes name, colour and price together: product 2 has p2.png in colour (40, 0,
        // 215) and costs 200. PNG keeps colours exactly, so tests can compare single pixels.
        for (int i = 1; i <= 9; ++i) {
            QImage picture(60, 30, QImage::Format_RGB32);
            picture.fill(QColor(20 * i, 0, 255 - 20 * i));
            const QString name = QString("p%1.png").arg(i);
            ASSERT_TRUE(picture.save(folder.path() + "/Cat_list/ScalePic/" + name));
            records.push_back(product("product " + std::to_string(i), name.toStdString(), 100.0f * i));
        }
        // Pointers are taken only once all nine records are in, because push_back may move the
        // vector's storage and leave earlier pointers dangling.
        for (CatalogProduct& p : records)
            list.push_back(&p);
        dialog = std::make_unique<Zel::ShowProductInfoDialog>(*session, folder.path());
        dialog->show();
    }
    void TearDown() override
    {
        // The dialog was built on the session, so it is destroyed before the base fixture's
        // teardown runs.
        dialog.reset();
        DemoHouseView::TearDown();
    }

    // Tool tips of the visible thumbnails, in strip order.
    QStringList strip() const
    {
        // isVisibleTo asks whether the label would show if the dialog did, so the answer does not
        // depend on the window really being on screen. Hidden thumbnails are skipped without
        // leaving a gap.
        QStringList names;
        for (int i = 0; i < 4; ++i)
            if (dialog->thumbnail(i)->isVisibleTo(dialog.get()))
                names << dialog->thumbnail(i)->toolTip();
        return names;
    }
    // Spells the names as SetUp does, both ends included: names(5, 8) gives "product 5" to
    // "product 8".
    QStringList names(int first, int last) const
    {
        QStringList n;
        for (int i = first; i <= last; ++i)
            n << QString("product %1").arg(i);
        return n;
    }
    bool left() const { return dialog->leftButton()->isVisibleTo(dialog.get()); }
    bool right() const { return dialog->rightButton()->isVisibleTo(dialog.get()); }

    QTemporaryDir folder;
    // Owns the products that list points to; it must not grow after SetUp.
    std::vector<CatalogProduct> records;
    std::vector<CatalogProduct*> list;
    std::unique_ptr<Zel::ShowProductInfoDialog> dialog;
};

TEST_F(ProductInfo, NineProductsArePagedFourFourAndOneWithTheirArrows)
{
    EXPECT_EQ(dialog->size(), QSize(581, 417));
    struct Page {
        int page;
        QStringList shown;
        bool left, right;
    };
    // Page n starts at index 4 * n, so page 2 starts at index 8 and has only the ninth product
    // left.
    const Page pages[] = {
        {0, names(1, 4), false, true},
        {1, names(5, 8), true, true},
        {2, names(9, 9), true, false},
    };
    for (const Page& p : pages) {
        SCOPED_TRACE(p.page);
        ASSERT_TRUE(dialog->showProducts(list, p.page));
        EXPECT_EQ(strip(), p.shown);
        EXPECT_EQ(left(), p.left);
        EXPECT_EQ(right(), p.right);
        // Showing a page also makes its first product the current one and moves the frame to the
        // first thumbnail.
        EXPECT_EQ(dialog->currentProduct(), list[static_cast<std::size_t>(p.page * 4)]);
        EXPECT_EQ(dialog->selectedThumbnail(), dialog->thumbnail(0));
        EXPECT_EQ(dialog->thumbnail(0)->frameShape(), QFrame::StyledPanel);
        EXPECT_EQ(dialog->thumbnail(1)->frameShape(), QFrame::NoFrame);
    }
    // The arrows page through the same list.
    dialog->leftClick();
    // The loop left the dialog on page 2, so one step left is page 1 and the step right returns to
    // page 2.
    EXPECT_EQ(strip(), names(5, 8));
    dialog->rightClick();
    EXPECT_EQ(strip(), names(9, 9));
    // Beyond the list nothing changes.
    EXPECT_FALSE(dialog->showProducts(list, 3));
    // Page 3 would start at index 12 of nine products. The refusal must leave both the strip and
    // the page number as they were.
    EXPECT_EQ(strip(), names(9, 9));
    EXPECT_EQ(dialog->page(), 2);
    EXPECT_FALSE(dialog->showProducts({}, 0));
}

TEST_F(ProductInfo, AListOfEightOnPageTwoShowsTheFirstFourAgainAndFourOnPageTwoIsRefused)
{
    std::vector<CatalogProduct*> eight(list.begin(), list.begin() + 8);
    // Page 2 starts at index 8, exactly the length of this list, and is accepted with the first
    // four shown. For the list of four below, the same start lies past the end and is refused.
    ASSERT_TRUE(dialog->showProducts(eight, 2));
    EXPECT_EQ(strip(), names(1, 4));
    EXPECT_TRUE(left());
    EXPECT_FALSE(right());
    std::vector<CatalogProduct*> four(list.begin(), list.begin() + 4);
    ASSERT_TRUE(dialog->showProducts(four, 0));
    EXPECT_EQ(strip(), names(1, 4));
    EXPECT_FALSE(left());
    EXPECT_FALSE(right());
    EXPECT_FALSE(dialog->showProducts(four, 2));
}

TEST_F(ProductInfo, TheDetailsAndPicturesOfTheCurrentProductAreShown)
{
    // Changing the records is enough, since list points at them; it has to happen before
    // showProducts. The two prices cover a whole amount, shown without decimals, and a broken one.
    records[1].UnitPrice = 2999.0f;
    records[2].UnitPrice = 12.5f;
    ASSERT_TRUE(dialog->showProducts(list, 0));
    EXPECT_EQ(dialog->nameLabel()->text(), "product 1");
    EXPECT_EQ(dialog->brandLabel()->text(), "brand product 1");
    EXPECT_EQ(dialog->priceLabel()->text(), QString::fromUtf8("￥100"));
    EXPECT_EQ(dialog->sizeLabel()->text(), "60x40");
    EXPECT_EQ(dialog->typeLabel()->text(), QString::fromUtf8("椅子"));
    ASSERT_NE(dialog->bigPicture()->pixmap(), nullptr);
    EXPECT_EQ(dialog->bigPicture()->pixmap()->size(), QSize(60, 30));
    // The first picture was filled with (20 * 1, 0, 255 - 20 * 1), which proves that the right
    // file was loaded.
    EXPECT_EQ(dialog->bigPicture()->pixmap()->toImage().pixelColor(5, 5), QColor(20, 0, 235));
    // Thumbnails are scaled into their 48 x 39 place keeping the aspect.
    ASSERT_NE(dialog->thumbnail(1)->pixmap(), nullptr);
    // The 60 x 30 picture is limited by its width: 48 / 60 = 0.8, and 30 * 0.8 = 24, well within
    // the height of 39.
    EXPECT_EQ(dialog->thumbnail(1)->pixmap()->size(), QSize(48, 24));

    // A quantity is typed first so that the click can be seen to clear it: it belonged to the
    // previous product.
    dialog->quantityField()->setText("3");
    dialog->labelClick(dialog->thumbnail(1));
    EXPECT_EQ(dialog->currentProduct(), list[1]);
    EXPECT_EQ(dialog->priceLabel()->text(), QString::fromUtf8("￥2999"));
    EXPECT_TRUE(dialog->quantityField()->text().isEmpty());
    EXPECT_EQ(dialog->selectedThumbnail(), dialog->thumbnail(1));
    EXPECT_EQ(dialog->thumbnail(1)->frameShape(), QFrame::StyledPanel);
    EXPECT_EQ(dialog->thumbnail(0)->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(dialog->bigPicture()->pixmap()->toImage().pixelColor(5, 5), QColor(40, 0, 215));
    dialog->labelClick(dialog->thumbnail(2));
    EXPECT_EQ(dialog->priceLabel()->text(), QString::fromUtf8("￥12.5"));
}

TEST_F(ProductInfo, AThumbnailSharingItsNameWithAnEarlierProductSelectsTheEarlierOne)
{
    // Both names have nine characters, so the copy replaces "product 4" completely.
    std::strncpy(records[3].ProductName, "product 2", sizeof records[3].ProductName - 1);
    ASSERT_TRUE(dialog->showProducts(list, 0));
    dialog->labelClick(dialog->thumbnail(3));
    // The fourth thumbnail was clicked, yet the second product becomes current: the click is
    // resolved by name and the first match wins.
    EXPECT_EQ(dialog->currentProduct(), list[1]);
}

TEST_F(ProductInfo, TheCartButtonWithAnEmptyQuantityShowsNoMessage)
{
    ASSERT_TRUE(dialog->showProducts(list, 0));
    dialog->quantityField()->clear();
    bool boxShown = false;
    // The timer can fire only in an event loop. If PushShopCar opened a modal box, the box's own
    // loop would run this, note the box and close it, so the test could not hang.
    QTimer::singleShot(0, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            boxShown = true;
            box->close();
        }
    });
    dialog->PushShopCar();
    // Without a box the timer is still pending. It is run here, while the local flag it refers to
    // exists.
    QCoreApplication::processEvents();
    EXPECT_FALSE(boxShown);
}

// Replacing: each replaced model leaves with an "op_group" removal record
// and the product is dropped in its place with a record of its own, all of
// them one undo step; the download box stays; one undo brings the models
// back.
TEST_F(ProductInfo, ReplacingSelectedModelsPutsTheProductInTheirPlaceWithUndoRecords)
{
    Ogre::SceneManager* scene = engine->getOgreSceneManager();
    ZelCore::OperateObject& ctl = *session->controller();
    ASSERT_TRUE(scene->hasEntity("20001_2"));
    ASSERT_TRUE(scene->hasEntity("20003_2"));
    ASSERT_TRUE(ctl.objects().add("waiting_box", "DownLoadBox.mesh", Ogre::Quaternion::IDENTITY,
                                  Ogre::Vector3::UNIT_SCALE, Ogre::Vector3(0, 0, 0)));
    // World positions and the sofa's turn are read now, because the entities are gone after the
    // replacement.
    const Ogre::Vector3 tablePosition = scene->getEntity("20001_2")->getParentSceneNode()->_getDerivedPosition();
    const Ogre::Vector3 sofaPosition = scene->getEntity("20003_2")->getParentSceneNode()->_getDerivedPosition();
    const Ogre::Quaternion sofaTurn = scene->getEntity("20003_2")->getParentSceneNode()->_getDerivedOrientation();
    // The placeholder stands between the two models, so skipping it must not keep the sofa after
    // it from being replaced.
    ctl.selectObjects({"20001_2", "waiting_box", "20003_2"});
    ASSERT_EQ(ctl.getAllSelVector().size(), 3u);

    // The current product: the demo bookshelf, on disk.
    ctl.productToPlace().kind = DATA_MODEL;
    ctl.productToPlace().fileName = "20006.zip";
    ctl.productToPlace().folder = "Module/Mesh/";
    ctl.productToPlace().number = "20006";
    ctl.productToPlace().local = false;
    const std::size_t recordsBefore = ctl.undoList().records().size();
    dialog->replaceProduct();

    EXPECT_FALSE(scene->hasEntity("20001_2"));
    EXPECT_FALSE(scene->hasEntity("20003_2"));
    EXPECT_TRUE(scene->hasEntity("waiting_box")) << "a download placeholder is skipped";
    std::vector<Ogre::Vector3> shelves;
    Ogre::SceneManager::MovableObjectIterator it = scene->getMovableObjectIterator("Entity");
    // Names are kept instead of pointers, since the shelves are looked up again after the undo has
    // removed them.
    std::vector<std::string> shelfNames;
    while (it.hasMoreElements()) {
        Ogre::MovableObject* object = it.getNext();
        // rfind with position 0 tests for the prefix only. The house's own bookshelf, 20006_2, is
        // left out, so just the two new ones count.
        if (object->getName().rfind("20006_", 0) == 0 && object->getName() != "20006_2")
            shelfNames.push_back(object->getName());
    }
    ASSERT_EQ(shelfNames.size(), 2u);
    bool atTable = false, atSofa = false;
    for (const std::string& name : shelfNames) {
        Ogre::SceneNode* node = scene->getEntity(name)->getParentSceneNode();
        const Ogre::Vector3 p = node->_getDerivedPosition();
        // The order in which the scene lists the shelves is not relied on; each shelf may match
        // either place.
        atTable = atTable || p.positionEquals(tablePosition, 1e-3f);
        if (p.positionEquals(sofaPosition, 1e-3f)) {
            atSofa = true;
            EXPECT_TRUE(node->_getDerivedOrientation().equals(sofaTurn, Ogre::Degree(0.1f)));
        }
    }
    EXPECT_TRUE(atTable);
    EXPECT_TRUE(atSofa);

    // One step; two parts per replaced model: its removal ("op_group") and
    // the drop.
    const auto& operations = ctl.undoList().records();
    ASSERT_EQ(operations.size(), recordsBefore + 1);
    const auto* step = dynamic_cast<const OperateCompound*>(operations.back().get());
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->purpose, OperateCompound::Purpose::Replace);
    // Two replaced models with two parts each make four; the placeholder adds none.
    ASSERT_EQ(step->parts.size(), 4u);
    auto record = step->parts.begin();
    // The parts alternate: removal, drop, removal, drop. Each removal directly precedes the drop
    // that fills its place.
    for (int i = 0; i < 2; ++i) {
        const auto* removal = dynamic_cast<const OperateEntities*>(record->get());
        ASSERT_NE(removal, nullptr);
        EXPECT_EQ(removal->name, OPERATE_GROUP_NAME);
        EXPECT_TRUE(removal->removed);
        ++record;
        const auto* drop = dynamic_cast<const OperateEntities*>(record->get());
        ASSERT_NE(drop, nullptr);
        EXPECT_FALSE(drop->removed);
        ++record;
    }

    // One undo gives both models back where they stood, and the shelves go.
    ctl.undoList().undo();
    for (const std::string& name : shelfNames)
        EXPECT_FALSE(scene->hasEntity(name)) << name;
    // Asserted before the lookup because getEntity throws for a name the scene does not have.
    ASSERT_TRUE(scene->hasEntity("20001_2"));
    EXPECT_TRUE(scene->getEntity("20001_2")->getParentSceneNode()->_getDerivedPosition().positionEquals(tablePosition,
                                                                                                      1e-3f));
    ASSERT_TRUE(scene->hasEntity("20003_2"));
    EXPECT_TRUE(scene->getEntity("20003_2")->getParentSceneNode()->_getDerivedPosition().positionEquals(sofaPosition,
                                                                                                      1e-3f));
}

// 替换 with nothing selected says so and changes nothing.
TEST_F(ProductInfo, ReplacingWithNothingSelectedSaysSo)
{
    ASSERT_TRUE(dialog->showProducts(list, 0));
    ZelCore::OperateObject& ctl = *session->controller();
    // The product set below is a complete model, so the empty selection is the only ground for
    // refusing.
    ctl.selection().clear();
    ctl.productToPlace().kind = DATA_MODEL;
    ctl.productToPlace().fileName = "20006.zip";
    ctl.productToPlace().folder = "Module/Mesh/";
    ctl.productToPlace().number = "20006";
    const std::size_t recordsBefore = ctl.undoList().records().size();
    const std::size_t entitiesBefore = engine->getOgreSceneManager()->getMovableObjects("Entity").size();
    QStringList boxes;
    QTimer poll;
    poll.setInterval(10);
    // A repeating timer keeps looking until the box is up, and also works inside the box's modal
    // loop while click() has not returned. Each text is collected, so the comparison below also
    // fails on a second box.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes << box->text();
            box->close();
        }
    });
    poll.start();
    dialog->buyButton()->click();
    poll.stop();
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("请先在场景中选中要替换的模型，再点替换。")});
    EXPECT_EQ(ctl.undoList().records().size(), recordsBefore);
    EXPECT_EQ(engine->getOgreSceneManager()->getMovableObjects("Entity").size(), entitiesBefore);
}

TEST_F(ProductInfo, ReplacingWithACurrentProductThatIsNoModelDoesNothing)
{
    Ogre::SceneManager* scene = engine->getOgreSceneManager();
    ZelCore::OperateObject& ctl = *session->controller();
    ctl.selectObjects({"20001_2"});
    // A model is selected this time, so only the product's kind stands in the way. The model must
    // not be removed before that kind is checked.
    ctl.productToPlace().kind = DATA_PICTURE;
    ctl.productToPlace().fileName = "DemoOakFloor.jpg";
    const std::size_t recordsBefore = ctl.undoList().records().size();
    dialog->replaceProduct();
    EXPECT_TRUE(scene->hasEntity("20001_2"));
    EXPECT_EQ(ctl.undoList().records().size(), recordsBefore);
}

} // namespace
} // namespace zeltest
