#include "UserStore.h"

#include "DataFolder.h"
#include "LoginCredential.h"
#include "ZelPlatform.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QUrl>

#include <fstream>
#include <sstream>

namespace ZelService {

namespace {

constexpr int kIterations = 20000;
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
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

std::string encodeName(const std::string& name)
{
    return QUrl::toPercentEncoding(QString::fromStdString(name)).toStdString();
}

std::string decodeName(const std::string& field)
{
    return QByteArray::fromPercentEncoding(QByteArray::fromStdString(field)).toStdString();
}

std::optional<StoredUser> parseLine(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t'))
        fields.push_back(field);
    if (fields.size() != 5)
        return std::nullopt;
    StoredUser user;
    user.name = decodeName(fields[0]);
    try {
        user.accountCode = static_cast<unsigned>(std::stoul(fields[1]));
        user.iterations = std::stoi(fields[2]);
    } catch (...) {
        return std::nullopt;
    }
    user.saltHex = fields[3];
    user.keyHex = fields[4];
    if (user.name.empty() || user.iterations <= 0 || user.iterations > 10000000 || user.saltHex.empty() || user.keyHex.empty())
        return std::nullopt;
    return user;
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

std::vector<StoredUser> UserStore::load() const
{
    std::vector<StoredUser> users;
    std::ifstream in(m_file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (auto user = parseLine(line))
            users.push_back(*user);
    }
    return users;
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
    QByteArray salt(16, '\0');
    for (char& c : salt)
        c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    StoredUser added;
    added.name = name;
    added.accountCode = accountCode;
    added.iterations = kIterations;
    added.saltHex = salt.toHex().toStdString();
    added.keyHex = deriveKey(Zel::loginCredentialOfUtf8(utf8Password), salt, kIterations).toHex().toStdString();

    std::vector<StoredUser> users = load();
    bool replaced = false;
    for (StoredUser& user : users) {
        if (user.name == name) {
            user = added;
            replaced = true;
        }
    }
    if (!replaced)
        users.push_back(added);

    std::string text = "# zel-service users: name, account code, PBKDF2-SHA256 iterations, salt, key\n";
    for (const StoredUser& user : users) {
        text += encodeName(user.name) + '\t' + std::to_string(user.accountCode) + '\t'
            + std::to_string(user.iterations) + '\t' + user.saltHex + '\t' + user.keyHex + '\n';
    }
    return writeFileAtomically(m_file, text,
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                               error);
}

std::optional<unsigned> UserStore::check(const std::string& name, const std::string& credential) const
{
    for (const StoredUser& user : load()) {
        if (user.name != name)
            continue;
        const QByteArray salt = QByteArray::fromHex(QByteArray::fromStdString(user.saltHex));
        const QByteArray expected = QByteArray::fromHex(QByteArray::fromStdString(user.keyHex));
        if (equalInConstantTime(deriveKey(credential, salt, user.iterations), expected))
            return user.accountCode;
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace ZelService
