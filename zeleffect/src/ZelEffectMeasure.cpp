/*
 * Shows an object's size and its distance to the surroundings, using box edges, four dotted lines
 * and text labels on billboards. create builds the lines and the first size labels. update
 * refreshes a cache of the house's boxes when its sub-entity count changes and, on the pacer's
 * turns, casts four rays from the box centre, rewrites the labels and stretches the dotted lines
 * to the measured length. Label textures carry their text in their name, so an unchanged text
 * costs no repainting. Lines and labels hang below the object's scene node, and release takes them
 * down again.
 */
#include "ZelEffectMeasure.h"

#include "ZelMeshInfo.h"

#include <OgreBillboard.h>
#include <OgreBillboardSet.h>
#include <OgreEntity.h>
#include <OgreException.h>
#include <OgreFont.h>
#include <OgreFontManager.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreImage.h>
#include <OgreManualObject.h>
#include <OgreMaterialManager.h>
#include <OgreMath.h>
#include <OgreMesh.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreSubMesh.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace ZelCore {

namespace {

// This entity is measured through the cached boxes of houseDistance, and objectDistance leaves it
// out.
const char* const kHouseEntity = "house_house";
// objectDistance passes over entities with these names, so they do not count as obstacles.
const char* const kIgnoredEntities[] = {"scbwx", "scbwy", "scbwz", "scbwt", "scbwu", "scbwv"};
const char* const kFontName = "BlueHighway";
const char* const kFontGroup = "General";
const char* const kBoxMaterial = "BaseMeasureMaterial";
const char* const kDottedMaterial = "BaseDottedLineMaterial";
// Line object and line node suffixes: the box, then +x, -x, +z, -z.
const char* const kLineSuffix[] = {"_manualObject", "_manualObject_x", "_manualObject_-x", "_manualObject_z",
                                   "_manualObject_-z"};
// Same order as the suffixes above and as m_keyPoints 1 to 4, so one index selects the line, its
// node and its direction.
const char* const kLineNodeSuffix[] = {"_MeasureNode", "_MeasureNode_x", "_MeasureNode_-x", "_MeasureNode_z",
                                       "_MeasureNode_-z"};
// Picture and billboard share the ratio 2:1 (0.004 units per pixel), which keeps the text
// undistorted. Change the sizes together.
constexpr int kLabelWidth = 64;
constexpr int kLabelHeight = 32;
constexpr float kBillboardWidth = 0.256f;
constexpr float kBillboardHeight = 0.128f;
constexpr float kLineLength = 15.0f;  // dotted lines, and the distance when nothing is hit
// Limits the distance to a bounding box, not to the triangle: a box entered at 9 with a surface at
// 12 yields 12, while a box first met at 11 is left out.
constexpr float kCandidateRange = 10.0f;

// An existing material of this name is reused. Self-illumination carries the colour too, so the
// lines show it without any light.
Ogre::MaterialPtr colouredMaterial(const char* name, const Ogre::ColourValue& colour)
{
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    Ogre::MaterialPtr mat = materials.getByName(name, Ogre::RGN_AUTODETECT);
    if (mat)
        return mat;
    mat = materials.create(name, Ogre::RGN_DEFAULT);
    Ogre::Pass* pass = mat->getTechnique(0)->getPass(0);
    pass->setSelfIllumination(colour);
    pass->setSpecular(colour);
    pass->setAmbient(colour);
    pass->setDiffuse(colour);
    mat->compile();
    return mat;
}

// Smallest distance at which the ray hits a front face of the sub-entity's
// world triangles; kLineLength when none.
float triangleDistance(const Ogre::Ray& ray, Ogre::SubEntity* sub)
{
    // Starting at the limit means hits beyond 15 are ignored and a miss needs no special value.
    float best = kLineLength;
    if (!sub->getParent()->getParentSceneNode())
        return best;
    const MeshInfo info = readMeshInfo(sub);
    if (info.vertices.empty() || info.indices.size() % 3 != 0)
        return best;
    for (size_t i = 0; i + 2 < info.indices.size(); i += 3) {
        const uint32_t a = info.indices[i], b = info.indices[i + 1], c = info.indices[i + 2];
        // An index past the vertex list would read outside it, so such a triangle is skipped and
        // the rest still count.
        if (a >= info.vertices.size() || b >= info.vertices.size() || c >= info.vertices.size())
            continue;
        auto hit = Ogre::Math::intersects(ray, info.vertices[a], info.vertices[b], info.vertices[c], true, false);
        if (hit.first && hit.second < best)
            best = hit.second;
    }
    return best;
}

// Decimal form of an address, used to keep label names of different scene nodes apart.
std::string addressText(const void* p)
{
    return std::to_string(reinterpret_cast<uintptr_t>(p));
}

} // namespace

ZelEffectMeasure::ZelEffectMeasure(ZelEffectsManager* owner, Ogre::SceneManager* scene)
    : ZelEffects(owner, scene)
{
}

ZelEffectMeasure::~ZelEffectMeasure()
{
    ZelEffectMeasure::release();
}

// Two decimals: 1.5 becomes "1.50M". Since 1.501 and 1.504 give the same text, tiny movements do
// not cause a label to be repainted.
std::string ZelEffectMeasure::labelText(float metres)
{
    char text[64];
    std::snprintf(text, sizeof text, "%2.2fM", metres);
    return text;
}

// Returns the registered font or defines it on first use; null when there is no font manager or
// the font cannot be loaded.
Ogre::Font* ZelEffectMeasure::labelFont()
{
    Ogre::FontManager* fonts = Ogre::FontManager::getSingletonPtr();
    if (!fonts)
        return nullptr;
    Ogre::FontPtr font = fonts->getByName(kFontName, kFontGroup);
    if (!font) {
        try {
            font = fonts->create(kFontName, kFontGroup);
            font->setType(Ogre::FT_TRUETYPE);
            font->setSource("bluehigh.ttf");
            font->setTrueTypeSize(18);
            font->setTrueTypeResolution(96);
            // The range starts after the space (32), so writeText works out the width of blanks
            // itself.
            font->addCodePointRange(Ogre::Font::CodePointRange(33, 255));
            font->load();
        } catch (const Ogre::Exception&) {
            // The half-defined font is removed, otherwise the next call would find it by name and
            // take it for a usable one.
            if (font)
                fonts->remove(font);
            return nullptr;
        }
    }
    return font.get();
}

// ---- Creation and removal ------------------------------------------------------------

int ZelEffectMeasure::create()
{
    if (!sceneNode || !subEntity)
        return 0;
    Ogre::Entity* entity = subEntity->getParent();
    const Ogre::AxisAlignedBox& box = entity->getBoundingBox();
    const Ogre::Vector3 min = box.getMinimum(), max = box.getMaximum();
    const Ogre::Vector3 c = box.getCenter();
    // Box centre, then the centres of the +x, -x, +z and -z faces, in the object's local space.
    // refreshDistances transforms them to world space whenever it measures.
    m_keyPoints = {c, Ogre::Vector3(max.x, c.y, c.z), Ogre::Vector3(min.x, c.y, c.z),
                   Ogre::Vector3(c.x, c.y, max.z), Ogre::Vector3(c.x, c.y, min.z)};

    // A missing font is only logged; the lines are still made, and the labels stay absent.
    if (!labelFont())
        zelLog("can not create BlueHighway font, please check the bluehigh.ttf at ZelEffectMeasure::setupMeasureBbs");
    colouredMaterial(kBoxMaterial, Ogre::ColourValue(0, 1, 1, 1));
    colouredMaterial(kDottedMaterial, Ogre::ColourValue(0.5f, 0.5f, 0.5f, 1));

    const std::string base = sceneNode->getName();
    // A line object of this name means the node is already being measured, so a second set is
    // refused.
    if (sceneManager->hasManualObject(base + kLineSuffix[0]))
        return 0;
    Ogre::ManualObject* edges = sceneManager->createManualObject(base + kLineSuffix[0]);
    edges->begin(kBoxMaterial, Ogre::RenderOperation::OT_LINE_LIST, Ogre::RGN_DEFAULT);
    const Ogre::AxisAlignedBox::Corners corners = box.getAllCorners();
    // Corner order of OGRE's boxes: 0-3 the far face, 4-7 the near face.
    static const int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                      {6, 7}, {7, 4}, {0, 6}, {1, 5}, {2, 4}, {3, 7}};
    // The line list takes vertices in pairs: 12 edges become 24 positions.
    for (const auto& e : kEdges) {
        edges->position(corners[e[0]]);
        edges->position(corners[e[1]]);
    }
    edges->end();
    edges->setCastShadows(false);
    m_lines[0] = edges;
    m_lineNodes[0] = sceneNode->createChildSceneNode(base + kLineNodeSuffix[0]);
    m_lineNodes[0]->attachObject(edges);

    refreshSizes();

    // On failure the parts made so far stay recorded in m_lines, where release finds them.
    for (int i = 1; i < Lines; ++i)
        if (!makeDottedLine(i))
            return 0;

    // Applied last, because these calls reach only nodes that exist by now.
    setShowSize(showSize);
    setShowDistance(showDistance);
    return 1;
}

// Takes index 1 to 4 for +x, -x, +z and -z. Returns null if a line of that name already exists.
Ogre::ManualObject* ZelEffectMeasure::makeDottedLine(int index)
{
    const std::string base = sceneNode->getName();
    if (sceneManager->hasManualObject(base + kLineSuffix[index]))
        return nullptr;
    const Ogre::AxisAlignedBox& box = subEntity->getParent()->getBoundingBox();
    const Ogre::Vector3 min = box.getMinimum(), max = box.getMaximum(), c = box.getCenter();
    Ogre::ManualObject* line = sceneManager->createManualObject(base + kLineSuffix[index]);
    line->begin(kDottedMaterial, Ogre::RenderOperation::OT_LINE_LIST, Ogre::RGN_DEFAULT);
    // Dashes 0.1 long every 0.2 from the box face outwards, over 15 units.
    const bool alongX = index <= 2;
    // sign points away from the box: index 1 starts at max.x and grows, index 2 starts at min.x
    // and shrinks.
    const float sign = (index == 1 || index == 3) ? 1.0f : -1.0f;
    const float start = alongX ? (sign > 0 ? max.x : min.x) : (sign > 0 ? max.z : min.z);
    // Multiplying by sign lets one condition serve both directions. The loop ends before dash plus
    // gap would reach 15 units, which gives about 74 dashes.
    for (float s = start; sign * (s + sign * 0.2f - start) < kLineLength; s += sign * 0.2f) {
        const float e = s + sign * 0.1f;
        line->position(alongX ? Ogre::Vector3(s, c.y, c.z) : Ogre::Vector3(c.x, c.y, s));
        line->position(alongX ? Ogre::Vector3(e, c.y, c.z) : Ogre::Vector3(c.x, c.y, e));
    }
    line->end();
    line->setCastShadows(false);
    m_lines[index] = line;
    m_lineNodes[index] = sceneNode->createChildSceneNode(base + kLineNodeSuffix[index]);
    m_lineNodes[index]->attachObject(line);
    return line;
}

int ZelEffectMeasure::release()
{
    for (int i = 0; i < Lines; ++i) {
        // Empty slots are skipped and handled ones set to null below, so release can run again
        // from the destructor.
        if (!m_lines[i])
            continue;
        if (sceneManager->hasManualObject(m_lines[i]->getName())) {
            if (sceneNode && m_lineNodes[i])
                sceneNode->removeAndDestroyChild(m_lineNodes[i]->getName());
            sceneManager->destroyManualObject(m_lines[i]);
        }
        m_lines[i] = nullptr;
        m_lineNodes[i] = nullptr;
    }
    for (Label& label : m_sizeLabels)
        destroyLabel(label);
    for (Label& label : m_distanceLabels)
        destroyLabel(label);
    m_houseBoxes.clear();
    return 1;
}

void ZelEffectMeasure::destroyLabel(Label& label)
{
    if (label.texture) {
        // The name is copied first, because removing the resource may destroy the object this
        // plain pointer leads to.
        const std::string name = label.texture->getName();
        label.texture->unload();
        Ogre::TextureManager::getSingleton().remove(name, kFontGroup);
    }
    if (label.set)
        sceneManager->destroyBillboardSet(label.set->getName());
    if (label.material) {
        const std::string name = label.material->getName();
        label.material->unload();
        Ogre::MaterialManager::getSingleton().remove(name, label.material->getGroup());
    }
    if (label.node && sceneNode)
        sceneNode->removeAndDestroyChild(label.node->getName());
    label = Label();
}

// ---- Visibility ----------------------------------------------------------------------

void ZelEffectMeasure::setShowSize(int show)
{
    // The flag is kept as well, since refreshDistances and labels built later read it.
    showSize = show;
    for (Label& label : m_sizeLabels)
        if (label.node)
            label.node->setVisible(show != 0, true);
}

void ZelEffectMeasure::setShowDistance(int show)
{
    showDistance = show;
    for (Label& label : m_distanceLabels)
        if (label.node)
            label.node->setVisible(show != 0, true);
    // Starts at 1: the box edges in slot 0 stay visible whatever the distance setting is.
    for (int i = 1; i < Lines; ++i)
        if (m_lineNodes[i])
            m_lineNodes[i]->setVisible(show != 0, true);
}

// ---- Per frame -------------------------------------------------------------------------

int ZelEffectMeasure::update(void*)
{
    // The sub-entity count is the test for a changed house; while it equals the cached number, the
    // stored boxes are reused.
    if (sceneManager->hasEntity(kHouseEntity) &&
        static_cast<int>(sceneManager->getEntity(kHouseEntity)->getNumSubEntities()) != m_houseSubEntityCount)
        rebuildHouseCache();
    // Casting rays against triangles is costly, so the pacer decides on which calls the measuring
    // runs.
    if (m_pacer.turn())
        refreshDistances();
    return 1;
}

void ZelEffectMeasure::refreshSizes()
{
    if (!subEntity || !sceneNode)
        return;
    const Ogre::AxisAlignedBox& box = subEntity->getParent()->getBoundingBox();
    // The local box times the node's own scale: a box 2 wide at scale 1.5 is labelled "3.00M".
    const Ogre::Vector3 size = (box.getMaximum() - box.getMinimum()) * sceneNode->getScale();
    for (int i = 0; i < SizeLabels; ++i)
        placeLabel(0, i, labelText(size[i]));
}

void ZelEffectMeasure::refreshDistances()
{
    if (showSize)
        refreshSizes();
    // Leaves before any ray is cast when the distances are switched off.
    if (!showDistance || !sceneNode)
        return;
    const Ogre::Vector3 p = sceneNode->_getDerivedPosition();
    const Ogre::Quaternion q = sceneNode->_getDerivedOrientation();
    const Ogre::Vector3 s = sceneNode->getScale();
    std::array<Ogre::Vector3, 5> world;
    // Local to world in the order scale, rotate, translate; another order would misplace the
    // points of a turned or scaled object.
    for (int i = 0; i < 5; ++i)
        world[i] = q * (m_keyPoints[i] * s) + p;
    for (int i = 1; i <= 4; ++i) {
        const Ogre::Vector3 towards = world[i] - world[0];
        const float length = towards.length();
        const Ogre::Ray ray(world[0], towards.normalisedCopy());
        // Both functions return at most 15, so with nothing in the way the label reads "15.00M".
        // The ray starts at the box centre, so half the object's extent is part of the distance.
        const float d = std::min(houseDistance(ray), objectDistance(ray));
        placeLabel(1, i - 1, labelText(d));

        Ogre::SceneNode* node = m_lineNodes[i];
        if (!node)
            continue;
        const bool alongX = i <= 2;
        // Shrinks the 15 unit line to the measured distance. With d = 3 and a node scale of 1, k
        // is 3 / 15 = 0.2.
        const float k = d / ((alongX ? s.x : s.z) * kLineLength);
        // Scaling also pulls the line's start towards the node's origin, and this shift puts it
        // back on the face. With scale 1, a box centred on the node, length 0.5 and k = 0.2, the
        // start falls to 0.1 and the offset of 0.4 returns it to 0.5.
        const float offset = (i == 1 || i == 3 ? 1.0f : -1.0f) * (1.0f - k) * length;
        node->setScale(alongX ? Ogre::Vector3(k, 1, 1) : Ogre::Vector3(1, 1, k));
        node->setPosition(alongX ? Ogre::Vector3(offset, 0, 0) : Ogre::Vector3(0, 0, offset));
    }
}

// ---- Distances -------------------------------------------------------------------------

void ZelEffectMeasure::rebuildHouseCache()
{
    m_houseBoxes.clear();
    Ogre::Entity* house = sceneManager->getEntity(kHouseEntity);
    m_houseSubEntityCount = static_cast<int>(house->getNumSubEntities());
    if (!house->getParentSceneNode())
        return;
    for (size_t i = 0; i < house->getNumSubEntities(); ++i) {
        const MeshInfo info = readMeshInfo(house->getSubEntity(i));
        if (info.vertices.empty() || info.indices.size() % 3 != 0)
            continue;
        // One box in world space per usable sub-entity, stored with its index so that
        // houseDistance can get back to the triangles.
        Ogre::AxisAlignedBox box;
        for (const Ogre::Vector3& v : info.vertices)
            box.merge(v);
        m_houseBoxes.emplace_back(box, i);
    }
}

// Works in two stages: the cached boxes sort out candidates cheaply, then triangleDistance reads
// the mesh of those that remain.
float ZelEffectMeasure::houseDistance(const Ogre::Ray& ray) const
{
    if (!sceneManager->hasEntity(kHouseEntity))
        return kLineLength;
    Ogre::Entity* house = sceneManager->getEntity(kHouseEntity);
    float best = kLineLength;
    for (const auto& entry : m_houseBoxes) {
        auto hit = ray.intersects(entry.first);
        // A ray starting inside a box hits it at distance 0 and so stays a candidate. The index is
        // checked because the house may have lost sub-entities since the cache was built.
        if (hit.first && hit.second < kCandidateRange && entry.second < house->getNumSubEntities())
            best = std::min(best, triangleDistance(ray, house->getSubEntity(entry.second)));
    }
    return best;
}

// Does the same for the other entities in the scene, testing their current world boxes instead of
// a cache because they can move.
float ZelEffectMeasure::objectDistance(const Ogre::Ray& ray) const
{
    const std::string self = subEntity->getParent()->getName();
    float best = kLineLength;
    for (const auto& entry : sceneManager->getMovableObjects("Entity")) {
        auto* entity = static_cast<Ogre::Entity*>(entry.second);
        const std::string& name = entity->getName();
        // The measured object is left out, since the ray starts inside its own box.
        if (name == kHouseEntity || name == self || !entity->isInScene())
            continue;
        if (std::find(std::begin(kIgnoredEntities), std::end(kIgnoredEntities), name) !=
            std::end(kIgnoredEntities))
            continue;
        auto hit = ray.intersects(entity->getWorldBoundingBox(true));
        if (!hit.first || hit.second >= kCandidateRange)
            continue;
        for (size_t i = 0; i < entity->getNumSubEntities(); ++i)
            best = std::min(best, triangleDistance(ray, entity->getSubEntity(i)));
    }
    return best;
}

// ---- Labels ------------------------------------------------------------------------------

bool ZelEffectMeasure::placeLabel(int kind, int index, const std::string& text)
{
    // Positions are in the node's local space. Kind 0 is a size label with index 0 to 2, kind 1 a
    // distance label with index 0 to 3; other kinds are refused.
    const Ogre::AxisAlignedBox& box = subEntity->getParent()->getBoundingBox();
    const Ogre::Vector3 max = box.getMaximum(), c = box.getCenter();
    Ogre::Vector3 position;
    if (kind == 0) {
        // Middles of three box edges that meet in the corner of the maxima; each label sits on an
        // edge running along the axis it measures.
        const Ogre::Vector3 at[] = {{c.x, max.y, max.z}, {max.x, c.y, max.z}, {max.x, max.y, c.z}};
        position = at[index];
    } else if (kind == 1) {
        // Half the box's extent plus 0.3, so the label floats just outside the face: a half width
        // of 0.5 puts it 0.8 from the centre.
        const float dx = (m_keyPoints[1] - m_keyPoints[0]).length() + 0.3f;
        const float dz = (m_keyPoints[3] - m_keyPoints[0]).length() + 0.3f;
        const Ogre::Vector3 at[] = {{c.x + dx, c.y, c.z}, {c.x - dx, c.y, c.z}, {c.x, c.y, c.z + dz},
                                    {c.x, c.y, c.z - dz}};
        position = at[index];
    } else {
        return false;
    }
    return setupMeasureBbs(text, position, kind, index);
}

bool ZelEffectMeasure::setupMeasureBbs(const std::string& text, const Ogre::Vector3& position, int kind,
                                       int index)
{
    // Paints the text into a new texture, then either hands it to the existing label or builds
    // material, billboard set and node for a new one. An existing label keeps its first position.
    Ogre::Font* font = labelFont();
    if (!font) {
        zelLog("can not create BlueHighway font, please check the bluehigh.ttf at ZelEffectMeasure::setupMeasureBbs");
        return false;
    }
    // Kind, node address and index keep the names of different labels apart even when their texts
    // are equal.
    const std::string tail = std::to_string(kind) + addressText(sceneNode) + std::to_string(index);
    const std::string texName = text + "_measureTex" + tail;
    Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
    if (textures.resourceExists(texName, kFontGroup))
        return true; // the label already shows this text

    Ogre::Image picture(Ogre::PF_BYTE_RGBA, kLabelWidth, kLabelHeight);
    // All bytes zero means fully transparent, so only the painted glyphs will show.
    std::fill(picture.getData(), picture.getData() + picture.getSize(), 0);
    writeText(text, font, Ogre::ColourValue::Red, picture);
    // Loaded from the picture with its whole mip-map chain, so a small label
    // far away still shows its text.
    Ogre::TexturePtr texture =
        textures.loadImage(texName, kFontGroup, picture, Ogre::TEX_TYPE_2D, Ogre::MIP_UNLIMITED);

    Label& label = kind == 0 ? m_sizeLabels[index] : m_distanceLabels[index];
    if (label.node || label.set || label.material) {
        // The material switches to the new texture before the old one is removed, so it is not
        // left naming a removed texture.
        if (label.material)
            firstPass(label.material)->getTextureUnitState(0)->setTextureName(texName, Ogre::TEX_TYPE_2D);
        // Removing the old texture also keeps the name test above valid: a name that exists
        // belongs to the text now shown.
        if (label.texture) {
            const std::string old = label.texture->getName();
            label.texture->unload();
            textures.remove(old, kFontGroup);
        }
        label.texture = texture.get();
        return true;
    }

    // These names keep the label's first text; later changes replace only the texture.
    Ogre::MaterialPtr material =
        Ogre::MaterialManager::getSingleton().create(text + "_measureMat" + tail, Ogre::RGN_DEFAULT);
    Ogre::BillboardSet* set = sceneManager->createBillboardSet(text + "_measureBbs" + tail, 1);
    Ogre::SceneNode* node =
        sceneNode->createChildSceneNode(text + "_measureNode" + tail, position, Ogre::Quaternion::IDENTITY);
    node->attachObject(set);
    set->createBillboard(Ogre::Vector3::ZERO, Ogre::ColourValue::White);
    set->setDefaultDimensions(kBillboardWidth, kBillboardHeight);
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    pass->createTextureUnitState(texName);
    // Pixels pass only when their alpha is not 0, which drops the empty background.
    pass->setAlphaRejectSettings(Ogre::CMPF_NOT_EQUAL, 0);
    pass->setLightingEnabled(false);
    pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
    // Without the depth check the label stays readable when geometry lies in front of it.
    pass->setDepthCheckEnabled(false);
    pass->setDepthWriteEnabled(false);
    set->setMaterial(material);
    // The label holds plain pointers; the texture and material managers keep the objects alive
    // until destroyLabel removes them.
    label.texture = texture.get();
    label.set = set;
    label.material = material.get();
    label.node = node;
    // A label built after the flags were set has missed setShowSize and setShowDistance, so it
    // takes its visibility from them here.
    node->setVisible((kind == 0 ? showSize : showDistance) != 0, true);
    return true;
}

// Copies glyphs from the font's texture into the picture, with lines centred and wrapped, starting
// at the top. Returns false, with the picture untouched, when the font offers no glyph texture.
bool ZelEffectMeasure::writeText(const std::string& text, Ogre::Font* font, const Ogre::ColourValue& colour,
                                 Ogre::Image& target)
{
    if (!font)
        return false;
    // The font's material and glyph texture exist only once it is loaded.
    font->load();
    Ogre::Pass* fontPass = firstPass(font->getMaterial().get());
    if (!fontPass || fontPass->getNumTextureUnitStates() == 0)
        return false;
    Ogre::TexturePtr glyphTexture = fontPass->getTextureUnitState(0)->_getTexturePtr();
    if (!glyphTexture)
        return false;
    Ogre::Image glyphs;
    glyphTexture->convertToImage(glyphs);
    const float texW = static_cast<float>(glyphs.getWidth()), texH = static_cast<float>(glyphs.getHeight());

    struct GlyphRect {
        int left, top, width, height;
    };
    auto glyphRect = [&](unsigned char ch) {
        const Ogre::Font::UVRect& uv = font->getGlyphTexCoords(ch);
        // Texture coordinates become pixels, and both edges are cut to integers before
        // subtracting. In a texture 512 wide, 0.1 to 0.15 gives 51 to 76, a width of 25.
        GlyphRect r{int(uv.left * texW), int(uv.top * texH), 0, 0};
        r.width = int(uv.right * texW) - r.left;
        r.height = int(uv.bottom * texH) - r.top;
        return r;
    };
    const int rectW = static_cast<int>(target.getWidth()), rectH = static_cast<int>(target.getHeight());
    // The largest glyph in this text sets the line height and the width of a space.
    int maxW = 0, maxH = 0;
    for (unsigned char ch : text) {
        if (ch == '\t' || ch == '\n' || ch == ' ')
            continue;
        const GlyphRect r = glyphRect(ch);
        maxW = std::max(maxW, r.width);
        maxH = std::max(maxH, r.height);
    }
    auto advance = [&](unsigned char ch) {
        // A tab counts as three spaces. Blanks are answered without a glyph lookup, as the font
        // does not load them.
        return ch == '\t' ? 3 * maxW : ch == ' ' ? maxW : glyphRect(ch).width;
    };
    // Width of the words from `from` on that fit on one line.
    auto lineWidth = [&](size_t from) {
        int width = 0;
        size_t i = from;
        while (i < text.size() && text[i] != '\n') {
            // A word includes the blank before it, so "ab cd" is measured as "ab" and " cd". With
            // widths 40 and 30 in a 64 pixel line, 70 is too much and the result is 40.
            int word = advance(text[i]);
            size_t j = i + 1;
            while (j < text.size() && text[j] != ' ' && text[j] != '\t' && text[j] != '\n')
                word += advance(text[j++]);
            if (width + word > rectW)
                break;
            width += word;
            i = j;
        }
        return width;
    };

    int y = 0;
    // Centres the line: a width of 40 in 64 pixels starts at x = 12.
    int x = (rectW - lineWidth(0)) / 2;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char ch = text[i];
        if (ch == '\n') {
            y += maxH;
            x = (rectW - lineWidth(i + 1)) / 2;
            continue;
        }
        const int step = advance(ch);
        // Wraps at the glyph that would cross the right edge and centres the remainder from there.
        // Blanks do not trigger a wrap.
        if (ch != '\t' && ch != ' ' && x + step > rectW) {
            y += maxH;
            x = (rectW - lineWidth(i)) / 2;
        }
        // A line that would not fit completely in the height ends the painting, so the rest of the
        // text is cut off.
        if (y + maxH > rectH)
            break;
        if (ch != '\t' && ch != ' ') {
            const GlyphRect r = glyphRect(ch);
            for (int gy = 0; gy < r.height; ++gy)
                for (int gx = 0; gx < r.width; ++gx) {
                    const int tx = x + gx, ty = y + gy;
                    if (tx < 0 || ty < 0 || tx >= rectW || ty >= rectH)
                        continue;
                    // The glyph's alpha is its coverage: 1 paints the full colour, 0 leaves the
                    // colour underneath.
                    const float a = glyphs.getColourAt(r.left + gx, r.top + gy, 0).a * colour.a;
                    Ogre::ColourValue out = colour * a + target.getColourAt(tx, ty, 0) * (1.0f - a);
                    // Stores the coverage as the pixel's alpha, which the label material uses for
                    // blending and for rejecting empty pixels.
                    out.a = a;
                    target.setColourAt(out, tx, ty, 0);
                }
        }
        x += step;
    }
    return true;
}

} // namespace ZelCore
