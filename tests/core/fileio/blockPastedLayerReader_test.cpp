// The blocks of a pasted layer, read by the file code for the paste command.

#include "core/fileio/blockPastedLayerReader.h"

#include "core/base/byteFields.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/layerCommands.h"
#include "core/fileio/planeBlocks_p.h"
#include "core/materials/materialItem.h"
#include "paperFileFixture.h"

#include <gtest/gtest.h>

namespace morvane::test {
namespace {

// Prepares a paper with one distinctive layer on top, whose values differ enough from each other
// to show a field read from the wrong offset. The tests turn that layer into block bytes with the
// file writers and hand them to the reader under test.
class PastedLayerReaderTest : public PaperFileTest {
protected:
    void SetUp() override {
        PaperFileTest::SetUp();
        LayerDesc desc;
        desc.rect = Box{-10, 5, 120, 90};
        desc.name = "貼る層";
        desc.opacity = 77;
        desc.blendMode = 2;
        source = addOnTop(desc);
        ASSERT_GE(source, 0);
        LayerBase &layer = *paper.layers().at(source);
        // The extra planes have to exist before extraPlanes() is dereferenced for painting.
        ASSERT_TRUE(layer.createExtraPlanes());
        paintPlanes(*layer.extraPlanes(), Box{0, 10, 60, 40}, 5);
    }
    // What a writer of the file code puts into a file, as bytes.
    template <class Write> std::string written(const std::string &name, Write write) {
        {
            // The inner scope ends the File's life before the bytes are read back, so the reading
            // does not compete with an open writer.
            File file;
            // EXPECT is used because this function returns a value, and the ASSERT macros work
            // just in functions returning void.
            EXPECT_TRUE(file.open(dir.file(name), File::ModeWrite | File::ModeCreate));
            EXPECT_EQ(write(file), 0);
        }
        return readFileBytes(dir.file(name));
    }
    // The pointer looks into the string, so the string must outlive it and stay unchanged
    // meanwhile.
    static const std::uint8_t *bytes(const std::string &s) {
        return reinterpret_cast<const std::uint8_t *>(s.data());
    }

    BlockPastedLayerReader reader;
    std::int32_t source = -1;
};

TEST_F(PastedLayerReaderTest, ReadsTheLayerRecordAndRefusesDamagedOnes) {
    LayerBase &layer = *paper.layers().at(source);
    const std::string record =
        written("lyr", [&](File &f) { return BlockFileWriter::writeLayerHead(f, layer); });
    LayerDesc desc;
    std::unique_ptr<PatternParams> texture;
    ASSERT_TRUE(reader.readLayerBlock(bytes(record), record.size(), desc, texture));
    EXPECT_EQ(desc.name, "貼る層");
    EXPECT_EQ(desc.opacity, 77);
    EXPECT_EQ(desc.blendMode, 2);
    EXPECT_EQ(desc.rect, layer.rect());

    std::string damaged = record;
    // Spoils the tag at the start of the block's head. Each later damage begins again from the
    // good record, so that just one thing is wrong at a time.
    damaged[0] = 'X';
    EXPECT_FALSE(reader.readLayerBlock(bytes(damaged), damaged.size(), desc, texture));
    // 8 bytes of head and 87 of body are one byte less than the smallest body the reader takes.
    EXPECT_FALSE(reader.readLayerBlock(bytes(record), 8 + 87, desc, texture)) << "short record";
    damaged = record;
    putU16(reinterpret_cast<std::uint8_t *>(damaged.data()) + 8 + 8, 2);
    EXPECT_FALSE(reader.readLayerBlock(bytes(damaged), damaged.size(), desc, texture))
        << "a later version";
    damaged = record;
    // Left edge and width are both 0x40404040. Their sum, 0x80808080, is more than a signed 32-bit
    // value holds, so a range check that simply adds them would be misled.
    putI32(reinterpret_cast<std::uint8_t *>(damaged.data()) + 8 + 24, 0x40404040);
    putI32(reinterpret_cast<std::uint8_t *>(damaged.data()) + 8 + 32, 0x40404040);
    EXPECT_FALSE(reader.readLayerBlock(bytes(damaged), damaged.size(), desc, texture))
        << "a canvas no layer can have, whose right edge overflows";
    EXPECT_EQ(desc.rect, layer.rect()) << "a refused record leaves the description alone";
    // The record is sound, but it is a layer's and not a paper's, so the paper check must turn it
    // down.
    EXPECT_FALSE(reader.checkPaperBlock(bytes(record), record.size()));
}

// A paste of layout 3 through the command manager: the record names the layer and both
// extra channels arrive.
TEST_F(PastedLayerReaderTest, PastesALayerWithItsRecordAndExtraChannels) {
    LayerBase &layer = *paper.layers().at(source);
    const std::string record =
        written("lyr", [&](File &f) { return BlockFileWriter::writeLayerHead(f, layer); });
    BlkPlanes &extra = *layer.extraPlanes();
    const std::string first =
        written("c0", [&](File &f) { return BlockFileWriter::writePlane(f, *extra.plane(0), 16); });
    const std::string second =
        written("c1", [&](File &f) { return BlockFileWriter::writePlane(f, *extra.plane(1), 17); });

    // The fixed part is 44 bytes and gives the lengths of what follows it: record, first channel,
    // second channel, then a bitmap header. The parts must be appended in that order, since the
    // lengths are the means of finding where each one starts.
    std::vector<std::uint8_t> body(44, 0);
    body[18] = 3;
    putU16(body.data() + 20, 40);
    // A 4 by 4 image at 4 bytes a pixel is 64 bytes, which must agree with the bitmap header below
    // and with the pixels passed as the command's extra data.
    putU32(body.data() + 24, 4 * 4 * 4);
    putU16(body.data() + 28, 0);
    putU16(body.data() + 34, static_cast<std::uint16_t>(record.size()));
    putU32(body.data() + 36, static_cast<std::uint32_t>(first.size()));
    putU32(body.data() + 40, static_cast<std::uint32_t>(second.size()));
    for (const std::string *part : {&record, &first, &second})
        body.insert(body.end(), part->begin(), part->end());
    std::uint8_t info[40] = {};
    putU32(info, 40);
    putU32(info + 4, 4);
    putU32(info + 8, 4);
    putU16(info + 12, 1);
    putU16(info + 14, 32);
    body.insert(body.end(), info, info + 40);
    const std::vector<std::uint8_t> bits(64, 0x80);

    CmdMngr manager;
    ASSERT_TRUE(manager.paper().setup({64, 48}, 72));
    // Installs a pointer to the fixture's reader that outlasts this call, so it has to be taken
    // out again before the fixture goes away.
    setPastedLayerReader(&reader);
    CmdParam command;
    command.group = kGroupLayer;
    command.code = 16;
    // The command keeps bare pointers into body and bits. They are taken after the last insert,
    // because growing the vector could move its bytes.
    command.body = body.data();
    command.bodyLength = static_cast<std::int32_t>(body.size());
    command.extra = bits.data();
    command.extraLength = static_cast<std::int32_t>(bits.size());
    const std::int32_t result = layerCommand(manager, command, manager.context());
    // Removed before the result is asserted: a failing ASSERT leaves the test at once and would
    // otherwise leave the pointer installed.
    setPastedLayerReader(nullptr);
    ASSERT_EQ(result, CmdMngr::kDone);
    // Index 1 is the layer above the one the new paper starts with.
    const LayerBase &pasted = *manager.paper().layers().at(1);
    EXPECT_EQ(pasted.name(), "貼る層");
    EXPECT_EQ(pasted.attrs().opacity, 77);
    ASSERT_TRUE(pasted.hasExtraPlanes());
    for (std::int32_t i = 0; i < 2; ++i) {
        // The points lie inside the painted box, which starts at 0,10 and is 60 by 40, so 59,49 is
        // its last pixel and would expose a channel cut short.
        for (const Point p : {Point{5, 15}, Point{30, 30}, Point{59, 49}}) {
            const std::uint8_t *a = extra.plane(i)->pixelAddress(p);
            const std::uint8_t *b = pasted.extraPlanes()->plane(i)->pixelAddress(p);
            // Both addresses are checked before they are dereferenced, so a missing pixel fails
            // the test and does not crash it.
            ASSERT_TRUE(a && b);
            EXPECT_EQ(*a, *b) << i << ": " << p.x << "," << p.y;
        }
    }
}

} // namespace
} // namespace morvane::test
