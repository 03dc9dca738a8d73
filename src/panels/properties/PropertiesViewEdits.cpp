// The object page's edits: each applies at once to the shown sub-entity's
// material, effects or node, records its undo entry and keeps the scene
// model's effect record in step, so that saving writes the edited state.
#include "PropertiesView.h"

#include "MaterialAttributeInfo.h"
#include "ObjectEditContext.h"
#include "Operate.h"
#include "OgreEditorSystem.h"

#include <OgreEntity.h>
#include <OgrePass.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>

#include <qtpropertybrowser.h>

#include <QColor>

namespace Zel {

namespace {

// Unlike the camera page's background, alpha is kept: a channel of 255 becomes 1.0 and one of 51
// becomes 0.2.
Ogre::ColourValue colourOf(const QColor& c)
{
    return Ogre::ColourValue(float(c.redF()), float(c.greenF()), float(c.blueF()), float(c.alphaF()));
}

bool oneOf(const QString& key, std::initializer_list<const char*> keys)
{
    for (const char* k : keys)
        if (key == QLatin1String(k))
            return true;
    return false;
}

} // namespace

// Signals from rows without a key, such as those sent while a row is being filled, are dropped
// first. Then a new context is bound for each edit and the key picks the one handler to run.
// EffectType passes on the row's displayed text and not its value.
void PropertiesView::valueChanged(QtProperty* property, const QVariant& value)
{
    const auto it = propertyToKey.constFind(property);
    if (it == propertyToKey.constEnd() || !materialInfo)
        return;
    const QString key = it.value();
    // These rows have keys but no edit behind them, so they leave before bind does its lookups.
    if (oneOf(key, {"ObjName", "materIdx", "Effects", "uvGroup", "rotateGroup", "moveGroup", "scaleGroup"}))
        return;
    // The shown object may have been deleted meanwhile: then nothing happens.
    ObjectEditContext edit;
    if (!edit.bind(*materialInfo, session))
        return;
    // The colour, material, texture and transform handlers end in a plain else for their last key.
    // A key added to one of these lists needs its own branch there, or a new colour key, for
    // example, would be handled as specular.
    if (oneOf(key, {"emissive", "ambient", "diffuse", "specular"}))
        editColour(edit, key, qvariant_cast<QColor>(value));
    else if (oneOf(key, {"shadowlight", "shadowshade", "shininess", "brightness"}))
        editMaterialValue(edit, key, value.toDouble());
    else if (oneOf(key, {"UScroll", "VScroll", "UScale", "VScale", "UVRotate"}))
        editTextureValue(edit, key, value.toDouble());
    else if (key == QLatin1String("shadow"))
        editCastShadows(edit, value.toBool());
    else if (key == QLatin1String("halo"))
        editHalo(edit, value.toBool());
    else if (key == QLatin1String("EffectModulus"))
        editEffectModulus(edit, value.toDouble());
    else if (oneOf(key, {"XRoll", "YRoll", "ZRoll", "XPos", "YPos", "ZPos", "XScale", "YScale", "ZScale"}))
        editTransform(edit, key, value.toDouble());
    else if (key == QLatin1String("perpixelLight"))
        editLightingMode(edit, value.toInt());
    else if (key == QLatin1String("EffectType"))
        editEffectType(edit, property->valueText());
}

// The change sent to the material carries just the edited colour, while the scene's effect record
// takes all four, so the other three are filled from the state read by bind.
void PropertiesView::editColour(ObjectEditContext& edit, const QString& key, const QColor& value)
{
    const Ogre::ColourValue colour = colourOf(value);
    const EffectAttribInfo& before = edit.before;
    EffectAttribInfo change;
    std::unique_ptr<OperateColour> record;
    // The order is that of updateEffectRecord's parameters: emissive, diffuse, ambient, specular.
    // An ambient edit therefore replaces index 2, not 1.
    Ogre::ColourValue colours[4] = {before.selfIllumination, before.diffuse, before.ambient, before.specular};
    if (key == QLatin1String("emissive")) {
        record = std::make_unique<OperateEmissive>();
        record->before = before.selfIllumination;
        // Value and has flag are set as a pair, here and in the handlers below.
        change.hasSelfIllumination = 1;
        change.selfIllumination = colour;
        colours[0] = colour;
    } else if (key == QLatin1String("ambient")) {
        record = std::make_unique<OperateAmbient>();
        record->before = before.ambient;
        change.hasAmbient = 1;
        change.ambient = colour;
        colours[2] = colour;
    } else if (key == QLatin1String("diffuse")) {
        record = std::make_unique<OperateDiffuse>();
        record->before = before.diffuse;
        change.hasDiffuse = 1;
        change.diffuse = colour;
        colours[1] = colour;
    } else {
        record = std::make_unique<OperateSpecular>();
        record->before = before.specular;
        change.hasSpecular = 1;
        change.specular = colour;
        colours[3] = colour;
    }
    record->after = colour;
    record->name = edit.name;
    record->subIndex = edit.index;
    // The old values live in the context's own copy, so applying the change does not disturb those
    // still needed for the scene's record.
    edit.apply(change);
    edit.record(std::move(record));
    // The record keeps the material's pass shininess as its shininess and
    // its lightBri as its brightness.
    edit.updateEffectRecord("", edit.recordedType, edit.recordedLightType, edit.oldBlend, before.shininess,
                            before.lightBri, edit.anisotropy(), -1, colours[0], colours[1], colours[2],
                            colours[3]);
}

// Two of the keys read crosswise: typing 0.8 in the row keyed shininess sets lightBri to 0.8, and
// typing 20 in the row keyed brightness sets the pass shininess to 20.
void PropertiesView::editMaterialValue(ObjectEditContext& edit, const QString& key, double value)
{
    const float v = static_cast<float>(value);
    const EffectAttribInfo& before = edit.before;
    EffectAttribInfo change;
    std::unique_ptr<OperateValue> record;
    if (key == QLatin1String("shadowlight")) {
        record = std::make_unique<OperateShadowLight>();
        record->before = before.shadowParam;
        change.hasShadowParam = 1;
        change.shadowParam = v;
    } else if (key == QLatin1String("shadowshade")) {
        record = std::make_unique<OperateShadowShade>();
        record->before = before.shadowSoft;
        change.hasShadowSoft = 1;
        change.shadowSoft = v;
    } else if (key == QLatin1String("shininess")) {
        // The row "亮度": the material's lightBri, a brightness record.
        record = std::make_unique<OperateBrightness>();
        record->before = before.lightBri;
        change.hasLightBri = 1;
        change.lightBri = v;
    } else {
        // The row "光泽度": the pass shininess, a shininess record.
        record = std::make_unique<OperateShininess>();
        record->before = before.shininess;
        change.hasShininess = 1;
        change.shininess = v;
    }
    record->after = v;
    record->name = edit.name;
    record->subIndex = edit.index;
    edit.apply(change);
    edit.record(std::move(record));
    const Ogre::ColourValue none = Ogre::ColourValue::ZERO;
    // Here the new value goes into the brightness place of the scene's record, and the shininess
    // comes from the live pass, read after the change; without a pass it is 0.
    if (key == QLatin1String("shininess")) {
        Ogre::Pass* pass = edit.firstPass();
        edit.updateEffectRecord("", edit.recordedType, edit.recordedLightType, edit.oldBlend,
                                pass ? pass->getShininess() : 0.0f, v, 10, -1, none, none, none, none);
    } else if (key == QLatin1String("brightness")) {
        // The mirror case: the new value goes into the shininess place, and the brightness is the
        // old lightBri, or 0 when the attributes read by bind had none.
        edit.updateEffectRecord("", edit.recordedType, edit.recordedLightType, edit.oldBlend, v,
                                before.hasLightBri ? before.lightBri : 0.0f, 10, -1, none, none, none, none);
    }
}

// Applies one texture value and does nothing more: it makes no undo record and leaves the scene's
// effect record alone. The last branch takes UVRotate.
void PropertiesView::editTextureValue(ObjectEditContext& edit, const QString& key, double value)
{
    const float v = static_cast<float>(value);
    EffectAttribInfo change;
    if (key == QLatin1String("UScroll")) {
        change.hasUScroll = 1;
        change.uScroll = v;
    } else if (key == QLatin1String("VScroll")) {
        change.hasVScroll = 1;
        change.vScroll = v;
    } else if (key == QLatin1String("UScale")) {
        change.hasUScale = 1;
        change.uScale = v;
    } else if (key == QLatin1String("VScale")) {
        change.hasVScale = 1;
        change.vScale = v;
    } else {
        change.hasUvRotate = 1;
        change.uvRotate = v;
    }
    edit.apply(change);
}

void PropertiesView::editCastShadows(ObjectEditContext& edit, bool on)
{
    auto record = std::make_unique<OperateCastShadows>();
    record->name = edit.name;
    // The old state comes from the attributes read by bind. The record gets the entity's name
    // without a sub-entity index.
    record->castShadowsBefore = edit.before.castShadows != 0;
    EffectAttribInfo change;
    change.hasCastShadows = 1;
    change.castShadows = on ? 1 : 0;
    edit.apply(change);
    edit.record(std::move(record));
    // Called although the object has not moved, because it refreshes the shadows; it also rewrites
    // the node's transform in the scene model and recomputes the selection's centre.
    edit.transformChanged();
}

void PropertiesView::editHalo(ObjectEditContext& edit, bool on)
{
    auto record = std::make_unique<OperateHalo>();
    record->name = edit.name;
    record->subIndex = edit.index;
    // The row signals only when its value changes, so the old state is the opposite of the new
    // one.
    record->haloBefore = !on;
    // Both branches name the effect by the same number, so the two must be changed together.
    // Switching on goes through a filled request, switching off through a direct call.
    if (on) {
        EffectRequest request;
        request.kind = 0x1000000;
        request.subEntity = edit.sub;
        edit.effects->applyEffect(&request);
    } else {
        edit.effects->removeCompositorEffect(edit.sub, 0x1000000);
    }
    edit.record(std::move(record));
}

void PropertiesView::editEffectModulus(ObjectEditContext& edit, double value)
{
    const float v = static_cast<float>(value);
    auto record = std::make_unique<OperateEffectModulus>();
    record->name = edit.name;
    record->subIndex = edit.index;
    record->before = edit.oldBlend;
    record->after = v;
    EffectAttribInfo change;
    change.hasBlend = 1;
    change.blend = v;
    // A result of 0 ends the edit here: the prepared record is discarded, and neither the undo
    // list nor the scene model hears of it.
    if (!edit.apply(change))
        return;
    const Ogre::ColourValue none = Ogre::ColourValue::ZERO;
    // The material name is read after the change, so the scene gets the name in use now.
    edit.updateEffectRecord(edit.sub->getMaterialName(), edit.recordedType, edit.recordedLightType, v, 0.0f, 1.0f, 10,
                            -1, none, none, none, none);
    edit.record(std::move(record));
}

// The key splits into an axis letter and a kind: XRoll gives X and Roll, ZScale gives Z and Scale.
// Each kind captures the node's state, makes the change through info and reads the node again for
// the undo record. An entity without a parent node is left alone.
void PropertiesView::editTransform(ObjectEditContext& edit, const QString& key, double value)
{
    Ogre::SceneNode* node = edit.entity->getParentSceneNode();
    if (!node)
        return;
    const float v = static_cast<float>(value);
    ZelCore::MaterialAttributeInfo& info = *edit.info;
    const QChar axis = key.at(0);
    const QString what = key.mid(1);
    std::unique_ptr<Operate> record;
    if (what == QLatin1String("Roll")) {
        OSM_Rotate_Info turn;
        turn.nodeName = node->getName();
        turn.orientationBefore = node->getOrientation();
        turn.positionBefore = node->getPosition();
        if (axis == QLatin1Char('X'))
            info.setXRoll(v);
        else if (axis == QLatin1Char('Y'))
            info.setYRoll(v);
        else
            info.setZRoll(v);
        // Read back from the node, because the typed value is the figure of one axis while the
        // record holds the whole orientation.
        turn.orientationAfter = node->getOrientation();
        turn.positionAfter = node->getPosition();
        auto rotate = std::make_unique<OperateRotate>();
        rotate->rotations.push_back(turn);
        record = std::move(rotate);
    } else if (what == QLatin1String("Pos")) {
        // Moves and turns are recorded under the node's name, scaling under the entity's name and
        // sub-entity index.
        OSM_Move_Info move;
        move.nodeName = node->getName();
        move.positionBefore = node->getPosition();
        if (axis == QLatin1Char('X'))
            info.setXPos(v);
        else if (axis == QLatin1Char('Y'))
            info.setYPos(v);
        else
            info.setZPos(v);
        move.positionAfter = node->getPosition();
        auto moved = std::make_unique<OperateMove>();
        moved->moves.push_back(move);
        record = std::move(moved);
    } else {
        auto scale = std::make_unique<OperateScale>();
        scale->name = edit.name;
        scale->subIndex = edit.index;
        scale->scaleBefore = node->getScale();
        if (axis == QLatin1Char('X'))
            info.setXScale(v);
        else if (axis == QLatin1Char('Y'))
            info.setYScale(v);
        else
            info.setZScale(v);
        scale->scaleAfter = node->getScale();
        record = std::move(scale);
    }
    edit.record(std::move(record));
    // This comes after the change because it copies the node's transform to the scene model and
    // recomputes the selection's centre, which both need the final pose.
    edit.transformChanged();
}

} // namespace Zel
