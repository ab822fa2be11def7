// The maintainers' maps (docs/architecture.md, docs/window-layer.md) against the tree they
// describe. A map that drifts from the code misleads the next maintainer more than no map, so
// what can be checked is checked: the lock order's table is the ranks of base/glockOrder.h, and
// every file, step and name the prose puts in backticks exists. Each failure names the map, its
// line and the word.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/glockOrder.h"

namespace {
namespace fs = std::filesystem;

const fs::path root(MORVIK_SOURCE_DIR);

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct proseLine {
    int number;
    std::string text;
};

// The lines of a map outside its fenced examples: the examples name what a reader would add,
// not what exists.
std::vector<proseLine> proseOf(const std::string& map)
{
    std::vector<proseLine> lines;
    std::istringstream in(readText(root / "docs" / map));
    std::string line;
    bool fenced = false;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.rfind("```", 0) == 0)
            fenced = !fenced;
        else if (!fenced)
            lines.push_back({number, line});
    }
    return lines;
}

std::vector<std::string> backticked(const std::string& line)
{
    std::vector<std::string> words;
    for (size_t open = line.find('`'); open != std::string::npos;) {
        size_t close = line.find('`', open + 1);
        if (close == std::string::npos)
            break;
        words.push_back(line.substr(open + 1, close - open - 1));
        open = line.find('`', close + 1);
    }
    return words;
}

const char* const maps[] = {"architecture.md", "window-layer.md"};

// Files that a change under way brings (the script built-ins as free functions of scriptlib/),
// which architecture.md already names. An entry goes once its file exists.
const std::set<std::string> comingFiles = {};

// The words of the tree's sources (the maps and the README left out: they are what is checked),
// each with the files it occurs in, and the files' names.
struct sourceIndex {
    std::unordered_map<std::string, std::vector<uint32_t>> filesOfWord;
    std::set<std::string> fileNames;

    sourceIndex()
    {
        static const std::set<std::string> kinds = {".h", ".cpp", ".c", ".py", ".sh", ".txt", ".cmake", ".stn"};
        uint32_t file = 0;
        for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
            const std::string name = it->path().filename().string();
            if (it->is_directory()) {
                if (name.starts_with(".") || name.starts_with("build") || name == "docs" || name == "corpus")
                    it.disable_recursion_pending();
                continue;
            }
            const bool tool = it->path().parent_path().filename() == "tools";
            if (!it->is_regular_file() || (!kinds.contains(it->path().extension().string()) && !tool))
                continue;
            fileNames.insert(name);
            if (name == "maintainerMaps_test.cpp")
                continue;
            index(readText(it->path()), file++);
        }
    }

    void index(const std::string& text, uint32_t file)
    {
        size_t i = 0;
        while (i < text.size()) {
            auto wordChar = [&](size_t k) { return std::isalnum(static_cast<unsigned char>(text[k])) || text[k] == '_'; };
            if (!wordChar(i)) {
                ++i;
                continue;
            }
            size_t end = i;
            while (end < text.size() && wordChar(end))
                ++end;
            std::vector<uint32_t>& files = filesOfWord[text.substr(i, end - i)];
            if (files.empty() || files.back() != file)
                files.push_back(file);
            i = end;
        }
    }

    // True when one file holds every part of a name (a class and its member, say).
    bool holds(const std::vector<std::string>& parts) const
    {
        std::vector<uint32_t> common;
        for (size_t i = 0; i < parts.size(); ++i) {
            auto found = filesOfWord.find(parts[i]);
            if (found == filesOfWord.end())
                return false;
            if (i == 0) {
                common = found->second;
                continue;
            }
            std::vector<uint32_t> both;
            std::set_intersection(common.begin(), common.end(), found->second.begin(), found->second.end(),
                                  std::back_inserter(both));
            common = std::move(both);
        }
        return !common.empty();
    }
};

const sourceIndex& sources()
{
    static const sourceIndex instance;
    return instance;
}

// ---- the lock order ----

// Every rank the build knows, from its names (a rank is a small positive number).
std::map<std::string, int32_t> ranksOfTheBuild()
{
    std::map<std::string, int32_t> ranks;
    for (int32_t value = 0; value <= 0xffff; ++value) {
        const std::string name = glockRankName(static_cast<glockRank>(value));
        if (name != "unknown")
            ranks[name] = value;
    }
    return ranks;
}

struct rankRow {
    int number;
    int32_t rank;
    std::string name;
};

// The rows of the table under "## Lock order": one rank a row, "| 10 `name` | the lock |".
std::vector<rankRow> rankRowsOfTheMap()
{
    std::vector<rankRow> rows;
    static const std::regex row(R"(^\| (\d+) `(\w+)` \|.*\|$)");
    bool inSection = false;
    bool inTable = false;
    for (const proseLine& line : proseOf("architecture.md")) {
        if (line.text.starts_with("## "))
            inSection = line.text == "## Lock order";
        if (!inSection)
            continue;
        if (line.text.starts_with("| rank | lock |")) {
            inTable = true;
            continue;
        }
        if (!inTable || line.text.starts_with("|---"))
            continue;
        if (!line.text.starts_with("|"))
            break;
        std::smatch m;
        if (!std::regex_match(line.text, m, row)) {
            ADD_FAILURE() << "architecture.md:" << line.number
                          << ": a lock order row is \"| rank `name` | lock |\", one rank a row: " << line.text;
            continue;
        }
        rows.push_back({line.number, std::stoi(m[1]), m[2]});
    }
    return rows;
}

TEST(maintainerMaps, lockOrderTableIsTheRanksOfTheHeader)
{
    const std::map<std::string, int32_t> ranks = ranksOfTheBuild();
    ASSERT_FALSE(ranks.empty());
    const std::vector<rankRow> rows = rankRowsOfTheMap();
    ASSERT_FALSE(rows.empty()) << "architecture.md has no table under \"## Lock order\"";

    std::set<std::string> listed;
    int32_t previous = -1;
    for (const rankRow& row : rows) {
        auto rank = ranks.find(row.name);
        if (rank == ranks.end())
            ADD_FAILURE() << "architecture.md:" << row.number << ": `" << row.name << "` is no rank of base/glockOrder.h";
        else if (rank->second != row.rank)
            ADD_FAILURE() << "architecture.md:" << row.number << ": `" << row.name << "` has rank " << rank->second
                          << " in base/glockOrder.h, not " << row.rank;
        EXPECT_GT(row.rank, previous) << "architecture.md:" << row.number << ": the ranks go up, each once";
        previous = row.rank;
        listed.insert(row.name);
    }
    for (const auto& [name, rank] : ranks)
        if (!listed.contains(name))
            ADD_FAILURE() << "architecture.md's lock order has no row for " << rank << " `" << name << "` of base/glockOrder.h";
}

// ---- files, steps and names ----

bool hasAny(const std::string& word, const char* characters) { return word.find_first_of(characters) != std::string::npos; }

// A path from the top of the tree exists; a bare file name exists in a folder that a path of the
// same line names (`ui/qt/toolbar.h`, `statusbar.h`), or anywhere when the line names none.
TEST(maintainerMaps, namedFilesExist)
{
    static const std::regex fileName(R"([\w-]+\.(h|cpp|py|stn))");
    int checked = 0;
    for (const char* map : maps)
        for (const proseLine& line : proseOf(map)) {
            std::vector<std::string> paths;
            std::vector<std::string> bare;
            for (std::string word : backticked(line.text)) {
                word = word.substr(0, word.find(' ')); // `tools/run-console --follow`
                if (word.empty() || hasAny(word, "*<\"") || word.find("…") != std::string::npos)
                    continue;
                const size_t slash = word.find('/');
                // `OnLButtonDown/Up` is a name, not a path.
                if (slash != std::string::npos && fs::is_directory(root / word.substr(0, slash)))
                    paths.push_back(word);
                else if (slash == std::string::npos && std::regex_match(word, fileName))
                    bare.push_back(word);
            }
            std::set<fs::path> folders;
            for (const std::string& path : paths) {
                ++checked;
                if (comingFiles.contains(path))
                    EXPECT_FALSE(fs::exists(root / path)) << path << " exists now: drop it from comingFiles";
                else
                    EXPECT_TRUE(fs::exists(root / path)) << map << ":" << line.number << ": no " << path;
                folders.insert(path.ends_with("/") ? fs::path(path) : fs::path(path).parent_path());
            }
            for (const std::string& name : bare) {
                ++checked;
                if (folders.empty()) {
                    EXPECT_TRUE(sources().fileNames.contains(name))
                        << map << ":" << line.number << ": no file " << name << " in the tree";
                    continue;
                }
                EXPECT_TRUE(std::any_of(folders.begin(), folders.end(),
                                        [&](const fs::path& folder) { return fs::exists(root / folder / name); }))
                    << map << ":" << line.number << ": " << name << " is in none of the folders the line names";
            }
        }
    EXPECT_GT(checked, 0);
}

TEST(maintainerMaps, namedCodeExists)
{
    // `name`, `class::member`, `call(arguments)`: one source file holds every part of the name.
    static const std::regex name(R"(~?[A-Za-z_]\w*(::~?[A-Za-z_]\w*)*(\(.*\))?)");
    for (const char* map : maps)
        for (const proseLine& line : proseOf(map))
            for (const std::string& word : backticked(line.text)) {
                if (!std::regex_match(word, name))
                    continue;
                std::vector<std::string> parts;
                const std::string bare = word.substr(0, word.find('('));
                for (size_t start = 0; start <= bare.size();) {
                    size_t end = bare.find("::", start);
                    std::string part = bare.substr(start, end == std::string::npos ? std::string::npos : end - start);
                    if (part.starts_with("~"))
                        part.erase(0, 1);
                    parts.push_back(part);
                    if (end == std::string::npos)
                        break;
                    start = end + 2;
                }
                EXPECT_TRUE(sources().holds(parts)) << map << ":" << line.number << ": `" << word << "` is in no source file";
            }
}

// "open step `x`", "close step `x`", "start-up step `x`", "exit step `x`": a step of that list.
TEST(maintainerMaps, namedStepsAreInTheirLists)
{
    auto body = [](const std::string& file, const std::string& function) {
        const std::string text = readText(root / file);
        const size_t start = text.find(function + "\n{");
        EXPECT_NE(start, std::string::npos) << file << " has no " << function;
        if (start == std::string::npos)
            return std::string();
        return text.substr(start, text.find("\n}\n", start) - start);
    };
    const std::map<std::string, std::string> lists = {
        {"open", body("station/gstationSequence.cpp", "stationOpenSteps()")},
        {"close", body("station/gstationSequence.cpp", "stationCloseSteps()") +
                      body("station/gstationSequence.cpp", "stationDestroySteps()")},
        {"start-up", body("app/consoleApp.cpp", "CConsoleApp::startSteps()")},
        {"exit", body("app/consoleApp.cpp", "CConsoleApp::exitSteps()")},
    };
    static const std::regex step(R"((open|close|start-up|exit) steps? `(\w+)`)");
    int named = 0;
    for (const char* map : maps)
        for (const proseLine& line : proseOf(map))
            for (auto m = std::sregex_iterator(line.text.begin(), line.text.end(), step); m != std::sregex_iterator(); ++m) {
                ++named;
                const std::string& steps = lists.at((*m)[1]);
                EXPECT_NE(steps.find("{\"" + (*m)[2].str() + "\""), std::string::npos)
                    << map << ":" << line.number << ": `" << (*m)[2] << "` is no " << (*m)[1] << " step";
            }
    EXPECT_GT(named, 0);
}

// The Layers section gives the model's folder order as tools/check-layers counts it.
TEST(maintainerMaps, layersSectionGivesTheOrderOfCheckLayers)
{
    const std::string script = readText(root / "tools" / "check-layers");
    const size_t start = script.find("\norder=\"");
    ASSERT_NE(start, std::string::npos) << "tools/check-layers has no order=\"…\"";
    const size_t first = start + std::strlen("\norder=\"");
    const std::string order = script.substr(first, script.find('"', first) - first);
    bool inLayers = false;
    bool given = false;
    for (const proseLine& line : proseOf("architecture.md")) {
        if (line.text.starts_with("## "))
            inLayers = line.text.starts_with("## Layers");
        given = given || (inLayers && line.text.find("`" + order + "`") != std::string::npos);
    }
    EXPECT_TRUE(given) << "architecture.md's Layers section does not give the order `" << order << "`";
}
}
