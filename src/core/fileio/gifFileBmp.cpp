/*
 * Turns the first image of a GIF into an 8-bit bitmap in two passes over the same input: a scan
 * that checks the block structure and counts images, then a decode that writes pixels straight
 * into the bitmap's rows. load() runs both under guarded(), then publishes the frame information
 * and fills the colour table from what the passes left in the base class.
 */
#include "core/fileio/gifFileBmp.h"

#include "core/base/bmp.h"
#include "core/base/messageSink.h"

#include <algorithm>

namespace morvane {

bool GifFileBmp::decode() {
    const std::uint64_t start = input_.position();
    if (!scan())
        return false;
    // The scan has consumed the input, so the second pass returns to where the first began, which
    // need not be offset 0.
    input_.seek(start);
    if (!readHeader())
        return false;
    // The bitmap is the canvas: rows are written into it as they are decoded.
    if (!target_->create(screenWidth_, screenHeight_, 8) ||
        !target_->fillBytes(static_cast<std::uint8_t>(background_)))
        return fail(kNoTarget);
    // The scan leaves its last graphic control in pending_, and a stale localCount_ would make
    // getPalette() prefer an old local table over the global one.
    pending_ = {};
    localCount_ = 0;
    std::int32_t seen = 0;
    for (;;) {
        const int c = nextIntroducer();
        if (c < 0) {
            if (seen == 0)
                return fail(kNoTrailer);
            acceptMissingTrailer();
            return true;
        }
        if (c == '!') {
            if (!readExtension(true))
                return false;
            continue;
        }
        if (c == ';')
            return true;
        if (c != ',')
            return fail(kBadBlock);
        ImageDescriptor d;
        // Later images are read past only to keep the input in step. Their local tables are not
        // kept, so getPalette() still gives the first image's colours.
        if (seen == 0) {
            if (!readImageDescriptor(d, true))
                return false;
            const int minCodeSize = input_.readByte();
            if (minCodeSize < 0)
                return fail(kShortRead);
            GifImageTarget t;
            // The decoder finds row y at canvas + stride * y, so a negative stride serves rows
            // stored bottom-up.
            t.canvas = target_->rowAddress(0, 0);
            t.stride = target_->stride;
            t.canvasWidth = screenWidth_;
            t.canvasHeight = screenHeight_;
            t.left = d.left;
            t.top = d.top;
            t.width = d.width;
            t.height = d.height;
            t.interlaced = d.interlaced();
            t.background = static_cast<std::uint8_t>(background_);
            const std::int32_t code = decoder_.decode(input_, minCodeSize, t);
            if (code != GifLzwDecoder::kOk)
                return fail(code);
            imageX = d.left;
            imageY = d.top;
            imageWidth = d.width;
            imageHeight = d.height;
        } else if (!readImageDescriptor(d, false) || !skipImageData()) {
            return false;
        }
        ++seen;
        pending_ = {};
    }
}

bool GifFileBmp::load() {
    if (!guarded("のﾛｰﾄﾞ", [this] { return decode(); }))
        return false;
    reportFrameInfo();
    std::uint32_t colours[256];
    const std::int32_t count = getPalette(colours);
    RgbQuad *table = target_->colorTable();
    if (count == 0 || !table) {
        sink->info("BMP::setPalette: no palette!\n");
        return true;
    }
    // Copies no more entries than the bitmap's table holds. Entries are 0x00BBGGRR and go in from
    // the high byte down: 0x00112233 is stored as 0x11, 0x22, 0x33, 0.
    const std::int32_t n = std::min(count, target_->colorCount);
    for (std::int32_t i = 0; i < n; ++i)
        table[i] = {static_cast<std::uint8_t>(colours[i] >> 16),
                    static_cast<std::uint8_t>(colours[i] >> 8),
                    static_cast<std::uint8_t>(colours[i]), 0};
    return true;
}

} // namespace morvane
