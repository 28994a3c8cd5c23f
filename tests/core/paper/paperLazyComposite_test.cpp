// A paper opened from a file composites its tiles only as they are read. Every read through the
// lazy path must give the pixels of a paper composited whole at once (recomposeAll), byte for
// byte, whatever was read, edited or worked off by the idle steps before.
#include "core/base/bmpifAdapters.h"
#include "core/fileio/paperFileArgs.h"
#include "core/fileio/paperFileReader.h"
#include "core/fileio/paperFileWriter.h"
#include "core/paper/paper.h"
#include "platform/allocationFaults.h"
#include "platform/file.h"
#include "support/layerStackFixture.h"
#include "support/paperFixture.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace morvane {
namespace {

// Over three tiles across and down, the last ones cut by the paper's edges.
constexpr Size kPaper{700, 600};
// Never a pixel the compositor writes here: alpha 0x5A with any colour.
constexpr std::uint32_t kUnset = 0x5A123456;

std::vector<std::uint8_t> fileBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PaperLazyCompositeTest : public test::PaperTest {
protected:
    void SetUp() override {
        // A stack of blend modes, a folder, a hidden layer and a layer reaching beyond the
        // paper, saved once; every paper of a case is opened from that file.
        ASSERT_TRUE(paper.setup(kPaper, 150));
        paper.setPaperColor(0xE0D0C0);
        LayerList &list = paper.layers();
        list.removeAt(0);
        std::mt19937 rng(93);
        const test::RowRecipe rows[] = {
            {.name = "bg", .opaque = true},
            {.name = "multiply", .mode = kBlendMultiply, .opacity = 180},
            {.name = "folder", .type = kLayerTypeFolder},
            {.name = "inside", .depth = 1, .paint = test::Paint::Patches},
            {.name = "hidden", .depth = 1, .hidden = true},
            {.name = "wide", .opacity = 140, .rect = {-90, 300, 900, 200}},
        };
        test::buildPaintedStack(list, {std::begin(rows), std::end(rows)}, rng);
        ASSERT_TRUE(paper.recomposeAll());
        PaperFileArgs args;
        args.paper = &paper;
        args.flags = PaperContent::kSavePaper;
        ASSERT_EQ(savePaperFile(dir.file("stack.mvp"), args), 0);
        eager = open();
        eager->recomposeAll();
    }

    // The saved stack opened into a new paper, its composite still pending.
    std::unique_ptr<Paper> open() {
        auto opened = std::make_unique<Paper>(&limits);
        File file;
        EXPECT_TRUE(file.open(dir.file("stack.mvp"), File::ModeRead));
        PaperFileArgs args;
        args.paper = opened.get();
        args.flags = PaperContent::kSavePaper;
        std::int32_t code = -1;
        EXPECT_TRUE(BlockFileReader::loadPaperSafe(file, args, code)) << code;
        return opened;
    }

    // Opened, with every pixel of the composite marked so that a read of a tile nobody
    // composited shows.
    std::unique_ptr<Paper> openMarked() {
        std::unique_ptr<Paper> opened = open();
        opened->lazyComposite().fillAll(kUnset);
        return opened;
    }

    static void expectSameArea(Paper &lazy, Paper &whole, Box area) {
        if (!clipBoxToSize(area, kPaper))
            return;
        for (std::int32_t y = area.y; y < area.y + area.h; ++y)
            ASSERT_EQ(0, std::memcmp(lazy.lazyComposite().getPixelPtr(area.x, y),
                                     whole.lazyComposite().getPixelPtr(area.x, y),
                                     static_cast<std::size_t>(area.w) * 4))
                << "row " << y << " of " << area.x << "," << area.y << " " << area.w << "x"
                << area.h;
    }

    static bool allUnset(Paper &p, const Box &area) {
        for (std::int32_t y = area.y; y < area.y + area.h; ++y)
            for (std::int32_t x = area.x; x < area.x + area.w; ++x)
                if (*p.lazyComposite().pixel32(x, y) != kUnset)
                    return false;
        return true;
    }

    TempDir dir;
    std::unique_ptr<Paper> eager;
};

TEST_F(PaperLazyCompositeTest, ReadsSeeTheWholeCompositeAndLeaveUnreadTilesAlone) {
    // One paper, read in this order: what was read before decides which tiles are pending.
    const struct {
        const char *what;
        Box read;
    } reads[] = {
        {"one pixel in the first tile", {3, 5, 1, 1}},
        {"the tile at the right and bottom edges", {600, 520, 100, 80}},
        {"across composited and pending tiles", {0, 0, 530, 300}},
        {"reaching beyond every edge", {-40, 250, 800, 40}},
        {"inside a tile already composited", {10, 10, 50, 50}},
    };
    std::unique_ptr<Paper> lazy = openMarked();
    for (const auto &r : reads) {
        SCOPED_TRACE(r.what);
        lazy->ensureComposed(r.read);
        expectSameArea(*lazy, *eager, r.read);
    }
    EXPECT_TRUE(allUnset(*lazy, {300, 512, 200, 88})) << "a tile nobody read was written";

    std::mt19937 rng(5);
    for (int i = 0; i < 20; ++i) {
        const Box r{static_cast<std::int32_t>(rng() % 760) - 30,
                    static_cast<std::int32_t>(rng() % 660) - 30,
                    static_cast<std::int32_t>(rng() % 200) + 1,
                    static_cast<std::int32_t>(rng() % 200) + 1};
        lazy->ensureComposed(r);
        expectSameArea(*lazy, *eager, r);
    }
    expectSameArea(*lazy, *eager, Box::fromSize(kPaper));
    EXPECT_FALSE(lazy->previewIdleStep()) << "nothing left for the idle steps";
}

TEST_F(PaperLazyCompositeTest, IdleStepsCompositeEveryTileWithoutAPreview) {
    std::unique_ptr<Paper> lazy = openMarked();
    lazy->ensureComposed({260, 260, 10, 10});
    std::int32_t steps = 0;
    while (lazy->previewIdleStep())
        ASSERT_LT(++steps, 100);
    EXPECT_GT(steps, 0);
    expectSameArea(*lazy, *eager, Box::fromSize(kPaper));
}

TEST_F(PaperLazyCompositeTest, EditsBeforeTheIdleStepsKeepTheirPixels) {
    // A layer painted over an area cutting pending tiles, composited with and without display
    // overrides; each paper then works its idle steps off and reads all.
    ComposeOverrides hideEdited;
    hideEdited.targetLayer = 1;
    hideEdited.opacityPreview = 1;
    hideEdited.previewOpacity = 0;
    const struct {
        const char *what;
        const ComposeOverrides *overrides;
        bool deferred;
    } cases[] = {
        {"plain, preview deferred", nullptr, true},
        {"plain, preview drawn", nullptr, false},
        {"with the edited layer hidden for the display", &hideEdited, true},
    };
    const Box edit{100, 200, 400, 100};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Paper> lazy = openMarked();
        std::unique_ptr<Paper> whole = open();
        whole->recomposeAll();
        for (Paper *p : {lazy.get(), whole.get()}) {
            ASSERT_TRUE(p->previewImage().create(70, 60, true));
            ASSERT_TRUE(p->layoutPreview());
            // The layer changes only inside the area composited again, as an edit does.
            std::mt19937 rng(17);
            std::vector<std::uint8_t> row(static_cast<std::size_t>(edit.w) * 4);
            for (std::int32_t y = edit.y; y < edit.y + edit.h; ++y) {
                for (auto &b : row)
                    b = static_cast<std::uint8_t>(rng());
                p->layers().at(1)->image()->writeRow({edit.x, y}, edit.w, row.data(), edit.w * 4);
            }
            Box area = edit;
            ASSERT_TRUE(p->recompose(area, c.overrides, c.deferred));
            while (p->previewIdleStep()) {
            }
        }
        expectSameArea(*lazy, *whole, Box::fromSize(kPaper));
        Dib32 &a = lazy->previewImage();
        Dib32 &b = whole->previewImage();
        for (std::int32_t y = 0; y < a.height; ++y)
            ASSERT_EQ(0, std::memcmp(a.getPixelPtr(0, y), b.getPixelPtr(0, y), 70 * 4))
                << "preview row " << y;
    }
}

TEST_F(PaperLazyCompositeTest, SaveRightAfterOpenWritesTheSameFile) {
    // As a document does: the preview laid out after the open, its thumbnail saved with it.
    const auto openAndSave = [&](const std::string &name, bool eagerly) {
        std::unique_ptr<Paper> p = open();
        if (eagerly)
            p->recomposeAll();
        ASSERT_TRUE(p->previewImage().create(120, 90, true));
        ASSERT_TRUE(p->layoutPreview());
        Dib32 thumbnail;
        ASSERT_TRUE(p->renderPreviewTo(thumbnail));
        DibBMPIF thumb(&thumbnail, true);
        PaperFileArgs args;
        args.paper = p.get();
        args.flags = PaperContent::kSavePaper;
        args.thumbnail = &thumb;
        ASSERT_EQ(savePaperFile(dir.file(name), args), 0);
    };
    openAndSave("eager.mvp", true);
    openAndSave("lazy.mvp", false);
    const std::vector<std::uint8_t> eagerFile = fileBytes(dir.file("eager.mvp"));
    ASSERT_FALSE(eagerFile.empty());
    EXPECT_TRUE(eagerFile == fileBytes(dir.file("lazy.mvp")));
}

TEST_F(PaperLazyCompositeTest, OpenedLayersThumbnailsAreDrawnAsOneByOne) {
    // The open makes the layers' previews and draws their thumbnails side by side once they
    // are all read, not while a layer is still empty. Drawn again one layer at a
    // time they come out the same.
    LayerList &opened = eager->layers();
    for (std::int32_t i = 0; i < opened.count(); ++i) {
        LayerBase &layer = *opened.at(i);
        // A folder's thumbnail is drawn from its children, not by the open.
        if (layer.isFolder() || !layer.hasImage())
            continue;
        SCOPED_TRACE(layer.name());
        // Made once the layer's planes were in, with the thumbnail.
        EXPECT_TRUE(layer.hasPreview());
        const Dib32 &thumbnail = layer.thumbnail();
        std::vector<std::uint8_t> atOpen(static_cast<std::size_t>(thumbnail.height) *
                                         thumbnail.width * 4);
        for (std::int32_t y = 0; y < thumbnail.height; ++y)
            std::memcpy(&atOpen[static_cast<std::size_t>(y) * thumbnail.width * 4],
                        thumbnail.getPixelPtr(0, y), static_cast<std::size_t>(thumbnail.width) * 4);
        ASSERT_TRUE(layer.updateThumbnail(layer.rect()));
        for (std::int32_t y = 0; y < thumbnail.height; ++y)
            ASSERT_EQ(0, std::memcmp(&atOpen[static_cast<std::size_t>(y) * thumbnail.width * 4],
                                     thumbnail.getPixelPtr(0, y),
                                     static_cast<std::size_t>(thumbnail.width) * 4))
                << "row " << y;
    }
}

TEST_F(PaperLazyCompositeTest, ATileTheCompositorCannotDrawShowsThePaperColourAndStaysPending) {
    // With no layer left the compositor draws nothing: the tiles read show the paper colour,
    // never what the memory held, and no reader gets them as the picture. Once the layers are
    // back, the next read draws them.
    std::unique_ptr<Paper> lazy = openMarked();
    LayerList &layers = lazy->layers();
    std::vector<std::unique_ptr<LayerBase>> taken;
    while (layers.count() > 0)
        ASSERT_TRUE(layers.detachAt(0, &taken.emplace_back()));
    const Box whole = Box::fromSize(kPaper);
    EXPECT_FALSE(lazy->ensureComposed(whole));
    EXPECT_EQ(lazy->composite(), nullptr);
    EXPECT_FALSE(lazy->previewIdleStep()) << "the idle steps stop while nothing can be drawn";
    XDib32 &shown = lazy->lazyComposite();
    for (std::int32_t y = 0; y < kPaper.h; y += 7)
        for (std::int32_t x = 0; x < kPaper.w; x += 5)
            ASSERT_EQ(*shown.pixel32(x, y), lazy->paperColor()) << x << "," << y;

    for (std::unique_ptr<LayerBase> &layer : taken)
        ASSERT_GE(layers.addTail(std::move(layer)), 0);
    layers.renumber();
    ASSERT_NE(lazy->composite(), nullptr);
    expectSameArea(*lazy, *eager, whole);
}

TEST_F(PaperLazyCompositeTest, AWholeReadShortOfMemoryLeavesWhatItCouldNotDrawPending) {
    // Each allocation of the read failing in turn, in both forms: the read gives the whole
    // picture or nothing, and the next read with memory to spare gives the whole picture.
    for (const auto form : {AllocationFaults::Form::ReturnNull, AllocationFaults::Form::Throw}) {
        for (std::uint64_t k = 1;; ++k) {
            SCOPED_TRACE(testing::Message() << "allocation " << k);
            std::unique_ptr<Paper> lazy = openMarked();
            XDib32 *read = nullptr;
            bool fired = false;
            {
                ScopedAllocationFault fault(k, form);
                read = lazy->composite();
                fired = AllocationFaults::fired();
            }
            if (read != nullptr)
                ASSERT_NO_FATAL_FAILURE(expectSameArea(*lazy, *eager, Box::fromSize(kPaper)));
            else
                ASSERT_TRUE(fired) << "failed although no allocation failed";
            ASSERT_NE(lazy->composite(), nullptr);
            ASSERT_NO_FATAL_FAILURE(expectSameArea(*lazy, *eager, Box::fromSize(kPaper)));
            if (!fired)
                break;
        }
    }
}

} // namespace
} // namespace morvane
