/*
 * Writes a document's recording as a script and loads one back for playing. A save to a path goes
 * through ScriptSaver, whose write hook opens the new file and calls saveScriptSafe, which wraps
 * saveScript: header, thumbnail if there is one, then the recording as viewOf presents it. In the
 * other direction readScriptFile collects the blocks into RecordingPages and hands a copy to the
 * player. startPlaying prepares the manager and the player before that read, then replays commands
 * until a paper has been made.
 */
#include "core/fileio/scriptFile.h"

#include "core/base/bmpifAdapters.h"
#include "core/base/byteFields.h"
#include "core/base/dib32.h"
#include "core/base/messageSink.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/cmdPlayer.h"
#include "core/cmd/historyFile.h"
#include "core/fileio/blockFile.h"
#include "core/fileio/blockPaperFileLoader.h"
#include "core/fileio/paperFileArgs.h"
#include "core/fileio/paperFileReader.h"
#include "core/fileio/paperFileWriter.h"
#include "core/fileio/paperHeader.h"
#include "core/fileio/recordingBlocks_p.h"
#include "core/fileio/recordingPages.h"

#include <string>

namespace morvane {

namespace {

constexpr const char *kNewerVersion =
    "スクリプトのバージョンに対応できません！\n再生には最新版を使用してください...\n";

// The manager's pages as the block writer reads them.
RecordingView viewOf(const CmdStream &stream) {
    // The view borrows the stream's page pointers and copies no bytes, so the stream must not
    // change until the block is written. A page that is missing or holds less than 64 KiB becomes
    // null, because the writer takes pages at full size.
    RecordingView view;
    view.usedBytes = stream.lastPacketStart();
    view.commandCount = stream.commandCount();
    view.recording = stream.isRecording();
    for (const auto &page : stream.pages())
        view.pages.push_back(page && page->capacity() >= RecordingPages::kPageSize ? page->data()
                                                                                   : nullptr);
    return view;
}

// A script save that keeps backup generations of the file it replaces.
class ScriptSaver final : public HistoryFileEx {
public:
    // The request is kept by reference and the view by pointer, so both must outlive the saver;
    // saveScriptFile makes it as a local for one save.
    ScriptSaver(std::int32_t generations, const SaveRequest &request, const DocViewCallback *view)
        : HistoryFileEx(generations), request_(request), view_(view) {}
    // Starts as the code for a file that cannot be created, so a save that fails before or at the
    // open reports that. write replaces it once the script writer has run.
    std::int32_t code = BlockCode::kCannotCreate;

protected:
    bool write(const std::string &path) override {
        File file;
        if (!file.open(path, File::ModeCreate | File::ModeReadWrite | File::ShareExclusive))
            return false;
        code = saveScriptSafe(file, request_, view_);
        if (code != BlockCode::kOk)
            return false;
        // Flushed and closed before reporting success, so the exclusive hold on the new file is
        // gone when the base class goes on with it.
        file.flush();
        file.close();
        return true;
    }

private:
    const SaveRequest &request_;
    const DocViewCallback *view_;
};

} // namespace

std::int32_t saveScript(File &file, const SaveRequest &request, const DocViewCallback *view) {
    logTrace("saveScript as \"" + file.path() + "\".\n");
    if (request.paper == nullptr || request.recorder == nullptr)
        return BlockCode::kNoData;
    // Whatever the request asked for, the header states a recording and neither layers nor masks.
    // Other content bits, such as the thumbnail's, pass through.
    const std::uint32_t flags =
        (request.contents & ~std::uint32_t{PaperContent::kLayers | PaperContent::kMasks}) |
        PaperContent::kRecording;
    // The header only reads the paper's figures.
    Paper &paper = const_cast<Paper &>(*request.paper);
    if (const std::int32_t code = BlockFileWriter::writePaperHeader(file, paper, flags, view))
        return code;
    if ((flags & PaperContent::kThumbnail) != 0 && request.thumbnail != nullptr) {
        DibBMPIF image(const_cast<Dib32 *>(request.thumbnail), true);
        // A script without its preview is still whole; one short of memory is not written.
        const std::uint64_t shortages = memoryShortages();
        // The shortage count from before the write goes to failedForMemory with the code: a memory
        // failure ends the save, while other failures warn and go on to the recording.
        if (const std::int32_t code = BlockFileWriter::writeThumbnail(file, image)) {
            if (failedForMemory(code, shortages))
                return BlockCode::kNoMemory;
            threadSink().warning("サムネイルの保存に失敗しました！ (" + std::to_string(code) + ")");
        }
    }
    const RecordingView recording = viewOf(*request.recorder);
    return writeCmdsBlock(file, &recording);
}

std::int32_t saveScriptSafe(File &file, const SaveRequest &request,
                            const DocViewCallback *view) noexcept {
    return BlockFileWriter::guardedWrite(file, [&] { return saveScript(file, request, view); });
}

std::int32_t saveScriptFile(const std::string &path, const SaveRequest &request,
                            const DocViewCallback *view, const BackupSettings &backups) noexcept {
    ScriptSaver saver(backups.generations, request, view);
    try {
        saver.backupRoot = backups.root;
        if (saver.save(path))
            return BlockCode::kOk;
    } catch (...) {
        return BlockCode::kUnexpected;
    }
    // The script was written but could not take the file's place.
    return saver.code == BlockCode::kOk ? BlockCode::kWriteError : saver.code;
}

std::int32_t readScriptFile(File &file, CmdPlayer &player, ProgressSink *progress) noexcept {
    return runGuarded([&] {
        std::uint8_t head[PaperHeader::kSize];
        // Length, tag, body size and version are checked in this order before the player is
        // touched, so a refused header leaves it unchanged, its script version included.
        if (!BlockFileReader::readExact(file, head, sizeof head))
            return BlockCode::kShortRead;
        if (getU32(head) != blockTag("PAPR"))
            return BlockCode::kBadTag;
        if (getU32(head + 4) != PaperHeader::kBodySize)
            return BlockCode::kBadBlockLength;
        if (PaperHeader::unpack(head).version > PaperHeader::kVersion)
            return BlockCode::kBadVersion;
        RecordingPages pages;
        const std::int32_t code = BlockFileReader::readBlocksSafe(
            file, &pages, nullptr, PaperContent::kRecording, nullptr, progress);
        // Stored before the code is looked at, so the player learns the version even from a failed
        // read or an empty recording. startPlaying uses it to choose its last warning.
        player.scriptVersion = pages.version;
        // A script without recorded bytes is a successful read that loads nothing, so kOk does not
        // promise that there are commands to play.
        if (code != BlockCode::kOk || pages.usedBytes == 0)
            return code;
        LoadedRecording loaded;
        // The pages are copied into the player's form and then moved in. Failure of either step is
        // reported as lack of memory.
        if (!copyRecordingPages(pages, loaded) ||
            !player.load(std::move(loaded.pages), loaded.usedBytes, loaded.commandCount,
                         pages.version))
            return BlockCode::kNoMemory;
        return BlockCode::kOk;
    });
}

bool startPlaying(CmdMngr &manager, CmdPlayer &player, File &file) {
    if (manager.isRecording())
        manager.setup(1, CmdMngr::kPageSize, manager.positions().limit(),
                      manager.positions().redoLimit());
    manager.clearUndo();
    manager.undoStack().setEnabled(false);
    player.clear();
    player.setManager(&manager);
    const std::int32_t code = readScriptFile(file, player, nullptr);
    if (code == BlockCode::kBadVersion)
        threadSink().warning(kNewerVersion);
    if (code != BlockCode::kOk)
        return false;
    player.paused = false;
    std::uint8_t header[2] = {};
    for (;;) {
        // A negative result fails the start and kEnd leaves the loop for the warning below. Other
        // results that do not match the paper test just lead on to the next command.
        const std::int32_t result = player.playCmd(header);
        if (result < 0)
            return false;
        if (result == CmdPlayer::kEnd)
            break;
        // Code 2 of the paper group does not end the loop; it is played like the rest and the
        // search goes on.
        if (result == CmdPlayer::kPlayed && header[0] == kGroupPaper &&
            (header[1] == 0 || header[1] == 1 || header[1] == 3)) {
            logTrace("startPlaying: started to play script.\n");
            player.playing = true;
            return true;
        }
    }
    threadSink().warning(player.scriptVersion > CmdPlayer::kVersion
                             ? kNewerVersion
                             : "再生すべきスクリプトデータが見つかりません！\n");
    return false;
}

} // namespace morvane
