/*
 * Round-trip tests for the PSD reader: the fixture has the writer save a tiny file to a temporary
 * folder, and each test opens the result with a fresh reader object and checks what was parsed.
 * Input the writer would not produce by itself is made in two ways, either by passing raw layer
 * blocks and image resources through the write callbacks, or by changing bytes in the saved file
 * and storing it again. Those byte edits rest on the layout computed by firstRecord(), so a change
 * to what write() saves can move the offsets they depend on.
 */
#include "core/fileio/bigEndianFields_p.h"
#include "core/fileio/psdFile.h"
#include "core/fileio/psdFileType.h"
#include "core/fileio/psdImport.h"
#include "core/fileio/psdWriteCallbacks_p.h"
#include "paperFileFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace morvane::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// An extra tagged block for a layer record. The key must hold at least four characters, because
// write() copies exactly four bytes from it.
struct Block {
    std::string key;
    Bytes data;
};

// What varies between records. The -1 defaults leave both kinds unset, so a divider or section
// seen after reading must come from the caller's blocks.
struct RecordRecipe {
    std::int32_t sectionKind = -1;
    std::int32_t dividerKind = -1;
    std::int32_t blendMode = 0;
    std::vector<Block> blocks;
};

struct Resource {
    std::uint16_t id;
    Bytes data;
};

// Small PSD files written through the writer's callbacks: 4 x 3 RGB, one 2 x 2 red channel
// per record, records, caller blocks and caller resources as given.
class PsdReaderTest : public ::testing::Test {
protected:
    // Saves a file and returns its path; reusing a name replaces the earlier file. The lambdas
    // capture the arguments by reference and hand out pointers into them, which holds because
    // save() runs before this function returns. Failures are reported with EXPECT, since the
    // ASSERT macros cannot be used in a function that returns a value.
    std::string write(const std::string &name, const std::vector<RecordRecipe> &records,
                      const std::vector<Resource> &resources = {}) {
        PsdFile psd;
        PsdInfo info;
        info.bitsPerPixel = 24;
        info.width = 4;
        info.height = 3;
        info.typeCode = 1;
        info.colorChannels = 3;
        info.channelCount = 3;
        info.layerCount = static_cast<std::int32_t>(records.size());
        EXPECT_EQ(psd.prepareWrite(info), 0);
        // Shared by both pixel callbacks: a layer channel takes the first 4 bytes (2 x 2) and a
        // composite plane all 12 (4 x 3). Being static, it can be used by lambdas that capture
        // nothing.
        static std::uint8_t pixels[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        PsdWriteCallbacks cb;
        cb.layerAttr = [&](PsdLayerAttr &a) {
            const RecordRecipe &r = records[static_cast<std::size_t>(a.index)];
            a.channelCount = 1;
            a.bounds = {0, 0, 2, 2};
            a.opacity = 255;
            a.blendMode = r.blendMode;
            a.sectionKind = r.sectionKind;
            a.dividerKind = r.dividerKind;
            a.name = "r" + std::to_string(a.index);
            return true;
        };
        cb.layerChannel = [](PsdChannelData &d) {
            d.channelId = 0;
            return true;
        };
        cb.layerChannelData = [](PsdChannelData &d) {
            d.data = pixels;
            d.delivered = 4;
            return true;
        };
        cb.imageChannelData = [](PsdChannelData &d) {
            d.data = pixels;
            d.delivered = 12;
            return true;
        };
        cb.layerBlocks = [&](std::int32_t layer, std::int32_t i, char key[4],
                             const std::uint8_t *&data, std::uint32_t &length) {
            const auto &blocks = records[static_cast<std::size_t>(layer)].blocks;
            // Returning false ends the list for this layer; a record without blocks ends it at
            // index 0.
            if (i >= static_cast<std::int32_t>(blocks.size()))
                return false;
            const Block &b = blocks[static_cast<std::size_t>(i)];
            std::memcpy(key, b.key.data(), 4);
            data = b.data.data();
            length = static_cast<std::uint32_t>(b.data.size());
            return true;
        };
        cb.userResource = [&](std::int32_t i, std::uint16_t &id, std::string &,
                              const std::uint8_t *&data, std::uint32_t &length) {
            if (i >= static_cast<std::int32_t>(resources.size()))
                return false;
            id = resources[static_cast<std::size_t>(i)].id;
            data = resources[static_cast<std::size_t>(i)].data.data();
            length = static_cast<std::uint32_t>(resources[static_cast<std::size_t>(i)].data.size());
            return true;
        };
        const std::string path = dir.file(name);
        EXPECT_EQ(psd.save(path, &cb), 0);
        return path;
    }

    // Builds one record per value, in file order. A negative value gives an ordinary layer with
    // section kind 0, and any other value gives section kind 2 with that divider kind, so
    // kinds({0, -1, 1}) is a divider, a layer and the folder that closes over it.
    static std::vector<RecordRecipe> kinds(std::initializer_list<std::int32_t> dividers) {
        std::vector<RecordRecipe> out;
        for (const std::int32_t d : dividers)
            out.push_back({d < 0 ? 0 : 2, d, 0, {}});
        return out;
    }

    // The offset of the first record of a file written by write().
    static std::size_t firstRecord(const std::string &bytes) {
        const auto *p = reinterpret_cast<const std::uint8_t *>(bytes.data());
        // The header and an empty colour mode section take 30 bytes, then comes the 4-byte
        // resource length and the resources themselves. After those, two 4-byte section lengths
        // and the 2-byte layer count precede the first record.
        const std::size_t resources = 30 + 4 + getBE32(p + 30);
        return resources + 4 + 4 + 2;
    }

    TempDir dir;
    RecordingMessageSink::Installed sink;
};

TEST_F(PsdReaderTest, FoldersPairDividersWithTheirFolderRecords) {
    PsdFile psd;
    // 0 divider, 1 divider, 2 layer, 3 folder, 4 layer, 5 folder.
    ASSERT_EQ(psd.open(write("nested.psd", kinds({0, 0, -1, 1, -1, 2}))), 0);
    // The inner pair comes first because its folder record is reached first. In {1, 1, 3, 1} the
    // divider is record 1 and the folder record 3, with one record between them; in {0, 4, 5, 0}
    // records 0 and 5 enclose four.
    ASSERT_EQ(psd.folders.size(), 2u);
    EXPECT_EQ(psd.folders[0], (PsdFolderRange{1, 1, 3, 1}));
    EXPECT_EQ(psd.folders[1], (PsdFolderRange{0, 4, 5, 0}));
    EXPECT_EQ(psd.unmatchedMarkers, 0);
    PsdFolderRange f;
    // Record 2 lies in both folders and gets the innermost. Record 4 comes after the inner
    // folder's closing record 3, so the outer one is its answer.
    ASSERT_TRUE(psd.findEnclosingFolder(2, f));
    EXPECT_EQ(f, psd.folders[0]);
    ASSERT_TRUE(psd.findEnclosingFolder(4, f));
    EXPECT_EQ(f, psd.folders[1]);
    // Either end of a pair finds the folder, but a layer inside it does not.
    ASSERT_TRUE(psd.findFolder(1, f));
    EXPECT_EQ(f, psd.folders[0]);
    ASSERT_TRUE(psd.findFolder(3, f));
    EXPECT_EQ(f, psd.folders[0]);
    EXPECT_FALSE(psd.findFolder(2, f));

    // In the first case the folder record takes the nearest divider and leaves the other over; in
    // the second there is no divider to take.
    const struct {
        std::vector<RecordRecipe> records;
        std::size_t folders;
        std::int32_t unmatched;
    } cases[] = {
        {kinds({0, 0, 1}), 1, 1},
        {kinds({-1, 1}), 0, 1},
        {kinds({0, 0, -1}), 0, 1},
    };
    for (const auto &c : cases) {
        PsdFile other;
        ASSERT_EQ(other.open(write("pairs.psd", c.records)), 0);
        EXPECT_EQ(other.folders.size(), c.folders);
        EXPECT_EQ(other.unmatchedMarkers, c.unmatched);
    }
}

// A divider block is known by its type in every form the format has: the type alone, with a
// blend signature and any key, and with a sub-type after them.
TEST_F(PsdReaderTest, SectionAndDividerBlocksAreReadInEveryForm) {
    // The type is stored as a big-endian 32-bit number, so the blocks are 4 bytes long, 12 with
    // signature and key, or 16 with the sub-type. Stored type 3 reads back as divider kind 0,
    // while 1 and 2 keep their values.
    const auto lsct = [](std::uint32_t type, const std::string &tail) {
        Bytes b(4);
        putBE32(b.data(), type);
        b.insert(b.end(), tail.begin(), tail.end());
        return Block{"lsct", b};
    };
    // The explicit length keeps the leading zero bytes, which would otherwise end the string at
    // once.
    const std::string subType("\0\0\0\1", 4);
    const struct {
        Block block;
        std::int32_t sectionKind;
        std::int32_t dividerKind;
    } cases[] = {
        {{"lnsr", {'l', 'a', 'y', 'r'}}, 0, -1},
        {{"lnsr", {'c', 'o', 'n', 't'}}, 3, -1},
        {{"lnsr", {'w', 'h', 'a', 't'}}, -2, -1},
        {{"lnsr", Bytes(8, 'a')}, -1, -1},
        {lsct(3, ""), -1, 0},
        {lsct(1, ""), -1, 1},
        {lsct(2, ""), -1, 2},
        {lsct(1, "8BIMpass"), -1, 1},
        {lsct(1, "8BIMmul "), -1, 1},
        {lsct(2, "8BIMdiff"), -1, 2},
        {lsct(3, "8BIMnorm"), -1, 0},
        {lsct(3, std::string(8, '\0')), -1, 0},
        {lsct(2, "8BIMnorm" + subType), -1, 2},
        {lsct(3, "8BIMpass" + subType), -1, 0},
        {lsct(0, "8BIMnorm"), -1, -1},
        {lsct(4, ""), -1, -1},
        {{"lsct", {0, 0, 1}}, -1, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.block.key + " of " + std::to_string(c.block.data.size()));
        PsdFile psd;
        // Blend mode 99 has no key of its own, so the reader must report -1. This also shows that
        // a blend key inside the divider block, such as the one in "8BIMmul ", does not replace
        // the record's blend mode.
        ASSERT_EQ(psd.open(write("kinds.psd", {RecordRecipe{-1, -1, 99, {c.block}}})), 0);
        PsdLayerAttr attr;
        ASSERT_EQ(psd.getLayerAttr(0, attr), 0);
        EXPECT_EQ(attr.sectionKind, c.sectionKind);
        EXPECT_EQ(attr.dividerKind, c.dividerKind);
        EXPECT_EQ(attr.blendMode, -1) << "a key outside the table";
    }
}

TEST_F(PsdReaderTest, UnicodeNamesAreBoundedByTheirBlock) {
    // A count of a million characters in a block holding two.
    Bytes luni(4);
    // The block is 8 bytes long: the count, then two UTF-16 units. The reader has to stop at (8 -
    // 4) / 2 = 2 characters whatever the count says, and the record's plain name stays separate.
    putBE32(luni.data(), 1000000);
    luni.insert(luni.end(), {0x30, 0xE2, 0x30, 0xEB});
    PsdFile psd;
    ASSERT_EQ(psd.open(write("luni.psd", {RecordRecipe{-1, -1, 0, {{"luni", luni}}}})), 0);
    PsdLayerAttr attr;
    ASSERT_EQ(psd.getLayerAttr(0, attr), 0);
    EXPECT_TRUE(attr.hasUnicodeName);
    EXPECT_EQ(attr.unicodeName, "モル");
    EXPECT_EQ(attr.name, "r0");
}

TEST_F(PsdReaderTest, ResourcesOfTheWrongSizeOrSignatureAreNotTaken) {
    PsdFile psd;
    // One byte short for the resolution and one byte too many for the target layer. Opening still
    // succeeds and the fields keep their unset values.
    ASSERT_EQ(psd.open(write("res.psd", {}, {{1005, Bytes(15, 1)}, {1024, {0, 0, 0}}})), 0);
    EXPECT_EQ(psd.hResolution, 0);
    EXPECT_FALSE(psd.flags & PsdFlag::kResolution);
    EXPECT_EQ(psd.targetLayer, -1);

    std::string bytes = readFileBytes(write("sig.psd", {}, {{1000, {1, 2}}}));
    // The search starts at 34, just past the resource length, so it finds the signature of the
    // first resource. Unlike a wrong size, a wrong signature makes the whole open fail.
    const std::size_t at = bytes.find("8BIM", 34);
    ASSERT_NE(at, std::string::npos);
    bytes[at + 3] = 'X';
    ASSERT_TRUE(writeFileBytes(dir.file("sig.psd"), bytes));
    PsdFile bad;
    EXPECT_EQ(bad.open(dir.file("sig.psd")), PsdCode::kBadSignature);
}

TEST_F(PsdReaderTest, ANegativeLayerCountMeansMergedTransparency) {
    std::string bytes = readFileBytes(write("merged.psd", kinds({-1, -1, -1})));
    // The count is the signed 16-bit field directly before the first record; 0xFFFD is 65533, or
    // -3 in two's complement.
    const std::size_t count = firstRecord(bytes) - 2;
    bytes[count] = '\xFF';
    bytes[count + 1] = '\xFD'; // -3
    ASSERT_TRUE(writeFileBytes(dir.file("merged.psd"), bytes));
    PsdFile psd;
    ASSERT_EQ(psd.open(dir.file("merged.psd")), 0);
    EXPECT_EQ(psd.layerCount, 3);
    EXPECT_TRUE(psd.flags & PsdFlag::kMergedAlpha);
}

TEST_F(PsdReaderTest, DamagedRecordsAndRowsAreErrorsNotOverReads) {
    const std::string good = readFileBytes(write("good.psd", kinds({-1})));
    const std::size_t record = firstRecord(good);
    // Returns a changed copy, so the good bytes stay available for the later steps.
    const auto patched = [&](std::size_t at, std::uint32_t value) {
        std::string b = good;
        putBE32(reinterpret_cast<std::uint8_t *>(b.data()) + at, value);
        return b;
    };
    // Bounds far outside any image: refused.
    ASSERT_TRUE(writeFileBytes(dir.file("bounds.psd"), patched(record + 12, 0x7FFFFFF0)));
    PsdFile bounds;
    // The bounds open the record as four 32-bit values, so offset 12 is the last of them, and it
    // is rejected while opening.
    EXPECT_EQ(bounds.open(dir.file("bounds.psd")), PsdCode::kRecordShort);

    // The channel's first row count claims more bytes than the channel holds.
    std::string rows = good;
    PsdFile psd;
    ASSERT_EQ(psd.open(dir.file("good.psd")), 0);
    const std::uint64_t table = psd.layers[0].channels[0].dataOffset;
    // The data offset points at the table of 16-bit row counts. A row of this channel has two
    // pixels, far from the 40 bytes now claimed.
    putBE16(reinterpret_cast<std::uint8_t *>(rows.data()) + table, 40);
    ASSERT_TRUE(writeFileBytes(dir.file("rows.psd"), rows));
    PsdFile damaged;
    ASSERT_EQ(damaged.open(dir.file("rows.psd")), 0);
    PsdChannelData request;
    // Opening did not look at the row counts, so the error appears when the channel is read.
    EXPECT_EQ(damaged.readLayerChannel(request), PsdCode::kImageShort);

    // Every prefix of the file opens or fails with a code, and reads stay in bounds.
    for (std::size_t n = 0; n < good.size(); ++n) {
        ASSERT_TRUE(writeFileBytes(dir.file("cut.psd"), good.substr(0, n)));
        PsdFile cut;
        const std::int32_t code = cut.open(dir.file("cut.psd"));
        // A cut near the end can leave the records complete and the pixels missing, so the channel
        // is read too. Its result is not compared; what matters is that the call returns, and a
        // memory-checking build would reveal a stray read.
        if (code == 0) {
            PsdChannelData channel;
            cut.readLayerChannel(channel);
        }
    }
}

TEST_F(PsdReaderTest, GuidesNeedTheGridCyclesOfTheFormat) {
    // Builds a resource with one guide, 21 bytes in all. Only the first of the two grid cycles
    // varies between the cases.
    const auto guides = [](std::uint32_t cycle) {
        Bytes d(21);
        putBE32(d.data(), 1);
        putBE32(d.data() + 4, cycle);
        putBE32(d.data() + 8, 576);
        putBE32(d.data() + 12, 1);
        putBE32(d.data() + 16, 320);
        d[20] = 0;
        return d;
    };
    const struct {
        std::uint32_t cycle;
        std::size_t lines;
    } cases[] = {{576, 1}, {500, 0}};
    // A cycle of 500 drops the guides but does not fail the load, and the layer is still created.
    for (const auto &c : cases) {
        PaperLimits limits;
        Paper paper(&limits);
        FakeView view;
        PaperFileArgs args;
        args.paper = &paper;
        args.flags = PaperContent::kLayers;
        args.viewState = &view;
        std::int32_t code = -1;
        ASSERT_TRUE(loadPsdSafe(write("guides.psd", {}, {{1032, guides(c.cycle)}}), args, code));
        ASSERT_EQ(view.guides.size(), c.lines);
        if (c.lines) {
            // The stored position 320 comes out as 10, a division by 32.
            EXPECT_EQ(view.guides[0], (GuideLine{10, 0, 0, 100}));
        }
        // Without records the composite becomes one opaque layer.
        ASSERT_EQ(paper.layers().count(), 1);
        EXPECT_EQ(paper.layers().at(0)->name(), "[背景]");
    }
}

TEST_F(PsdReaderTest, TheTypeProbeReportsTheImage) {
    ImageFileInfo info;
    File file(write("probe.psd", {}, {}), File::ModeRead);
    ASSERT_TRUE(psdFileTypeHandlers().probe(file, info));
    EXPECT_EQ(info.width, 4);
    EXPECT_EQ(info.height, 3);
    EXPECT_EQ(info.bitsPerPixel, 24);
    // Six bytes are fewer than a PSD header and begin with another signature, so the probe must
    // refuse without relying on a full header.
    ASSERT_TRUE(writeFileBytes(dir.file("not.psd"), "GIF89a"));
    File other(dir.file("not.psd"), File::ModeRead);
    EXPECT_FALSE(probePsdFile(other, info));
}

} // namespace
} // namespace morvane::test
