// Zip packages and scrambled pictures.
//
// Packages are written through minizip: every member deflated at the
// default level, no extra fields, no comments, all-zero dates. A package is
// written to a temporary file beside it and renamed over it when complete,
// so a failed write leaves the old package as it was.
#pragma once

#include "ZelScrambler.h"

#include <OgreDataStream.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ZelCore {

class ZelZipArchive {
public:
    ZelZipArchive();
    virtual ~ZelZipArchive();
    ZelZipArchive(const ZelZipArchive&) = delete;
    ZelZipArchive& operator=(const ZelZipArchive&) = delete;

    // ---- Writing packages ------------------------------------------------------
    // Adds the file as one member named by the file path as given. With
    // append false the package is created anew (replacing an old one).
    bool addFileToZip(std::string filePath, std::string zipPath, bool append);
    // Adds the bytes of content as one member.
    bool addBufferToZip(std::string memberName, std::string zipPath, std::string content, bool append);
    // One member of a package written from a file.
    struct PackageMember {
        std::string name;     // member name inside the package
        std::string filePath; // file whose bytes the member holds
    };
    // Writes a new package holding the files in the given order, in one
    // pass. All or nothing: on any failure no package is left at zipPath.
    bool writePackage(const std::string& zipPath, const std::vector<PackageMember>& members);
    // Writes a new package: the given member first, then every file member
    // of the source package except one of that name.
    bool copyZipReplacing(std::string newZipPath, std::string sourceZipPath, std::string memberName,
                          std::string content);

    // ---- Reading packages ------------------------------------------------------
    // The names of the file members of a package, in its own order.
    static bool listMembers(const std::string& zipPath, std::vector<std::string>& names);
    // The content of one member (exact name); false when there is none or it
    // is larger than maxBytes.
    static bool readMember(const std::string& zipPath, const std::string& memberName,
                           std::string& content, std::size_t maxBytes = 64u << 20);

    // What loadEffectScripts asks of the editing controller and the scene
    // loader: give an entity its own material copies (plain: no effect file
    // follows), and read an effect document for an entity.
    struct EffectScriptHooks {
        std::function<void(const std::string& entity, bool plain)> createNewMaterials;
        std::function<bool(const std::string& text, const std::string& entity)> parseSingleEffect;
    };
    void setEffectScriptHooks(EffectScriptHooks hooks) { m_hooks = std::move(hooks); }
    // After a product was placed: reads base + ".effect" from its package
    // (base: the mesh file name up to its first "."). True when it was there.
    bool loadEffectScripts(std::string zipPath, std::string meshFile, std::string entityName);

    // ---- Scrambled pictures --------------------------------------------------
    void setScramblerSettings(const ScramblerSettings& settings);
    const ScramblerSettings& scramblerSettings() const { return m_scrambler; }
    // Reads a picture file and undoes the scrambling. The caller frees data
    // with delete[].
    bool readScrambledFile(const char* path, char*& data, int& length);
    bool readScrambledFile(const std::string& path, std::vector<char>& bytes);
    // Creates the texture (group "tempPic") from the picture unless a
    // texture of that name was made already in this scene.
    void loadScrambledTexture(std::string picturePath, std::string textureName);
    // Forgets the picture textures made (the scene's "tempPic" is emptied
    // at the same time).
    void clearTextureStreams() { m_textureStreams.clear(); }
    bool hasTextureStream(const std::string& textureName) const
    {
        return m_textureStreams.count(textureName) != 0;
    }

    const std::string& lastError() const { return m_lastError; }

private:
    bool fail(const std::string& message);

    std::map<std::string, Ogre::DataStreamPtr> m_textureStreams;
    ScramblerSettings m_scrambler;
    EffectScriptHooks m_hooks;
    std::string m_lastError;
};

} // namespace ZelCore
