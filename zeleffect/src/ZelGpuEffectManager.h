// The effects library's store of shader programs.
//
// Every vertex and fragment program the effects use is GLSL 1.20 text held
// here, assembled from snippets and registered with OGRE's high-level program
// manager under a fixed "zel_" name. The constructor creates all programs,
// the two glow materials and the "Glow" compositor; the routines below put
// the programs on a material pass and bind their parameters by name.
#pragma once

#include <OgreMaterial.h>
#include <OgrePrerequisites.h>

#include <string>
#include <vector>

namespace ZelCore {
class ZelEffectsManager;
}

// Variant bits of the per-pixel lighting programs.
enum ZelPLHFlags : unsigned {
    ZEL_PLH_TEXTURE = 0x1,    // a plain texture (always passed, not looked at)
    ZEL_PLH_NORMAL_MAP = 0x4, // the surface's texture unit 1 is a normal map
    ZEL_PLH_REFLECTION = 0x8, // the surface's texture unit 1 is its reflection texture
};

class ZelGpuEffectManager {
public:
    // One row of the program table.
    struct ProgramSpec {
        const char* name;
        int type; // 0 vertex, 1 fragment
        const char* entryPoint;
        std::vector<int> snippets; // 1-based snippet numbers, joined in this order
    };

    // The compositor scheme of the "Glow" technique that does no glow work
    // (technique 0, the glow itself, has the default scheme).
    static constexpr const char* GLOW_IDLE_SCHEME = "Glow/Idle";

    ZelGpuEffectManager(ZelCore::ZelEffectsManager* owner, Ogre::SceneManager* sceneManager);
    ~ZelGpuEffectManager();

    // Creates and loads one GLSL program (type 0 vertex, otherwise fragment).
    // A taken name or a compile error is logged and nothing else happens.
    void createGpuProgram(const std::string& name, int type, const std::string& entryPoint,
                          const std::string& source);

    // Glass x2 and dark-light programs on a pass, parameters bound by name.
    static void applyGlassX2Programs(Ogre::Pass* pass);
    static void applyDarkLightPrograms(Ogre::Pass* pass);

    // Per-pixel lighting set-up of a highlight pass: passIndex 0 is the
    // ambient pass, 1 the light pass; sourceMaterial (the surface's former
    // look) supplies the texture names. Other pass indices do nothing.
    void applyPLHPrograms(unsigned flags, Ogre::Pass* pass, int passIndex,
                          Ogre::MaterialPtr sourceMaterial);

    // The program table in creation order, and the source text of a row.
    static const std::vector<ProgramSpec>& programTable();
    std::string sourceOf(const ProgramSpec& spec) const;

    // The snippets by their number (1 to 17).
    const std::string& snippet(int number) const { return m_snippets.at(number - 1); }

private:
    void buildSnippets();
    void createGlowResources();

    ZelCore::ZelEffectsManager* m_owner;
    Ogre::SceneManager* m_sceneManager;
    std::vector<std::string> m_snippets; // 17 source snippets
};

// Parameter binding helpers shared by the program set-ups: each does
// nothing when the compiled program does not expose the name.
namespace ZelGpuParams {
void setAuto(const Ogre::GpuProgramParametersSharedPtr& params, const char* name,
             int constantType, size_t extra = 0);
void setFloat(const Ogre::GpuProgramParametersSharedPtr& params, const char* name, float value);
void setSampler(const Ogre::GpuProgramParametersSharedPtr& params, const char* name, int unit);
bool exposes(const Ogre::GpuProgramParametersSharedPtr& params, const char* name);
} // namespace ZelGpuParams
