#pragma once

#include "core/fileio/paperFileArgs.h"
#include "platform/file.h"

#include <cstdint>
#include <string>

namespace morvane {

class BMPIF;
class DocViewCallback;
class LayerBase;
class Mask;
class PlanePacker;
class Paper;
class ProgressSink;
struct LayerInfo;

// The paper file: the "PAPR" header, the grid and guide options, the thumbnail, each layer
// ("LYR " and its "BIMG" planes), each mask ("MSK " and its plane) and the recording. Results
// are codes of the object and file error table.
namespace BlockFileWriter {

// savePaper with every exception turned into a code; on failure the file is cut back to
// where the header began.
std::int32_t savePaperSafe(File &file, PaperFileArgs &args) noexcept;
// Writes the whole file at the file's position. A layer, mask or texture that cannot be
// written, or a recording that was asked for and not written, is warned about, left out, and
// fails the save with its code: the file would not hold the document. A thumbnail or option
// that cannot be written only costs a warning.
std::int32_t savePaper(File &file, PaperFileArgs &args);

std::int32_t writePaperHeader(File &file, Paper &paper, std::uint32_t flags,
                              const DocViewCallback *view);
// The grid and guide option blocks; 64 (nothing to write) when the view has none.
std::int32_t writeGridOption(File &file, const DocViewCallback *view);
std::int32_t writeGuideOption(File &file, const DocViewCallback *view);
using OptionWriter = std::int32_t (*)(File &, const DocViewCallback *);
// Runs an option writer, cutting its block back on failure; 64 gives 0.
std::int32_t writeOptionBlock(File &file, const DocViewCallback *view, OptionWriter writer);
// "THUM" with the image as a compressed image object.
std::int32_t writeThumbnail(File &file, BMPIF &image);

// Every layer from the bottom; the number written. failure receives the first code. The data
// runs of several layers at a time are compressed side by side, ahead of their writing.
std::int32_t writeLayers(File &file, Paper &paper, ProgressSink *progress, std::int32_t &failure);
// One layer with its planes, their runs taken from `packer` where it holds them; cut back on
// failure.
std::int32_t writeLayer(File &file, LayerBase &layer, PlanePacker *packer = nullptr);
// The "LYR " block: record, name and texture.
std::int32_t writeLayerHead(File &file, LayerBase &layer);
// The attribute-only "LYR " block of a layer packet: record and name, no planes.
std::int32_t writeLayerInfoHead(File &file, const LayerInfo &info);

// Every mask in list order; the number written. failure receives the first code.
std::int32_t writeMasks(File &file, Paper &paper, ProgressSink *progress, std::int32_t &failure);
std::int32_t writeMask(File &file, Mask &mask);
std::int32_t writeMaskHead(File &file, Mask &mask);

} // namespace BlockFileWriter

// Writes a paper file at path: into a new file beside it that is renamed over it only when
// everything was written, so a failed save leaves the old file as it was. A symbolic link is
// written through to its target, an existing file keeps its permissions, and a file the
// user may not write is refused (9) before anything is written.
std::int32_t savePaperFile(const std::string &path, PaperFileArgs &args) noexcept;

} // namespace morvane
