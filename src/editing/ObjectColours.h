// Colours of the scene's objects: the colour panel's cell put on a picked
// sub-entity, the hue, saturation and brightness sliders, the four
// scene-wide colours and own material copies for a freshly placed product.
// A whole-material change keeps the material before and after it in an
// undo record. No Qt.
#pragma once

#include "Operate.h"

#include <OgreColourValue.h>
#include <OgrePrerequisites.h>

#include <memory>
#include <string>

struct IZelEffectManager;

namespace ZelCore {

class OgreEditorSystem;
class UndoList;
class ZelFileAccess;

class ObjectColours
{
public:
    ObjectColours(OgreEditorSystem& engine, Ogre::SceneManager* sceneManager, UndoList& undo);
    ObjectColours(const ObjectColours&) = delete;
    ObjectColours& operator=(const ObjectColours&) = delete;

    // The colour of the colour panel's cell put on a sub-entity, one undo
    // record; nothing when the cell or the sub-entity does not exist.
    void applyPanelCell(int cell, Ogre::Entity* entity, int subIndex);
    // Recolours a sub-entity that shows a colour texture; -1 keeps a
    // component.
    void setHSB(Ogre::Entity* entity, int subIndex, float hue, float saturation, float brightness);
    // One of the four scene-wide colours (an EFFECTKIND), pushed into every
    // object.
    void changeColor(int kind, Ogre::ColourValue colour);
    // Gives every sub-entity of a freshly placed product its own material
    // copy; with record, the scene's effect records name the copies.
    void createNewMaterials(const std::string& entityName, bool record);
    // A change of a sub-entity's whole material (a colour-panel cell, a
    // pasted look): the material and its scene effect record are kept before
    // the change, and again after it when the record joins the undo list.
    // Null when the entity or sub-entity does not exist.
    std::unique_ptr<OperateColourPanel> beginMaterialChange(const std::string& entityName, int subIndex);
    void endMaterialChange(std::unique_ptr<OperateColourPanel> record);

private:
    IZelEffectManager* effects() const;
    ZelFileAccess* sceneLoader() const;

    OgreEditorSystem& m_engine;
    Ogre::SceneManager* m_sceneMgr = nullptr;
    UndoList& m_undo;
    // Numbers the material copies of the records ("Op_Un_Mat_" / "Op_Re_Mat_").
    int m_counter = 0;
};

} // namespace ZelCore
