// Edits of a light through the light list's property set and its command
// rows: the cases of the panel as one table, one undo record per accepted
// edit with the full state restored by Ctrl+Z, and the rendered room
// following a light switched off.
#include "LightListFixture.h"

#include <OgreEntity.h>
#include <OgreRenderWindow.h>

#include <functional>

namespace zeltest {
namespace {

// Text colours of a light's row in the tree: green while the light is on, red while it is off.
const QColor kGreen(0, 255, 0);
const QColor kRed(255, 0, 0);

// One named case of the table. The body gets the fixture by reference and lives outside any test
// class, so it reaches only the public members of LightListPanel. Each case runs as its own test
// on a newly set up fixture with the house just opened, so no case sees another's edits.
struct LightCase {
    const char* name;
    std::function<void(LightListPanel&)> run;
};

// googletest finds this through the parameter's namespace and prints the case by name in its
// reports; without it the struct would be printed as raw bytes.
std::ostream& operator<<(std::ostream& out, const LightCase& c)
{
    return out << c.name;
}

// An ASSERT inside a lambda returns from that lambda only, which is enough here because the test
// body does nothing after the call.
const LightCase kCases[] = {
    {"RangeTenGivesItsAttenuation",
     [](LightListPanel& t) {
         t.showLight("light_2");
         const std::size_t records = t.recordCount();
         // The attenuation is derived from the range r: constant 1, linear 4.5 / r, quadratic 75 /
         // r². For 10 that gives 0.45 and 75 / 100 = 0.75.
         t.setRow("LightRange")->setValue(10.0);
         Ogre::Light* l = t.light("light_2");
         EXPECT_FLOAT_EQ(l->getAttenuationRange(), 10.0f);
         EXPECT_FLOAT_EQ(l->getAttenuationConstant(), 1.0f);
         EXPECT_FLOAT_EQ(l->getAttenuationLinear(), 0.45f);
         EXPECT_FLOAT_EQ(l->getAttenuationQuadric(), 0.75f);
         EXPECT_EQ(t.recordCount(), records + 1);
     }},
    {"RangeZeroIsRefusedAndTheRowKeepsItsValue",
     [](LightListPanel& t) {
         t.showLight("light_2");
         const OSM_Light_Info before = t.stateOf("light_2");
         const std::size_t records = t.recordCount();
         // The record under the cursor is compared as well as the count, because a count alone
         // would not notice one record taking another's place.
         const Operate* last = t.lastRecord();
         // Zero would be the divisor in both attenuation terms, so the edit must leave the light,
         // the row's value and the undo list as they were.
         t.setRow("LightRange")->setValue(0.0);
         expectSameLight(t.stateOf("light_2"), before);
         EXPECT_DOUBLE_EQ(t.setRow("LightRange")->value().toDouble(), before.range);
         EXPECT_EQ(t.recordCount(), records);
         EXPECT_EQ(t.lastRecord(), last);
         // A negative range divides no better.
         t.setRow("LightRange")->setValue(-4.0);
         expectSameLight(t.stateOf("light_2"), before);
         EXPECT_EQ(t.recordCount(), records);
     }},
    {"SpotlightTypeDisablesTheShadowAndOnOffRows",
     [](LightListPanel& t) {
         t.showLight("light_2");
         // Both rows start enabled, so finding them disabled later can only come from the change
         // of type.
         EXPECT_TRUE(t.setRow("castshadow")->isEnabled());
         EXPECT_TRUE(t.setRow("onoff")->isEnabled());
         const std::size_t records = t.recordCount();
         // The row's value 2 stands for Ogre's LT_SPOTLIGHT, as the check on the light below
         // confirms.
         t.setRow("LightType")->setValue(2);
         t.settle();
         EXPECT_EQ(t.light("light_2")->getType(), Ogre::Light::LT_SPOTLIGHT);
         // The rows are looked up again by key after the rebuild; a property pointer taken before
         // it may no longer belong to the set.
         ASSERT_NE(t.setRow("castshadow"), nullptr);
         EXPECT_EQ(t.setRow("LightType")->value().toInt(), 2);
         EXPECT_FALSE(t.setRow("castshadow")->isEnabled());
         EXPECT_FALSE(t.setRow("onoff")->isEnabled());
         EXPECT_EQ(t.recordCount(), records + 1);
     }},
    {"AShadowCastingLightOffIsBoldRedAndOnAgainBoldGreen",
     [](LightListPanel& t) {
         t.showLight("light_2");
         // light_2 casts shadows, so its row is bold (weight 75) whether it is on or off;
         // switching it changes only the colour.
         t.setRow("onoff")->setValue(false);
         EXPECT_FALSE(t.light("light_2")->getVisible());
         EXPECT_EQ(t.row("light_2")->font(0).weight(), 75);
         EXPECT_EQ(t.row("light_2")->foreground(0).color(), kRed);
         t.setRow("onoff")->setValue(true);
         EXPECT_TRUE(t.light("light_2")->getVisible());
         EXPECT_EQ(t.row("light_2")->font(0).weight(), 75);
         EXPECT_EQ(t.row("light_2")->foreground(0).color(), kGreen);
     }},
    {"ShadowsSwitchedOffMakeTheRowPlain",
     [](LightListPanel& t) {
         t.showLight("light_2");
         // Weight 50 is Qt's normal font weight. The light itself stays on, so the row stays
         // green.
         t.setRow("castshadow")->setValue(false);
         EXPECT_FALSE(t.light("light_2")->getCastShadows());
         EXPECT_EQ(t.row("light_2")->font(0).weight(), 50);
         EXPECT_EQ(t.row("light_2")->foreground(0).color(), kGreen);
     }},
    {"EditingTheNameRowChangesNothing",
     [](LightListPanel& t) {
         t.showLight("light_3");
         const std::size_t records = t.recordCount();
         QtVariantProperty* name = t.properties->propertyOfKey(QStringLiteral("名称"));
         ASSERT_NE(name, nullptr);
         // Lights are found by name in the scene, the records and the tree. The typed name must
         // reach none of them and must leave no undo record.
         name->setValue(QStringLiteral("lamp"));
         EXPECT_NE(t.light("light_3"), nullptr);
         EXPECT_EQ(t.light("lamp"), nullptr);
         EXPECT_EQ(t.recordCount(), records);
         EXPECT_EQ(t.rowNames().last(), QStringLiteral("light_3"));
     }},
    {"DeletingTheLastLightSwitchesTheMainLightBackOn",
     [](LightListPanel& t) {
         Ogre::Light* main = t.light(ZelCore::kMainLightName);
         ASSERT_NE(main, nullptr);
         // Hidden by hand first, so that a visible main light at the end can only be the work of
         // the deletions.
         main->setVisible(false);
         t.click(t.row("light_2"));
         t.lights->delLight();
         EXPECT_FALSE(main->getVisible()) << "one light record is left";
         // The first deletion left one record and the main light stayed off; only this one empties
         // the records and brings it back. The row is looked up afresh because the tree has
         // changed.
         t.click(t.row("light_3"));
         t.lights->delLight();
         EXPECT_TRUE(t.lightRecords().empty());
         EXPECT_TRUE(main->getVisible());
         EXPECT_EQ(t.rowNames(), (QStringList{"灯光(显示/隐藏)", "灯光(开/关)"}));
     }},
    {"TheOnOffRowTwiceRestoresEveryLight",
     [](LightListPanel& t) {
         // Starts from a mixed state, light_2 on and light_3 off, to show that the row inverts
         // each light instead of setting all of them alike. The light is switched directly in the
         // scene, so its row has to be restyled by hand on the next line.
         t.light("light_3")->setVisible(false);
         t.lights->updateLightItem(QStringLiteral("light_3"), false, false);
         // Child 1 is the on/off command row. The first double-click gives light_2 off and light_3
         // on, the second returns to the starting mix, and the row does not stay selected.
         t.doubleClick(t.top()->child(1));
         EXPECT_FALSE(t.light("light_2")->getVisible());
         EXPECT_TRUE(t.light("light_3")->getVisible());
         EXPECT_EQ(t.row("light_2")->foreground(0).color(), kRed);
         EXPECT_EQ(t.row("light_3")->foreground(0).color(), kGreen);
         EXPECT_TRUE(t.lights->tree()->selectedItems().isEmpty());
         t.doubleClick(t.top()->child(1));
         EXPECT_TRUE(t.light("light_2")->getVisible());
         EXPECT_FALSE(t.light("light_3")->getVisible());
         EXPECT_EQ(t.row("light_2")->foreground(0).color(), kGreen);
         EXPECT_EQ(t.row("light_3")->foreground(0).color(), kRed);
     }},
    {"DeleteWithNothingSelectedDeletesNothingButEmptiesTheSet",
     [](LightListPanel& t) {
         t.showLight("light_3");
         // Leaves the property set showing light_3 while no row is selected, so the key has a set
         // to empty but no light to delete.
         t.lights->tree()->clearSelection();
         const std::size_t records = t.recordCount();
         t.pressDeleteOnTree();
         EXPECT_EQ(t.rowNames(), (QStringList{"灯光(显示/隐藏)", "灯光(开/关)", "light_2", "light_3"}));
         EXPECT_EQ(t.lightRecords(), (std::vector<std::string>{"light_2", "light_3"}));
         EXPECT_EQ(t.recordCount(), records);
         EXPECT_EQ(t.setRow("LightRange"), nullptr);
         EXPECT_TRUE(t.lights->lightPropertyManager()->properties().isEmpty());
     }},
};

// Adds the table's parameter to the light list fixture, whose SetUp still runs before every case.
class LightCaseTable : public LightListPanel, public ::testing::WithParamInterface<LightCase>
{
};

TEST_P(LightCaseTable, Case)
{
    GetParam().run(*this);
}

// Names each test after its case, as in LightList/LightCaseTable.Case/RangeTenGivesItsAttenuation.
// The names must therefore be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(LightList, LightCaseTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LightCase>& info) { return std::string(info.param.name); });

TEST_F(LightListPanel, EachAcceptedEditIsOneRecordAndCtrlZRestoresTheFullState)
{
    showLight("light_2");
    const OSM_Light_Info original = stateOf("light_2");
    struct Edit {
        const char* key;
        QVariant value;
    };
    // Each value has to differ from what the light holds at that point: setting a property to its
    // present value reports no change, and the check for one more record would fail.
    const Edit edits[] = {
        {"LightRange", 7.5},
        {"lightdiffuse", QColor(200, 40, 10)},
        {"lightspec", QColor(0, 0, 255)},
        {"castshadow", false},
        {"onoff", false},
        {"InnerAngle", 20},
        {"OuterAngle", 50},
    };
    // Entry 0 is the original and entry i the state after edit i, so seven edits give eight
    // states.
    std::vector<OSM_Light_Info> states{original};
    for (const Edit& e : edits) {
        const std::size_t records = recordCount();
        setRow(e.key)->setValue(e.value);
        EXPECT_EQ(recordCount(), records + 1) << e.key;
        // The cast yields null for any other kind of record, so this also proves that the edit was
        // recorded as a light edit.
        const auto* record = dynamic_cast<const OperateLight*>(lastRecord());
        ASSERT_NE(record, nullptr) << e.key;
        EXPECT_EQ(record->name, "light_2");
        // Each record must begin where the previous edit ended; a gap between them would make a
        // chain of undos land on the wrong state.
        expectSameLight(record->before, states.back());
        expectSameLight(record->after, stateOf("light_2"));
        states.push_back(stateOf("light_2"));
    }
    // The edits did what their rows say.
    Ogre::Light* l = light("light_2");
    EXPECT_FLOAT_EQ(l->getAttenuationRange(), 7.5f);
    // With a range of 7.5 the linear term is 0.6 and the quadratic 75 / 56.25, about 1.333.
    EXPECT_FLOAT_EQ(l->getAttenuationLinear(), float(4.5 / 7.5));
    EXPECT_FLOAT_EQ(l->getAttenuationQuadric(), float(75.0 / (7.5 * 7.5)));
    EXPECT_NEAR(l->getDiffuseColour().r, 200 / 255.0f, 1e-4);
    EXPECT_NEAR(l->getDiffuseColour().g, 40 / 255.0f, 1e-4);
    EXPECT_EQ(l->getSpecularColour(), Ogre::ColourValue(0, 0, 1));
    EXPECT_FALSE(l->getCastShadows());
    EXPECT_FALSE(l->getVisible());
    // The rows hold degrees while Ogre keeps radians, hence the tolerance.
    EXPECT_NEAR(l->getSpotlightInnerAngle().valueDegrees(), 20.0f, 1e-3);
    EXPECT_NEAR(l->getSpotlightOuterAngle().valueDegrees(), 50.0f, 1e-3);

    // Ctrl+Z once per edit walks back through every state to the original.
    for (std::size_t i = states.size() - 1; i > 0; --i) {
        // The first undo takes back edit 7 and must give entry 6; the last one gives entry 0.
        pressAndRelease(Qt::Key_Z, Qt::ControlModifier);
        expectSameLight(stateOf("light_2"), states[i - 1]);
    }
    expectSameLight(stateOf("light_2"), original);
}

TEST_F(LightListPanel, ALightSwitchedOffDarkensTheRoomAndUndoBringsItBack)
{
    // Taken before any edit, as the reference for both later pictures.
    const QImage lit = grab(4);
    saveToGallery(lit, "lightlist_ceiling_on");
    showLight("light_2");
    setRow("onoff")->setValue(false);
    const QImage dark = grab(4);
    saveToGallery(dark, "lightlist_ceiling_off");
    const QRect whole(0, 0, lit.width(), lit.height());
    const double on = meanLuma(lit, whole);
    const double off = meanLuma(dark, whole);
    // Mean brightness over the whole picture must fall by more than 4, so a tiny rendering
    // difference does not count as darkening.
    EXPECT_LT(off, on - 4.0) << "lit " << on << ", switched off " << off;
    pressAndRelease(Qt::Key_Z, Qt::ControlModifier);
    const QImage back = grab(4);
    // The tolerance of 1 is tighter than the drop of 4 required above, so a light that stayed off
    // cannot pass here.
    EXPECT_NEAR(meanLuma(back, whole), on, 1.0);
}

} // namespace
} // namespace zeltest
