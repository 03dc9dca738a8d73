// The merge command up to its request: refused without an open scene file,
// nothing more when the dialog is cancelled (nothing saved: the merge saves
// only once its file has passed its checks), the copy palette emptied when
// a file was chosen.
#include "MergeCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zel;

namespace {

struct Recorder {
    std::string sceneFile;
    QString answer;
    std::vector<std::string> calls;

    MergeCommandServices services()
    {
        MergeCommandServices s;
        s.sceneFile = [this] {
            calls.push_back("sceneFile");
            return sceneFile;
        };
        s.chooseMergeFile = [this] {
            calls.push_back("choose");
            return answer;
        };
        s.clearCopies = [this] { calls.push_back("clearCopies"); };
        s.showError = [this](const QString& text) { calls.push_back("error " + text.toStdString()); };
        return s;
    }
};

} // namespace

TEST(MergeCommand, StepsInOrder)
{
    struct Case {
        const char* what;
        std::string sceneFile;
        QString answer;
        std::vector<std::string> calls;
        bool requested;
    };
    const Case cases[] = {
        {"no scene file open", "", QStringLiteral("/x/new.osm"), {"sceneFile", "error 未打开任何场景！"}, false},
        {"dialog cancelled", "/h/House.osm", QString(), {"sceneFile", "choose"}, false},
        {"a file chosen", "/h/House.osm", QString::fromUtf8("/新/new.scene"), {"sceneFile", "choose", "clearCopies"},
         true},
    };
    for (const Case& c : cases) {
        Recorder r;
        r.sceneFile = c.sceneFile;
        r.answer = c.answer;
        const std::optional<MergeRequest> request = requestMerge(r.services());
        EXPECT_EQ(c.calls, r.calls) << c.what;
        ASSERT_EQ(c.requested, request.has_value()) << c.what;
        if (request) {
            EXPECT_EQ(c.sceneFile, request->sceneFile);
            EXPECT_EQ(c.answer.toStdString(), request->mergeFile);
        }
    }
}
