#include "core/base/appException.h"
#include "core/base/byteFields.h"
#include "core/base/messageSink.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/paperBodies.h"
#include "core/cmd/paperFileLoader.h"
#include "core/cmd/progressDialogs.h"
#include "core/cmd/psdFileLoader.h"
#include "platform/file.h"

#include <sys/stat.h>

#include <cstdio>

namespace morvane {

namespace {

constexpr std::size_t kLayoutOffset = 18;
constexpr std::uint8_t kPaperFileLayout = 8;
constexpr std::uint8_t kPsdFileLayout = 12;
constexpr std::size_t kFileLow = 20, kFileHigh = 32;
constexpr std::size_t kViewLow = 24, kViewHigh = 36;
constexpr std::int32_t kUnsupportedVersion = 37;
constexpr std::int32_t kNotSupported = 20;
constexpr std::int32_t kNoMemory = 2;

void putAddress(std::uint8_t *body, std::size_t low, std::size_t high, const void *address) {
    const auto value = reinterpret_cast<std::uintptr_t>(address);
    putU32(body + low, static_cast<std::uint32_t>(value));
    putU32(body + high, static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) >> 32));
}

template <typename T> T *getAddress(const std::uint8_t *body, std::size_t low, std::size_t high) {
    const std::uint64_t value = getU32(body + low) | (std::uint64_t{getU32(body + high)} << 32);
    return reinterpret_cast<T *>(static_cast<std::uintptr_t>(value));
}

// A load body: the layout byte, the source's and the view state's in-process addresses.
CmdMngr::LoadBody loadBody(std::uint8_t layout, const void *source,
                           DocViewLoadCallback *viewState) {
    CmdMngr::LoadBody body{};
    body[kLayoutOffset] = layout;
    putAddress(body.data(), kFileLow, kFileHigh, source);
    putAddress(body.data(), kViewLow, kViewHigh, viewState);
    return body;
}

// Only a regular file can be read by seeking about in it; a pipe or a terminal is refused.
bool isDiskFile(const File *file) {
    struct stat info {};
    return file && file->isOpen() && ::fstat(file->descriptor(), &info) == 0 &&
           S_ISREG(info.st_mode);
}

void warnCode(const char *format, std::int32_t code) {
    char text[256];
    std::snprintf(text, sizeof text, format, code);
    threadSink().warning(text);
}

// A saved recording ends with the end marker (group 4 code 255, no body); the live recording
// never keeps it, so a continued one must not either.
void dropEndMarker(LoadedRecording &recording) {
    const std::uint32_t used = recording.usedBytes;
    if (used < 2 || recording.commandCount == 0)
        return;
    const auto byteAt = [&](std::uint32_t position) {
        return recording.pages[position / PacketPageBuffer::kPageSize]
            ->data()[position % PacketPageBuffer::kPageSize];
    };
    if (byteAt(used - 2) == kGroupPaper && byteAt(used - 1) == 255) {
        recording.usedBytes -= 2;
        --recording.commandCount;
    }
}

// Runs the reading part of a load, which fills a paper of its own; memory running short on the
// way fails the load like any failed read, with the warning of the code for memory (failed),
// and the document stays as it was.
template <typename Read, typename Failed> bool readGuarded(Read read, Failed failed) {
    try {
        return read();
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
    }
    failed(kNoMemory);
    return false;
}

} // namespace

CmdMngr::LoadBody CmdMngr::paperFileBody(File *file, DocViewLoadCallback *viewState) {
    return loadBody(kPaperFileLayout, file, viewState);
}

std::int32_t CmdMngr::loadPaperFile(const CmdParam &command) {
    if (command.bodyLength != kLoadBodySize || !command.body ||
        command.body[kLayoutOffset] != kPaperFileLayout)
        return kBadParameter;
    File *file = getAddress<File>(command.body, kFileLow, kFileHigh);
    if (!isDiskFile(file))
        return kBadParameter;
    if (command.code != kPaperLoad)
        return kBadCode;
    auto *viewState = getAddress<DocViewLoadCallback>(command.body, kViewLow, kViewHigh);

    PaperFileLoader *loader = paperFileLoader();
    std::unique_ptr<Paper> paper;
    LoadedRecording recording;
    std::int32_t code = kNotSupported;
    const auto failed = [](std::int32_t why) {
        if (why == kUnsupportedVersion)
            threadSink().warning("未対応のファイルバージョンです！\n");
        else
            warnCode("エラーにより開けませんでした！(err=%d)\n", why);
    };
    const bool read = readGuarded(
        [&] {
            paper = std::make_unique<Paper>(&limits_);
            // The dialog closes when the load is over, whichever way it ends.
            const std::unique_ptr<ProgressSink> progress = openProgressDialog("用紙の読み込み");
            if (loader && loader->load(*file, *paper, recording, viewState, progress.get(), code))
                return true;
            failed(code);
            return false;
        },
        failed);
    if (!read)
        return kFailed;
    // What was not read is not in the paper: saved over the file, it would be gone.
    if (code != 0)
        warnCode("ファイル読み込み中にエラーがありました。(err=%d)\n"
                 "読み込めなかったレイヤなどは、このファイルに上書き保存すると失われます。\n",
                 code);
    adoptLoadedPaper(std::move(paper), recording);
    if (lastPacketStart() != 0 && commandCount() != 0 && writePosition() != 0 && !startRecording())
        threadSink().warning("スクリプトの追記を開始できませんでした！\n");

    const Box whole{0, 0, paper_->size().w, paper_->size().h};
    paper_->masks().loadDrawMask(paper_->currentMask(), layerCache_, &whole);
    paper_->maskRows().bindCurrentMask(true);
    return kDone;
}

CmdMngr::LoadBody CmdMngr::psdFileBody(const char *path, DocViewLoadCallback *viewState) {
    return loadBody(kPsdFileLayout, path, viewState);
}

std::int32_t CmdMngr::loadPsdFile(const CmdParam &command) {
    if (command.bodyLength != kLoadBodySize || !command.body)
        return kBadParameter;
    if (command.code != kPaperLoadPsd)
        return kBadCode;
    if (command.body[kLayoutOffset] != kPsdFileLayout)
        return kBadParameter;
    const char *path = getAddress<const char>(command.body, kFileLow, kFileHigh);
    if (path == nullptr)
        return kBadParameter;
    auto *viewState = getAddress<DocViewLoadCallback>(command.body, kViewLow, kViewHigh);

    PsdFileLoader *loader = psdFileLoader();
    std::unique_ptr<Paper> paper;
    std::int32_t code = kNotSupported;
    const auto failed = [loader](std::int32_t why) {
        threadSink().warning(loader ? loader->failureText(why)
                                    : "PSD の読み込みに失敗しました! (err=20)\n");
    };
    const bool read = readGuarded(
        [&] {
            paper = std::make_unique<Paper>(&limits_);
            // The dialog closes when the load is over, whichever way it ends.
            const std::unique_ptr<ProgressSink> progress = openProgressDialog("PSD の読み込み");
            if (loader && loader->load(path, *paper, viewState, progress.get(), code))
                return true;
            failed(code);
            return false;
        },
        failed);
    if (!read)
        return kFailed;
    LoadedRecording none;
    adoptLoadedPaper(std::move(paper), none);
    const Box whole{0, 0, paper_->size().w, paper_->size().h};
    paper_->masks().loadDrawMask(paper_->currentMask(), layerCache_, &whole);
    paper_->maskRows().bindCurrentMask(true);
    return kDone;
}

void CmdMngr::adoptLoadedPaper(std::unique_ptr<Paper> paper, LoadedRecording &recording) {
    // The old recording, the undo history and the layer cache all describe the old paper.
    // A manager that was not recording loses its history as well: its records would be
    // applied to the new paper.
    setup(0, kPageSize, positions_.limit(), positions_.redoLimit());
    layerCache_.invalidate();
    paper_ = std::move(paper);
    undoStack_.attach(paper_.get(), &layerCache_);
    dropEndMarker(recording);
    if (recording.usedBytes == 0 || !adoptPages(std::move(recording.pages), recording.usedBytes))
        return;
    setCommandCount(recording.commandCount);
    // The next command is written at the end of the file's last one.
    setLastPacketStart(recording.usedBytes);
    valid_ = true;
}

} // namespace morvane
