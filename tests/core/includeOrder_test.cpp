// The libraries of src/ depend one way, lowest first:
//   platform -> base -> blend -> materials -> tools, filters, view -> paper -> brush -> cmd
//   -> fileio -> app -> gui
// A file includes only its own library and libraries to its left; tools, filters and view sit
// side by side and do not include each other. The Qt half of the platform (gui/platform) belongs
// to the desktop library.
// Inside a library of several folders the folders have an order of their own, written below as
// a table: each folder and the folders it may include (and, through them, what those may). So
// no two folders of one library lean on each other: the lower one declares a small interface
// where it needs a service of a higher one.
// A header named "_p.h" is its folder's own: only files of that folder include it, and of
// those only sources and other private headers, never a public header that would hand it on.
// This reads every quoted #include under src/ and names each one that runs against either
// order or these two rules, so a wrong include fails the build's tests, not a review.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace morvane {
namespace {

namespace fs = std::filesystem;

const std::map<std::string, int> &libraryRanks() {
    static const std::map<std::string, int> ranks = {
        {"platform", 0}, {"base", 1}, {"blend", 2}, {"materials", 3}, {"tools", 4},
        {"filters", 4},  {"view", 4}, {"paper", 5}, {"brush", 6},     {"cmd", 7},
        {"fileio", 8},   {"app", 9},  {"gui", 10},
    };
    return ranks;
}

// One folder of a library (its path under src/) and the folders of the same library it may
// include directly.
struct FolderRule {
    std::string folder;
    std::vector<std::string> mayInclude;
};
using FolderTable = std::vector<FolderRule>;

// The engine's paper library, lowest first.
const FolderTable &paperFolders() {
    static const FolderTable table = {
        // Shape rasterisers and area fills: geometry over plain images, no paper object.
        {"core/paper/shapes", {}},
        // Masks and the selection: 8-bit images of the paper's size; a selection is drawn
        // with the shape rasterisers.
        {"core/paper/masks", {"core/paper/shapes"}},
        // Layers, folders and the layer list with its compositor and the edit targets made
        // of its layers: a layer is copied, cut and transformed through a mask, never the
        // other way round.
        {"core/paper/layers", {"core/paper/masks"}},
        // The paper: owns the layer list and the mask list and holds what reads both (the
        // mask row source of the current layer and mask, masked extracts, update rectangles).
        {"core/paper", {"core/paper/layers"}},
    };
    return table;
}

// The desktop library, lowest first.
const FolderTable &desktopFolders() {
    static const FolderTable table = {
        // The Qt half of the platform: the Windows services' stand-ins, no window of ours.
        {"gui/platform", {}},
        // Images with a painter and small Qt helpers every window uses.
        {"gui/base", {"gui/platform"}},
        // The settings kept in the settings store and the ini file, the tools' options among
        // them, with the data folders they name: values only, below every window that reads
        // them.
        {"gui/settings", {"gui/base"}},
        // Scanning over SANE: a device and its image, shown by whoever asks.
        {"gui/scan", {"gui/base"}},
        // The private clipboard formats, then the clipboard commands over them.
        {"gui/fileio", {"gui/base"}},
        {"gui/clipboard", {"gui/fileio"}},
        // The tool-window framework: parts, docking, the manager; it knows no tool window.
        {"gui/uiframe", {"gui/base"}},
        // The document: commands, senders, refresh. It reaches its views and its frame
        // through interfaces it declares, and is what the tool windows show through the
        // framework's document interface.
        {"gui/doc", {"gui/clipboard", "gui/uiframe"}},
        // Dialogs take and give values; the document's dialog interfaces are theirs to fill.
        {"gui/dialogs", {"gui/doc"}},
        // The mode manager and the tool table: which tool is current, nothing of a view.
        {"gui/modes", {"gui/base"}},
        // The canvas view: shows the document, hands input to the current mode's handlers,
        // opens the grid and guide dialogs.
        {"gui/view", {"gui/dialogs", "gui/modes"}},
        // The tools' mouse and key handlers work on a view and its document.
        {"gui/tools", {"gui/view", "gui/settings"}},
        // Tablet and brush input drive the brush tools on a view; a view reaches the brush
        // stroke it snaps through a lookup the brush input installs.
        {"gui/input", {"gui/tools"}},
        // The options sheet edits the settings, the tablet's among them; it reads the tablet
        // through the platform's stand-in, not through the brush input above it.
        {"gui/dialogs/options", {"gui/dialogs", "gui/settings"}},
        // Tool windows show the document and the current tool and open dialogs. Whoever makes
        // them (the application's window creators) hands them what is the frame's.
        {"gui/toolwnd", {"gui/tools", "gui/settings"}},
        // Filter dialogs preview on the views.
        {"gui/filters", {"gui/view"}},
        // Material list windows: tool windows with set files, and their option pages.
        {"gui/materials", {"gui/toolwnd", "gui/dialogs/options"}},
        // The application shell: frames, menus, settings and routing; it builds everything.
        {"gui/app", {"gui/materials", "gui/filters", "gui/scan", "gui/input"}},
    };
    return table;
}

// A library's folder order: what each folder may include, directly or through the folders
// it may include.
class FolderOrder {
public:
    explicit FolderOrder(const FolderTable &table) {
        for (const FolderRule &rule : table)
            direct_[rule.folder] = rule.mayInclude;
    }

    bool knows(const std::string &folder) const { return direct_.count(folder) != 0; }

    // Whether `from` may include `to`: the folders reachable from `from` in the table.
    bool allows(const std::string &from, const std::string &to) const {
        return reachable(from).count(to) != 0;
    }

    // The table's own faults: a folder named as includable but given no place, and every
    // folder that can reach itself (the order would then be no order).
    std::vector<std::string> faults() const {
        std::vector<std::string> out;
        for (const auto &[folder, below] : direct_) {
            for (const std::string &b : below)
                if (!knows(b))
                    out.push_back("'" + folder + "' names '" + b + "', which has no place");
            if (reachable(folder).count(folder) != 0)
                out.push_back("'" + folder + "' is in a cycle");
        }
        return out;
    }

private:
    std::set<std::string> reachable(const std::string &from) const {
        std::set<std::string> seen;
        std::vector<std::string> todo = {from};
        while (!todo.empty()) {
            const std::string f = todo.back();
            todo.pop_back();
            const auto it = direct_.find(f);
            if (it == direct_.end())
                continue;
            for (const std::string &b : it->second)
                if (seen.insert(b).second)
                    todo.push_back(b);
        }
        return seen;
    }

    std::map<std::string, std::vector<std::string>> direct_;
};

// The library of a path relative to src/ ("core/paper/layers/layerBase.h" -> "paper").
std::string libraryOf(const std::string &path) {
    const auto first = path.find('/');
    if (first == std::string::npos)
        return {};
    const std::string top = path.substr(0, first);
    const std::string rest = path.substr(first + 1);
    if (top == "core") {
        const auto second = rest.find('/');
        return second == std::string::npos ? std::string() : rest.substr(0, second);
    }
    return top;
}

// The folder of a path relative to src/: its directory.
std::string folderOf(const std::string &path) {
    return fs::path(path).parent_path().generic_string();
}

// The folder order of a library; libraries of one folder have an empty table.
const FolderTable &foldersOf(const std::string &library) {
    static const FolderTable none;
    if (library == "paper")
        return paperFolders();
    if (library == "gui")
        return desktopFolders();
    return none;
}

// Why folder `from` may not include folder `to` of the same library under `table`, or nothing
// when it may.
std::optional<std::string> folderFault(const FolderTable &table, const std::string &from,
                                       const std::string &to) {
    if (from == to)
        return std::nullopt;
    const FolderOrder order(table);
    if (!order.knows(from))
        return "folder '" + from + "' has no place in its library's order";
    if (!order.knows(to))
        return "folder '" + to + "' has no place in its library's order";
    if (order.allows(from, to))
        return std::nullopt;
    return "'" + from + "' may not include '" + to + "' (same library, higher folder)";
}

// Whether a header is its folder's own: a name ending in "_p.h" marks a header that only the
// files of its folder may include, so a folder's inside can change without its users noticing.
bool isPrivateHeader(const std::string &path) {
    const std::string suffix = "_p.h";
    return path.size() >= suffix.size() &&
           path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Engine headers the desktop never includes, with what it uses instead: the command manager
// is reached through its paper interface and the document's facade, so its insides can change
// without the desktop noticing.
const std::map<std::string, std::string> &hiddenFromDesktop() {
    static const std::map<std::string, std::string> headers = {
        {"core/cmd/cmdMngr.h", "core/cmd/paperIF.h and core/cmd/docCmdMngr.h"},
    };
    return headers;
}

// Whether a file is a header its folder shows to others: a ".h" not marked private.
bool isPublicHeader(const std::string &path) {
    return fs::path(path).extension() == ".h" && !isPrivateHeader(path);
}

// Why file `from` may not include `to` (both relative to src/), or nothing when it may.
std::optional<std::string> edgeFault(const std::string &from, const std::string &to) {
    if (isPrivateHeader(to) && folderOf(from) != folderOf(to))
        return "'" + to + "' is private to its folder";
    // Whoever includes a public header would get the private one with it: a type a public
    // header needs whole belongs in a public header.
    if (isPrivateHeader(to) && isPublicHeader(from))
        return "a public header pulls in the private '" + to + "'";
    if (from.rfind("gui/", 0) == 0) {
        const auto hidden = hiddenFromDesktop().find(to);
        if (hidden != hiddenFromDesktop().end())
            return "the desktop uses " + hidden->second + ", not '" + to + "'";
    }
    const std::string a = libraryOf(from);
    const std::string b = libraryOf(to);
    if (a == b)
        return folderFault(foldersOf(a), folderOf(from), folderOf(to));
    const auto &ranks = libraryRanks();
    const auto ra = ranks.find(a);
    const auto rb = ranks.find(b);
    if (ra == ranks.end())
        return "folder '" + a + "' has no place in the order";
    if (rb == ranks.end())
        return "folder '" + b + "' has no place in the order";
    if (rb->second < ra->second)
        return std::nullopt;
    return "'" + a + "' may not include '" + b + "'";
}

// The quoted name of an #include line, or nothing for any other line.
std::optional<std::string> includedName(const std::string &line) {
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#')
        return std::nullopt;
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0)
        return std::nullopt;
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || line[i] != '"')
        return std::nullopt;
    const std::size_t end = line.find('"', i + 1);
    if (end == std::string::npos)
        return std::nullopt;
    return line.substr(i + 1, end - i - 1);
}

fs::path sourceRoot() {
    const char *root = std::getenv("MORVANE_SOURCE_DIR");
    return root ? fs::path(root) : fs::path();
}

// Calls visit(file, line number, included name) for every quoted include under src/; file and
// name are relative to src/, a bare name read as a file of the including file's folder.
void forEachInclude(
    const fs::path &root,
    const std::function<void(const std::string &, int, const std::string &)> &visit) {
    for (const auto &entry : fs::recursive_directory_iterator(root)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp"))
            continue;
        const std::string file = fs::relative(entry.path(), root).generic_string();
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            const auto name = includedName(line);
            if (!name)
                continue;
            const std::string folder = folderOf(file);
            const bool bare = name->find('/') == std::string::npos;
            visit(file, number, bare && !folder.empty() ? folder + "/" + *name : *name);
        }
    }
}

TEST(IncludeOrder, TheCheckerHoldsAMadeUpOrder) {
    // low <- mid <- high.
    const FolderTable table = {
        {"x/low", {}},
        {"x/mid", {"x/low"}},
        {"x/high", {"x/mid"}},
    };
    EXPECT_FALSE(folderFault(table, "x/high", "x/low")) << "reached through x/mid";
    EXPECT_TRUE(folderFault(table, "x/low", "x/mid")) << "against the order";
    EXPECT_TRUE(folderFault(table, "x/new", "x/low")) << "a folder with no place";
    EXPECT_TRUE(FolderOrder(table).faults().empty());

    const FolderTable cycle = {
        {"y/a", {"y/b"}},
        {"y/b", {"y/c"}},
        {"y/c", {"y/a"}},
        {"y/d", {"y/gone"}},
    };
    EXPECT_EQ(FolderOrder(cycle).faults().size(), 4u) << "three folders in the cycle, one "
                                                         "naming a folder with no place";
}

TEST(IncludeOrder, TheFolderTablesHaveNoCycle) {
    for (const FolderTable *table : {&paperFolders(), &desktopFolders()}) {
        std::string report;
        for (const std::string &fault : FolderOrder(*table).faults())
            report += fault + "\n";
        EXPECT_TRUE(report.empty()) << report;
    }
}

TEST(IncludeOrder, EdgesFollowTheFolderOrder) {
    struct Case {
        const char *from;
        const char *to;
        bool allowed;
    };
    const Case cases[] = {
        {"core/base/box.cpp", "platform/file.h", true},
        {"core/blend/blendDispatch.cpp", "core/base/blendParams.h", true},
        {"core/materials/materialTiling.cpp", "core/blend/blendDispatch.h", true},
        {"core/blend/blendDispatch.cpp", "core/materials/materialItem.h", false},
        {"core/paper/layers/layerBase.h", "core/materials/textureMaterial.h", true},
        {"core/paper/layers/layerBase.h", "core/paper/masks/mask.h", true},
        {"core/paper/paper.h", "core/paper/shapes/areaFill.h", true},
        {"core/paper/shapes/areaFill.h", "core/paper/masks/mask.h", false},
        {"core/paper/paper.h", "core/brush/penTip.h", false},
        {"core/tools/fillSoftEdge.cpp", "core/filters/toneCurves.h", false},
        {"core/view/reducedImage.cpp", "core/tools/transformRender.h", false},
        {"core/tools/scanlineFill.cpp", "core/paper/blendPixelRoutines.h", false},
        {"core/cmd/layerMemorySize.cpp", "core/paper/layers/layerBase.h", true},
        {"core/fileio/paperFile.cpp", "gui/base/dibDC32.h", false},
        {"core/base/appServices.cpp", "gui/platform/settings.h", false},
        {"core/brush/x/y.cpp", "core/brush/penTip.h", false},
        {"gui/base/dibDC32.cpp", "gui/platform/settings.h", true},
        {"gui/base/dibDC32.cpp", "core/fileio/paperFile.h", true},
        {"gui/view/zarelView.cpp", "gui/doc/zarelDoc.h", true},
        {"gui/app/mainFrame.cpp", "gui/base/dibDC32.h", true},
        {"gui/base/dibDC32.cpp", "gui/app/mainFrame.h", false},
        {"gui/filters/fltDlg.cpp", "gui/toolwnd/layerWnd.h", false},
        {"gui/toolwnd/layerWnd.cpp", "gui/settings/btnPermutation.h", true},
        {"gui/materials/gradListWnd.cpp", "gui/settings/appProfile.h", true},
        {"gui/settings/appProfile.cpp", "gui/toolwnd/optWnd.h", false},
        {"gui/toolwnd/optWnd.cpp", "gui/app/mainFrame.h", false},
        {"gui/view/viewGridGuides.cpp", "gui/input/brushInput.h", false},
        {"gui/newFolder/thing.cpp", "gui/base/dibDC32.h", false},
        // The arrows that once ran back up: the tools' option values are settings, and the
        // options sheet reads the tablet through the platform.
        {"gui/settings/toolOptions.h", "gui/tools/areaToolHost.h", false},
        {"gui/tools/areaToolHost.h", "gui/settings/toolOptionValues.h", true},
        {"gui/dialogs/options/optPageTablet.cpp", "gui/input/brushInput.h", false},
        {"gui/dialogs/options/optPageTablet.cpp", "gui/platform/wintabTablet.h", true},
        // The framework knows no document, view or shell.
        {"gui/uiframe/dockBaseWnd.cpp", "gui/doc/zarelDoc.h", false},
        {"gui/uiframe/dockBaseWnd.cpp", "gui/view/zarelView.h", false},
        {"gui/uiframe/dockBaseWnd.cpp", "gui/app/mainFrame.h", false},
        // A private header: its own folder only, whatever the order allows.
        {"gui/uiframe/dockBaseWnd.cpp", "gui/uiframe/dockDrag_p.h", true},
        {"gui/app/mainFrame.cpp", "gui/uiframe/dockDrag_p.h", false},
        // Nor does a public header of the folder pass it on; a private one may.
        {"gui/uiframe/dockBaseWnd.h", "gui/uiframe/dockDrag_p.h", false},
        {"gui/uiframe/dockTabs_p.h", "gui/uiframe/dockDrag_p.h", true},
        {"core/cmd/cmdMngr.cpp", "core/paper/layers/layerCache_p.h", false},
        // The desktop reaches the command manager through its paper interface and facade.
        {"gui/doc/zarelDoc.h", "core/cmd/cmdMngr.h", false},
        {"gui/tools/transformTool.cpp", "core/cmd/cmdMngr.h", false},
        {"gui/doc/zarelDoc.h", "core/cmd/docCmdMngr.h", true},
        {"gui/doc/zarelDoc.h", "core/cmd/paperIF.h", true},
        {"core/fileio/scriptFile.cpp", "core/cmd/cmdMngr.h", true},
        {"core/newFolder/thing.cpp", "core/base/box.h", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(!edgeFault(c.from, c.to).has_value(), c.allowed) << c.from << " -> " << c.to;
}

TEST(IncludeOrder, EverySourceIncludeRunsDownTheOrder) {
    const fs::path root = sourceRoot();
    ASSERT_TRUE(fs::is_directory(root / "core")) << "MORVANE_SOURCE_DIR: " << root;

    std::vector<std::string> faults;
    int includesSeen = 0;
    forEachInclude(root, [&](const std::string &file, int number, const std::string &target) {
        ++includesSeen;
        if (auto fault = edgeFault(file, target))
            faults.push_back("src/" + file + ":" + std::to_string(number) + ": includes \"" +
                             target + "\": " + *fault);
    });
    EXPECT_GT(includesSeen, 0);
    std::string report;
    for (const std::string &f : faults)
        report += f + "\n";
    EXPECT_TRUE(faults.empty()) << report;
}

} // namespace
} // namespace morvane
