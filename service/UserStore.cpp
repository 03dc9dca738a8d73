/*
 * Creates users with a salted PBKDF2 key and checks credentials against it. addUser() first turns
 * the password into the credential text, whereas check() receives that text ready made; both then
 * go through deriveKey(), so the two must agree on its form.
 */
#include "UserStore.h"

#include "LoginCredential.h"
#include "ZelPlatform.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>


namespace ZelService {

namespace {

// Stored with each user and read back by check(), so a new value here applies only to users added
// afterwards.
constexpr int kIterations = 20000;
// Not stored per user: with another length, check() would reject every key derived before the
// change.
constexpr int kKeyBytes = 32;

QByteArray deriveKey(const std::string& credential, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256,
                                              QByteArray::fromStdString(credential), salt,
                                              iterations, kKeyBytes);
}

bool equalInConstantTime(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // Collects the differences of all bytes instead of stopping at the first, so the time taken
    // does not show how many leading bytes agree.
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

bool isAcceptableUserName(const std::string& name)
{
    if (name.empty() || name.size() > 255 || !ZelPlatform::isValidUtf8(name))
        return false;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

bool UserStore::addUser(const std::string& name, const std::string& utf8Password,
                        unsigned accountCode, std::string* error) const
{
    if (!isAcceptableUserName(name)) {
        if (error)
            *error = "the user name must be non-empty UTF-8 text without control characters";
        return false;
    }
    if (utf8Password.empty() || !ZelPlatform::isValidUtf8(utf8Password)) {
        if (error)
            *error = "the password must be non-empty UTF-8 text";
        return false;
    }
    // A fresh salt for every call gives users with the same password different keys.
    QByteArray salt(16, '\0');
    for (char& c : salt)
        c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    StoredUser added;
    added.name = name;
    added.accountCode = accountCode;
    added.iterations = kIterations;
    added.saltHex = salt.toHex().toStdString();
    added.keyHex = deriveKey(Zel::loginCredentialOfUtf8(utf8Password), salt, kIterations).toHex().toStdString();

    return m_db.putUser(added, error);
}

std::optional<unsigned> UserStore::check(const std::string& name, const std::string& credential) const
{
    const auto user = m_db.user(name);
    if (!user)
        return std::nullopt;
    const QByteArray salt = QByteArray::fromHex(QByteArray::fromStdString(user->saltHex));
    const QByteArray expected = QByteArray::fromHex(QByteArray::fromStdString(user->keyHex));
    // An unknown name and a wrong credential both give nothing, so the caller cannot tell them
    // apart by the result.
    if (!equalInConstantTime(deriveKey(credential, salt, user->iterations), expected))
        return std::nullopt;
    return user->accountCode;
}

} // namespace ZelService
