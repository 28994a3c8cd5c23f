/*
 * Loads a paper through the block file reader and hands over the file's recording in the command
 * manager's page type. The reader fills local RecordingPages, and the caller's LoadedRecording is
 * touched only after that read has succeeded.
 */
#include "core/fileio/blockPaperFileLoader.h"

#include "core/base/appException.h"
#include "core/fileio/blockFileCodes.h"
#include "core/fileio/paperFileArgs.h"
#include "core/fileio/paperFileReader.h"
#include "core/fileio/recordingPages.h"

#include <cstring>
#include <new>

namespace morvane {

bool copyRecordingPages(const RecordingPages &from, LoadedRecording &to) {
    // The memcpy below moves one fixed size, so pages of both types must be equally large.
    static_assert(RecordingPages::kPageSize == PacketPageBuffer::kPageSize);
    try {
        to.pages.reserve(from.pages.size());
        for (const auto &page : from.pages) {
            auto copy = std::make_unique<PacketPage>(PacketPageBuffer::kPageSize);
            if (!copy->allocate())
                return false;
            std::memcpy(copy->data(), page->data(), RecordingPages::kPageSize);
            to.pages.push_back(std::move(copy));
        }
    } catch (const std::exception &e) {
        // Only a failed allocation becomes false; other exceptions go on to the caller.
        if (!isMemoryFailure(e))
            throw;
        return false;
    }
    // Set last, so after a failed copy the counts still hold their old values, though some pages
    // may already have been appended.
    to.usedBytes = from.usedBytes;
    to.commandCount = from.commandCount;
    return true;
}

bool BlockPaperFileLoader::load(File &file, Paper &paper, LoadedRecording &recording,
                                DocViewLoadCallback *viewState, ProgressSink *progress,
                                std::int32_t &code) {
    RecordingPages pages;
    PaperFileArgs args;
    args.recording = &pages;
    args.paper = &paper;
    args.flags = PaperContent::kLoadPaper;
    args.viewState = viewState;
    args.progress = progress;
    // Running out of memory fails the load even when the reader returns true.
    if (!BlockFileReader::loadPaperSafe(file, args, code) || code == BlockCode::kNoMemory)
        return false;
    if (pages.usedBytes != 0 && !copyRecordingPages(pages, recording)) {
        code = BlockCode::kNoMemory;
        return false;
    }
    return true;
}

BlockPaperFileLoader &BlockPaperFileLoader::instance() {
    static BlockPaperFileLoader loader;
    return loader;
}

} // namespace morvane
