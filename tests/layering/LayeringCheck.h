// Checks the #include lines of a source tree against a table of layering
// rules: which folders may not reach Qt Widgets, Qt, OGRE or the files of
// another folder, directly or through the project's own headers. Checks the
// build's link graph too: no library links itself round in a cycle, and no
// target links (directly or through others) what its folder may not.
#pragma once

#include <string>
#include <vector>

namespace ZelLayering {

// One line of the rules table:
//   forbid <path> <kind> <reason...>
//   allow  <path> <kind> <reason...>
// <path> is a folder or a file stem relative to the tree root; the longest
// path that covers a file decides for that kind. <kind> is "qt-widgets",
// "qt", "ogre", "files:<folder>" (a project file below that folder) or
// "links:<folder>" (a target defined below that folder, linked).
struct Rule {
    bool forbid = true;
    std::string path;
    std::string kind;
    std::string reason;
    int line = 0;
};

struct RuleTable {
    std::vector<Rule> rules;
    // One message per line that could not be read; empty when all were.
    std::vector<std::string> errors;
};

RuleTable readRules(const std::string& text);
RuleTable readRulesFile(const std::string& path);

// Where the system headers live: the Qt 5 include root (holding QtCore,
// QtWidgets, ...) and OGRE's include root.
struct Environment {
    std::string qtRoot;
    std::string ogreRoot;
};

struct Violation {
    std::string file;     // relative to the tree root
    int line = 0;         // of the #include in that file
    std::string include;  // the include as written
    std::string kind;     // what it reaches
    std::string via;      // the project headers it goes through ("" when direct)
    std::string reason;   // of the rule it breaks
};

std::vector<Violation> check(const std::string& treeRoot, const RuleTable& table, const Environment& env);

std::string describe(const Violation& v);

// The build's targets as CMake defined them, one per line:
//   <name> TAB <folder of its CMakeLists.txt, relative to the tree root> TAB <links;...>
// Links are what the target links and passes on; generator expressions
// are read through ($<LINK_ONLY:x> is x) and names no line defines are
// outside the project. Blank lines and lines starting with # are skipped.
struct LinkTarget {
    std::string name;
    std::string folder;
    std::vector<std::string> links;
};

struct LinkGraph {
    std::vector<LinkTarget> targets;
    std::vector<std::string> errors;
};

LinkGraph readLinkGraph(const std::string& text);
LinkGraph readLinkGraphFile(const std::string& path);

struct LinkViolation {
    std::string target;  // the target that links
    std::string folder;  // its folder
    std::string chain;   // "a -> b -> c": how it reaches the forbidden one
    std::string kind;    // "links:<folder>", or "cycle" for a link cycle
    std::string reason;  // of the rule it breaks
};

// Every link cycle among the project's targets (once each, as the chain
// from its alphabetically first target back to itself) and every link
// against a links:<folder> rule.
std::vector<LinkViolation> checkLinks(const LinkGraph& graph, const RuleTable& table);

std::string describe(const LinkViolation& v);

} // namespace ZelLayering
