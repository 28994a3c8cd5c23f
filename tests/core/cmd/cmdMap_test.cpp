/*
 * Checks the maps that carry texture and pattern images from a live command context to a recorded
 * one. An item appended to a map is stored as encoded bytes under its serial; appending that entry
 * to a second map checks and decodes it. Records refer to images by serial and may claim that the
 * other side has them already, so the context tests make the two maps disagree and check that the
 * image is sent again.
 */
#include "core/cmd/cmdMap.h"

#include "core/base/channel.h"
#include "core/cmd/cmdContext.h"
#include "core/cmd/definitionBodies.h"
#include "core/cmd/packetLength.h"
#include "core/materials/materialFixtures.h"
#include "core/materials/materialItem.h"
#include "support/recordingMessageSink.h"

#include <gtest/gtest.h>

#include <cstring>

namespace morvane {
namespace {

using Kind = RecordingMessageSink::Kind;

// Gives the tests a 7 by 3 grey texture and captures the messages logged on this thread. The sink
// is declared before the scope that refers to it, so it is destroyed after it.
class CmdMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        Channel grey;
        ASSERT_TRUE(texture.assignImage(
            greyImage(grey, 7, 3,
                      [](int x, int y) { return static_cast<std::uint8_t>(x + 10 * y); }),
            true));
    }
    RecordingMessageSink sink;
    ThreadSinkScope scope{sink};
    TextureItem texture;
};

TEST_F(CmdMapTest, ImageTravelsAsBytesAndDecodesToTheSamePixels) {
    CmdMap live(CmdMap::Kind::Texture);
    // Append returns 1 for a new entry, 0 for one already present and -1 for one it refuses. The
    // repeat adds no log line, which is why exactly one is expected.
    EXPECT_EQ(live.append(texture), 1);
    EXPECT_EQ(live.append(texture), 0);
    ASSERT_EQ(sink.texts(Kind::Info).size(), 1u);
    // A search limited to position 0 tests for a prefix, leaving the id at the end of the line
    // open.
    EXPECT_EQ(sink.texts(Kind::Info)[0].rfind("CmdMapTexture::append: PACKET id = ", 0), 0u);

    const auto id = static_cast<std::uint32_t>(texture.serial);
    const CmdMapEntry *bytes = live.find(id);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes->state, CmdMapEntry::kBytes);
    // 40-byte header, 21 pixel bytes padded to 24.
    ASSERT_EQ(bytes->data.size(), 40u + 24u);
    EXPECT_TRUE(ImageObjectHeader::parse(bytes->data.data()).plausible());

    CmdMap recorded(CmdMap::Kind::Texture);
    EXPECT_EQ(recorded.append(id, *bytes), 1);
    const CmdMapEntry *decoded = recorded.find(id);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->state, CmdMapEntry::kDecoded);
    EXPECT_TRUE(decoded->image->equals(texture.source));
    // A decoded entry has no bytes to hand on.
    CmdMap third(CmdMap::Kind::Texture);
    // A decoded entry therefore cannot be passed along a chain of maps; the source has to be one
    // that still holds bytes.
    EXPECT_EQ(third.append(id, *decoded), -1);
    EXPECT_EQ(third.size(), 0u);
}

TEST_F(CmdMapTest, ItemsOfAnotherKindDoNotQualify) {
    ToneItem tone;
    CmdMap map(CmdMap::Kind::Texture);
    EXPECT_EQ(map.append(tone), -1);
    CmdMap patterns(CmdMap::Kind::Pattern);
    EXPECT_EQ(patterns.append(texture), -1);
    EXPECT_EQ(map.size() + patterns.size(), 0u);
}

// The result tells whether something was removed, but the log line is written either way. A null
// caller name drops the prefix along with its colon.
TEST_F(CmdMapTest, RemovalLogsEvenForAnAbsentId) {
    CmdContext c;
    EXPECT_FALSE(c.removeTexture(77, "DOC"));
    EXPECT_FALSE(c.removePattern(78, nullptr));
    EXPECT_EQ(sink.texts(Kind::Info),
              (std::vector<std::string>{"DOC: CmdContext::removeTexture: id = 77\n",
                                        "CmdContext::removePattern: id = 78\n"}));
}

TEST_F(CmdMapTest, CachedRecordsAreCheckedAgainstBothMaps) {
    CmdContext live;
    CmdContext recorded;
    ASSERT_TRUE(live.setPaperTone(&texture));
    // Copying a record does not bring its image, so the recorded map is still empty until the
    // update below.
    recorded.copyRecord(CtxRec::PaperTone, live);
    const std::uint8_t *extra = nullptr;
    std::uint32_t length = 0;
    // First use: the image goes with the record and is decoded on the recorded side.
    EXPECT_EQ(recorded.updateExStatTexture(live, 0, extra, length), 1);
    // The extra data is the whole image object, the 40-byte header and 24 padded pixel bytes.
    EXPECT_EQ(length, 64u);
    EXPECT_TRUE(recorded.textures().contains(static_cast<std::uint32_t>(texture.serial)));

    // A record marked cached whose object the recorded map lost travels with its image again.
    ASSERT_TRUE(live.setMatiereTone(&texture));
    recorded.copyRecord(CtxRec::MatiereTone, live);
    // A byte the layout leaves unnamed, as a played recording may carry it.
    std::uint8_t &unnamed = recorded.record(CtxRec::MatiereTone)[MaterialBody::kSize - 1];
    unnamed = 0x5A;
    recorded.textures().removeAll();
    // Cleared so that the count below covers only the line logged by the serial check.
    sink.clear();
    // The check finds the serial missing from the recorded map, returns false and takes the cached
    // flag off the recorded record. With the flag gone, the next update sends all 64 bytes again.
    EXPECT_FALSE(recorded.chkTextureSerial(live, CtxRec::MatiereTone));
    EXPECT_EQ(sink.texts(Kind::Info).size(), 1u);
    EXPECT_FALSE(recorded.read<MaterialBody>(CtxRec::MatiereTone).cached());
    EXPECT_EQ(unnamed, 0x5A) << "only the flag changes";
    EXPECT_EQ(recorded.updateExStatTexture(live, 1, extra, length), 1);
    EXPECT_EQ(length, 64u);

    // A texture the live context never held cannot be supplied.
    MaterialBody stray = recorded.read<MaterialBody>(CtxRec::MatiereTone);
    // Flipping bits with a nonzero mask always gives a different serial, here one that the live
    // map has no entry for.
    stray.material.serial ^= 0x55;
    recorded.put(CtxRec::MatiereTone, stray);
    EXPECT_EQ(recorded.updateExStatTexture(live, 1, extra, length), -13);
}

TEST_F(CmdMapTest, ImageObjectsAreCheckedBeforeTheyAreDecoded) {
    CmdMap live(CmdMap::Kind::Texture);
    ASSERT_EQ(live.append(texture), 1);
    const CmdMapEntry *entry = live.find(static_cast<std::uint32_t>(texture.serial));
    // Truncated bytes and a colour object read as grey are refused.
    CmdMapEntry shortEntry;
    shortEntry.state = CmdMapEntry::kBytes;
    // Eight bytes less leaves 56 of the 64, so the header is intact but the pixel data falls short
    // of it.
    shortEntry.data.assign(entry->data.begin(), entry->data.end() - 8);
    CmdMap recorded(CmdMap::Kind::Texture);
    EXPECT_EQ(recorded.append(1, shortEntry), -1);
    CmdMap patterns(CmdMap::Kind::Pattern);
    // These bytes are complete and were made by a texture map; it is the other kind of map that
    // refuses them.
    EXPECT_EQ(patterns.append(2, *entry), -1);
    // A refused entry must leave nothing behind, not even an empty slot under its id.
    EXPECT_EQ(recorded.size() + patterns.size(), 0u);
}

} // namespace
} // namespace morvane
