// Resources of an executable: files kept inside a program file, each under a
// type (a short text such as "OSM") and a 16-bit number, as Windows keeps
// them in its resource section. Linux executables have no such section, so
// the resources are appended to the program file, where the loader never
// looks, with a table and a fixed-size trailer at the very end:
//
//   [the program as built][resource data ...][table][trailer]
//
// All numbers are little-endian.
//   trailer, 32 bytes: u64 program size (where resource data may start),
//                      u64 table offset, u32 entry count, u32 CRC-32 of the
//                      table, then the 8 bytes "ZELRSRC1".
//   table, one entry after the other:
//                      u8 type length (1 to 64), the type (printable ASCII,
//                      no blank), u16 number, u16 language, u64 data offset,
//                      u64 data size, u32 CRC-32 of the data.
// A file whose last 8 bytes are not the magic has no resources; a file that
// has the magic and anything wrong behind it is damaged and refused whole.
//
// Updates work as on Windows: begin, any number of writes, end. Ending an
// update that only adds resources appends their data in place; one that
// replaces or deletes resources rewrites the file through a temporary file
// beside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ZelPlatform {

constexpr std::size_t kExeResourceTrailerSize = 32;
constexpr std::size_t kExeResourceMaxTypeLength = 64;
extern const char kExeResourceMagic[8];

// CRC-32 as zip and PNG use it (reflected polynomial 0xEDB88320).
std::uint32_t crc32(const void* data, std::size_t size, std::uint32_t previous = 0);

// A type that the table can hold: 1 to 64 printable ASCII characters, no blank.
bool isValidResourceType(const std::string& type);

struct ExeResource {
    std::string type;
    std::uint16_t id = 0;
    std::uint16_t language = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
};

// Reads the resource table of a program file.
class ExeResourceFile {
public:
    // False, with the reason, when the file cannot be read or its table is
    // damaged. A file without a table opens with no resources.
    bool open(const std::string& path, std::string* error = nullptr);

    const std::vector<ExeResource>& resources() const { return m_resources; }
    // The resource of that type and number (any language), or null.
    const ExeResource* find(const std::string& type, std::uint16_t id) const;
    // The program's own bytes end here (the whole file when it has no table).
    std::uint64_t programSize() const { return m_programSize; }
    std::uint64_t tableOffset() const { return m_tableOffset; }
    bool hasTable() const { return m_hasTable; }

    // The resource's bytes, checked against its CRC. False with the reason
    // when they cannot be read or do not match.
    bool read(const ExeResource& resource, std::string& bytes, std::string* error = nullptr) const;

private:
    std::string m_path;
    std::vector<ExeResource> m_resources;
    std::uint64_t m_programSize = 0;
    std::uint64_t m_tableOffset = 0;
    bool m_hasTable = false;
};

// One update of a program file's resources.
class ExeResourceUpdate {
public:
    ExeResourceUpdate() = default;
    ExeResourceUpdate(const ExeResourceUpdate&) = delete;
    ExeResourceUpdate& operator=(const ExeResourceUpdate&) = delete;

    // Starts an update of an existing file; with deleteExisting its present
    // resources go (the program stays). False when the file cannot be read
    // and written or its table is damaged.
    bool begin(const std::string& path, bool deleteExisting, std::string* error = nullptr);
    // Adds or replaces the resource of (type, id, language). Empty data with
    // remove set deletes it instead. False for an invalid type or outside an
    // update.
    bool update(const std::string& type, std::uint16_t id, std::uint16_t language, const std::string& data,
                std::string* error = nullptr);
    bool remove(const std::string& type, std::uint16_t id, std::uint16_t language, std::string* error = nullptr);
    // Writes the update (or, with discard, drops it). False with the reason
    // when the file could not be written; an append that fails leaves the
    // file as it was before the update.
    bool end(bool discard, std::string* error = nullptr);

private:
    struct Pending {
        std::string type;
        std::uint16_t id = 0;
        std::uint16_t language = 0;
        bool removed = false;
        std::string data;
        // The table entry of this resource written at offset.
        ExeResource placedAt(std::uint64_t offset) const;
    };
    bool appendInPlace(std::string* error);
    bool rewrite(std::string* error);

    bool m_active = false;
    bool m_dropExisting = false;
    std::string m_path;
    ExeResourceFile m_before;
    std::vector<Pending> m_pending;
};

// Encodes a table and its trailer for the given entries (used by the update
// and by tests that build files by other means).
std::string encodeResourceTable(const std::vector<ExeResource>& resources, std::uint64_t programSize,
                                std::uint64_t tableOffset);

// One complete update that writes one resource, as a single call.
bool updateExeResource(const std::string& path, const std::string& type, std::uint16_t id,
                       std::uint16_t language, const std::string& data, std::string* error = nullptr);

} // namespace ZelPlatform
