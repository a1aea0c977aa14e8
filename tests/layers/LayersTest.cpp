// The folders' dependency rules, read from the include lines of the source tree: a broken rule
// fails with the file and line of the include that breaks it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
/** Stands for the engine's files: the sources of the KelvaroEngine target and every file of the
    tree they include, directly or not. */
const std::string engine = "the engine";

const std::vector<std::string> productFolders { "processor/", "extensions/", "kit/", "face/", "targets/", "tools/" };

struct Rule
{
    std::vector<std::string> files; // folders of the tree, or the engine
    std::vector<std::string> forbidden; // what their includes may not start with: a path in the tree, or as written outside it
    std::pair<std::string, std::string> allowed {}; // one file and include let through
};

const std::vector<Rule> rules {
    // The kit is a toolbox for any editor: it knows no product.
    { { "kit/" }, { "face/", "processor/" } },
    // Our CLAP layer hosts whatever processor it is handed, and shows whatever editor that makes.
    { { "targets/clap/" }, { "processor/", "face/", "kit/" } },
    // The engine is built, tested and benchmarked without the framework.
    { { engine }, { "juce_", "JuceHeader.h" } },
    // Wrappers know the processor, never the other way round; the face it knows only to make it.
    { { "processor/" }, { "targets/", "face/" }, { "processor/KelvaroProcessor.cpp", "face/KelvaroEditor.h" } },
    // What the processor offers its wrappers stands between them: it knows neither side.
    { { "extensions/" }, { "processor/", "face/", "kit/", "targets/" } },
    // Tests and benchmarks know the product; the product builds without them.
    { productFolders, { "tests/", "bench/" } },
};

struct Include
{
    std::string file; // path in the tree
    int line;
    std::string target; // the included file's path in the tree, or the include as written
};

struct Violation
{
    Include include;
    std::string through; // for the engine: the engine source that reaches the file
    const Rule* rule;
};

bool startsWith (const std::string& s, const std::string& prefix)
{
    return s.compare (0, prefix.size(), prefix) == 0;
}

std::string inTree (const fs::path& tree, const fs::path& p)
{
    return p.lexically_normal().lexically_relative (tree).generic_string();
}

/** A quoted include is looked for beside its file, then from the tree's root, as the build's
    include path has it; an angle include from the root only. Outside the tree: as written. */
std::string resolve (const fs::path& tree, const fs::path& file, const std::string& name, bool quoted)
{
    std::vector<fs::path> candidates;
    if (quoted)
        candidates.push_back (file.parent_path() / name);
    candidates.push_back (tree / name);

    for (const auto& c : candidates)
    {
        const auto relative = inTree (tree, c);
        if (fs::is_regular_file (c) && ! startsWith (relative, ".."))
            return relative;
    }

    return name;
}

std::vector<Include> includesOf (const fs::path& tree, const std::string& file)
{
    static const std::regex includeLine (R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");

    std::vector<Include> found;
    std::ifstream in (tree / file);
    std::string text;

    for (int line = 1; std::getline (in, text); ++line)
        if (std::smatch m; std::regex_search (text, m, includeLine))
            found.push_back ({ file, line, resolve (tree, tree / file, m[2], m[1] == "\"") });

    return found;
}

bool isSource (const fs::path& p)
{
    const auto e = p.extension();
    return e == ".h" || e == ".hpp" || e == ".cpp" || e == ".c" || e == ".mm";
}

class Tree
{
public:
    Tree (fs::path root, const std::vector<fs::path>& engineSources) : tree (std::move (root))
    {
        for (const auto& folder : productFolders)
            if (fs::is_directory (tree / folder))
                for (const auto& entry : fs::recursive_directory_iterator (tree / folder))
                    if (entry.is_regular_file() && isSource (entry.path()))
                        includes[inTree (tree, entry.path())] = includesOf (tree, inTree (tree, entry.path()));

        // The engine's files, each with the source it is first reached from.
        std::vector<std::string> toVisit;
        for (const auto& source : engineSources)
        {
            const auto file = inTree (tree, source.is_absolute() ? source : tree / source);
            if (engineFiles.emplace (file, file).second)
                toVisit.push_back (file);
        }

        // Breadth first, so that a file is named with the source nearest to it.
        for (size_t next = 0; next < toVisit.size(); ++next)
        {
            const auto file = toVisit[next];

            for (const auto& inc : includesOfFile (file))
                if (fs::is_regular_file (tree / inc.target) && engineFiles.emplace (inc.target, engineFiles.at (file)).second)
                    toVisit.push_back (inc.target);
        }
    }

    /** The files a rule covers, each with the engine source that reaches it (empty elsewhere). */
    [[nodiscard]] std::map<std::string, std::string> filesOf (const Rule& rule) const
    {
        std::map<std::string, std::string> files;

        for (const auto& scope : rule.files)
        {
            if (scope == engine)
                for (const auto& [file, source] : engineFiles)
                    files.emplace (file, file == source ? std::string() : source);
            else
                for (const auto& entry : includes)
                    if (startsWith (entry.first, scope))
                        files.emplace (entry.first, std::string());
        }

        return files;
    }

    [[nodiscard]] std::vector<Violation> violations() const
    {
        std::vector<Violation> found;

        for (const auto& rule : rules)
            for (const auto& [file, through] : filesOf (rule))
                for (const auto& inc : includesOfFile (file))
                    if (std::make_pair (inc.file, inc.target) != rule.allowed
                        && std::any_of (rule.forbidden.begin(), rule.forbidden.end(),
                                        [&] (const auto& f) { return startsWith (inc.target, f); }))
                        found.push_back ({ inc, through, &rule });

        return found;
    }

    [[nodiscard]] bool has (const std::string& file, const std::string& target) const
    {
        const auto list = includesOfFile (file);
        return std::any_of (list.begin(), list.end(), [&] (const auto& inc) { return inc.target == target; });
    }

    const fs::path tree;

private:
    [[nodiscard]] std::vector<Include> includesOfFile (const std::string& file) const
    {
        if (const auto it = includes.find (file); it != includes.end())
            return it->second;

        return includesOf (tree, file);
    }

    std::map<std::string, std::vector<Include>> includes;
    std::map<std::string, std::string> engineFiles;
};

std::string describe (const Violation& v)
{
    std::string scope;
    for (const auto& f : v.rule->files)
        scope += (scope.empty() ? "" : ", ") + f;

    return v.include.file + ":" + std::to_string (v.include.line) + " includes " + v.include.target
         + (v.through.empty() ? "" : " (in the engine through " + v.through + ")")
         + ", which " + scope + " may not include";
}

std::vector<fs::path> engineSourcesOf (const fs::path& listFile)
{
    std::vector<fs::path> sources;
    std::ifstream in (listFile);

    for (std::string line; std::getline (in, line);)
        if (! line.empty())
            sources.emplace_back (line);

    return sources;
}

/** A small tree of the product's shape in a temporary folder. */
class PlantedTree
{
public:
    PlantedTree() : root (fs::temp_directory_path() / ("kelvaro-layers-" + std::to_string (::getpid())))
    {
        fs::remove_all (root);
    }

    ~PlantedTree() { fs::remove_all (root); }

    void write (const std::string& file, const std::string& text) const
    {
        fs::create_directories ((root / file).parent_path());
        std::ofstream (root / file) << text;
    }

    const fs::path root;
};
} // namespace

TEST (Layers, TheTreeKeepsItsRules)
{
    const Tree tree (KELVARO_SOURCE_DIR, engineSourcesOf (KELVARO_ENGINE_SOURCES));

    for (const auto& v : tree.violations())
        ADD_FAILURE_AT ((tree.tree / v.include.file).c_str(), v.include.line) << describe (v);

    // A rule over no file guards nothing (a folder renamed, the engine's list not found); an
    // exception no longer used would let the next such include through unseen.
    for (const auto& rule : rules)
    {
        EXPECT_FALSE (tree.filesOf (rule).empty()) << "no file under " << rule.files.front();

        if (! rule.allowed.first.empty())
        {
            EXPECT_TRUE (tree.has (rule.allowed.first, rule.allowed.second))
                << rule.allowed.first << " no longer includes " << rule.allowed.second << ": drop the exception";
        }
    }
}

TEST (Layers, APlantedIncludeIsNamedByFileAndLine)
{
    // Each file with what it includes: some of the includes break a rule, some do not.
    const std::vector<std::pair<std::string, std::string>> files {
        { "processor/Engine.cpp", "#include \"processor/Engine.h\"\n" },
        { "processor/Engine.h", "#pragma once\n\n#include \"processor/Filter.h\"\n" },
        { "processor/Filter.h", "#pragma once\n// #include <juce_core/juce_core.h>\n  #  include <juce_core/juce_core.h>\n" },
        { "processor/Processor.cpp", "#include \"processor/Processor.h\"\n#include \"face/KelvaroEditor.h\"\n" },
        { "processor/KelvaroProcessor.cpp", "#include \"face/KelvaroEditor.h\"\n#include \"../targets/clap/Reader.h\"\n" },
        { "processor/Processor.h", "#include <vector>\n" },
        { "face/KelvaroEditor.h", "#include \"kit/Widget.h\"\n#include \"processor/Processor.h\"\n" },
        { "kit/Widget.h", "#include \"Palette.h\"\n#include \"../face/KelvaroEditor.h\"\n" },
        { "kit/Palette.h", "#include \"processor/Processor.h\"\n" },
        { "targets/clap/Reader.h", "#include \"kit/Palette.h\"\n#include \"targets/clap/Interface.h\"\n" },
        { "targets/clap/Interface.h", "#include <cstdint>\n" },
        { "tools/artgen/Main.cpp", "#include \"face/KelvaroEditor.h\"\n#include \"tests/support/Helper.h\"\n" },
        { "tests/support/Helper.h", "#include \"processor/Processor.h\"\n" },
    };

    const PlantedTree planted;
    for (const auto& [file, text] : files)
        planted.write (file, text);

    const Tree tree (planted.root, { "processor/Engine.cpp" });

    std::vector<std::string> found;
    for (const auto& v : tree.violations())
        found.push_back (describe (v));
    std::sort (found.begin(), found.end());

    const std::vector<std::string> expected {
        "kit/Palette.h:1 includes processor/Processor.h, which kit/ may not include",
        "kit/Widget.h:2 includes face/KelvaroEditor.h, which kit/ may not include",
        "processor/Filter.h:3 includes juce_core/juce_core.h (in the engine through processor/Engine.cpp), which the engine may not include",
        "processor/KelvaroProcessor.cpp:2 includes targets/clap/Reader.h, which processor/ may not include",
        "processor/Processor.cpp:2 includes face/KelvaroEditor.h, which processor/ may not include",
        "targets/clap/Reader.h:1 includes kit/Palette.h, which targets/clap/ may not include",
        "tools/artgen/Main.cpp:2 includes tests/support/Helper.h, which processor/, extensions/, kit/, face/, targets/, tools/ may not include",
    };
    EXPECT_EQ (found, expected);
}

TEST (Layers, PicturesLiveInTheArtFoldersAlone)
{
    // Anything else that is a picture was left by a run: tests keep theirs in the build tree.
    const fs::path root = KELVARO_SOURCE_DIR;
    const std::vector<fs::path> artFolders { root / "art", root / "common" / "art" };
    const auto isPicture = [] (const fs::path& p)
    {
        auto e = p.extension().string();
        std::transform (e.begin(), e.end(), e.begin(), [] (unsigned char c) { return (char) std::tolower (c); });
        return e == ".png" || e == ".jpg" || e == ".jpeg" || e == ".gif" || e == ".bmp" || e == ".webp";
    };

    for (auto it = fs::recursive_directory_iterator (root); it != fs::recursive_directory_iterator(); ++it)
    {
        const auto& p = it->path();

        if (it->is_directory()
            && (p.filename().string().front() == '.' || fs::exists (p / "CMakeCache.txt")
                || std::find (artFolders.begin(), artFolders.end(), p) != artFolders.end()))
        {
            it.disable_recursion_pending();
        }
        else if (it->is_regular_file() && isPicture (p))
        {
            ADD_FAILURE() << fs::relative (p, root).string() << " is a picture outside the art folders";
        }
    }
}

