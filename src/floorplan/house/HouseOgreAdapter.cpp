/*
 * Puts generated room sections into an OGRE scene and writes built rooms out again as mesh and
 * material members. The room's name is the shared key: manual object, mesh, entity and scene node
 * all carry it, so a room can be found and removed by name alone. buildHouse first renews the
 * materials, then for each room clears what an earlier build left and creates the objects anew.
 * exportHouseMembers works from the entities in the scene, not from the generated sections, so it
 * has to follow a build.
 */
#include "HouseOgreAdapter.h"

#include <OgreEntity.h>
#include <OgreManualObject.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreMeshSerializer.h>
#include <OgreLogManager.h>
#include <OgrePass.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

namespace ZelHouse {

const char* const kBaseMaterial = "ManualCreateMesh";

void ensureBaseMaterial()
{
    Ogre::MaterialManager& mm = Ogre::MaterialManager::getSingleton();
    // A definition found in any resource group wins; the grey below is only the fallback.
    if (mm.resourceExists(kBaseMaterial, Ogre::RGN_AUTODETECT))
        return;
    Ogre::MaterialPtr m = mm.create(kBaseMaterial, Ogre::RGN_DEFAULT);
    // A newly created material already has one technique with one pass, so index 0 is valid.
    // houseMaterialScript writes these same colours as text; change both together.
    Ogre::Pass* pass = m->getTechnique(0)->getPass(0);
    pass->setAmbient(0.562745f, 0.562745f, 0.562745f);
    pass->setDiffuse(0.562745f, 0.562745f, 0.562745f, 1.0f);
    pass->setSpecular(0, 0, 0, 1);
    pass->setShininess(10);
    pass->setSelfIllumination(0.262745f, 0.262745f, 0.262745f);
}

void prepareMaterials(const std::vector<std::string>& names)
{
    ensureBaseMaterial();
    Ogre::MaterialManager& mm = Ogre::MaterialManager::getSingleton();
    Ogre::MaterialPtr base = mm.getByName(kBaseMaterial, Ogre::RGN_AUTODETECT);
    std::set<std::string> done;
    for (const std::string& name : names) {
        // A repeated name must be skipped, or the second pass would remove the clone the first one
        // made.
        if (!done.insert(name).second)
            continue;
        // A clone lands in the group of its source, so that is the group where an older material
        // would hold the name.
        if (mm.resourceExists(name, base->getGroup()))
            mm.remove(name, base->getGroup());
        base->clone(name)->load();
    }
}

// Without an entity of that name it returns at once, even if a mesh or manual object of the name
// exists. The callback runs while the sub-entities are still alive; pointers to them must not be
// kept after it.
void removeGeneratedObjects(Ogre::SceneManager* sm, const std::string& name,
                            const std::function<void(Ogre::SubEntity*)>& beforeDestroy)
{
    if (!sm || !sm->hasEntity(name))
        return;
    Ogre::Entity* entity = sm->getEntity(name);
    if (beforeDestroy)
        for (size_t i = 0; i < entity->getNumSubEntities(); ++i)
            beforeDestroy(entity->getSubEntity(i));
    // The entity goes first: it detaches itself from its node and gives up its hold on the mesh,
    // which are removed next.
    sm->destroyEntity(entity);
    if (sm->hasSceneNode(name))
        sm->destroySceneNode(name);
    Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
    if (Ogre::ResourcePtr mesh = meshes.getResourceByName(name, Ogre::RGN_DEFAULT)) {
        mesh->unload();
        // Taking the mesh out of the manager frees its name, which convertToMesh needs when the
        // same room is built again.
        meshes.remove(mesh);
    }
    if (sm->hasManualObject(name))
        sm->destroyManualObject(name);
}

BuiltHouse buildHouse(Ogre::SceneManager* sm, const GeneratedHouse& house, std::vector<std::string>* log)
{
    BuiltHouse built;
    if (!sm)
        return built;
    prepareMaterials(house.materialNames());
    for (const RoomMesh& room : house.rooms) {
        removeGeneratedObjects(sm, room.name);
        // The call above does nothing when there is no entity, so a manual object left on its own
        // is cleared here before its name is used again.
        if (sm->hasManualObject(room.name))
            sm->destroyManualObject(room.name);
        Ogre::ManualObject* mo = sm->createManualObject(room.name);
        size_t sections = 0;
        for (const Section& s : room.sections) {
            // Fewer than three indices make no triangle.
            if (s.indices.size() < 3 || s.positions.empty())
                continue;
            mo->begin(s.material, Ogre::RenderOperation::OT_TRIANGLE_LIST, Ogre::RGN_DEFAULT);
            for (size_t k = 0; k < s.positions.size(); ++k) {
                // position starts a new vertex and the next two calls fill it in, so it must come
                // first. Normals and uvs are read by the same index and must be at least as long
                // as positions.
                mo->position(s.positions[k]);
                mo->normal(s.normals[k]);
                mo->textureCoord(s.uvs[k]);
            }
            // Indices count from the section's own first vertex, so they need no offset for the
            // sections before it.
            for (std::uint32_t i : s.indices)
                mo->index(i);
            mo->end();
            ++sections;
        }
        if (sections == 0) {
            if (log)
                log->push_back("skipped " + room.name + ": empty manual object");
            // A manual object without sections cannot be converted to a mesh, so the room ends
            // here and gets no entity.
            sm->destroyManualObject(mo);
            continue;
        }
        // The manual object stays in the scene manager but is attached to no node; only the entity
        // made from the mesh is drawn.
        mo->convertToMesh(room.name, Ogre::RGN_DEFAULT);
        Ogre::Entity* entity = sm->createEntity(room.name, room.name, Ogre::RGN_AUTODETECT);
        Ogre::SceneNode* node = sm->getRootSceneNode()->createChildSceneNode(room.name, Ogre::Vector3::ZERO,
                                                                               Ogre::Quaternion::IDENTITY);
        node->attachObject(entity);
        if (log)
            log->push_back("createEntity");
        Ogre::AxisAlignedBox box = entity->getBoundingBox();
        box.scale(node->getScale());
        // A null box has no corners to move. Merging it afterwards leaves the bounds as they were.
        if (!box.isNull())
            box.setExtents(box.getMinimum() + node->getPosition(), box.getMaximum() + node->getPosition());
        built.bounds.merge(box);
        built.entities.push_back(entity);
    }
    return built;
}

// Only the name differs between materials. The fifth number after specular is the shininess, 10 as
// in ensureBaseMaterial.
std::string houseMaterialScript(const std::string& material)
{
    std::string s;
    s += "material " + material + "\n";
    s += "{\n";
    s += "\ttechnique\n";
    s += "\t{\n";
    s += "\t\tpass\n";
    s += "\t\t{\n";
    s += "\t\t\tambient 0.562745 0.562745 0.562745 1\n";
    s += "\t\t\t\tdiffuse 0.562745 0.562745 0.562745 1\n";
    s += "\t\t\t\tspecular 0 0 0 1 10\n";
    s += "\t\t\t\temissive 0.262745 0.262745 0.262745 1\n";
    s += "\n";
    s += "\t\t\t\ttexture_unit\n";
    s += "\t\t\t{\n";
    s += "\t\t\t\tfiltering anisotropic anisotropic linear\n";
    s += "\t\t\t}\n";
    s += "\t\t}\n";
    s += "\n";
    s += "\t}\n";
    s += "\n";
    s += "}\n";
    return s;
}

// Names without an entity are passed over, so the first member may come from a later name: of "a"
// and "b" with only "b" in the scene, "b.mesh" is the one that creates the archive.
std::vector<std::string> exportHouseMembers(
    Ogre::SceneManager* sm, const std::vector<std::string>& entityNames, const std::string& scratchDir,
    const std::function<bool(const std::string&, const std::string&, bool)>& addMember)
{
    std::vector<std::string> written;
    if (!sm)
        return written;
    Ogre::MeshSerializer serializer;
    for (const std::string& g : entityNames) {
        if (!sm->hasEntity(g))
            continue;
        Ogre::Entity* entity = sm->getEntity(g);
        const std::string member = g + ".mesh";
        const std::string file = scratchDir + "/" + member;
        serializer.exportMesh(entity->getMesh().get(), file, Ogre::MeshSerializer::ENDIAN_NATIVE);
        std::string bytes;
        {
            // The block closes the stream before the file is removed, since Windows does not
            // delete a file that is open.
            std::ifstream in(file, std::ios::binary);
            std::ostringstream buffer;
            buffer << in.rdbuf();
            bytes = buffer.str();
        }
        std::remove(file.c_str());
        if (!addMember(member, bytes, !written.empty()))
            Ogre::LogManager::getSingleton().logError("could not add " + member + " to the house package");
        written.push_back(member);
        for (size_t i = 0; i < entity->getNumSubEntities(); ++i) {
            const std::string script = entity->getSubEntity(i)->getMaterialName() + ".material";
            // Rooms can share a material, such as the one for wall caps and strips; its script is
            // added once, with the first entity that shows it.
            if (std::find(written.begin(), written.end(), script) != written.end())
                continue;
            addMember(script, houseMaterialScript(entity->getSubEntity(i)->getMaterialName()), true);
            written.push_back(script);
        }
    }
    return written;
}

} // namespace ZelHouse
