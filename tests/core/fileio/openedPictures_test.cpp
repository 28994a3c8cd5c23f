// What a paper shows once it is opened again: the thumbnails of its layers and folders, the
// layers' previews and the paper's own preview and thumbnail are the ones it showed when it
// was saved, whatever the number of threads that read it.

#include "core/fileio/psdExport.h"
#include "core/fileio/psdImport.h"
#include "core/view/reducedBlockImage.h"
#include "paperFileFixture.h"
#include "platform/workerPool.h"
#include "support/dibRows.h"

#include <gtest/gtest.h>

namespace morvane::test {
namespace {

// A paper larger than a layer's preview, so previews and thumbnails are reduced: a bottom
// layer, then a folder holding two layers, painted the way strokes paint them, tile by tile
// with the thumbnail redrawn over each tile.
class OpenedPictures : public PaperFileTest {
protected:
    static constexpr Size kSize{1300, 900};

    void SetUp() override {
        ASSERT_TRUE(paper.setup(kSize, 350));
        paintTiles(0, Box{0, 0, 1300, 900}, 1);
        LayerDesc folder;
        folder.flags = LayerDesc::kVisible | LayerDesc::kFolder;
        folder.opacity = 200;
        folder.name = "箱";
        ASSERT_EQ(addOnTop(folder), 1);
        for (std::int32_t i = 0; i < 2; ++i) {
            LayerDesc inside;
            inside.rect = Box::fromSize(kSize);
            inside.depth = 1;
            inside.name = i == 0 ? "下" : "上";
            ASSERT_EQ(addOnTop(inside), 2 + i);
        }
        paintTiles(2, Box{70, 45, 700, 500}, 2);
        paintTiles(3, Box{333, 211, 517, 389}, 3);
        ASSERT_TRUE(paper.recomposeAll());
    }

    // Paints rect of a layer one 64-pixel tile at a time, redrawing the thumbnail over each.
    void paintTiles(std::int32_t row, const Box &rect, std::int32_t seed) {
        LayerBase &layer = *paper.layers().at(row);
        for (std::int32_t y = rect.y; y < rect.y + rect.h; y = (y / 64 + 1) * 64)
            for (std::int32_t x = rect.x; x < rect.x + rect.w; x = (x / 64 + 1) * 64) {
                const Box tile{x, y, std::min((x / 64 + 1) * 64, rect.x + rect.w) - x,
                               std::min((y / 64 + 1) * 64, rect.y + rect.h) - y};
                paintPlanes(*layer.image(), tile, seed);
                layer.updateThumbnail(tile);
            }
    }

    // The pictures of both papers alike, the paper's preview laid out at the same size.
    void expectSamePictures(Paper &opened) {
        ASSERT_EQ(opened.layers().count(), paper.layers().count());
        for (std::int32_t i = 0; i < paper.layers().count(); ++i) {
            const LayerBase &a = *paper.layers().at(i), &b = *opened.layers().at(i);
            SCOPED_TRACE(a.name());
            EXPECT_EQ(a.isFolder(), b.isFolder());
            EXPECT_EQ(a.thumbPlacement(), b.thumbPlacement());
            EXPECT_TRUE(dibRows(a.thumbnail()) == dibRows(b.thumbnail()));
            ASSERT_EQ(a.hasPreview(), b.hasPreview());
            if (a.hasPreview()) {
                EXPECT_TRUE(dibRows(a.preview()->pixels()) == dibRows(b.preview()->pixels()));
            }
        }
        Dib32 before, after;
        for (Paper *p : {&paper, &opened}) {
            ASSERT_TRUE(p->previewImage().create(200, 150, true));
            ASSERT_TRUE(p->layoutPreview());
        }
        ASSERT_TRUE(paper.renderPreviewTo(before));
        ASSERT_TRUE(opened.renderPreviewTo(after));
        EXPECT_TRUE(dibRows(before) == dibRows(after));
    }
};

TEST_F(OpenedPictures, APaperFileShowsWhatItWasSavedWith) {
    PaperFileArgs args;
    args.flags = PaperContent::kSavePaper;
    ASSERT_EQ(save("folder.mvp", args), 0);
    for (const std::size_t threads : {1, 8}) {
        SCOPED_TRACE(threads);
        const ScopedThreadCount scoped(threads);
        std::int32_t code = -1;
        ASSERT_TRUE(load("folder.mvp", code, PaperContent::kLoadPaper));
        EXPECT_EQ(code, 0);
        expectSamePictures(*loaded);
    }
}

TEST_F(OpenedPictures, APsdFileShowsWhatItWasSavedWith) {
    PaperFileArgs args;
    args.paper = &paper;
    args.flags = PaperContent::kSavePaper;
    std::int32_t code = -1;
    savePSDSafe(dir.file("folder.psd"), args, 7, 0, code);
    ASSERT_EQ(code, 0);
    for (const std::size_t threads : {1, 8}) {
        SCOPED_TRACE(threads);
        const ScopedThreadCount scoped(threads);
        loaded = std::make_unique<Paper>(&limits);
        PaperFileArgs in;
        in.paper = loaded.get();
        in.flags = PaperContent::kLayers;
        ASSERT_TRUE(loadPsdSafe(dir.file("folder.psd"), in, code));
        EXPECT_EQ(code, 0);
        expectSamePictures(*loaded);
    }
}

} // namespace
} // namespace morvane::test
