#include "gui/doc/layerFileCommands.h"

#include "core/base/appException.h"
#include "core/base/bmp.h"
#include "core/base/pathUtil.h"
#include "core/cmd/pastedLayerReader.h"
#include "core/fileio/blockPastedLayerReader.h"
#include "core/fileio/fileTypeTables.h"
#include "core/fileio/imageFileInfo.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerInfo.h"
#include "core/paper/paper.h"
#include "gui/doc/zarelDoc.h"
#include "platform/file.h"
#include "senderFixture.h"
#include "support/tempDir.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace morvane::test {
namespace {

using F = LayerFileCommands;

class AnsweringFileDialogs : public LayerFileDialogs {
public:
    bool saveFile(std::string &path, const std::string &, std::int32_t &index,
                  const std::string &caption) override {
        proposal = path;
        shownCaption = caption;
        path = answer;
        index = filterAnswer;
        return ok;
    }
    bool openFile(std::string &path, const std::string &, const std::string &, std::string &,
                  std::int32_t &) override {
        path = answer;
        return ok;
    }
    bool askGreyLayerKind(bool &singleColor) override {
        ++greyAsked;
        singleColor = greyAsSingleColor;
        return ok;
    }

    bool ok = true;
    std::string answer;
    std::int32_t filterAnswer = 1;
    bool greyAsSingleColor = true;
    int greyAsked = 0;
    std::string proposal;
    std::string shownCaption;
};

class Names : public LayerFileDocument {
public:
    std::string filePath() override { return path; }
    std::string title() override { return docTitle; }
    std::string path;
    std::string docTitle = "paper.mvp";
};

class LayerFileTest : public SenderFixture {
protected:
    void SetUp() override {
        SenderFixture::SetUp();
        CZarelDoc::settings().historyCount = 0;
        CZarelDoc::settings().imageSavePath = dir.path();
        LayerFileSettings::instance() = LayerFileSettings{};
        // The application reads the attribute block of a layer packet with this reader.
        setPastedLayerReader(&BlockPastedLayerReader::instance());
    }
    void TearDown() override {
        setPastedLayerReader(nullptr);
        SenderFixture::TearDown();
    }
    void activate(std::int32_t layer) { mgr.paper().setCurrentLayer(layer, false); }
    std::uint32_t pixel(std::int32_t layer, Point at) const {
        std::uint32_t v = 0;
        mgr.paper().layers().at(layer)->getPixel(at, v);
        return v;
    }
    // The grey value of a saved file's pixel.
    static std::uint8_t greyAt(const std::string &path, Point at) {
        File file;
        EXPECT_TRUE(file.open(path, File::ModeRead));
        BMP read;
        ImageFileInfo info;
        EXPECT_TRUE(readImageFile(read, file, &info));
        const std::uint8_t *p = read.rowAddress(at.x, at.y);
        return p ? *p : 0;
    }

    TempDir dir;
    AnsweringFileDialogs dialogs;
    Names names;
    LayerFileCommands files{*this, dialogs, names};
};

// Saving a layer and loading the file back gives a new layer with the same pixels over the
// paper: colour and transparency for a 32-bit save, the ink of a single-colour layer for a
// grey save loaded as a single-colour layer.
TEST_F(LayerFileTest, SavedLayerLoadsBackWithSamePixels) {
    const struct {
        const char *name;
        std::int32_t layer;
        bool grey;
    } cases[] = {
        {"colour.bmp", 1, false},
        {"colour.png", 1, false},
        {"ink.png", 2, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        activate(c.layer);
        dialogs.answer = dir.file(c.name);
        ASSERT_TRUE(files.saveLayer(c.grey));
        EXPECT_TRUE(sent.empty()) << "a save sends no command";
        const std::int32_t before = mgr.layerCount();
        ASSERT_TRUE(files.loadLayerFile(dialogs.answer));
        ASSERT_EQ(mgr.layerCount(), before + 1);
        const std::int32_t made = mgr.activeLayer();
        LayerInfo info;
        resetLayerInfo(info, 0);
        ASSERT_TRUE(mgr.layerInfo(made, info));
        EXPECT_EQ(info.name, getFileTitle(c.name));
        EXPECT_EQ(info.type, c.grey ? kLayerTypeSingleColor : kLayerTypeNormal);
        for (std::int32_t y = 0; y < 40; ++y)
            for (std::int32_t x = 0; x < 48; ++x) {
                const std::uint32_t want = pixel(c.layer, {x, y});
                const std::uint32_t got = pixel(made, {x, y});
                if (c.grey || (want >> 24) == 0) {
                    ASSERT_EQ(got >> 24, want >> 24) << x << "," << y;
                } else {
                    ASSERT_EQ(got, want) << x << "," << y;
                }
            }
        ASSERT_TRUE(undoLast());
        sent.clear();
    }
}

// The grey save writes full ink as black and no ink as white, and leaves the layer alone.
TEST_F(LayerFileTest, GreySaveWritesInkDarkOnWhite) {
    activate(2);
    const PaperSnapshot before = PaperSnapshot::of(mgr.paper());
    for (const char *name : {"ink.png", "ink.bmp"}) {
        SCOPED_TRACE(name);
        dialogs.answer = dir.file(name);
        ASSERT_TRUE(files.saveLayer(true));
        EXPECT_EQ(greyAt(dialogs.answer, {25, 20}), 0);
        EXPECT_EQ(greyAt(dialogs.answer, {2, 2}), 255);
        EXPECT_EQ(dialogs.shownCaption, "レイヤのグレイスケール保存");
    }
    EXPECT_EQ(PaperSnapshot::of(mgr.paper()), before);
}

TEST_F(LayerFileTest, GreySaveRefusesOtherLayersSilently) {
    activate(1);
    dialogs.answer = dir.file("x.png");
    EXPECT_FALSE(files.saveLayer(true));
    EXPECT_TRUE(dialogs.proposal.empty()) << "no dialog";
    EXPECT_TRUE(log.empty());
}

// The proposal joins the document's file title and the layer's name in the document's
// folder, or the last image folder for a document without a file; a name without
// extension takes the chosen filter's.
TEST_F(LayerFileTest, ProposalAndExtensionFromFilter) {
    mgr.paper().layers().at(1)->setName("red");
    activate(1);
    dialogs.answer = dir.file("typed");
    dialogs.filterAnswer = 2;
    ASSERT_TRUE(files.saveLayer(false));
    EXPECT_EQ(dialogs.proposal, dir.file("paper_red"));
    EXPECT_FALSE(readFileBytes(dir.file("typed.png")).empty());
    EXPECT_EQ(LayerFileSettings::instance().saveFilterIndex, 2);

    names.path = "/elsewhere/doc.mvp";
    names.docTitle = "doc.mvp";
    dialogs.filterAnswer = 1;
    ASSERT_TRUE(files.saveLayer(false));
    EXPECT_EQ(dialogs.proposal, "/elsewhere/doc_red");
    EXPECT_FALSE(readFileBytes(dir.file("typed.bmp")).empty());
}

TEST_F(LayerFileTest, JpegSaveIsRefusedAndWritesNothing) {
    activate(1);
    dialogs.answer = dir.file("layer.jpg");
    EXPECT_FALSE(files.saveLayer(false));
    EXPECT_TRUE(logHas("warn この機能はサポートされていません。 (2)\n"));
    EXPECT_TRUE(readFileBytes(dialogs.answer).empty());
}

// A file that cannot be opened or read gives its message and changes nothing.
TEST_F(LayerFileTest, DamagedOrMissingFileChangesNothing) {
    ASSERT_TRUE(writeFileBytes(dir.file("bad.png"), "\x89PNG\r\n\x1a\nnot really"));
    ASSERT_TRUE(writeFileBytes(dir.file("bad.bmp"), "BM\x10\x00\x00\x00short"));
    ASSERT_TRUE(writeFileBytes(dir.file("bad.jpg"), "\xFF\xD8\xFF\xE0garbage"));
    ASSERT_EQ(::mkdir(dir.file("folder.png").c_str(), 0755), 0);
    const std::string missing = std::string(fileCauseText(FileCause::FileNotFound)) + "\n";
    const std::string denied = std::string(fileCauseText(FileCause::AccessDenied)) + "\n";
    const struct {
        const char *name;
        const char *message;
        // What the file's failure adds: why it could not be opened.
        std::string cause;
    } cases[] = {
        {"bad.png", "ファイルの読み込みに失敗しました！\n  file=", ""},
        {"bad.bmp", "ファイルの読み込みに失敗しました！\n  file=", ""},
        {"bad.jpg", "ファイルの読み込みに失敗しました！\n  file=", ""},
        {"missing.png", "ファイルを開けませんでした！\n  file=", missing},
        {"folder.png", "ファイルを開けませんでした！\n  file=", denied},
    };
    const PaperSnapshot before = PaperSnapshot::of(mgr.paper());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        const std::string path = dir.file(c.name);
        EXPECT_FALSE(files.loadLayerFile(path));
        EXPECT_TRUE(logHas("warn " + std::string(c.message) + path + "\n" + c.cause));
        EXPECT_TRUE(sent.empty());
        EXPECT_EQ(PaperSnapshot::of(mgr.paper()), before);
    }
}

// A grey image without alpha asks how to take it; a colour image does not, and a cancelled
// question sends nothing.
TEST_F(LayerFileTest, GreyImageQuestion) {
    activate(2);
    dialogs.answer = dir.file("ink.png");
    ASSERT_TRUE(files.saveLayer(true));
    activate(1);
    dialogs.answer = dir.file("colour.png");
    ASSERT_TRUE(files.saveLayer(false));

    ASSERT_TRUE(files.loadLayerFile(dir.file("colour.png")));
    EXPECT_EQ(dialogs.greyAsked, 0);
    dialogs.ok = false;
    const std::size_t commands = sent.size();
    EXPECT_FALSE(files.loadLayerFile(dir.file("ink.png")));
    EXPECT_EQ(dialogs.greyAsked, 1);
    EXPECT_EQ(sent.size(), commands);
    dialogs.ok = true;
    dialogs.greyAsSingleColor = false;
    ASSERT_TRUE(files.loadLayerFile(dir.file("ink.png")));
    LayerInfo info;
    resetLayerInfo(info, 0);
    ASSERT_TRUE(mgr.layerInfo(mgr.activeLayer(), info));
    EXPECT_EQ(info.type, kLayerTypeNormal);
}

TEST_F(LayerFileTest, MenuRules) {
    const struct {
        int id;
        std::int32_t layer;
        bool enabled;
        const char *asked;
    } cases[] = {
        {F::kSaveLayer, 1, true, "edit 1"},
        {F::kLoadLayer, 1, true, "edit 65"},
        {F::kSaveGreyLayer, 1, false, "edit 1"},
        {F::kSaveGreyLayer, 2, true, "edit 1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        activate(c.layer);
        log.clear();
        CommandState state;
        ASSERT_TRUE(files.commandState(c.id, state));
        EXPECT_EQ(state.enabled, c.enabled);
        EXPECT_TRUE(logHas(c.asked));
    }
    refusal = 53;
    CommandState state;
    ASSERT_TRUE(files.commandState(F::kSaveLayer, state));
    EXPECT_FALSE(state.enabled);
}

// A layer is saved at the paper's size: what was moved beyond the paper is cut off.
TEST_F(LayerFileTest, SaveCutsLayerAtPaper) {
    LayerSenders senders(*this);
    ASSERT_TRUE(senders.cmdOffsetLayer(1, {30, 0}, 0));
    activate(1);
    sent.clear();
    dialogs.answer = dir.file("moved.png");
    ASSERT_TRUE(files.saveLayer(false));
    File file;
    ASSERT_TRUE(file.open(dialogs.answer, File::ModeRead));
    BMP read;
    ImageFileInfo info;
    ASSERT_TRUE(readImageFile(read, file, &info));
    EXPECT_EQ(read.headerWidth(), 48);
    EXPECT_EQ(std::abs(read.headerHeight()), 40);
    ASSERT_TRUE(files.loadLayerFile(dialogs.answer));
    EXPECT_EQ(pixel(mgr.activeLayer(), {47, 10}), 0xFFE02010u);
    EXPECT_EQ(pixel(mgr.activeLayer(), {20, 10}) >> 24, 0u);
}

// A palette image with transparency loads as a 32-bit layer with each entry's alpha: a GIF's
// transparent index clear, a PNG's entries with the alphas its transparency chunk gives them.
TEST_F(LayerFileTest, PaletteTransparencyLoadsAsTheFileHasIt) {
    // Two pixels of a two-entry palette (red, blue); entry 0 is transparent.
    static const char gif[] = "GIF89a\x02\x00\x01\x00\x80\x00\x00"
                              "\xFF\x00\x00\x00\x00\xFF"
                              "\x21\xF9\x04\x01\x00\x00\x00\x00"
                              "\x2C\x00\x00\x00\x00\x02\x00\x01\x00\x00"
                              "\x02\x02\x44\x0A\x00\x3B";
    const std::string png = readFileBytes(std::string(std::getenv("MORVANE_TEST_DATA")) +
                                          "/fileio/png_pal8_alphas.png");
    ASSERT_FALSE(png.empty());
    struct Case {
        const char *name;
        std::string_view bytes;
        std::vector<std::uint32_t> pixels; // 0 for a clear pixel, whatever its colour
    };
    const Case cases[] = {
        {"keyed.gif", {gif, sizeof gif - 1}, {0, 0xFF0000FFu}},
        // Red, green and blue entries with alphas 0, 154 and 77.
        {"alphas.png", png, {0, 0x9A00FF00u, 0x4D0000FFu}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        ASSERT_TRUE(writeFileBytes(path, c.bytes));
        ASSERT_TRUE(files.loadLayerFile(path));
        EXPECT_EQ(dialogs.greyAsked, 0);
        for (std::size_t x = 0; x < c.pixels.size(); ++x) {
            const std::uint32_t v = pixel(mgr.activeLayer(), {static_cast<std::int32_t>(x), 0});
            EXPECT_EQ(c.pixels[x] == 0 ? v >> 24 : v, c.pixels[x]) << "pixel " << x;
        }
    }
}

// A 2 x 1 BMP of 16 bits in 5-6-5 bit fields: red, then blue.
std::string bitmap565() {
    std::string out;
    const auto le = [&out](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>(v >> (8 * i));
    };
    out += "BM";
    le(14 + 40 + 12 + 4, 4);
    le(0, 4);
    le(14 + 40 + 12, 4);
    le(40, 4); // info header: width, height, planes, bits, bit fields
    le(2, 4);
    le(1, 4);
    le(1, 2);
    le(16, 2);
    le(3, 4);
    le(4, 4);
    le(2835, 4);
    le(2835, 4);
    le(0, 4);
    le(0, 4);
    le(0xF800, 4);
    le(0x07E0, 4);
    le(0x001F, 4);
    le(0xF800, 2);
    le(0x001F, 2);
    return out;
}

// Layer > load takes 16-bit BMPs (5-5-5, 5-6-5, and 1-5-5-5 and 4-4-4-4 with alpha) as File >
// Open reads them: every pixel as the one widening of 16-bit pixels gives it, alpha included.
TEST_F(LayerFileTest, SixteenBitBitmapsLoadAsFileOpenReadsThem) {
    const std::string data = std::string(std::getenv("MORVANE_TEST_DATA")) + "/bmp/";
    ASSERT_TRUE(writeFileBytes(dir.file("565.bmp"), bitmap565()));
    const struct {
        std::string path;
        bool clearBlue; // the blue pixel at 2, 0 has alpha 0
    } cases[] = {
        {data + "v5-rgb555.bmp", false},
        {dir.file("565.bmp"), false},
        {data + "v5-argb1555.bmp", true},
        {data + "v5-argb4444.bmp", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        BMP opened;
        {
            File file;
            ASSERT_TRUE(file.open(c.path, File::ModeRead));
            ImageFileInfo info;
            ASSERT_TRUE(readImageFile(opened, file, &info));
        }
        ASSERT_EQ(BMP::bitsOfPixelType(opened.pixelType), 16);
        ASSERT_TRUE(normalisePixelType(opened));
        const std::int32_t before = mgr.layerCount();
        ASSERT_TRUE(files.loadLayerFile(c.path));
        ASSERT_EQ(mgr.layerCount(), before + 1);
        const std::int32_t made = mgr.activeLayer();
        EXPECT_EQ(pixel(made, {0, 0}), 0xFFFF0000u);
        if (c.clearBlue) {
            EXPECT_EQ(pixel(made, {2, 0}) >> 24, 0u);
        }
        for (std::int32_t y = 0; y < std::abs(opened.headerHeight()); ++y)
            for (std::int32_t x = 0; x < opened.headerWidth(); ++x) {
                const std::uint8_t *p = opened.rowAddress(x, y);
                const std::uint32_t want = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                           std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
                const std::uint32_t got = pixel(made, {x, y});
                // A clear pixel's colour is not kept.
                EXPECT_EQ((want >> 24) == 0 ? got >> 24 : got, (want >> 24) == 0 ? 0 : want)
                    << x << "," << y;
            }
    }
}

} // namespace
} // namespace morvane::test
