/*
 * Checks the includes of a source tree and the links between its libraries against forbid and
 * allow rules read from text. readRules yields the rules and the errors of bad lines; check hands
 * them to a Checker, which lists the files under the rules' top folders, follows includes through
 * project headers, and looks up the deciding rule for each kind a file reaches. readLinkGraph and
 * checkLinks work likewise on targets and their links, and report link cycles without needing a
 * rule. Both sides share covers and decidingRuleOf. The checks do not look at the errors lists, so
 * a caller has to read those itself.
 */
#include "LayeringCheck.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace ZelLayering {

namespace {

bool knownKind(const std::string& kind)
{
    // The size test refuses a bare prefix: "files:" and "links:" are 6 characters long, so a
    // folder follows only when the size passes 6.
    return kind == "qt-widgets" || kind == "qt" || kind == "ogre"
        || (kind.rfind("files:", 0) == 0 && kind.size() > 6)
        || (kind.rfind("links:", 0) == 0 && kind.size() > 6);
}

// Paths are compared as text, so "src/ui/" has to become "src/ui" before covers sees it. A path
// made of slashes alone becomes empty.
std::string trimSlashes(std::string path)
{
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    return path;
}

// A rule's path covers a file when it is the file, a folder above it, or
// the file's name without its extension ("src/online/Foo" covers Foo.h and
// Foo.cpp).
bool covers(const std::string& rulePath, const std::string& file)
{
    if (rulePath.empty() || rulePath == ".")
        return true;
    if (file.compare(0, rulePath.size(), rulePath) != 0)
        return false;
    if (file.size() == rulePath.size())
        return true;
    // The prefix has to end at a path boundary: "src/on" does not cover "src/online/Foo.h",
    // because the next character is "l". After a dot no further slash may come, so "src/a" covers
    // "src/a.cpp" but not "src/a.b/c.h".
    const char next = file[rulePath.size()];
    return next == '/' || (next == '.' && file.find('/', rulePath.size()) == std::string::npos);
}

bool isSource(const fs::path& p)
{
    static const std::set<std::string> kExtensions = {".h", ".hpp", ".hh", ".inl", ".c", ".cc", ".cpp", ".cxx"};
    return kExtensions.count(p.extension().string()) != 0;
}

struct Include {
    int line = 0;
    bool angle = false;
    std::string name;
};

// Reads the text line by line without preprocessing, so an include under an #if counts whatever
// its condition. Blanks before and after the # are accepted, and a file that cannot be opened
// gives an empty list.
std::vector<Include> readIncludes(const fs::path& file)
{
    std::vector<Include> out;
    std::ifstream in(file);
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        std::size_t i = text.find_first_not_of(" \t");
        if (i == std::string::npos || text[i] != '#')
            continue;
        i = text.find_first_not_of(" \t", i + 1);
        if (i == std::string::npos || text.compare(i, 7, "include") != 0)
            continue;
        // Only blanks may stand between the word and the opening mark, so #include_next and an
        // include named by a macro are passed over.
        i = text.find_first_not_of(" \t", i + 7);
        if (i == std::string::npos || (text[i] != '<' && text[i] != '"'))
            continue;
        const char close = text[i] == '<' ? '>' : '"';
        const std::size_t end = text.find(close, i + 1);
        if (end == std::string::npos)
            continue;
        out.push_back({number, text[i] == '<', text.substr(i + 1, end - i - 1)});
    }
    return out;
}

// System headers by name: Qt modules (by the folder each header lives in)
// and OGRE's tree.
class SystemHeaders {
public:
    // Expects one folder per Qt module directly under qtRoot. With an empty or missing qtRoot both
    // tables stay empty, and no include is then taken for Qt's.
    explicit SystemHeaders(const Environment& env) : m_ogreRoot(env.ogreRoot)
    {
        std::error_code ec;
        if (env.qtRoot.empty() || !fs::is_directory(env.qtRoot, ec))
            return;
        for (const auto& module : fs::directory_iterator(env.qtRoot, ec)) {
            if (!module.is_directory())
                continue;
            const std::string name = module.path().filename().string();
            m_modules.insert(name);
            for (const auto& header : fs::directory_iterator(module.path(), ec))
                if (header.is_regular_file())
                    m_qtHeaders.emplace(header.path().filename().string(), name);
        }
    }

    // The Qt module of a header ("" when it is none of Qt's).
    std::string qtModule(const std::string& include) const
    {
        // An include with a folder is judged by its first part alone: "QtWidgets/QWidget" gives
        // "QtWidgets" when that module folder exists, and the header itself is not looked up. A
        // bare "QWidget" goes through the header table.
        const std::size_t slash = include.find('/');
        if (slash != std::string::npos) {
            const std::string first = include.substr(0, slash);
            return m_modules.count(first) ? first : std::string();
        }
        const auto it = m_qtHeaders.find(include);
        return it == m_qtHeaders.end() ? std::string() : it->second;
    }

    bool isOgre(const std::string& include) const
    {
        // The empty test matters: joined to an empty root, the include would be looked for
        // relative to the working directory.
        std::error_code ec;
        return !m_ogreRoot.empty() && fs::is_regular_file(fs::path(m_ogreRoot) / include, ec);
    }

private:
    std::string m_ogreRoot;
    std::set<std::string> m_modules;
    std::map<std::string, std::string> m_qtHeaders;
};

// Matches by ending, so QtOpenGLWidgets counts as well as QtWidgets.
bool isWidgetsModule(const std::string& module)
{
    return module.size() >= 7 && module.compare(module.size() - 7, 7, "Widgets") == 0;
}

// Counts characters, not folders: "src/ui/A.h" and "src/ux/B.h" share 5.
std::size_t commonPrefix(const std::string& a, const std::string& b)
{
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n])
        ++n;
    return n;
}

// The rule with the longest path covering path for kind (null when none).
const Rule* decidingRuleOf(const RuleTable& table, const std::string& path, const std::string& kind)
{
    const Rule* best = nullptr;
    for (const Rule& rule : table.rules) {
        if (rule.kind != kind || !covers(rule.path, path))
            continue;
        // With "forbid src" and "allow src/online" for one kind, src/online/Foo.cpp gets the
        // allow, 10 characters against 3. On equal lengths >= lets the later rule in the table
        // win.
        if (!best || rule.path.size() >= best->path.size())
            best = &rule;
    }
    return best;
}

// What one file reaches: kind -> the include that gets there, and the
// chain of project headers in between.
struct Reach {
    int line = 0;
    std::string include;
    std::string via;
};

class Checker {
public:
    Checker(const std::string& root, const RuleTable& table, const Environment& env)
        : m_root(root), m_table(table), m_system(env)
    {
        // Only the first part of each rule path is searched: a rule for "src/online/Foo" brings in
        // all of "src", since headers elsewhere in it may be links in a chain. A folder no rule
        // starts with is not listed.
        std::set<std::string> tops;
        for (const Rule& rule : table.rules) {
            const std::string top = rule.path.substr(0, rule.path.find('/'));
            tops.insert(top);
            if (rule.kind.rfind("files:", 0) == 0)
                m_folderKinds.push_back(rule.kind.substr(6));
        }
        std::error_code ec;
        for (const std::string& top : tops) {
            const fs::path base = fs::path(root) / top;
            if (fs::is_regular_file(base, ec) && isSource(base)) {
                m_files.push_back(top);
                continue;
            }
            if (!fs::is_directory(base, ec))
                continue;
            // With an error code the iterator becomes the end iterator when the folder cannot be
            // opened, so the loop is skipped rather than throwing.
            for (auto it = fs::recursive_directory_iterator(base, ec); it != fs::recursive_directory_iterator();
                 it.increment(ec)) {
                // Stored relative to the root with forward slashes, the form in which rule paths
                // are written and covers compares them.
                if (it->is_regular_file() && isSource(it->path()))
                    m_files.push_back(fs::relative(it->path(), root).generic_string());
            }
        }
        // Sorting puts the violations in path order and makes resolve's choice between equal
        // candidates the same on each run.
        std::sort(m_files.begin(), m_files.end());
        for (const std::string& f : m_files)
            m_byName[fs::path(f).filename().string()].push_back(f);
    }

    std::vector<Violation> run()
    {
        std::vector<Violation> out;
        for (const std::string& file : m_files) {
            for (const auto& [kind, reach] : reachOf(file)) {
                // A kind with no covering rule is allowed; only a deciding forbid is reported. As
                // reachOf keeps one Reach per kind, a file with five Qt includes gives one
                // violation for "qt", not five.
                const Rule* rule = decidingRule(file, kind);
                if (!rule || !rule->forbid)
                    continue;
                out.push_back({file, reach.line, reach.include, kind, reach.via, rule->reason});
            }
        }
        return out;
    }

private:
    const Rule* decidingRule(const std::string& file, const std::string& kind) const
    {
        return decidingRuleOf(m_table, file, kind);
    }

    // The project file an include names, or "" when it is not one of ours.
    std::string resolve(const std::string& from, const Include& inc) const
    {
        std::error_code ec;
        // A quoted name is tried beside the including file first, as compilers do. Making both
        // paths canonical folds away "..", so the result can be compared with rule paths and used
        // as a key in m_reach.
        if (!inc.angle) {
            const fs::path local = (fs::path(m_root) / from).parent_path() / inc.name;
            if (fs::is_regular_file(local, ec))
                return fs::relative(fs::weakly_canonical(local, ec), fs::weakly_canonical(m_root, ec))
                    .generic_string();
        }
        const auto it = m_byName.find(fs::path(inc.name).filename().string());
        if (it == m_byName.end())
            return std::string();
        std::string best;
        std::size_t bestShared = 0;
        for (const std::string& candidate : it->second) {
            // The name has to match whole path parts at the end: "ui/Foo.h" fits "src/ui/Foo.h"
            // but not "src/gui/Foo.h", where a "g" stands before the match instead of a slash.
            const bool matches = candidate == inc.name
                || (candidate.size() > inc.name.size()
                    && candidate.compare(candidate.size() - inc.name.size(), inc.name.size(), inc.name) == 0
                    && candidate[candidate.size() - inc.name.size() - 1] == '/');
            if (!matches)
                continue;
            const std::size_t shared = commonPrefix(candidate, from);
            // Of several matches the one sharing the longest start with the including file wins,
            // and a tie keeps the earlier one in sorted order. The empty test lets the first match
            // in even when it shares nothing.
            if (best.empty() || shared > bestShared) {
                best = candidate;
                bestShared = shared;
            }
        }
        return best;
    }

    // Kinds an include reaches on its own (not through other files).
    std::vector<std::string> directKinds(const Include& inc, const std::string& target) const
    {
        std::vector<std::string> kinds;
        // A project file counts only for the folders named in rules, and may count for several
        // when one lies in another. What it includes in turn is added by reachOf.
        if (!target.empty()) {
            for (const std::string& folder : m_folderKinds)
                if (covers(folder, target))
                    kinds.push_back("files:" + folder);
            return kinds;
        }
        const std::string module = m_system.qtModule(inc.name);
        if (!module.empty()) {
            // A widgets header yields both kinds, so a rule against "qt" catches it as well as one
            // against "qt-widgets".
            kinds.push_back("qt");
            if (isWidgetsModule(module))
                kinds.push_back("qt-widgets");
        } else if (m_system.isOgre(inc.name)) {
            kinds.push_back("ogre");
        }
        return kinds;
    }

    // Works depth first and keeps the result per file, so a header shared by many files is read
    // once.
    const std::map<std::string, Reach>& reachOf(const std::string& file)
    {
        const auto done = m_reach.find(file);
        if (done != m_reach.end())
            return done->second;
        // A file being visited reaches nothing more through a cycle.
        m_reach[file];
        // Filled apart from m_reach, so a cycle back to this file meets the empty entry made
        // above, which ends the recursion, and not a half-filled map.
        std::map<std::string, Reach> reach;
        for (const Include& inc : readIncludes(fs::path(m_root) / file)) {
            const std::string target = resolve(file, inc);
            // emplace keeps the first entry, so the reported include is the earliest in the file
            // that reaches the kind, and an include's own kinds go before those found through it.
            for (const std::string& kind : directKinds(inc, target))
                reach.emplace(kind, Reach{inc.line, inc.name, std::string()});
            if (target.empty() || target == file)
                continue;
            for (const auto& [kind, deeper] : reachOf(target)) {
                // If A.cpp includes B.h and B.h includes QWidget, then A.cpp gets the line and
                // name of its own include of B.h, with via "B.h (QWidget)".
                const std::string via = deeper.via.empty() ? target : target + " -> " + deeper.via;
                reach.emplace(kind, Reach{inc.line, inc.name, via + " (" + deeper.include + ")"});
            }
        }
        return m_reach[file] = std::move(reach);
    }

    std::string m_root;
    // Held by reference, so the table has to outlive the Checker; check uses the Checker up within
    // one expression.
    const RuleTable& m_table;
    SystemHeaders m_system;
    std::vector<std::string> m_folderKinds;
    std::vector<std::string> m_files;
    std::map<std::string, std::vector<std::string>> m_byName;
    std::map<std::string, std::map<std::string, Reach>> m_reach;
};

// A link as CMake wrote it, generator expressions read through: the name
// inside the innermost $<...:name>, or "" for an expression with none.
std::string linkName(std::string link)
{
    // Each round peels one expression: "$<BUILD_INTERFACE:$<LINK_ONLY:Foo>>" becomes
    // "$<LINK_ONLY:Foo>", then "Foo". A plain name passes through untouched.
    while (link.rfind("$<", 0) == 0) {
        if (link.back() != '>')
            return std::string();
        // The colon of this expression, not of one nested in its condition.
        std::size_t colon = std::string::npos;
        int depth = 0;
        // In "$<$<CONFIG:Debug>:Foo>" the inner "$<" raises the depth to 1, so the colon after
        // CONFIG is skipped; its ">" brings the depth back to 0 and the next colon is taken.
        for (std::size_t i = 2; i + 1 < link.size() && colon == std::string::npos; ++i) {
            if (link.compare(i, 2, "$<") == 0) {
                ++depth;
                ++i;
            } else if (link[i] == '>') {
                --depth;
            } else if (link[i] == ':' && depth == 0) {
                colon = i;
            }
        }
        if (colon == std::string::npos)
            return std::string();
        link = link.substr(colon + 1, link.size() - colon - 2);
    }
    return link;
}

// getline yields no empty part after a final separator, so "lib", tab, "src/lib", tab gives two
// fields. That is why readLinkGraph takes two fields as a target without links.
std::vector<std::string> splitOn(const std::string& text, char separator)
{
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        out.push_back(part);
    return out;
}

} // namespace

// Each line holds a name, a folder and optionally links, parted by tabs, with semicolons between
// the links. Blank lines and lines starting with # still count towards the line numbers in errors.
LinkGraph readLinkGraph(const std::string& text)
{
    LinkGraph graph;
    std::set<std::string> names;
    int number = 0;
    for (const std::string& line : splitOn(text, '\n')) {
        ++number;
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> fields = splitOn(line, '\t');
        if (fields.size() < 2 || fields.size() > 3 || fields[0].empty()) {
            graph.errors.push_back("line " + std::to_string(number) + ": name, folder and links are needed");
            continue;
        }
        // The first definition of a name stands; a later one is only reported.
        if (!names.insert(fields[0]).second) {
            graph.errors.push_back("line " + std::to_string(number) + ": " + fields[0] + " is defined twice");
            continue;
        }
        LinkTarget target;
        target.name = fields[0];
        target.folder = trimSlashes(fields[1]);
        if (fields.size() == 3)
            for (const std::string& link : splitOn(fields[2], ';')) {
                const std::string name = linkName(link);
                if (!name.empty() && std::find(target.links.begin(), target.links.end(), name) == target.links.end())
                    target.links.push_back(name);
            }
        graph.targets.push_back(std::move(target));
    }
    return graph;
}

LinkGraph readLinkGraphFile(const std::string& path)
{
    std::ifstream in(path);
    if (!in) {
        LinkGraph graph;
        graph.errors.push_back("cannot read " + path);
        return graph;
    }
    std::stringstream text;
    text << in.rdbuf();
    return readLinkGraph(text.str());
}

std::vector<LinkViolation> checkLinks(const LinkGraph& graph, const RuleTable& table)
{
    std::map<std::string, const LinkTarget*> byName;
    for (const LinkTarget& t : graph.targets)
        byName[t.name] = &t;
    // Links naming no target of the graph, such as system libraries, are dropped here, so both
    // walks below stay among the project's targets.
    auto projectLinks = [&](const LinkTarget& t) {
        std::vector<const LinkTarget*> out;
        for (const std::string& link : t.links) {
            const auto it = byName.find(link);
            if (it != byName.end())
                out.push_back(it->second);
        }
        return out;
    };
    std::set<std::string> linkFolders;
    for (const Rule& rule : table.rules)
        if (rule.kind.rfind("links:", 0) == 0)
            linkFolders.insert(rule.kind.substr(6));

    std::vector<LinkViolation> out;

    // Cycles: a depth-first walk from each target in name order; a cycle is
    // reported from its first target by name, so each is reported once.
    std::set<std::string> cycleKeys;
    for (const auto& [name, start] : byName) {
        std::vector<const LinkTarget*> path{start};
        std::set<std::string> onPath{name};
        std::set<std::string> seen;
        std::function<void(const LinkTarget&)> walk = [&](const LinkTarget& t) {
            for (const LinkTarget* next : projectLinks(t)) {
                // Tested before the seen check, so the way back to the start is noticed from each
                // target walked. A target linking itself gives "A -> A".
                if (next->name == name) {
                    std::string chain;
                    std::set<std::string> members;
                    for (const LinkTarget* p : path) {
                        chain += p->name + " -> ";
                        members.insert(p->name);
                    }
                    chain += name;
                    // For A -> B -> C -> A the walk from A reports; those from B and C find the
                    // same ring, but its first name is A, so they pass it over.
                    if (*members.begin() != name)
                        continue;
                    if (cycleKeys.insert(chain).second)
                        out.push_back({name, start->folder, chain, "cycle", "libraries link one way, never round"});
                    continue;
                }
                // Each target is entered at most once per start, which keeps the walk from running
                // round a ring that misses the start.
                if (onPath.count(next->name) || !seen.insert(next->name).second)
                    continue;
                path.push_back(next);
                onPath.insert(next->name);
                walk(*next);
                onPath.erase(next->name);
                path.pop_back();
            }
        };
        walk(*start);
    }

    // Forbidden links: everything a target reaches, by the first chain found.
    for (const auto& [name, start] : byName) {
        // Doubles as the visited set: emplace fails for a target already reached, so it is queued
        // once and the search ends even on cycles. Going breadth first, the chain kept is one of
        // the shortest.
        std::map<std::string, std::string> chainTo{{name, name}};
        std::vector<const LinkTarget*> queue{start};
        // Goes by index because push_back inside the loop may move the vector's storage and would
        // invalidate iterators.
        for (std::size_t i = 0; i < queue.size(); ++i)
            for (const LinkTarget* next : projectLinks(*queue[i]))
                if (chainTo.emplace(next->name, chainTo[queue[i]->name] + " -> " + next->name).second)
                    queue.push_back(next);
        std::set<std::string> reported;
        // Entry 0 is the start itself, which is not something it links.
        for (std::size_t i = 1; i < queue.size(); ++i) {
            const LinkTarget& reached = *queue[i];
            for (const std::string& folder : linkFolders) {
                if (!covers(folder, reached.folder))
                    continue;
                const std::string kind = "links:" + folder;
                // The rule is chosen by the folder of the linking target, while the kind names the
                // folder reached. An allow on a deeper folder can thus free one library from a
                // wider forbid.
                const Rule* rule = decidingRuleOf(table, start->folder, kind);
                if (!rule || !rule->forbid || !reported.insert(kind + " " + reached.name).second)
                    continue;
                out.push_back({name, start->folder, chainTo[reached.name], kind, rule->reason});
            }
        }
    }
    return out;
}

std::string describe(const LinkViolation& v)
{
    if (v.kind == "cycle")
        return v.target + " (" + v.folder + "): link cycle " + v.chain + " -- " + v.reason;
    return v.target + " (" + v.folder + ") links " + v.chain + ", which reaches " + v.kind + " -- " + v.reason;
}

// A line reads verb, path, kind, then the reason to its end: "forbid src/core/ qt core stays
// plain" gives path "src/core", kind "qt" and reason "core stays plain". Everything from a # on is
// dropped, even inside a reason.
RuleTable readRules(const std::string& text)
{
    RuleTable table;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::size_t hash = line.find('#');
        const std::string content = line.substr(0, hash);
        std::istringstream words(content);
        std::string verb;
        if (!(words >> verb))
            continue;
        Rule rule;
        rule.line = number;
        std::string reason;
        // A missing word leaves its field empty, and the checks below turn that into an error.
        words >> rule.path >> rule.kind;
        std::getline(words, reason);
        const std::size_t start = reason.find_first_not_of(" \t");
        rule.reason = start == std::string::npos ? std::string() : reason.substr(start);
        // Trimmed before the checks, so a path of "/" or a kind of "files:/" ends up with nothing
        // left to name and is refused.
        rule.path = trimSlashes(rule.path);
        if (rule.kind.rfind("files:", 0) == 0 || rule.kind.rfind("links:", 0) == 0)
            rule.kind = rule.kind.substr(0, 6) + trimSlashes(rule.kind.substr(6));
        const std::string where = "line " + std::to_string(number) + ": ";
        // One error per line, the first that applies; a faulty line adds no rule, and reading goes
        // on so that all bad lines are reported together.
        if (verb != "forbid" && verb != "allow")
            table.errors.push_back(where + "unknown verb \"" + verb + "\" (forbid or allow)");
        else if (rule.path.empty() || rule.kind.empty())
            table.errors.push_back(where + "a path and a kind are needed");
        else if (!knownKind(rule.kind))
            table.errors.push_back(where + "unknown kind \"" + rule.kind + "\"");
        else if (rule.reason.empty())
            table.errors.push_back(where + "every rule needs a reason");
        else {
            rule.forbid = verb == "forbid";
            table.rules.push_back(rule);
        }
    }
    return table;
}

RuleTable readRulesFile(const std::string& path)
{
    std::ifstream in(path);
    // A file that cannot be opened becomes an error in the table, to tell it from an empty file,
    // which gives neither rules nor errors.
    if (!in) {
        RuleTable table;
        table.errors.push_back("cannot read " + path);
        return table;
    }
    std::stringstream text;
    text << in.rdbuf();
    return readRules(text.str());
}

std::vector<Violation> check(const std::string& treeRoot, const RuleTable& table, const Environment& env)
{
    return Checker(treeRoot, table, env).run();
}

std::string describe(const Violation& v)
{
    std::string out = v.file + ":" + std::to_string(v.line) + ": #include " + v.include + " reaches " + v.kind;
    // via is empty when the include reaches the kind directly, and the middle part is then left
    // out.
    if (!v.via.empty())
        out += " through " + v.via;
    return out + " -- " + v.reason;
}

} // namespace ZelLayering
