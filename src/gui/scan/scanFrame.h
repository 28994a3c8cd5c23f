#pragma once

#include <cstdint>
#include <vector>

namespace morvane {

class BMP;

// One frame of a scan as the scanner library describes it. Formats: 0 grey, 1 RGB
// (interleaved), 2 red, 3 green, 4 blue (one frame each of a three-pass scan). Depth 1 is
// line art (a set bit is black), 8 or 16 bits a sample (16-bit samples in the machine's byte
// order). lines is -1 when the scanner does not know it before the end.
struct ScanFrameFormat {
    std::int32_t format = 0;
    bool lastFrame = true;
    std::int32_t bytesPerLine = 0;
    std::int32_t pixelsPerLine = 0;
    std::int32_t lines = 0;
    std::int32_t depth = 8;
};

// Gathers the frames of one scan and turns them into a bitmap: line art becomes a 1-bit
// bitmap (white and black), grey an 8-bit grey bitmap, colour a 24-bit bitmap; 16-bit samples
// keep their high byte. Every frame's parameters are checked against the bytes that came: a
// frame that ended short, or parameters that do not describe a picture, refuse the scan
// instead of giving half an image.
class ScanImageBuilder {
public:
    enum Result : std::int32_t {
        kOk = 0,
        kBadParameters = 1, // sizes, depth or format the builder cannot take
        kShortFrame = 2,    // fewer bytes than the parameters promised
        kMismatch = 3,      // a later frame of another size, or a colour frame twice
        kIncomplete = 4,    // a three-pass scan without all three colours
        kNoMemory = 5,
    };

    // Checks a frame's parameters before its bytes are read.
    Result beginFrame(const ScanFrameFormat &format);
    // The bytes of the frame begun last, all of them (the scanner's reads put together).
    Result endFrame(const std::vector<std::uint8_t> &bytes);
    // The picture of the frames so far, at the resolution given.
    Result build(BMP &out, std::int32_t dpi) const;

private:
    ScanFrameFormat current_{};
    ScanFrameFormat first_{};
    bool begun_ = false;
    std::int32_t frames_ = 0;
    std::int32_t lines_ = 0;
    std::uint32_t colours_ = 0; // bits 0..2: red, green, blue frames seen
    bool grey_ = false;
    bool lineArt_ = false;
    // Samples of 8 bits, per pixel: one (grey) or three (B, G, R), rows top-down.
    std::vector<std::uint8_t> pixels_;
};

} // namespace morvane
