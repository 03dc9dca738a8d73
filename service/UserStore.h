// Users of the stand-in service, kept in its database. A user's password is
// never stored: the database keeps a random salt and a PBKDF2-SHA256 key
// derived from the sign-in credential (the double MD5 text the program
// sends), which is all the check needs.
#pragma once

#include "ServiceDatabase.h"

#include <optional>
#include <string>

namespace ZelService {

class UserStore {
public:
    explicit UserStore(ServiceDatabase& database) : m_db(database) {}

    // Adds the user, or replaces the user of that name, with the credential
    // of `utf8Password`.
    bool addUser(const std::string& name, const std::string& utf8Password, unsigned accountCode,
                 std::string* error) const;

    // The account code when `credential` is right for `name`, else nothing.
    std::optional<unsigned> check(const std::string& name, const std::string& credential) const;

private:
    ServiceDatabase& m_db;
};

// A user name the store accepts: not empty, valid UTF-8, no control characters.
bool isAcceptableUserName(const std::string& name);

} // namespace ZelService
