// The object page's two edits that change the effects on the material: the
// lighting mode and the surface effect. Both build the page again.
#include "PropertiesView.h"

#include "MaterialAttributeInfo.h"
#include "ObjectEditContext.h"
#include "Operate.h"
#include "OgreEditorSystem.h"
#include "PropertyRules.h"
#include "SceneSession.h"
#include "ZelSceneRecords.h"

#include <OgreEntity.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreSubEntity.h>
#include <OgreTextureUnitState.h>

#include <QTimer>

#include <cmath>

namespace Zel {

namespace {

// This is the float machine epsilon, so a channel counts as black only when it is zero up to
// rounding; even the faintest 8-bit step, 1/255 or about 0.0039, lies far above it.
constexpr float kBlack = 1.1920929e-7f;

// Looks at the first texture unit alone. A unit that exists but names no texture counts as
// untextured, which is why editLightingMode still checks the unit count before it creates one.
bool hasTexture(Ogre::Pass* pass)
{
    return pass->getNumTextureUnitStates() > 0 && !pass->getTextureUnitState(0)->getTextureName().empty();
}

} // namespace

// The order matters: the old flags go into the undo record before removeEffect can change them, a
// missing texture is made before the new lighting is applied, and the effect record is written
// last from the state that results.
void PropertiesView::editLightingMode(ObjectEditContext& edit, int mode)
{
    IZelEffectManager* fx = edit.effects;
    auto record = std::make_unique<OperatePerpixelLight>();
    record->name = edit.name;
    record->subIndex = edit.index;
    record->before = fx->getEffectFlags(edit.sub);
    // A material that holds 0x100, the reflection bit of selectableEffectNames, keeps its effect;
    // with other flags the old effect goes before the new lighting comes.
    if (!(record->before & 0x100))
        fx->removeEffect(edit.sub);
    // Mode 1 gives 0x2000, mode 2 gives 0x4000 and other modes give 0x1000. The same bit goes to
    // the undo record and to the request.
    const int kind = lightingModeBit(mode);
    record->after = kind;

    // A highlight needs a picture: an untextured material gets a texture of
    // its diffuse colour (grey when that is black).
    bool madeTexture = false;
    Ogre::Pass* pass = edit.firstPass();
    if ((mode == 1 || mode == 2) && pass && !hasTexture(pass)) {
        if (pass->getNumTextureUnitStates() == 0)
            pass->createTextureUnitState();
        Ogre::ColourValue diffuse = pass->getDiffuse();
        // Alpha is not tested. The grey of 0.588 reaches the texture as byte 150 per channel, by
        // way of colourTextureByte.
        if (std::fabs(diffuse.r) <= kBlack && std::fabs(diffuse.g) <= kBlack && std::fabs(diffuse.b) <= kBlack)
            diffuse = Ogre::ColourValue(0.588f, 0.588f, 0.588f, 1.0f);
        const std::string texture =
            fx->createColourTexture(edit.sub, colourTextureByte(diffuse.r), colourTextureByte(diffuse.g),
                                    colourTextureByte(diffuse.b), 1);
        // The effects may have given the sub-entity another material.
        pass = edit.firstPass();
        if (pass) {
            if (pass->getNumTextureUnitStates() == 0)
                pass->createTextureUnitState();
            pass->getTextureUnitState(0)->setTextureName(texture, Ogre::TEX_TYPE_2D);
            // Writes the record with the old blend and with -1 where the call after applyEffect
            // passes the chosen mode; that later call replaces neither the texture nor the diffuse
            // colour picked here.
            edit.updateEffectRecord("", edit.recordedType, -1, edit.oldBlend, pass->getShininess(),
                                    edit.before.hasLightBri ? edit.before.lightBri : 0.0f, edit.anisotropy(),
                                    1, pass->getSelfIllumination(), diffuse, pass->getAmbient(), pass->getSpecular());
        }
        madeTexture = true;
    }

    // Read before applyEffect, so the recorded blend is the one the material had at this point; an
    // unset or practically zero blend is recorded as 0.2.
    EffectAttribInfo now;
    fx->getEffectAttrib(edit.sub, &now);
    const float blend = blendOrDefault(now.hasBlend != 0, now.blend);
    EffectRequest request;
    request.kind = kind;
    request.subEntity = edit.sub;
    fx->applyEffect(&request);

    // Read a second time because the recorded brightness must be the one in force after the effect
    // was applied, with 0 when the material has none.
    EffectAttribInfo after;
    fx->getEffectAttrib(edit.sub, &after);
    if (Ogre::Pass* lit = edit.firstPass()) {
        const int anisotropy = lit->getNumTextureUnitStates() > 0
            ? static_cast<int>(lit->getTextureUnitState(0)->getTextureAnisotropy())
            : 0;
        edit.updateEffectRecord("", edit.recordedType, mode, blend, lit->getShininess(),
                                after.hasLightBri ? after.lightBri : 0.0f, anisotropy, madeTexture ? 1 : -1,
                                lit->getSelfIllumination(), lit->getDiffuse(), lit->getAmbient(), lit->getSpecular());
    }
    edit.record(std::move(record));
    rebuildObjectPageLater(edit.name, edit.index);
}

// Finds the effect bit by its shown name, clears or resets the old state, applies the new effect
// and then sets its blend. The undo record is filled along the way but handed over only at the
// end, once the blend has been accepted.
void PropertiesView::editEffectType(ObjectEditContext& edit, const QString& shownName)
{
    IZelEffectManager* fx = edit.effects;
    const int flags = fx->getEffectFlags(edit.sub);
    auto record = std::make_unique<OperateEffectType>();
    record->name = edit.name;
    record->subIndex = edit.index;
    record->flagsBefore = flags;
    // The earlier type and light type come from the first effect record found under the entity's
    // name, or are 0 when there is none.
    const std::vector<ZelCore::ZelEntityEffect*> anyIndex = edit.scene->findEffects(edit.name, -1);
    record->typeIndexBefore = anyIndex.empty() ? 0 : anyIndex.front()->type;
    record->lightTypeBefore = anyIndex.empty() ? 0 : anyIndex.front()->lighttype;
    // An unknown name gives 0, and the method leaves before anything on the material has changed;
    // the page is not rebuilt either.
    const int bit = effectBitOfName(effectNames, shownName);
    if (!bit)
        return;
    record->flagsAfter = bit;
    record->typeIndexAfter = bitIndex(bit);
    record->lightTypeAfter = record->lightTypeBefore;

    const Ogre::ColourValue none = Ogre::ColourValue::ZERO;
    // The order of the tests decides: with 0x1000 held the effect is removed whatever was chosen.
    // Otherwise reflection (0x100) leaves the present state alone, no effect (0x1) removes it, and
    // the rest only reset the effect record.
    if (flags & 0x1000)
        fx->removeEffect(edit.sub);
    else if (bit == 0x100)
        ;
    else if (bit == 0x1)
        fx->removeEffect(edit.sub);
    else
        edit.updateEffectRecord("", -1, 0, 0.0f, 0.0f, 0.0f, 0, -1, none, none, none, none);

    EffectRequest request;
    request.kind = bit;
    request.subEntity = edit.sub;
    request.camera = session.engine().getOgreCamera();
    fx->applyEffect(&request);

    // Ceramics gets a dim grey ambient and self-illumination. This follows applyEffect so that the
    // grey is laid over the effect just applied.
    if (bit == 0x20) {
        EffectAttribInfo ceramics;
        ceramics.hasAmbient = ceramics.hasSelfIllumination = 1;
        ceramics.ambient = ceramics.selfIllumination = Ogre::ColourValue(0.2f, 0.2f, 0.2f, 1.0f);
        edit.apply(ceramics);
    }
    EffectAttribInfo now;
    fx->getEffectAttrib(edit.sub, &now);
    float blend = blendOrDefault(now.hasBlend != 0, now.blend);
    if (bit == 0x1) {
        blend = 0.0f;
        edit.updateEffectRecord("", 0, 0, 0.0f, 0.0f, 1.0f, 10, -1, none, none, none, none);
    }
    // The flags are read afresh, since applyEffect may have changed them. While 0x1 is among them,
    // neither a blend nor an undo step is written.
    if (!(fx->getEffectFlags(edit.sub) & 0x1)) {
        EffectAttribInfo change;
        change.hasBlend = 1;
        change.blend = blend;
        if (edit.apply(change)) {
            edit.updateEffectRecord("", bitIndex(bit), edit.recordedLightType, blend, 0.0f, 1.0f, 10, -1, none, none,
                                    none, none);
            edit.record(std::move(record));
        }
    }
    // Reached also when the blend was refused, so the page shows what the material really holds.
    rebuildObjectPageLater(edit.name, edit.index);
}

void PropertiesView::rebuildObjectPageLater(const std::string& entityName, int subIndex)
{
    // The property that reported the edit is still in use by its manager and
    // editor: the page goes once the edit is over.
    const unsigned generation = session.engine().getSceneGeneration();
    // A zero timer fires once control is back in the event loop. The lambda holds the entity's
    // name and not its pointer, because the entity may be gone by then, and passing this as
    // context drops the call if the view is destroyed first.
    QTimer::singleShot(0, this, [this, entityName, subIndex, generation] {
        ZelCore::OgreEditorSystem& engine = session.engine();
        Ogre::SceneManager* scene = engine.getOgreSceneManager();
        if (pageType != ObjectPage || engine.getSceneGeneration() != generation || !scene
            || !scene->hasEntity(entityName))
            return;
        buildObjectPage(scene->getEntity(entityName), subIndex);
    });
}

} // namespace Zel
