/*
 * Turns the raw frames of one scan into a bitmap. Each frame passes through beginFrame, which
 * checks its parameters, and then endFrame, which checks its bytes and unpacks them into one store
 * of 8-bit samples. The first frame that endFrame accepts sizes that store and sets its kind;
 * later frames can only fill in colours still missing. build then writes the store out at 1, 8 or
 * 24 bits a pixel.
 */
#include "gui/scan/scanFrame.h"

#include "core/base/bmp.h"

#include <cstring>
#include <new>

namespace morvane {

namespace {

constexpr std::int32_t kGrey = 0, kRgb = 1, kRed = 2, kBlue = 4;
constexpr std::int32_t kMaxSide = 65535;

// The bytes one line of the format needs.
std::int64_t lineBytes(const ScanFrameFormat &f) {
    // Line art is rounded up to whole bytes: 10 pixels need (10 + 7) / 8 = 2 bytes. At 16 bits, 10
    // RGB pixels need 30 * 2 = 60.
    const std::int64_t samples = std::int64_t{f.pixelsPerLine} * (f.format == kRgb ? 3 : 1);
    return f.depth == 1 ? (samples + 7) / 8 : samples * (f.depth / 8);
}

// Sample i of a line as 8 bits.
std::uint8_t sample(const std::uint8_t *line, std::int64_t i, std::int32_t depth) {
    if (depth == 1)
        return (line[i / 8] & (0x80 >> (i % 8))) ? 0 : 255; // a set bit is black
    if (depth == 16) {
        // Copied rather than read through a pointer, since the line need not be aligned for 16-bit
        // access. 0x1234 gives 0x12.
        std::uint16_t v;
        std::memcpy(&v, line + 2 * i, 2);
        return static_cast<std::uint8_t>(v >> 8);
    }
    return line[i];
}

} // namespace

ScanImageBuilder::Result ScanImageBuilder::beginFrame(const ScanFrameFormat &f) {
    const bool depthOk = f.depth == 8 || f.depth == 16 || (f.depth == 1 && f.format != kRgb);
    // Depth and width are tested before lineBytes works with them. bytesPerLine may be larger than
    // needed, which allows for padding at the end of a line.
    if (f.format < kGrey || f.format > kBlue || !depthOk || f.pixelsPerLine <= 0 ||
        f.pixelsPerLine > kMaxSide || f.lines < -1 || f.lines == 0 || f.lines > kMaxSide ||
        f.bytesPerLine <= 0 || f.bytesPerLine < lineBytes(f))
        return kBadParameters;
    // frames_ counts ended frames only. Green (3) tests bit 3 - 2 = 1 of colours_. A frame with an
    // unknown line count passes here and is compared in endFrame, once its lines are counted.
    if (frames_ > 0) {
        // Only the colour frames of a three-pass scan follow one another, each once, all of
        // one size.
        if (f.format < kRed || first_.format < kRed || (colours_ & (1u << (f.format - kRed))) ||
            f.pixelsPerLine != first_.pixelsPerLine || f.depth != first_.depth ||
            (f.lines >= 0 && f.lines != lines_))
            return kMismatch;
    }
    current_ = f;
    begun_ = true;
    return kOk;
}

ScanImageBuilder::Result ScanImageBuilder::endFrame(const std::vector<std::uint8_t> &bytes) {
    if (!begun_)
        return kMismatch;
    // Each endFrame uses up one beginFrame, even when it refuses the bytes.
    begun_ = false;
    const ScanFrameFormat &f = current_;
    const std::int64_t stride = f.bytesPerLine;
    // A scanner that did not know its line count gives whole lines until the end.
    const std::int64_t lines = f.lines >= 0 ? f.lines : std::int64_t(bytes.size()) / stride;
    if (lines <= 0 || lines > kMaxSide || std::int64_t(bytes.size()) < lines * stride)
        return kShortFrame;
    // The division above dropped any remainder: 1050 bytes at a stride of 100 make 10 lines with
    // 50 bytes over, so the last line was cut off.
    if (f.lines < 0 && std::int64_t(bytes.size()) != lines * stride)
        return kShortFrame;
    if (frames_ > 0 && lines != lines_)
        return kMismatch;
    const std::int64_t w = f.pixelsPerLine;
    // Only the first frame allocates; each pass of a three-pass scan then fills its own channel of
    // the same store. If memory runs out, frames_ is still 0 and build gives kIncomplete.
    try {
        if (frames_ == 0) {
            first_ = f;
            lines_ = static_cast<std::int32_t>(lines);
            grey_ = f.format == kGrey;
            lineArt_ = grey_ && f.depth == 1;
            pixels_.assign(static_cast<std::size_t>(w * lines * (grey_ ? 1 : 3)), 0);
        }
    } catch (const std::bad_alloc &) {
        return kNoMemory;
    }
    for (std::int64_t y = 0; y < lines; ++y) {
        const std::uint8_t *line = bytes.data() + y * stride;
        if (grey_) {
            std::uint8_t *d = pixels_.data() + y * w;
            for (std::int64_t x = 0; x < w; ++x)
                d[x] = sample(line, x, f.depth);
            continue;
        }
        std::uint8_t *d = pixels_.data() + y * w * 3;
        for (std::int64_t x = 0; x < w; ++x) {
            if (f.format == kRgb) {
                // Stored B, G, R as the bitmap keeps them.
                d[3 * x + 2] = sample(line, 3 * x, f.depth);
                d[3 * x + 1] = sample(line, 3 * x + 1, f.depth);
                d[3 * x] = sample(line, 3 * x + 2, f.depth);
            } else {
                // Red (2) lands at offset 2, green (3) at 1 and blue (4) at 0, the same B, G, R
                // order as above.
                d[3 * x + (kBlue - f.format)] = sample(line, x, f.depth);
            }
        }
    }
    if (f.format >= kRed)
        colours_ |= 1u << (f.format - kRed);
    ++frames_;
    return kOk;
}

ScanImageBuilder::Result ScanImageBuilder::build(BMP &out, std::int32_t dpi) const {
    if (frames_ == 0)
        return kIncomplete;
    if (first_.format >= kRed && colours_ != 7)
        return kIncomplete;
    const std::int32_t w = first_.pixelsPerLine;
    const std::int32_t bits = lineArt_ ? 1 : grey_ ? 8 : 24;
    if (!out.create(w, lines_, bits))
        return kNoMemory;
    if (bits <= 8) {
        RgbQuad palette[256];
        for (std::int32_t i = 0; i < 256; ++i) {
            // Line art uses entry 0 for white and entry 1 for black; in grey, each entry equals
            // its index.
            const auto v = static_cast<std::uint8_t>(lineArt_ ? (i == 0 ? 255 : 0) : i);
            palette[i] = RgbQuad{v, v, v, 0};
        }
        out.copyPalette(palette, lineArt_ ? 2 : 256);
    }
    for (std::int32_t y = 0; y < lines_; ++y) {
        std::uint8_t *d = out.rowAddress(0, y);
        if (bits == 1) {
            // Back to bits: palette entry 1 is black.
            std::memset(d, 0, out.rowBytes());
            const std::uint8_t *s = pixels_.data() + std::size_t(y) * std::size_t(w);
            for (std::int32_t x = 0; x < w; ++x)
                if (s[x] == 0)
                    d[x / 8] = static_cast<std::uint8_t>(d[x / 8] | (0x80 >> (x % 8)));
        } else {
            const std::size_t n = std::size_t(w) * std::size_t(bits / 8);
            std::memcpy(d, pixels_.data() + std::size_t(y) * n, n);
        }
    }
    out.setXPelsPerMeter(pelsPerMeterFromDpi(dpi));
    out.setYPelsPerMeter(pelsPerMeterFromDpi(dpi));
    return kOk;
}

} // namespace morvane
