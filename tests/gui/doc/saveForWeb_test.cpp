// Save for web: the composite written at a chosen size as BMP, JPEG or PNG and read back with
// the program's own readers; the dialogs on the way; failed saves that keep the old file.
#include "gui/doc/saveForWeb.h"

#include "docTestSupport.h"

#include "core/base/bmp.h"
#include "gui/doc/docMenuCommands.h"
#include "support/tempDir.h"

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

namespace morvane {
namespace {

constexpr Size kPaper{8, 8};

// The fixture picture: 2 x 2 blocks of distinct opaque colours, so that halving, keeping and
// doubling the size all have one exact answer: the block under each output pixel.
std::uint32_t blockColour(std::int32_t bx, std::int32_t by) {
    const std::uint32_t b = 10 + 60 * bx, g = 20 + 70 * by, r = 5 + 30 * (bx + by);
    return 0xFF000000u | r << 16 | g << 8 | b;
}

// The colour expected at an output pixel, the 4 x 4 blocks stretched over the output.
std::uint32_t expectedAt(Size out, std::int32_t x, std::int32_t y) {
    return blockColour(x * 4 / out.w, y * 4 / out.h);
}

class SizeAnswer : public WebSizeDialog {
public:
    bool ok = true;
    Size answer = kPaper;
    std::vector<Size> asked;
    bool outputSize(Size paper, std::int32_t, const PaperLimits &, Size &size) override {
        asked.push_back(paper);
        if (ok)
            size = answer;
        return ok;
    }
};

// The file dialog answered by FakeFrame, also recording the filter index it was opened with;
// the JPEG options dialog records what it was seeded with and answers maximum quality.
class WebFrame : public FakeFrame {
public:
    std::vector<int> filtersIn;
    std::vector<JpegOptions> jpegSeeds;
    bool saveFileDialog(std::string &path, const std::string &filter, int &filterIndex,
                        const std::string &title) override {
        filtersIn.push_back(filterIndex);
        return FakeFrame::saveFileDialog(path, filter, filterIndex, title);
    }
    bool jpegOptionsDialog(JpegOptions &options) override {
        jpegSeeds.push_back(options);
        options.quality = 100;
        return jpegOk;
    }
};

class SaveForWebTest : public DocFixture {
protected:
    void SetUp() override {
        DocFixture::SetUp();
        CZarelDoc::setFrame(&web);
        setWebSizeDialog(&size);
        webSaveFilterIndex() = 1;
        ASSERT_TRUE(doc->newPaper(kPaper));
        XDib32 &image = *doc->paper()->composite();
        for (std::int32_t y = 0; y < kPaper.h; ++y)
            for (std::int32_t x = 0; x < kPaper.w; ++x)
                *image.pixel32(x, y) = blockColour(x / 2, y / 2);
        CZarelDoc::settings().imageSavePath = dir.path();
    }
    void TearDown() override {
        setWebSizeDialog(nullptr);
        DocFixture::TearDown();
    }

    bool run() { return doc->runCommand(SaveForWeb::kId); }

    std::vector<std::string> folderNames() const {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    WebFrame web;
    SizeAnswer size;
    TempDir dir;
};

struct RoundTrip {
    const char *name;
    Size output;
    bool bmp32;
    std::int32_t bits; // of the file read back
    // Worst and mean error per channel: the lossless types are exact; JPEG's chroma
    // subsampling blurs the sharp block edges of the fixture a little.
    int worst;
    double mean;
};

TEST_F(SaveForWebTest, WritesTheCompositeAtTheChosenSizeAndType) {
    const RoundTrip cases[] = {
        {"same.png", {8, 8}, false, 32, 0, 0},     {"half.png", {4, 4}, false, 32, 0, 0},
        {"wide.png", {16, 8}, false, 32, 0, 0},    {"same.bmp", {8, 8}, false, 24, 0, 0},
        {"double.bmp", {16, 16}, false, 24, 0, 0}, {"full.bmp", {4, 4}, true, 32, 0, 0},
        {"same.jpg", {8, 8}, false, 24, 40, 8},    {"double.jpg", {16, 16}, false, 24, 40, 8},
    };
    for (const RoundTrip &c : cases) {
        SCOPED_TRACE(c.name);
        CZarelDoc::settings().saveBmp32 = c.bmp32;
        size.answer = c.output;
        web.savePath = dir.file(c.name);
        ASSERT_TRUE(run());
        BMP read;
        ASSERT_TRUE(CZarelDoc::readImageFile(web.savePath, read));
        BmpBMPIF image(&read);
        ASSERT_EQ(image.getSize().w, c.output.w);
        ASSERT_EQ(image.getSize().h, c.output.h);
        EXPECT_EQ(image.getBpp(), c.bits);
        const std::int32_t step = image.getBytesPerPixel();
        int worst = 0;
        long total = 0;
        for (std::int32_t y = 0; y < c.output.h; ++y)
            for (std::int32_t x = 0; x < c.output.w; ++x) {
                const std::uint8_t *p = image.pixelAt(x, y);
                const std::uint32_t want = expectedAt(c.output, x, y);
                for (std::int32_t k = 0; k < step; ++k) {
                    const int error = std::abs(int(p[k]) - int(want >> (8 * k) & 0xFF));
                    worst = std::max(worst, error);
                    total += error;
                }
            }
        EXPECT_LE(worst, c.worst);
        EXPECT_LE(double(total) / (c.output.w * c.output.h * step), c.mean);
    }
    // The document itself is untouched: same path, nothing unsaved, nothing recorded.
    EXPECT_TRUE(doc->pathName().empty());
    EXPECT_EQ(doc->getModifiedBits(), 0u);
}

TEST_F(SaveForWebTest, RefusedWhileAScriptPlays) {
    web.savePath = dir.file("web.png");
    CommandState state;
    ASSERT_TRUE(doc->commandState(SaveForWeb::kId, state));
    EXPECT_TRUE(state.enabled);
    doc->player().playing = true;
    ASSERT_TRUE(doc->commandState(SaveForWeb::kId, state));
    EXPECT_FALSE(state.enabled);
    // A stale menu still reaches the handler, which asks nothing and writes nothing.
    ASSERT_TRUE(run());
    doc->player().playing = false;
    EXPECT_TRUE(size.asked.empty());
    EXPECT_TRUE(folderNames().empty());
}

TEST_F(SaveForWebTest, ProposesTheTitleAndTheFilterOfItsType) {
    web.savePath.clear(); // the file dialog is cancelled after showing its proposal
    doc->SetTitle("a.png");
    ASSERT_TRUE(run());
    doc->SetTitle("plain");
    webSaveFilterIndex() = 2;
    ASSERT_TRUE(run());
    ASSERT_EQ(web.proposals.size(), 2u);
    EXPECT_EQ(web.proposals[0], dir.file("a"));
    EXPECT_EQ(web.filtersIn[0], 3);
    EXPECT_EQ(web.proposals[1], dir.file("plain"));
    EXPECT_EQ(web.filtersIn[1], 2);
    // A cancelled size dialog opens no file dialog.
    size.ok = false;
    ASSERT_TRUE(run());
    EXPECT_EQ(web.proposals.size(), 2u);
}

TEST_F(SaveForWebTest, TypedNameGetsTheFilterExtensionAndJpegOptions) {
    doc->jpeg.grey = 1;
    doc->jpeg.progressive = 1;
    doc->jpeg.quality = 50;
    web.savePath = dir.file("typed");
    web.saveFilter = 2;
    web.jpegOk = false;
    CZarelDoc::settings().imageSavePath.clear();
    ASSERT_TRUE(run());
    // Cancelled options: nothing written, yet the folder and filter are remembered.
    EXPECT_TRUE(folderNames().empty());
    EXPECT_EQ(CZarelDoc::settings().imageSavePath, dir.path());
    EXPECT_EQ(webSaveFilterIndex(), 2);
    ASSERT_EQ(web.jpegSeeds.size(), 1u);
    EXPECT_EQ(web.jpegSeeds[0].grey, 0);
    EXPECT_EQ(web.jpegSeeds[0].progressive, 0);
    EXPECT_EQ(doc->jpeg.quality, 50);

    web.jpegOk = true;
    ASSERT_TRUE(run());
    EXPECT_EQ(folderNames(), std::vector<std::string>{"typed.jpg"});
    EXPECT_EQ(doc->jpeg.quality, 100);
    EXPECT_EQ(doc->jpeg.grey, 0);
}

TEST_F(SaveForWebTest, ReplacingAsksFirstAndKeepsBackupGenerations) {
    const std::string path = dir.file("web.png");
    ASSERT_TRUE(writeFileBytes(path, "old"));
    web.savePath = path;
    sink.answers = {BoxResult::Cancel};
    ASSERT_TRUE(run());
    EXPECT_TRUE(sink.showed(path + "\nは既に存在しています。上書きしますか？"));
    EXPECT_EQ(readFileBytes(path), "old");

    ASSERT_TRUE(run());
    EXPECT_NE(readFileBytes(path), "old");
    EXPECT_EQ(readFileBytes(dir.file("1.web.png.bkup")), "old");

    // Without generations the file is replaced and no backup is made.
    CZarelDoc::settings().historyCount = 0;
    std::filesystem::remove(dir.file("1.web.png.bkup"));
    ASSERT_TRUE(run());
    EXPECT_EQ(folderNames(), std::vector<std::string>{"web.png"});
}

struct Failure {
    const char *name;
    Size output;
    const char *message;
};

TEST_F(SaveForWebTest, FailedSaveKeepsTheOldFileAndLeavesNothingBehind) {
    const Failure cases[] = {
        {"old.jpeg", {8, 8}, "この機能はサポートされていません。 (2)"},
        {"old.psd", {4, 4}, "この機能はサポートされていません。 (2)"},
        {"old.png", {0, 8}, "メモリ不足です！ (3)"},
    };
    for (const Failure &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        ASSERT_TRUE(writeFileBytes(path, "old"));
        sink.shown.clear();
        web.savePath = path;
        size.answer = c.output;
        ASSERT_TRUE(run());
        EXPECT_TRUE(sink.showed("上書きしますか？"));
        EXPECT_TRUE(sink.showed(c.message));
        EXPECT_EQ(readFileBytes(path), "old");
        EXPECT_EQ(folderNames(), std::vector<std::string>{c.name});
        std::filesystem::remove(path);
    }
}

} // namespace
} // namespace morvane
