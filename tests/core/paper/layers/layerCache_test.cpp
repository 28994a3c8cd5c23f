#include "core/paper/layers/layerCache.h"

#include "core/base/paperLimits.h"
#include "core/paper/layers/layerList.h"
#include "support/maskFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace morvane {
namespace {

using test::Lcg;

class LayerCacheTest : public ::testing::Test {
protected:
    void SetUp() override { list.setPaperSize({90, 70}); }

    std::unique_ptr<LayerBase> newLayer(const Box &rect, std::uint32_t seed, bool border = false) {
        auto layer = list.createLayer(0, rect, kLayerTypeNormal, 0, 255);
        EXPECT_TRUE(layer && layer->hasImage());
        paint(*layer, rect, seed);
        if (border) {
            EXPECT_TRUE(layer->createExtraPlanes());
            paintBorder(*layer, rect, seed + 1);
        }
        return layer;
    }
    // Random B, G, R, A pixels over r.
    void paint(LayerBase &layer, const Box &r, std::uint32_t seed) {
        Lcg g(seed);
        std::vector<std::uint8_t> row(static_cast<std::size_t>(r.w) * 4);
        for (std::int32_t y = r.y; y < r.y + r.h; ++y) {
            for (auto &b : row)
                b = g.byte();
            layer.image()->writeRow(Point{r.x, y}, r.w, row.data(), r.w * 4);
        }
    }
    // Random bytes over r of the border plane.
    void paintBorder(LayerBase &layer, const Box &r, std::uint32_t seed) {
        Lcg g(seed);
        std::vector<std::uint8_t> row(static_cast<std::size_t>(r.w));
        for (std::int32_t y = r.y; y < r.y + r.h; ++y) {
            for (auto &b : row)
                b = g.byte();
            layer.planeAt(1)->writeRow(Point{r.x, y}, r.w, row.data(),
                                       static_cast<std::uint32_t>(r.w));
        }
    }
    // The flat cache holds exactly the layer's pixels.
    void expectCacheEquals(LayerBase &layer) {
        PlaneArray4 &flat = cache.flatCache();
        ASSERT_EQ(flat.rect, layer.rect());
        const Box r = layer.rect();
        std::vector<std::uint8_t> row(static_cast<std::size_t>(r.w) * 4);
        for (std::int32_t y = r.y; y < r.y + r.h; ++y) {
            ASSERT_EQ(layer.image()->readRow(Point{r.x, y}, r.w, row.data(), r.w * 4), r.w * 4);
            for (std::int32_t i = 0; i < 4; ++i)
                for (std::int32_t x = 0; x < r.w; ++x)
                    ASSERT_EQ(flat.entryAt(i)->getPixelPtr(x, y - r.y)[0],
                              row[static_cast<std::size_t>(4 * x + i)])
                        << "plane " << i << " at " << r.x + x << "," << y;
        }
    }
    // Slot 4 holds exactly the layer's border plane (it may reach further, as the extra-plane
    // cache does).
    void expectBorderSlotEquals(LayerBase &layer) {
        const PlaneArray1 &slot = *cache.slot(LayerCacheCtx::kBorderSlot);
        const Box r = layer.rect();
        Box inside = r;
        ASSERT_TRUE(intersectBox(inside, slot.rect));
        ASSERT_EQ(inside, r);
        std::vector<std::uint8_t> row(static_cast<std::size_t>(r.w));
        for (std::int32_t y = r.y; y < r.y + r.h; ++y) {
            ASSERT_EQ(layer.planeAt(1)->readRow(Point{r.x, y}, r.w, row.data(),
                                                static_cast<std::uint32_t>(r.w)),
                      static_cast<std::uint32_t>(r.w));
            for (std::int32_t x = 0; x < r.w; ++x)
                ASSERT_EQ(slot.entryAt(0)->getPixelPtr(r.x + x - slot.rect.x, y - slot.rect.y)[0],
                          row[static_cast<std::size_t>(x)])
                    << "border at " << r.x + x << "," << y;
        }
    }
    // Every pixel of the slot's image is 0.
    void expectBlank(const PlaneArray1 &slot) {
        const Channel &plane = *slot.entryAt(0);
        ASSERT_EQ(plane.size(), slot.rect.size());
        for (std::int32_t y = 0; y < plane.height; ++y)
            for (std::int32_t x = 0; x < plane.width; ++x)
                ASSERT_EQ(plane.getPixelPtr(x, y)[0], 0) << x << "," << y;
    }
    Box randomBox(Lcg &g, const Box &in) {
        const std::int32_t w = 1 + static_cast<std::int32_t>(g.next() % in.w);
        const std::int32_t h = 1 + static_cast<std::int32_t>(g.next() % in.h);
        return Box{in.x + static_cast<std::int32_t>(g.next() % (in.w - w + 1)),
                   in.y + static_cast<std::int32_t>(g.next() % (in.h - h + 1)), w, h};
    }

    PaperLimits limits;
    LayerList list{&limits};
    LayerCacheCtx cache;
};

// Layers of several canvases (larger, smaller, wider and lower than each other) take turns,
// so the flat cache and the slots are re-pointed inside their memory as often as they are
// made anew. After every load the cache and slot 4 equal the layer; every opened slot is blank.
TEST_F(LayerCacheTest, CachedPixelsFollowTheLayerThroughAnySequenceOfEdits) {
    const Box rects[4] = {{-10, -5, 100, 80}, {0, 0, 90, 70}, {20, 10, 30, 25}, {-70, 0, 140, 20}};
    std::unique_ptr<LayerBase> layers[2] = {newLayer(rects[0], 1, true), newLayer(rects[1], 2)};
    Lcg g(42);
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        const int k = static_cast<int>(g.next() % 2);
        LayerBase &layer = *layers[k];
        switch (g.next() % 9) {
        case 0: { // a writer that reports what it changed
            const Box r = randomBox(g, layer.rect());
            paint(layer, r, g.next());
            if (layer.hasExtraPlanes())
                paintBorder(layer, r, g.next());
            cache.markCacheDirty(k, r);
            break;
        }
        case 1: { // drawing into the cache, written back to the layer it holds
            if (cache.cachedLayer() != k || cache.state() != LayerCacheCtx::kValid)
                break;
            const Box r = randomBox(g, layer.rect());
            cache.flatCache().fillBox(r, g.next(), 0xF);
            ASSERT_TRUE(cache.fetchLayerRect(&layer, r));
            break;
        }
        case 2: // another layer object takes the row, nobody tells the cache
            layers[k] = newLayer(rects[g.next() % 4], g.next(), g.next() % 2 == 0);
            break;
        case 3: { // another image goes through the flat cache
            Dib32 other;
            ASSERT_TRUE(other.create(17, 9, true));
            other.fillAll(0x11223344);
            ASSERT_TRUE(cache.cacheImage(5, other));
            break;
        }
        case 4:
            cache.invalidate();
            break;
        case 5: { // a slot user: blank when opened, then leaves data it reports
            const std::int32_t n = static_cast<std::int32_t>(g.next() % 4);
            const std::int32_t owner = static_cast<std::int32_t>(g.next() % 3);
            const Rect margin{2, 1, 0, 3};
            ASSERT_TRUE(cache.openSlot(n, owner, &layer, g.next() % 2 ? &margin : nullptr));
            PlaneArray1 &slot = *cache.slot(n);
            expectBlank(slot);
            const Box r = randomBox(g, slot.rect);
            slot.fillBox(r, 1 + g.next() % 255, 1);
            cache.addDirtyRect(n, owner, r);
            break;
        }
        case 6: { // the outline's scratch image in slot 0
            ASSERT_TRUE(cache.prepareMaskChannel(randomBox(g, rects[g.next() % 4])));
            expectBlank(*cache.slot(0));
            cache.slot(0)->fill(0x77);
            break;
        }
        default:
            ASSERT_TRUE(cache.cacheLayer(k, &layer));
            expectCacheEquals(layer);
            if (layer.hasExtraPlanes()) {
                ASSERT_TRUE(cache.loadBorderSlot(k));
                expectBorderSlotEquals(layer);
            }
            break;
        }
    }
}

TEST_F(LayerCacheTest, ImagesKeepMemoryMadeForALargerRectangle) {
    auto large = newLayer({0, 0, 90, 70}, 20);
    auto small = newLayer({10, 10, 30, 60}, 21);
    auto wide = newLayer({-20, 0, 120, 10}, 22);
    ASSERT_TRUE(cache.cacheLayer(0, large.get()));
    const std::uint8_t *memory = cache.flatCache().entryAt(0)->bits;
    ASSERT_TRUE(cache.cacheLayer(1, small.get()));
    expectCacheEquals(*small);
    EXPECT_EQ(cache.flatCache().entryAt(0)->bits, memory);
    EXPECT_EQ(cache.flatCache().allocated(), (Size{90, 70}));
    ASSERT_TRUE(cache.cacheLayer(2, wide.get()));
    expectCacheEquals(*wide);
    EXPECT_EQ(cache.flatCache().allocated(), (Size{120, 10}));

    // A slot opened for another layer with the same owner keeps its memory, but what its owner
    // left no longer lies where it was recorded: the whole slot is cleared.
    ASSERT_TRUE(cache.openSlot(1, 3, large.get(), nullptr));
    PlaneArray1 &slot = *cache.slot(1);
    slot.fill(0x55);
    ASSERT_TRUE(cache.addDirtyRect(1, 3, {0, 0, 90, 70}));
    ASSERT_TRUE(cache.openSlot(1, 3, small.get(), nullptr));
    EXPECT_EQ(slot.allocated(), (Size{90, 70}));
    expectBlank(slot);
}

TEST_F(LayerCacheTest, ABorderReloadCopiesOnlyTheStalePart) {
    auto layer = newLayer({0, 0, 90, 70}, 23, true);
    ASSERT_TRUE(cache.cacheLayer(0, layer.get()));
    ASSERT_TRUE(cache.loadBorderSlot(0));
    expectBorderSlotEquals(*layer);
    // A mark the layer does not have, outside what is reported next: a reload that copied the
    // whole plane again would wipe it.
    PlaneArray1 &slot = *cache.slot(LayerCacheCtx::kBorderSlot);
    const std::uint8_t marked =
        static_cast<std::uint8_t>(*layer->planeAt(1)->pixelAddress(Point{80, 60}) ^ 0xFF);
    slot.entryAt(0)->getPixelPtr(80, 60)[0] = marked;
    paintBorder(*layer, {5, 5, 10, 10}, 99);
    ASSERT_TRUE(cache.markCacheDirty(0, {5, 5, 10, 10}));
    ASSERT_TRUE(cache.cacheLayer(0, layer.get()));
    ASSERT_TRUE(cache.loadBorderSlot(0));
    EXPECT_EQ(slot.entryAt(0)->getPixelPtr(80, 60)[0], marked);
    EXPECT_EQ(slot.entryAt(0)->getPixelPtr(7, 7)[0], *layer->planeAt(1)->pixelAddress(Point{7, 7}));
}

TEST_F(LayerCacheTest, ReloadsCopyOnlyWhatWentStale) {
    auto layer = newLayer({0, 0, 90, 70}, 3);
    ASSERT_TRUE(cache.cacheLayer(0, layer.get()));
    const std::uint8_t before = cache.flatCache().entryAt(0)->getPixelPtr(50, 50)[0];
    // Changes the cache is not told of are not copied; the marked rectangle alone is.
    ASSERT_TRUE(layer->image()->fill(0x01020304));
    EXPECT_FALSE(cache.markCacheDirty(1, {0, 0, 5, 5}));
    ASSERT_TRUE(cache.cacheLayer(0, layer.get()));
    EXPECT_EQ(cache.flatCache().entryAt(0)->getPixelPtr(50, 50)[0], before);
    EXPECT_TRUE(cache.markCacheDirty(0, {10, 10, 5, 5}));
    EXPECT_TRUE(cache.markCacheDirty(0, {20, 10, 5, 5}));
    EXPECT_EQ(cache.state(), LayerCacheCtx::kDirty);
    EXPECT_EQ(cache.dirtyRect(), (Box{10, 10, 15, 5}));
    ASSERT_TRUE(cache.cacheLayer(0, layer.get()));
    EXPECT_EQ(cache.flatCache().entryAt(0)->getPixelPtr(12, 12)[0], 0x04);
    EXPECT_EQ(cache.flatCache().entryAt(3)->getPixelPtr(24, 14)[0], 0x01);
    EXPECT_EQ(cache.flatCache().entryAt(0)->getPixelPtr(50, 50)[0], before);
}

// The write-back takes exactly the 64-pixel tiles marked since the last one: a dab marked
// again after a write-back, on the tiles the dab before it marked, is written back again.
TEST_F(LayerCacheTest, AWriteBackTakesTheTilesMarkedSinceTheLastOne) {
    auto layer = newLayer({0, 0, 90, 70}, 12);
    ASSERT_TRUE(cache.bindLayer(0, layer.get()));
    const Box all{0, 0, 90, 70};
    ASSERT_TRUE(cache.loadArea(*layer, all));
    struct Step {
        std::vector<Box> marks;
        std::vector<Box> written;
    };
    const Step steps[] = {
        {{{5, 5, 10, 10}, {8, 6, 10, 10}}, {{0, 0, 64, 64}}},
        {{{5, 5, 10, 10}}, {{0, 0, 64, 64}}},
        {{{5, 5, 10, 10}, {60, 5, 10, 10}, {62, 60, 4, 8}}, {{0, 0, 90, 64}, {0, 64, 90, 6}}},
        {{}, {}},
    };
    std::vector<Box> written;
    for (const Step &step : steps) {
        for (const Box &m : step.marks)
            cache.markTouched(m);
        ASSERT_TRUE(cache.fetchTouched(layer.get(), all, written));
        EXPECT_EQ(written, step.written);
    }
}

// The pixel (x, y) of the stroke's tiles as B, G, R, A, or none when its tile is not read.
std::optional<std::uint32_t> tilePixel(LayerCacheCtx &cache, std::int32_t x, std::int32_t y) {
    const PlaneArray4 *tile = cache.tiles().tileAt(x, y);
    if (!tile)
        return std::nullopt;
    std::uint32_t v = 0;
    for (std::int32_t i = 0; i < 4; ++i)
        v |= std::uint32_t{tile->entryAt(i)->getPixelPtr(x - tile->rect.x, y - tile->rect.y)[0]}
             << (8 * i);
    return v;
}

// A bound layer comes in by the 64-pixel tiles of the paper's grid asked for, made only then:
// a tile nobody asked for holds nothing, and one asked for again keeps what it held until the
// cache is told the layer changed there.
TEST_F(LayerCacheTest, ABoundLayerComesInByTheTilesAskedFor) {
    auto layer = newLayer({-20, 0, 150, 100}, 4);
    ASSERT_TRUE(cache.bindLayer(0, layer.get()));
    EXPECT_EQ(cache.boundLayer(), 0);
    EXPECT_EQ(cache.tiles().rect(), layer->rect());
    std::uint32_t old = 0;
    ASSERT_TRUE(layer->getPixel({70, 10}, old));
    ASSERT_TRUE(cache.loadArea(*layer, {70, 10, 5, 5}));
    EXPECT_EQ(tilePixel(cache, 70, 10), old);
    EXPECT_TRUE(tilePixel(cache, 64, 0).has_value());
    EXPECT_TRUE(tilePixel(cache, 127, 63).has_value());
    for (const Point p : {Point{63, 10}, Point{128, 10}, Point{70, 64}, Point{-20, 0}})
        EXPECT_FALSE(tilePixel(cache, p.x, p.y).has_value()) << p.x << "," << p.y;
    // Changed without telling the cache: the tile read keeps the old pixels, a tile read now
    // the new ones; told, the cache reads the tile again.
    ASSERT_TRUE(layer->image()->fill(0x01020304));
    ASSERT_TRUE(cache.loadArea(*layer, {70, 10, 60, 5}));
    EXPECT_EQ(tilePixel(cache, 70, 10), old);
    EXPECT_EQ(tilePixel(cache, 129, 10), 0x01020304u);
    EXPECT_TRUE(cache.markCacheDirty(0, {100, 50, 4, 4}));
    EXPECT_FALSE(tilePixel(cache, 70, 10).has_value());
    ASSERT_TRUE(cache.loadArea(*layer, {70, 10, 1, 1}));
    EXPECT_EQ(tilePixel(cache, 70, 10), 0x01020304u);
    // The flat cache was never read for the stroke: it writes nothing back until it is.
    EXPECT_FALSE(cache.fetchLayerRect(layer.get(), {0, 64, 150, 36}));
    ASSERT_TRUE(cache.cacheLayer(0, layer.get()));
    expectCacheEquals(*layer);
}

// What a stroke writes back through the tiles, the flat cache reads again at its next load,
// and what a fill writes back through the flat cache, the tiles read again.
TEST_F(LayerCacheTest, EachCopyReadsWhatTheOtherWroteBack) {
    auto layer = newLayer({0, 0, 90, 70}, 14);
    ASSERT_TRUE(cache.cacheLayer(0, layer.get()));
    ASSERT_TRUE(cache.bindLayer(0, layer.get()));
    ASSERT_TRUE(cache.loadArea(*layer, {0, 0, 90, 70}));
    PlaneArray4 &tile = *cache.tiles().tileAt(70, 10);
    tile.fillBox({64, 0, 26, 64}, 0x11223344, 0xF);
    cache.markTouched({70, 10, 3, 3});
    std::vector<Box> written;
    ASSERT_TRUE(cache.fetchTouched(layer.get(), {0, 0, 90, 70}, written));
    EXPECT_EQ(cache.state(), LayerCacheCtx::kDirty);
    ASSERT_TRUE(cache.cacheLayer(0, layer.get()));
    EXPECT_EQ(cache.flatCache().entryAt(2)->getPixelPtr(80, 20)[0], 0x22);
    cache.flatCache().fillBox({0, 0, 10, 10}, 0x55667788, 0xF);
    ASSERT_TRUE(cache.fetchLayerRect(layer.get(), {0, 0, 10, 10}));
    ASSERT_TRUE(cache.bindLayer(0, layer.get()));
    EXPECT_FALSE(tilePixel(cache, 5, 5).has_value());
    ASSERT_TRUE(cache.loadArea(*layer, {5, 5, 1, 1}));
    EXPECT_EQ(tilePixel(cache, 5, 5), 0x55667788u);
    EXPECT_EQ(tilePixel(cache, 80, 20), 0x11223344u);
}

// Stale tiles are read from the layer bound last only; asked to read them from another, the
// tiles hold no layer and every write-back is refused until the layer is bound again.
TEST_F(LayerCacheTest, PendingTilesNeverTakeAnotherLayersPixels) {
    auto bound = newLayer({0, 0, 90, 70}, 5);
    auto other = newLayer({0, 0, 90, 70}, 9);
    ASSERT_TRUE(cache.bindLayer(0, bound.get()));
    EXPECT_TRUE(cache.loadArea(*other, {100, 0, 5, 5})); // nothing stale there
    EXPECT_FALSE(cache.loadArea(*other, {0, 0, 5, 5}));
    EXPECT_EQ(cache.boundLayer(), -1);
    std::vector<Box> written;
    EXPECT_FALSE(cache.fetchTouched(bound.get(), {0, 0, 90, 70}, written));
    ASSERT_TRUE(cache.bindLayer(0, bound.get()));
    ASSERT_TRUE(cache.loadArea(*bound, {0, 0, 90, 70}));
    std::uint32_t v = 0;
    ASSERT_TRUE(bound->getPixel({89, 69}, v));
    EXPECT_EQ(tilePixel(cache, 89, 69), v);
}

TEST_F(LayerCacheTest, AFailedCopyIsNeverTrustedNorWrittenBack) {
    auto good = newLayer({0, 0, 90, 70}, 6);
    auto broken = newLayer({0, 0, 90, 70}, 7);
    ASSERT_TRUE(cache.cacheLayer(0, good.get()));
    ASSERT_TRUE(broken->image()->releasePlane(2)); // the copy stops after two planes
    EXPECT_FALSE(cache.cacheLayer(1, broken.get()));
    EXPECT_FALSE(cache.fetchLayerRect(good.get(), {0, 0, 90, 70}));
    ASSERT_TRUE(cache.cacheLayer(0, good.get()));
    expectCacheEquals(*good);
    EXPECT_TRUE(cache.fetchLayerRect(good.get(), {0, 0, 90, 70}));
}

TEST_F(LayerCacheTest, SlotsClearOnlyWhatTheirOwnerDirtied) {
    auto layer = newLayer({0, 0, 40, 30}, 8);
    ASSERT_TRUE(cache.openSlot(0, 7, layer.get(), nullptr));
    PlaneArray1 &slot = *cache.slot(0);
    slot.fill(0x5A); // data outside what the owner reports
    ASSERT_TRUE(cache.addDirtyRect(0, 7, {10, 10, 5, 5}));
    EXPECT_FALSE(cache.addDirtyRect(0, 8, {0, 0, 5, 5}));
    ASSERT_TRUE(cache.openSlot(0, 7, layer.get(), nullptr));
    EXPECT_EQ(slot.entryAt(0)->getPixelPtr(12, 12)[0], 0);
    EXPECT_EQ(slot.entryAt(0)->getPixelPtr(0, 0)[0], 0x5A);
    ASSERT_TRUE(cache.openSlot(0, 8, layer.get(), nullptr));
    EXPECT_EQ(slot.entryAt(0)->getPixelPtr(0, 0)[0], 0);
    EXPECT_EQ(cache.slotRecord(0)->owner, 8);

    const Rect margin{2, 3, 4, 5};
    ASSERT_TRUE(cache.allocSlot(1, {0, 0, 40, 30}, &margin));
    EXPECT_EQ(cache.slot(1)->rect, (Box{-2, -3, 46, 38}));
    EXPECT_FALSE(cache.allocSlot(5, {0, 0, 4, 4}, nullptr));
}

TEST_F(LayerCacheTest, FetchSlotsCopiesPlanesAndZeroesTheRest) {
    BlkPlaneGA8 planes;
    ASSERT_TRUE(planes.create({5, 5, 10, 10}, true));
    planes.fill(0x0000C07F);
    PlaneArray1 *out[2] = {nullptr, nullptr};
    EXPECT_FALSE(cache.fetchSlots(&planes, 4, out, 2, nullptr));
    EXPECT_FALSE(cache.fetchSlots(&planes, 0, out, 1, nullptr));
    const Box area{0, 0, 20, 20};
    ASSERT_TRUE(cache.fetchSlots(&planes, 1, out, 2, &area));
    ASSERT_EQ(out[0], cache.slot(1));
    EXPECT_EQ(out[0]->entryAt(0)->getPixelPtr(6, 6)[0], 0x7F);
    EXPECT_EQ(out[1]->entryAt(0)->getPixelPtr(6, 6)[0], 0xC0);
    EXPECT_EQ(out[1]->entryAt(0)->getPixelPtr(1, 1)[0], 0);
}

TEST_F(LayerCacheTest, LayersWithoutExtraPlanesLeaveCoversOff) {
    auto layer = newLayer({0, 0, 20, 20}, 9);
    ASSERT_TRUE(cache.cacheLayer(0, layer.get()));
    EXPECT_FALSE(cache.covers());
    EXPECT_FALSE(cache.loadBorderSlot(0));
}

TEST_F(LayerCacheTest, CachePlanesFillsOutsideTheSetUnlessClipped) {
    auto layer = newLayer({0, 0, 10, 10}, 10);
    const Box area{-2, -2, 14, 14};
    PlaneArray4 *flat = nullptr;
    ASSERT_TRUE(cache.cachePlanes(layer->image(), &flat, &area, false));
    ASSERT_EQ(flat, &cache.flatCache());
    EXPECT_EQ(flat->entryAt(0)->getPixelPtr(0, 0)[0], 0xFF);
    EXPECT_EQ(flat->entryAt(3)->getPixelPtr(0, 0)[0], 0x00);
    std::uint32_t pixel = 0;
    layer->getPixel({3, 4}, pixel);
    EXPECT_EQ(flat->entryAt(1)->getPixelPtr(5, 6)[0], (pixel >> 8) & 0xFF);
    EXPECT_EQ(cache.cachedLayer(), -1);

    // Clipped to the source, the margin repeats the source's edge pixels: nothing of an
    // earlier use stays around it.
    flat->fill(0x5A5A5A5A);
    ASSERT_TRUE(cache.cachePlanes(layer->image(), &flat, &area, true));
    struct Probe {
        Point margin;
        Point edge;
    };
    for (const Probe &p : {Probe{{-2, -2}, {0, 0}}, Probe{{11, 4}, {9, 4}}, Probe{{5, 11}, {5, 9}},
                           Probe{{11, -1}, {9, 0}}}) {
        std::uint32_t expected = 0;
        layer->getPixel(p.edge, expected);
        for (std::int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(flat->entryAt(i)->getPixelPtr(p.margin.x + 2, p.margin.y + 2)[0],
                      (expected >> (8 * i)) & 0xFF)
                << "plane " << i << " at " << p.margin.x << "," << p.margin.y;
    }
}

} // namespace
} // namespace morvane

namespace morvane {
namespace {

TEST_F(LayerCacheTest, BorderSlotFollowsTheCachedLayersBorderPlane) {
    auto layer = newLayer({0, 0, 30, 20}, 11);
    ASSERT_TRUE(layer->createExtraPlanes());
    BlkImgChannel *border = layer->extraPlanes()->plane(1);
    ASSERT_TRUE(border->fill(40));
    ASSERT_TRUE(cache.cacheLayer(0, layer.get()));
    EXPECT_TRUE(cache.covers());
    ASSERT_TRUE(cache.loadBorderSlot(0));
    PlaneArray1 &slot = *cache.slot(LayerCacheCtx::kBorderSlot);
    EXPECT_EQ(slot.entryAt(0)->getPixelPtr(29, 19)[0], 40);
    EXPECT_EQ(cache.borderSlotLayer(), 0);

    // A reported change reaches the slot through the extra-plane cache, and only there.
    const std::uint8_t seventy[5] = {70, 70, 70, 70, 70};
    border->writeRow(Point{2, 3}, 5, seventy, 5);
    border->writeRow(Point{20, 15}, 5, seventy, 5);
    ASSERT_TRUE(cache.markCacheDirty(0, {0, 0, 10, 10}));
    ASSERT_TRUE(cache.cacheLayer(0, layer.get()));
    ASSERT_TRUE(cache.loadBorderSlot(0));
    EXPECT_EQ(slot.entryAt(0)->getPixelPtr(4, 3)[0], 70);
    EXPECT_EQ(slot.entryAt(0)->getPixelPtr(21, 15)[0], 40);
}

} // namespace
} // namespace morvane
