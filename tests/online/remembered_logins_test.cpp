/*
 * Pins down the byte layout of remembered logins and how reading and writing them behaves when the
 * data or the target path is bad. Small helpers build records, which are encoded, decoded and
 * compared field by field; one record is also held as literal bytes, so encoder and decoder cannot
 * drift together unnoticed. The stream has no header or record count, so records can be joined by
 * adding byte arrays, and reading keeps what precedes the first bad record. The file tests use a
 * temporary folder and also look at permissions and leftovers.
 */
#include "RememberedLogins.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Zel;

namespace {

// One record of alice, remembered, password of 7 characters, last used:
// written out byte by byte.
const QByteArray kAliceRecord = QByteArray::fromHex(
    "0000000a0061006c006900630065000000400035003400430034003000390030"
    "0033003400410034003400350039003300410042003500450037003500440043"
    "00370045003100310041003300330037003301000000000701");

// The credential is the value md5_test.cpp expects for "secret1", whose length is the 7 stored
// here. These fields must stay in step with kAliceRecord.
RememberedLogin alice()
{
    RememberedLogin r;
    r.userName = QStringLiteral("alice");
    r.credential = QStringLiteral("5466A5A4CCE7FE9401B3F3F0A14D516F");
    r.remember = true;
    r.reserved = false;
    r.passwordLength = 7;
    r.lastUsed = true;
    return r;
}

RememberedLogin plain(const QString& name, bool lastUsed = false, bool reserved = false)
{
    RememberedLogin r;
    r.userName = name;
    r.lastUsed = lastUsed;
    r.reserved = reserved;
    return r;
}

void expectSame(const RememberedLogin& a, const RememberedLogin& b)
{
    EXPECT_EQ(a.userName, b.userName);
    // QString compares null and empty as equal, so nullness needs its own check.
    EXPECT_EQ(a.userName.isNull(), b.userName.isNull());
    EXPECT_EQ(a.credential, b.credential);
    EXPECT_EQ(a.credential.isNull(), b.credential.isNull());
    EXPECT_EQ(a.remember, b.remember);
    EXPECT_EQ(a.reserved, b.reserved);
    EXPECT_EQ(a.passwordLength, b.passwordLength);
    EXPECT_EQ(a.lastUsed, b.lastUsed);
}

QByteArray u32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

mode_t modeOf(const QString& path)
{
    // The struct starts zeroed, so a failed stat yields mode 0, which does not match the expected
    // 0600. The mask drops the file type bits.
    struct stat st{};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
}

} // namespace

TEST(RememberedLogins, GoldenBytesOfOneRecord)
{
    EXPECT_EQ(encodeRememberedLogins({alice()}).toHex(), kAliceRecord.toHex());
}

TEST(RememberedLogins, EmptyCredentialIsWrittenWithByteCountZero)
{
    const QByteArray bytes = encodeRememberedLogins({plain(QStringLiteral("b"))});
    // "b": count 2 + 00 62; credential: count 0; bools 0 0; length 0; last 0.
    EXPECT_EQ(bytes.toHex(), QByteArray("000000020062" "00000000" "0000" "00000000" "00"));
}

TEST(RememberedLogins, RoundTripKeepsOrderAndFields)
{
    RememberedLogin chinese = plain(QStringLiteral("张三"), false, true);
    chinese.credential = QStringLiteral("1342CA93CA5C40EDB2972251673E2686");
    chinese.remember = true;
    chinese.passwordLength = 5;
    RememberedLogin nullName = plain(QString());
    const RememberedLoginList records = {plain(QStringLiteral("first")), alice(), chinese, nullName};
    const RememberedLoginList back = decodeRememberedLogins(encodeRememberedLogins(records));
    ASSERT_EQ(back.size(), records.size());
    for (int i = 0; i < records.size(); ++i)
        expectSame(back[i], records[i]);
}

// Cut the stream anywhere: exactly the complete records before the cut come
// back.
TEST(RememberedLogins, TruncatedStreamKeepsCompleteRecords)
{
    const QByteArray first = encodeRememberedLogins({alice()});
    const QByteArray both = encodeRememberedLogins({alice(), plain(QStringLiteral("bob"))});
    // The record of alice takes 89 bytes and that of bob 21, so cuts 0 to 88 give no record, 89 to
    // 109 give one and 110 gives both.
    for (int cut = 0; cut <= both.size(); ++cut) {
        const RememberedLoginList back = decodeRememberedLogins(both.left(cut));
        const int expected = cut == both.size() ? 2 : (cut >= first.size() ? 1 : 0);
        ASSERT_EQ(back.size(), expected) << "cut at " << cut;
        if (expected > 0)
            expectSame(back[0], alice());
    }
}

TEST(RememberedLogins, DamagedRecordEndsReading)
{
    const QByteArray good = encodeRememberedLogins({alice()});
    const QByteArray bobName = u32(6) + QByteArray::fromHex("0062006f0062");
    // Empty credential, both flags false, length 0, not last used: a valid ending, so that the odd
    // byte count is the only thing wrong in its case.
    const QByteArray tail = u32(0) + QByteArray::fromHex("0000") + u32(0) + QByteArray::fromHex("00");
    struct Case { const char* what; QByteArray second; };
    // 0xFFFFFFFF is -1 as a signed 32-bit value, while 0x7FFFFFFF is positive and needs an upper
    // limit to be refused. The stray bytes 01 02 join the next two zero bytes to form a count of
    // 16908288, far beyond the data left.
    const Case cases[] = {
        {"huge string length", u32(0xFFFFFFF0u) + QByteArray(64, 'x')},
        {"length beyond the end", u32(1000) + QByteArray(10, '\0')},
        {"odd byte count", u32(3) + QByteArray(3, 'a') + tail},
        {"negative password length", bobName + u32(0) + QByteArray::fromHex("0100") + u32(0xFFFFFFFFu) + QByteArray::fromHex("00")},
        {"absurd password length", bobName + u32(0) + QByteArray::fromHex("0100") + u32(0x7FFFFFFFu) + QByteArray::fromHex("00")},
        {"stray bytes", QByteArray::fromHex("0102")},
    };
    for (const Case& c : cases) {
        // A valid record follows the damage, so a result of one shows that reading stops there and
        // does not search for the next good record.
        const RememberedLoginList back = decodeRememberedLogins(good + c.second + good);
        ASSERT_EQ(back.size(), 1) << c.what;
        expectSame(back[0], alice());
    }
}

class RememberedLoginFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("halvorinth.db")); }
};

TEST_F(RememberedLoginFileTest, MissingFileGivesNothingAndIsNotCreated)
{
    EXPECT_TRUE(readRememberedLoginFile(path()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path()));
}

TEST_F(RememberedLoginFileTest, WrittenAtomicallyOwnerOnly)
{
    // An older file readable by everyone is replaced by an owner-only one.
    {
        QFile old(path());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content");
    }
    ::chmod(QFile::encodeName(path()).constData(), 0644);

    const RememberedLoginList records = {plain(QStringLiteral("x")), alice()};
    ASSERT_TRUE(writeRememberedLoginFile(path(), records));
    // Overwriting the old file in place would keep its 0644 mode.
    EXPECT_EQ(modeOf(path()), mode_t(0600));
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), encodeRememberedLogins(records));
    // QDir::Hidden also lists dot files, which a plain listing would miss.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("halvorinth.db")})
        << "no temporary file is left behind";

    const RememberedLoginList back = readRememberedLoginFile(path());
    ASSERT_EQ(back.size(), 2);
    expectSame(back[1], alice());
}

TEST_F(RememberedLoginFileTest, UnwritablePlaceFailsAndLeavesNothing)
{
    const QString inMissingFolder = dir.filePath(QStringLiteral("no/such/halvorinth.db"));
    EXPECT_FALSE(writeRememberedLoginFile(inMissingFolder, {alice()}));
    EXPECT_FALSE(QFileInfo::exists(inMissingFolder));

    // A folder in the file's place stays a folder.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("halvorinth.db")));
    EXPECT_FALSE(writeRememberedLoginFile(path(), {alice()}));
    EXPECT_TRUE(QFileInfo(path()).isDir());
}

TEST_F(RememberedLoginFileTest, OnlyTheFirstBytesOfAnOversizedFileAreRead)
{
    const QByteArray one = encodeRememberedLogins({alice()});
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(one + one + one);
    }
    // The limit is 2 * 89 + 5 = 183 bytes: two whole records and five bytes of the third, which is
    // dropped as incomplete. The next call reads the same file without that limit and gets all
    // three.
    EXPECT_EQ(readRememberedLoginFile(path(), one.size() * 2 + 5).size(), 2);
    EXPECT_EQ(readRememberedLoginFile(path()).size(), 3);
}
