/*
 * Carries a paper through a save and a load and compares the two sides. A test paints pixels with
 * paintPlanes, calls save, then load, which puts a new Paper in loaded, and hands matching parts
 * of paper and loaded to the expectSame functions. FakeView serves both directions: its fields
 * answer the writer's questions, and the reader's setters fill the same fields. A fatal assertion
 * inside an expectSame function leaves only that function, so the calling test carries on.
 */
#pragma once

#include "core/base/blkPlanes.h"
#include "core/base/dib32.h"
#include "core/fileio/docViewCallback.h"
#include "core/fileio/paperFileArgs.h"
#include "core/fileio/paperFileReader.h"
#include "core/fileio/paperFileWriter.h"
#include "core/fileio/recordingPages.h"
#include "core/paper/layers/layerDesc.h"
#include "support/paperFixture.h"
#include "support/recordingMessageSink.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace morvane::test {

// The view of a document on both sides of a paper file: what a writer asks and what a
// reader hands over.
class FakeView : public DocViewCallback, public DocViewLoadCallback {
public:
    // Decides whether gridSettings gives out grid or null; setGrid turns it on.
    bool hasGrid = false;
    GridSettings grid;
    bool gridShown = false;
    bool hasGuides = false;
    GuideHeader guideHeader;
    // Kept apart from the count in guideHeader: a test that fills these by hand has to keep the
    // two in step, as setGuideHeader does.
    std::vector<GuideLine> guides;
    bool selectionShown = false;
    // Set by a test to make setGuideHeader fail before it changes anything.
    bool refuseGuides = false;
    // Counts calls, so a test can tell a grid applied once from one applied twice or not at all.
    std::int32_t gridApplied = 0;
    std::int32_t guidesApplied = 0;

    const GridSettings *gridSettings() const override { return hasGrid ? &grid : nullptr; }
    bool isGridShown() const override { return gridShown; }
    bool getGuideHeader(GuideHeader &out) const override {
        // Filled even when there are no guides; the result alone says whether the header counts.
        out = guideHeader;
        return hasGuides;
    }
    bool getGuide(std::int32_t i, GuideLine &out) const override {
        // An index outside the list leaves out untouched.
        if (i < 0 || i >= static_cast<std::int32_t>(guides.size()))
            return false;
        out = guides[static_cast<std::size_t>(i)];
        return true;
    }
    bool isSelectionShown() const override { return selectionShown; }

    void setGrid(const GridSettings &g, bool shown) override {
        hasGrid = true;
        grid = g;
        gridShown = shown;
    }
    void applyGrid() override { ++gridApplied; }
    bool setGuideHeader(const GuideHeader &h) override {
        if (refuseGuides)
            return false;
        hasGuides = true;
        guideHeader = h;
        // Drops earlier lines and makes room for h.count default ones. setGuide only replaces
        // existing entries, so the header has to come first; before it, every index of an empty
        // list is refused.
        guides.assign(h.count, GuideLine{});
        return true;
    }
    bool setGuide(std::int32_t i, const GuideLine &line) override {
        if (i < 0 || i >= static_cast<std::int32_t>(guides.size()))
            return false;
        guides[static_cast<std::size_t>(i)] = line;
        return true;
    }
    void applyGuides() override { ++guidesApplied; }
    void setSelectionShown(bool shown) override { selectionShown = shown; }
};

// A deterministic pattern that differs per plane and per position.
inline std::uint8_t patternByte(std::int32_t seed, std::int32_t x, std::int32_t y) {
    // Only the low 8 bits are kept. For x = 2, y = 3, seed 1 gives (14 + 39 + 31) ^ 7 = 84 ^ 7 =
    // 83, and seed 2 gives 115 ^ 8 = 123.
    return static_cast<std::uint8_t>((x * 7 + y * 13 + seed * 31) ^ (x * y + seed));
}

// Paints rect of every plane of a set with patternByte (seed + plane).
inline void paintPlanes(BlkPlanes &planes, const Box &rect, std::int32_t seed) {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(rect.w));
    for (std::int32_t p = 0; p < planes.planeCount; ++p) {
        BlkImgChannel *plane = planes.plane(p);
        // A skipped plane still uses up its number, so the planes after it keep their own seed +
        // p.
        if (plane == nullptr || plane->getKind() == 2)
            continue;
        for (std::int32_t y = rect.y; y < rect.y + rect.h; ++y) {
            // The pattern follows the position in the paper and not in rect, so overlapping
            // rectangles painted with one seed agree where they meet.
            for (std::int32_t x = 0; x < rect.w; ++x)
                row[static_cast<std::size_t>(x)] = patternByte(seed + p, rect.x + x, y);
            plane->writeRow(Point{rect.x, y}, rect.w, row.data(),
                            static_cast<std::uint32_t>(row.size()));
        }
    }
}

// Every pixel of every plane of a over its rectangle equals b's.
inline void expectSamePlanes(const BlkPlanes &a, const BlkPlanes &b) {
    ASSERT_EQ(a.planeCount, b.planeCount);
    // Only a's rectangle is walked below, so the two have to be equal first.
    ASSERT_EQ(a.grid.rect, b.grid.rect);
    const Box r = a.grid.rect;
    std::vector<std::uint8_t> ra(static_cast<std::size_t>(r.w)), rb(ra.size());
    for (std::int32_t p = 0; p < a.planeCount; ++p) {
        const BlkImgChannel *pa = a.plane(p);
        const BlkImgChannel *pb = b.plane(p);
        // Unlike in paintPlanes, a missing plane is a failure here, even when both sides lack it.
        ASSERT_TRUE(pa && pb);
        for (std::int32_t y = r.y; y < r.y + r.h; ++y) {
            pa->readRow(Point{r.x, y}, r.w, ra.data(), static_cast<std::uint32_t>(ra.size()));
            pb->readRow(Point{r.x, y}, r.w, rb.data(), static_cast<std::uint32_t>(rb.size()));
            // Stops at the first differing row, so a damaged plane does not report each of its
            // rows.
            ASSERT_EQ(ra, rb) << "plane " << p << " row " << y;
        }
    }
}

inline void expectSameLayer(const LayerBase &a, const LayerBase &b) {
    SCOPED_TRACE(a.name());
    EXPECT_EQ(a.type(), b.type());
    EXPECT_EQ(a.name(), b.name());
    EXPECT_EQ(a.attrs(), b.attrs());
    EXPECT_EQ(a.rect(), b.rect());
    EXPECT_EQ(a.isCollapsed(), b.isCollapsed());
    // The colour is compared for single-colour layers only; a difference on another type goes
    // unreported.
    if (a.type() == kLayerTypeSingleColor) {
        EXPECT_EQ(a.color(), b.color());
    }
    ASSERT_EQ(a.hasTexture(), b.hasTexture());
    if (a.hasTexture()) {
        EXPECT_TRUE(a.texture()->equals(*b.texture()));
    }
    // Having an image on one side only ends the comparison here, before either pointer is
    // followed.
    ASSERT_EQ(a.image() != nullptr, b.image() != nullptr);
    if (a.image() != nullptr)
        expectSamePlanes(*a.image(), *b.image());
    ASSERT_EQ(a.hasExtraPlanes(), b.hasExtraPlanes());
    if (a.hasExtraPlanes())
        expectSamePlanes(*a.extraPlanes(), *b.extraPlanes());
}

inline void expectSameMask(const Mask &a, const Mask &b) {
    SCOPED_TRACE(a.name());
    EXPECT_EQ(a.name(), b.name());
    // The rectangle is compared only when both masks have an image; without one, the name is all
    // that has to match.
    ASSERT_EQ(a.hasImage(), b.hasImage());
    if (a.hasImage()) {
        EXPECT_EQ(a.rect(), b.rect());
        expectSamePlanes(*a.image(), *b.image());
    }
}

inline void expectSameRecording(const RecordingPages &a, const RecordingPages &b) {
    ASSERT_EQ(a.usedBytes, b.usedBytes);
    EXPECT_EQ(a.commandCount, b.commandCount);
    for (std::uint32_t at = 0; at < a.usedBytes; at += RecordingPages::kPageSize) {
        // The last page is compared up to the used bytes only: with 10 bytes used beyond the first
        // page, n is 10 for the second, and what follows them may differ.
        const std::size_t n = std::min<std::size_t>(RecordingPages::kPageSize, a.usedBytes - at);
        const auto page = at / RecordingPages::kPageSize;
        ASSERT_EQ(0, std::memcmp(a.pages[page]->data(), b.pages[page]->data(), n))
            << "page " << page;
    }
}

// A paper set up, with the engine tables ready, and a folder for its files.
class PaperFileTest : public PaperTest {
protected:
    // A derived fixture may replace this with its own setup, or call it first and then resize the
    // paper.
    void SetUp() override { ASSERT_TRUE(paper.setup({300, 200}, 350)); }

    // Adds a layer (or folder) on top of the stack; its position.
    std::int32_t addOnTop(LayerDesc desc) {
        // Names the present top layer, so with one layer index is 0 and the new layer lands at 1.
        // The stack must not be empty, or count - 1 would wrap to 65535. desc is a copy, so a
        // caller can use its own again.
        desc.index = static_cast<std::uint16_t>(paper.layers().count() - 1);
        const std::int32_t at = paper.layers().addLayerFromDesc(desc);
        EXPECT_GE(at, 0) << desc.name;
        return at;
    }

    // A file holding this paper; the code of the save.
    std::int32_t save(const std::string &name, PaperFileArgs args) {
        // Callers set only the flags and options; the paper is filled in on this copy of args.
        args.paper = &paper;
        return savePaperFile(dir.file(name), args);
    }

    // Loads a file into loaded; the load's result and code.
    bool load(const std::string &name, std::int32_t &code, std::uint32_t flags,
              FakeView *view = nullptr, RecordingPages *recording = nullptr) {
        // Destroys the paper of an earlier load, so references into it end here; a test that needs
        // both moves loaded away first.
        loaded = std::make_unique<Paper>(&limits);
        File file;
        // A fatal assertion cannot be used in a function that returns a value, so a failed open is
        // recorded and the load still runs.
        EXPECT_TRUE(file.open(dir.file(name), File::ModeRead));
        PaperFileArgs args;
        args.paper = loaded.get();
        args.flags = flags;
        args.viewState = view;
        args.recording = recording;
        const bool ok = BlockFileReader::loadPaperSafe(file, args, code);
        // Taken from args after the load and not from the parameter, so a test sees the flags as
        // they stand then.
        loadedFlags = args.flags;
        return ok;
    }

    TempDir dir;
    RecordingMessageSink sink;
    // Declared after sink because it is built from it; members are destroyed in reverse order, so
    // the scope ends while sink still exists.
    ThreadSinkScope sinkScope{sink};
    std::unique_ptr<Paper> loaded;
    std::uint32_t loadedFlags = 0;
};

} // namespace morvane::test
