// Checks the #include lines of a source tree against a table of layering
// rules: which folders may not reach Qt Widgets, Qt, OGRE or the files of
// another folder, directly or through the project's own headers.
#pragma once

#include <string>
#include <vector>

namespace ZelLayering {

// One line of the rules table:
//   forbid <path> <kind> <reason...>
//   allow  <path> <kind> <reason...>
// <path> is a folder or a file stem relative to the tree root; the longest
// path that covers a file decides for that kind. <kind> is "qt-widgets",
// "qt", "ogre" or "files:<folder>" (a project file below that folder).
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

} // namespace ZelLayering
