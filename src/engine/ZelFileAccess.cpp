// The scene model's own members. Reading, writing, the document checks and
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

ZelFileAccess::ZelFileAccess(OgreEditorSystem* engine) : m_engine(engine)
{
    m_readInto = &m_records;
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
    clear();
}

void ZelFileAccess::setSceneMgr(Ogre::SceneManager* manager)
{
    m_sceneMgr = manager;
    m_records.sceneManager = manager;
    m_defaultProbe.reset();
}

void ZelFileAccess::clear()
{
    m_selectedNames.clear();
    m_records.clear();
    m_fileContent = 0;
}

bool ZelFileAccess::refuse(const std::string& message)
{
    m_lastError = message;
    SceneLog::critical("ERROR:" + message);
    return false;
}

void ZelFileAccess::rebuildSharedMaterials()
{
    m_sharedMaterials.clear();
    // Counted first: most materials belong to one record, and only the
    // shared ones are kept.
    std::unordered_map<std::string_view, int> uses;
    uses.reserve(m_records.effects.size());
    for (const ZelEntityEffect* e : m_records.effects)
        ++uses[e->material];
    for (const ZelEntityEffect* e : m_records.effects)
        if (uses.find(e->material)->second > 1)
            m_sharedMaterials[e->material].push_back(e->name);
}

} // namespace ZelCore
