// The reader's own members. Reading, writing, the document checks and
// building the OGRE scene live in ZelSceneReader.cpp, ZelSceneWriter.cpp,
// ZelSceneDocument.cpp and ZelSceneBuilder.cpp.
#include "ZelFileAccess.h"

#include "CHouseSkin.h"
#include "ZelSceneLog.h"

#include <OgreException.h>
#include <OgreResourceGroupManager.h>

#include <string_view>
#include <unordered_map>

namespace ZelCore {

ZelFileAccess::ZelFileAccess(SceneModel& model, OgreEditorSystem* engine) : m_model(model), m_engine(engine)
{
    m_readInto = &m_model.records;
    m_groupFileCheck = [](const std::string& group, const std::string& file) {
        Ogre::ResourceGroupManager* rgm = Ogre::ResourceGroupManager::getSingletonPtr();
        if (!rgm || group.empty())
            return false;
        try {
            return rgm->resourceGroupExists(group) && rgm->resourceExists(group, file);
        } catch (const Ogre::Exception&) {
            return false;
        }
    };
}

ZelFileAccess::~ZelFileAccess()
{
    // The model stays with its owner; the scene manager it was given goes
    // with the reader's engine.
    if (m_model.records.sceneManager == m_sceneMgr)
        m_model.records.sceneManager = nullptr;
}

void ZelFileAccess::setSceneMgr(Ogre::SceneManager* manager)
{
    m_sceneMgr = manager;
    m_model.records.sceneManager = manager;
    m_defaultProbe.reset();
}

void ZelFileAccess::clear()
{
    m_model.clear();
}

bool ZelFileAccess::refuse(const std::string& message)
{
    m_lastError = message;
    SceneLog::critical("ERROR:" + message);
    return false;
}

void ZelFileAccess::rebuildSharedMaterials()
{
    m_model.sharedMaterials.clear();
    // Counted first: most materials belong to one record, and only the
    // shared ones are kept.
    std::unordered_map<std::string_view, int> uses;
    uses.reserve(m_model.records.effects.size());
    for (const ZelEntityEffect* e : m_model.records.effects)
        ++uses[e->material];
    for (const ZelEntityEffect* e : m_model.records.effects)
        if (uses.find(e->material)->second > 1)
            m_model.sharedMaterials[e->material].push_back(e->name);
}

} // namespace ZelCore
