/*
 * Drives a command manager as an editor would, saves what it recorded as a script file and plays
 * that file into another manager, comparing pixels and packets. Editor sends each command together
 * with its live context, and the handlers from installStandIns carry it out; the replaying manager
 * needs the same handlers, or its picture could not match. The fixture saves through
 * ScriptFileWriter and replays through CmdPlayer while a sink collects the messages. Other tests
 * read damaged and cut files, or go through the file type tables, for which ScriptDocument joins
 * an editor with a player.
 */
#include "core/fileio/scriptFile.h"

#include "core/base/byteFields.h"
#include "core/base/xdib32.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/cmdPlayer.h"
#include "core/fileio/blockFile.h"
#include "core/fileio/fileTypeDocument.h"
#include "core/fileio/fileTypeNames.h"
#include "core/fileio/fileTypeTables.h"
#include "core/fileio/paperHeader.h"
#include "core/fileio/scriptFileType.h"
#include "core/paper/layers/layerBase.h"
#include "support/liveContext.h"
#include "support/recordingMessageSink.h"
#include "support/strokeRecorder.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace morvane {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Kind = RecordingMessageSink::Kind;

// Small stand-ins for the paper, layer, fill and stroke commands: enough of each to change
// pixels from its body and the recorded environment, and to record what it ran as the real
// ones do (strokes in blocks of points).
std::uint32_t foreground(CmdMngr &m) {
    // The colour comes from the context the manager holds, not from the one passed to the
    // handlers, so a replay paints with what was recorded. The alpha byte is forced to 255: a
    // stored 0x003366CC becomes 0xFF3366CC.
    return getU32(m.context().record(CtxRec::Color) + 2) | 0xFF000000u;
}

// Changes the layer without recomposing the paper. A fill recomposes straight afterwards; for the
// dots of a stroke, compositeBytes does it before the pixels are read.
void paint(CmdMngr &m, const Box &box) {
    Paper &p = m.paper();
    p.layers().at(p.currentLayer())->fillChannels(box, foreground(m), 0xF);
}

std::int32_t newPaper(CmdMngr &m, CmdParam &c, const CmdContext &) {
    // The length is checked before the reads below, which reach as far as byte 17 of the body.
    if (c.bodyLength != 44)
        return CmdMngr::kBadParameter;
    return m.paper().setup({getI32(c.body), getI32(c.body + 4)}, getU16(c.body + 16))
               ? CmdMngr::kDone
               : CmdMngr::kFailed;
}

std::int32_t newLayer(CmdMngr &m, CmdParam &c, const CmdContext &) {
    // The name is recorded before a layer is added, so a failure here leaves the layers as they
    // were.
    if (!m.recordName(c, 46))
        return -10;
    Paper &p = m.paper();
    const std::int32_t at =
        p.layers().addLayer(p.currentLayer(), Box::fromSize(p.size()), 0, 255, 1);
    if (at < 0)
        return CmdMngr::kFailed;
    if (c.name)
        p.layers().at(at)->setName(c.name);
    // Later fills and strokes go to the new layer because paint uses the current one; the layer
    // number that a stroke carries in its body plays no part in dot.
    p.setCurrentLayer(at, false);
    return CmdMngr::kDone;
}

std::int32_t fill(CmdMngr &m, CmdParam &c, const CmdContext &) {
    // The body starts with x, y, width and height as 32-bit values, in the order Editor::fill
    // packs them.
    paint(m, {getI32(c.body), getI32(c.body + 4), getI32(c.body + 8), getI32(c.body + 12)});
    m.paper().recomposeAll();
    return CmdMngr::kDone;
}

void dot(CmdMngr &m, const std::uint8_t *point) {
    // Coordinates carry 16 fraction bits, so 35 << 16 shifts back to pixel 35. The dot covers 2 by
    // 2 pixels from there.
    paint(m, {getI32(point) >> 16, getI32(point + 4) >> 16, 2, 2});
}

// A manager needs these before its first command. The handler for code 254 does nothing but report
// success, which lets the session marker be sent without touching the paper. The onPoint setting
// is shared between managers, and each call sets it to the same function.
void installStandIns(CmdMngr &m) {
    m.setHandler(kGroupPaper, 0, newPaper);
    m.setHandler(kGroupPaper, 254,
                 [](CmdMngr &, CmdParam &, const CmdContext &) { return CmdMngr::kDone; });
    m.setHandler(kGroupLayer, 0, newLayer);
    m.setHandler(kGroupFill, 0, fill);
    test::StrokeRecorder::install(m);
    test::StrokeRecorder::onPoint = dot;
}

// A document's live side: it stamps its context and sends commands one at a time.
struct Editor {
    CmdMngr manager;
    CmdContext live;

    Editor() {
        test::stampLiveContext(live);
        installStandIns(manager);
        manager.setup(1, 65536, 100, 100);
        // The stand-ins file no undo records.
        manager.undoStack().setEnabled(false);
    }
    // The command only points at the body, extra data and name, which belong to the caller and
    // have to last until the call returns. Without extra data its fields keep their defaults.
    bool send(std::uint8_t group, std::uint8_t code, const Bytes &body, const Bytes &extra = {},
              const char *name = nullptr) {
        CmdParam c;
        c.group = group;
        c.code = code;
        c.body = body.data();
        c.bodyLength = static_cast<std::int32_t>(body.size());
        if (!extra.empty()) {
            c.extra = extra.data();
            c.extraLength = static_cast<std::int32_t>(extra.size());
        }
        c.name = name;
        return manager.command(c, live);
    }
    bool newPaper(std::int32_t w, std::int32_t h) {
        Bytes b(44, 0);
        putI32(b.data(), w);
        putI32(b.data() + 4, h);
        putU16(b.data() + 16, 150);
        // The marker goes out before the paper, so an editor that has made its paper starts with
        // two recorded commands; the count checked in the layout test rests on this.
        return send(kGroupPaper, 254, {}) && send(kGroupPaper, 0, b);
    }
    bool fill(std::uint32_t color, Box box) {
        // The colour has to be set before the command is sent, because the command is given the
        // live context as it stands at that moment.
        live.setColors(color, 0xFFFFFF, 0xFFFFFF);
        Bytes b(38, 0);
        putI32(b.data(), box.x);
        putI32(b.data() + 4, box.y);
        putI32(b.data() + 8, box.w);
        putI32(b.data() + 12, box.h);
        return send(kGroupFill, 0, b);
    }
    // Sends one command per point: the first begins the stroke, the last ends it and those between
    // carry it on. It needs at least two points, since a single one would send the beginning
    // without an end. Positions wrap at 60 and 40, which keeps the 2-pixel dots inside a 64 by 48
    // paper: point 10 lands at x = 70 % 60 = 10 and y = 30.
    bool stroke(std::uint32_t color, int points) {
        live.setColors(color, 0xFFFFFF, 0xFFFFFF);
        Bytes body(10, 0);
        putU16(body.data(), static_cast<std::uint16_t>(manager.paper().currentLayer()));
        body[2] = 0xFF;
        for (int i = 0; i < points; ++i) {
            Bytes p(12, 0);
            putI32(p.data(), ((i * 7) % 60) << 16);
            putI32(p.data() + 4, ((i * 3) % 40) << 16);
            putI32(p.data() + 8, 0x10000);
            const std::uint8_t group = i == 0            ? kGroupStrokeBegin
                                       : i == points - 1 ? kGroupStrokeEnd
                                                         : kGroupStrokePoints;
            if (!send(group, 0, body, p))
                return false;
        }
        return true;
    }
};

// Recomposes first, since the dots of a stroke change only their layer. The rows are fetched one
// at a time and copied at 4 bytes a pixel, so the result does not depend on how rows follow each
// other in memory.
std::vector<std::uint8_t> compositeBytes(CmdMngr &m) {
    m.paper().recomposeAll();
    XDib32 &c = *m.paper().composite();
    const Size s = c.size();
    std::vector<std::uint8_t> out;
    for (std::int32_t y = 0; y < s.h; ++y) {
        const std::uint8_t *row = c.getPixelPtr(0, y);
        out.insert(out.end(), row, row + s.w * 4);
    }
    return out;
}

class ScriptFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(editor.newPaper(64, 48)); }

    std::int32_t save(const std::string &path) {
        ScriptFileWriter writer(path);
        return editor.manager.saveScript(writer, 0);
    }
    // Replays the script at path into a fresh document to its end.
    std::int32_t replay(const std::string &path, CmdMngr &target) {
        installStandIns(target);
        target.setup(1, 65536, 100, 100);
        CmdPlayer player;
        File file;
        if (!file.open(path, File::ModeRead))
            return -100;
        if (!startPlaying(target, player, file))
            return -101;
        std::uint8_t header[2];
        std::int32_t result;
        // Each call plays a step, and a positive result means there may be more, so the loop needs
        // no body. The value that stops it is returned: kEnd after a complete replay, otherwise an
        // error. The -100 and -101 above mark a file that did not open and a replay that did not
        // start.
        while ((result = player.playCmd(header)) > 0) {
        }
        return result;
    }

    // The order matters: the scope refers to the sink, so the sink has to exist first and go last.
    // The editor comes after both, so that it is built while the scope is in place.
    RecordingMessageSink sink;
    ThreadSinkScope scope{sink};
    TempDir dir;
    Editor editor;
};

TEST_F(ScriptFileTest, ReplayOfASavedScriptGivesTheSamePictureBitForBit) {
    ASSERT_TRUE(editor.fill(0x3366CC, {4, 4, 30, 20}));
    ASSERT_TRUE(editor.send(kGroupLayer, 0, Bytes(54, 0), {}, "インク"));
    ASSERT_TRUE(editor.stroke(0xAA0000, 70)); // two full blocks of points and a rest
    ASSERT_TRUE(editor.fill(0x00FF00, {40, 10, 8, 30}));
    ASSERT_TRUE(editor.stroke(0x000000, 2));
    const std::string path = dir.file("edit.mvs");
    ASSERT_EQ(save(path), 0);

    CmdMngr replayed;
    ASSERT_EQ(replay(path, replayed), CmdPlayer::kEnd) << sink.joined(Kind::Warning);
    EXPECT_EQ(compositeBytes(replayed), compositeBytes(editor.manager));
    ASSERT_EQ(replayed.paper().layers().count(), editor.manager.paper().layers().count());
    EXPECT_EQ(replayed.paper().layers().at(1)->name(), "インク");
    // The replay was recorded again, packet for packet, except the session marker, which the
    // player passes over.
    Bytes a(editor.manager.lastPacketStart()), b(replayed.lastPacketStart());
    // The range from 0 to lastPacketStart() takes in the whole recording on both sides.
    editor.manager.readAcross(0, a.data(), a.size());
    replayed.readAcross(0, b.data(), b.size());
    const Bytes marker{kGroupPaper, 254};
    const auto at = std::search(a.begin(), a.end(), marker.begin(), marker.end());
    ASSERT_NE(at, a.end());
    // The marker was sent with an empty body, so its packet is just the two bytes of group and
    // code.
    a.erase(at, at + 2);
    EXPECT_EQ(a, b);
}

TEST_F(ScriptFileTest, ALongRecordingSpansSeveralPages) {
    // 60 strokes of 200 points, at 12 bytes a point, send 144000 bytes of point data. The strokes
    // cover the same dots in greys from 0x000000 to 0x3B3B3B, so the last one decides the picture
    // and a replay that stopped early would show.
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(editor.stroke(0x010101u * static_cast<std::uint32_t>(i), 200));
    ASSERT_GT(editor.manager.lastPacketStart(), 2u * PacketPageBuffer::kPageSize);
    const std::string path = dir.file("long.mvs");
    ASSERT_EQ(save(path), 0);
    CmdMngr replayed;
    ASSERT_EQ(replay(path, replayed), CmdPlayer::kEnd);
    EXPECT_EQ(compositeBytes(replayed), compositeBytes(editor.manager));
}

TEST_F(ScriptFileTest, SavedScriptHasTheScriptLayoutAndEndsWithTheEndMarker) {
    const std::string path = dir.file("s.mvs");
    ASSERT_EQ(save(path), 0);
    const std::string bytes = readFileBytes(path);
    // The paper header takes 72 bytes, and the first block after it has at least its 8-byte head.
    ASSERT_GE(bytes.size(), 72u + 8u);
    EXPECT_EQ(bytes.substr(0, 4), "PAPR");
    const auto *b = reinterpret_cast<const std::uint8_t *>(bytes.data());
    const std::uint32_t flags = PaperHeader::unpack(b).flags;
    EXPECT_EQ(flags & 0xF, 0xCu); // script and thumbnail, no layers or masks
    // The thumbnail comes first when the paper has a preview to make it from.
    const std::string block = bytes.substr(72, 4);
    EXPECT_TRUE(block == "THUM" || block == "CMDS") << block;
    EXPECT_NE(bytes.find("CMDS"), std::string::npos);
    // The live recording does not keep the marker that the file ends with.
    EXPECT_EQ(editor.manager.commandCount(), 2u);

    CmdPlayer player;
    File file(path, File::ModeRead);
    ASSERT_EQ(readScriptFile(file, player, nullptr), 0);
    // The session marker and the new paper from SetUp make two, and the end marker added for the
    // file is the third.
    EXPECT_EQ(player.commandCount(), 3u);
    std::uint8_t last[2];
    // The end marker is a packet of two bytes with no body. It lies directly before
    // lastPacketStart(), which here is the end of the recorded data.
    ASSERT_EQ(player.read(player.lastPacketStart() - 2, last, 2), 2u);
    EXPECT_EQ(last[0], kGroupPaper);
    EXPECT_EQ(last[1], 255);
}

TEST_F(ScriptFileTest, AFailedSaveLeavesTheOldFile) {
    const std::string path = dir.file("keep.mvs");
    writeFileBytes(path, "old contents");
    // Nothing is recorded: the save is refused and the file stays.
    ASSERT_TRUE(editor.manager.stopRecording());
    EXPECT_EQ(save(path), 3);
    EXPECT_EQ(readFileBytes(path), "old contents");
}

TEST_F(ScriptFileTest, SavingOverAScriptKeepsTheFormerOneAsABackup) {
    const std::string path = dir.file("kept.mvs");
    ScriptFileWriter writer(path, nullptr, {2, {}});
    ASSERT_EQ(editor.manager.saveScript(writer, 0), 0);
    const std::string first = readFileBytes(path);
    ASSERT_TRUE(editor.fill(0x00FFFF, {0, 0, 5, 5}));
    // The first save found no file to keep, so this one makes the first backup. The fill in
    // between is what makes the two scripts differ, as the last check needs.
    ASSERT_EQ(editor.manager.saveScript(writer, 0), 0);
    EXPECT_EQ(readFileBytes(dir.file("1.kept.mvs.bkup")), first);
    EXPECT_NE(readFileBytes(path), first);
}

TEST_F(ScriptFileTest, BadHeadersAndCutFilesGiveTheirCodeAndLeaveThePlayerEmpty) {
    const std::string path = dir.file("s.mvs");
    ASSERT_TRUE(editor.fill(0x123456, {0, 0, 10, 10}));
    ASSERT_EQ(save(path), 0);
    const std::string good = readFileBytes(path);
    struct Case {
        const char *what;
        std::size_t at;
        std::uint8_t value;
        std::int32_t code;
    };
    const Case cases[] = {
        {"tag", 0, 'X', BlockCode::kBadTag},
        {"header size", 4, 60, BlockCode::kBadBlockLength},
        {"header version", 16, 3, BlockCode::kBadVersion},
    };
    // Each case overwrites a single byte in a fresh copy of the good file, so one damaged field
    // alone leads to the expected code.
    for (const Case &c : cases) {
        std::string bad = good;
        bad[c.at] = static_cast<char>(c.value);
        writeFileBytes(path, bad);
        File file(path, File::ModeRead);
        CmdPlayer player;
        EXPECT_EQ(readScriptFile(file, player, nullptr), c.code) << c.what;
        EXPECT_EQ(player.pageCount(), 0u) << c.what;
    }
    // Cut anywhere, the file never loads half a recording.
    for (std::size_t cut = 0; cut < good.size(); cut += 7) {
        writeFileBytes(path, good.substr(0, cut));
        File file(path, File::ModeRead);
        CmdPlayer player;
        const std::int32_t code = readScriptFile(file, player, nullptr);
        // Below 72 bytes the paper header itself is incomplete, which gives a short read. For
        // longer cuts the code depends on where the cut falls, so it is left open and only the
        // empty player is required.
        if (cut < 72) {
            EXPECT_EQ(code, BlockCode::kShortRead) << cut;
        }
        if (code != 0 || cut < good.size()) {
            EXPECT_EQ(player.lastPacketStart(), 0u) << cut;
        }
    }
}

// A document as the file type table sees it, over an editor and a player.
class ScriptDocument : public FileTypeDocument {
public:
    // The document keeps a reference, so the editor has to outlive it.
    explicit ScriptDocument(Editor &editor) : editor_(editor) {}
    bool cmdGlobalBegin() override { return true; }
    bool cmdNewPaperFromBmp(BMP &) override { return false; }
    BMPIF *compositeImage() override { return nullptr; }
    JpegOptions jpegOptions() const override { return {}; }
    bool saveBmp32() const override { return false; }
    bool startPlaying(File &file) override {
        // The qualified name is needed because this member hides the free function of the same
        // name.
        return morvane::startPlaying(editor_.manager, player, file);
    }
    PaperIF *paperInterface() override { return &editor_.manager; }

    // Playing goes on after the load has returned, so the player lives in the document and not in
    // startPlaying.
    CmdPlayer player;

private:
    Editor &editor_;
};

TEST_F(ScriptFileTest, TheScriptTypeSavesAndOpensThroughTheFileTypeTables) {
    // The script type needs its handlers in the file type tables before saveByType and loadByType
    // can use them.
    ASSERT_TRUE(installScriptFileType());
    ASSERT_TRUE(editor.fill(0x445566, {1, 2, 3, 4}));
    ScriptDocument doc(editor);
    const std::string path = dir.file("typed.mvs");
    ASSERT_TRUE(saveByType(doc, path, {0, 0, 64, 48}, FileTypeNames::kScript));

    // This editor starts without a paper, so the 64 by 48 size checked below can only come from
    // the opened script.
    Editor other;
    ScriptDocument opened(other);
    File file(path, File::ModeRead);
    Box out{};
    ASSERT_TRUE(loadByType(opened, file, FileTypeNames::kScript, out));
    EXPECT_TRUE(opened.player.playing);
    // Opening replays up to the paper; the rest plays on idle passes.
    EXPECT_EQ(other.manager.paper().size(), (Size{64, 48}));

    // A script that makes no paper says so and opens nothing.
    Editor empty;
    ScriptDocument none(empty);
    // A harmless layer command gives the recording something to save while still making no paper.
    // Its handler has to be in place before the command is sent.
    empty.manager.setHandler(
        kGroupLayer, 1, [](CmdMngr &, CmdParam &, const CmdContext &) { return CmdMngr::kDone; });
    ASSERT_TRUE(empty.send(kGroupLayer, 1, Bytes(4, 0)));
    const std::string nothing = dir.file("nothing.mvs");
    ASSERT_TRUE(saveByType(none, nothing, {}, FileTypeNames::kScript));
    File noPaper(nothing, File::ModeRead);
    EXPECT_FALSE(loadByType(none, noPaper, FileTypeNames::kScript, out));
    // The text looked for says that no script data to play was found.
    EXPECT_NE(sink.joined(Kind::Warning).find("再生すべきスクリプトデータが見つかりません"),
              std::string::npos);
    // The tables outlast this test, so the script type gets empty handlers again to keep later
    // tests from seeing the ones installed here.
    installFileTypeHandlers(FileTypeNames::kScript, {});
}

} // namespace
} // namespace morvane
