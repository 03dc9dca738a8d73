/*
 * Checks the MD5 code against known digests and against Qt's own MD5, then checks the login
 * credential built from two MD5 passes. Both digest helpers take the same byte string and return
 * hex text, so one comparison covers a whole case. Fixed vectors come first, followed by inputs
 * chosen for their length, size or high bytes. The credential tests compare with a value worked
 * out by Qt or with a fixed text, not with the project's own MD5.
 */
#include "CMD5Checksum.h"
#include "LoginCredential.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

std::string digestOf(const std::string& bytes)
{
    return CMD5Checksum::hexDigest(reinterpret_cast<const unsigned char*>(bytes.data()),
                                   static_cast<unsigned int>(bytes.size()));
}

std::string qtDigestOf(const std::string& bytes)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Md5)
        .toHex()
        .toStdString();
}

} // namespace

TEST(Md5, Rfc1321TestSuite)
{
    struct Case { const char* message; const char* digest; };
    // The 62-byte message leaves no room in its first block for the 0x80 byte and the 8-byte
    // length (62 + 1 + 8 = 71), so its padding spills into a second one.
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(digestOf(c.message), c.digest) << '"' << c.message << '"';
}

TEST(Md5, NullPointerWithZeroLengthIsTheEmptyMessage)
{
    EXPECT_EQ(CMD5Checksum::hexDigest(nullptr, 0), "d41d8cd98f00b204e9800998ecf8427e");
}

// Every length from 0 to 200 crosses the one- and two-block padding cases
// (55, 56, 63, 64, 65 ...); random bytes include every value above 127.
TEST(Md5, MatchesQtOnRandomInputsOfEveryLengthUpTo200)
{
    // The fixed seed repeats the same bytes on every run, so a reported length and round can be
    // reproduced.
    std::mt19937 random(20240611u);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int length = 0; length <= 200; ++length) {
        for (int round = 0; round < 3; ++round) {
            std::string bytes(static_cast<std::size_t>(length), '\0');
            for (char& c : bytes)
                c = static_cast<char>(byte(random));
            ASSERT_EQ(digestOf(bytes), qtDigestOf(bytes)) << "length " << length << " round " << round;
        }
    }
}

TEST(Md5, LargeInputMatchesQt)
{
    // 3 MiB is 49152 full blocks of 64 bytes; the 17 extra bytes leave a partial block to be
    // padded.
    std::string bytes(3 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    EXPECT_EQ(digestOf(bytes), qtDigestOf(bytes));
}

TEST(Md5, HighBytesAreUnsigned)
{
    // This string and the one compared below agree in the low seven bits of each byte (0x80 and
    // 0x00, 0xff and 0x7f), so only the top bit tells them apart. The explicit length 4 is needed
    // there because that string starts with a zero byte.
    const std::string bytes("\x80\xff\xfe\x81", 4);
    EXPECT_EQ(digestOf(bytes), qtDigestOf(bytes));
    EXPECT_NE(digestOf(bytes), digestOf(std::string("\x00\x7f\x7e\x01", 4)));
}

// The credential is MD5 over the upper-case MD5 text of the password's
// GB2312 bytes, upper-cased. The expected values are built here from Qt's
// MD5 over the GB2312 bytes written out by hand.
TEST(Credential, DoubleMd5OfGb2312Bytes)
{
    auto expected = [](const QByteArray& gb) {
        // The second pass hashes the 32 hex characters, not the 16 raw bytes, so upper-casing here
        // changes the final digest and not just its look.
        const QByteArray first = QCryptographicHash::hash(gb, QCryptographicHash::Md5).toHex().toUpper();
        return QCryptographicHash::hash(first, QCryptographicHash::Md5).toHex().toUpper().toStdString();
    };
    struct Case { const char* utf8; QByteArray gb; };
    const Case cases[] = {
        {"secret1", QByteArray("secret1")},
        {"密码", QByteArray::fromHex("c3dcc2eb")},
        {"密码123", QByteArray::fromHex("c3dcc2eb313233")},
        {"中文 pass", QByteArray::fromHex("d6d0cec42070617373")},
        {"a", QByteArray("a")},
    };
    for (const Case& c : cases) {
        const std::string credential = Zel::loginCredentialOfUtf8(c.utf8);
        EXPECT_EQ(credential, expected(c.gb)) << c.utf8;
        EXPECT_EQ(Zel::loginCredentialOfGb(c.gb.toStdString()), credential) << c.utf8;
        EXPECT_EQ(credential.size(), 32u);
        EXPECT_EQ(credential.find_first_not_of("0123456789ABCDEF"), std::string::npos) << credential;
    }
}

TEST(Credential, KnownValueOfAsciiPassword)
{
    // md5("secret1") upper-cased, then md5 of that text, upper-cased.
    EXPECT_EQ(Zel::loginCredentialOfUtf8("secret1"), "5466A5A4CCE7FE9401B3F3F0A14D516F");
}
