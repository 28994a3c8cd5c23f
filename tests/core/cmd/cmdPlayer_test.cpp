/*
 * Plays hand-built recordings through a CmdPlayer and checks the return codes, the counters and
 * what reaches the command manager. Packets are put together as raw bytes, placed behind a set of
 * environment packets taken from a real manager, and appended to the player. Each playCmd call
 * then works through the bytes up to the next command and hands it to the manager, whose handlers
 * are mostly a spy that copies what it was given into a list shared by the whole process. The
 * fixture empties that list before each test, so the tests can index it from zero.
 */
#include "core/cmd/cmdPlayer.h"

#include "core/base/byteFields.h"
#include "core/base/channel.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/imageObject.h"
#include "platform/cp932.h"
#include "support/liveContext.h"
#include "support/recordingMessageSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace morvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// What a handler saw of one command.
struct Seen {
    int group;
    int code;
    int source;
    Bytes body;
    Bytes extra;
    std::string name;
};

// One list for the process, because handlers are plain functions with no place for a test's own
// state. Entries stay until SetUp clears them.
std::vector<Seen> &seen() {
    static std::vector<Seen> calls;
    return calls;
}

// While this is set, the spy calls playCmd on it from inside a running command and leaves the
// answer in nestedResult. It must be null for ordinary tests, or every spied command would
// re-enter the player.
CmdPlayer *nestedPlayer = nullptr;
std::int32_t nestedResult = 0;

std::int32_t spy(CmdMngr &m, CmdParam &c, const CmdContext &) {
    // The bytes are copied, so an entry stays readable after the command has returned. Extra data
    // and name start empty and stay so when the command carries none.
    Seen s{c.group, c.code, c.source, Bytes(c.body, c.body + c.bodyLength), {}, {}};
    if (c.extra)
        s.extra.assign(c.extra, c.extra + c.extraLength);
    if (c.name)
        s.name = c.name;
    // Stored before the nested call, so the list keeps the order in which commands began.
    seen().push_back(s);
    if (nestedPlayer) {
        std::uint8_t h[2];
        nestedResult = nestedPlayer->playCmd(h);
    }
    // Named commands record their name as the live path does.
    if (c.group == kGroupLayer && c.code == 0 && !m.recordName(c, 46))
        return -10;
    return CmdMngr::kDone;
}
std::int32_t refuse(CmdMngr &, CmdParam &, const CmdContext &) {
    return CmdMngr::kFailed;
}
std::int32_t done(CmdMngr &, CmdParam &, const CmdContext &) {
    return CmdMngr::kDone;
}

// The environment packets a recording starts with: what a manager writes before the first
// command of a fully stamped document.
const std::vector<std::uint8_t> &prelude() {
    static const std::vector<std::uint8_t> bytes = [] {
        CmdMngr recorder;
        CmdContext live;
        test::stampLiveContext(live);
        recorder.paper().setup({8, 8}, 72);
        recorder.setup(1, 65536, 10, 10);
        recorder.setHandler(kGroupLayer, 1, done);
        const std::uint8_t body[4] = {};
        CmdParam c;
        c.group = kGroupLayer;
        c.code = 1;
        c.body = body;
        c.bodyLength = 4;
        recorder.command(c, live);
        std::vector<std::uint8_t> all(recorder.writePosition());
        recorder.readAcross(0, all.data(), all.size());
        // The command takes 6 bytes at the end: 2 of header and the 4-byte body. The size check
        // keeps the unsigned subtraction from wrapping if less than that was written.
        if (all.size() >= 6)
            all.resize(all.size() - 6); // without the command itself
        return all;
    }();
    return bytes;
}

// Loads the prelude and the packets into a player.
void loadInto(CmdPlayer &player, const std::vector<std::uint8_t> &packets) {
    std::vector<std::uint8_t> all = prelude();
    all.insert(all.end(), packets.begin(), packets.end());
    // A failed ASSERT leaves only this helper, not the test that called it, so the test would go
    // on with a player that was not fully loaded.
    ASSERT_EQ(player.append(0, all.data(), all.size()), all.size());
    player.setLastPacketStart(static_cast<std::uint32_t>(all.size()));
}

// Appends one packet: header bytes, then body, then extra data, with no length or padding between
// them. A test has to get the sizes right itself, since the player finds the next packet from
// them.
void put(Bytes &out, std::initializer_list<std::uint8_t> header, const Bytes &body = {},
         const Bytes &extra = {}) {
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), body.begin(), body.end());
    out.insert(out.end(), extra.begin(), extra.end());
}

// Makes n points of 12 bytes, numbered from first, so a point can be recognised wherever it turns
// up. Point 4 is stored as 0x40000, 0x80000 and 0x8000. Packets with consecutive ranges join into
// the same bytes as one longer call.
Bytes points(int n, int first = 0) {
    Bytes b(static_cast<std::size_t>(n) * 12);
    for (int i = 0; i < n; ++i) {
        putI32(b.data() + i * 12, (first + i) << 16);
        putI32(b.data() + i * 12 + 4, ((first + i) * 2) << 16);
        putI32(b.data() + i * 12 + 8, 0x8000);
    }
    return b;
}

// A zeroed layer command body with the byte length of the following name at offset 46, the same
// offset the spy passes to recordName.
Bytes layerBody(std::uint32_t nameLength) {
    Bytes b(54, 0);
    putU32(b.data() + 46, nameLength);
    return b;
}

// The image object of a small grey texture, as the live path writes it.
Bytes greyObject() {
    Channel image;
    // EXPECT is used because ASSERT needs a function returning void.
    EXPECT_TRUE(image.create(6, 4, true));
    Bytes b;
    EXPECT_EQ(ImageObject::writeRaw(image, b), ImageObject::kOk);
    return b;
}

class CmdPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        seen().clear();
        nestedPlayer = nullptr;
        ASSERT_TRUE(mgr.paper().setup({32, 32}, 72));
        ASSERT_TRUE(mgr.setup(1, 65536, 500, 500));
        // Definition and environment packets get no handler here; the tests see their effect in
        // the contexts instead.
        for (std::uint8_t g : {kGroupPaper, kGroupLayer, kGroupSelection, kGroupFill, kGroupFilter,
                               kGroupStrokeBegin, kGroupStrokePoints, kGroupStrokeEnd, kGroupBleed})
            mgr.setGroupHandler(g, spy);
        player.setManager(&mgr);
    }
    void load(const Bytes &recording) { loadInto(player, recording); }
    std::int32_t play() { return player.playCmd(header); }

    RecordingMessageSink sink;
    // Must be declared after the sink it refers to, so that it is destroyed first. The player
    // likewise comes after the manager it points to.
    ThreadSinkScope scope{sink};
    CmdMngr mgr;
    CmdPlayer player;
    std::uint8_t header[2] = {};
};

TEST_F(CmdPlayerTest, EndMarkerIsCountedThenEveryFurtherCallReportsTheEnd) {
    Bytes r;
    put(r, {kGroupPaper, 254});
    put(r, {kGroupLayer, 1}, Bytes(4, 0));
    put(r, {kGroupPaper, 255});
    load(r);
    EXPECT_EQ(play(), CmdPlayer::kPlayed);
    EXPECT_EQ(play(), CmdPlayer::kPlayed);
    EXPECT_EQ(play(), CmdPlayer::kPlayed);
    EXPECT_EQ(player.playedCount, 3u);
    // The markers ran nothing; only the layer command reached the manager.
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(seen()[0].source, 1);
    for (int i = 0; i < 2; ++i) {
        // Cleared so that the check proves each call at the end fills in the header again, not
        // that an old value was left over.
        header[0] = header[1] = 0;
        EXPECT_EQ(play(), CmdPlayer::kEnd);
        EXPECT_EQ(header[0], kGroupPaper);
        EXPECT_EQ(header[1], 255);
    }
}

// The code byte of a points or end packet is the number of points it holds. Points 1 to 3 come
// from the block and 4 and 5 from the end packet; 4 is played as an ordinary point and 5 goes with
// the end command. One playCmd call does all of this and counts as one command.
TEST_F(CmdPlayerTest, AStrokeIsReplayedWholeAsLivePointCommands) {
    Bytes begin(10, 0);
    putU16(begin.data(), 3); // the stroke's layer value
    Bytes r;
    put(r, {kGroupStrokeBegin, 0}, begin, points(1));
    put(r, {kGroupStrokePoints, 3}, points(3, 1));
    put(r, {kGroupStrokeEnd, 2}, points(2, 4));
    load(r);
    EXPECT_EQ(play(), CmdPlayer::kStrokePlayed);
    EXPECT_EQ(player.playedCount, 1u);
    EXPECT_EQ(player.strokeLayer(), 3);
    // Begin, three points of the block, the first point of the end packet, then the end.
    ASSERT_EQ(seen().size(), 6u);
    EXPECT_EQ(seen()[0].group, kGroupStrokeBegin);
    const Bytes all = points(6);
    for (std::size_t i = 1; i < 6; ++i) {
        const Seen &s = seen()[i];
        EXPECT_EQ(s.group, i == 5 ? kGroupStrokeEnd : kGroupStrokePoints) << i;
        EXPECT_EQ(s.code, 0);
        EXPECT_EQ(s.source, 1);
        // The first two bytes are the layer value 3 from the begin packet, low byte first.
        EXPECT_EQ(s.body, (Bytes{3, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(s.extra, Bytes(all.begin() + i * 12, all.begin() + i * 12 + 12));
    }
    // No end marker was recorded: running out of packets after a whole stroke also reports the
    // end.
    EXPECT_EQ(play(), CmdPlayer::kEnd);
}

TEST_F(CmdPlayerTest, RecordedNameComesBackAsTheCommandsName) {
    const std::string cp932 = utf8ToCp932("線画");
    Bytes name(cp932.begin(), cp932.end());
    // Two characters of two bytes each give 4 bytes, padded with zeros to the 8 that the length
    // slot announces. The search at the end of the test looks for all 8, padding included.
    name.resize(8, 0);
    Bytes r;
    put(r, {kGroupLayer, 0}, layerBody(8), name);
    // Without a name the slot holds 0 and the packet passes as it is.
    put(r, {kGroupLayer, 0}, layerBody(0));
    load(r);
    ASSERT_EQ(play(), CmdPlayer::kPlayed);
    ASSERT_EQ(play(), CmdPlayer::kPlayed);
    ASSERT_EQ(seen().size(), 2u);
    EXPECT_EQ(seen()[0].name, "線画");
    EXPECT_TRUE(seen()[0].extra.empty());
    // The player took the 8 bytes as the name and zeroed the slot, so the handler sees neither a
    // length nor extra data.
    EXPECT_EQ(getU32(seen()[0].body.data() + 46), 0u);
    EXPECT_TRUE(seen()[1].name.empty());
    // The manager recorded the name again as extra data behind the body.
    Bytes recorded(mgr.writePosition());
    mgr.readAcross(0, recorded.data(), recorded.size());
    EXPECT_NE(std::search(recorded.begin(), recorded.end(), name.begin(), name.end()),
              recorded.end());
}

TEST_F(CmdPlayerTest, DefinitionsBuildTheEnvironmentTheManagerRecords) {
    Bytes color(14, 0);
    putU32(color.data() + 2, 0x123456);
    Bytes text(6, 0);
    // The length 4 counts the closing zero as well as the three letters.
    putU16(text.data(), 4);
    Bytes r;
    put(r, {kGroupDefinition, 16}, color);
    put(r, {kGroupDefinition, 13}, text, Bytes{'a', 'b', 'c', 0});
    put(r, {kGroupEnvironment, 1}, Bytes{0x11, 4, 0, 0, 0x11, 4, 0, 0, 0x11, 4, 0x11, 4});
    put(r, {kGroupLayer, 1}, Bytes(4, 0));
    load(r);
    // One call takes in both definitions and the environment packet before it reaches the layer
    // command.
    ASSERT_EQ(play(), CmdPlayer::kPlayed) << sink.joined(RecordingMessageSink::Kind::Warning);
    EXPECT_EQ(getU32(mgr.context().record(CtxRec::Color) + 2), 0x123456u);
    const auto &t = mgr.context().textBuffer();
    ASSERT_GE(t.size(), 4u);
    EXPECT_EQ(std::string(t.begin(), t.begin() + 3), "abc");
    EXPECT_EQ(t[3], 0);
}

TEST_F(CmdPlayerTest, ObjectDefinitionsAreCachedAndReferencedById) {
    Bytes texture(26, 0);
    texture[0] = 1;
    texture[1] = 0x11; // an image, kept in the map
    putU32(texture.data() + 14, 77);
    Bytes reference = texture;
    // Bit 0x20 marks a reference: the packet names object 77 by its id and no object bytes follow
    // it.
    reference[1] |= 0x20;
    Bytes r;
    put(r, {kGroupDefinition, 9}, texture, greyObject());
    put(r, {kGroupDefinition, 10}, reference);
    put(r, {kGroupLayer, 1}, Bytes(4, 0));
    // A redefinition replaces the cached object.
    put(r, {kGroupDefinition, 9}, texture, greyObject());
    put(r, {kGroupLayer, 1}, Bytes(4, 0));
    load(r);
    ASSERT_EQ(play(), CmdPlayer::kPlayed) << sink.joined(RecordingMessageSink::Kind::Warning);
    EXPECT_TRUE(player.context().textures().contains(77));
    ASSERT_EQ(play(), CmdPlayer::kPlayed);
    // Still one entry, because the second definition used the same id, 77.
    EXPECT_EQ(player.context().textures().size(), 1u);
}

struct BadCase {
    const char *what;
    Bytes recording;
    std::int32_t result;
};

// In the lists passed here, braces such as {kGroupLayer, 1} give those two bytes, while Bytes(10,
// 0) in parentheses gives ten zero bytes.
Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST_F(CmdPlayerTest, MalformedRecordingsStopWithTheirCode) {
    Bytes undefinedRef(26, 0);
    undefinedRef[0] = 1;
    // The reference bit 0x20 is set, but no object with id 0 was defined before it.
    undefinedRef[1] = 0x30;
    Bytes badKind(26, 0);
    badKind[0] = 5;
    const Bytes begin = concat({{kGroupStrokeBegin, 0}, Bytes(10, 0), points(1)});
    const BadCase cases[] = {
        {"one header byte", {kGroupLayer}, CmdPlayer::kShortRead},
        {"only environment after the last command", concat({{kGroupEnvironment, 6}, Bytes(8, 0)}),
         CmdPlayer::kShortRead},
        {"group without a step", {2, 0}, CmdPlayer::kBadGroup},
        {"environment code without a record", concat({{kGroupEnvironment, 3}, Bytes(8, 0)}),
         CmdPlayer::kUnmeasurable},
        {"body runs past the recording", concat({{kGroupLayer, 4}, Bytes(10, 0)}),
         CmdPlayer::kUnmeasurable},
        {"load paper in a recording", concat({{kGroupPaper, 2}, Bytes(44, 0)}),
         CmdPlayer::kLoadInRecording},
        {"empty point block", concat({begin, {kGroupStrokePoints, 0}}), CmdPlayer::kMalformed},
        {"reference to an undefined object", concat({{kGroupDefinition, 9}, undefinedRef}),
         CmdPlayer::kMalformed},
        {"texture of an unknown kind", concat({{kGroupDefinition, 9}, badKind}),
         CmdPlayer::kUnmeasurable},
        {"another command inside a stroke", concat({begin, {kGroupLayer, 1}, Bytes(4, 0)}),
         CmdPlayer::kStrokeOpen},
    };
    for (const BadCase &c : cases) {
        // Each case needs its own player, so that the position and open stroke left by one failure
        // cannot affect the next. A failed call must also leave playedCount at 0.
        CmdPlayer fresh;
        fresh.setManager(&mgr);
        loadInto(fresh, c.recording);
        std::uint8_t h[2];
        EXPECT_EQ(fresh.playCmd(h), c.result) << c.what;
        EXPECT_EQ(fresh.playedCount, 0u) << c.what;
    }
}

TEST_F(CmdPlayerTest, RefusedCommandsAndPointsGiveMinusSix) {
    Bytes r;
    put(r, {kGroupLayer, 2}, Bytes(4, 0));
    load(r);
    // A handler set for one code takes the place of the group handler from SetUp for that code.
    mgr.setHandler(kGroupLayer, 2, refuse);
    EXPECT_EQ(play(), CmdPlayer::kRefusedCommand);
    EXPECT_NE(sink.joined(RecordingMessageSink::Kind::Warning).find("0x08:0x02"),
              std::string::npos);

    CmdPlayer strokes;
    strokes.setManager(&mgr);
    const Bytes s = concat(
        {{kGroupStrokeBegin, 0}, Bytes(10, 0), points(1), {kGroupStrokePoints, 2}, points(2)});
    loadInto(strokes, s);
    // The begin packet still reaches the spy and succeeds, so the refusal comes from a point in
    // the middle of the stroke and must give the same result as a refused single command.
    mgr.setGroupHandler(kGroupStrokePoints, refuse);
    EXPECT_EQ(strokes.playCmd(header), CmdPlayer::kRefusedCommand);
}

TEST_F(CmdPlayerTest, PausedAndNestedCallsReadNothing) {
    Bytes r;
    put(r, {kGroupLayer, 1}, Bytes(4, 0));
    put(r, {kGroupLayer, 1}, Bytes(4, 0));
    load(r);
    player.paused = true;
    EXPECT_EQ(play(), CmdPlayer::kPaused);
    // Not even the environment packets at the front are consumed while paused.
    EXPECT_EQ(player.readPos, 0u);
    player.paused = false;
    // A command that runs a message loop can reach the idle handler again.
    nestedPlayer = &player;
    EXPECT_EQ(play(), CmdPlayer::kPlayed);
    EXPECT_EQ(nestedResult, CmdPlayer::kBusy);
    nestedPlayer = nullptr;
    EXPECT_EQ(play(), CmdPlayer::kPlayed);
    // Two entries for two commands: the nested call did not take the second one early.
    EXPECT_EQ(seen().size(), 2u);
}

} // namespace
} // namespace morvane
