// A test of the session with the real engine and a shown 3D view, run from
// the program folder, with a temporary folder for the houses it writes.
#pragma once

#include "EditorSession.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <string>

namespace zeltest {

class EditorSessionFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        guiApp();
        QDir::setCurrent(QString::fromUtf8(ZEL_TEST_BIN_DIR));
        ASSERT_TRUE(dir.isValid());
        const std::string why = editor.start(320, 240);
        ASSERT_TRUE(why.empty()) << why;
    }

    QTemporaryDir dir;
    EditorSession editor;
};

} // namespace zeltest
