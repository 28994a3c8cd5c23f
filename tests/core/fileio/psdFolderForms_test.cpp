// Layer folders as other programs write them: the section-divider block in each of its forms
// (type only, with a blend key, with a sub-type), any blend key, the closing divider in any of
// them. Each opens as the folder it is, with its attributes and nesting.
#include "core/fileio/psdFile.h"
#include "core/fileio/psdImport.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerList.h"
#include "paperFileFixture.h"
#include "psdFixtures.h"
#include "support/fuzzSeeds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace morvane::test {
namespace {

// An "lsct" block: the type, then the blend signature and key when key is given, then the
// sub-type when subType is not negative.
std::string lsct(std::uint32_t type, const std::string &key = {}, std::int32_t subType = -1) {
    std::string data;
    for (int shift = 24; shift >= 0; shift -= 8)
        data += static_cast<char>(type >> shift);
    if (!key.empty())
        data += "8BIM" + key;
    if (subType >= 0)
        data += std::string(3, '\0') + static_cast<char>(subType);
    return psdTaggedBlock("lsct", data);
}

// A folder record or divider: empty bounds, four empty channels.
PsdLayerBytes marker(const std::string &name, const std::string &block,
                     const std::string &blendKey = "pass", std::uint8_t opacity = 255,
                     std::uint8_t flags = 0) {
    PsdLayerBytes r;
    r.name = name;
    r.channels = {{-1, 0, {}}, {0, 0, {}}, {1, 0, {}}, {2, 0, {}}};
    r.blendKey = blendKey;
    r.opacity = opacity;
    r.flags = flags;
    r.extra = block;
    return r;
}

// An opaque layer of one colour over width x 2 pixels at the left edge, raw channels.
PsdLayerBytes opaque(const std::string &name, std::int32_t width, char r, char g, char b) {
    const auto n = static_cast<std::size_t>(width) * 2;
    PsdLayerBytes layer{0, 0, width, 2, name, {}};
    layer.channels = {{-1, 0, std::string(n, '\xFF')},
                      {0, 0, std::string(n, r)},
                      {1, 0, std::string(n, g)},
                      {2, 0, std::string(n, b)}};
    return layer;
}

// Opens the file's layers and masks into paper; the load's result, its code in code.
bool openLayers(const std::string &path, Paper &paper, std::int32_t &code) {
    PaperFileArgs args;
    args.paper = &paper;
    args.flags = PaperContent::kLayers | PaperContent::kMasks;
    return loadPsdSafe(path, args, code);
}

struct Expected {
    const char *name;
    bool folder;
    std::int32_t depth;
    bool visible;
    bool collapsed;
    std::int32_t opacity;
    std::int32_t blendMode;
};

class PsdFolderForms : public PaperTest {};

// Bottom first: a folder "Group A" in multiply (divider and folder with twelve bytes, the
// divider keyed "norm") holding a red layer and a folder "Inner" written with sixteen bytes
// (its blue layer on the left half); above it a hidden, closed folder "Hidden" written with
// the type alone and closed by a twelve-byte divider, over a green layer that would cover
// everything.
TEST_F(PsdFolderForms, EveryDividerFormOpensAsItsFolder) {
    PsdBytes file;
    file.width = 4;
    file.height = 2;
    file.composite = std::string(24, '\0');
    file.layers = {
        marker("</Layer group>", lsct(3, "norm")),
        opaque("a", 4, '\xFF', 0, 0),
        marker("</Layer group>", lsct(3, "pass", 0)),
        opaque("in", 2, 0, 0, '\xFF'),
        marker("Inner", lsct(1, "norm", 0), "norm"),
        marker("Group A", lsct(1, "mul "), "mul "),
        marker("</Layer group>", lsct(3, "pass")),
        opaque("h", 4, 0, '\xFF', 0),
        marker("Hidden", lsct(2), "pass", 200, PsdLayerFlag::kHidden),
    };
    TempDir dir;
    const std::string path = dir.file("folder-forms.psd");
    ASSERT_TRUE(writeFileBytes(path, file.build()));
    keepFuzzSeed("psdRead", "folder-forms.psd", path);

    PsdFile psd;
    ASSERT_EQ(psd.open(path), 0);
    EXPECT_EQ(psd.folders.size(), 3u);
    EXPECT_EQ(psd.unmatchedMarkers, 0);

    RecordingMessageSink::Installed sink;
    std::int32_t code = -1;
    ASSERT_TRUE(openLayers(path, paper, code));
    EXPECT_EQ(code, 0);
    const Expected expected[] = {
        {"Group A", true, 0, true, false, 255, 1}, {"a", false, 1, true, false, 255, 0},
        {"Inner", true, 1, true, false, 255, 0},   {"in", false, 2, true, false, 255, 0},
        {"Hidden", true, 0, false, true, 200, 0},  {"h", false, 1, true, false, 255, 0},
    };
    const LayerList &layers = paper.layers();
    ASSERT_EQ(layers.count(), static_cast<std::int32_t>(std::size(expected)));
    for (std::int32_t i = 0; i < layers.count(); ++i) {
        const Expected &e = expected[i];
        const LayerBase &layer = *layers.at(i);
        SCOPED_TRACE(e.name);
        EXPECT_EQ(layer.name(), e.name);
        EXPECT_EQ(layer.isFolder(), e.folder);
        EXPECT_EQ(layer.depth(), e.depth);
        EXPECT_EQ(layer.visible(), e.visible);
        EXPECT_EQ(layer.isCollapsed(), e.collapsed);
        EXPECT_EQ(layer.attrs().opacity, e.opacity);
        EXPECT_EQ(layer.attrs().blendMode, e.blendMode);
    }
    // The hidden folder hides its green layer: blue on the left, red on the right.
    for (std::int32_t y = 0; y < 2; ++y)
        for (std::int32_t x = 0; x < 4; ++x) {
            const std::uint8_t *p = paper.composite()->getPixelPtr(x, y);
            const bool left = x < 2;
            EXPECT_EQ(p[0], left ? 255 : 0) << x << "," << y;
            EXPECT_EQ(p[1], 0) << x << "," << y;
            EXPECT_EQ(p[2], left ? 0 : 255) << x << "," << y;
        }
}

// Every folder is shown as pass-through. An open that met folders the file blends so that
// pass-through can look otherwise (in a mode of their own, by the divider block's key when it
// carries one, else the folder record's; faded as a whole; normal over a layer that blends in
// another mode) says so once, in the load's warning.
TEST_F(PsdFolderForms, FoldersNotPassThroughAreToldOnce) {
    const auto folder = [](const std::string &name, const std::string &block,
                           const std::string &key, std::uint8_t opacity = 255,
                           const std::string &layerKey = "norm") {
        PsdLayerBytes layer = opaque(name + " layer", 4, '\xFF', 0, 0);
        layer.blendKey = layerKey;
        return std::vector<PsdLayerBytes>{marker("</Layer group>", lsct(3)), layer,
                                          marker(name, block, key, opacity)};
    };
    struct Case {
        const char *what;
        std::vector<std::vector<PsdLayerBytes>> folders;
        bool told;
    };
    const Case cases[] = {
        {"pass-through", {folder("P", lsct(1, "pass"), "pass")}, false},
        {"pass-through by the divider's key", {folder("W", lsct(1, "pass"), "norm")}, false},
        {"pass-through by the record's key", {folder("R", lsct(1), "pass")}, false},
        {"two in multiply",
         {folder("M", lsct(1, "mul "), "mul "), folder("N", lsct(2, "mul "), "mul ")},
         true},
        // Normal over normal layers gives the picture pass-through gives.
        {"normal by the divider's key", {folder("D", lsct(1, "norm"), "pass")}, false},
        {"normal over a multiply layer", {folder("L", lsct(1, "norm"), "norm", 255, "mul ")}, true},
        {"normal at half opacity", {folder("F", lsct(1, "norm"), "norm", 128)}, true},
        {"pass-through at half opacity", {folder("H", lsct(1, "pass"), "pass", 128)}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PsdBytes file;
        file.width = 4;
        file.height = 2;
        file.composite = std::string(24, '\0');
        for (const auto &records : c.folders)
            file.layers.insert(file.layers.end(), records.begin(), records.end());
        TempDir dir;
        const std::string path = dir.file("folders.psd");
        ASSERT_TRUE(writeFileBytes(path, file.build()));
        RecordingMessageSink::Installed sink;
        Paper opened(&limits);
        std::int32_t code = -1;
        ASSERT_TRUE(openLayers(path, opened, code));
        EXPECT_EQ(code, 0);
        const std::vector<std::string> warnings = sink.texts(RecordingMessageSink::Kind::Warning);
        EXPECT_EQ(warnings.size(), c.told ? 1u : 0u);
        if (c.told && !warnings.empty()) {
            const std::string &text = warnings.front();
            const std::string note = "通過モードとして表示されます";
            EXPECT_NE(text.find(note), std::string::npos) << text;
            EXPECT_EQ(text.find(note), text.rfind(note)) << "told more than once: " << text;
        }
        EXPECT_EQ(opened.layers().count(), 2 * static_cast<std::int32_t>(c.folders.size()));
    }
}

} // namespace
} // namespace morvane::test
