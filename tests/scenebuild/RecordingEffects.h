// A stand-in for the effects library that records what the scene builder
// asks of it and answers as a test arranges.
#pragma once

#include <IZelEffectManager.h>

#include <OgreException.h>
#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace scenebuild {

// Materials, clones and textures of one test live in this group and go with it.
inline const char* const kTestGroup = "SceneBuildTest";

// Logs calls in vectors and answers from tables that a test fills beforehand. Each logging method
// records first and decides its answer afterwards, so refused and throwing calls show up too.
// Per-kind counters drive applyEffect, and the material name of the sub-entity drives the flag and
// attribute answers. The scene objects are held as plain pointers and are not owned, so they must
// outlive any check that dereferences them.
class RecordingEffects : public IZelEffectManager {
public:
    // Fields copied from an EffectRequest, so a test can read them after the caller has reused or
    // destroyed its own.
    struct Request {
        int kind;
        Ogre::SubEntity* sub;
        Ogre::Camera* camera;
        float value;
    };
    struct ColourTexture {
        Ogre::SubEntity* sub;
        int red, green, blue, apply;
    };
    struct AttribSet {
        Ogre::SubEntity* sub;
        EffectAttribInfo info;
    };

    // What was asked, in order.
    std::vector<Request> requests;
    std::vector<ColourTexture> colourTextures;
    std::vector<AttribSet> attribSets;
    std::vector<Ogre::SubEntity*> attribGets;
    std::vector<Ogre::Light*> shadowLights;   // registered and not removed
    std::vector<Ogre::Light*> removedShadowLights;
    // One line per call of the operations above ("apply 0x2000",
    // "colourTexture", "attrib", "attribGet"), to check their order.
    std::vector<std::string> calls;

    // Answers.
    std::map<int, int> refusals;    // kind -> requests of that kind refused before one succeeds
    std::map<int, int> throwsLeft;  // kind -> requests of that kind that raise OGRE's exception
    std::map<std::string, int> flagsByMaterial;   // default: plain material (0x1001)
    std::map<std::string, EffectAttribInfo> attribsByMaterial;
    bool makeColourTextures = true; // false: createColourTexture gives no name

    static std::string hex(int kind)
    {
        // Room for "0x", the eight digits of a 32-bit value and the terminator. The digits are
        // lower case without padding, so expected strings in calls must be written the same way.
        char text[16];
        std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(kind));
        return text;
    }

    // The requests of one kind.
    std::vector<Request> requestsOf(int kind) const
    {
        // Returns copies in call order; requests made later do not appear in a result already
        // taken.
        std::vector<Request> out;
        for (const Request& r : requests)
            if (r.kind == kind)
                out.push_back(r);
        return out;
    }

    int applyEffect(EffectRequest* request) override
    {
        // Recorded before any throw or refusal, so a caller that retries leaves one entry per
        // attempt.
        requests.push_back({request->kind, request->subEntity, request->camera, request->value});
        calls.push_back("apply " + hex(request->kind));
        // Exceptions are used up before refusals. With throwsLeft and refusals both 1 for a kind,
        // the first call throws, the second returns 0 and the third returns 1. Indexing the map
        // creates a 0 for an unlisted kind, which therefore succeeds at once.
        if (throwsLeft[request->kind] > 0) {
            // Must be lowered before the throw, since nothing after OGRE_EXCEPT runs and the kind
            // would otherwise throw forever.
            --throwsLeft[request->kind];
            OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "texture layout allows no highlight",
                        "RecordingEffects::applyEffect");
        }
        if (refusals[request->kind] > 0) {
            --refusals[request->kind];
            return 0;
        }
        return 1;
    }
    std::string createColourTexture(Ogre::SubEntity* sub, int red, int green, int blue, int apply) override
    {
        colourTextures.push_back({sub, red, green, blue, apply});
        calls.push_back("colourTexture");
        if (!makeColourTextures)
            return std::string();
        // Made once per colour, 8 by 8, as the library does.
        const std::string name =
            "col_" + std::to_string(red) + "_" + std::to_string(green) + "_" + std::to_string(blue);
        // Needs a running OGRE TextureManager. The name depends on the colour alone, such as
        // "col_255_0_0", so a repeated colour finds the existing texture; creating it again under
        // the same name would raise an OGRE exception.
        Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
        if (!textures.resourceExists(name, kTestGroup))
            textures.createManual(name, kTestGroup, Ogre::TEX_TYPE_2D, 8, 8, 0, Ogre::PF_BYTE_RGBA);
        return name;
    }
    int setEffectAttrib(Ogre::SubEntity* sub, const EffectAttribInfo* in) override
    {
        // Copies the whole structure, so in must not be null and later changes by the caller do
        // not alter the record.
        attribSets.push_back({sub, *in});
        calls.push_back("attrib");
        return 1;
    }
    int getEffectAttrib(Ogre::SubEntity* sub, EffectAttribInfo* out) override
    {
        attribGets.push_back(sub);
        calls.push_back("attribGet");
        // Looked up by the material the sub-entity has at this moment, so giving it another
        // material can change the answer. Without an entry, out keeps what the caller put in it
        // and the result is still 1.
        auto it = attribsByMaterial.find(sub->getMaterialName());
        if (it != attribsByMaterial.end())
            *out = it->second;
        return 1;
    }
    int getEffectFlags(Ogre::SubEntity* sub) override
    {
        // Uses find instead of indexing, which would insert an entry of 0 and replace the default
        // flags on the next call.
        auto it = flagsByMaterial.find(sub->getMaterialName());
        return it == flagsByMaterial.end() ? (EFFECT_NO_HIGHLIGHT | EFFECT_NO_EFFECT) : it->second;
    }
    int addShadowLight(Ogre::Light* light) override
    {
        // Duplicates are not filtered: a light added twice is listed twice and needs two removals.
        shadowLights.push_back(light);
        return 1;
    }
    int removeShadowLight(Ogre::Light* light) override
    {
        // Logged even for a light that was never registered; the return value tells the two cases
        // apart.
        removedShadowLights.push_back(light);
        for (auto it = shadowLights.begin(); it != shadowLights.end(); ++it)
            if (*it == light) {
                // Erasing invalidates the iterator, so the loop must be left right away. Only the
                // first match goes.
                shadowLights.erase(it);
                return 1;
            }
        return 0;
    }

    // Not used by the scene builder.
    bool init(Ogre::SceneManager*, Ogre::Viewport*) override { return true; }
    bool initRTShaderSystem() override { return true; }
    void reservedA() override {}
    void shutdownRTShaderSystem() override {}
    int setupTextureShadows() override { return 1; }
    int refreshShadows(int) override { return 1; }
    // The setters store nothing, so the getters give 0.4 and 0.04 whatever was set. None of the
    // methods from here down add to calls.
    int setShadowParam(float) override { return 1; }
    float getShadowParam() override { return 0.4f; }
    int setShadowSoft(float) override { return 1; }
    float getShadowSoft() override { return 0.04f; }
    int reservedB() override { return 0; }
    int setAmbientColour(float, float, float, float) override { return 1; }
    int getAmbientColour(Ogre::ColourValue*) override { return 1; }
    double getSubEntityArea(Ogre::SubEntity*) override { return 0.0; }
    int nameContains(std::string, std::string) override { return 0; }
    int getEffectNameIndex(std::string) override { return 1; }
    int updateEffects(void*) override { return 1; }
    int hasEffect(Ogre::SubEntity*) override { return 0; }
    int createMeasure(Ogre::SubEntity*, int, int) override { return 0; }
    int copyEffect(Ogre::SubEntity*, Ogre::SubEntity*) override { return 0; }
    void setupPSSMShadows() override {}
    void reservedC(int) override {}
    void reservedD(int) override {}
    void setGlowEnabled(bool) override {}
    int setMeasureFlagB(Ogre::SubEntity*, int) override { return 0; }
    int setMeasureFlagA(Ogre::SubEntity*, int) override { return 0; }
    int removeEffect(Ogre::SubEntity*) override { return 0; }
    int removeHighlight(Ogre::SubEntity*) override { return 0; }
    int removeCompositorEffect(Ogre::SubEntity*, int) override { return 0; }
    int removeAllEffects(Ogre::Entity*) override { return 1; }
    int setEffectCamera(Ogre::Camera*, int) override { return 1; }
    void release() override {}
    // Leaves the recorded vectors and the arranged answers alone; a test that wants empty lists
    // must clear them itself.
    void clearAllEffects() override {}
    void removeMeasure(Ogre::SubEntity*) override {}
    void removeAllMeasures() override {}
};

} // namespace scenebuild
