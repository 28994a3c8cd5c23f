#pragma once

#include "core/fileio/recordingPages.h"
#include "platform/file.h"

#include <cstdint>
#include <vector>

namespace morvane {

// The recording inside paper and script files: one 40-byte "CMDS" block (version, command
// count, used bytes, page count, page size) followed by one "BCMD" block per 64 KiB page,
// each page compressed on its own. Results are codes of the object and file error table.

// The pages of a recording as the writer reads them, whichever store holds them: each page
// kPageSize bytes (null for a page that is missing).
struct RecordingView {
    std::vector<const std::uint8_t *> pages;
    std::uint32_t usedBytes = 0;
    std::uint32_t commandCount = 0;
    bool recording = true;
};

// Writes the CMDS block and its pages at the file's position: 3 without a recording, with
// one that has no pages or one that is not recording; 40 when the used bytes do not fit the
// pages; the page writer's code. On failure the file is cut back to where the block began.
std::int32_t writeCmdsBlock(File &file, const RecordingView *recording) noexcept;
std::int32_t writeCmdsBlock(File &file, const RecordingPages *recording) noexcept;
// One BCMD block of rawLength bytes of page, stated at offset in the recording.
std::int32_t writeBcmdBlock(File &file, const std::uint8_t *page, std::uint32_t offset,
                            std::uint32_t rawLength);

// Reads a CMDS block and its pages into recording, the file at the block's tag. Pages are
// made as their blocks arrive, so a file cannot ask for more than it brings. The recording's
// used bytes and count change only when everything was read. On failure the file stands
// after the CMDS block.
std::int32_t readCmdsBlock(File &file, RecordingPages &recording) noexcept;
// Checks a CMDS block and moves the file past its pages without reading them; the recording
// (when given) only learns a refused version.
std::int32_t skipCmdsBlock(File &file, RecordingPages *recording) noexcept;

} // namespace morvane
