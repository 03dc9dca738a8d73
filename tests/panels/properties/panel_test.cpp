// The property panel itself: page types and the read-only rule, clearing,
// the product label.
#include "PropertiesFixture.h"

#include "PClickedLabel.h"

#include <QSignalSpy>

namespace zeltest {
namespace {

using PanelTest = PropertiesPanel;

// Leaving the object page locks its rows without rebuilding them: the same property pointer is
// still registered, but it can no longer be edited.
TEST_F(PanelTest, NoPageAfterTheObjectPageLeavesItReadOnly)
{
    showObject("20002_2", 0);
    QtVariantProperty* name = row("ObjName");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(panel->getPageType(), Zel::PropertiesView::ObjectPage);
    EXPECT_TRUE(editable(name));
    panel->setPageType(Zel::PropertiesView::NoPage);
    EXPECT_EQ(panel->getPageType(), Zel::PropertiesView::NoPage);
    ASSERT_EQ(row("ObjName"), name) << "the rows stay on view";
    EXPECT_FALSE(editable(name));
}

// The counterpart of the test above: the same switch to NoPage leaves camera rows editable, so the
// lock depends on the page being left.
TEST_F(PanelTest, NoPageAfterTheCameraPageKeepsItEditable)
{
    panel->buildCameraPage(camera());
    QtVariantProperty* fov = row("FOV");
    ASSERT_NE(fov, nullptr);
    EXPECT_TRUE(editable(fov));
    panel->setPageType(Zel::PropertiesView::NoPage);
    EXPECT_TRUE(editable(fov));
}

TEST_F(PanelTest, AnUnknownPageTypeIsStoredAndTheNextObjectPageSwitchesBack)
{
    panel->buildCameraPage(camera());
    // setPageType() keeps a number it has no page for, and the camera rows stay as they were;
    // showing an object then sets the type itself.
    panel->setPageType(5);
    EXPECT_EQ(panel->getPageType(), 5);
    EXPECT_TRUE(editable(row("FOV"))) << "no factory changed";
    showObject("20002_2", 0);
    EXPECT_EQ(panel->getPageType(), Zel::PropertiesView::ObjectPage);
    EXPECT_TRUE(editable(row("ObjName")));
}

TEST_F(PanelTest, ClearingEmptiesTheBrowserAndForgetsEveryKey)
{
    showObject("20002_2", 0);
    QtVariantProperty* x = row("XPos");
    ASSERT_NE(x, nullptr);
    ASSERT_FALSE(panel->propertyBrowser()->topLevelItems().isEmpty());
    const std::size_t count = undoCount();
    EXPECT_TRUE(panel->clearProperties());
    EXPECT_TRUE(panel->propertyBrowser()->topLevelItems().isEmpty());
    // The lookup by key must be emptied together with the browser, or it would hand out properties
    // that are no longer shown. The pointer x is not used after the clearing for the same reason.
    EXPECT_EQ(row("XPos"), nullptr);
    EXPECT_EQ(undoCount(), count);
}

TEST_F(PanelTest, AddPropertyRegistersTheKeyAndAddsATopLevelItem)
{
    // This manager belongs to the test, not to the panel, which shows that addProperty() accepts
    // properties made elsewhere.
    QtVariantPropertyManager manager;
    QtVariantProperty* p = manager.addProperty(QVariant::Int, QStringLiteral("x"));
    QtBrowserItem* item = panel->addProperty(p, QStringLiteral("lightX"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->property(), static_cast<QtProperty*>(p));
    EXPECT_EQ(panel->propertyOfKey(QStringLiteral("lightX")), p);
    panel->setExpanded(item, false);
    EXPECT_FALSE(panel->propertyBrowser()->isExpanded(item));
    // Must run before the local manager goes out of scope and deletes its property, or the panel
    // would keep a dangling pointer.
    panel->clearProperties();
}

TEST_F(PanelTest, AnyMouseButtonReleasedOverTheLabelHandsOverToTheProductPanel)
{
    Zel::PClickedLabel* label = panel->productLabel();
    // Both spies are attached before the events are sent, as a spy records nothing from before its
    // creation.
    QSignalSpy clicked(label, &Zel::PClickedLabel::Clicked);
    QSignalSpy handOver(panel.get(), &Zel::PropertiesView::productPanelRequested);
    // Releases are sent without a press, so the label must react to the release alone. The point
    // lies just inside its corner.
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
        QTest::mouseRelease(label, button, Qt::NoModifier, QPoint(2, 2));
    EXPECT_EQ(clicked.count(), 3);
    EXPECT_EQ(handOver.count(), 3);
    // The signal carries the label itself, so a receiver can tell which one was clicked.
    EXPECT_EQ(clicked.first().first().value<Zel::PClickedLabel*>(), label);
}

} // namespace
} // namespace zeltest
