// Reading the service's check-file reply before a download: only a real
// answer counts; anything else fails the download instead of leaving it
// waiting.
#include "ServiceReplies.h"

#include <gtest/gtest.h>

using Zel::CheckFileReply;

// Status and body have to agree: a path sent with 500 fails, and so does an empty body sent with
// 200.
TEST(CheckFileReply, OnlyA200WithAPathOrNotExistIsAnAnswer)
{
    struct Case {
        const char* what;
        int status;
        QByteArray body;
        CheckFileReply::Result result;
        // UTF-8, and empty for the rows that are not Found: a refused path such as "/etc/passwd"
        // must not be handed on in the reply.
        const char* path;
    };
    // In the GB2312 row the bytes c9 b3 b7 a2 must come out as the two characters that the
    // expected path holds in UTF-8, so the body has to be decoded, not copied. "Not Exist" is an
    // answer with 200 and a failure with 403.
    const Case cases[] = {
        {"found", 200, "UploadFiles/Max/3/chair.zip", CheckFileReply::Found, "UploadFiles/Max/3/chair.zip"},
        {"found, GB2312 name", 200, QByteArray("UploadFiles/Pic/\xc9\xb3\xb7\xa2.zip"), CheckFileReply::Found,
         "UploadFiles/Pic/沙发.zip"},
        {"found, blanks around", 200, "  UploadFiles/a.zip\r\n", CheckFileReply::Found, "UploadFiles/a.zip"},
        {"not there", 200, "Not Exist", CheckFileReply::NotFound, ""},
        {"empty 200 body", 200, "", CheckFileReply::Failed, ""},
        {"blank 200 body", 200, " \r\n", CheckFileReply::Failed, ""},
        {"bad request, empty body", 400, "", CheckFileReply::Failed, ""},
        {"refused with a text", 403, "Not Exist", CheckFileReply::Failed, ""},
        {"server error with a path", 500, "UploadFiles/a.zip", CheckFileReply::Failed, ""},
        {"no reply at all", 0, "", CheckFileReply::Failed, ""},
        {"climbs out", 200, "UploadFiles/../../etc/passwd", CheckFileReply::Failed, ""},
        {"absolute", 200, "/etc/passwd", CheckFileReply::Failed, ""},
        {"backslash", 200, "UploadFiles\\..\\x", CheckFileReply::Failed, ""},
        {"empty part", 200, "UploadFiles//x.zip", CheckFileReply::Failed, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CheckFileReply reply = Zel::readCheckFileReply(c.status, c.body);
        EXPECT_EQ(c.result, reply.result);
        // Compared for failures too, where the path must be empty.
        EXPECT_EQ(QString::fromUtf8(c.path), reply.path);
    }
}
