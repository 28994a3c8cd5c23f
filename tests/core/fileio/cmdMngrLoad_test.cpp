// The paper file load command of the command manager, through the installed file reader.

#include "core/cmd/cmdMngr.h"
#include "core/cmd/paperFileLoader.h"
#include "core/fileio/blockPaperFileLoader.h"
#include "paperFileFixture.h"
#include "support/countingProgressDialogs.h"
#include "support/liveContext.h"

#include <fstream>

#include <gtest/gtest.h>

namespace morvane::test {
namespace {

// Loads files into a manager that already has a paper, a recording and a position entry, so a test
// can tell what a load replaced, continued or left alone. The fixture's own `paper` is the one
// written to the file and serves as the expected result; `packets` keeps the recorded bytes to
// compare with.
class LoadPaperCommand : public PaperFileTest {
protected:
    void SetUp() override {
        PaperFileTest::SetUp();
        setPaperFileLoader(&BlockPaperFileLoader::instance());
        LayerDesc desc;
        desc.rect = Box{10, 20, 120, 90};
        desc.name = "上の層";
        const std::int32_t at = addOnTop(desc);
        ASSERT_GE(at, 0);
        paintPlanes(*paper.layers().at(at)->image(), Box{10, 20, 120, 90}, 3);

        // The manager starts with a small paper of its own, recording one packet.
        ASSERT_TRUE(manager.paper().setup({64, 48}, 72));
        ASSERT_TRUE(manager.setup(1, 65536, 100, 100));
        // One packet and its position give the manager a history that is not empty. Without it,
        // the tests that expect the history to be cleared, or to stay as it was, would pass on a
        // manager that had nothing to lose.
        CmdParam packet;
        packet.group = kGroupLayer;
        packet.code = 7;
        const std::uint8_t body[6] = {1, 2, 3, 4, 5, 6};
        ASSERT_TRUE(manager.writePacket(packet, body, sizeof body, nullptr, 0));
        ASSERT_TRUE(manager.setLastPos(packet));
        ASSERT_FALSE(manager.positions().entries().empty());
    }
    void TearDown() override { setPaperFileLoader(nullptr); }

    // Saves the fixture's paper, with a recording of `bytes` pattern bytes and the end
    // marker when bytes is non-zero.
    void savePaper(const std::string &name, std::size_t bytes) {
        PaperFileArgs args;
        args.flags = PaperContent::kSavePaper;
        if (bytes != 0) {
            // The bytes follow from their index by a multiplication and a shift: index 0 gives 0,
            // index 1 gives 239. Neighbours differ, so bytes that were lost, shifted or taken from
            // the wrong page show up in the comparison.
            packets.resize(bytes);
            for (std::size_t i = 0; i < bytes; ++i)
                packets[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 11);
            ASSERT_TRUE(recording.append(packets.data(), packets.size()));
            // The end marker is a packet of two bytes, paper group and code 255. It goes into the
            // recording but not into `packets`, so `packets` is just what a load has to leave
            // behind.
            const std::uint8_t marker[2] = {kGroupPaper, 255};
            ASSERT_TRUE(recording.append(marker, sizeof marker));
            recording.commandCount = 58;
            args.flags |= PaperContent::kRecording;
            args.recording = &recording;
        }
        ASSERT_EQ(save(name, args), 0);
    }

    // Builds the body and calls loadPaperFile directly, past the general command(). The file is
    // passed by address and has to stay open until the call returns.
    std::int32_t run(File *file, std::uint8_t code = 2, DocViewLoadCallback *view = nullptr) {
        CmdMngr::LoadBody body = CmdMngr::paperFileBody(file, view);
        CmdParam command;
        command.group = kGroupPaper;
        command.code = code;
        command.body = body.data();
        command.bodyLength = static_cast<std::int32_t>(body.size());
        return manager.loadPaperFile(command);
    }

    // Opens the file afresh for each load, so a load starts at the first byte. A file that does
    // not open fails the test by itself, apart from the result of the load.
    std::int32_t runFile(const std::string &name) {
        File file;
        EXPECT_TRUE(file.open(dir.file(name), File::ModeRead));
        return run(&file);
    }

    // Reads from the start of the recording up to the write position. The count that readAcross
    // returns has to match, so a recording that breaks off at a page border is noticed here.
    std::vector<std::uint8_t> recorded() const {
        std::vector<std::uint8_t> bytes(manager.writePosition());
        EXPECT_EQ(manager.readAcross(0, bytes.data(), bytes.size()), bytes.size());
        return bytes;
    }

    void expectSameLayers(const Paper &a, const Paper &b) {
        EXPECT_EQ(a.size(), b.size());
        EXPECT_EQ(a.resolution(), b.resolution());
        ASSERT_EQ(a.layers().count(), b.layers().count());
        for (std::int32_t i = 0; i < a.layers().count(); ++i)
            expectSameLayer(*a.layers().at(i), *b.layers().at(i));
    }

    CmdMngr manager;
    RecordingPages recording;
    std::vector<std::uint8_t> packets;
};

TEST_F(LoadPaperCommand, FileRecordingIsContinuedWithoutItsEndMarker) {
    savePaper("rec.mvp", 70000); // more than one page
    FakeView view;
    File file;
    ASSERT_TRUE(file.open(dir.file("rec.mvp"), File::ModeRead));
    EXPECT_EQ(run(&file, 2, &view), CmdMngr::kDone);
    EXPECT_EQ(sink.joined(RecordingMessageSink::Kind::Warning), "");

    expectSameLayers(paper, manager.paper());
    EXPECT_TRUE(manager.isRecording());
    // The file was saved with a count of 58, its end marker included. The marker is dropped to let
    // the recording go on, which leaves 57.
    EXPECT_EQ(manager.commandCount(), 57u);
    EXPECT_EQ(recorded(), packets);

    // The next command goes right after the file's last one.
    CmdParam next;
    next.group = kGroupLayer;
    next.code = 9;
    ASSERT_TRUE(manager.writePacket(next, nullptr, 0, nullptr, 0));
    const std::vector<std::uint8_t> bytes = recorded();
    // A packet without body or extra data takes two bytes, group and code. Finding them directly
    // behind the old packets proves that the marker was overwritten and not kept in between.
    ASSERT_EQ(bytes.size(), packets.size() + 2);
    EXPECT_EQ(bytes[packets.size()], kGroupLayer);
    EXPECT_EQ(bytes[packets.size() + 1], 9);
}

TEST_F(LoadPaperCommand, RunsAsAPaperCommandUnderItsProgressDialog) {
    savePaper("rec.mvp", 1000);
    CountingProgressDialogs dialogs;
    CmdContext live;
    stampLiveContext(live);
    File file(dir.file("rec.mvp"), File::ModeRead);
    CmdMngr::LoadBody body = CmdMngr::paperFileBody(&file, nullptr);
    CmdParam command;
    command.group = kGroupPaper;
    command.code = 2;
    command.body = body.data();
    command.bodyLength = static_cast<std::int32_t>(body.size());
    // Goes through command() and not loadPaperFile, since this is the route that a recorded
    // command takes. The result is kept first so that the warning text can be printed with a
    // failure.
    const bool ran = manager.command(command, live);
    ASSERT_TRUE(ran) << sink.joined(RecordingMessageSink::Kind::Warning);
    expectSameLayers(paper, manager.paper());
    EXPECT_EQ(dialogs.titles, (std::vector<std::string>{"用紙の読み込み"}));
    EXPECT_GT(dialogs.steps, 0);
    // The load itself is never recorded: the file's recording goes on unchanged.
    EXPECT_TRUE(manager.isRecording());
    EXPECT_EQ(recorded(), packets);
}

TEST_F(LoadPaperCommand, FileWithoutRecordingEndsTheRecordingAndTheHistory) {
    savePaper("plain.mvp", 0);
    EXPECT_EQ(runFile("plain.mvp"), CmdMngr::kDone);
    expectSameLayers(paper, manager.paper());
    EXPECT_FALSE(manager.isRecording());
    // The packet written in SetUp belonged to the paper that is gone, so it goes as well:
    // position, count and history are back to nothing.
    EXPECT_EQ(manager.writePosition(), 0u);
    EXPECT_EQ(manager.commandCount(), 0u);
    EXPECT_TRUE(manager.positions().entries().empty());
}

// A file read only in part opens with what was read, and the user is told that saving over the
// file would lose the rest.
TEST_F(LoadPaperCommand, PartOfAFileReadWarnsThatSavingOverItLosesTheRest) {
    // Lets the real reader load the file in full and then reports code 6 beside its success. A
    // true result with a code other than 0 is how a loader tells of a partial read, and the
    // command has to treat it as done with a warning. As nothing is really missing, the layers can
    // still be compared with the source.
    class PartReader final : public PaperFileLoader {
    public:
        bool load(File &file, Paper &paper, LoadedRecording &recording,
                  DocViewLoadCallback *viewState, ProgressSink *progress,
                  std::int32_t &code) override {
            const bool read = BlockPaperFileLoader::instance().load(file, paper, recording,
                                                                    viewState, progress, code);
            code = 6; // a layer that memory did not suffice for
            return read;
        }
    } reader;
    savePaper("part.mvp", 0);
    setPaperFileLoader(&reader);
    EXPECT_EQ(runFile("part.mvp"), CmdMngr::kDone);
    EXPECT_EQ(sink.joined(RecordingMessageSink::Kind::Warning),
              "ファイル読み込み中にエラーがありました。(err=6)\n"
              "読み込めなかったレイヤなどは、このファイルに上書き保存すると失われます。\n");
    expectSameLayers(paper, manager.paper());
}

// Whatever goes wrong, the manager keeps its paper, its recording and its state.
TEST_F(LoadPaperCommand, FailureLeavesTheManagerAsItWas) {
    savePaper("good.mvp", 0);
    std::ifstream in(dir.file("good.mvp"), std::ios::binary);
    const std::string good{std::istreambuf_iterator<char>(in), {}};
    const auto writeFile = [&](const std::string &name, std::string bytes) {
        std::ofstream(dir.file(name), std::ios::binary) << bytes;
    };
    // The first byte belongs to the tag, so a change there is reported as 32; ten bytes are too
    // few for the header and give 13.
    std::string badMagic = good;
    badMagic[0] = 'X';
    writeFile("magic.mvp", badMagic);
    writeFile("short.mvp", good.substr(0, 10));

    struct Case {
        const char *what;
        std::function<std::int32_t()> load;
        std::int32_t result;
        const char *warning;
    };
    File devNull;
    ASSERT_TRUE(devNull.open("/dev/null", File::ModeWrite));
    // Two kinds of refusal are told apart. Trouble with the file or the reader gives kFailed and a
    // warning with its code, while a wrong argument gives kBadParameter or kBadCode and no
    // message. /dev/null opens without error but is a device, so it counts as a wrong argument.
    const Case cases[] = {
        {"damaged header", [&] { return runFile("magic.mvp"); }, CmdMngr::kFailed,
         "エラーにより開けませんでした！(err=32)\n"},
        {"short file", [&] { return runFile("short.mvp"); }, CmdMngr::kFailed,
         "エラーにより開けませんでした！(err=13)\n"},
        {"no reader installed",
         [&] {
             // The reader is taken out for this one load and put back before returning, so the
             // cases after it do not fail for lack of a reader.
             setPaperFileLoader(nullptr);
             const std::int32_t r = runFile("good.mvp");
             setPaperFileLoader(&BlockPaperFileLoader::instance());
             return r;
         },
         CmdMngr::kFailed, "エラーにより開けませんでした！(err=20)\n"},
        {"not a disk file", [&] { return run(&devNull); }, CmdMngr::kBadParameter, ""},
        {"no file", [&] { return run(nullptr); }, CmdMngr::kBadParameter, ""},
        {"wrong code",
         [&] {
             File file(dir.file("good.mvp"), File::ModeRead);
             return run(&file, 3);
         },
         CmdMngr::kBadCode, ""},
    };
    // The state is taken once, before the first case, so a change made by one case also shows in
    // the cases after it. The paper's address is kept as well, because a load that swapped in an
    // equal paper would leave pointers held elsewhere dangling.
    const Paper *before = &manager.paper();
    const std::vector<std::uint8_t> bytes = recorded();
    const std::uint32_t commands = manager.commandCount();
    const auto positions = manager.positions().entries();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sink.clear();
        EXPECT_EQ(c.load(), c.result);
        EXPECT_EQ(sink.joined(RecordingMessageSink::Kind::Warning), c.warning);
        EXPECT_EQ(&manager.paper(), before);
        EXPECT_EQ(manager.paper().size(), (Size{64, 48}));
        EXPECT_EQ(manager.paper().layers().count(), 1);
        EXPECT_TRUE(manager.isRecording());
        EXPECT_EQ(manager.commandCount(), commands);
        EXPECT_EQ(manager.positions().entries(), positions);
        EXPECT_EQ(recorded(), bytes);
    }
}

TEST_F(LoadPaperCommand, BodyOfAnotherLayoutIsRefused) {
    savePaper("good.mvp", 0);
    File file(dir.file("good.mvp"), File::ModeRead);
    CmdMngr::LoadBody body = CmdMngr::paperFileBody(&file, nullptr);
    CmdParam command;
    command.group = kGroupPaper;
    command.code = 2;
    command.body = body.data();
    // First the length is wrong and the layout right, then the length is put right and the layout
    // number at byte 18 changed, so each refusal has a single cause.
    command.bodyLength = 40;
    EXPECT_EQ(manager.loadPaperFile(command), CmdMngr::kBadParameter);
    command.bodyLength = CmdMngr::kLoadBodySize;
    body[18] = 12;
    EXPECT_EQ(manager.loadPaperFile(command), CmdMngr::kBadParameter);
    EXPECT_EQ(manager.paper().size(), (Size{64, 48}));
}

} // namespace
} // namespace morvane::test
