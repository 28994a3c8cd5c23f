// Random runs of the paper, selection, fill and filter commands over a small paper: undoing
// every command gives the first paper back value for value, redoing them the last one.
#include "core/cmd/paperCommands.h"
#include "paperCommandFixture.h"

#include <functional>
#include <random>

#include <gtest/gtest.h>

namespace morvane::test {
namespace {

// Makes random commands that follow the paper as it changes: layer and mask numbers are drawn from
// the counts at that moment, so layers added by earlier commands can be picked too. A command may
// still be refused, which the test allows for by counting the accepted ones.
class PaperCommandProperty : public PaperCommandTest {
protected:
    // Both ends are included and low must not exceed high, so layer() and mask() need at least one
    // entry to choose from.
    std::int32_t pick(std::int32_t low, std::int32_t high) {
        return std::uniform_int_distribution<std::int32_t>(low, high)(rng);
    }
    std::uint16_t layer() { return static_cast<std::uint16_t>(pick(0, layers() - 1)); }
    std::uint16_t mask() {
        return static_cast<std::uint16_t>(pick(0, mgr.paper().masks().count() - 1));
    }
    std::int32_t layers() { return mgr.paper().layers().count(); }
    std::uint8_t mode() { return static_cast<std::uint8_t>(pick(1, 5)); }
    // The ranges reach 4 pixels or more beyond the first 48 x 40 paper, so shapes also cross its
    // edges. Only x gets a fraction: 10 pixels plus 32768 is 688128, or 10.5.
    Point point() { return {fx(pick(-4, 52)) + pick(0, 0xFFFF), fx(pick(-4, 44))}; }

    // Writes the head these commands share: layer at 0, mask at 2, mode at 4. Callers chain their
    // own fields after it and may overwrite the mode.
    Packet selection(std::uint8_t code, std::size_t size) {
        return Packet(kGroupSelection, code, size).u16(0, layer()).u16(2, mask()).u8(4, mode());
    }
    // The colour always has its top byte at FF. The last shared field ends at byte 18, so size
    // must be at least that.
    Packet fill(std::uint8_t code, std::size_t size) {
        return Packet(kGroupFill, code, size)
            .u16(0, layer())
            .u16(4, static_cast<std::uint16_t>(pick(0, 1) ? 0x20 : 0))
            .u32(6, 0xFF000000u | static_cast<std::uint32_t>(pick(0, 0xFFFFFF)))
            .u32(14, static_cast<std::uint32_t>(pick(100, 1000)));
    }

    Packet next() {
        // Just the chosen maker runs, so the others draw no random numbers. The choice is even
        // over makers, not codes: two codes in one maker share its chance.
        const std::vector<std::function<Packet()>> makers = {
            [&] { return Packet(kGroupPaper, 6, 14).u32(2, std::uint32_t(pick(0, 0xFFFFFF))); },
            [&] { return Packet(kGroupPaper, 7, 14).u16(0, std::uint16_t(pick(0, 600))); },
            [&] { return Packet(kGroupPaper, 11, 14); },
            [&] { return Packet(kGroupPaper, 15, 14); },
            [&] {
                Packet p(kGroupPaper, 16, 18);
                const auto n = std::uint16_t(layers());
                // Extra data holds one byte per layer, padded to a multiple of four: 3 layers give
                // 4 bytes, 5 give 8. The body carries both the real count and the padded one, and
                // resize leaves the padding zero.
                p.u16(6, n).u16(8, std::uint16_t((n + 3) & ~3));
                p.extra.resize((n + 3) & ~3);
                for (std::size_t i = 0; i < n; ++i)
                    p.extra[i] = std::uint8_t(pick(0, 1));
                return p;
            },
            [&] {
                // Sizes fall on both sides of the first 48 x 40, so the paper can be asked to grow
                // or shrink.
                return Packet(kGroupPaper, 8, 26)
                    .u16(0, std::uint16_t(pick(0, 9)))
                    .i32(10, pick(30, 60))
                    .i32(14, pick(30, 50));
            },
            [&] {
                // The origin is zero or negative, down to -6, and the size stays within 48 x 40.
                return Packet(kGroupPaper, 10, 26)
                    .i32(2, -pick(0, 6))
                    .i32(6, -pick(0, 6))
                    .i32(10, pick(20, 48))
                    .i32(14, pick(20, 40));
            },
            [&] { return Packet(kGroupPaper, 9, 26).i32(10, pick(24, 64)).i32(14, pick(20, 50)); },
            [&] {
                return Packet(kGroupPaper, 22, 14)
                    .u16(0, std::uint16_t(pick(2, 5)))
                    .u16(2, layer())
                    .u16(4, mask());
            },
            [&] {
                return Packet(kGroupPaper, 23, 14)
                    .u16(2, layer())
                    .u16(4, mask())
                    .u8(7, 255)
                    .u32(10, 0x203040);
            },
            [&] { return selection(0, 6); },
            [&] { return selection(1, 6); },
            [&] { return selection(2, 6); },
            [&] { return selection(3, 6); },
            [&] { return selection(4, 18).u16(6, mask()).u16(8, mask()); },
            [&] {
                // Replaces the mode that selection() has just written; here the range starts at 2,
                // not 1.
                return selection(5, 18)
                    .u8(4, std::uint8_t(pick(2, 5)))
                    .u16(6, mask())
                    .u16(8, mask());
            },
            [&] { return selection(6, 18).u16(6, mask()).u16(8, mask()); },
            [&] { return selection(7, 18).i32(6, pick(-5, 5)).i32(10, pick(-5, 5)); },
            [&] { return selection(9, 6); },
            [&] { return selection(10, 6); },
            [&] {
                return selection(11, 18)
                    .u16(6, std::uint16_t(pick(1, 3)))
                    .u16(8, std::uint16_t(pick(0, 3)))
                    .u8(10, std::uint8_t(pick(0, 1)));
            },
            [&] { return selection(12, 6); },
            [&] { return selection(13, 6); },
            [&] {
                // Each point is drawn once and then split over two fields; calling point() per
                // field would mix coordinates of different points.
                const Point a = point(), b = point();
                return selection(std::uint8_t(pick(16, 17)), 22)
                    .u8(5, std::uint8_t(pick(0, 1)))
                    .i32(6, a.x)
                    .i32(10, a.y)
                    .i32(14, b.x)
                    .i32(18, b.y);
            },
            [&] {
                // The 4 at offset 6 has to match the number of points below. points() returns a
                // reference to the local p, so the return copies the packet out.
                Packet p = selection(18, 10).i32(6, 4);
                return p.points({point(), point(), point(), point()});
            },
            [&] {
                const Point a = point();
                return selection(std::uint8_t(pick(20, 21)), 26)
                    .u8(6, std::uint8_t(pick(0, 1)))
                    .u16(8, std::uint16_t(pick(0, 80)))
                    .i32(14, a.x)
                    .i32(18, a.y);
            },
            [&] {
                const Point a = point(), b = point();
                return fill(std::uint8_t(pick(0, 1)), 38)
                    .i32(22, a.x)
                    .i32(26, a.y)
                    .i32(30, b.x)
                    .i32(34, b.y);
            },
            [&] {
                // The count of 3 fills the last four bytes of the 26-byte body and matches the
                // three points.
                Packet p = fill(2, 26).i32(22, 3);
                return p.points({point(), point(), point()});
            },
            [&] {
                const Point a = point();
                return fill(std::uint8_t(pick(0, 1) ? 4 : 8), 42)
                    .u16(24, std::uint16_t(pick(0, 60)))
                    .i32(30, a.x)
                    .i32(34, a.y);
            },
            [&] {
                // Overwrites the 0x20 or 0 that fill() put at offset 4.
                return fill(std::uint8_t(pick(5, 6)), 22).u16(4, std::uint16_t(pick(0, 1) ? 8 : 0));
            },
            [&] {
                // The codes have gaps, so an index is drawn instead; its upper bound of 5 is tied
                // to the table's six entries.
                static const std::uint8_t codes[] = {4, 5, 12, 14, 16, 17};
                const std::uint8_t code = codes[pick(0, 5)];
                Packet p = Packet(kGroupFilter, code, 46).u16(0, layer()).u16(2, mask());
                // This code alone among the six gets extra data: one 32-bit value from 0 to 3. The
                // extra bytes must exist before putI32 writes into them, and the last body field,
                // at 42, holds their length of 4.
                if (code == 14) {
                    p.extra.assign(4, 0);
                    putI32(p.extra.data(), pick(0, 3));
                    p.u32(42, 4);
                }
                return p;
            },
        };
        return makers[std::size_t(pick(0, std::int32_t(makers.size()) - 1))]();
    }

    std::mt19937 rng;
};

TEST_F(PaperCommandProperty, UndoAllGivesTheFirstPaperAndRedoAllTheLast) {
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        // The first seed uses the world the framework set up. Later ones destroy the manager and
        // construct a new one at the same address, so the fixture's reference stays valid while
        // the old paper and undo steps go; SetUp then draws the starting layers again.
        if (seed > 1) {
            TearDown();
            mgr.~CmdMngr();
            new (&mgr) CmdMngr();
            SetUp();
        }
        rng.seed(seed);
        const PaperSnapshot first = PaperSnapshot::of(mgr.paper());
        std::int32_t done = 0;
        for (int i = 0; i < 40; ++i) {
            const Packet p = next();
            // Refused commands are not counted, so the check on undone below also fails if one of
            // them leaves an undo step behind.
            if (run(p))
                ++done;
        }
        // Guards against a run in which nearly everything is refused and the comparisons prove
        // little.
        ASSERT_GT(done, 10);
        const PaperSnapshot last = PaperSnapshot::of(mgr.paper());
        UndoResult result;
        std::int32_t undone = 0;
        // undo returns false once no step is left, which ends the loop. The count must equal the
        // accepted commands, one step for each.
        while (mgr.undo(result))
            ++undone;
        EXPECT_EQ(undone, done);
        EXPECT_TRUE(PaperSnapshot::of(mgr.paper()) == first);
        std::int32_t redone = 0;
        // Only a snapshot, which reads a const paper, lies between the undos and the redos, so no
        // new command disturbs the steps waiting to be redone.
        while (mgr.redo(result))
            ++redone;
        EXPECT_EQ(redone, done);
        EXPECT_TRUE(PaperSnapshot::of(mgr.paper()) == last);
    }
}

} // namespace
} // namespace morvane::test
