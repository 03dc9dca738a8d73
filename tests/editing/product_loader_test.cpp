// The products of a scene waiting for their files: the kind and folder each
// resource of a scene waits under, and a download that failed.
#include "editing_test_support.h"

#include "ZelSceneRecords.h"

#include <OgreSceneManager.h>

#include <cstring>

namespace {

using editing_test::EditingScene;

// Exercises the loader's bookkeeping without fetching anything. One test passes scene resources
// through `createEntityList` twice, first for models and then for pictures, and reads the
// resulting entries from `downloads()`. The other fills the queue and the replacement notes by
// hand, reports one failure and checks that everything belonging to the second download is
// untouched.
class ProductLoaderTest : public EditingScene
{
protected:
    ZelCore::ZelSingleResource* resource(const char* name, const char* path)
    {
        auto r = std::make_unique<ZelCore::ZelSingleResource>();
        // At most size - 1 characters are copied, so a long name is cut and does not run past the
        // array.
        std::strncpy(r->name, name, sizeof(r->name) - 1);
        std::strncpy(r->path, path, sizeof(r->path) - 1);
        r->entityNames = {std::string(name) + "_2"};
        resources.push_back(std::move(r));
        // The fixture keeps ownership. The pointer stays valid when the vector grows, because only
        // the smart pointers move.
        return resources.back().get();
    }
    SDownLoadedQueue entry(const std::vector<std::string>& placeholders) const
    {
        SDownLoadedQueue e;
        e.fileName = "20003.zip";
        e.kind = DATA_MODEL;
        e.entityNames = placeholders;
        // One mesh name per placeholder, as the two lists are read in parallel.
        e.meshNames.assign(placeholders.size(), "20003.mesh");
        return e;
    }
    void placeholder(const std::string& name)
    {
        ASSERT_TRUE(op()->objects().add(name, "DownLoadBox.mesh", Ogre::Quaternion::ZERO, Ogre::Vector3::UNIT_SCALE,
                                        Ogre::Vector3::ZERO));
    }

    std::vector<std::unique_ptr<ZelCore::ZelSingleResource>> resources;
};

TEST_F(ProductLoaderTest, EachMissingResourceWaitsUnderTheFolderAndKindOfItsPass)
{
    // The path "User" leads to User/UserZip or User/UserPic. Other paths, such as "sofa", do not
    // show up in the key, which starts with Module/Mesh or Module/Pic.
    struct Case {
        const char* name;
        const char* path;
        const char* key;
        DataAttribute kind;
        bool picturePass;
    } cases[] = {
        {"u1.zip", "User", "User/UserZip/u1.zip", DATA_MODEL, false},
        {"u2.jpg", "User", "User/UserPic/u2.jpg", DATA_PICTURE, true},
        {"p3.zip", "sofa", "Module/Mesh/p3.zip", DATA_MODEL, false},
        {"p4.jpg", "walls", "Module/Pic/p4.jpg", DATA_PICTURE, true},
    };
    std::vector<ZelCore::ZelSingleResource*> all;
    for (const Case& c : cases)
        all.push_back(resource(c.name, c.path));

    // The last argument picks the pass: false queues the two models and leaves the pictures out.
    ASSERT_TRUE(op()->loader().createEntityList(all, true, false));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SDownLoadedQueue* waiting = op()->downloads().find(c.key);
        if (c.picturePass) {
            EXPECT_EQ(waiting, nullptr) << "a picture waits only from the picture pass";
            continue;
        }
        ASSERT_NE(waiting, nullptr);
        EXPECT_EQ(waiting->kind, c.kind);
        EXPECT_EQ(waiting->fileName, c.name);
        EXPECT_EQ(waiting->entityNames, std::vector<std::string>{std::string(c.name) + "_2"});
    }
    // The same full list goes in again, so the models meet entries they already have.
    ASSERT_TRUE(op()->loader().createEntityList(all, true, true));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SDownLoadedQueue* waiting = op()->downloads().find(c.key);
        ASSERT_NE(waiting, nullptr);
        EXPECT_EQ(waiting->kind, c.kind);
    }
    // Four and not six: the second pass adds the two pictures without doubling the models.
    EXPECT_EQ(op()->downloads().entries().size(), 4u);
}

TEST_F(ProductLoaderTest, AFailedDownloadDropsItsEntryAndOnlyThePlaceholdersOfReplacements)
{
    placeholder("20003_2");
    placeholder("20003_3");
    placeholder("20004_2");
    // Two placeholders share this entry, but only 20003_2 is noted as a replacement below, which
    // separates the two outcomes.
    op()->downloads().add("Module/Mesh/20003.zip", entry({"20003_2", "20003_3"}));
    SDownLoadedQueue other = entry({"20004_2"});
    other.fileName = "20004.zip";
    op()->downloads().add("Module/Mesh/20004.zip", other);
    op()->downloads().rememberReplacement("20003_2", "old_sofa");
    op()->downloads().rememberReplacement("20004_2", "old_chair");
    // The running download is noted by file name, while the queue is keyed by the full library
    // path.
    op()->downloads().setDowningName("20003.zip");
    op()->downloads().setDownloading(true);

    op()->loader().downloadFailed("Module/Mesh/20003.zip");
    EXPECT_EQ(op()->downloads().find("Module/Mesh/20003.zip"), nullptr);
    EXPECT_FALSE(scene()->hasSceneNode("20003_2")) << "a replacement's placeholder goes";
    EXPECT_TRUE(scene()->hasEntity("20003_3")) << "a plain placeholder stays";
    // An empty string is the answer for a placeholder with no replacement noted.
    EXPECT_EQ(op()->downloads().takeReplacement("20003_2"), "") << "the replacement is forgotten";
    EXPECT_TRUE(op()->downloads().downingName().empty());
    EXPECT_FALSE(op()->downloads().downloading());

    // The other download still waits, its replacement with it.
    EXPECT_NE(op()->downloads().find("Module/Mesh/20004.zip"), nullptr);
    EXPECT_TRUE(scene()->hasEntity("20004_2"));
    EXPECT_EQ(op()->downloads().takeReplacement("20004_2"), "old_chair");
    EXPECT_TRUE(op()->undoList().records().empty()) << "a failed download is no undo step";
}

} // namespace
