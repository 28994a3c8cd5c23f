/*
 * Lets a test write commands byte by byte, run them on a small prepared paper and compare the
 * paper's state before and after. A Packet holds the bytes, and its param() view goes with the
 * live context to the command manager, which holds both the paper and the undo steps. A snapshot
 * flattens the paper into plain lists, so two moments compare with ==. The blend mode table has to
 * be initialised and the world built before the first command runs.
 */
#pragma once

#include "core/base/byteFields.h"
#include "core/blend/blendModeTable.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/stampedContext.h"
#include "core/paper/layers/layerBase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace morvane::test {

// A command with its own body and extra data.
struct Packet {
    std::uint8_t group = 0;
    std::uint8_t code = 0;
    std::vector<std::uint8_t> body;
    std::vector<std::uint8_t> extra;

    // The body starts as zeros at its final size, so a test sets just the fields it cares about.
    Packet(std::uint8_t g, std::uint8_t c, std::size_t size) : group(g), code(c), body(size, 0) {}
    // The setters don't check offsets: at plus the field's width must stay within the size given
    // to the constructor. A later setter overwrites an earlier one.
    Packet &u8(std::size_t at, std::uint8_t v) {
        body[at] = v;
        return *this;
    }
    Packet &u16(std::size_t at, std::uint16_t v) {
        putU16(body.data() + at, v);
        return *this;
    }
    Packet &i32(std::size_t at, std::int32_t v) {
        putI32(body.data() + at, v);
        return *this;
    }
    Packet &u32(std::size_t at, std::uint32_t v) {
        putU32(body.data() + at, v);
        return *this;
    }
    // Points (x, y) of 16.16 coordinates as extra data.
    Packet &points(const std::vector<Point> &pts) {
        // Each point takes 8 bytes, so point 2 has its x at 16 and its y at 20. A point count in
        // the body is left to the caller.
        extra.resize(pts.size() * 8);
        for (std::size_t i = 0; i < pts.size(); ++i) {
            putI32(extra.data() + 8 * i, pts[i].x);
            putI32(extra.data() + 8 * i + 4, pts[i].y);
        }
        return *this;
    }
    // The result borrows this packet's buffers, so the packet must outlive it and keep its vectors
    // unresized. Empty extra data is passed as null, since data() of an empty vector need not be
    // null.
    CmdParam param() const {
        CmdParam c;
        c.group = group;
        c.code = code;
        c.body = body.data();
        c.bodyLength = static_cast<std::int32_t>(body.size());
        c.extra = extra.empty() ? nullptr : extra.data();
        c.extraLength = static_cast<std::int32_t>(extra.size());
        return c;
    }
};

// 3 pixels give 196608. Whole pixels from -32768 to 32767 fit; 32768 would overflow the 32-bit
// result.
inline std::int32_t fx(std::int32_t pixels) {
    return pixels * 65536;
}

// Everything undo must put back, compared value by value: the paper's size, resolution and
// colour, the current layer and masks, every layer's kind, name, attributes, rectangle and
// pixels, every mask's name, rectangle and values.
struct PaperSnapshot {
    std::vector<std::int64_t> values;
    std::vector<std::string> names;
    friend bool operator==(const PaperSnapshot &, const PaperSnapshot &) = default;

    static PaperSnapshot of(const Paper &paper) {
        PaperSnapshot s;
        auto add = [&s](std::int64_t v) { s.values.push_back(v); };
        add(paper.size().w);
        add(paper.size().h);
        add(paper.resolution());
        add(paper.paperColor());
        add(paper.currentLayer());
        add(paper.currentMask());
        add(paper.secondMask());
        const LayerList &layers = paper.layers();
        // Counts go in ahead of the items, so a layer added or lost shows even if it has no
        // pixels.
        add(layers.count());
        for (std::int32_t i = 0; i < layers.count(); ++i) {
            const LayerBase &l = *layers.at(i);
            const LayerAttrs &a = l.attrs();
            s.names.push_back(l.name());
            for (std::int64_t v :
                 {std::int64_t{l.type()}, std::int64_t{a.visible}, std::int64_t{a.alphaProtect},
                  std::int64_t{a.colorProtect}, std::int64_t{a.blendMode}, std::int64_t{a.opacity},
                  std::int64_t{a.clipping}, std::int64_t{a.depth}, std::int64_t{l.rect().x},
                  std::int64_t{l.rect().y}, std::int64_t{l.rect().w}, std::int64_t{l.rect().h},
                  std::int64_t{l.color()}})
                add(v);
            if (l.type() == kLayerTypeFolder)
                continue;
            const Box r = l.rect();
            for (std::int32_t y = r.y; y < r.y + r.h; ++y)
                for (std::int32_t x = r.x; x < r.x + r.w; ++x) {
                    std::uint32_t v = 0;
                    // A pixel that can't be read is stored as -1, which no real one can equal,
                    // because a 32-bit unsigned value widened to 64 bits is never negative.
                    add(l.getPixel({x, y}, v) ? std::int64_t{v} : -1);
                }
        }
        const MaskList &masks = paper.masks();
        add(masks.count());
        for (std::int32_t i = 0; i < masks.count(); ++i) {
            const Mask &m = *masks.at(i);
            s.names.push_back(m.name());
            add(m.hasImage());
            if (!m.hasImage())
                continue;
            const Box r = m.rect();
            for (std::int64_t v : {r.x, r.y, r.w, r.h})
                add(v);
            for (std::int32_t y = r.y; y < r.y + r.h; ++y)
                for (std::int32_t x = r.x; x < r.x + r.w; ++x) {
                    std::uint32_t v = 0;
                    add(m.getPixel({x, y}, v) ? std::int64_t{v} : -1);
                }
        }
        return s;
    }
};

// A recording command manager over a 48 x 40 paper of three layers: a white background, a
// red square and a single-colour layer with a disc-like blob, and the selection.
struct PaperCommandWorld {
    CmdMngr mgr;
    CmdContext live;

    // Fatal failures stop the caller's test through the usual ASSERT_NO_FATAL_FAILURE.
    void build() {
        Paper &paper = mgr.paper();
        ASSERT_TRUE(paper.setup({48, 40}, 72));
        LayerList &layers = paper.layers();
        ASSERT_TRUE(layers.at(0)->fillChannels({0, 0, 48, 40}, 0xFFFFFFFF, 15));
        // Setup has already left one layer at row 0, so the two added here must land at rows 1 and
        // 2.
        ASSERT_EQ(layers.addLayer(0, {0, 0, 48, 40}, 0, 255, kLayerTypeNormal), 1);
        ASSERT_TRUE(layers.at(1)->fillChannels({10, 8, 16, 12}, 0xFFE02010, 15));
        ASSERT_EQ(layers.addLayer(1, {0, 0, 48, 40}, 0, 200, kLayerTypeSingleColor), 2);
        // Covers x 20 to 29 and y 16 to 25, overlapping the red square at x 20 to 25 and y 16 to
        // 19.
        ASSERT_TRUE(layers.at(2)->fillChannels({20, 16, 10, 10}, 0xFF000000, 8));
        layers.renumber();
        paper.setCurrentLayer(1, false);
        // The layers above are drawn straight on the paper, not through command(), so undoing
        // everything ends at this drawn state.
        ASSERT_TRUE(mgr.setup(1, 65536, 500, 500));
        mgr.undoStack().setLimit(500);
        stampAll(live);
    }

    bool run(const Packet &p) { return mgr.command(p.param(), live); }
};

class PaperCommandTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BlendModeTable::init(); }
    // A failed ASSERT inside build() only leaves build(); the wrapper passes the failure on, so
    // the framework skips the test body.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(world.build()); }

    bool run(const Packet &p) { return world.run(p); }

    // Must be declared before the two references below, which bind to its members.
    PaperCommandWorld world;
    CmdMngr &mgr = world.mgr;
    CmdContext &live = world.live;
};

} // namespace morvane::test
