/*
 * Gathers what the demo library tests need to look at installed files from outside: file access, a
 * temporary folder, and readers for zip packages, material scripts and meshes. The readers turn
 * raw content into plain structs, so tests can compare values without holding zip or OGRE handles.
 * A package member's content can be passed on as text to the script parser or as bytes to the mesh
 * importer, and the material names from the script are what the importer needs to keep those of
 * the sub-meshes. The importer works through OGRE's singletons, so OGRE's resource, material and
 * mesh managers must exist before it is called. Failures are reported differently: by an empty or
 * false result, a flag in the struct, or an exception.
 */
#include "DemoTestSupport.h"

#include <OgreDataStream.h>
#include <OgreHardwareBuffer.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreMeshSerializer.h>
#include <OgreResourceGroupManager.h>
#include <OgreSubMesh.h>

#include <unzip.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace fs = std::filesystem;

namespace demotest {

std::string programFolder()
{
    return std::string(ZEL_TEST_BIN_DIR) + "/";
}

// A file that cannot be opened gives an empty string, the same as an empty file, so callers should
// check for emptiness before searching the text.
std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The error code overload makes a missing or unreachable path answer false instead of throwing.
bool fileExists(const std::string& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Paths use '/' on every platform, so they compare directly with names written in the tests. A
// folder that does not exist throws.
std::set<std::string> filesBelow(const std::string& folder)
{
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.insert(fs::relative(entry.path(), folder).generic_string());
    return files;
}

// mkdtemp replaces the X characters in place and therefore needs the string's own writable buffer.
// If it fails, path() stays empty and the destructor has nothing to remove.
TempDir::TempDir()
{
    std::string pattern = (fs::temp_directory_path() / "zeldemo-XXXXXX").string();
    if (char* made = ::mkdtemp(&pattern[0]))
        m_path = made;
}

// Entries can only be removed from a folder its owner may write to, so rights are restored first.
// Each folder gets them before the iterator steps into it, which lets the walk reach locked
// folders inside locked ones.
TempDir::~TempDir()
{
    std::error_code ec;
    if (!m_path.empty()) {
        // A test may have taken write permission away from a folder.
        for (const auto& entry : fs::recursive_directory_iterator(m_path, ec))
            if (entry.is_directory(ec))
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_path, ec);
    }
}

// The low 16 bits hold the time and the next 5 the day; month and year are ignored. For example
// 0x00200000 has time 0 and day 0 and gives true, while 0x00210000 has day 1 and gives false.
bool hasNoTimeStamp(const PackageMember& member)
{
    const unsigned long time = member.dosDate & 0xFFFFu;
    const unsigned long day = (member.dosDate >> 16) & 0x1Fu;
    return time == 0 && day == 0;
}

// Earlier contents of members are dropped. After a failure in the middle, the members read before
// it remain in the list, so the result must be checked first. error may be null and is written
// only on failure.
bool readPackage(const std::string& zipPath, std::vector<PackageMember>& members, std::string* error)
{
    members.clear();
    unzFile zip = unzOpen(zipPath.c_str());
    if (!zip) {
        if (error)
            *error = "\"" + zipPath + "\" does not open as a zip package";
        return false;
    }
    bool ok = true;
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        unz_file_info info;
        char name[512];
        if (unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK
            || unzOpenCurrentFile(zip) != UNZ_OK) {
            ok = false;
            break;
        }
        PackageMember m;
        m.name = name;
        m.method = static_cast<int>(info.compression_method);
        m.dosDate = info.dosDate;
        m.content.resize(info.uncompressed_size);
        const unsigned size = static_cast<unsigned>(m.content.size());
        // An empty member has no bytes to fetch and counts as read with 0, but it still passes
        // through the close below.
        const int read = size == 0 ? 0 : unzReadCurrentFile(zip, &m.content[0], size);
        // Closing checks the member's CRC.
        if (read != static_cast<int>(m.content.size()) || unzCloseCurrentFile(zip) != UNZ_OK) {
            ok = false;
            break;
        }
        members.push_back(std::move(m));
    }
    // Runs after success and failure alike, and also closes a member that a short read left open.
    unzClose(zip);
    if (!ok && error)
        *error = "a member of \"" + zipPath + "\" cannot be read whole";
    return ok;
}

// Works in two passes: the text is cut into words, then the words are walked with a brace depth.
// "material Wood { technique { pass { texture_unit { texture oak.png } } } }" gives
// textures["Wood"] = {"oak.png"} and ends at depth 0. An early return leaves wellFormed false but
// keeps what was collected so far.
MaterialScript parseMaterialScript(const std::string& text)
{
    // Words, with "{" and "}" as words of their own; "//" comments dropped.
    std::vector<std::string> words;
    std::string word;
    auto flush = [&]() {
        if (!word.empty())
            words.push_back(word);
        word.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            flush();
            // Stops on the newline, which the outer loop then steps over. Losing it does no harm
            // because the word before the comment was already flushed.
            while (i < text.size() && text[i] != '\n')
                ++i;
        } else if (c == '{' || c == '}') {
            flush();
            words.emplace_back(1, c);
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            flush();
        } else {
            word += c;
        }
    }
    // Text that ends without white space still has its last word pending here.
    flush();

    MaterialScript script;
    int depth = 0;
    std::string current;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w == "{") {
            ++depth;
        } else if (w == "}") {
            if (--depth < 0)
                return script;
        } else if (depth == 0 && w == "material") {
            // A material must be followed by exactly one word and then "{". A missing name, or
            // anything between name and brace, ends the parse as malformed.
            if (i + 2 >= words.size() || words[i + 1] == "{" || words[i + 2] != "{")
                return script;
            current = words[++i];
            // Creates the entry even if no texture follows, so that materials without textures are
            // listed too.
            script.textures[current];
        } else if (depth > 0 && w == "texture" && i + 1 < words.size() && words[i + 1] != "{") {
            // Takes just the first word after "texture"; further options on the line are passed
            // over as ordinary words. "texture_unit" is a different word and does not match.
            script.textures[current].push_back(words[++i]);
        }
    }
    // Text that defines no material at all is not well formed either, even with matching braces.
    script.wellFormed = depth == 0 && !script.textures.empty();
    return script;
}

namespace {

// A group of its own, so that clearing it after an import touches nothing that other code has
// loaded.
const char* const kImportGroup = "DemoLibraryTest";

// Serves vertex and index buffers alike, since both offer the same size and read calls. The copy
// stays usable after the mesh is gone.
template <class T>
std::vector<char> bufferBytes(const T& buffer)
{
    std::vector<char> bytes(buffer->getSizeInBytes());
    buffer->readData(0, bytes.size(), bytes.data());
    return bytes;
}

} // namespace

MeshData importMesh(const std::string& bytes, const std::string& meshName,
                    const std::vector<std::string>& knownMaterials)
{
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    if (!groups.resourceGroupExists(kImportGroup))
        groups.createResourceGroup(kImportGroup);
    // Clears the group on every way out, including the throws below. Without it, a second import
    // under the same mesh name would fail as a duplicate. Being declared before the mesh pointer,
    // it is destroyed after it.
    struct Cleanup {
        ~Cleanup() { Ogre::ResourceGroupManager::getSingleton().clearResourceGroup(kImportGroup); }
    } cleanup;
    for (const std::string& name : knownMaterials)
        if (!Ogre::MaterialManager::getSingleton().resourceExists(name, kImportGroup))
            Ogre::MaterialManager::getSingleton().create(name, kImportGroup);

    // The stream wants a writable pointer and, with these flags, neither frees nor changes the
    // memory. The copy must therefore outlive the stream, which the order of declaration ensures.
    std::string copy = bytes;
    Ogre::DataStreamPtr stream = std::make_shared<Ogre::MemoryDataStream>(&copy[0], copy.size(), false, true);
    Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual(meshName, kImportGroup);
    Ogre::MeshSerializer().importMesh(stream, mesh.get());

    MeshData data;
    data.bounds = mesh->getBounds();
    data.radius = mesh->getBoundingSphereRadius();
    const auto& names = mesh->getSubMeshNameMap();
    for (unsigned short i = 0; i < mesh->getNumSubMeshes(); ++i) {
        Ogre::SubMesh* sub = mesh->getSubMesh(i);
        SubMeshData out;
        // The map leads from name to index, so it is searched backwards; a sub-mesh without an
        // entry keeps an empty name.
        for (const auto& [name, index] : names)
            if (index == i)
                out.name = name;
        out.material = sub->getMaterialName();
        if (sub->operationType != Ogre::RenderOperation::OT_TRIANGLE_LIST)
            throw std::runtime_error("sub-mesh " + std::to_string(i) + " is not a triangle list");
        Ogre::VertexData* vd = sub->useSharedVertices ? mesh->sharedVertexData : sub->vertexData;
        const Ogre::VertexDeclaration* decl = vd->vertexDeclaration;
        const Ogre::VertexElement* pos = decl->findElementBySemantic(Ogre::VES_POSITION);
        const Ogre::VertexElement* nrm = decl->findElementBySemantic(Ogre::VES_NORMAL);
        const Ogre::VertexElement* tex = decl->findElementBySemantic(Ogre::VES_TEXTURE_COORDINATES, 0);
        if (!pos || pos->getType() != Ogre::VET_FLOAT3)
            throw std::runtime_error("sub-mesh " + std::to_string(i) + " has no float positions");
        // Normals and texture coordinates are optional: in any other format they count as absent,
        // whereas positions must be three floats or the import throws.
        out.hasNormals = nrm && nrm->getType() == Ogre::VET_FLOAT3;
        out.hasUvs = tex && tex->getType() == Ogre::VET_FLOAT2;
        // Keyed by buffer source, so elements interleaved in one buffer share a single copy.
        std::map<unsigned short, std::vector<char>> sources;
        for (const Ogre::VertexElement* e : {pos, nrm, tex})
            if (e && !sources.count(e->getSource()))
                sources[e->getSource()] = bufferBytes(vd->vertexBufferBinding->getBuffer(e->getSource()));
        // Finds an element by vertex stride and offset. With 32-byte vertices, a normal at offset
        // 12 and vertexStart 0, vertex 2 is read from byte 2 * 32 + 12 = 76.
        auto floats = [&](const Ogre::VertexElement* e, std::size_t vertex, float* out, int count) {
            const auto& buffer = vd->vertexBufferBinding->getBuffer(e->getSource());
            const std::size_t at = (vd->vertexStart + vertex) * buffer->getVertexSize() + e->getOffset();
            std::memcpy(out, sources[e->getSource()].data() + at, sizeof(float) * count);
        };
        for (std::size_t v = 0; v < vd->vertexCount; ++v) {
            float f[3];
            floats(pos, v, f, 3);
            out.positions.emplace_back(f[0], f[1], f[2]);
            if (out.hasNormals) {
                floats(nrm, v, f, 3);
                out.normals.emplace_back(f[0], f[1], f[2]);
            }
            if (out.hasUvs) {
                floats(tex, v, f, 2);
                out.uvs.emplace_back(f[0], f[1]);
            }
        }
        Ogre::IndexData* id = sub->indexData;
        if (id->indexBuffer) {
            const std::vector<char> raw = bufferBytes(id->indexBuffer);
            const bool wide = id->indexBuffer->getType() == Ogre::HardwareIndexBuffer::IT_32BIT;
            for (std::size_t k = 0; k < id->indexCount; ++k) {
                // indexStart counts indices, not bytes. With indexStart 6 and k 1 the value lies
                // at byte 14 in a 16-bit buffer and at byte 28 in a 32-bit one; both are widened
                // to 32 bits.
                const std::size_t at = id->indexStart + k;
                if (wide) {
                    std::uint32_t value;
                    std::memcpy(&value, raw.data() + at * 4, 4);
                    out.indices.push_back(value);
                } else {
                    std::uint16_t value;
                    std::memcpy(&value, raw.data() + at * 2, 2);
                    out.indices.push_back(value);
                }
            }
        }
        data.subMeshes.push_back(std::move(out));
    }
    mesh.reset();
    return data;
}

// Computed from the positions and not from the stored bounds, so the two can be compared. A mesh
// without vertices gives a null box.
Ogre::AxisAlignedBox vertexExtent(const MeshData& mesh)
{
    Ogre::AxisAlignedBox box;
    for (const SubMeshData& sub : mesh.subMeshes)
        for (const Ogre::Vector3& p : sub.positions)
            box.merge(p);
    return box;
}

// Each corner is scaled, then turned, then moved; another order would give a different box. All
// eight corners count, because turning can make any of them the outermost. A box from (0,0,0) to
// (2,1,1), turned 90 degrees about Y and moved by 10 in x, spans x 10 to 11 and z -2 to 0. The
// local box must be finite, as a null box has no corners.
Ogre::AxisAlignedBox placedBox(const Ogre::AxisAlignedBox& local, const Ogre::Vector3& position,
                               const Ogre::Quaternion& orientation, const Ogre::Vector3& scale)
{
    Ogre::AxisAlignedBox box;
    for (const Ogre::Vector3& corner : local.getAllCorners())
        box.merge(orientation * (corner * scale) + position);
    return box;
}

} // namespace demotest
