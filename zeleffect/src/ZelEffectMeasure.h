// The dimension labels of one entity: the edges of its bounding box, three
// size labels and, along the entity's local +x, -x, +z and -z, dotted lines
// with labels giving the distance to the house or the nearest other object.
// Everything hangs below the entity's scene node, so it follows the entity.
#pragma once

#include "ZelEffectPacing.h"
#include "ZelEffects.h"

#include <OgreAxisAlignedBox.h>
#include <OgreRay.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace Ogre {
class BillboardSet;
class Font;
class ManualObject;
class Texture;
}

namespace ZelCore {

class ZelEffectMeasure : public ZelEffects {
public:
    ZelEffectMeasure(ZelEffectsManager* owner, Ogre::SceneManager* scene);
    ~ZelEffectMeasure() override;

    int create() override;
    int release() override;
    // Rebuilds the house cache when the house changed; re-measures the
    // distances on the first call and then every tenth call of this object.
    int update(void* frameEvent) override;
    int getKind() override { return EFFECT_NO_EFFECT; }

    virtual void setShowSize(int show);
    virtual void setShowDistance(int show);

    // The text of a label for a length in scene units (metres): "1.25M".
    static std::string labelText(float metres);
    // Writes text in colour into the rectangle [0, width) x [0, height) of an
    // RGBA picture (alpha 0 where nothing is written): lines centred, glyph
    // alpha read through OGRE's pixel utilities.
    static bool writeText(const std::string& text, Ogre::Font* font, const Ogre::ColourValue& colour,
                          Ogre::Image& target);
    // The labels' font, set up on first use; null (and logged) when missing.
    static Ogre::Font* labelFont();

    int showSize = 0;
    int showDistance = 0;

    // One label: its text texture, billboard set, material and node.
    struct Label {
        Ogre::Texture* texture = nullptr;
        Ogre::BillboardSet* set = nullptr;
        Ogre::Material* material = nullptr;
        Ogre::SceneNode* node = nullptr;
    };
    enum { SizeLabels = 3, DistanceLabels = 4, Lines = 5 };
    const Label& sizeLabel(int i) const { return m_sizeLabels[i]; }
    const Label& distanceLabel(int i) const { return m_distanceLabels[i]; }
    Ogre::SceneNode* lineNode(int i) const { return m_lineNodes[i]; }

private:
    void refreshSizes();
    void refreshDistances();
    void rebuildHouseCache();
    float houseDistance(const Ogre::Ray& ray) const;
    float objectDistance(const Ogre::Ray& ray) const;
    bool placeLabel(int kind, int index, const std::string& text);
    bool setupMeasureBbs(const std::string& text, const Ogre::Vector3& position, int kind, int index);
    Ogre::ManualObject* makeDottedLine(int index);
    void destroyLabel(Label& label);

    int m_houseSubEntityCount = 0;
    std::vector<std::pair<Ogre::AxisAlignedBox, size_t>> m_houseBoxes;
    std::array<Ogre::Vector3, 5> m_keyPoints{};
    std::array<Ogre::ManualObject*, Lines> m_lines{};
    std::array<Ogre::SceneNode*, Lines> m_lineNodes{};
    std::array<Label, SizeLabels> m_sizeLabels{};
    std::array<Label, DistanceLabels> m_distanceLabels{};
    MeasurePacer m_pacer;
};

} // namespace ZelCore
