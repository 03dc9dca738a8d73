// Files for the merge tests: whole files read and written, every file of a
// folder with its bytes, and the members of a package.
#pragma once

#include "ZelZipArchive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace mergetest {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Every file and folder below a folder, by relative path: a file's bytes,
// "-> target" for a link, "<folder>" for a folder.
inline std::map<std::string, std::string> tree(const fs::path& folder)
{
    std::map<std::string, std::string> out;
    if (!fs::exists(folder))
        return out;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const std::string key = fs::relative(e.path(), folder).string();
        if (e.is_symlink())
            out[key] = "-> " + fs::read_symlink(e.path()).string();
        else if (e.is_regular_file())
            out[key] = readFile(e.path());
        else
            out[key] = "<folder>";
    }
    return out;
}

// Name -> content of every member of a package.
inline std::map<std::string, std::string> packageContent(const std::string& zip)
{
    std::map<std::string, std::string> out;
    std::vector<std::string> names;
    EXPECT_TRUE(ZelCore::ZelZipArchive::listMembers(zip, names)) << zip;
    for (const std::string& n : names) {
        std::string content;
        EXPECT_TRUE(ZelCore::ZelZipArchive::readMember(zip, n, content)) << n;
        out[n] = content;
    }
    return out;
}

} // namespace mergetest
