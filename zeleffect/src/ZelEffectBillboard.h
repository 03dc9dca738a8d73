// Billboards: a four-vertex quad of a model replaced by a camera-facing
// billboard of the same size and material. The second kind turns only about
// its own up direction (OGRE's oriented-self type).
#pragma once

#include "ZelEffects.h"

namespace Ogre {
class Billboard;
class BillboardSet;
}

namespace ZelCore {

class ZelEffectBillboard : public ZelEffects {
public:
    using ZelEffects::ZelEffects;
    ~ZelEffectBillboard() override;

    int create() override;
    int release() override;
    int getKind() override { return EFFECT_BILLBOARD; }

    Ogre::BillboardSet* billboardSet() const { return m_set; }
    // The set's name: the entity's name with "/billboard" (a billboard set
    // cannot share the name of the entity on the node it is attached to).
    static std::string setName(const Ogre::Entity* entity);

protected:
    Ogre::BillboardSet* m_set = nullptr;
    Ogre::Billboard* m_billboard = nullptr;
};

class ZelEffectBillboard_Y : public ZelEffectBillboard {
public:
    using ZelEffectBillboard::ZelEffectBillboard;
    int create() override;
    int getKind() override { return EFFECT_BILLBOARD_Y; }
};

} // namespace ZelCore
