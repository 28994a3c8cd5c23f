// The faults random sequences found, each as the short sequence that showed it.
#include "commandSequence.h"
#include "core/base/bmp.h"
#include "core/brush/strokePoint.h"
#include "core/cmd/imageBody.h"
#include "core/cmd/layerBodies.h"
#include "core/cmd/layerCommands.h"
#include "core/cmd/layerLongBodies.h"
#include "core/cmd/paperBodies.h"
#include "core/cmd/selectionBodies.h"
#include "core/paper/masks/maskList.h"
#include "platform/cp932.h"
#include "platform/workerPool.h"
#include "support/recordingMessageSink.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace morvane::test {
namespace {

using sequence::Action;

class CommandSequenceCases : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BlendModeTable::init(); }
    void SetUp() override { ASSERT_TRUE(doc.start()); }

    static Action stroke(std::int32_t layer, std::vector<StrokePoint> points) {
        Action x;
        x.kind = Action::Kind::Stroke;
        x.a = layer;
        for (const StrokePoint &p : points) {
            std::uint8_t bytes[12];
            putI32(bytes, p.x);
            putI32(bytes + 4, p.y);
            putI32(bytes + 8, p.pressure);
            x.extra.insert(x.extra.end(), bytes, bytes + 12);
        }
        return x;
    }
    static Action pen(std::int32_t kind, std::int32_t radius, std::int32_t flattening) {
        Action x;
        x.kind = Action::Kind::Pen;
        x.a = kind;
        x.b = radius;
        x.c = flattening;
        return x;
    }
    // A layer command with this body.
    template <class Body> static Action layerCommand(std::uint8_t code, const Body &body) {
        Action x;
        x.group = kGroupLayer;
        x.code = code;
        const auto bytes = body.encode();
        x.body.assign(bytes.begin(), bytes.end());
        return x;
    }
    // Layer code 8 on row: shown, at depth, with this mode and colour protection.
    static Action attributesOf(std::uint16_t row, std::uint16_t depth, std::uint8_t blendMode = 0,
                               std::uint8_t colorProtect = 0) {
        LayerAttributesBody body;
        body.layer = row;
        body.attrs.blendMode = blendMode;
        body.attrs.colorProtect = colorProtect;
        body.attrs.depth = depth;
        body.attrs.flags = LayerAttrBody::kVisible;
        return layerCommand(kLayerAttributes, body);
    }
    static Action attributes(std::uint8_t blendMode, std::uint8_t colorProtect) {
        return attributesOf(1, 0, blendMode, colorProtect);
    }
    // A command as the shrunk sequences print it: group, code and the body in hex.
    static Action recorded(std::uint8_t group, std::uint8_t code, const std::string &hex) {
        Action x;
        x.group = group;
        x.code = code;
        for (std::size_t i = 0; i < hex.size();) {
            if (hex[i] == ' ') {
                ++i;
                continue;
            }
            x.body.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
            i += 2;
        }
        return x;
    }
    // The new-layer command with a layer name, as it is recorded: the name as its extra data
    // (CP932, ended by a zero and padded to four bytes) and that length in the body's slot.
    static Action named(Action x, const std::string &utf8) {
        const std::string name = utf8ToCp932(utf8);
        x.extra.assign(name.begin(), name.end());
        x.extra.resize((name.size() + 4) & ~std::size_t{3}, 0);
        putU32(x.body.data() + kNewLayerNameSlotAt, static_cast<std::uint32_t>(x.extra.size()));
        return x;
    }
    // The command with another code of the same body.
    static Action withCode(Action x, std::uint8_t code) {
        x.code = code;
        return x;
    }
    // n zero bytes in the hex of recorded().
    static std::string zeros(std::size_t n) { return std::string(2 * n, '0'); }
    // A coordinate of the shrunk lists (pixels) in 16.16.
    static std::int32_t fx(double pixels) { return static_cast<std::int32_t>(pixels * 65536); }
    static Action undo() {
        Action x;
        x.kind = Action::Kind::Undo;
        return x;
    }
    static Action attributesWithDepth(std::uint16_t depth) { return attributesOf(1, depth); }
    // Layer code 41: the folder at `from` and its `members` layers moved to `to`, at `depth`.
    static Action moveFolder(std::uint16_t from, std::uint16_t to, std::uint16_t depth,
                             std::uint16_t members) {
        return layerCommand(kLayerMoveFolder, LayerPlaceBody{from, to, depth, members});
    }
    // Layer code 42: the folder at `row` and its `members` layers set to `depth`.
    static Action folderLevel(std::uint16_t row, std::uint16_t depth, std::uint16_t members) {
        return layerCommand(kLayerFolderLevel, LayerPlaceBody{row, row, depth, members});
    }
    // Layer code 40: the layer at `from` moved to `to`, at `depth`.
    static Action moveToDepth(std::uint16_t from, std::uint16_t to, std::uint16_t depth) {
        return layerCommand(kLayerMoveToLevel, LayerPlaceBody{from, to, depth, 0});
    }
    // Layer code 0: a new row above `below` with these flags, canvas, depth and opacity.
    static Action newRow(std::uint16_t below, std::uint32_t flags, const Box &rect = {0, 0, 40, 32},
                         std::uint16_t depth = 0, std::uint8_t opacity = 255) {
        Action x;
        x.group = kGroupLayer;
        x.code = kLayerNew;
        x.body.assign(LayerDesc::kSize, 0);
        LayerDesc desc;
        desc.index = below;
        desc.rect = rect;
        desc.opacity = opacity;
        desc.depth = depth;
        desc.flags = flags;
        desc.write(x.body.data());
        return x;
    }
    static Action newFolder(std::uint16_t below) {
        return newRow(below, LayerDesc::kVisible | LayerDesc::kFolder);
    }
    // Layer code 26: the layer at row filled with one colour (0xAARRGGBB) all over its canvas.
    static Action refill(std::uint16_t row, std::uint32_t colour) {
        return layerCommand(kLayerRefill, LayerValueBody{row, 0, colour});
    }
    // A layer code whose body is two rows, a kind and no colour.
    static Action kinds(std::uint8_t code, std::uint16_t layer, std::uint16_t other,
                        std::uint8_t kind) {
        return layerCommand(code, LayerKindBody{layer, other, kind, 0, 0});
    }
    // Layer code 34: a single-colour layer above row, opaque where the selection is.
    static Action colourFromSelection(std::uint16_t row) {
        return layerCommand(kLayerColourFromMask, LayerKindBody{row, 0, 0, 255, 0x2040C0});
    }
    // Layer code 16: a 6 x 6 picture pasted as a new layer above row, with no attribute parts.
    static Action pasted(std::uint16_t row) {
        BMP picture;
        EXPECT_TRUE(picture.create(6, 6, 32));
        std::uint8_t *bits = picture.getBits();
        std::fill(bits, bits + picture.getBitsSize(), std::uint8_t{0xC0});
        DibPacketBuf packet;
        EXPECT_TRUE(packet.setBitmap(picture, 2, row, {}));
        Action x;
        x.group = kGroupLayer;
        x.code = kLayerFromImage;
        x.body.assign(packet.bytes().begin(), packet.bytes().end());
        x.extra.assign(bits, bits + packet.pixelByteCount());
        return x;
    }
    // A layer code whose body is a pair of rows.
    static Action pair(std::uint8_t code, std::uint16_t first, std::uint16_t second = 0) {
        return layerCommand(code, LayerPairBody{first, second});
    }
    // Paper code 10: the paper trimmed to w x h from (x, y).
    static Action trim(std::int32_t x0, std::int32_t y0, std::int32_t w, std::int32_t h) {
        Action x;
        x.group = kGroupPaper;
        x.code = 10;
        x.body.assign(26, 0);
        putU32(x.body.data() + 2, static_cast<std::uint32_t>(x0));
        putU32(x.body.data() + 6, static_cast<std::uint32_t>(y0));
        putU32(x.body.data() + 10, static_cast<std::uint32_t>(w));
        putU32(x.body.data() + 14, static_cast<std::uint32_t>(h));
        return x;
    }
    // Layer code 22: the part of the layer at row under the selection moved by (dx, dy), the
    // corners of the source rectangle given.
    static Action moved(std::uint16_t row, const Box &src, std::int32_t dx, std::int32_t dy) {
        Action x;
        x.group = kGroupLayer;
        x.code = 22;
        x.body.assign(138, 0);
        std::uint8_t *b = x.body.data();
        putU16(b, row);
        putU32(b + 6, 2);
        const std::int32_t r[4] = {src.x, src.y, src.w, src.h};
        for (int i = 0; i < 4; ++i)
            putI32(b + 10 + 4 * i, r[i]);
        const std::int32_t xs[4] = {src.x, src.x + src.w, src.x + src.w, src.x};
        const std::int32_t ys[4] = {src.y, src.y, src.y + src.h, src.y + src.h};
        for (int i = 0; i < 4; ++i) {
            putI32(b + 26 + 8 * i, (xs[i] + dx) * 65536);
            putI32(b + 30 + 8 * i, (ys[i] + dy) * 65536);
        }
        return x;
    }
    static Action resolution(std::uint16_t dpi) {
        Action x;
        x.group = kGroupPaper;
        x.code = 7;
        x.body.assign(14, 0);
        putU16(x.body.data(), dpi);
        return x;
    }

    TempDir dir;
    RecordingMessageSink sink;
    ThreadSinkScope scope{sink};
    sequence::Document doc;
};

// Values a paper file cannot hold are refused by the command with -7: nothing is recorded,
// nothing changes, and the history stays.
TEST_F(CommandSequenceCases, ValuesAPaperFileCannotHoldAreRefusedAtTheCommand) {
    const struct {
        const char *what;
        Action action;
    } cases[] = {
        {"blend mode 23", attributes(23, 0)},
        {"colour protection 1", attributes(0, 1)},
        {"resolution 17", resolution(17)},
        {"resolution 1201", resolution(1201)},
        {"a stroke point at INT_MIN", stroke(1, {{INT_MIN, 5 << 16, 0x8000}})},
        {"a stroke point past the coordinate limit", stroke(1, {{4 << 16, 1 << 30, 0x8000}})},
        {"a depth the layer's folders do not give it", attributesWithDepth(1)},
        {"a folder move of a plain layer", moveFolder(1, 0, 1, 1)},
        {"a move into a folder that is not there", moveToDepth(1, 0, 1)},
    };
    doc.apply(resolution(144));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const sequence::Snapshot before = sequence::Snapshot::of(doc.mgr.paper());
        const std::uint32_t written = doc.mgr.writePosition();
        const std::size_t undo = doc.mgr.undoStack().undoList().size();
        doc.apply(c.action);
        EXPECT_TRUE(sequence::Snapshot::of(doc.mgr.paper()) == before);
        EXPECT_EQ(doc.mgr.writePosition(), written);
        EXPECT_EQ(doc.mgr.undoStack().undoList().size(), undo);
    }
    // The values in range pass.
    doc.apply(attributes(22, 255));
    EXPECT_EQ(doc.mgr.paper().layers().at(1)->attrs().blendMode, 22);
    EXPECT_EQ(doc.mgr.paper().layers().at(1)->attrs().colorProtect, 255);
}

// Each keeps the promises (under AddressSanitizer, the first also proves the stamp a target
// lands is alive; under ThreadSanitizer, the ones on a wide paper run their loops on eight
// workers).
TEST_F(CommandSequenceCases, SequencesThatOnceBrokeAPromiseKeepThemAll) {
    const ScopedThreadCount workers(8);
    // Small fixtures spread over the threads as large work does.
    const ScopedWorkPerThread spread(0);
    const struct {
        const char *what;
        std::vector<Action> actions;
        // The paper's width: ten blocks give the loops over blocks work for several threads.
        std::int32_t width = sequence::kPaperWidth;
    } cases[] = {
        {"a new outline empties the pen-shape cache between two strokes",
         {stroke(1, {{10 << 16, 10 << 16, 0x8000}, {20 << 16, 12 << 16, 0x9000}}), pen(0, 636, 992),
          stroke(1, {{12 << 16, 14 << 16, 0x8000}, {30 << 16, 20 << 16, 0xA000}}), pen(4, 636, 900),
          stroke(1, {{5 << 16, 5 << 16, 0x8000}, {35 << 16, 25 << 16, 0xA000}})}},
        {"a stroke wholly off the paper is refused and keeps the history",
         {resolution(96), stroke(0, {{39 << 16, 60 << 16, 0x8000}, {80 << 16, 70 << 16, 0x8000}})}},
        {"a folder on a trimmed paper",
         {newFolder(1), trim(-3, -2, 30, 25),
          stroke(1, {{2 << 16, 2 << 16, 0x8000}, {9 << 16, 7 << 16, 0x9000}})}},
        {"a flood-fill selection into a new mask leaves it unnamed (seed 2)",
         {recorded(kGroupSelection, 21,
                   "01000100 01000000 11000000 0000820c 03006c3b 10000000 0000")}},
        {"a rectangle selection into a new mask leaves it unnamed (seed 19)",
         {recorded(kGroupLayer, 34, "00000000 00070000 94b8e400 00000000 00000000"),
          recorded(kGroupSelection, 16, "02000100 01005c53 0700ceda 080044a5 0300ef9b 1600")}},
        {"an undone new layer gives its default name back (seed 3)",
         {recorded(kGroupPaper, 23, "00000100 000000ff 00004030 2000"), undo(),
          recorded(kGroupLayer, 34, "01000000 008a0000 4ef68e00 00000000 00000000")}},
        {"the attributes command keeps a layer out of a folder that is not there (seed 17)",
         {recorded(kGroupPaper, 23, "00000300 020000ff 00004030 2000"),
          recorded(kGroupLayer, 8,
                   "02000000 0000156e 01000201 000000b1 00000000 00000000 00000000 00000000 "
                   "00000000 00000000 0000")}},
        {"a merge down takes nothing a mirror left past the upper layer's edge (seed 10360)",
         {recorded(kGroupLayer, 35, "00000000 03000000 00000000 00000000 00000000"),
          recorded(kGroupFilter, 16, "01000100" + zeros(42)),
          stroke(0, {{fx(20.3571), fx(0.0677), 40842}}),
          stroke(2, {{fx(36.3656), fx(17.9399), 50472}}), recorded(kGroupLayer, 6, "01000000")}},
        {"a merge down after a greyscale filter and an undone stroke (seed 10926)",
         {recorded(kGroupLayer, 0,
                   "00000000 00001e00 00000800 00000700 00000600 000000ff 00000100" + zeros(26)),
          recorded(kGroupFilter, 4, "01000200" + zeros(42)),
          stroke(0, {{fx(8.44139), fx(44.1076), 58959}}), undo(),
          stroke(1, {{fx(17.5838), fx(7.81973), 49966}}), recorded(kGroupLayer, 6, "01000000")}},
        {"a fill after a stroke on a single-colour layer sees the layer's colour (seed 10436)",
         {recorded(kGroupPaper, 23, "00000000 000000ff 00004030 2000"),
          stroke(1, {{fx(13.8677), fx(15.2694), 47155}}),
          recorded(kGroupSelection, 21,
                   "00000000 04000000 04000000 0000c17e 0d001ccd 24000000 0000"),
          recorded(kGroupFill, 8,
                   "01000000 2000a99b a2ff0000 00000d0e 00000000 00000000 0b000000 000004fb "
                   "0900b583 09000000 0000")}},
        {"a refused command between a stroke and a fill on a single-colour layer (seed 11214)",
         {recorded(kGroupPaper, 15, zeros(14)),
          recorded(kGroupPaper, 23, "00000400 020000ff 00004030 2000"),
          stroke(3, {{fx(6.99704), fx(26.0761), 25438}}),
          recorded(kGroupLayer, 41, "02000300 02000200 00000000 00000000 00000000"),
          recorded(kGroupFill, 4,
                   "03000000 20001a28 b8ff0000 0000110b 00000000 00000000 2d000000 0000ee8b "
                   "0600f762 1d000000 0000")}},
        {"a stroke past a rotated layer's old edge stays inside the selection (seed 20287)",
         {recorded(kGroupSelection, 21,
                   "00000000 01000000 46000000 0000464b 0b00a840 1c000000 0000"),
          stroke(0, {{fx(30.936), fx(4.95599), 54222}}),
          recorded(kGroupLayer, 13, "01000000 000029c3 00000000 00000000 00000000"),
          stroke(1, {{fx(10.1425), fx(8.14346), 35022}}), undo(),
          stroke(1, {{fx(47.5546), fx(32.9791), 11551}})}},
        {"a stroke on a rotated layer that was not current (seed 21166)",
         {recorded(kGroupPaper, 15, zeros(14)), stroke(0, {{fx(32.6693), fx(19.1073), 42776}}),
          undo(), recorded(kGroupSelection, 0, "00000000 0300"),
          recorded(kGroupLayer, 13, "02000000 000060c2 00000000 00000000 00000000"),
          stroke(2, {{fx(3.79736), fx(18.2725), 24243}})}},
        {"a folder holding a layer is not converted to a plain layer (seed 20047)",
         {recorded(kGroupLayer, 0,
                   "01000000 00001900 00001600 00001400 00001100 0000004d 00000110" + zeros(26)),
          recorded(kGroupLayer, 0,
                   "03000000 00000400 00000100 00001700 00001200 0000008e 00000110" + zeros(26)),
          recorded(kGroupPaper, 23, "00000400 010000ff 00004030 2000"),
          recorded(kGroupLayer, 33, "03000000 01000000 ba472000 00000000 00000000")}},
        {"a copy of a layer in a folder is not put where no folder holds it (seed 41210)",
         {recorded(kGroupLayer, 0,
                   "01000000 0000fcff ffff1700 00000f00 00001d00 000000ab 00000110" + zeros(26)),
          recorded(kGroupPaper, 23, "00000400 010000ff 00004030 2000"),
          recorded(kGroupLayer, 3, "03000000")}},
        {"a folder that holds a layer is not deleted alone (seed 40490)",
         {recorded(kGroupLayer, 0,
                   "01000000 00000800 00000a00 00001b00 00000100 000000ae 00000110" + zeros(26)),
          recorded(kGroupPaper, 23, "00000300 000000ff 00004030 2000"),
          recorded(kGroupLayer, 1, "02000000")}},
        {"a folder a layer was moved into is not deleted alone (seed 42238)",
         {recorded(kGroupLayer, 0,
                   "01000000 0000f9ff ffff1500 00000700 00000b00 000000ab 00000110" + zeros(26)),
          recorded(kGroupLayer, 40, "00000200 01000000 00000000 00000000 00000000"),
          recorded(kGroupLayer, 1, "01000000")}},
        {"a folder's level that leaves its layers in no folder is refused (seed 50647)",
         {recorded(kGroupLayer, 0,
                   "01000000 00001b00 00001000 00000b00 00001d00 000000ff 00000110" + zeros(26)),
          recorded(kGroupPaper, 23, "00000200 020000ff 00004030 2000"),
          recorded(kGroupLayer, 1, "00000000"), undo(),
          recorded(kGroupLayer, 42, "02000000 01000100 00000000 00000000 00000000")}},
        // The paper file holds every folder whatever it was made from: a folder converted
        // from a layer covers the paper (not the layer's canvas of a trimmed, resized or new
        // layer), and the reader keeps a folder stored over another canvas.
        {"a layer of a trimmed paper converted to a folder",
         {trim(-2, 0, 8, 10), recorded(kGroupLayer, 33, "01000000 03000000" + zeros(12))}},
        {"a layer of a resized paper converted to a folder",
         {recorded(kGroupPaper, 8, "04000000 00000000 00001e00 00001900" + zeros(10)),
          recorded(kGroupLayer, 33, "01000000 03000000" + zeros(12))}},
        {"a new layer converted to a folder",
         {recorded(kGroupLayer, 0,
                   "01000000 0000fbff ffff0300 00001400 00003c00 000000ff 00000100" + zeros(26)),
          recorded(kGroupLayer, 33, "02000000 03000000" + zeros(12))}},
        // A search of the composite reads the layers as they are, not as the paper was last
        // composited: an undone size change composites the whole paper, a replay does not.
        {"a colour-range fill of the composite after an undone canvas size",
         {stroke(1, {{17 << 16, 20 << 16, 0x8000},
                     {26 << 16, 21 << 16, 0x8000},
                     {21 << 16, 8 << 16, 0x8000}}),
          recorded(kGroupPaper, 8, "04000000 00000000 00002500 00001400" + zeros(10)), undo(),
          recorded(kGroupFill, 8,
                   "01000000 00002883 70ff0000 0000be10 00000000 00000000 2f000100 01000000 "
                   "1c000000 18000000 0000")}},
        {"a colour-range fill of the composite after an undone resample",
         {stroke(1, {{11 << 16, 27 << 16, 0x8000},
                     {18 << 16, 25 << 16, 0x8000},
                     {39 << 16, 10 << 16, 0x8000}}),
          recorded(kGroupPaper, 9, "00000000 00000000 00001d00 00002200" + zeros(10)), undo(),
          recorded(kGroupFill, 8,
                   "01000000 0200c960 15ff0000 0000d40a 00000000 00000000 21000100 00000000 "
                   "1a000000 09000000 0000")}},
        {"a colour-range selection of the composite after an undone trim",
         {stroke(1, {{8 << 16, 16 << 16, 0x10000}, {30 << 16, 16 << 16, 0x10000}}),
          trim(-2, -2, 30, 25), undo(),
          recorded(kGroupSelection, 21,
                   "00000000 02000000 08000100 00000000 14000000 10000000 0000")}},
        // The colour planes of a single-colour layer share one block image, which the merge
        // of the moved part gave to several threads at once.
        {"a single-colour layer's selection moved on a paper of ten blocks",
         {recorded(kGroupLayer, 33, "01000000 02000000 80402000" + zeros(8)),
          recorded(kGroupSelection, 16, "01000000 02000000 0a000000 04000000 58020000 1c00"),
          moved(1, {0, 0, 640, 32}, 3, 2)},
         640},
        {"a stroke left of a rotated layer's old edge (seed 21394)",
         {stroke(0, {{fx(23.3609), fx(37.165), 60770}}), undo(),
          recorded(kGroupLayer, 13, "01000000 0000a0c1 00000000 00000000 00000000"),
          recorded(kGroupLayer, 0,
                   "03000000 00001d00 00000600 00000600 00001200 000000ff 00000110" + zeros(26)),
          undo(), recorded(kGroupSelection, 0, "00000000 0300"),
          stroke(1, {{fx(-0.554108), fx(10.8517), 48453}})}},
        // The layer held no paint, and the fill covers all of it.
        {"a refill of the bottom layer redraws all it fills (seed 7)",
         {recorded(kGroupLayer, 26, "00000000 56d1f1a2" + zeros(12))}},
        // The blocks the matrix draws take from all the layer holds, past the source rectangle.
        {"a layer moved through a matrix beyond its source rectangle (seed 2074)",
         {recorded(kGroupPaper, 23, "00000200 000000ff 00004030 2000"),
          recorded(kGroupPaper, 23, "00000100 010000ff 00004030 2000"),
          stroke(3, {{fx(26.3173), fx(18.2119), 14664}}),
          recorded(kGroupLayer, 14,
                   "0300ffff 00000200 00001200 00000600 00001000 00001000 000060a3 0d00cb24 "
                   "0200f060 1e005dac 01007fe6 1d000f54 1200bb77 0e00546f 12000000 00000000 "
                   "f03f0000 00000000 00000000 00000000 10c00000 00000000 00000000 00000000 "
                   "f03f0000 00000000 10c00000 00000000 00000000 00000000 0000")}},
        // The undo of the attributes chooses layer 1 again, which the stroke had moved from.
        {"an undo chooses the layer a stroke on another layer took",
         {attributesOf(1, 0), stroke(0, {{4 << 16, 4 << 16, 0x8000}, {12 << 16, 10 << 16, 0x9000}}),
          undo(), undo()}},
        // A folder with no member shown to transform: the selection stays as it was, and the
        // command keeps its record.
        {"a folder holding only a folder transformed with the selection",
         {recorded(kGroupLayer, 0,
                   "09000000 00000300 00001400 00000d00 00002400 000000d2 00000110 00006d58 "
                   "7a000000" +
                       zeros(18)),
          named(recorded(kGroupLayer, 0,
                         "02000000 00002000 00000a00 00000c00 00000100 00000038 01000130 "
                         "0000d850 66000000" +
                             zeros(18)),
                "下塗り"),
          recorded(kGroupLayer, 54,
                   "02000000 04000100 00001300 00001100 00002000 00002600 000079ff 2b006270 "
                   "1a00edb6 2800c575 23008700 1e009e8f 1f001349 21003b8a 1600590e 0cbf6344 "
                   "babfaab4 97f4c60a d2bfcbfd 59c6b45e 4940aab4 97f4c60a d23f590e 0cbf6344 "
                   "babf38bb 1a39b9d3 36400001 00000000 00000000 00000000 0000")}},
        {"a folder holding only a hidden layer moved by its corners with the selection",
         {newFolder(1), newRow(2, 0, {0, 0, 40, 32}, 1),
          withCode(moved(2, {4, 4, 16, 16}, 3, 2), kLayerFolderCornersMask)}},
        {"a select-all after a new layer past a resampled paper's edge, saved as PSD",
         {recorded(kGroupPaper, 9, "00000000 00000000 00001800 00001900" + zeros(10)),
          recorded(kGroupLayer, 0,
                   "01000000 00001900 00000b00 00000200 00001000 00000080 00000100" + zeros(26)),
          recorded(kGroupSelection, 0, "02000000 0300")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const sequence::Verdict v = sequence::check(c.actions, dir.path(), c.width);
        EXPECT_TRUE(v) << v.promise << ": " << v.detail;
    }
}

// Layers clipped to a layer show only on its paint, and a clipped layer right above a folder
// clips to nothing. A layer added, taken away (made the selection too), moved, merged, set to
// another depth or made a folder beside them, or a folder moved, taken away, merged, released
// or made a layer, gives them another base wherever their paint lies, even when the layer
// itself was hidden. A layer or folder entering or leaving a folder takes or loses its
// visibility and opacity, and a new layer shows as it is made, whatever the row below it.
// Each step's report covers what the step changed on the picture.
TEST_F(CommandSequenceCases, ListEditsReportTheLayersClippedBesideThemAndTheFoldersAround) {
    constexpr std::uint32_t kShown = LayerDesc::kVisible;
    constexpr std::uint32_t kClipped = LayerDesc::kVisible | LayerDesc::kClipping;
    const Box square{4, 4, 6, 6};
    // Row 1 painted all over, row 2 a square painted, row 3 clipped to it and painted all
    // over, then the edit.
    const auto clippedTo = [&](std::uint32_t squareFlags, const Action &edit) {
        return std::vector<Action>{
            newRow(1, squareFlags, square), refill(2, 0xFF2040C0), newRow(2, kClipped),
            refill(3, 0xFF30C050),          refill(1, 0xFF808080), edit};
    };
    // A folder at row 2 (these flags and opacity) holding row 3, a square painted, and row 4
    // clipped right above the folder and painted all over, then the edit.
    const auto folderBelowClipped = [&](std::uint32_t flags, std::uint8_t opacity,
                                        const Action &edit) {
        return std::vector<Action>{
            newRow(1, flags | LayerDesc::kFolder, {0, 0, 40, 32}, 0, opacity),
            newRow(2, kShown, square, 1),
            refill(3, 0xFF2040C0),
            newRow(3, kClipped),
            refill(4, 0xFF30C050),
            edit};
    };
    // The selection a box from (3, 3) to (4, 8), by the left edge of the square.
    Action select;
    select.group = kGroupSelection;
    select.code = kSelectBox;
    SelectionShapeBody box;
    box.head = {.layerIndex = 1, .maskIndex = 0, .mode = 2};
    box.first = {fx(3), fx(3)};
    box.second = {fx(4), fx(8)};
    const auto selectBytes = box.encode();
    select.body.assign(selectBytes.begin(), selectBytes.end());
    std::vector<Action> fromMask = clippedTo(kShown, select);
    fromMask.push_back(pair(kLayerNewFromMask, 2, 0));
    const struct {
        const char *what;
        std::vector<Action> actions;
    } cases[] = {
        {"a layer moved from under the layer clipped to it",
         clippedTo(kShown, pair(kLayerMove, 2, 1))},
        {"a hidden layer moved from under the layer clipped to it",
         clippedTo(0, pair(kLayerMove, 2, 1))},
        {"a layer deleted from under the layer clipped to it",
         clippedTo(kShown, pair(kLayerDelete, 2))},
        {"a hidden layer deleted from under the layer clipped to it",
         clippedTo(0, pair(kLayerDelete, 2))},
        {"a layer merged down from under the layer clipped to it",
         clippedTo(kShown, pair(kLayerMergeDown, 2))},
        {"a new layer under the layer clipped", clippedTo(kShown, newRow(2, kShown, square))},
        {"a picture pasted as a layer under the layer clipped", clippedTo(kShown, pasted(2))},
        {"a layer copied under the layer clipped",
         {newRow(1, kShown, {20, 20, 6, 6}), refill(2, 0xFF808080), newRow(2, kShown, square),
          refill(3, 0xFF2040C0), newRow(3, kClipped), refill(4, 0xFF30C050),
          pair(kLayerDuplicate, 2, 4)}},
        {"a layer made from the selection under the layer clipped", fromMask},
        {"a hidden folder released", folderBelowClipped(0, 255, pair(kLayerReleaseFolder, 2))},
        {"a folder at half opacity released",
         folderBelowClipped(kShown, 128, pair(kLayerReleaseFolder, 2))},
        {"a folder released under the layer clipped above it",
         folderBelowClipped(kShown, 255, pair(kLayerReleaseFolder, 2))},
        {"a folder merged under the layer clipped above it",
         folderBelowClipped(kShown, 255, pair(kLayerMergeFolder, 2))},
        {"a hidden layer moved to a level from under the layer clipped to it",
         clippedTo(0, moveToDepth(2, 1, 0))},
        {"a hidden empty folder moved under the layer clipped",
         {newRow(0, LayerDesc::kFolder), newRow(2, kShown, square), refill(3, 0xFF2040C0),
          newRow(3, kClipped), refill(4, 0xFF30C050), moveFolder(1, 3, 0, 0)}},
        {"a folder taken out of a folder at half opacity",
         {newRow(1, kShown | LayerDesc::kFolder, {0, 0, 40, 32}, 0, 128),
          newRow(2, kShown | LayerDesc::kFolder, {0, 0, 40, 32}, 1),
          newRow(3, kShown, {0, 0, 40, 32}, 2), refill(4, 0xFF2040C0), folderLevel(3, 0, 1)}},
        {"a layer merged into the one below from under the layer clipped to it",
         clippedTo(kShown, kinds(kLayerMerge, 2, 1, 0))},
        {"a layer under the layer clipped made a folder",
         clippedTo(kShown, kinds(kLayerConvert, 2, 0, kLayerTypeFolder))},
        {"an empty folder under the layer clipped above it made a layer",
         {newRow(1, kShown, square), refill(2, 0xFF2040C0), newFolder(2), newRow(3, kClipped),
          refill(4, 0xFF30C050), kinds(kLayerConvert, 3, 0, kLayerTypeNormal)}},
        {"a single-colour layer under the layer clipped made the selection",
         [&] {
             std::vector<Action> v =
                 clippedTo(kShown, kinds(kLayerConvert, 2, 0, kLayerTypeSingleColor));
             Action x;
             x.group = kGroupPaper;
             x.code = kPaperLayerToSelection;
             const auto bytes = LayerToSelectionBody{kMaskNew, 2, 0}.encode();
             x.body.assign(bytes.begin(), bytes.end());
             v.push_back(x);
             return v;
         }()},
        {"a single-colour layer made from the selection above a hidden layer",
         {newRow(1, 0), select, colourFromSelection(2)}},
        {"a folder at half opacity made above the members of a folder",
         {newFolder(1), newRow(2, kShown, {0, 0, 40, 32}, 1), refill(3, 0xFF2040C0),
          newRow(2, kShown | LayerDesc::kFolder, {0, 0, 40, 32}, 0, 128)}},
        {"a layer set out of a folder at half opacity",
         {newRow(1, kShown | LayerDesc::kFolder, {0, 0, 40, 32}, 0, 128),
          newRow(2, kShown, {0, 0, 40, 32}, 1), refill(3, 0xFF2040C0), attributesOf(3, 0)}},
        {"a layer under the layer clipped set into the folder below",
         {newFolder(1), newRow(2, kShown, square), refill(3, 0xFF2040C0), newRow(3, kClipped),
          refill(4, 0xFF30C050), attributesOf(3, 1)}},
        {"an empty folder deleted from under the layer clipped above it",
         {newRow(1, kShown, square), refill(2, 0xFF2040C0), newFolder(2), newRow(3, kClipped),
          refill(4, 0xFF30C050), pair(kLayerDeleteFolder, 3)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const sequence::Verdict v = sequence::check(c.actions, dir.path());
        EXPECT_TRUE(v) << v.promise << ": " << v.detail;
    }
}

// Undo and redo choose the current layer as far as the record keeps it: a layer record and a
// paper record take the one of their state before (undo) or after (redo) the command; a pixel
// record keeps none, so a stroke, which makes its layer current, leaves that layer current
// when it is undone, and a replay of the recording cannot know which layer was current.
TEST_F(CommandSequenceCases, UndoAndRedoChooseTheCurrentLayerWhereTheRecordKeepsIt) {
    const auto newLayer = [](std::uint16_t below) {
        Action x;
        x.group = kGroupLayer;
        x.code = kLayerNew;
        x.body.assign(LayerDesc::kSize, 0);
        LayerDesc desc;
        desc.index = below;
        desc.rect = {0, 0, 40, 32};
        desc.opacity = 255;
        desc.flags = LayerDesc::kVisible;
        desc.write(x.body.data());
        return x;
    };
    const struct {
        const char *what;
        Action action;
        bool restores;
    } cases[] = {
        {"a stroke on layer 0 (a pixel record)",
         stroke(0, {{4 << 16, 4 << 16, 0x8000}, {12 << 16, 10 << 16, 0x9000}}), false},
        {"layer 3 moved to the bottom (a layer record)", recorded(kGroupLayer, 2, "03000000"),
         true},
        {"the paper colour made the bottom layer (a paper record)",
         recorded(kGroupPaper, 15, zeros(14)), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        sequence::Document d;
        ASSERT_TRUE(d.start());
        d.apply(newLayer(1));
        d.apply(newLayer(2));
        ASSERT_EQ(d.mgr.paper().currentLayer(), 3);
        d.apply(c.action);
        const std::int32_t after = d.mgr.paper().currentLayer();
        ASSERT_NE(after, 3) << "the command chose another layer";
        sequence::HistoryStep step = sequence::stepHistory(d, false);
        ASSERT_TRUE(step.done);
        EXPECT_EQ(step.restored, c.restores);
        EXPECT_EQ(d.mgr.paper().currentLayer(), c.restores ? 3 : after);
        step = sequence::stepHistory(d, true);
        ASSERT_TRUE(step.done);
        EXPECT_EQ(d.mgr.paper().currentLayer(), after);
        const sequence::Verdict v =
            sequence::check({newLayer(1), newLayer(2), c.action, undo(), c.action}, dir.path());
        EXPECT_TRUE(v) << v.promise << ": " << v.detail;
    }
}

// A stroke on a layer that holds no pixels of its own to draw on (a folder, or a single-colour
// layer made by converting a layer or from a mask) is either refused, changing nothing, or
// drawn with an undo record that gives the paper back; the history before it stays whole.
TEST_F(CommandSequenceCases, StrokesOnFoldersAndSingleColourLayersKeepTheHistory) {
    const auto longBody = [](std::uint8_t code, std::uint16_t a, std::uint16_t b, std::int32_t c,
                             std::uint32_t d) {
        Action x;
        x.group = kGroupLayer;
        x.code = code;
        x.body.assign(20, 0);
        putU16(x.body.data(), a);
        putU16(x.body.data() + 2, b);
        putU32(x.body.data() + 4, static_cast<std::uint32_t>(c));
        putU32(x.body.data() + 8, d);
        return x;
    };
    const struct {
        const char *what;
        Action make;
        std::int32_t layer;
    } cases[] = {
        {"a folder", newFolder(1), 2},
        {"a layer converted to a single colour (code 33)",
         longBody(33, 1, 0, kLayerTypeSingleColor, 0x3060A0), 1},
        {"a single-colour layer from a mask (code 34)", longBody(34, 0, 0, 0x0700, 0xE4B894), 1},
    };
    const Action first = stroke(1, {{4 << 16, 4 << 16, 0x8000}, {12 << 16, 10 << 16, 0x9000}});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        sequence::Document d;
        ASSERT_TRUE(d.start());
        const sequence::Snapshot start = sequence::Snapshot::of(d.mgr.paper());
        d.apply(first);
        d.apply(c.make);
        ASSERT_EQ(d.mgr.undoStack().undoList().size(), 2u) << "the layer was made";
        const sequence::Snapshot before = sequence::Snapshot::of(d.mgr.paper());
        const std::uint32_t commands = d.mgr.commandCount();
        const std::uint32_t written = d.mgr.writePosition();
        const Action x =
            stroke(c.layer, {{6 << 16, 5 << 16, 0x8000}, {30 << 16, 22 << 16, 0xA000}});
        d.apply(x);
        if (d.mgr.commandCount() == commands) {
            EXPECT_TRUE(sequence::Snapshot::of(d.mgr.paper()) == before) << "refused unchanged";
            EXPECT_EQ(d.mgr.writePosition(), written);
            EXPECT_EQ(d.mgr.undoStack().undoList().size(), 2u);
        } else {
            ASSERT_EQ(d.mgr.undoStack().undoList().size(), 3u) << "drawn with its record";
            UndoResult result;
            ASSERT_TRUE(d.mgr.undo(result));
            EXPECT_TRUE(sequence::Snapshot::of(d.mgr.paper()) == before) << "undone";
        }
        UndoResult result;
        while (!d.mgr.undoStack().undoList().empty())
            ASSERT_TRUE(d.mgr.undo(result));
        EXPECT_TRUE(sequence::Snapshot::of(d.mgr.paper()) == start) << "undone to the start";
        const sequence::Verdict v = sequence::check({first, c.make, x}, dir.path());
        EXPECT_TRUE(v) << v.promise << ": " << v.detail;
    }
}

// A stroke on a folder, which has no pixels of its own, is refused before anything is drawn,
// with or without a history, and the user is told that a folder takes no such edit, not that
// an undo record failed.
TEST_F(CommandSequenceCases, AStrokeOnAFolderIsRefusedAsAFolderEdit) {
    // The folder is the last row; a row past the end is drawn on the last row too.
    for (const auto &[history, row] : {std::pair{true, 2}, std::pair{false, 2},
                                       std::pair{true, 0xFFFF}, std::pair{false, 0xFFFF}}) {
        SCOPED_TRACE(testing::Message()
                     << (history ? "with a history" : "without a history") << ", row " << row);
        RecordingMessageSink sink;
        ThreadSinkScope scope{sink};
        sequence::Document d;
        ASSERT_TRUE(d.start());
        d.apply(newFolder(1));
        if (!history)
            d.mgr.undoStack().setLimit(0);
        const std::size_t undo = d.mgr.undoStack().undoList().size();
        const sequence::Snapshot before = sequence::Snapshot::of(d.mgr.paper());
        const std::uint32_t commands = d.mgr.commandCount();
        const std::uint32_t written = d.mgr.writePosition();
        d.apply(stroke(row, {{6 << 16, 5 << 16, 0x8000}, {30 << 16, 22 << 16, 0xA000}}));
        EXPECT_EQ(d.mgr.commandCount(), commands);
        EXPECT_EQ(d.mgr.writePosition(), written);
        EXPECT_EQ(d.mgr.undoStack().undoList().size(), undo);
        EXPECT_TRUE(sequence::Snapshot::of(d.mgr.paper()) == before);
        const std::string shown = sink.joined(RecordingMessageSink::Kind::Warning);
        EXPECT_NE(shown.find("レイヤフォルダにこの操作は実行できません！\n"), std::string::npos)
            << shown;
        EXPECT_EQ(shown.find("アンドゥの作成"), std::string::npos) << shown;
    }
}

} // namespace
} // namespace morvane::test
