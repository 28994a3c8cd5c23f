// The private clipboard blocks: written by the paper file's writers, checked on the way back,
// and made into a new paper by the paste command (paper code 3).

#include "core/fileio/blockPastedLayerReader.h"
#include "core/fileio/blockPastedPaperReader.h"
#include "core/fileio/clipBlockReader.h"
#include "core/fileio/clipBlockWriter.h"

#include "clipSourceFixture.h"
#include "core/base/byteFields.h"
#include "core/base/gbmp.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/paperCommandFixture.h"
#include "core/cmd/paperCommands.h"
#include "core/fileio/paperHeader.h"
#include "support/maskFixture.h"

#include <gtest/gtest.h>

namespace morvane::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A paper with a textured, named layer that has extra planes, in a command manager.
class ClipBlocksTest : public ::testing::Test {
protected:
    // The readers installed here are members of this fixture, handed over by address, so TearDown
    // has to put null back before they go. The seed 3 fixes values that the tests quote: opacity
    // 150 + 3 = 153 and blend mode 3.
    void SetUp() override {
        Paper &paper = manager.paper();
        ASSERT_TRUE(paper.setup({64, 48}, 200));
        layer = addCopySource(paper, "線画", 3);
        ASSERT_GE(layer, 0);
        setPastedLayerReader(&layerReader);
        setPastedPaperReader(&paperReader);
    }
    void TearDown() override {
        setPastedLayerReader(nullptr);
        setPastedPaperReader(nullptr);
    }
    // What `argument` means depends on `kind`: for 3 it is the address of a ClipRenameRequest, for
    // 4 a layer row, for 5 and 6 a row in the low 16 bits with a plane number above it. The code
    // starts at -1, so a call that sets none cannot be taken for one that reported 0.
    Bytes block(std::int32_t kind, std::intptr_t argument, std::int32_t *code = nullptr) {
        std::int32_t c = -1;
        Bytes out = manager.clipboardBlock(ClipBlockWriter::instance(), kind, argument, &c);
        if (code)
            *code = c;
        return out;
    }
    // The image body of a paste as a new paper (layout 2 or 3), the DIB's info then rows.
    static Packet pasteBody(const Bytes &dib, const std::vector<const Bytes *> &parts) {
        // Callers pass two parts or four: layout 3 reads parts[2] and parts[3] for the channel
        // blocks, so three parts would run past the vector.
        const std::uint8_t layout = parts.size() > 2 ? 3 : 2;
        Packet p(kGroupPaper, 3, 44);
        p.u8(18, layout);
        const std::uint32_t bits = static_cast<std::uint32_t>(dib.size() - 40);
        // Layout 3 narrows the info size and the record length to 16 bits, which frees 36 and 40
        // for the two channel lengths. A part whose length goes into 16 bits must stay below 65536
        // bytes, or the cast drops the upper half.
        if (layout == 2)
            p.u32(20, 40)
                .u32(28, bits)
                .u16(34, std::uint16_t(parts[0]->size()))
                .u32(36, std::uint32_t(parts[1]->size()));
        else
            p.u16(20, 40)
                .u32(24, bits)
                .u16(32, std::uint16_t(parts[0]->size()))
                .u16(34, std::uint16_t(parts[1]->size()))
                .u32(36, std::uint32_t(parts[2]->size()))
                .u32(40, std::uint32_t(parts[3]->size()));
        // The parts follow the fixed fields in the order of their lengths, then comes the DIB's
        // info; the rows travel apart in `extra`. An empty part adds no bytes and is known by its
        // length of 0.
        for (const Bytes *part : parts)
            p.body.insert(p.body.end(), part->begin(), part->end());
        p.body.insert(p.body.end(), dib.begin(), dib.begin() + 40);
        p.extra.assign(dib.begin() + 40, dib.end());
        return p;
    }

    CmdMngr manager;
    BlockPastedLayerReader layerReader;
    BlockPastedPaperReader paperReader;
    std::int32_t layer = -1;
};

TEST_F(ClipBlocksTest, RenamedLayerBlockKeepsRecordAndTextureAndPassesTheFraming) {
    const ClipRenameRequest rename{layer, ClipRenameRequest::kRename, "%s (コピー)"};
    const Bytes record = block(3, reinterpret_cast<std::intptr_t>(&rename));
    ASSERT_FALSE(record.empty());
    std::size_t length = 0;
    // A length equal to the whole block shows that the check went over the name and the texture
    // too, not just the 96 bytes of the bare record.
    ASSERT_EQ(ClipBlockReader::checkLayerAttr(record.data(), record.size(), length), 0);
    EXPECT_EQ(length, record.size());

    LayerDesc desc;
    std::unique_ptr<PatternParams> texture;
    ASSERT_TRUE(layerReader.readLayerBlock(record.data(), record.size(), desc, texture));
    EXPECT_EQ(desc.name, "線画 (コピー)");
    EXPECT_EQ(desc.opacity, 153);
    EXPECT_EQ(desc.blendMode, 3);
    EXPECT_EQ(desc.rect, (Box{-4, -2, 72, 52}));
    ASSERT_TRUE(texture);
    EXPECT_TRUE(texture->equals(*manager.paper().layers().at(layer)->texture()));

    // A format without "%s" is the whole name; a directive in it is only text.
    const ClipRenameRequest plain{layer, ClipRenameRequest::kRename, "%d%n"};
    const Bytes other = block(3, reinterpret_cast<std::intptr_t>(&plain));
    ASSERT_TRUE(layerReader.readLayerBlock(other.data(), other.size(), desc, texture));
    EXPECT_EQ(desc.name, "%d%n");
}

TEST_F(ClipBlocksTest, BuildersRefuseWhatDoesNotExist) {
    std::int32_t code = 0;
    EXPECT_TRUE(block(4, 99, &code).empty());
    EXPECT_EQ(code, 25);
    // The layer does have extra planes, but the number 2 in the upper half names none of them; the
    // calls that succeed use 0 and 1.
    EXPECT_TRUE(block(5, layer | (2 << 16), &code).empty());
    EXPECT_EQ(code, 25);
    EXPECT_TRUE(block(7, 0, &code).empty());
    EXPECT_EQ(code, 25);
    // Layer 0 has no extra planes: no channel block, code 3.
    EXPECT_TRUE(block(5, 0, &code).empty());
    EXPECT_EQ(code, 3);
}

// With a selection, the alpha of the copied image and the copied planes are multiplied by it
// under its rectangle and kept outside it.
TEST_F(ClipBlocksTest, SelectionMultipliesAlphaAndPlanes) {
    Paper &paper = manager.paper();
    LayerBase &l = *paper.layers().at(layer);
    // The fill makes the layer opaque over the paper, so the alpha at both checked points starts
    // from 255 and a difference can come from the selection alone.
    ASSERT_TRUE(l.fillChannels(Box{0, 0, 64, 48}, 0xFF336699, 15));
    const Box selected{10, 10, 20, 12};
    // Half coverage tells multiplying apart from clearing and from a plain copy. The mask has to
    // be in the paper before block() runs, because the selection is not passed as an argument.
    ASSERT_EQ(paper.masks().insertAt(
                  0, makeMask(paper.masks(), selected,
                              [](std::int32_t, std::int32_t) { return std::uint8_t{128}; })),
              0);

    GBMP image;
    ASSERT_TRUE(image.attachGlobal(block(4, layer)));
    const auto alphaAt = [&](std::int32_t x, std::int32_t y) {
        return image.rowAddress(x + 4, y + 2)[3]; // the image starts at the layer's corner
    };
    EXPECT_EQ(alphaAt(15, 15), 128); // 255 * 128 / 255
    EXPECT_EQ(alphaAt(5, 5), 255);

    const Bytes channel = block(5, layer);
    ASSERT_FALSE(channel.empty());
    CmdMngr other;
    ASSERT_TRUE(other.paper().setup({64, 48}, 72));
    LayerDesc same;
    // With the source's rectangle, one paper point addresses the same pixel on both sides of the
    // comparison below. The extra planes have to be created before the read, since the reader is
    // given planes that exist.
    same.rect = l.rect();
    LayerBase &target = *other.paper().layers().at(other.paper().layers().addLayerFromDesc(same));
    ASSERT_TRUE(target.createExtraPlanes());
    ASSERT_TRUE(layerReader.readPlaneBlock(channel.data(), channel.size(), *target.extraPlanes()));
    // One point lies inside the selection, one above and to the left of it, and one to its right
    // on a row that the selection crosses.
    for (const Point p : {Point{15, 15}, Point{5, 5}, Point{40, 20}}) {
        const std::uint8_t source = *l.planeAt(0)->pixelAddress(p);
        const std::uint8_t copied = *target.planeAt(0)->pixelAddress(p);
        // Box holds a corner and a size, so {10, 10, 20, 12} covers x from 10 to 29 and y from 10
        // to 21. Inside, a plane value of 200 is expected as 200 * 128 / 255 = 100, the fraction
        // dropped.
        const bool inside = p.x >= 10 && p.x < 30 && p.y >= 10 && p.y < 22;
        EXPECT_EQ(copied, inside ? source * 128 / 255 : source) << p.x << "," << p.y;
    }
}

// One change to a sound block and the code the check must answer with. The value is written before
// the end is cut off, so the offset has to lie within the uncut bytes.
struct FramingCase {
    const char *what;
    std::size_t offset; // where a 32-bit value is put; SIZE_MAX for none
    std::uint32_t value;
    std::size_t cut; // bytes taken off the end
    std::int32_t code;
};

TEST_F(ClipBlocksTest, PaperAttributeFramingIsChecked) {
    const Bytes sound = block(1, 0);
    ASSERT_EQ(sound.size(), 72u);
    // The version shares its 32-bit word with other data, so that case replaces the low 16 bits
    // and keeps the upper ones; otherwise two things would change at once.
    const FramingCase cases[] = {
        {"sound", SIZE_MAX, 0, 0, 0},
        {"short", SIZE_MAX, 0, 1, 13},
        {"tag", 0, 0x52504151, 0, 32},
        {"header size 60", 4, 60, 0, 33},
        {"version 3", 16, 3 | (getU32(sound.data() + 16) & 0xFFFF0000u), 0, 37},
    };
    for (const FramingCase &c : cases) {
        Bytes bytes = sound;
        if (c.offset != SIZE_MAX)
            putU32(bytes.data() + c.offset, c.value);
        bytes.resize(bytes.size() - c.cut);
        // Starting from 1 shows that a refusal sets the length to 0 and does not merely leave it
        // alone.
        std::size_t length = 1;
        EXPECT_EQ(ClipBlockReader::checkPaperAttr(bytes.data(), bytes.size(), length), c.code)
            << c.what;
        EXPECT_EQ(length, c.code == 0 ? 72u : 0u) << c.what;
    }
}

TEST_F(ClipBlocksTest, LayerAttributeFramingIsChecked) {
    const Bytes sound = block(2, layer);
    // The bare record: no name flag, body 88.
    Bytes bare(sound.begin(), sound.begin() + 96);
    // The body length leaves out the first 8 bytes: 96 - 8 = 88. With the name cut off, the flag
    // 0x100 at 12 has to go too, or the check would look for a name past the end.
    putU32(bare.data() + 4, 88);
    putU32(bare.data() + 12, getU32(bare.data() + 12) & ~0x100u);
    std::size_t length = 0;
    ASSERT_EQ(ClipBlockReader::checkLayerAttr(bare.data(), bare.size(), length), 0);
    EXPECT_EQ(length, 96u);

    // Two cases sit just below a limit: a cut of sound.size() - 95 leaves 95 bytes of the 96
    // needed, and a body of 87 is one short of 88. In the last case the body is just the record
    // while the name flag is still set, so the name falls outside the body: 33, not the 49 of a
    // name that runs past the bytes.
    const FramingCase cases[] = {
        {"sound", SIZE_MAX, 0, 0, 0},
        {"short record", SIZE_MAX, 0, sound.size() - 95, 13},
        {"tag", 0, 0x2052594D, 0, 32},
        {"body below the record", 4, 87, 0, 33},
        {"body past the bytes", 4, 0x7FFFFFF0, 0, 13},
        {"version 2", 16, 2, 0, 37},
        {"name past the bytes", 96, 0x10000, 0, 49},
        {"name past the body", 4, 88, 0, 33},
    };
    for (const FramingCase &c : cases) {
        Bytes bytes = sound;
        if (c.offset != SIZE_MAX)
            putU32(bytes.data() + c.offset, c.value);
        bytes.resize(bytes.size() - c.cut);
        EXPECT_EQ(ClipBlockReader::checkLayerAttr(bytes.data(), bytes.size(), length), c.code)
            << c.what;
    }
    EXPECT_EQ(ClipBlockReader::checkData(0), 3);
    EXPECT_EQ(ClipBlockReader::checkData(1), 0);
}

// Layout 3 with both records: one layer, the pasted one, with its name, texture and extra
// channels, and the next default layer name numbered 2.
TEST_F(ClipBlocksTest, NewPaperFromClipboardRebuildsTheLayer) {
    const Bytes paperAttr = block(1, 0);
    const ClipRenameRequest rename{layer, ClipRenameRequest::kRename, "%s (コピー)"};
    const Bytes record = block(3, reinterpret_cast<std::intptr_t>(&rename));
    const Bytes first = block(5, layer), second = block(6, layer | 0x10000);
    const Bytes dib = block(4, layer);
    ASSERT_FALSE(first.empty() || second.empty() || dib.empty());
    const LayerBase &source = *manager.paper().layers().at(layer);

    CmdMngr target;
    const Packet p = pasteBody(dib, {&paperAttr, &record, &first, &second});
    ASSERT_EQ(newPaperFromClipboard(target, p.param()), CmdMngr::kDone);
    const Paper &made = target.paper();
    // The size is that of the copied paper, not the 72 x 52 of the image: the layer keeps its
    // canvas beyond the paper's edges.
    EXPECT_EQ(made.size(), (Size{64, 48}));
    EXPECT_EQ(made.resolution(), 200);
    ASSERT_EQ(made.layers().count(), 1);
    const LayerBase &pasted = *made.layers().at(0);
    EXPECT_EQ(pasted.name(), "線画 (コピー)");
    EXPECT_EQ(pasted.attrs(), source.attrs());
    EXPECT_EQ(pasted.rect(), source.rect());
    ASSERT_TRUE(pasted.hasTexture());
    EXPECT_TRUE(pasted.texture()->equals(*source.texture()));
    expectSamePlanes(*source.image(), *pasted.image());
    ASSERT_TRUE(pasted.hasExtraPlanes());
    expectSamePlanes(*source.extraPlanes(), *pasted.extraPlanes());
    EXPECT_EQ(target.paper().layers().nextLayerName(), "レイヤ 2");
}

TEST_F(ClipBlocksTest, NewPaperFromClipboardChecksEveryPartFirst) {
    const Bytes paperAttr = block(1, 0);
    const Bytes record = block(2, layer);
    const Bytes dib = block(4, layer);
    const Bytes none;
    Bytes shortRecord(record.begin(), record.begin() + 95);
    Bytes wrongTag(record.begin(), record.begin() + 96);
    wrongTag[0] = 'X';
    Bytes badPaper = paperAttr;
    putU32(badPaper.data() + 4, 60);

    CmdMngr target;
    // A size of 10 x 10 matches neither the copied paper nor the image, so a paper replaced before
    // the refusal would show.
    ASSERT_TRUE(target.paper().setup({10, 10}, 72));
    for (const auto &[what, parts] :
         std::vector<std::pair<const char *, std::vector<const Bytes *>>>{
             {"record of 95 bytes", {&paperAttr, &shortRecord}},
             {"record with a wrong tag", {&paperAttr, &wrongTag}},
             {"paper header size 60", {&badPaper, &record}}}) {
        const Packet p = pasteBody(dib, parts);
        EXPECT_EQ(newPaperFromClipboard(target, p.param()), CmdMngr::kBadParameter) << what;
        EXPECT_EQ(target.paper().size(), (Size{10, 10})) << what;
    }
    Packet truncated = pasteBody(dib, {&paperAttr, &record});
    // The body was built from the full rows, so its size field at 28 now claims one byte more than
    // `extra` holds.
    truncated.extra.pop_back();
    EXPECT_EQ(newPaperFromClipboard(target, truncated.param()), CmdMngr::kBadParameter);

    // Without the paper attributes the image alone makes the paper.
    const Packet alone = pasteBody(dib, {&none, &record});
    ASSERT_EQ(newPaperFromClipboard(target, alone.param()), CmdMngr::kDone);
    // 72 x 52 is the image's own size, used because the attribute part has length 0.
    EXPECT_EQ(target.paper().size(), (Size{72, 52}));
    EXPECT_EQ(target.paper().layers().count(), 1);
}

} // namespace
} // namespace morvane::test
