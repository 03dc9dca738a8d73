// The settings store "settings.cfg" and the display-settings page: the file
// read and written back unchanged, the recent-file list, a damaged file, and
// the page built from the render system's options.
#include "GraphicsSettingsWidget.h"
#include "RecentFiles.h"
#include "ZelLogView.h"
#include "ViewTestSupport.h"

#include "qtvariantproperty.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// An unreadable or absent file gives empty bytes, so a comparison with non-empty expected text
// fails instead of stopping the test.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The failed assertion leaves only this helper, not the test that called it. QFile closes and
// flushes when it goes out of scope, so the bytes are on disk before a widget opens the path.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The order of the possible values matters: the page selects FSAA by index and falls back to the
// first value when the stored one is not offered.
Ogre::ConfigOption option(const char* name, const char* current, std::initializer_list<const char*> possible)
{
    Ogre::ConfigOption o;
    o.name = name;
    o.currentValue = current;
    for (const char* p : possible)
        o.possibleValues.push_back(p);
    o.immutable = false;
    return o;
}

// What the GL render system offers (it has no "Rendering Device").
Ogre::ConfigOptionMap glOptions()
{
    Ogre::ConfigOptionMap map;
    map["FSAA"] = option("FSAA", "0", {"0", "2", "4", "8"});
    map["VSync"] = option("VSync", "Yes", {"Yes", "No"});
    map["VSync Interval"] = option("VSync Interval", "1", {"1", "2", "3", "4"});
    // This option and the next get no row on the page; the page test expects exactly three
    // properties from this map.
    map["Full Screen"] = option("Full Screen", "No", {"Yes", "No"});
    map["Allow NVPerfHUD"] = option("Allow NVPerfHUD", "No", {"Yes", "No"});
    return map;
}

// Empties the shared queue as it reads it, so each call returns only the lines logged since the
// last one. The lock is held over both copying and clearing, so no line can slip in between and be
// lost.
QStringList drainLog()
{
    Zel::PendingLogLines& queue = Zel::pendingLogLines();
    QMutexLocker lock(&queue.lock);
    QStringList texts;
    for (const auto& entry : queue.entries)
        texts << entry.second;
    queue.entries.clear();
    return texts;
}

// Each test gets its own directory, so a settings file never carries over from one test to the
// next.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A QWidget can be built only once a QApplication exists.
        zeltest::guiApp();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("settings.cfg"));
        // Lines left in the shared queue by an earlier test would upset the exact line counts
        // checked here.
        drainLog();
    }

    // The file has to exist on disk, because the recent list drops entries whose file is gone. Its
    // content is only a placeholder.
    QString scene(const QString& name)
    {
        const QString file = dir.filePath(name);
        writeAll(file, "<scene/>");
        return file;
    }

    QTemporaryDir dir;
    QString path;
};

TEST_F(SettingsTest, AStoredFileIsReadAndWrittenBackByteForByte)
{
    const QString a = scene(QStringLiteral("a.osm"));
    const QString b = scene(QStringLiteral("b.osm"));
    // Written by hand in the store's own form.
    const QByteArray original = QStringLiteral("[Graphics]\n"
                                               "FSAA=4\n"
                                               "Vsync=No\n"
                                               "VsyncInterval=2\n"
                                               "\n"
                                               "[Recentfiles]\n"
                                               "count=2\n"
                                               "entry0=%1\n"
                                               "entry1=%2\n")
                                    .arg(a, b)
                                    .toUtf8();
    writeAll(path, original);
    {
        // The inner block ends the list and the widget before the file is compared, so anything
        // written up to their destruction counts too.
        Zel::GraphicsSettingsWidget settings(nullptr, Qt::WindowFlags(), path);
        Zel::RecentFiles recent_settings(settings.store());
        EXPECT_EQ(recent_settings.files(), (QStringList{a, b}));
        // The stored 4, No and 2 are all among the offered values, so building the page must leave
        // them alone.
        settings.setRenderOptions(glOptions());
        EXPECT_EQ(settings.getFSAA(), "4");
        EXPECT_EQ(settings.getVsync(), "No");
        EXPECT_EQ(settings.getVsyncInterval(), "2");
        recent_settings.save();
    }
    EXPECT_EQ(readAll(path), original);
    EXPECT_TRUE(drainLog().isEmpty());
}

TEST_F(SettingsTest, OnlyTheFiveNewestRecentFilesAreSavedNewestFirst)
{
    QStringList opened;
    for (int i = 0; i < 7; ++i)
        opened << scene(QStringLiteral("scene%1.osm").arg(i));
    {
        Zel::GraphicsSettingsWidget settings(nullptr, Qt::WindowFlags(), path);
        Zel::RecentFiles recent_settings(settings.store());
        for (const QString& file : opened)
            recent_settings.add(file);
        // Opening the third newest again moves it to the front.
        recent_settings.add(opened[4]);
        recent_settings.add(QString());
        // Seven adds give 6 5 4 3 2 1 0; adding 4 again moves it to the front without a duplicate,
        // and the empty name is ignored. The list in memory is not cut to five; only saving does
        // that.
        EXPECT_EQ(recent_settings.files(),
                  (QStringList{opened[4], opened[6], opened[5], opened[3], opened[2], opened[1], opened[0]}));
        recent_settings.save();
    }
    // Scene 5 is third among the saved 4 6 5 3 2, so the gap falls in the middle and the order of
    // the rest is checked as well.
    QFile::remove(opened[5]);
    Zel::GraphicsSettingsWidget next(nullptr, Qt::WindowFlags(), path);
    Zel::RecentFiles recent_next(next.store());
    // Five saved; the deleted one drops out.
    EXPECT_EQ(recent_next.files(), (QStringList{opened[4], opened[6], opened[3], opened[2]}));
    // Dropping the missing entry while reading does not change the stored count.
    EXPECT_EQ(next.store().value(QStringLiteral("Recentfiles/count")).toInt(), 5);
}

TEST_F(SettingsTest, ADamagedFileGivesTheDefaultsAndALogLine)
{
    // The first case passes its length because a QByteArray made from a plain C string would stop
    // at the NUL byte. The others hold a line without a key and a section name that is not valid
    // UTF-8.
    const QByteArray cases[] = {
        QByteArray("[Graphics]\nFSAA=4\n\x00\x01\x02garbage", 26),
        QByteArray("[Graphics]\nFSAA=4\nthis line is no key\n"),
        QByteArray("[Graphics\xff\xfe]\nFSAA=4\n"),
    };
    // All cases share one path, so from the second on a ".damaged" copy already exists and has to
    // be replaced by the current bytes.
    for (const QByteArray& damaged : cases) {
        SCOPED_TRACE(damaged.toStdString());
        writeAll(path, damaged);
        {
            Zel::GraphicsSettingsWidget settings(nullptr, Qt::WindowFlags(), path);
            Zel::RecentFiles recent_settings(settings.store());
            EXPECT_TRUE(recent_settings.files().isEmpty());
            // FSAA=4 stands intact in each case, yet it is not salvaged: the whole file is set
            // aside.
            EXPECT_TRUE(settings.getFSAA().empty());
            const QStringList lines = drainLog();
            // Fatal, because first() on an empty list is invalid.
            ASSERT_EQ(lines.size(), 1);
            EXPECT_TRUE(lines.first().contains(QStringLiteral("settings.cfg is damaged"))) << lines.first().toStdString();
            // The first page building fills the defaults of the render system.
            settings.setRenderOptions(glOptions());
            EXPECT_EQ(settings.getFSAA(), "0");
            EXPECT_EQ(settings.getVsync(), "Yes");
        }
        // The damaged file is kept beside the new one.
        EXPECT_EQ(readAll(path + QStringLiteral(".damaged")), damaged);
        EXPECT_TRUE(readAll(path).startsWith("[Graphics]\nFSAA=0\n"));
    }
}

TEST_F(SettingsTest, ARecentFileCountOutOfRangeIsBoundedAndLogged)
{
    QStringList files;
    for (int i = 0; i < 7; ++i)
        files << scene(QStringLiteral("s%1.osm").arg(i));
    // All seven files exist, so the cut to five comes from the bound on the count and not from
    // missing files.
    QByteArray text = "[Recentfiles]\ncount=99\n";
    for (int i = 0; i < 7; ++i)
        text += QStringLiteral("entry%1=%2\n").arg(i).arg(files[i]).toUtf8();
    writeAll(path, text);
    Zel::GraphicsSettingsWidget settings(nullptr, Qt::WindowFlags(), path);
    Zel::RecentFiles recent_settings(settings.store());
    EXPECT_EQ(recent_settings.files(), files.mid(0, 5));
    // One line for the whole list, not one for each entry left out.
    EXPECT_EQ(drainLog().size(), 1);
}

TEST_F(SettingsTest, ThePageShowsTheOptionsItKnowsAndStoresTheChoices)
{
    writeAll(path, "[Graphics]\nFSAA=16\nVsync=false\n");
    Zel::GraphicsSettingsWidget settings(nullptr, Qt::WindowFlags(), path);
    int notes = 0;
    // Set before the page is built, so that a notice sent during building would be counted.
    settings.setNotifier([&](const QString& text) {
        ++notes;
        EXPECT_EQ(text, QStringLiteral("请重新启动软件完成设置!"));
    });
    settings.setRenderOptions(glOptions());
    EXPECT_EQ(notes, 0) << "building the page is no change";
    // FSAA 16 is not offered: the first value is selected and stored.
    EXPECT_EQ(settings.getFSAA(), "0");
    // The old "false" is stored in the Yes/No form.
    EXPECT_EQ(settings.getVsync(), "No");
    // The file has no interval, so the value comes from the render system's options.
    EXPECT_EQ(settings.getVsyncInterval(), "1");
    QStringList names;
    for (QtProperty* property : settings.propertyManager()->properties())
        names << property->propertyName();
    // properties() returns a set without a fixed order, so both lists are sorted before comparing.
    names.sort();
    QStringList expected{QStringLiteral("抗锯齿"), QStringLiteral("各向异性"), QStringLiteral("各向异性级别")};
    expected.sort();
    EXPECT_EQ(names, expected);

    auto* vsync = settings.propertyManager()->variantProperty(settings.propertyOf(QStringLiteral("vsync")));
    ASSERT_NE(vsync, nullptr);
    vsync->setValue(true);
    EXPECT_EQ(settings.getVsync(), "Yes");
    EXPECT_EQ(notes, 1);
    vsync->setValue(false);
    EXPECT_EQ(settings.getVsync(), "No");
    auto* fsaa = settings.propertyManager()->variantProperty(settings.propertyOf(QStringLiteral("fsaa")));
    // The value is an index into the offered list: 2 in {0, 2, 4, 8} stores "4". With the two
    // vsync changes this makes three notices.
    fsaa->setValue(2);
    EXPECT_EQ(settings.getFSAA(), "4");
    EXPECT_EQ(notes, 3);

    // A render system with a device name shows it, stores nothing for it.
    Ogre::ConfigOptionMap withDevice = glOptions();
    withDevice["Rendering Device"] = option("Rendering Device", "Mesa llvmpipe", {"Mesa llvmpipe"});
    settings.setRenderOptions(withDevice);
    // Four and not seven: building again replaces the earlier rows. The FSAA choice made above
    // survives it.
    EXPECT_EQ(settings.propertyManager()->properties().size(), 4);
    EXPECT_EQ(settings.propertyOf(QStringLiteral("fsaa"))->valueText(), QStringLiteral("4"));
}

} // namespace
