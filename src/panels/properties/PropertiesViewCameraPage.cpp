// The camera page: field of view, clip distances, the 3D view's camera
// speeds and the viewport's background colour. Edits take effect at once
// and leave no undo record.
#include "PropertiesView.h"

#include "CameraSpeeds.h"
#include "OgreEditorSystem.h"
#include "PropertyRules.h"
#include "SceneSession.h"

#include <qttreepropertybrowser.h>
#include <qtvariantproperty.h>

#include <OgreCamera.h>
#include <OgreViewport.h>

#include <QColor>

namespace Zel {

namespace {

// Ogre allows components outside 0 to 1, which QColor::fromRgbF does not accept, so 1.4 becomes
// 1.0 and -0.2 becomes 0.0. Alpha is fixed at opaque.
QColor opaqueColour(const Ogre::ColourValue& c)
{
    return QColor::fromRgbF(qBound(0.0, double(c.r), 1.0), qBound(0.0, double(c.g), 1.0),
                            qBound(0.0, double(c.b), 1.0), 1.0);
}

} // namespace

void PropertiesView::buildCameraPage(Ogre::Camera* shown)
{
    // The camera is stored together with the generation of its scene, and cameraChanged compares
    // both before it uses the pointer. A null camera leaves the page empty.
    camera = shown;
    cameraScene = session.engine().getSceneGeneration();
    if (pageType != CameraPage)
        setPageType(CameraPage);
    clearProperties();
    if (!camera)
        return;

    // This row gets no key, so an edit of the name is dropped in cameraChanged.
    QtVariantProperty* name = makeProperty(cameraManager, QVariant::String, "名称",
                                           QString::fromStdString(camera->getName()), false);
    browser->addProperty(name);

    struct Row {
        const char* label;
        const char* key;
        double value;
        bool bounded; // maximum 100 (speeds) or 90 (field of view)
        double maximum;
    };
    const double fov = camera->getFOVy().valueDegrees();
    // Without a CameraSpeeds the two speed rows show 1 and 6.
    const Row rows[] = {
        {"视野", "FOV", fov, true, 90.0},
        {"近视距", "nearclip", camera->getNearClipDistance(), false, 0.0},
        {"远视距", "farclip", camera->getFarClipDistance(), false, 0.0},
        {"移动速度", "MoveSpeed", cameraSpeeds ? cameraSpeeds->moveSpeed() : 1.0, true, 100.0},
        {"旋转速度", "RotateSpeed", cameraSpeeds ? cameraSpeeds->rotateSpeed() : 6.0, true, 100.0},
    };
    for (const Row& row : rows) {
        QtVariantProperty* p = makeProperty(cameraManager, QVariant::Double, row.label, row.value, false);
        p->setAttribute(QStringLiteral("singleStep"), 1.0);
        p->setAttribute(QStringLiteral("decimals"), 2);
        // The limits are set after the value and pull it into range, so a speed of 150 shows as
        // 100. The row has no key until addProperty, so the correction does not reach the view,
        // which keeps its 150.
        p->setAttribute(QStringLiteral("minimum"), 0.0);
        if (row.bounded)
            p->setAttribute(QStringLiteral("maximum"), row.maximum);
        addProperty(p, QLatin1String(row.key));
    }
    Ogre::Viewport* viewport = session.engine().getViewPort();
    const QColor background = viewport ? opaqueColour(viewport->getBackgroundColour()) : QColor(Qt::black);
    QtVariantProperty* colour = makeProperty(cameraManager, QVariant::Color, "背景颜色", background, false);
    // Starts collapsed, with the colour's component rows hidden.
    setExpanded(addProperty(colour, QStringLiteral("backcolor")), false);
}

void PropertiesView::showCameraValue(const QString& key)
{
    // Setting the row brings cameraChanged back in with the camera's own value. Should that be
    // refused too, the next setValue leaves the row unchanged and emits nothing, so the exchange
    // ends. Only the field of view and the near distance are put back.
    QtVariantProperty* row = propertyOfKey(key);
    if (!row || !camera)
        return;
    if (key == QLatin1String("FOV"))
        row->setValue(double(camera->getFOVy().valueDegrees()));
    else if (key == QLatin1String("nearclip"))
        row->setValue(double(camera->getNearClipDistance()));
}

void PropertiesView::cameraChanged(QtProperty* property, const QVariant& value)
{
    const auto it = propertyToKey.constFind(property);
    if (it == propertyToKey.constEnd() || !camera)
        return;
    // A camera of a scene that has been replaced since is gone.
    if (session.engine().getSceneGeneration() != cameraScene || session.engine().getOgreCamera() != camera)
        return;
    const QString key = it.value();
    // A colour does not convert to a number, so for backcolor this is 0, and the check below is
    // made with that 0.
    const double number = value.toDouble();
    if (!cameraValueAccepted(key, number)) {
        showCameraValue(key);
        return;
    }
    if (key == QLatin1String("FOV")) {
        // The row is in degrees and Ogre works in radians: 45 becomes about 0.785.
        camera->setFOVy(Ogre::Radian(Ogre::Degree(static_cast<float>(number))));
    } else if (key == QLatin1String("nearclip")) {
        camera->setNearClipDistance(static_cast<float>(number));
    } else if (key == QLatin1String("farclip")) {
        camera->setFarClipDistance(static_cast<float>(number));
    } else if (key == QLatin1String("MoveSpeed")) {
        // With no CameraSpeeds set, the row keeps the typed value and nothing else changes.
        if (cameraSpeeds)
            cameraSpeeds->setMoveSpeed(static_cast<float>(number));
    } else if (key == QLatin1String("RotateSpeed")) {
        if (cameraSpeeds)
            cameraSpeeds->setRotateSpeed(static_cast<float>(number));
    } else if (key == QLatin1String("backcolor")) {
        const QColor c = qvariant_cast<QColor>(value);
        if (Ogre::Viewport* viewport = session.engine().getViewPort())
            viewport->setBackgroundColour(Ogre::ColourValue(float(c.redF()), float(c.greenF()), float(c.blueF()), 1.0f));
    }
}

} // namespace Zel
