#pragma once

#include "core/paper/layers/layerList.h"
#include "core/paper/paperLimits.h"

#include <gtest/gtest.h>

#include <memory>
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

// One row of a small test stack: "name", type, depth and flags.
struct RowSpec {
    const char *name;
    std::int32_t type = kLayerTypeNormal;
    std::int32_t depth = 0;
    bool clipped = false;
    bool hidden = false;
    bool collapsed = false;
};

inline std::unique_ptr<LayerBase> makeLayer(LayerList &list, const RowSpec &spec) {
    std::unique_ptr<LayerBase> layer;
    switch (spec.type) {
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
    layer->setName(spec.name);
    layer->attrs().depth = spec.depth;
    layer->attrs().clipping = spec.clipped ? 1 : 0;
    layer->attrs().visible = spec.hidden ? 0 : 1;
    layer->setCollapsed(spec.collapsed);
    return layer;
}

// Fills a list with image-less layer objects (enough for every tree operation).
inline void buildStack(LayerList &list, const std::vector<RowSpec> &rows) {
    for (const RowSpec &row : rows) {
        list.addTail(makeLayer(list, row));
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
