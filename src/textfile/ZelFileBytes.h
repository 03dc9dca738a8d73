// The whole content of a file in a buffer ending in a zero byte, read
// straight into place: no zero-filling first, no copy afterwards.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace ZelText {

class FileBytes {
public:
    FileBytes() = default;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    // Reads the regular file at `path` whole. False with the reason (the
    // same wording whatever the step) when it is missing, not a regular
    // file, larger than `maxBytes`, or cannot be read whole.
    bool read(const std::string& path, long long maxBytes, std::string* error);

    // The bytes, writable, followed by a zero byte (data()[size()] == 0).
    char* data() { return m_data.get(); }
    const char* data() const { return m_data.get(); }
    std::size_t size() const { return m_size; }

private:
    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
};

} // namespace ZelText
