// zelviewertemplate: makes the viewer template "Velmoor.dat" that the
// editor's export fills with a design: the viewer program followed by its
// own run-time files as "RUN" resources (ViewerPackage.h): the list as
// "RUN" 1, the files from "RUN" 2 on.
//
//   zelviewertemplate <viewer program> <output> <name>=<file>... <folder>/=<folder>...
//
// "<name>=<file>" takes one file under that name; "<folder>/=<folder>"
// takes every file below the folder under folder/ + its relative path.
#include "ViewerPackage.h"
#include "ZelExeResources.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

bool readFile(const fs::path& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::cerr << "usage: zelviewertemplate <viewer program> <output> <name>=<file>... <folder>/=<folder>...\n";
        return 2;
    }
    const std::string viewer = argv[1];
    const std::string output = argv[2];

    // Name in the viewer's folder -> file on disk, sorted by name.
    std::map<std::string, fs::path> files;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        const std::size_t eq = arg.find('=');
        if (eq == std::string::npos || eq == 0) {
            std::cerr << "zelviewertemplate: not <name>=<file>: " << arg << "\n";
            return 2;
        }
        const std::string name = arg.substr(0, eq);
        const fs::path source = arg.substr(eq + 1);
        if (name.back() == '/') {
            std::error_code ec;
            for (fs::recursive_directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec))
                if (it->is_regular_file())
                    files[name + fs::relative(it->path(), source).generic_string()] = it->path();
            if (ec) {
                std::cerr << "zelviewertemplate: cannot list " << source << ": " << ec.message() << "\n";
                return 1;
            }
        } else {
            files[name] = source;
        }
    }

    const std::string temp = output + ".part";
    std::error_code ec;
    fs::copy_file(viewer, temp, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        std::cerr << "zelviewertemplate: cannot copy " << viewer << ": " << ec.message() << "\n";
        return 1;
    }
    ZelPlatform::ExeResourceUpdate update;
    std::string error;
    if (!update.begin(temp, true, &error)) {
        std::cerr << "zelviewertemplate: " << error << "\n";
        return 1;
    }
    std::string list;
    std::uint16_t id = Velmoor::kRunListId + 1;
    for (const auto& [name, path] : files) {
        std::string bytes;
        if (!readFile(path, bytes)) {
            std::cerr << "zelviewertemplate: cannot read " << path << "\n";
            update.end(true);
            fs::remove(temp);
            return 1;
        }
        list += std::to_string(id) + "-" + name + "\r\n";
        update.update(Velmoor::kRunType, id++, 0, bytes);
    }
    update.update(Velmoor::kRunType, Velmoor::kRunListId, 0, list);
    if (!update.end(false, &error)) {
        std::cerr << "zelviewertemplate: " << error << "\n";
        fs::remove(temp);
        return 1;
    }
    ::chmod(temp.c_str(), 0755);
    fs::rename(temp, output, ec);
    if (ec) {
        std::cerr << "zelviewertemplate: cannot write " << output << ": " << ec.message() << "\n";
        return 1;
    }
    return 0;
}
