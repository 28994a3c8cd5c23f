#pragma once

#include "core/base/blkImgChannel.h"
#include "core/base/blkPlanes.h"
#include "core/base/paperLimits.h"
#include "core/blend/blendPixel.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerList.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include <ostream>

namespace morvane {
inline void PrintTo(const LayerRow &r, std::ostream *os) {
    *os << "{" << r.row << ", " << r.index << ", " << r.depth << ", " << r.childCount << ", "
        << int{r.isFolder} << ", " << int{r.collapsed} << "}";
}
} // namespace morvane

namespace morvane::test {

// How the pixels of a painted test layer are made.
enum class Paint {
    Random,  // every pixel random, alpha 0 and 255 frequent
    Uniform, // one colour over the whole canvas (uniform blocks)
    Patches, // uniform background with a random square (mixed blocks)
};

// One row of a small test stack: "name", type, depth and flags; the rest only matters to
// painted stacks.
struct RowRecipe {
    const char *name = "";
    std::int32_t type = kLayerTypeNormal;
    std::int32_t depth = 0;
    bool clipped = false;
    bool hidden = false;
    bool collapsed = false;
    std::int32_t mode = kBlendNormal;
    std::uint8_t opacity = 255;
    Box rect{0, 0, 0, 0}; // empty: the paper
    Paint paint = Paint::Random;
    bool opaque = false;     // every alpha 255
    std::uint8_t border = 0; // watercolour border value; 0: no border plane
};

inline std::unique_ptr<LayerBase> makeLayer(LayerList &list, const RowRecipe &recipe) {
    std::unique_ptr<LayerBase> layer;
    switch (recipe.type) {
    case kLayerTypeFolder:
        layer = std::make_unique<LayerFolder>(0, &list);
        break;
    case kLayerTypeSingleColor:
        layer = std::make_unique<SingleColorLayer>(0, &list);
        break;
    default:
        layer = std::make_unique<Layer>(0, &list);
        break;
    }
    layer->setName(recipe.name);
    layer->attrs().depth = recipe.depth;
    layer->attrs().clipping = recipe.clipped ? 1 : 0;
    layer->attrs().visible = recipe.hidden ? 0 : 1;
    layer->setCollapsed(recipe.collapsed);
    return layer;
}

// Fills a list with image-less layer objects (enough for every tree operation).
inline void buildStack(LayerList &list, const std::vector<RowRecipe> &rows) {
    for (const RowRecipe &row : rows) {
        list.addTail(makeLayer(list, row));
    }
    list.renumber();
}

// An alpha byte with 0 and 255 frequent, so that both shortcuts of the blend code are taken.
inline std::uint8_t randomAlpha(std::mt19937 &rng) {
    const std::uint32_t r = rng() % 4;
    return r == 0 ? 0 : r == 1 ? 255 : static_cast<std::uint8_t>(rng());
}

// Paints a layer as its row asks; rng draws every value.
inline void paintLayer(LayerBase &layer, const RowRecipe &s, std::mt19937 &rng) {
    BlkPlanes &image = *layer.image();
    const Box r = layer.rect();
    if (s.type == kLayerTypeSingleColor)
        layer.setColor(rng() & 0xFFFFFF);
    if (s.paint != Paint::Random) {
        const std::uint32_t colour = rng() | 0x80000000u;
        ASSERT_TRUE(image.fill(colour));
    }
    std::vector<std::uint8_t> row(static_cast<std::size_t>(r.w) * 4);
    Box area = r;
    if (s.paint == Paint::Patches)
        area = {r.x + r.w / 4, r.y + r.h / 3, r.w / 2, r.h / 2};
    if (s.paint != Paint::Uniform) {
        for (std::int32_t y = area.y; y < area.y + area.h; ++y) {
            for (std::int32_t x = 0; x < area.w; ++x) {
                for (std::int32_t c = 0; c < 3; ++c)
                    row[4 * x + c] = static_cast<std::uint8_t>(rng());
                row[4 * x + 3] = s.opaque ? 255 : randomAlpha(rng);
            }
            image.writeRow({area.x, y}, area.w, row.data(), area.w * 4);
        }
    }
    if (s.border != 0) {
        ASSERT_TRUE(layer.createExtraPlanes());
        BlkImgChannel &plane = *layer.extraPlanes()->plane(1);
        std::vector<std::uint8_t> amounts(static_cast<std::size_t>(r.w));
        for (std::int32_t y = r.y; y < r.y + r.h; ++y) {
            for (auto &a : amounts)
                a = randomAlpha(rng);
            plane.writeRow({r.x, y}, r.w, amounts.data(), r.w);
        }
    }
}

// Fills a list (its paper size already set) with painted layers made as the program makes
// them; a row's empty rectangle stands for the whole paper.
inline void buildPaintedStack(LayerList &list, const std::vector<RowRecipe> &rows,
                              std::mt19937 &rng) {
    const Size paper = list.paperSize();
    for (const RowRecipe &s : rows) {
        const Box rect = s.rect.isEmpty() ? Box{0, 0, paper.w, paper.h} : s.rect;
        std::unique_ptr<LayerBase> layer =
            list.createLayer(list.count(), rect, s.type, s.mode, s.opacity);
        ASSERT_NE(layer, nullptr);
        layer->setName(s.name);
        layer->attrs().depth = s.depth;
        layer->attrs().clipping = s.clipped ? 1 : 0;
        layer->attrs().visible = s.hidden ? 0 : 1;
        layer->attrs().borderValue = s.border;
        if (s.type != kLayerTypeFolder)
            paintLayer(*layer, s, rng);
        list.addTail(std::move(layer));
    }
    list.renumber();
}

inline std::vector<std::string> names(const LayerList &list) {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < list.count(); ++i) {
        out.push_back(list.at(i)->name());
    }
    return out;
}

// The layer objects in row order, to see that an operation left the stack as it was.
inline std::vector<const LayerBase *> objects(const LayerList &list) {
    std::vector<const LayerBase *> out;
    for (std::int32_t i = 0; i < list.count(); ++i) {
        out.push_back(list.at(i));
    }
    return out;
}

inline std::uint32_t pixelAt(const LayerBase &layer, std::int32_t x, std::int32_t y) {
    std::uint32_t value = 0xDEADBEEF;
    EXPECT_TRUE(layer.getPixel({x, y}, value)) << x << "," << y;
    return value;
}

inline std::vector<std::int32_t> depths(const LayerList &list) {
    std::vector<std::int32_t> out;
    for (std::int32_t i = 0; i < list.count(); ++i) {
        out.push_back(list.at(i)->depth());
    }
    return out;
}

// The same facts computed the slow, obvious way, to check the list's answers against.
// The parent of a row: the nearest row below with a smaller depth.
inline std::int32_t slowParent(const LayerList &list, std::int32_t i) {
    for (std::int32_t j = i - 1; j >= 0; --j) {
        if (list.at(j)->depth() < list.at(i)->depth()) {
            return j;
        }
    }
    return -1;
}

inline bool slowShown(const LayerList &list, std::int32_t i) {
    for (std::int32_t j = i; j >= 0; j = slowParent(list, j)) {
        if (!list.at(j)->visible()) {
            return false;
        }
    }
    return true;
}

// The rows of the layer window: every row whose folders are all expanded.
inline std::vector<LayerRow> slowRows(const LayerList &list) {
    std::vector<LayerRow> rows;
    for (std::int32_t i = 0; i < list.count(); ++i) {
        bool hidden = false;
        for (std::int32_t j = slowParent(list, i); j >= 0; j = slowParent(list, j)) {
            hidden = hidden || list.at(j)->isCollapsed();
        }
        if (hidden) {
            continue;
        }
        const LayerBase &layer = *list.at(i);
        std::int32_t children = 0;
        if (layer.isFolder()) {
            while (i + children + 1 < list.count() &&
                   list.at(i + children + 1)->depth() > layer.depth()) {
                ++children;
            }
        }
        rows.push_back({static_cast<std::int32_t>(rows.size()), i, layer.depth(), children,
                        static_cast<std::uint8_t>(layer.isFolder() ? 1 : 0),
                        static_cast<std::uint8_t>(layer.isCollapsed() ? 1 : 0)});
    }
    return rows;
}

// The facts every operation must leave true: depths that nest, stored indices equal to
// positions, the row table and the effective visibility as the slow computations give them.
inline void expectConsistent(const LayerList &list) {
    ASSERT_GT(list.count(), 0);
    EXPECT_EQ(list.at(0)->depth(), 0);
    for (std::int32_t i = 0; i < list.count(); ++i) {
        const LayerBase &layer = *list.at(i);
        EXPECT_EQ(layer.index(), i) << layer.name();
        EXPECT_GE(layer.depth(), 0) << layer.name();
        if (i > 0) {
            const LayerBase &below = *list.at(i - 1);
            EXPECT_LE(layer.depth(), below.depth() + (below.isFolder() ? 1 : 0))
                << layer.name() << " has no folder to sit in";
        }
        EXPECT_EQ(list.isVisibleThrough(i, 0, list.count() - 1), slowShown(list, i))
            << layer.name();
    }
    EXPECT_EQ(list.rowsBuilt(), list.count());
    EXPECT_EQ(list.rows(), slowRows(list));
}

} // namespace morvane::test
