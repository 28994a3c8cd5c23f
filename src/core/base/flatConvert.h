#pragma once

#include "core/base/bmp.h"
#include "core/base/bmpif.h"
#include "core/base/box.h"
#include "core/base/channel.h"
#include "core/base/dib32.h"
#include "core/base/dibCore.h"

#include <cstdint>

namespace morvane {

// Conversions and transfers between flat images. Every operation returns false and leaves the
// destination unchanged when an image is not valid or clipping leaves nothing. Colours are
// 0xAARRGGBB values of which only R, G and B matter.

// Grey of the common area of src into dst: (19595 R + 38469 G + 7472 B) >> 16, or with
// overWhite that grey laid over white with coverage A: 255 - (255 - grey) * A / 255.
bool greyFromDib32(Channel &dst, const Dib32 &src, bool overWhite);

// The bounds (right and bottom exclusive) of the non-zero bytes; false and out untouched when
// every byte is 0.
bool findNonZeroBounds(const Channel &image, Rect &out);

// Copies box of the bitmap (any of its six pixel types, converted to B, G, R, A; paletted,
// 16- and 24-bit pixels opaque, 32-bit ones as stored) to p of dst. The box and p are clipped
// against both images together and written back. False when nothing is left or the bitmap's
// pixels cannot be converted.
bool copyFromBmp(Dib32 &dst, Point &p, const BMP &bmp, Box &box);

// Lays the whole of src onto dst at p (clipped; the clipped p is written back): amount 255
// copies, 0 changes nothing, others move B, G, R toward the source by amount / 255 and keep the
// destination's alpha. False when nothing of src lands on dst.
bool pasteImageAlpha(Dib32 &dst, Point &p, const Dib32 &src, std::uint32_t amount);

// Blends box of src onto dst at p, skipping source pixels whose R, G, B equal the key colour's:
// the destination's alpha becomes amount + A - A * amount / 255 and its colour moves toward the
// source by amount.
bool blendKeyed(Dib32 &dst, Point p, const Dib32 &src, Box box, std::uint32_t key,
                std::uint32_t amount);

// Tints dst at p toward magenta (R 255, G 0, B 255) by d = amount * m / 255, m the byte of
// box of the channel; the alpha becomes d + A - A * d / 255.
bool tintByChannel(Dib32 &dst, Point p, const Channel &channel, Box box, std::uint32_t amount);

// Fills everything outside the inner box by repeating the box's edge pixels. False when the
// box is empty or not inside the image.
bool extendEdges(Channel &image, const Box &box);

// Fills dst (W x H) with the window of src whose top-left is the source pixel p, every position
// outside the source taking the nearest edge pixel. Serves only windows that lie outside the
// source in at least one direction: false, nothing written, when the window overlaps the
// source both horizontally and vertically.
bool copyClampedFrom(Channel &dst, Point p, const Channel &src);
// The same from any one-byte image with direct rows (p in the image's own coordinates); false
// also when src is not such an image or refuses beginRows(1).
bool copyClampedFromImage(Channel &dst, Point p, BMPIF &src);

// Re-creates dst and draws the whole source into it by area averaging, fitted with its aspect
// ratio kept: dst is the target size with the picture centred (its margins as the re-creation
// left them), or with shrinkToSize just the fitted size. False when the source is invalid or
// of a depth the scaler lacks, or when dst cannot be made.
bool blitDib(DibCore &dst, Size target, DibCore &src, bool shrinkToSize);

// The image of a mask: a Channel whose rows are always top-down.
class MaskChannel : public Channel {
public:
    bool create(std::int32_t w, std::int32_t h, bool) override {
        return Channel::create(w, h, true);
    }
    const char *className() const override { return "MaskChannel"; }
};

} // namespace morvane
