// Every operation that changes several layers or masks, run again and again with the k-th
// allocation of block data or image memory failing, for every k: it either succeeds with the
// whole result or reports failure with the paper as it was and no undo data handed out.
#include "core/base/blkImgChannel.h"
#include "core/base/blkPlanes.h"
#include "core/base/paperLimits.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerCache.h"
#include "core/paper/layers/layerPtrList.h"
#include "core/paper/layers/layerQuarterTurn.h"
#include "core/paper/layers/layerRotate.h"
#include "core/paper/masks/maskList.h"
#include "core/paper/paper.h"
#include "core/paper/shapes/areaFill.h"
#include "core/paper/transformParams.h"
#include "platform/allocationFaults.h"
#include "support/layerStackFixture.h"
#include "support/maskFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace morvane {
namespace {

constexpr std::int32_t kW = 72;
constexpr std::int32_t kH = 40;
// One pixel in the 16.16 fixed-point coordinates used for corner points, so 8 * kOne stands for x
// = 8.
constexpr std::int32_t kOne = 0x10000;

// Rows: 0 a painted background, 1 a folder holding 2 (painted, with a border plane), 3 (a
// patch) and 4 (hidden), 5 a painted layer reaching beyond the paper. Mask 0 selects a
// square, mask 1 is a soft ramp.
struct World {
    // Declared before the paper, which keeps its address from construction on; members are
    // destroyed in reverse order, so the limits outlive the paper.
    PaperLimits limits;
    Paper paper{&limits};
    LayerCacheCtx cache;

    World() {
        // EXPECT and not ASSERT, because the fatal assertions of GoogleTest return from the
        // function and cannot be used in a constructor.
        EXPECT_TRUE(paper.setup({kW, kH}, 72));
        LayerList &list = paper.layers();
        // setup() leaves a row of its own, which goes so that the row numbers are those of the
        // recipes below.
        list.removeAt(0);
        // The fixed seed gives every World the same pixels. The sweep depends on this, since it
        // compares snapshots taken from different Worlds.
        std::mt19937 rng(7);
        const test::RowRecipe rows[] = {
            {.name = "bg", .opaque = true},
            {.name = "folder", .type = kLayerTypeFolder},
            {.name = "bordered", .depth = 1, .border = 90},
            {.name = "patch", .depth = 1, .paint = test::Paint::Patches},
            {.name = "hidden", .depth = 1, .hidden = true, .paint = test::Paint::Uniform},
            {.name = "wide", .rect = {-20, 6, 110, 24}, .paint = test::Paint::Patches},
        };
        test::buildPaintedStack(list, {std::begin(rows), std::end(rows)}, rng);
        // Mask 0 already exists after setup and is replaced; only mask 1 is added. Every third
        // diagonal in the rectangle is 0, so the selection has many edges and is not solid.
        paper.masks().replaceAt(
            0,
            test::makeMask(paper.masks(), {10, 6, 40, 30},
                           [](auto x, auto y) { return (x + y) % 3 ? 255 : 0; }),
            nullptr);
        paper.masks().addMask(1, nullptr);
        // The ramp ends at 71 * 3 = 213, so no value wraps round in the byte.
        paper.masks().replaceAt(1,
                                test::makeMask(
                                    paper.masks(), {0, 0, kW, kH},
                                    [](auto x, auto) { return static_cast<std::uint8_t>(x * 3); },
                                    "マスク 1"),
                                nullptr);
        EXPECT_EQ(paper.masks().count(), 2);
    }
};

// What an operation hands out for undo.
struct Handed {
    // made is a result and not undo data: it holds a new layer that an operation returns to its
    // caller, which is why snapshotOf() takes it separately.
    std::unique_ptr<LayerBase> layer, layer2, made;
    std::unique_ptr<LayerPtrList> layers;
    LayerPtrList list;
    std::unique_ptr<Mask> mask;
    std::unique_ptr<OwnedMaskList> masks;
    FillUndoData fill;

    // A member added to this struct has to be tested here as well, or the sweep will not notice
    // when a failed operation fills it.
    bool empty() const {
        return !layer && !layer2 && !made && !layers && list.count() == 0 && !mask && !masks &&
               !fill.planes && !fill.border;
    }
};

// Every plane of a block image, row by row.
void appendPlanes(std::vector<std::uint32_t> &out, const BlkPlanes *planes) {
    if (planes == nullptr) {
        // Marks an absent image, as 0xFFFFFFFE below marks an absent plane, so that neither is
        // mistaken for an empty one or for a pixel.
        out.push_back(0xFFFFFFFF);
        return;
    }
    const Box r = planes->box();
    out.insert(out.end(), {static_cast<std::uint32_t>(planes->planeCount),
                           static_cast<std::uint32_t>(r.x), static_cast<std::uint32_t>(r.y),
                           static_cast<std::uint32_t>(r.w), static_cast<std::uint32_t>(r.h)});
    std::vector<std::uint8_t> row(static_cast<std::size_t>(r.w));
    for (std::int32_t i = 0; i < planes->planeCount; ++i) {
        const BlkImgChannel *plane = planes->plane(i);
        if (plane == nullptr) {
            out.push_back(0xFFFFFFFE);
            continue;
        }
        for (std::int32_t y = r.y; y < r.y + r.h; ++y) {
            plane->readRow({r.x, y}, r.w, row.data(), static_cast<std::uint32_t>(r.w));
            // Each byte becomes an entry of its own, so the index that difference() reports leads
            // to a single pixel.
            out.insert(out.end(), row.begin(), row.end());
        }
    }
}

void appendLayer(std::vector<std::uint32_t> &out, std::string &names, const LayerBase &layer) {
    // The separator keeps "a", "bc" apart from "ab", "c", which would otherwise join to the same
    // string.
    names += layer.name() + "|";
    const Box r = layer.rect();
    // Negative coordinates wrap in the cast, -20 to 4294967276, but different values stay
    // different, which is enough for a comparison.
    out.insert(out.end(),
               {static_cast<std::uint32_t>(layer.type()), static_cast<std::uint32_t>(layer.depth()),
                static_cast<std::uint32_t>(layer.visible()), static_cast<std::uint32_t>(r.x),
                static_cast<std::uint32_t>(r.y), static_cast<std::uint32_t>(r.w),
                static_cast<std::uint32_t>(r.h), layer.attrs().opacity,
                static_cast<std::uint32_t>(layer.attrs().blendMode)});
    appendPlanes(out, layer.image());
    appendPlanes(out, layer.extraPlanes());
}

// The paper plane by plane: every layer's fields and planes, every mask's planes.
struct Snapshot {
    // Holds copies only and no pointers into the paper, so a snapshot can be kept after its World
    // is gone.
    std::string names;
    std::vector<std::uint32_t> values;
};

// Where two snapshots part, for the failure message; empty when they are equal.
std::string difference(const Snapshot &a, const Snapshot &b) {
    // Names come first because they give the most readable message. The sizes must be known to be
    // equal before the loop, which indexes both vectors by the length of the first.
    if (a.names != b.names)
        return "rows or masks: " + a.names + " against " + b.names;
    if (a.values.size() != b.values.size())
        return "sizes " + std::to_string(a.values.size()) + " and " +
               std::to_string(b.values.size());
    for (std::size_t i = 0; i < a.values.size(); ++i)
        if (a.values[i] != b.values[i])
            return "value " + std::to_string(i) + ": " + std::to_string(a.values[i]) + " and " +
                   std::to_string(b.values[i]);
    return {};
}

// Pass null for made to record the paper alone, as is done for the state before an operation and
// after a failed one.
Snapshot snapshotOf(const Paper &paper, const LayerBase *made) {
    Snapshot s;
    const LayerList &list = paper.layers();
    s.values.push_back(static_cast<std::uint32_t>(list.count()));
    s.values.push_back(static_cast<std::uint32_t>(paper.size().w));
    s.values.push_back(static_cast<std::uint32_t>(paper.size().h));
    for (std::int32_t i = 0; i < list.count(); ++i)
        appendLayer(s.values, s.names, *list.at(i));
    const MaskList &masks = paper.masks();
    s.values.push_back(static_cast<std::uint32_t>(masks.count()));
    for (std::int32_t i = 0; i < masks.count(); ++i) {
        const Mask &m = *masks.at(i);
        s.names += m.name() + "|";
        // The single 0 here against the leading 1 below tells a mask without an image from one
        // with an image.
        if (!m.hasImage()) {
            s.values.push_back(0);
            continue;
        }
        const BlkImgChannel &plane = *m.plane();
        const Box r = m.rect();
        s.values.insert(s.values.end(),
                        {1u, static_cast<std::uint32_t>(r.x), static_cast<std::uint32_t>(r.y),
                         static_cast<std::uint32_t>(r.w), static_cast<std::uint32_t>(r.h)});
        std::vector<std::uint8_t> row(static_cast<std::size_t>(r.w));
        for (std::int32_t y = r.y; y < r.y + r.h; ++y) {
            plane.readRow({r.x, y}, r.w, row.data(), static_cast<std::uint32_t>(r.w));
            s.values.insert(s.values.end(), row.begin(), row.end());
        }
    }
    // Comes last and adds nothing when null, so the entries for the paper itself keep their
    // places.
    if (made != nullptr)
        appendLayer(s.values, s.names, *made);
    return s;
}

// A transform body and its geometry: the source rectangle turned by a quarter of a right
// angle and moved, in the matrix form or by its corners.
struct Turn {
    TransformParams params;
    Point corners[4];
    double matrix[6];
    // Null in the corner form, although matrix is filled in either case. The pointer leads into
    // this object, so the Turn has to live until the operation returns.
    const double *m() const { return params.matrixForm ? matrix : nullptr; }
};

// A mask of -1 means that none takes part. Corners and matrix describe the same movement, so a
// case can choose either form without changing the geometry.
Turn turn(bool matrixForm, std::int16_t mask, std::uint8_t keepRest) {
    Turn t;
    t.params.srcRect = {8, 4, 50, 30};
    t.params.matrixForm = matrixForm;
    t.params.keepRest = keepRest;
    t.params.maskIndex = mask;
    t.params.margin = 2;
    t.params.interpolation = 2;
    const double c = 0.9238795, s = 0.3826834;
    // Two rows of three: x' = m[0]x + m[1]y + m[2] and y' = m[3]x + m[4]y + m[5]. The corner (8,
    // 4) goes to 7.391 - 1.531 + 12 = 17.860 and 3.061 + 3.696 - 4 = 2.757.
    const double m[6] = {c, -s, 12.0, s, c, -4.0};
    std::copy(m, m + 6, t.matrix);
    // The corners of srcRect, starting at the top left and going round by the top right; the far
    // edges are 8 + 50 = 58 and 4 + 30 = 34.
    const double xs[4] = {8, 58, 58, 8}, ys[4] = {4, 4, 34, 34};
    for (int i = 0; i < 4; ++i)
        t.corners[i] = {static_cast<std::int32_t>((m[0] * xs[i] + m[1] * ys[i] + m[2]) * kOne),
                        static_cast<std::int32_t>((m[3] * xs[i] + m[4] * ys[i] + m[5]) * kOne)};
    return t;
}

using Operation = std::function<bool(World &, Handed &)>;

struct Case {
    // Also the source of the test name, so it must be unique within its table and keep to letters,
    // digits, spaces and apostrophes, the characters caseName() can turn into a valid name.
    const char *what;
    Operation run;
    // The same operation without the layer cache: where a cache that cannot take the layer
    // makes the operation read the layer itself, that result is whole as well.
    Operation withoutCache = nullptr;
};

// GoogleTest finds this by argument lookup when it prints a parameter; without it the raw bytes of
// the struct would be shown.
void PrintTo(const Case &c, std::ostream *os) {
    *os << c.what;
}

// Runs the operation with the k-th allocation failing for k = 1, 2, ... until it no longer
// reaches the k-th allocation, in both forms of failure.
void sweep(const Case &c) {
    SCOPED_TRACE(c.what);
    Snapshot whole, before, uncached;
    {
        // This run without a fault supplies both references: before for failed runs and whole for
        // successful ones.
        World w;
        before = snapshotOf(w.paper, nullptr);
        Handed h;
        ASSERT_TRUE(c.run(w, h)) << "the operation must succeed with memory to spare";
        whole = snapshotOf(w.paper, h.made.get());
    }
    if (c.withoutCache) {
        World w;
        Handed h;
        ASSERT_TRUE(c.withoutCache(w, h));
        uncached = snapshotOf(w.paper, h.made.get());
    }
    for (const auto form : {AllocationFaults::Form::ReturnNull, AllocationFaults::Form::Throw}) {
        // There is no upper bound on k: the loop ends with the first run in which the fault does
        // not fire. An operation with three counted allocations runs four times in each form, and
        // the fourth result is checked too before the break.
        for (std::uint64_t k = 1;; ++k) {
            SCOPED_TRACE(testing::Message()
                         << "allocation " << k << " failing by "
                         << (form == AllocationFaults::Form::Throw ? "throwing" : "null"));
            // Built before the fault is set, so only allocations of the operation itself are
            // counted.
            World w;
            Handed h;
            bool ok = false;
            bool fired = false;
            {
                ScopedAllocationFault fault(k, form);
                std::string thrown;
                try {
                    ok = c.run(w, h);
                } catch (const std::exception &e) {
                    thrown = e.what();
                } catch (...) {
                    thrown = "?";
                }
                // Copied before the scope closes, so that the snapshots taken below have no
                // bearing on it.
                fired = AllocationFaults::fired();
                ASSERT_EQ(thrown, "") << "an exception left the operation";
            }
            // Success is allowed even when the fault fired, since an operation may find a way
            // round it, but then nothing of the result may be lacking.
            if (ok) {
                const Snapshot after = snapshotOf(w.paper, h.made.get());
                // With a second reference a result may match either one. If it matches neither,
                // the message shows how it differs from the run with the cache.
                if (!c.withoutCache || difference(after, uncached) != "") {
                    ASSERT_EQ(difference(after, whole), "") << "success must give the whole result";
                }
            } else {
                // A failure without a fired fault has another cause, and the later checks would
                // say nothing about allocation.
                ASSERT_TRUE(fired) << "failed although no allocation failed";
                ASSERT_EQ(difference(snapshotOf(w.paper, nullptr), before), "")
                    << "a failure must leave the paper as it was";
                ASSERT_TRUE(h.empty()) << "a failure hands out no undo data";
            }
            if (!fired)
                break;
        }
    }
}

FillParams fill(std::uint16_t layer, std::uint16_t flags) {
    FillParams p;
    p.layerIndex = layer;
    p.maskIndex = 0;
    p.flags = flags;
    p.colour = 0xFF2040C0;
    return p;
}

const Case kTransforms[] = {
    {"transform of a layer",
     [](World &w, Handed &h) {
         // The matrix form without a mask, on the bordered row, so the border plane has to be
         // carried along with the image.
         const Turn t = turn(true, -1, 0);
         Box rect;
         return w.paper.transformLayer(w.cache, 2, -1, t.params, t.corners, t.m(), rect, &h.layer);
     }},
    {"transform by corners keeping the rest",
     [](World &w, Handed &h) {
         const Turn t = turn(false, -1, 1);
         Box rect;
         return w.paper.transformLayer(w.cache, 5, -1, t.params, t.corners, t.m(), rect, &h.layer);
     }},
    {"transform of a folder",
     [](World &w, Handed &h) {
         // The result is compared with the exact number, so any other return, a partial count
         // included, is taken as a failure and must have left the paper unchanged.
         const Turn t = turn(true, -1, 0);
         Box rect;
         return w.paper.transformFolder(w.cache, 2, 3, t.params, t.corners, t.m(), rect,
                                        &h.layers) == 2;
     }},
    {"transform of a layer and its mask",
     [](World &w, Handed &h) {
         // Two things change and both are handed out, so a fault while the second is made has to
         // undo the first as well.
         const Turn t = turn(true, 0, 0);
         Box rect;
         return w.paper.transformLayerWithMask(w.cache, 2, 0, t.params, t.corners, t.m(), rect,
                                               &h.layer, &h.mask);
     }},
    {"transform of a folder under a mask",
     [](World &w, Handed &h) {
         const Turn t = turn(false, 0, 1);
         Box rect;
         return w.paper.transformFolderWithMask(w.cache, 2, 3, t.params, t.corners, t.m(), rect,
                                                &h.layers, &h.mask) == 2;
     }},
    {"free rotation",
     [](World &w, Handed &h) {
         Box changed;
         return rotateLayer(w.paper.layers(), 2, 30.0f, changed, &w.cache, &h.layer);
     },
     [](World &w, Handed &h) {
         // The same row and angle as above with a null cache; its result is the second one the
         // sweep accepts.
         Box changed;
         return rotateLayer(w.paper.layers(), 2, 30.0f, changed, nullptr, &h.layer);
     }},
    {"free rotation without a cache",
     [](World &w, Handed &h) {
         Box changed;
         return rotateLayer(w.paper.layers(), 5, -75.0f, changed, nullptr, &h.layer);
     }},
    {"quarter turn",
     [](World &w, Handed &h) {
         // The argument after the row counts quarter turns, 1 here and 2 in the next case. A cache
         // is passed, but no second reference is given, so only one result counts as whole.
         Box changed;
         return quarterTurnLayer(w.paper.layers(), 2, 1, &w.cache, changed, &h.layer);
     }},
    {"half turn of a layer beyond the paper",
     [](World &w, Handed &h) {
         Box changed;
         return quarterTurnLayer(w.paper.layers(), 5, 2, &w.cache, changed, &h.layer);
     }},
};

const Case kMerges[] = {
    {"merge all on the union of the contents",
     [](World &w, Handed &h) {
         // Six is the number of rows World builds, with the folder and the hidden layer included;
         // the other two forms of mergeAll() expect it as well.
         return w.paper.layers().mergeAll(2, &h.list, *w.paper.composite()) == 6;
     }},
    {"merge all onto the paper",
     [](World &w, Handed &h) {
         return w.paper.layers().mergeAll(0, &h.list, *w.paper.composite()) == 6;
     }},
    {"merge all keeping transparency",
     [](World &w, Handed &h) {
         return w.paper.layers().mergeAll(1, &h.list, *w.paper.composite()) == 6;
     }},
    {"flatten a folder",
     [](World &w, Handed &h) {
         // The flattened layer arrives as the return value, and keeping it in made brings it into
         // the snapshot. A null return leaves h empty, as a failure must.
         h.made = w.paper.layers().flattenFolder(1, nullptr, nullptr);
         return h.made != nullptr;
     }},
    {"merge down",
     [](World &w, Handed &h) {
         // Two rows go into one, so there are two layers to hand out, and a failure must leave
         // both pointers null.
         return w.paper.layers().mergeDown(3, 2, 0, &h.layer, &h.layer2) == 2;
     }},
};

const Case kCanvas[] = {
    {"crop every layer to the paper",
     [](World &w, Handed &h) { return w.paper.layers().cropAllLayersToPaper(&h.list) == 1; }},
    {"resize the canvas",
     [](World &w, Handed &h) {
         return w.paper.resizeCanvas({100, 60}, {5, -3}, &h.layers, &h.masks, nullptr);
     }},
    {"change the resolution",
     [](World &w, Handed &h) {
         // From 72 by 40 the factors are 0.694 and 0.7, slightly different on the two axes. Every
         // layer and mask is concerned, so a late fault has much to take back.
         return w.paper.changeResolution({50, 28}, &h.layers, &h.masks, nullptr, &w.cache);
     }},
    {"scale a layer",
     [](World &w, Handed &h) {
         Box dirty;
         return w.paper.layers().scaleLayer(2, {kW, kH}, {50, 30}, dirty, &w.cache, &h.layer);
     }},
};

const Case kFills[] = {
    {"fill an ellipse",
     [](World &w, Handed &h) {
         // Opposite corners of the ellipse's box in fixed point, (5, 6) and (60, 35), which lie
         // within the 72 by 40 paper.
         const Point corners[2] = {{5 * kOne, 6 * kOne}, {60 * kOne, 35 * kOne}};
         Box changed;
         return w.paper.fillShape(1, fill(2, 0), corners, 2, nullptr, w.cache, changed, &h.fill) ==
                1;
     }},
    {"fill under the selection",
     [](World &w, Handed &h) {
         Box changed;
         return w.paper.fillLayerArea(fill(2, 0), false, nullptr, w.cache, changed, &h.fill) == 1;
     }},
    {"erase the whole layer",
     [](World &w, Handed &h) {
         // fill() names mask 0 in every case, hence the flag here. Row 5 reaches beyond the paper,
         // so the erased area does too.
         Box changed;
         return w.paper.fillLayerArea(fill(5, FillParams::kIgnoreSelection), true, nullptr, w.cache,
                                      changed, &h.fill) == 1;
     }},
};

const Case kMasks[] = {
    {"select a layer's area",
     [](World &w, Handed &h) {
         Box rect;
         return w.paper.selectLayerArea(5, 0, &h.mask, rect);
     }},
    {"deselect",
     [](World &w, Handed &h) {
         Box rect;
         return w.paper.clearMask(0, &h.mask, rect);
     }},
    {"invert a mask",
     [](World &w, Handed &) {
         // Inverting hands out nothing, so the snapshot alone shows whether a failed run left the
         // mask as it was.
         Box rect;
         return w.paper.invertMask(1, rect);
     }},
    {"mask from a layer's opacity",
     [](World &w, Handed &h) {
         Box rect;
         // Here 0 is the successful result, so the return value must be compared and not simply
         // converted to bool.
         return w.paper.maskFromLayerOpacity(0, 2, *w.paper.layers().at(3), &h.mask, rect) == 0;
     }},
    {"split a layer by a mask",
     [](World &w, Handed &h) { return w.paper.splitLayerByMask(2, 0, &h.layer, false) == 3; }},
    {"new layer from a mask",
     [](World &w, Handed &) { return w.paper.newLayerFromMask(5, 1, true) == 6; }},
    {"move a mask to a layer",
     [](World &w, Handed &h) {
         return w.paper.moveMaskToLayer(3, 0, 200, 0xFF00FF00, 0, &h.mask) == 4;
     }},
};

// Adds nothing to the fixture; it gives the five tables below one common test body, with each case
// run as a test of its own.
class AllocationSweep : public testing::TestWithParam<Case> {};

TEST_P(AllocationSweep, EveryFailureIsWholeOrNothing) {
    sweep(GetParam());
}

// GoogleTest accepts only letters, digits and underscores in a name. Spaces and apostrophes are
// dropped and the next letter is raised, so "select a layer's area" becomes SelectALayerSArea.
std::string caseName(const testing::TestParamInfo<Case> &info) {
    std::string name;
    bool upper = true;
    for (const char *p = info.param.what; *p; ++p) {
        if (*p == ' ' || *p == '\'') {
            upper = true;
            continue;
        }
        name += upper ? static_cast<char>(std::toupper(*p)) : *p;
        upper = false;
    }
    return name;
}

// The first argument becomes a prefix of the test names, so the names need to be unique only
// within one table.
INSTANTIATE_TEST_SUITE_P(Transforms, AllocationSweep, testing::ValuesIn(kTransforms), caseName);
INSTANTIATE_TEST_SUITE_P(Merges, AllocationSweep, testing::ValuesIn(kMerges), caseName);
INSTANTIATE_TEST_SUITE_P(Canvas, AllocationSweep, testing::ValuesIn(kCanvas), caseName);
INSTANTIATE_TEST_SUITE_P(Fills, AllocationSweep, testing::ValuesIn(kFills), caseName);
INSTANTIATE_TEST_SUITE_P(Masks, AllocationSweep, testing::ValuesIn(kMasks), caseName);

} // namespace
} // namespace morvane
