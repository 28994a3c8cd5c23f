/*
 * Sends layer commands to a CmdMngr over a small painted paper and compares snapshots of that
 * paper, so a stray change to a layer, a mask or a current row shows. The body helpers write
 * command bytes at fixed offsets. send() passes them along the manager's command path, which
 * records them and files undo; handle() calls layerCommand directly and returns its result code.
 * The tests then walk undo and redo, or replay the recording on a second manager whose paper was
 * prepared alike, and expect equal snapshots. Seeded random runs close the set.
 */
#include "core/cmd/layerCommands.h"

#include "core/base/byteFields.h"
#include "core/base/channel.h"
#include "core/blend/blendDispatch.h"
#include "core/blend/blendModeTable.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/imageObject.h"
#include "core/cmd/layerLongBodies.h"
#include "core/cmd/layerUndoRecord_p.h"
#include "core/cmd/replayRecording.h"
#include "core/cmd/stampedContext.h"
#include "core/materials/materialItem.h"
#include "core/materials/materialParamRecord.h"
#include "core/materials/toneParams.h"
#include "core/paper/layers/layerDesc.h"
#include "core/paper/masks/maskList.h"
#include "platform/cpuLevel.h"
#include "support/recordingMessageSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace morvane {
namespace {

// Everything of a paper that layer commands and their undo may change, pixels included.
struct LayerSnap {
    std::int32_t type;
    std::string name;
    LayerAttrs attrs;
    Box rect;
    std::uint32_t color;
    bool texture, extraPlanes, folder;
    // Pixels of the layer's own rectangle, row by row from the top. The rectangle is compared too,
    // so a layer moved with its pixels unchanged still differs.
    std::vector<std::uint32_t> pixels;
    // The defaulted comparison covers all members, so a field added here takes part in each undo
    // check without further code.
    bool operator==(const LayerSnap &) const = default;
};
struct MaskSnap {
    std::string name;
    Box rect;
    std::vector<std::uint32_t> pixels;
    bool operator==(const MaskSnap &) const = default;
};
struct PaperSnap {
    std::vector<LayerSnap> layers;
    std::int32_t current;
    std::vector<MaskSnap> masks;
    std::int32_t currentMask;
    bool operator==(const PaperSnap &) const = default;
};

template <class Image> std::vector<std::uint32_t> pixelsOf(const Image &image, const Box &r) {
    std::vector<std::uint32_t> out;
    for (std::int32_t y = r.y; y < r.y + r.h; ++y) {
        for (std::int32_t x = r.x; x < r.x + r.w; ++x) {
            // A point the image cannot give is stored as 0xDEADBEEF, which keeps "no pixel here"
            // apart from a transparent pixel of value 0.
            std::uint32_t p = 0;
            out.push_back(image.getPixel({x, y}, p) ? p : 0xDEADBEEF);
        }
    }
    return out;
}

// Copies everything by value, so a snapshot stays valid after the command deletes or replaces the
// layers it was taken from.
PaperSnap snapshot(const Paper &paper) {
    PaperSnap s{{}, paper.currentLayer(), {}, paper.currentMask()};
    const LayerList &list = paper.layers();
    for (std::int32_t i = 0; i < list.count(); ++i) {
        const LayerBase &l = *list.at(i);
        s.layers.push_back({l.type(), l.name(), l.attrs(), l.rect(), l.color(), l.hasTexture(),
                            l.hasExtraPlanes(), l.isFolder(), pixelsOf(l, l.rect())});
    }
    for (std::int32_t i = 0; i < paper.masks().count(); ++i) {
        const Mask &m = *paper.masks().at(i);
        MaskInfo info;
        m.getInfo(info);
        s.masks.push_back({*info.name, info.rect, pixelsOf(m, info.rect)});
    }
    return s;
}

// The two rows of the short commands. The casts keep the low 16 bits, so -1 travels as 0xFFFF.
std::vector<std::uint8_t> shortBody(std::int32_t a, std::int32_t b = 0) {
    std::vector<std::uint8_t> body(4);
    putU16(body.data(), static_cast<std::uint16_t>(a));
    putU16(body.data() + 2, static_cast<std::uint16_t>(b));
    return body;
}

// Two 16-bit rows at 0 and 2, two 32-bit values at 4 and 8 and three flag bytes from 12; the rest
// stays zero. The resample command reads 32-bit sizes at 12 and 16 instead, so its callers write
// over the flag bytes.
std::vector<std::uint8_t> longBody(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                                   std::uint8_t e = 0, std::uint8_t f = 0, std::uint8_t g = 0) {
    std::vector<std::uint8_t> body(20);
    putU16(body.data(), static_cast<std::uint16_t>(a));
    putU16(body.data() + 2, static_cast<std::uint16_t>(b));
    putU32(body.data() + 4, static_cast<std::uint32_t>(c));
    putU32(body.data() + 8, static_cast<std::uint32_t>(d));
    body[12] = e;
    body[13] = f;
    body[14] = g;
    return body;
}

// The new layer goes directly above row `above`, so 2 makes row 3. An empty rectangle is given for
// folders, which then cover the whole paper.
std::vector<std::uint8_t> newLayerBody(std::int32_t above, const Box &rect, std::uint8_t opacity,
                                       std::uint32_t flags, std::uint16_t depth = 0) {
    LayerDesc desc;
    desc.index = static_cast<std::uint16_t>(above);
    desc.rect = rect;
    desc.opacity = opacity;
    desc.flags = flags;
    desc.depth = depth;
    std::vector<std::uint8_t> body(LayerDesc::kSize);
    desc.write(body.data());
    return body;
}

// The name is not part of these bytes; it goes with the command as CmdParam::name. The depth is,
// so a caller that wants the layer to stay at its level has to pass the layer's own depth.
std::vector<std::uint8_t> attributesBody(std::int32_t index, const LayerAttrs &attrs) {
    std::vector<std::uint8_t> body(42, 0);
    putU16(body.data(), static_cast<std::uint16_t>(index));
    LayerAttrBody a;
    a.blendMode = static_cast<std::uint8_t>(attrs.blendMode);
    a.opacity = attrs.opacity;
    a.depth = static_cast<std::uint16_t>(attrs.depth);
    // The border flag is set for every body, so borderValue is stated even where it is 0.
    a.flags = (attrs.visible ? LayerAttrBody::kVisible : 0) |
              (attrs.clipping ? LayerAttrBody::kClipping : 0) | LayerAttrBody::kHasBorderValue;
    a.borderValue = attrs.borderValue;
    a.write(body.data());
    return body;
}

// A transform body; the corners map the source rectangle moved by (dx, dy).
std::vector<std::uint8_t> transformBody(bool matrix, std::int32_t row, std::int32_t mask,
                                        const Box &src, std::int32_t dx, std::int32_t dy) {
    // The matrix form has 122 bytes, the form with corners alone 138. Each transform code takes
    // just one of them; BodiesOfTheWrongLengthChangeNothing sends the other one on purpose.
    std::vector<std::uint8_t> body(matrix ? 122 : 138, 0);
    putU16(body.data(), static_cast<std::uint16_t>(row));
    putU16(body.data() + 2, static_cast<std::uint16_t>(mask));
    putU32(body.data() + 6, 2);
    putU32(body.data() + 10, static_cast<std::uint32_t>(src.x));
    putU32(body.data() + 14, static_cast<std::uint32_t>(src.y));
    putU32(body.data() + 18, static_cast<std::uint32_t>(src.w));
    putU32(body.data() + 22, static_cast<std::uint32_t>(src.h));
    // Corners run from the top left by the top right and bottom right to the bottom left. A
    // changed order would turn or mirror the image instead of moving it.
    const std::int32_t xs[4] = {src.x, src.x + src.w, src.x + src.w, src.x};
    const std::int32_t ys[4] = {src.y, src.y, src.y + src.h, src.y + src.h};
    for (int i = 0; i < 4; ++i) {
        // Corner coordinates are 16.16 fixed point: x 4 moved by 3 is stored as 7 << 16, 0x70000.
        putU32(body.data() + 26 + 8 * i, static_cast<std::uint32_t>((xs[i] + dx) << 16));
        putU32(body.data() + 30 + 8 * i, static_cast<std::uint32_t>((ys[i] + dy) << 16));
    }
    if (matrix) {
        // Two rows of three: x' = x + dx and y' = y + dy, the same move that the corners state.
        const double m[6] = {1, 0, double(dx), 0, 1, double(dy)};
        for (int i = 0; i < 6; ++i) {
            // A double is stored as its 64 bits in two words, the low one first.
            const auto bits = std::bit_cast<std::uint64_t>(m[i]);
            putU32(body.data() + 58 + 8 * i, static_cast<std::uint32_t>(bits));
            putU32(body.data() + 62 + 8 * i, static_cast<std::uint32_t>(bits >> 32));
        }
    }
    return body;
}

// A layer-from-image body of layout 2 without parts: a 32-bit bitmap of w x h pixels whose
// rows (bottom up) are the extra data, pasted above row.
struct ImageCommand {
    // The head and the info header; the pixel rows go separately as the command's extra data.
    std::vector<std::uint8_t> body;
    std::vector<std::uint8_t> bits;
};
ImageCommand imageCommand(std::int32_t row, std::int32_t w, std::int32_t h, std::uint32_t pixel) {
    ImageCommand c;
    // Zero filling also sets both part lengths, at 34 and 36, to 0, so the info header follows the
    // head at 44.
    c.body.assign(44 + 40, 0);
    std::uint8_t *b = c.body.data();
    putU32(b, static_cast<std::uint32_t>(w));
    putU32(b + 4, static_cast<std::uint32_t>(h));
    putU32(b + 8, static_cast<std::uint32_t>(w));
    putU32(b + 12, static_cast<std::uint32_t>(h));
    putU16(b + 16, 72);
    b[18] = 2;
    putU32(b + 20, 40);
    // Rows of 32-bit pixels need no padding: a 4 x 4 image has 64 bytes. This must equal the size
    // of bits, or the command is refused.
    putU32(b + 28, static_cast<std::uint32_t>(w * h * 4));
    putU16(b + 32, static_cast<std::uint16_t>(row));
    std::uint8_t *info = b + 44;
    putU32(info, 40);
    putU32(info + 4, static_cast<std::uint32_t>(w));
    putU32(info + 8, static_cast<std::uint32_t>(h));
    putU16(info + 12, 1);
    putU16(info + 14, 32);
    c.bits.resize(static_cast<std::size_t>(w * h) * 4);
    for (std::size_t i = 0; i < c.bits.size(); i += 4)
        putU32(c.bits.data() + i, pixel);
    return c;
}

// A texture command's body for a layer: the item record at 2, the name at 32.
std::vector<std::uint8_t> textureBody(std::int32_t index, std::uint8_t kind,
                                      std::uint32_t extraLength, const std::string &name = {}) {
    // The stated length includes the closing NUL, which the zero-filled body supplies. "dots"
    // gives 5 and a body of 37 bytes; no name gives 0 and 32.
    const std::size_t nameBytes = name.empty() ? 0 : name.size() + 1;
    std::vector<std::uint8_t> body(32 + nameBytes, 0);
    putU16(body.data(), static_cast<std::uint16_t>(index));
    MaterialRec rec;
    rec.kind = kind;
    rec.zoom = 100;
    rec.write(body.data() + 2);
    // Written after the record, because the name length lies in bytes that the record covers.
    putU16(body.data() + 20, static_cast<std::uint16_t>(nameBytes));
    putU32(body.data() + 28, extraLength);
    std::copy(name.begin(), name.end(), body.begin() + 32);
    return body;
}

class LayerCommandsTest : public ::testing::Test {
protected:
    // The blend functions and the mode table are set up once, before any test of the suite merges
    // or bakes layers.
    static void SetUpTestSuite() {
        initBlendEngine(detectCpuLevel());
        BlendModeTable::init();
    }
    void SetUp() override {
        preparePaper(mgr);
        stampAll(live);
    }
    // Static and free of fixture state, so a replay can start from a second manager with exactly
    // the same paper; otherwise the two results could not be compared.
    static void preparePaper(CmdMngr &m) {
        ASSERT_TRUE(m.paper().setup({64, 64}, 72));
        ASSERT_TRUE(m.setup(1, 65536, 500, 500));
        // Far more room than the 50 steps of a random run can fill, so no record is dropped and
        // all of them can be undone.
        m.undoStack().setLimit(500);
        // Three painted layers: 0 full red, 1 a green square, 2 a blue band.
        LayerList &layers = m.paper().layers();
        layers.at(0)->fill(0xFFFF0000);
        ASSERT_EQ(layers.addLayer(0, {0, 0, 64, 64}, 0, 255, 1), 1);
        // The green square covers 8 to 23 in both directions. The blue band below runs over the
        // full width in rows 20 to 27 and is half transparent, with alpha 0x80.
        layers.at(1)->fillChannels({8, 8, 16, 16}, 0xFF00FF00, 15);
        ASSERT_EQ(layers.addLayer(1, {0, 0, 64, 64}, 0, 200, 1), 2);
        layers.at(2)->fillChannels({0, 20, 64, 8}, 0x800000FF, 15);
        layers.renumber();
        m.paper().setCurrentLayer(2, false);
        // Mask 1 selects a square across the layers.
        const Box square{16, 16, 24, 24};
        ASSERT_EQ(m.paper().masks().addMask(0, &square), 1);
        // The mask covers 16 to 39, but only 20 to 31 is selected. That meets the green square in
        // its corner 20 to 23 and the blue band in x 20 to 31, so a cut on either layer leaves a
        // part of it.
        m.paper().masks().at(1)->fillRect({20, 20, 12, 12}, 255, 1);
    }
    // Returns 2 when the command ran and -1 when it was refused, whatever the reason; use handle()
    // where the reason matters.
    std::int32_t send(std::uint8_t code, const std::vector<std::uint8_t> &body,
                      const char *name = nullptr) {
        CmdParam c;
        c.group = kGroupLayer;
        c.code = code;
        c.body = body.data();
        c.bodyLength = static_cast<std::int32_t>(body.size());
        c.name = name;
        return mgr.command(c, live) ? 2 : -1;
    }
    // The handler's own result, the command path left out.
    std::int32_t handle(std::uint8_t code, std::vector<std::uint8_t> body) {
        // CmdParam only points at the bytes, so the vector has to live until the call returns.
        CmdParam c;
        c.group = kGroupLayer;
        c.code = code;
        c.body = body.data();
        c.bodyLength = static_cast<std::int32_t>(body.size());
        return layerCommand(mgr, c, live);
    }
    LayerList &layers() { return mgr.paper().layers(); }
    // Runs a command that changes the paper, undoes it to the paper before, redoes it to the
    // paper after, and undoes it again.
    void expectExactUndoAndRedo(std::uint8_t code, const std::vector<std::uint8_t> &body) {
        const PaperSnap before = snapshot(mgr.paper());
        ASSERT_EQ(send(code, body), 2);
        const PaperSnap after = snapshot(mgr.paper());
        // Without this a command that did nothing would pass, since undo and redo would compare
        // equal papers.
        EXPECT_NE(after, before);
        UndoResult result;
        ASSERT_TRUE(mgr.undo(result));
        EXPECT_EQ(snapshot(mgr.paper()), before);
        ASSERT_TRUE(mgr.redo(result));
        EXPECT_EQ(snapshot(mgr.paper()), after);
        // Leaves the paper as it was found, so a list of cases can run one after the other on the
        // same start.
        ASSERT_TRUE(mgr.undo(result));
    }

    RecordingMessageSink sink;
    ThreadSinkScope scope{sink};
    CmdMngr mgr;
    CmdContext live;
};

TEST_F(LayerCommandsTest, BodiesOfTheWrongLengthChangeNothing) {
    const PaperSnap before = snapshot(mgr.paper());
    struct Case {
        std::uint8_t code;
        std::size_t length;
    };
    // The lengths are a byte off, or belong to the sibling command: 122 is right for 14 and wrong
    // for 15, 138 the other way round.
    for (const Case c : {Case{1, 5},
                         {2, 3},
                         {4, 19},
                         {32, 21},
                         {0, 53},
                         {8, 41},
                         {15, 122},
                         {14, 138},
                         {52, 138}}) {
        std::vector<std::uint8_t> body(c.length, 0);
        EXPECT_EQ(handle(c.code, body), CmdMngr::kBadParameter) << int(c.code);
    }
    // These codes have no handler. The body has a valid short form, so the answer is about the
    // code and not about the length.
    for (std::uint8_t code : {30, 31, 36, 37, 38, 43, 50, 51, 56, 63}) {
        EXPECT_EQ(handle(code, shortBody(0)), CmdMngr::kBadCode) << int(code);
    }
    EXPECT_EQ(snapshot(mgr.paper()), before);
    EXPECT_TRUE(mgr.undoStack().undoList().empty());
}

TEST_F(LayerCommandsTest, RefusedCommandsLeavePaperRecordingAndHistoryAsTheyWere) {
    ASSERT_EQ(send(2, shortBody(2, 0)), 2);
    // An undone refill waits for redo; the refused commands leave it to be redone.
    ASSERT_EQ(send(26, longBody(1, 0, static_cast<std::int32_t>(0xFF123456), 0)), 2);
    // The paper and the recording are kept as they are with the refill applied; the redo at the
    // end has to bring back both exactly.
    const PaperSnap refilled = snapshot(mgr.paper());
    const std::uint32_t refilledEnd = mgr.writePosition();
    // Read before the undo, while the refill still lies within the recording.
    std::vector<std::uint8_t> recorded(refilledEnd);
    ASSERT_EQ(mgr.readAcross(0, recorded.data(), refilledEnd), refilledEnd);
    UndoResult undone;
    ASSERT_TRUE(mgr.undo(undone));
    const PaperSnap before = snapshot(mgr.paper());
    // The undo has moved the end of the recording back in front of the refill. A refused command
    // that wrote there would destroy bytes the redo still needs.
    const std::uint32_t end = mgr.writePosition();
    const std::size_t records = mgr.undoStack().undoList().size();
    struct Case {
        std::uint8_t code;
        std::vector<std::uint8_t> body;
    };
    // The bodies have the right form for their codes, so they are refused for what they ask and
    // not for their length.
    const std::vector<Case> refused = {
        {1, shortBody(9)},                      // no such layer
        {2, shortBody(1, 1)},                   // onto itself
        {6, shortBody(0)},                      // nothing below
        {7, shortBody(0)},                      // already inside the paper
        {9, shortBody(1)},                      // nothing clipped to it
        {17, shortBody(1, 0)},                  // cut by a selection without image
        {17, shortBody(1, 7)},                  // cut by no mask
        {44, shortBody(1)},                     // not a folder
        {45, shortBody(1)},                     // not a folder
        {49, shortBody(1)},                     // not a folder
        {66, shortBody(1)},                     // no texture to bake
        {13, longBody(1, 0, 0, 0)},             // a turn of exactly 0 degrees
        {35, longBody(1, 0, 4, 0)},             // no quarter turn
        {33, longBody(1, 0, 1, 0)},             // already of that type
        {42, longBody(1, 0, 1 | (3 << 16), 0)}, // not a folder
        {28, longBody(2, 0, 256, 0)},           // a coverage beyond 255
        {12, longBody(1, 0, 32, 32, 0, 0, 0)},  // old size is not the paper's
        {14, transformBody(true, 9, -1, {0, 0, 8, 8}, 1, 1)},
        {52, transformBody(true, 1, -1, {0, 0, 8, 8}, 1, 1)}, // no folder
    };
    for (const Case &c : refused) {
        EXPECT_EQ(send(c.code, c.body), -1) << int(c.code);
        EXPECT_EQ(snapshot(mgr.paper()), before) << int(c.code);
        // An unchanged paper is not enough: the recording must not grow, no record may be filed
        // and the undone refill must still wait for redo.
        EXPECT_EQ(mgr.writePosition(), end) << int(c.code);
        EXPECT_EQ(mgr.undoStack().undoList().size(), records) << int(c.code);
        EXPECT_EQ(mgr.undoStack().redoList().size(), 1u) << int(c.code);
    }
    EXPECT_EQ(handle(52, transformBody(true, 1, -1, {0, 0, 8, 8}, 1, 1)), CmdMngr::kNotReady);
    UndoResult result;
    ASSERT_TRUE(mgr.redo(result)) << "the refill is still there to redo";
    EXPECT_EQ(snapshot(mgr.paper()), refilled);
    ASSERT_EQ(mgr.writePosition(), refilledEnd);
    std::vector<std::uint8_t> redone(refilledEnd);
    ASSERT_EQ(mgr.readAcross(0, redone.data(), refilledEnd), refilledEnd);
    // Comparing the bytes, and not just the end position, shows that no refused command wrote over
    // the part behind the end.
    EXPECT_EQ(redone, recorded) << "the recording holds the refill again";
    ASSERT_TRUE(mgr.undo(result));
    ASSERT_TRUE(mgr.undo(result)) << "the history still matches the paper";
}

// A folder covers the paper; the commands that shift, turn or resample one layer's pixels
// would move it off, and the paper file keeps only folders that cover the paper.
TEST_F(LayerCommandsTest, CommandsThatRemakeOneLayerRefuseAFolder) {
    // The empty rectangle becomes the whole paper for a folder, as the last check of this test
    // confirms.
    ASSERT_EQ(send(0, newLayerBody(2, {}, 255, LayerDesc::kVisible | LayerDesc::kFolder)), 2);
    ASSERT_TRUE(layers().at(3)->isFolder());
    const PaperSnap before = snapshot(mgr.paper());
    // The new size is 80 x 48. The old size that follows must be the paper's 64 x 64, or the
    // command would be refused for that and the test would say nothing about folders.
    std::vector<std::uint8_t> resample = longBody(3, 0, 80, 48);
    putU32(resample.data() + 12, 64);
    putU32(resample.data() + 16, 64);
    const std::vector<std::pair<std::uint8_t, std::vector<std::uint8_t>>> cases = {
        {4, longBody(3, 0, -6, -10, 1, 1)},
        {4, longBody(3, 0, 5, 5)},
        {12, resample},
        {13, longBody(3, 0, static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(30.0f)), 0)},
        {35, longBody(3, 0, 3, 0)},
    };
    for (const auto &[code, body] : cases) {
        EXPECT_EQ(send(code, body), -1) << int(code);
        EXPECT_EQ(snapshot(mgr.paper()), before) << int(code);
    }
    EXPECT_EQ(layers().at(3)->rect(), (Box{0, 0, 64, 64}));
}

// A plain move keeps the layer's depth: a member taken out of its folder, or a folder taken
// away from its members, would leave a depth with no folder around it.
TEST_F(LayerCommandsTest, AMoveThatLeavesADepthWithoutItsFolderIsRefused) {
    ASSERT_EQ(send(0, newLayerBody(2, {}, 255, LayerDesc::kVisible | LayerDesc::kFolder)), 2);
    // Added above the folder in row 3 with depth 1, which makes it the folder's member in row 4.
    ASSERT_EQ(send(0, newLayerBody(3, {0, 0, 64, 64}, 255, LayerDesc::kVisible, 1)), 2);
    ASSERT_EQ(layers().at(4)->depth(), 1);
    const PaperSnap before = snapshot(mgr.paper());
    EXPECT_EQ(send(2, shortBody(4, 0)), -1) << "the member out of its folder";
    EXPECT_EQ(snapshot(mgr.paper()), before);
    EXPECT_EQ(send(2, shortBody(3, 0)), -1) << "the folder away from its member";
    EXPECT_EQ(snapshot(mgr.paper()), before);
    // Shows that the refusals above come from the depths and not from moves as such.
    EXPECT_EQ(send(2, shortBody(1, 2)), 2) << "a move among top-level layers";
    const PaperSnap moved = snapshot(mgr.paper());
    // Setting the folder's level: a depth no folder lies around, or the widest one.
    for (std::int32_t depth : {1, 0xFFFF}) {
        // The low half of the value is the new depth, the high half the number of rows that go
        // with the folder, here its one member. 0xFFFF is the largest depth that fits.
        EXPECT_EQ(handle(42, longBody(3, 0xFFFF, depth | (1 << 16), 0)), CmdMngr::kBadParameter)
            << depth;
        EXPECT_EQ(snapshot(mgr.paper()), moved) << depth;
    }
}

// The selection-to-layer command as the menu sends it: a cut splits the selected part off the
// layer into a new layer above it, a copy leaves the layer whole; a replay gives the same paper.
TEST_F(LayerCommandsTest, SelectionToLayerCutsOnlyWhenAsked) {
    for (const bool cut : {true, false}) {
        SCOPED_TRACE(cut ? "cut" : "copy");
        // A new manager per round: the cut of the first round would otherwise change the layer
        // that the second one copies.
        CmdMngr m;
        preparePaper(m);
        const std::uint8_t split = cut ? 1 : 0;
        const auto body = LayerKindBody{1, 1, split, 1, 0}.encode();
        CmdParam c;
        c.group = kGroupLayer;
        c.code = kLayerSplitOrCopyByMask;
        c.body = body.data();
        c.bodyLength = static_cast<std::int32_t>(body.size());
        ASSERT_TRUE(m.command(c, live));
        const LayerList &l = m.paper().layers();
        ASSERT_EQ(l.count(), 4);
        // The part taken from row 1 lands in row 2 and becomes the active layer.
        EXPECT_EQ(m.activeLayer(), 2);
        // The green square's selected corner and a pixel outside the selection.
        std::uint32_t sourceInside = 0, sourceOutside = 0, partInside = 0, partOutside = 0;
        // Point (22, 22) lies in the green square and in the selected 20 to 31; point (10, 10)
        // lies in the square only.
        ASSERT_TRUE(l.at(1)->getPixel({22, 22}, sourceInside));
        ASSERT_TRUE(l.at(1)->getPixel({10, 10}, sourceOutside));
        ASSERT_TRUE(l.at(2)->getPixel({22, 22}, partInside));
        // The result is not checked: the new layer need not reach this point, and partOutside then
        // keeps its 0, which counts as transparent.
        l.at(2)->getPixel({10, 10}, partOutside);
        EXPECT_EQ(sourceInside >> 24, cut ? 0u : 0xFFu);
        EXPECT_EQ(sourceOutside, 0xFF00FF00u);
        EXPECT_EQ(partInside, 0xFF00FF00u);
        EXPECT_EQ(partOutside >> 24, 0u);

        CmdMngr replayed;
        preparePaper(replayed);
        // The paper was prepared by the same steps, so a difference can only come from the
        // recorded command.
        replayRecording(m, replayed);
        EXPECT_EQ(snapshot(replayed.paper()), snapshot(m.paper()));
    }
}

TEST_F(LayerCommandsTest, DeletingTheOnlyLayerOrMergingOneLayerFails) {
    // Merging everything leaves a single layer, the state in which both deleting and merging have
    // to fail.
    ASSERT_EQ(send(10, shortBody(0, 0)), 2);
    ASSERT_EQ(layers().count(), 1);
    EXPECT_EQ(handle(1, shortBody(0)), CmdMngr::kFailed);
    EXPECT_EQ(handle(10, shortBody(0)), CmdMngr::kFailed);
}

TEST_F(LayerCommandsTest, AHiddenLayerReportsTheTokenRectangle) {
    // Set directly on the layer, not by a command, so it is part of the starting state and leaves
    // no undo record.
    layers().at(1)->attrs().visible = 0;
    ASSERT_EQ(send(1, shortBody(1)), 2);
    EXPECT_TRUE(mgr.lastChange().picture == ChangeReport::Picture::Unchanged);
    Box changed;
    mgr.changedRect(changed);
    // The picture did not change, yet a small box in the corner is reported and not an empty one.
    EXPECT_EQ(changed, (Box{0, 0, 8, 8}));
    // Rows close up after the delete, so row 1 is now the visible blue band that was row 2.
    ASSERT_EQ(send(1, shortBody(1)), 2);
    EXPECT_FALSE(mgr.lastChange().picture == ChangeReport::Picture::Unchanged)
        << "the blue band showed";
}

TEST_F(LayerCommandsTest, NewLayerNameTravelsPaddedAndUndoes) {
    const PaperSnap before = snapshot(mgr.paper());
    const std::uint32_t start = mgr.writePosition();
    ASSERT_EQ(send(0, newLayerBody(2, {0, 0, 64, 64}, 0, LayerDesc::kVisible), "abc"), 2);
    ASSERT_EQ(layers().count(), 4);
    EXPECT_EQ(layers().at(3)->name(), "abc");
    EXPECT_EQ(mgr.paper().currentLayer(), 3);
    EXPECT_TRUE(mgr.lastChange().picture == ChangeReport::Picture::Unchanged)
        << "opacity 0 shows nothing";
    // The recording ends with the header, the 54-byte body whose name slot holds 4, then
    // "abc\0".
    std::vector<std::uint8_t> packet(2 + 54 + 4);
    // The packet is the last thing written, so it starts its full 60 bytes before the end: two
    // header bytes, 54 of body, 4 of name.
    const std::uint32_t at = mgr.writePosition() - static_cast<std::uint32_t>(packet.size());
    ASSERT_EQ(mgr.read(at, packet.data(), packet.size()), packet.size());
    EXPECT_EQ(packet[0], kGroupLayer);
    EXPECT_EQ(packet[1], 0);
    // The name slot at 46 of the body holds the length with the NUL, 3 + 1 = 4.
    EXPECT_EQ(getU32(packet.data() + 2 + 46), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(packet.data()) + 56), "abc");
    // The position passed is behind the two header bytes, and the result leaves them out as well:
    // 54 + 4 = 58.
    EXPECT_EQ(mgr.packetLength(kGroupLayer, 0, at + 2), 58);

    UndoResult result;
    ASSERT_TRUE(mgr.undo(result));
    EXPECT_EQ(snapshot(mgr.paper()), before);
    EXPECT_EQ(result.kind, 2);
    EXPECT_EQ(result.op, kLayerOpNew);
    EXPECT_TRUE(result.change.has(ChangeReport::kLayerList));
    EXPECT_EQ(mgr.writePosition(), start) << "the recording ends where the command began";
}

TEST_F(LayerCommandsTest, AttributeChangesSetThePictureBitAndUndo) {
    LayerAttrs attrs = layers().at(1)->attrs();
    const PaperSnap before = snapshot(mgr.paper());
    // The attributes sent are those the layer already has, so the name is the only difference and
    // the picture must be reported as unchanged.
    ASSERT_EQ(send(8, attributesBody(1, attrs), "renamed"), 2);
    EXPECT_EQ(layers().at(1)->name(), "renamed");
    EXPECT_TRUE(mgr.lastChange().picture == ChangeReport::Picture::Unchanged)
        << "only the name changed";
    attrs.opacity = 17;
    ASSERT_EQ(send(8, attributesBody(1, attrs)), 2);
    EXPECT_FALSE(mgr.lastChange().picture == ChangeReport::Picture::Unchanged);
    EXPECT_EQ(layers().at(1)->attrs().opacity, 17);
    EXPECT_EQ(layers().at(1)->name(), "renamed") << "no name keeps the name";
    UndoResult result;
    // One undo for each of the two commands; the second one has to bring back the old name.
    ASSERT_TRUE(mgr.undo(result));
    ASSERT_TRUE(mgr.undo(result));
    EXPECT_EQ(snapshot(mgr.paper()), before);
}

TEST_F(LayerCommandsTest, DeletedLayerComesBackAndItsRecordLetsGo) {
    // Kept to compare addresses: undo must put the same object back, not an equal copy.
    const LayerBase *deleted = layers().at(1);
    ASSERT_EQ(send(1, shortBody(1)), 2);
    // The cast holds because the top record is the one the layer command just filed. The record
    // stays in use after the undo, which only moves it to the redo side.
    const auto *record = static_cast<const LayerUndoRecord *>(mgr.undoStack().peekUndo());
    EXPECT_TRUE(record->ownsLayer());
    UndoResult result;
    ASSERT_TRUE(mgr.undo(result));
    EXPECT_EQ(layers().at(1), deleted);
    // Ownership goes back to the layer list with the undo. If the record kept it, clearing the
    // history would free a layer the paper still uses.
    EXPECT_FALSE(record->ownsLayer());
    mgr.clearUndo();
    EXPECT_EQ(layers().at(1), deleted) << "clearing the history left the layer alone";
}

TEST_F(LayerCommandsTest, UndoRestoresTheCurrentLayerFromBefore) {
    // The current row is 0 before the command, which works on row 2, and 1 after it. Undo has to
    // return to 0, the row from before the command, and not to the one in use when undo is called.
    mgr.paper().setCurrentLayer(0, false);
    ASSERT_EQ(send(27, longBody(2, 0, 0x123456, 0)), 2);
    mgr.paper().setCurrentLayer(1, false);
    UndoResult result;
    ASSERT_TRUE(mgr.undo(result));
    EXPECT_EQ(mgr.paper().currentLayer(), 0);
}

TEST_F(LayerCommandsTest, MoveToLevelPutsTheDepthBack) {
    ASSERT_EQ(send(0, newLayerBody(2, {}, 255, LayerDesc::kVisible | LayerDesc::kFolder)), 2);
    ASSERT_TRUE(layers().at(3)->isFolder());
    // Row 2 moves into the folder (one level deeper, directly above it).
    ASSERT_EQ(send(40, longBody(2, 3, 1, 0)), 2);
    // Taking row 2 out lets the folder slide down to row 2, and the moved layer lands above it in
    // row 3. After the undo the two have changed places again.
    EXPECT_EQ(layers().at(3)->depth(), 1);
    UndoResult result;
    ASSERT_TRUE(mgr.undo(result));
    EXPECT_EQ(layers().at(2)->depth(), 0);
    EXPECT_FALSE(layers().at(2)->isFolder());
    ASSERT_TRUE(mgr.redo(result));
    EXPECT_EQ(layers().at(3)->depth(), 1);
}

TEST_F(LayerCommandsTest, MergeAllUndoesIntoTheFormerLayers) {
    const PaperSnap before = snapshot(mgr.paper());
    ASSERT_EQ(send(10, shortBody(0, 0)), 2);
    ASSERT_EQ(layers().count(), 1);
    const PaperSnap after = snapshot(mgr.paper());
    UndoResult result;
    ASSERT_TRUE(mgr.undo(result));
    EXPECT_EQ(snapshot(mgr.paper()), before);
    // One merged layer turns back into three, so the report asks for the whole picture and not for
    // a part of it.
    EXPECT_EQ(result.change.picture, ChangeReport::Picture::Whole);
    ASSERT_TRUE(mgr.redo(result));
    EXPECT_EQ(snapshot(mgr.paper()), after);
}

TEST_F(LayerCommandsTest, TexturesAndTonesAttachAndUndo) {
    ToneParams params;
    params.shape = 0;
    params.dpi = 600;
    params.lines = 60;
    params.density = 30;
    params.clamp();
    ToneRec tone;
    tone.fromParams(params);
    std::vector<std::uint8_t> toneBytes(tone.bytes, tone.bytes + ToneRec::kSize);

    // The handler's result, or through the command path (0 when it ran).
    auto sendTexture = [&](std::vector<std::uint8_t> body, const std::vector<std::uint8_t> &extra,
                           bool path = false) {
        // The body states an extra length of its own, while extraLength is the real size of the
        // data. Keeping them separate lets the cases below make them disagree.
        CmdParam c;
        c.group = kGroupLayer;
        c.code = 64;
        c.body = body.data();
        c.bodyLength = static_cast<std::int32_t>(body.size());
        c.extra = extra.data();
        c.extraLength = static_cast<std::int32_t>(extra.size());
        if (path)
            return mgr.command(c, live) ? 0 : -1;
        return layerCommand(mgr, c, live);
    };
    const PaperSnap before = snapshot(mgr.paper());
    // A tone needs exactly its 28 bytes, and the stated extra length must be the real one.
    std::vector<std::uint8_t> shortTone(toneBytes.begin(), toneBytes.begin() + 24);
    // Stated and real length agree at 24 here, so it is the size of the tone itself that is wrong.
    // In the next line the tone is whole and the stated 27 is wrong.
    EXPECT_EQ(sendTexture(textureBody(1, 2, 24), shortTone), CmdMngr::kBadParameter);
    EXPECT_EQ(sendTexture(textureBody(1, 2, 27), toneBytes), CmdMngr::kBadParameter);
    EXPECT_EQ(sendTexture(textureBody(1, 5, 28), toneBytes), CmdMngr::kBadParameter);
    std::vector<std::uint8_t> longName = textureBody(1, 2, 28, "tone");
    // The full body is 32 + 5 = 37 bytes. Cut to 34 it still states a name of 5, so a reader that
    // trusted the length would run past the end.
    longName.resize(34); // the name runs past the body
    EXPECT_EQ(sendTexture(longName, toneBytes), CmdMngr::kBadParameter);
    // A row that does not exist gives kFailed and not kBadParameter: the body is well formed, only
    // the paper has no such layer.
    EXPECT_EQ(sendTexture(textureBody(9, 2, 28), toneBytes), CmdMngr::kFailed);
    EXPECT_EQ(snapshot(mgr.paper()), before);
    EXPECT_TRUE(mgr.undoStack().undoList().empty());

    ASSERT_EQ(sendTexture(textureBody(1, 2, 28, "dots"), toneBytes, true), 0);
    ASSERT_TRUE(layers().at(1)->hasTexture());
    EXPECT_EQ(layers().at(1)->texture()->kind(), PatternParams::kTone);
    EXPECT_EQ(layers().at(1)->texture()->name, "dots");
    const PaperSnap toned = snapshot(mgr.paper());

    Channel grey;
    // A texture brings its image along: a 16 x 16 channel written as an image object becomes the
    // extra data of the command.
    ASSERT_TRUE(grey.create(16, 16, true));
    std::vector<std::uint8_t> object;
    ASSERT_EQ(ImageObject::writeRaw(grey, object), ImageObject::kOk);
    ASSERT_EQ(
        sendTexture(textureBody(1, 1, static_cast<std::uint32_t>(object.size())), object, true), 0);
    // The texture takes the place of the tone without a separate command to remove it, so its undo
    // has to bring the tone back.
    EXPECT_EQ(layers().at(1)->texture()->kind(), PatternParams::kTexture);
    // Baked into the layer, then the bake and both textures undone.
    ASSERT_EQ(send(66, shortBody(1)), 2);
    EXPECT_FALSE(layers().at(1)->hasTexture());
    UndoResult result;
    // Three undos go back through the bake, the texture and the tone. The snapshot holds only
    // whether a texture is there, so its kind and name are checked separately.
    ASSERT_TRUE(mgr.undo(result));
    EXPECT_EQ(layers().at(1)->texture()->kind(), PatternParams::kTexture);
    ASSERT_TRUE(mgr.undo(result));
    EXPECT_EQ(snapshot(mgr.paper()), toned);
    ASSERT_TRUE(mgr.undo(result));
    EXPECT_EQ(snapshot(mgr.paper()), before);
    ASSERT_TRUE(mgr.redo(result));
    EXPECT_EQ(layers().at(1)->texture()->name, "dots");
    // Taking the texture off is undone alike.
    ASSERT_EQ(send(65, shortBody(1)), 2);
    EXPECT_FALSE(layers().at(1)->hasTexture());
    ASSERT_TRUE(mgr.undo(result));
    EXPECT_EQ(snapshot(mgr.paper()), toned);
}

TEST_F(LayerCommandsTest, PastedImagesBecomeLayersAndUndo) {
    auto paste = [&](const ImageCommand &c, bool path) {
        CmdParam p;
        p.group = kGroupLayer;
        p.code = 16;
        p.body = c.body.data();
        p.bodyLength = static_cast<std::int32_t>(c.body.size());
        p.extra = c.bits.data();
        p.extraLength = static_cast<std::int32_t>(c.bits.size());
        return path ? (mgr.command(p, live) ? 0 : -1) : layerCommand(mgr, p, live);
    };
    const PaperSnap before = snapshot(mgr.paper());
    // Lengths that do not add up, another layout, and parts no reader can take.
    ImageCommand bad = imageCommand(1, 4, 4, 0xFF00FF00);
    // One byte less than the 64 that the head states.
    bad.bits.pop_back();
    EXPECT_EQ(paste(bad, false), CmdMngr::kBadParameter);
    bad = imageCommand(1, 4, 4, 0xFF00FF00);
    // One colour at 24 asks for four more body bytes than there are.
    putU32(bad.body.data() + 24, 1); // a colour table the body does not hold
    EXPECT_EQ(paste(bad, false), CmdMngr::kBadParameter);
    bad = imageCommand(1, 4, 4, 0xFF00FF00);
    bad.body[18] = 1;
    EXPECT_EQ(paste(bad, false), CmdMngr::kBadParameter);
    bad = imageCommand(1, 4, 4, 0xFF00FF00);
    // Part 1 is given four bytes, and four are inserted behind the 44-byte head, so all lengths
    // add up. Only the missing reader for the part is left as a reason to refuse.
    putU16(bad.body.data() + 34, 4);
    bad.body.insert(bad.body.begin() + 44, 4, 0);
    EXPECT_EQ(paste(bad, false), CmdMngr::kBadParameter) << "no reader for the parts";
    EXPECT_EQ(paste(imageCommand(7, 4, 4, 0xFF00FF00), false), CmdMngr::kFailed);
    EXPECT_EQ(snapshot(mgr.paper()), before);

    ASSERT_EQ(paste(imageCommand(1, 4, 4, 0xFF00FF00), true), 0);
    ASSERT_EQ(layers().count(), 4);
    // Pasted above row 1, so the image is in row 2 and current, and the former row 2 has moved up
    // to 3.
    EXPECT_EQ(mgr.paper().currentLayer(), 2);
    std::uint32_t pixel = 0;
    ASSERT_TRUE(layers().at(2)->getPixel({1, 1}, pixel));
    EXPECT_EQ(pixel, 0xFF00FF00u);
    const PaperSnap after = snapshot(mgr.paper());
    UndoResult result;
    ASSERT_TRUE(mgr.undo(result));
    EXPECT_EQ(snapshot(mgr.paper()), before);
    ASSERT_TRUE(mgr.redo(result));
    EXPECT_EQ(snapshot(mgr.paper()), after);
}

TEST_F(LayerCommandsTest, PastingOntoACollapsedFolderGoesPastItsMembers) {
    // The folder goes in above row 0 and pushes the two painted layers up to rows 2 and 3, where a
    // depth of 1 makes them its members.
    ASSERT_EQ(layers().addFolder(0, 255, true, 0, nullptr), 1);
    layers().at(2)->setDepth(1);
    layers().at(3)->setDepth(1);
    layers().at(1)->setCollapsed(true);
    layers().renumber();
    const ImageCommand c = imageCommand(1, 4, 4, 0xFF0000FF);
    CmdParam p;
    p.group = kGroupLayer;
    p.code = 16;
    p.body = c.body.data();
    p.bodyLength = static_cast<std::int32_t>(c.body.size());
    p.extra = c.bits.data();
    p.extraLength = static_cast<std::int32_t>(c.bits.size());
    ASSERT_EQ(layerCommand(mgr, p, live), CmdMngr::kDone);
    // Directly above the folder would be row 2, between the folder and its members. The layer is
    // expected in row 4 instead, above both.
    ASSERT_EQ(layers().count(), 5);
    EXPECT_FALSE(layers().at(4)->isFolder());
    EXPECT_EQ(layers().at(4)->depth(), 0) << "at the folder's depth, after its members";
}

// With as many undo records as recorded positions, every record kept can be undone.
TEST_F(LayerCommandsTest, TheLastUndoWithinEqualLimitsSucceeds) {
    ASSERT_TRUE(mgr.setup(1, 65536, 5, 5));
    mgr.undoStack().setLimit(5);
    // Eight commands against a limit of five: the three oldest drop out of the history, so the
    // sixth undo has to fail.
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(send(27, longBody(1, 0, i, 0)), 2);
    UndoResult result;
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(mgr.undo(result)) << i;
    EXPECT_FALSE(mgr.undo(result));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(mgr.redo(result)) << i;
}

// Each command on the fixture's paper, undone and redone.
TEST_F(LayerCommandsTest, EachCommandUndoesAndRedoes) {
    struct Case {
        std::uint8_t code;
        std::vector<std::uint8_t> body;
    };
    // The values are chosen so that each command really changes the fixture's paper, which
    // expectExactUndoAndRedo demands. Each case ends undone, so none depends on the one before it.
    const std::vector<Case> cases = {
        {1, shortBody(1)},
        {2, shortBody(0, 2)},
        {3, shortBody(1, 3)},
        {4, longBody(1, 0, 5, -3, 1, 0)},
        {4, longBody(1, 0, 5, -3, 0, 1)},
        {5, longBody(2, 1, 3, 4, 0, 0)},
        {5, longBody(2, 1, 3, 4, 0, 1)},
        {6, shortBody(2)},
        {10, shortBody(0, 1)},
        {11, longBody(1, 1, 3, 0)},
        {13, longBody(2, 0, std::bit_cast<std::int32_t>(30.0f), 0)},
        {17, shortBody(2, 1)},
        {18, shortBody(2, 1)},
        {19, shortBody(2, 1)},
        {20, longBody(2, 1, -5, 6, 0, 0, 1)},
        {23, longBody(1, 1, 1 | (1 << 8), 0)},
        {26, longBody(1, 0, 0x7F102030, 0)},
        {28, longBody(2, 0, 99, 0)},
        {29, shortBody(1)},
        {32, longBody(2, 1, 1, 0)},
        {32, longBody(2, 1, 2, 0)},
        {33, longBody(1, 0, 2, 0)},
        {34, longBody(0, 1, 255 << 8, 0x00FF00)},
        {35, longBody(2, 0, 1, 0)},
        {14, transformBody(true, 2, -1, {4, 16, 40, 20}, 3, -2)},
        {15, transformBody(false, 1, -1, {8, 8, 16, 16}, -3, 5)},
        {21, transformBody(true, 2, 1, {16, 16, 24, 24}, 3, -2)},
        {22, transformBody(false, 1, 1, {16, 16, 24, 24}, -3, 5)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.code));
        expectExactUndoAndRedo(c.code, c.body);
    }
}

// A pixel after the part under a mask value m was removed: its alpha falls by the share that
// is selected, its colour stays.
std::uint32_t withSelectionRemoved(std::uint32_t pixel, std::uint32_t m) {
    // Worked on the blue band: alpha 128 under a mask of 128 gives 127 * 128 * 255 / (65025 -
    // 16384) = 4145280 / 48641, cut to 85. A mask of 0 gives the alpha back unchanged. A mask of
    // 255 is handled apart, since with alpha 255 the divisor would be 0.
    const std::uint32_t a = pixel >> 24;
    std::uint32_t left = a;
    if (a != 0 && m == 255)
        left = 0;
    else if (a != 0)
        left = (255 - m) * a * 255 / (65025 - m * a);
    return (pixel & 0xFFFFFF) | (left << 24);
}

// Cut takes away what the selection covers, as strongly as it is selected, and keeps every
// other pixel of the layer; undo, redo and a replay of the recording agree with it.
TEST_F(LayerCommandsTest, CutRemovesOnlyTheSelectedPartOfTheLayer) {
    // Adds a strip at half strength in x 16 to 19, to the left of the full selection, so the cut
    // is also tested between all and nothing. The fill is no command and not recorded, so the
    // replay's paper needs it as well.
    const auto halfSelect = [](CmdMngr &m) {
        ASSERT_TRUE(m.paper().masks().at(1)->fillRect({16, 16, 4, 24}, 128, 1));
    };
    halfSelect(mgr);
    const Box area = layers().at(2)->rect();
    const std::vector<std::uint32_t> old = pixelsOf(*layers().at(2), area);
    // The mask is read over the layer's area so that both lists have the same index for the same
    // point. Points outside the mask's rectangle come back as 0xDEADBEEF and count as unselected
    // below.
    const std::vector<std::uint32_t> selected = pixelsOf(*mgr.paper().masks().at(1), area);
    const PaperSnap before = snapshot(mgr.paper());

    ASSERT_EQ(send(17, shortBody(2, 1)), 2);
    const PaperSnap after = snapshot(mgr.paper());
    ASSERT_EQ(layers().at(2)->rect(), area);
    const std::vector<std::uint32_t> cut = pixelsOf(*layers().at(2), area);
    Box changed;
    ASSERT_TRUE(mgr.changedRect(changed));
    int removed = 0;
    int kept = 0;
    for (std::size_t i = 0; i < cut.size(); ++i) {
        // Index to point: with a width of 64, index 1300 is x 20 and y 20.
        const std::int32_t x = area.x + static_cast<std::int32_t>(i) % area.w;
        const std::int32_t y = area.y + static_cast<std::int32_t>(i) / area.w;
        const std::uint32_t m = selected[i] == 0xDEADBEEF ? 0 : selected[i] & 0xFF;
        ASSERT_EQ(cut[i], withSelectionRemoved(old[i], m)) << x << "," << y;
        // Each pixel that changed must lie in the reported rectangle, or the screen would go on
        // showing its old value.
        if (cut[i] != old[i]) {
            ++removed;
            EXPECT_TRUE(x >= changed.x && x < changed.x + changed.w && y >= changed.y &&
                        y < changed.y + changed.h)
                << "a changed pixel outside the refreshed area at " << x << "," << y;
        } else if (old[i] >> 24 != 0) {
            ++kept;
        }
    }
    // The selection meets the band in x 16 to 31 of its eight rows, 128 of its 512 pixels; the
    // other 384 have to stay. The two counts keep the loop from passing on a cut that takes
    // nothing or everything.
    EXPECT_GT(removed, 0);
    EXPECT_GT(kept, 0) << "the unselected part of the band must survive";
    // Rows 0 and 1 also lie under the selection, but only row 2 was named in the command.
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(after.layers[i], before.layers[i]) << "layer " << i;

    UndoResult result;
    ASSERT_TRUE(mgr.undo(result));
    EXPECT_EQ(snapshot(mgr.paper()), before);
    ASSERT_TRUE(mgr.redo(result));
    EXPECT_EQ(snapshot(mgr.paper()), after);

    CmdMngr replayed;
    preparePaper(replayed);
    halfSelect(replayed);
    replayRecording(mgr, replayed);
    EXPECT_EQ(snapshot(replayed.paper()), after);
}

// The folder commands on a folder (row 1) holding the green square and the blue band, the
// band clipped to the square.
TEST_F(LayerCommandsTest, EachFolderCommandUndoesAndRedoes) {
    ASSERT_EQ(layers().addFolder(0, 255, true, 0, nullptr), 1);
    layers().at(2)->setDepth(1);
    layers().at(3)->setDepth(1);
    layers().at(3)->attrs().clipping = 1;
    layers().renumber();
    // Makes sure the folder really holds both layers; with wrong depths the cases below would test
    // something else.
    ASSERT_EQ(layers().descendantCount(1), 2);
    struct Case {
        std::uint8_t code;
        std::vector<std::uint8_t> body;
    };
    // Code 41 carries the folder's depth in the low half and the number of its members, 2, in the
    // high half.
    const std::vector<Case> cases = {
        {9, shortBody(2)},
        {44, shortBody(1)},
        {45, shortBody(1)},
        {46, longBody(1, 0, 4, -2)},
        {47, longBody(1, 1, 4, -2, 0, 0, 1)},
        {48, shortBody(1)},
        {49, shortBody(1)},
        {41, longBody(1, 0, 0 | (2 << 16), 0)},
        {52, transformBody(true, 1, -1, {4, 4, 40, 40}, 3, 2)},
        {53, transformBody(false, 1, -1, {4, 4, 40, 40}, 3, 2)},
        {54, transformBody(true, 1, 1, {16, 16, 24, 24}, 3, 2)},
        {55, transformBody(false, 1, 1, {16, 16, 24, 24}, 3, 2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.code));
        expectExactUndoAndRedo(c.code, c.body);
    }
    // A plain layer and an empty folder are no folders to transform.
    EXPECT_EQ(handle(52, transformBody(true, 0, -1, {4, 4, 40, 40}, 3, 2)), CmdMngr::kNotReady);
    // The cases above are all undone, so there are four rows again and the new folder becomes row
    // 4, with nothing in it.
    ASSERT_EQ(layers().addFolder(3, 255, true, 0, nullptr), 4);
    EXPECT_EQ(handle(53, transformBody(false, 4, -1, {4, 4, 40, 40}, 3, 2)), CmdMngr::kNotReady);
}

// Random runs of layer commands over a small paper: every refused command leaves the paper
// as it was, undoing everything gives the first paper bit for bit and redoing it the last.
class LayerCommandRuns : public LayerCommandsTest,
                         public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(LayerCommandRuns, UndoAndRedoExactly) {
    {
        // The seed is the test parameter, so a failing run can be repeated by its number. The
        // sequence of mt19937 is fixed by the standard.
        std::mt19937 rng(GetParam());
        // Gives 0 to n - 1. n must be above 0 because of the remainder.
        auto pick = [&](std::int32_t n) {
            return static_cast<std::int32_t>(rng() % static_cast<std::uint32_t>(n));
        };
        const PaperSnap first = snapshot(mgr.paper());
        // Counts the commands that ran. It must match the number of undo records after each step
        // and gives the number of undos at the end.
        int done = 0;
        for (int step = 0; step < 50; ++step) {
            const std::int32_t n = layers().count();
            // The range goes one past the last row, so rows that do not exist come up as well and
            // have to be refused.
            const std::int32_t a = pick(n + 1), b = pick(n + 1);
            std::uint8_t code = 0;
            std::vector<std::uint8_t> body;
            const LayerBase *at = layers().at(a);
            // Nesting under a folder row, or beside the row.
            const std::int32_t depth = at ? at->depth() + (at->isFolder() && pick(2) ? 1 : 0) : 0;
            // 0 to 28, 30 and 31 have a case of their own. The nine values left, 29 and 32 to 39,
            // go to the mask commands under default.
            switch (pick(40)) {
            case 0:
            case 20:
                code = 0;
                // The row is held to the last one, so the step is not lost to a missing row. The
                // rectangle starts between -10 and 19, so a layer can hang over the left and top
                // edges of the paper.
                body = newLayerBody(std::min(a, n - 1), {pick(30) - 10, pick(30) - 10, 20, 20}, 255,
                                    LayerDesc::kVisible | (pick(3) == 0 ? LayerDesc::kFolder : 0u),
                                    static_cast<std::uint16_t>(depth));
                break;
            case 21:
                code = 40;
                body = longBody(a, b, depth, 0);
                break;
            case 22:
                code = 41;
                // The member count is read from the list at this moment and packed above the
                // depth, since earlier steps keep changing the folders.
                body = longBody(a, b, depth | (layers().descendantCount(a) << 16), 0);
                break;
            case 23:
                code = 42;
                body = longBody(a, 0, pick(3) | (layers().descendantCount(a) << 16), 0);
                break;
            case 24:
                code = pick(2) ? 52 : 53;
                body = transformBody(code == 52, a, -1, {pick(20), pick(20), 16, 16}, pick(9) - 4,
                                     pick(9) - 4);
                break;
            case 25:
                code = 13;
                // Whole degrees from -180 to 179, sent as the bits of a float; the 0 among them is
                // a turn the command refuses.
                body = longBody(a, 0, std::bit_cast<std::int32_t>(float(pick(360) - 180)), 0);
                break;
            case 26: {
                code = 12;
                body = longBody(a, 0, 32 + pick(64), 32 + pick(64));
                // The old size has to be the paper's 64 x 64 for the resample to be accepted. It
                // overwrites the flag bytes of the long form.
                putU32(body.data() + 12, 64);
                putU32(body.data() + 16, 64);
                break;
            }
            case 27:
                code = 27;
                body = longBody(a, 0, static_cast<std::int32_t>(rng() & 0xFFFFFF), 0);
                break;
            case 28:
                code = 65;
                body = shortBody(a);
                break;
            case 30:
                code = 2;
                body = shortBody(a, b);
                break;
            case 31:
                code = 9;
                body = shortBody(a);
                break;
            default: {
                // The commands that work with a mask or the coverage plane.
                const std::int32_t mask = pick(2);
                // The mask is 0 or 1. Mask 1 is the fixture's square selection; with mask 0 a cut
                // is refused, so both outcomes occur.
                switch (pick(10)) {
                case 0:
                    code = 5;
                    body = longBody(a, mask, pick(9) - 4, pick(9) - 4, pick(2), pick(2));
                    break;
                case 1:
                    code = 20;
                    body = longBody(a, mask, pick(9) - 4, pick(9) - 4, pick(2), pick(2), pick(2));
                    break;
                case 2:
                    code = 47;
                    body = longBody(a, mask, pick(9) - 4, pick(9) - 4, pick(2), pick(2), pick(2));
                    break;
                case 3:
                    code = 11;
                    body = longBody(a, mask, 1 + pick(5), 0);
                    break;
                case 4:
                    code = 28;
                    body = longBody(a, 0, pick(256), 0);
                    break;
                case 5:
                    code = 29;
                    body = shortBody(a);
                    break;
                case 6:
                    code = 34;
                    body = longBody(a, mask, pick(256) << 8,
                                    static_cast<std::int32_t>(rng() & 0xFFFFFF));
                    break;
                case 7:
                    code = 17;
                    body = shortBody(a, mask);
                    break;
                case 8:
                    code = pick(2) ? 18 : 19;
                    body = shortBody(a, mask);
                    break;
                default:
                    code = 23;
                    // Two independent switches, one in each of the two low bytes.
                    body = longBody(a, mask, pick(2) | (pick(2) << 8), 0);
                    break;
                }
                break;
            }
            case 1:
                code = 1;
                body = shortBody(a);
                break;
            case 2:
                code = 2;
                body = shortBody(a, b);
                break;
            case 3:
                code = 3;
                body = shortBody(a, b);
                break;
            case 4:
                code = 6;
                body = shortBody(a);
                break;
            case 5: {
                LayerAttrs attrs;
                attrs.opacity = static_cast<std::uint8_t>(pick(256));
                attrs.visible = static_cast<std::uint8_t>(pick(2));
                attrs.clipping = static_cast<std::uint8_t>(pick(2));
                attrs.blendMode = pick(4);
                // The body carries a depth. Without the layer's own, a layer inside a folder would
                // be asked to leave its level along with the other changes.
                if (const LayerBase *l = layers().at(a))
                    attrs.depth = l->depth();
                code = 8;
                body = attributesBody(a, attrs);
                break;
            }
            case 6:
                code = 9;
                body = shortBody(a);
                break;
            case 7:
                code = 10;
                body = shortBody(0, pick(3));
                break;
            case 8:
                code = 4;
                body = longBody(a, 0, pick(21) - 10, pick(21) - 10, pick(2), pick(2));
                break;
            case 9:
                code = 26;
                body = longBody(a, 0, static_cast<std::int32_t>(rng()), 0);
                break;
            case 10:
                code = 32;
                body = longBody(a, b, pick(3), 0);
                break;
            case 11:
                code = 33;
                body = longBody(a, 0, 1 + pick(2), static_cast<std::int32_t>(rng() & 0xFFFFFF));
                break;
            case 12:
                code = 35;
                body = longBody(a, 0, pick(4), 0);
                break;
            case 13:
                code = 44;
                body = shortBody(a);
                break;
            case 14:
                code = 45;
                body = shortBody(a);
                break;
            case 15:
                code = 48;
                body = shortBody(a);
                break;
            case 16:
                code = 49;
                body = shortBody(a);
                break;
            case 17:
                code = 46;
                body = longBody(a, 0, pick(9) - 4, pick(9) - 4);
                break;
            case 18:
                code = 7;
                body = shortBody(a);
                break;
            case 19:
                code = pick(2) ? 14 : 15;
                // The form of the body has to follow the code: 14 takes the matrix, 15 the corners
                // alone.
                body = transformBody(code == 14, a, -1, {pick(20), pick(20), 16, 16}, pick(9) - 4,
                                     pick(9) - 4);
                break;
            }
            // Taken at every step, because whether the command is refused is known only after it
            // was sent.
            const PaperSnap before = snapshot(mgr.paper());
            if (send(code, body) == 2) {
                ++done;
                // Each command that runs files exactly one record. One without a record could not
                // be undone, and the count of undos at the end would be wrong.
                ASSERT_EQ(mgr.undoStack().undoList().size(), static_cast<std::size_t>(done))
                    << "code " << int(code) << " filed no record";
            } else {
                ASSERT_EQ(snapshot(mgr.paper()), before) << "refused code " << int(code);
            }
        }
        // Refused steps prove little about undo, so a run made up mostly of them counts as a
        // failure.
        EXPECT_GE(done, 10) << "the run exercised too few commands";
        const PaperSnap last = snapshot(mgr.paper());
        UndoResult result;
        for (int i = 0; i < done; ++i)
            ASSERT_TRUE(mgr.undo(result)) << i;
        EXPECT_EQ(snapshot(mgr.paper()), first);
        // One undo more has to fail: after `done` steps back the history is empty and the paper is
        // the first one.
        EXPECT_FALSE(mgr.undo(result));
        for (int i = 0; i < done; ++i)
            ASSERT_TRUE(mgr.redo(result)) << i;
        EXPECT_EQ(snapshot(mgr.paper()), last);
    }
}

// The end of the range is not included, so the seeds are 1 to 20.
INSTANTIATE_TEST_SUITE_P(Seeds, LayerCommandRuns, ::testing::Range(1u, 21u));

} // namespace
} // namespace morvane
