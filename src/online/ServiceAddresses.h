// Where the service keeps the files the program fetches, below its root:
// the products' packages and pictures, and each listed work's package. The
// one place the program spells these addresses. Plain C++: the engine and
// the editing controller fetch products too.
#pragma once

#include <string>

namespace ZelService {

// The products' files: "file/<class>/<package>" and "pic/<class>/<picture>"
// below it.
inline constexpr char kProductFiles[] = "UploadFiles/Products/";
// The listed works' packages: "<work id>/<package>" below it.
inline constexpr char kWorkPackages[] = "UploadFiles/Pic/file/";

// "http://<server>/UploadFiles/Products/" for the service at `server`
// (host[:port]); empty without a server: never an address without a host.
inline std::string productFilesAddress(const std::string& server)
{
    return server.empty() ? std::string() : "http://" + server + "/" + kProductFiles;
}

} // namespace ZelService
