#include "ZelEffects.h"

#include "ZelEffectsManager.h"
#include "ZelMeshInfo.h"

#include <OgreLogManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreTextureManager.h>
#include <OgreMath.h>
#include <OgrePass.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

#include <mutex>
#include <set>

namespace ZelCore {

void zelLog(const std::string& text)
{
    if (Ogre::LogManager* log = Ogre::LogManager::getSingletonPtr())
        log->logMessage(text, Ogre::LML_NORMAL);
}

namespace {

// Says once per name that no group holds a texture an effect names: the
// effects look a texture up for every pass they set (a highlight four
// times). The look-up asks whether any group has it instead of letting
// OGRE's search for the group throw at every miss.
void reportTextureNowhere(const std::string& name)
{
    static std::mutex guard;
    static std::set<std::string> reported;
    const std::lock_guard<std::mutex> lock(guard);
    if (reported.insert(name).second)
        zelLog("texture " + name + " is in no resource group; the unit keeps the name alone");
}

} // namespace

void putTexture(Ogre::TextureUnitState* unit, const std::string& name, Ogre::TextureType type)
{
    Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
    const std::string& group = unit->getParent()->getResourceGroup();
    Ogre::TexturePtr texture;
    if (!name.empty() && !textures.getByName(name, group)) {
        texture = textures.getByName(name, Ogre::RGN_AUTODETECT);
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        if (!texture && !groups.resourceExistsInAnyGroup(name)) {
            // No group has it: the name alone, as OGRE resolves it.
            reportTextureNowhere(name);
        } else if (!texture) {
            try {
                const std::string holder = groups.findGroupContainingResource(name);
                // With the mipmaps the unit asks for: making mipmaps the unit
                // never reads costs the software renderer compiled code.
                if (holder != group && !groups.resourceExists(group, name))
                    texture = textures.load(name, holder, type, unit->getNumMipmaps());
            } catch (const Ogre::Exception&) {
                // A picture that does not load: the name alone, as OGRE resolves it.
            }
        }
    }
    if (texture)
        unit->setTexture(texture);
    else
        unit->setTextureName(name, type);
}

Ogre::Material* materialOf(Ogre::SubEntity* sub)
{
    return sub ? sub->getMaterial().get() : nullptr;
}

Ogre::Pass* firstPass(Ogre::Material* material)
{
    if (!material || material->getNumTechniques() == 0)
        return nullptr;
    Ogre::Technique* technique = material->getTechnique(0);
    return technique->getNumPasses() ? technique->getPass(0) : nullptr;
}

ZelEffects::ZelEffects(ZelEffectsManager* owner, Ogre::SceneManager* scene)
    : manager(owner), sceneManager(scene)
{
}

ZelEffects::~ZelEffects() = default;

int ZelEffects::update(void*)
{
    return 1;
}

std::string ZelEffects::getSavedMaterialName()
{
    return std::string();
}

int ZelEffects::getAttrib(Ogre::SubEntity* sub, EffectAttribInfo* out)
{
    subEntity = sub;
    Ogre::Material* mat = materialOf(sub);
    if (!mat) {
        if (manager)
            manager->setLastError(ZelEffectsManager::ErrorNoMaterial);
        return 0;
    }
    if (Ogre::Pass* pass = firstPass(mat); pass && out) {
        out->hasSelfIllumination = 1;
        out->selfIllumination = pass->getSelfIllumination();
    }
    return 1;
}

int ZelEffects::setTextureName(Ogre::SubEntity* sub, std::string name)
{
    Ogre::Pass* pass = firstPass(materialOf(sub));
    if (pass && pass->getNumTextureUnitStates() > 0)
        putTexture(pass->getTextureUnitState(0), name);
    return 1;
}

int ZelEffects::setBlend(float value)
{
    blend = value;
    return 1;
}

Ogre::Vector3 ZelEffects::computeSurfaceFrame(Ogre::SubEntity* sub)
{
    const MeshInfo info = readMeshInfo(sub);
    centre = Ogre::Vector3::ZERO;
    Ogre::Vector3 low(999999.0f), high(-999999.0f);
    for (const Ogre::Vector3& v : info.vertices) {
        centre += v;
        low.makeFloor(v);
        high.makeCeil(v);
    }
    if (!info.vertices.empty()) {
        boundingBox.setExtents(low, high);
        centre /= static_cast<Ogre::Real>(info.vertices.size());
    }

    Ogre::Vector3 normal = info.normal;
    for (size_t i = 0; normal == Ogre::Vector3::ZERO && i + 2 < info.indices.size(); i += 3) {
        const std::uint32_t a = info.indices[i], b = info.indices[i + 1], c = info.indices[i + 2];
        if (a >= info.vertices.size() || b >= info.vertices.size() || c >= info.vertices.size())
            continue;
        const Ogre::Vector3 face =
            Ogre::Math::calculateBasicFaceNormal(info.vertices[a], info.vertices[b], info.vertices[c]);
        if (!face.isNaN())
            normal = face;
    }
    if (normal == Ogre::Vector3::ZERO) {
        Ogre::Material* mat = materialOf(sub);
        zelLog((mat ? mat->getName() : std::string()) + " face normal is zero.please check your mesh");
    }
    return normal;
}

} // namespace ZelCore
