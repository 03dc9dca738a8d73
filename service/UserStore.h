// Users of the stand-in service, kept in one text file of the data folder.
// A user's password is never stored: the file keeps a random salt and a
// PBKDF2-SHA256 key derived from the sign-in credential (the double MD5 text
// the program sends), which is all the check needs.
//
// File format, one user a line, fields separated by tabs:
//   <user name, percent-encoded UTF-8> <account code> <iterations> <salt hex> <key hex>
// Lines starting with "#" are comments.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ZelService {

struct StoredUser {
    std::string name; // UTF-8
    unsigned accountCode = 10;
    int iterations = 0;
    std::string saltHex;
    std::string keyHex;
};

class UserStore {
public:
    explicit UserStore(std::filesystem::path file) : m_file(std::move(file)) {}

    // Adds the user, or replaces the user of that name, with the credential
    // of `utf8Password`. The file is rewritten atomically, mode 0600.
    bool addUser(const std::string& name, const std::string& utf8Password, unsigned accountCode,
                 std::string* error) const;

    // The account code when `credential` is right for `name`, else nothing.
    std::optional<unsigned> check(const std::string& name, const std::string& credential) const;

    // All users in file order; a damaged line is skipped.
    std::vector<StoredUser> load() const;

private:
    std::filesystem::path m_file;
};

// A user name the store accepts: not empty, valid UTF-8, no control characters.
bool isAcceptableUserName(const std::string& name);

} // namespace ZelService
