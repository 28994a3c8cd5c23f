// The PSD load command of the command manager, through the installed PSD reader.

#include "core/cmd/cmdMngr.h"
#include "core/cmd/psdFileLoader.h"
#include "core/fileio/psdExport.h"
#include "core/fileio/psdPaperFileLoader.h"
#include "paperFileFixture.h"
#include "support/countingProgressDialogs.h"

#include <gtest/gtest.h>

namespace morvane::test {
namespace {

// Keeps two papers apart: the fixture's own 300 x 200 paper, which is saved as the file, and the
// manager's 64 x 48 one, which a load replaces. The manager is recording from the start, so a test
// can see whether the load ended that.
class LoadPsdCommand : public PaperFileTest {
protected:
    void SetUp() override {
        PaperFileTest::SetUp();
        setPsdFileLoader(&PsdPaperFileLoader::instance());
        LayerDesc desc;
        desc.rect = Box{0, 0, 300, 200};
        desc.name = "上の層";
        const std::int32_t at = addOnTop(desc);
        ASSERT_GE(at, 0);
        paintPlanes(*paper.layers().at(at)->image(), Box{10, 20, 120, 90}, 3);
        ASSERT_TRUE(paper.recomposeAll());
        ASSERT_TRUE(manager.paper().setup({64, 48}, 72));
        ASSERT_TRUE(manager.setup(1, 65536, 100, 100));
    }
    // The loader is set through a free function and outlives the fixture, so it is taken out again
    // for the tests that follow.
    void TearDown() override { setPsdFileLoader(nullptr); }

    // Calls loadPsdFile directly with a body built from the path and the view. 4 is the code the
    // command takes; another one can be passed to test the refusal.
    std::int32_t run(const std::string &path, std::uint8_t code = 4) {
        CmdMngr::LoadBody body = CmdMngr::psdFileBody(path.c_str(), &view);
        CmdParam command;
        command.group = kGroupPaper;
        command.code = code;
        command.body = body.data();
        command.bodyLength = static_cast<std::int32_t>(body.size());
        return manager.loadPsdFile(command);
    }

    CmdMngr manager;
    FakeView view;
};

TEST_F(LoadPsdCommand, APsdFileBecomesTheManagersPaperAndEndsTheRecording) {
    PaperFileArgs args;
    args.paper = &paper;
    args.flags = PaperContent::kSavePaper;
    std::int32_t code = -1;
    ASSERT_TRUE(savePSDSafe(dir.file("a.psd"), args, 7, 0, code));
    // The read reports to a progress dialog named for it, a step for each layer.
    CountingProgressDialogs dialogs;
    ASSERT_EQ(run(dir.file("a.psd")), CmdMngr::kDone);
    EXPECT_EQ(dialogs.titles, (std::vector<std::string>{"PSD の読み込み"}));
    // Two layers make at least two steps; the exact count is left open.
    EXPECT_GE(dialogs.steps, 2);
    Paper &loadedPaper = manager.paper();
    EXPECT_EQ(loadedPaper.size(), (Size{300, 200}));
    ASSERT_EQ(loadedPaper.layers().count(), 2);
    EXPECT_EQ(loadedPaper.layers().at(1)->name(), "上の層");
    expectSamePlanes(*paper.layers().at(1)->image(), *loadedPaper.layers().at(1)->image());
    EXPECT_FALSE(manager.isRecording());
    EXPECT_TRUE(view.selectionShown);
    EXPECT_TRUE(sink.texts(RecordingMessageSink::Kind::Warning).empty());
}

TEST_F(LoadPsdCommand, FailuresWarnByTheirCodeAndChangeNothing) {
    // The signature is followed by version 2, where a PSD file has 1. The length 6 is given
    // because the text holds a zero byte, which would end it early.
    ASSERT_TRUE(
        writeFileBytes(dir.file("bad.psd"), std::string("8BPS\0\2", 6) + std::string(40, '\0')));
    // A CMYK file: the format is one the import does not take.
    std::string cmyk("8BPS\0\1\0\0\0\0\0\0\0\4\0\0\0\2\0\0\0\2\0\x08\0\4", 26);
    // Three empty sections of 4 bytes, a compression word of 0 for raw data, then 4 channels of 2
    // x 2 pixels, 16 bytes. The file is complete, so its colour mode is what gets it refused.
    cmyk += std::string(12, '\0') + std::string("\0\0", 2) + std::string(16, '\0');
    ASSERT_TRUE(writeFileBytes(dir.file("cmyk.psd"), cmyk));
    const struct {
        const char *file;
        const char *text;
    } cases[] = {
        {"bad.psd", "PSD の読み込みに失敗しました! (err=80)\n"},
        {"missing.psd", "PSD の読み込みに失敗しました! (err=43)\n"},
        {"cmyk.psd", "未対応のデータ形式です！\n"},
    };
    for (const auto &c : cases) {
        sink.clear();
        EXPECT_EQ(run(dir.file(c.file)), CmdMngr::kFailed) << c.file;
        EXPECT_EQ(sink.texts(RecordingMessageSink::Kind::Warning),
                  std::vector<std::string>{c.text});
        EXPECT_EQ(manager.paper().size(), (Size{64, 48}));
        EXPECT_TRUE(manager.isRecording());
    }
}

TEST_F(LoadPsdCommand, BodyOfAnotherLayoutOrCodeIsRefused) {
    const std::string path = dir.file("a.psd");
    // This test saves no a.psd, yet the answers are kBadCode and kBadParameter and not the kFailed
    // of a missing file: code and body have to be checked before the file is opened.
    EXPECT_EQ(run(path, 2), CmdMngr::kBadCode);
    CmdMngr::LoadBody body = CmdMngr::psdFileBody(path.c_str(), nullptr);
    CmdParam command;
    command.group = kGroupPaper;
    command.code = 4;
    command.body = body.data();
    command.bodyLength = 40;
    EXPECT_EQ(manager.loadPsdFile(command), CmdMngr::kBadParameter);
    command.bodyLength = CmdMngr::kLoadBodySize;
    // Byte 18 holds the layout number. The length is right again by now, so this byte alone causes
    // the refusal.
    body[18] = 8;
    EXPECT_EQ(manager.loadPsdFile(command), CmdMngr::kBadParameter);
}

} // namespace
} // namespace morvane::test
