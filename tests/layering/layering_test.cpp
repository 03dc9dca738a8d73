// The source tree keeps its layers, and the checker that says so catches a
// forbidden include when there is one.
#include "LayeringCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace {

using ZelLayering::Environment;
using ZelLayering::LinkGraph;
using ZelLayering::LinkViolation;
using ZelLayering::RuleTable;
using ZelLayering::Violation;

const char* const kRules = ZEL_TEST_SOURCE_DIR "/layering_rules.txt";
const char* const kFixtureTree = ZEL_TEST_SOURCE_DIR "/fixtures/tree";
const char* const kFixtureLinks = ZEL_TEST_SOURCE_DIR "/fixtures/links.txt";

Environment systemHeaders()
{
    return Environment{ZEL_QT_INCLUDE_ROOT, ZEL_OGRE_INCLUDE_ROOT};
}

template <typename V>
std::string report(const std::vector<V>& violations)
{
    std::string text;
    for (const V& v : violations)
        text += ZelLayering::describe(v) + "\n";
    return text;
}

TEST(Layering, RulesTableReadsWithoutErrors)
{
    const RuleTable table = ZelLayering::readRulesFile(kRules);
    for (const std::string& error : table.errors)
        ADD_FAILURE() << kRules << ": " << error;
    EXPECT_GE(table.rules.size(), 10u);
}

TEST(Layering, SourceTreeKeepsItsLayers)
{
    const RuleTable table = ZelLayering::readRulesFile(kRules);
    ASSERT_TRUE(table.errors.empty());
    const std::vector<Violation> violations = ZelLayering::check(ZEL_PROJECT_SOURCE_DIR, table, systemHeaders());
    EXPECT_TRUE(violations.empty()) << report(violations);
}

// The build as CMake configured it: every target of the tree is in the
// graph, no link goes round, and no target links what its layer may not.
TEST(Layering, LinkGraphKeepsItsLayers)
{
    const RuleTable table = ZelLayering::readRulesFile(kRules);
    ASSERT_TRUE(table.errors.empty());
    const LinkGraph graph = ZelLayering::readLinkGraphFile(ZEL_LINK_GRAPH);
    ASSERT_TRUE(graph.errors.empty()) << graph.errors.front();
    // The graph is the real one: the engine, the controller, the session and
    // the window's library, each in its folder, linked as the layers say.
    std::map<std::string, const ZelLayering::LinkTarget*> byName;
    for (const ZelLayering::LinkTarget& t : graph.targets)
        byName[t.name] = &t;
    const std::pair<const char*, const char*> layers[] = {
        {"zel_engine", "src/engine"}, {"zel_editing", "src/editing"}, {"zel_session", "src/session"},
        {"zel_viewport", "src/viewport"}, {"zel_shell", "src/shell"}, {"Tirnavel", "src/shell"}};
    for (const auto& [name, folder] : layers) {
        ASSERT_EQ(byName.count(name), 1u) << name;
        EXPECT_EQ(byName[name]->folder, folder) << name;
    }
    const auto links = [&](const char* from, const char* to) {
        const std::vector<std::string>& l = byName[from]->links;
        return std::find(l.begin(), l.end(), to) != l.end();
    };
    EXPECT_TRUE(links("zel_editing", "zel_engine"));
    EXPECT_TRUE(links("zel_session", "zel_editing"));
    EXPECT_TRUE(links("Tirnavel", "zel_shell"));

    const std::vector<LinkViolation> violations = ZelLayering::checkLinks(graph, table);
    EXPECT_TRUE(violations.empty()) << report(violations);
}

// Every test program and benchmark links the home of its own that it runs
// in (tests/support/TestHome.h), so that none writes remembered logins, a
// web profile or settings into the folders of whoever runs it; a program
// added with a bare add_executable is caught here.
TEST(Layering, EveryTestProgramRunsInAHomeOfItsOwn)
{
    const LinkGraph programs = ZelLayering::readLinkGraphFile(ZEL_TEST_PROGRAMS);
    ASSERT_TRUE(programs.errors.empty()) << programs.errors.front();
    const LinkGraph graph = ZelLayering::readLinkGraphFile(ZEL_LINK_GRAPH);
    ASSERT_TRUE(graph.errors.empty()) << graph.errors.front();
    std::map<std::string, const ZelLayering::LinkTarget*> byName;
    for (const ZelLayering::LinkTarget& t : graph.targets)
        byName[t.name] = &t;

    // The list is the real one: programs of the online side, of the window
    // and this one, each in its folder.
    std::map<std::string, std::string> folderOf;
    for (const ZelLayering::LinkTarget& p : programs.targets)
        folderOf[p.name] = p.folder;
    const std::pair<const char*, const char*> known[] = {
        {"online_login_tests", "tests/online"}, {"online_browser_tests", "tests/online/browser"},
        {"shell_window_tests", "tests/shell"}, {"layering_tests", "tests/layering"}};
    for (const auto& [name, folder] : known) {
        ASSERT_EQ(folderOf.count(name), 1u) << name;
        EXPECT_EQ(folderOf[name], folder) << name;
    }
    EXPECT_EQ(folderOf.count("Tirnavel"), 0u) << "the program is no test program";

    std::string missing;
    for (const ZelLayering::LinkTarget& p : programs.targets) {
        const auto it = byName.find(p.name);
        if (it == byName.end()) {
            missing += p.name + " (not in the link graph)\n";
            continue;
        }
        const std::vector<std::string>& links = it->second->links;
        if (std::find(links.begin(), links.end(), "zel_test_home") == links.end())
            missing += p.name + " in " + p.folder + "\n";
    }
    EXPECT_TRUE(missing.empty()) << "test programs that do not link zel_test_home:\n" << missing;
}

// The link check run with the real table on a small build that has a cycle,
// a target linking itself and links against the rules beside ones that keep
// them.
TEST(LayeringChecker, FindsTheCyclesAndForbiddenLinksOfTheFixture)
{
    const RuleTable table = ZelLayering::readRulesFile(kRules);
    ASSERT_TRUE(table.errors.empty());
    const LinkGraph graph = ZelLayering::readLinkGraphFile(kFixtureLinks);
    ASSERT_TRUE(graph.errors.empty()) << graph.errors.front();
    const std::vector<LinkViolation> violations = ZelLayering::checkLinks(graph, table);

    using Key = std::tuple<std::string, std::string, std::string>;
    const std::set<Key> expected = {
        {"zel_editing", "cycle", "zel_editing -> zel_engine -> zel_editing"},
        {"zel_selfish", "cycle", "zel_selfish -> zel_selfish"},
        {"zel_engine", "links:src/editing", "zel_engine -> zel_editing"},
        {"zel_panel", "links:src/shell", "zel_panel -> zel_shell"},
    };
    std::set<Key> found;
    for (const LinkViolation& v : violations) {
        found.insert({v.target, v.kind, v.chain});
        EXPECT_FALSE(v.reason.empty()) << ZelLayering::describe(v);
    }
    EXPECT_EQ(found, expected) << report(violations);
}

TEST(LayeringChecker, ReadsTheLinkGraphAndRejectsBrokenLines)
{
    const LinkGraph graph = ZelLayering::readLinkGraph(
        "# header\n"
        "a\tsrc/a/\t$<LINK_ONLY:b>;b;$<$<CONFIG:Debug>:c>;$<TARGET_OBJECTS:x\n"
        "b\tsrc/b\n");
    ASSERT_TRUE(graph.errors.empty()) << graph.errors.front();
    ASSERT_EQ(graph.targets.size(), 2u);
    EXPECT_EQ(graph.targets[0].folder, "src/a");
    EXPECT_EQ(graph.targets[0].links, (std::vector<std::string>{"b", "c"}));
    EXPECT_TRUE(graph.targets[1].links.empty());

    for (const char* text : {"only-a-name\n", "a\tsrc\tb\textra\n", "a\tsrc\n\na\tsrc/x\n"}) {
        const LinkGraph broken = ZelLayering::readLinkGraph(text);
        EXPECT_EQ(broken.errors.size(), 1u) << text;
    }
    EXPECT_FALSE(ZelLayering::readLinkGraphFile(ZEL_TEST_SOURCE_DIR "/no-such-graph.txt").errors.empty());
}

// The checker run with the real table on a small tree that breaks each
// rule once beside files that keep them.
TEST(LayeringChecker, FindsEachForbiddenIncludeOfTheFixture)
{
    const RuleTable table = ZelLayering::readRulesFile(kRules);
    ASSERT_TRUE(table.errors.empty());
    const std::vector<Violation> violations = ZelLayering::check(kFixtureTree, table, systemHeaders());

    using Key = std::tuple<std::string, int, std::string>;
    const std::set<Key> expected = {
        {"src/engine/WidgetInEngine.cpp", 4, "qt-widgets"},
        {"src/engine/Indirect.cpp", 2, "qt-widgets"},
        {"src/floorplan/Geometry.cpp", 1, "qt-widgets"},
        {"src/platform/Native.cpp", 1, "ogre"},
        {"src/online/CMD5Checksum.cpp", 1, "qt-widgets"},
        {"zeldatainterface/src/CatalogText.cpp", 1, "qt"},
        {"zeldatainterface/src/CatalogGeometry.cpp", 1, "ogre"},
        {"src/viewport/View.cpp", 2, "files:src/shell"},
    };
    std::set<Key> found;
    for (const Violation& v : violations) {
        found.insert({v.file, v.line, v.kind});
        EXPECT_FALSE(v.reason.empty()) << ZelLayering::describe(v);
    }
    EXPECT_EQ(found, expected) << report(violations);

    // An include that reaches its kind through a project header names it.
    const auto indirect = std::find_if(violations.begin(), violations.end(),
                                       [](const Violation& v) { return v.file == "src/engine/Indirect.cpp"; });
    ASSERT_NE(indirect, violations.end());
    EXPECT_NE(indirect->via.find("src/products/Panel.h"), std::string::npos) << indirect->via;
}

TEST(LayeringChecker, LongestPathDecides)
{
    const RuleTable table = ZelLayering::readRules(
        "forbid src qt-widgets no widgets below the shell\n"
        "allow src/floorplan/editor qt-widgets the editor is a widget\n");
    ASSERT_TRUE(table.errors.empty());
    const std::vector<Violation> violations = ZelLayering::check(kFixtureTree, table, systemHeaders());
    std::set<std::string> files;
    for (const Violation& v : violations)
        files.insert(v.file);
    EXPECT_EQ(files.count("src/floorplan/editor/PlanEditor.cpp"), 0u);
    EXPECT_EQ(files.count("src/floorplan/Geometry.cpp"), 1u);
    EXPECT_EQ(files.count("src/online/ZelLogin.cpp"), 1u);
    EXPECT_EQ(files.count("src/shell/MainWin.h"), 1u);
    // Folders no rule names are free.
    EXPECT_EQ(files.count("tests/free_test.cpp"), 0u);
}

TEST(LayeringChecker, RejectsBrokenRuleLines)
{
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"deny src qt a reason", "unknown verb"},
        {"forbid src", "a path and a kind"},
        {"forbid src gtk widgets elsewhere", "unknown kind"},
        {"forbid src files: nothing", "unknown kind"},
        {"forbid src ogre", "needs a reason"},
        {"forbid src ogre # only a comment", "needs a reason"},
    };
    for (const Case& c : cases) {
        const RuleTable table = ZelLayering::readRules(std::string("# header\n\n") + c.line + "\n");
        ASSERT_EQ(table.errors.size(), 1u) << c.line;
        EXPECT_NE(table.errors[0].find("line 3"), std::string::npos) << table.errors[0];
        EXPECT_NE(table.errors[0].find(c.message), std::string::npos) << table.errors[0];
        EXPECT_TRUE(table.rules.empty()) << c.line;
    }
    EXPECT_FALSE(ZelLayering::readRulesFile(ZEL_TEST_SOURCE_DIR "/no-such-table.txt").errors.empty());
}

} // namespace
