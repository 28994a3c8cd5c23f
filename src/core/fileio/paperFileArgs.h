#pragma once

#include "core/base/messageSink.h"

#include <cstdint>

namespace morvane {

class BMPIF;
class DocViewCallback;
class DocViewLoadCallback;
class Paper;
class ProgressSink;
struct RecordingPages;

// Content flags of the paper header: what follows it.
namespace PaperContent {
inline constexpr std::uint32_t kLayers = 0x01;
inline constexpr std::uint32_t kMasks = 0x02;
inline constexpr std::uint32_t kThumbnail = 0x04;
inline constexpr std::uint32_t kRecording = 0x08;
inline constexpr std::uint32_t kSelectionShown = 0x10;
inline constexpr std::uint32_t kMaskSource = 0x20;
// The bits a reader hands back from the file.
inline constexpr std::uint32_t kFileBits = 0xF0;
// What the save command writes: everything, the recording only while recording.
inline constexpr std::uint32_t kSavePaper = kLayers | kMasks | kThumbnail;
// What the load command reads.
inline constexpr std::uint32_t kLoadPaper = kLayers | kMasks | kRecording;
} // namespace PaperContent

// What the command manager hands to the paper file writer and reader.
struct PaperFileArgs {
    // The recording to write, or to continue from the file (content flag 8); none.
    RecordingPages *recording = nullptr;
    // The paper to write, or a new paper without layers to fill.
    Paper *paper = nullptr;
    // Content flags: what to write or read; the reader adds the file's bits 0x10 to 0x80.
    std::uint32_t flags = 0;
    const DocViewCallback *viewSource = nullptr;
    DocViewLoadCallback *viewState = nullptr;
    // The thumbnail to write (32 bits, at most 256 x 256), or none.
    BMPIF *thumbnail = nullptr;
    ProgressSink *progress = nullptr;
    WindowHandle parent = nullptr;
};

} // namespace morvane
