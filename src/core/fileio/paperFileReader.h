#pragma once

#include "core/fileio/paperFileArgs.h"
#include "platform/file.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace morvane {

class BMPIF;
class LayerBase;
class Paper;
class PatternParams;
struct PaperHeader;

struct LayerDesc;

// The head, the record and the name of a "LYR " block, and the bytes of the block after them.
struct LayerHead {
    static constexpr std::uint32_t kRecordSize = 88;
    std::uint64_t start = 0;
    std::uint32_t size = 0;
    std::uint8_t record[kRecordSize] = {};
    std::uint32_t flags = 0;
    std::uint64_t rest = 0;
    // Past the block: its 8-byte head and its size.
    std::uint64_t end() const { return start + 8 + size; }
};
// Reads the head, record and name of a layer block from the file's position: 13 for a short
// read, 32 for another tag, 33 for a record that does not fit, 37 for a later version, the
// 49 for a name that cannot be read.
std::int32_t readLayerHead(File &file, LayerHead &h, std::string &name);
// The description of the block's layer; its index is clamped to count layers.
LayerDesc layerDescOf(const LayerHead &h, const std::string &name, std::int32_t count);

// Reading paper files. A paper is loaded into a new Paper that has no layers yet: the caller
// keeps its old paper until the load succeeded, so a refused file changes nothing. Inside a
// readable file every block stands alone: one that cannot be used is reported, stepped over
// by its size and leaves nothing behind (a layer or mask whose block fails is taken out
// again), and the load goes on with the next.
namespace BlockFileReader {

// loadPaper with every exception turned into a code (false then).
bool loadPaperSafe(File &file, PaperFileArgs &args, std::int32_t &code) noexcept;
// False with 13 (short header), 32 (not "PAPR"), 33 (header size), 37 (newer version), 3
// (no layers), 25 (no new paper given) or 60 (the paper cannot be set up), the paper then
// untouched. False with 2 when memory ran short on the way (the paper then half read, for the
// caller to drop). True once the paper was set up, with the code of the block walk (0 when
// every block read cleanly); args.flags then also carries the file's bits 0x10 to 0x80.
bool loadPaper(File &file, PaperFileArgs &args, std::int32_t &code);

// Walks the blocks from the file's position to its end. The code of the first block that
// failed (0 when none did): 13 for a head that cannot be read, 14 for a block that runs past
// the end, else the block reader's code; 2 as soon as a block fails for want of memory.
std::int32_t readBlocksSafe(File &file, RecordingPages *recording, Paper *paper,
                            std::uint32_t flags, DocViewLoadCallback *viewState,
                            ProgressSink *progress) noexcept;

// One "LYR " block with its planes into the paper (the new layer becomes current), or
// one "MSK " block with its plane appended to the masks. After a failure the file stands
// after the block and nothing of it is left in the paper. With thumbnailsLater a layer read
// whole is added there and its thumbnail left to the caller (see updateThumbnails).
std::int32_t readLayerSafe(File &file, Paper &paper, std::string &name, ProgressSink *progress,
                           std::vector<LayerBase *> *thumbnailsLater = nullptr) noexcept;
std::int32_t readMaskSafe(File &file, Paper &paper, std::string &name,
                          ProgressSink *progress) noexcept;
// Steps over a layer block and its colour planes.
std::int32_t skipLayer(File &file, std::string &name);
// Steps over a mask block and its plane.
std::int32_t skipMask(File &file, std::string &name);
// The sub-blocks after a layer record and its name: the texture ("TXTR", kind 1 or 2) into
// slot. 24 without a slot, 33 for more bytes than the file holds, 14 for a sub-block that
// runs past them, 32 for an unknown sub-block.
std::int32_t readLayerOptions(File &file, std::unique_ptr<PatternParams> *slot,
                              std::uint64_t bytes);
// An "OPTN" block's body (the grid or the guides) for the view state.
std::int32_t readOption(File &file, DocViewLoadCallback *viewState, std::uint32_t bodySize);

// The header and the thumbnail of a paper file, for previews: 13, 32, 33, 37 for the
// header; 3 when the file has no thumbnail; the image reader's codes.
std::int32_t readPaperPreview(File &file, BMPIF &image, PaperHeader &header) noexcept;
// Finds the "THUM" block from the file's position and reads its image.
std::int32_t readThumbnail(File &file, BMPIF &image);

} // namespace BlockFileReader

} // namespace morvane
