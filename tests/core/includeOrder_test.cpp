// The folders of src/ depend one way, lowest first:
//   platform -> base -> blend -> materials -> tools, filters, view -> paper -> brush -> cmd
//   -> fileio -> app -> gui
// A file includes only its own folder and folders to its left; tools, filters and view sit side
// by side and do not include each other. The Qt half of the platform (platform/qt) belongs to
// the desktop. This reads every quoted #include under src/ and names each one that runs
// against the order, so a wrong include fails the build's tests, not a review.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace morvane {
namespace {

namespace fs = std::filesystem;

const std::map<std::string, int> &folderRanks() {
    static const std::map<std::string, int> ranks = {
        {"platform", 0}, {"base", 1},    {"blend", 2},  {"materials", 3},
        {"tools", 4},    {"filters", 4}, {"view", 4},   {"paper", 5},
        {"brush", 6},    {"cmd", 7},     {"fileio", 8}, {"app", 9},
        {"gui", 10},
    };
    return ranks;
}

// The folder of a path relative to src/ ("core/paper/layers/layerBase.h" -> "paper").
std::string folderOf(const std::string &path) {
    const auto first = path.find('/');
    if (first == std::string::npos)
        return {};
    const std::string top = path.substr(0, first);
    const std::string rest = path.substr(first + 1);
    if (top == "core") {
        const auto second = rest.find('/');
        return second == std::string::npos ? std::string() : rest.substr(0, second);
    }
    if (top == "platform")
        return rest.rfind("qt/", 0) == 0 ? "gui" : "platform";
    return top;
}

// Why file `from` may not include `to` (both relative to src/), or nothing when it may.
std::optional<std::string> edgeFault(const std::string &from, const std::string &to) {
    const std::string a = folderOf(from);
    const std::string b = folderOf(to);
    if (a == b)
        return std::nullopt;
    const auto &ranks = folderRanks();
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
        {"core/paper/paper.h", "core/brush/penTip.h", false},
        {"core/tools/fillSoftEdge.cpp", "core/filters/toneCurves.h", false},
        {"core/view/reducedImage.cpp", "core/tools/transformRender.h", false},
        {"core/tools/scanlineFill.cpp", "core/paper/blendPixelRoutines.h", false},
        {"core/cmd/layerMemorySize.cpp", "core/paper/layers/layerBase.h", true},
        {"core/fileio/paperFile.cpp", "gui/base/dibDC32.h", false},
        {"core/base/appServices.cpp", "platform/qt/settings.h", false},
        {"gui/base/dibDC32.cpp", "platform/qt/settings.h", true},
        {"gui/base/dibDC32.cpp", "core/fileio/paperFile.h", true},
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
            const std::string &target = *name;
            // A bare name is a file of the same folder.
            if (target.find('/') == std::string::npos)
                continue;
            ++includesSeen;
            if (auto fault = edgeFault(file, target))
                faults.push_back("src/" + file + ":" + std::to_string(number) + ": includes \"" +
                                 target + "\": " + *fault);
        }
    }
    EXPECT_GT(includesSeen, 0);
    std::string report;
    for (const std::string &f : faults)
        report += f + "\n";
    EXPECT_TRUE(faults.empty()) << report;
}

} // namespace
} // namespace morvane
