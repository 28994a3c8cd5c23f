/*
 * Composites layer tiles into four destination planes by copying, merging or blending. fetchTile
 * describes a layer rectangle as row pointers and steps, which point into the blocks, at a
 * repeated row or into scratch, and the tile functions take those planes as their source. Colours
 * pass through borderedColours first, while blending prepares its weights separately. The stages
 * share one TileWork, whose planes are split by purpose so that one stage does not overwrite what
 * a later one still reads. ensure() has to succeed before a TileWork is handed to them, and their
 * results in scratch last only until the next tile.
 */
#include "core/base/layerTile.h"

#include "core/base/blkImgChannel.h"
#include "core/base/blkPlanes.h"
#include "core/base/planeKinds.h"

#include <algorithm>
#include <cstring>

namespace morvane {

// The 30 planes of 4096 bytes need 122880 bytes. Once the array has that size, further calls
// allocate nothing, so calling this again before each use is cheap.
bool TileWork::ensure() {
    const std::uint64_t bytes = std::uint64_t(kPlanes) * kTilePlaneBytes;
    return work_.count() == bytes || work_.resize(bytes);
}

namespace {

// Runs an element-wise row routine over h rows of w: as one row when all three are
// contiguous.
void eachRow(BlendRoutines::RowFn fn, std::uint8_t *d, std::ptrdiff_t dStep, const std::uint8_t *s,
             std::ptrdiff_t sStep, const std::uint8_t *m, std::ptrdiff_t mStep, std::int32_t w,
             std::int32_t h) {
    // For a non-empty row a step of 0 never equals w, so a uniform plane takes the row loop, which
    // reads its single row again for each y.
    if (dStep == w && sStep == w && mStep == w) {
        fn(d, s, m, w * h);
        return;
    }
    for (std::int32_t y = 0; y < h; ++y)
        fn(d + y * dStep, s + y * sStep, m + y * mStep, w);
}

// eachRow for a routine that scales the weights by a constant.
void eachRowScaled(BlendRoutines::ScaledFn fn, std::uint8_t *d, std::ptrdiff_t dStep,
                   const std::uint8_t *s, std::ptrdiff_t sStep, const std::uint8_t *m,
                   std::ptrdiff_t mStep, std::uint32_t c, std::int32_t w, std::int32_t h) {
    if (dStep == w && sStep == w && mStep == w) {
        fn(d, s, m, c, w * h);
        return;
    }
    for (std::int32_t y = 0; y < h; ++y)
        fn(d + y * dStep, s + y * sStep, m + y * mStep, c, w);
}

// Multiplies h rows of w at step kTileSize by a constant.
void multiplyTileRows(BlendRoutines::ConstFn fn, std::uint8_t *rows, std::uint32_t c,
                      std::int32_t w, std::int32_t h) {
    // Only rows of the full 64 bytes lie without gaps; for a narrower tile a single run of w * h
    // bytes would hit the unused row ends and miss the last rows.
    if (w == kTileSize) {
        fn(rows, c, w * h);
        return;
    }
    for (std::int32_t y = 0; y < h; ++y)
        fn(rows + y * kTileSize, c, w);
}

// The value a constant plane reads, or -1 when the plane keeps blocks of its own.
std::int32_t constantValue(const BlkImgChannel &channel) {
    // Masking to 0..255 keeps a constant value apart from the -1 of the other case.
    if (channel.getKind() == kBlkImgDummyChannelKind)
        return static_cast<std::int32_t>(static_cast<const BlkImgDummyChannel &>(channel).value &
                                         0xFF);
    return -1;
}

struct PlanePiece {
    const std::uint8_t *row = nullptr; // null: uniform
    std::ptrdiff_t step = 0;
    std::uint8_t value = 0;
};

// Rectangle r of one plane when it lies inside one block.
PlanePiece pieceInBlock(const BlkImgChannel &channel, const Box &r) {
    PlanePiece p;
    const std::int32_t constant = constantValue(channel);
    if (constant >= 0) {
        p.value = static_cast<std::uint8_t>(constant);
        return p;
    }
    const BlockPoint at = channel.blockOfPixel(r.x, r.y);
    const ImgBlock *block = channel.inRange(at) ? channel.findBlock(at) : nullptr;
    // A position outside the block range or without a block reads as uniform 0, the default of
    // PlanePiece.
    if (block == nullptr)
        return p;
    // A block without pixels of its own stands for one value over its whole area.
    if (!block->hasData || block->image == nullptr) {
        p.value = static_cast<std::uint8_t>(block->value);
        return p;
    }
    const Point off = channel.offsetInBlock({r.x, r.y});
    // This call also sets p.step, which the offset on the next line depends on.
    p.row = channel.blockPixels(*block, p.step);
    p.row += off.y * p.step + off.x;
    return p;
}

} // namespace

void readChannelRect(const BlkImgChannel &channel, const Box &r, std::uint8_t *dst,
                     std::ptrdiff_t step) {
    const std::int32_t bs = channel.blockSize;
    for (std::int32_t y = r.y; y < r.y + r.h;) {
        // Ends the piece at the block border or the rectangle's end, whichever comes first, since
        // pieceInBlock handles one block only. With blocks of 64, rows 60 to 69 are read as 60 to
        // 63 and then 64 to 69.
        const std::int32_t rowEnd = std::min(r.y + r.h, (channel.blockOf(y) + 1) * bs);
        for (std::int32_t x = r.x; x < r.x + r.w;) {
            const std::int32_t colEnd = std::min(r.x + r.w, (channel.blockOf(x) + 1) * bs);
            const Box piece{x, y, colEnd - x, rowEnd - y};
            const PlanePiece p = pieceInBlock(channel, piece);
            std::uint8_t *out = dst + (y - r.y) * step + (x - r.x);
            for (std::int32_t k = 0; k < piece.h; ++k, out += step) {
                if (p.row != nullptr)
                    std::memcpy(out, p.row + k * p.step, static_cast<std::size_t>(piece.w));
                else
                    std::memset(out, p.value, static_cast<std::size_t>(piece.w));
            }
            x = colEnd;
        }
        y = rowEnd;
    }
}

// The planes in out may point into the blocks, into out.constRows or into the work's fetch planes.
// They therefore hold only while the blocks stay unchanged, out stays where it is and no other
// fetch across blocks uses the same work; a copied TileFetch would still point into the original.
bool fetchTile(const BlkPlanes &planes, const Box &r, TileWork *work, TileFetch &out) {
    if (planes.planeCount < 4)
        return false;
    const BlkImgChannel *ch[4];
    for (std::int32_t i = 0; i < 4; ++i) {
        ch[i] = planes.plane(i);
        if (ch[i] == nullptr)
            return false;
    }
    const BlockBase &grid = planes.grid;
    // The last pixel decides, not the one after it: with blocks of 64, x = 0 and w = 64 end at 63
    // and stay in one block, while x = 1 ends at 64 and crosses.
    const bool oneBlock = grid.blockOf(r.x) == grid.blockOf(r.x + r.w - 1) &&
                          grid.blockOf(r.y) == grid.blockOf(r.y + r.h - 1);
    // A rectangle that crosses blocks keeps both flags false, even when its blocks all hold the
    // same value.
    out.transparent = out.uniform = false;
    out.value = 0;
    if (!oneBlock) {
        if (work == nullptr)
            return false;
        for (std::int32_t i = 0; i < 4; ++i) {
            std::uint8_t *p = work->plane(TileWork::kFetch + i);
            readChannelRect(*ch[i], r, p, kTileSize);
            out.planes.row[i] = p;
            out.planes.step[i] = kTileSize;
        }
        return true;
    }
    out.uniform = true;
    for (std::int32_t i = 0; i < 4; ++i) {
        const PlanePiece p = pieceInBlock(*ch[i], r);
        if (p.row != nullptr) {
            out.planes.row[i] = p.row;
            out.planes.step[i] = p.step;
            out.uniform = false;
            continue;
        }
        std::uint8_t *row = out.constRows[i];
        std::memset(row, p.value, kTileSize);
        out.planes.row[i] = row;
        out.planes.step[i] = 0;
        // Plane 0 goes to the lowest byte: B 0x10, G 0x20, R 0x30, A 0xFF give 0xFF302010. Planes
        // with pixels add nothing, so the value is complete only when uniform stays true.
        out.value |= std::uint32_t(p.value) << (8 * i);
        // Alpha alone decides, so a tile can be transparent while its colour planes still have
        // pixels and uniform is false.
        if (i == 3 && p.value == 0)
            out.transparent = true;
    }
    return true;
}

void edgeDarkenRows(std::uint8_t *rows, std::ptrdiff_t step, const std::uint8_t *amounts,
                    std::ptrdiff_t amountStep, Size size, BlendRoutines::RowFn multiplyMix) {
    // The rows serve as destination and source at once, so each byte is multiplied by itself and
    // mixed in by its amount: 128 with amount 255 becomes 128 * 128 / 255 = 64, and with amount 0
    // it stays 128.
    eachRow(multiplyMix, rows, step, rows, step, amounts, amountStep, size.w, size.h);
}

namespace {

// Multiplies the weight rows by the modifiers, one layer block piece at a time.
void applyModifiers(AlphaModifiers &mods, std::uint8_t *weight, std::int32_t w, std::int32_t h,
                    Point layerPos) {
    const auto blockOf = [](std::int32_t v) {
        // Rounds down for negative positions too, where plain division would round toward 0: -1
        // gives -(64 / 64) = -1 and -65 gives -(128 / 64) = -2.
        return v >= 0 ? v / kTileSize : -((kTileSize - 1 - v) / kTileSize);
    };
    for (std::int32_t y = layerPos.y; y < layerPos.y + h;) {
        const std::int32_t by = blockOf(y);
        const std::int32_t rowEnd = std::min(layerPos.y + h, (by + 1) * kTileSize);
        for (std::int32_t x = layerPos.x; x < layerPos.x + w;) {
            const std::int32_t bx = blockOf(x);
            const std::int32_t colEnd = std::min(layerPos.x + w, (bx + 1) * kTileSize);
            // The piece is given relative to its block and never crosses its border: layer x = -1
            // is column 63 of block -1.
            const Box piece{x - bx * kTileSize, y - by * kTileSize, colEnd - x, rowEnd - y};
            mods.apply({bx, by}, piece, weight + (y - layerPos.y) * kTileSize + (x - layerPos.x),
                       kTileSize);
            x = colEnd;
        }
        y = rowEnd;
    }
}

} // namespace

void copyRows(std::uint8_t *dst, std::ptrdiff_t dstStep, const std::uint8_t *src,
              std::ptrdiff_t srcStep, std::int32_t w, std::int32_t h) {
    // A negative size would turn into a huge count in the casts to size_t below.
    if (w <= 0 || h <= 0)
        return;
    if (dstStep == w && srcStep == w) {
        std::memcpy(dst, src, static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        return;
    }
    for (std::int32_t y = 0; y < h; ++y)
        std::memcpy(dst + y * dstStep, src + y * srcStep, static_cast<std::size_t>(w));
}

TilePlanes borderedColours(TileWork &work, const TilePlanes &layer, std::int32_t w, std::int32_t h,
                           const BlendParams &params, Point dstPos) {
    TilePlanes colour = layer;
    const BlendRoutines *fn = params.routines();
    // Without a border the result points at the layer's own planes, so callers may only read it.
    if (!params.darkens() || fn == nullptr)
        return colour;
    std::uint8_t *amounts = work.plane(TileWork::kBorder);
    // The border plane has its own origin, so the tile's destination position is moved back by the
    // shift before reading.
    readChannelRect(*params.borderPlane,
                    {dstPos.x - params.shift.x, dstPos.y - params.shift.y, w, h}, amounts,
                    kTileSize);
    if (params.borderValue < 255)
        multiplyTileRows(fn->multiplyConst, amounts, params.borderValue, w, h);
    for (std::int32_t c = 0; c < 3; ++c) {
        std::uint8_t *cp = work.plane(TileWork::kColour + c);
        // The darkening works in place and the layer's rows may be the block's own pixels, so it
        // is done on a copy. Copying also spreads a repeated row (step 0) into full rows, which
        // the varying border amounts need.
        copyRows(cp, kTileSize, layer.row[c], layer.step[c], w, h);
        edgeDarkenRows(cp, kTileSize, amounts, kTileSize, {w, h}, fn->multiplyMix);
        colour.row[c] = cp;
        colour.step[c] = kTileSize;
    }
    return colour;
}

void copyLayerTile(TileWork &work, std::uint8_t *const dst[4], std::ptrdiff_t dstStep,
                   const TilePlanes &layer, std::int32_t w, std::int32_t h,
                   const BlendParams &params, Point dstPos) {
    const TilePlanes colour = borderedColours(work, layer, w, h, params, dstPos);
    // A uniform source plane with step 0 is written out as h equal rows here.
    for (std::int32_t c = 0; c < 4; ++c)
        copyRows(dst[c], dstStep, colour.row[c], colour.step[c], w, h);
}

void mergeLayerTile(TileWork &work, std::uint8_t *const dst[4], std::ptrdiff_t dstStep,
                    const TilePlanes &layer, std::int32_t w, std::int32_t h,
                    const BlendParams &params, Point dstPos) {
    const TilePlanes colour = borderedColours(work, layer, w, h, params, dstPos);
    for (std::int32_t y = 0; y < h; ++y) {
        const std::uint8_t *s[4];
        std::uint8_t *d[4];
        for (std::int32_t c = 0; c < 4; ++c) {
            s[c] = colour.row[c] + y * colour.step[c];
            d[c] = dst[c] + y * dstStep;
        }
        for (std::int32_t x = 0; x < w; ++x) {
            // For example, source alpha 128 over 128 gives 128 + 128 - 64 = 192 and a share of 128
            // * 255 / 192 = 170, so a colour of 0 under 255 becomes 170. Over alpha 0 the share is
            // 255 and the source colour is taken whole.
            const std::uint32_t alpha = mergeAlpha(s[3][x], d[3][x]);
            const std::uint32_t share = mergeShare(s[3][x], alpha);
            for (std::int32_t c = 0; c < 3 && share != 0; ++c)
                d[c][x] = mergeColour(d[c][x], s[c][x], share);
            d[3][x] = static_cast<std::uint8_t>(alpha);
        }
    }
}

bool blendLayerTile(TileWork &work, std::uint8_t *const dst[4], std::ptrdiff_t dstStep,
                    const TilePlanes &layer, std::int32_t w, std::int32_t h,
                    const BlendParams &params, Point dstPos, Point layerPos,
                    const TilePlanes *ahead) {
    const BlendRoutines *routines = params.routines();
    // Checked before anything is written, so the destination is untouched when this answers false.
    if (routines == nullptr || !routines->complete())
        return false;
    const BlendRoutines &fn = *routines;
    // Nothing to draw counts as success, unlike missing routines.
    if (w <= 0 || h <= 0 || params.opacity == 0)
        return true;
    const bool modulate = params.hasActiveMods();
    const std::uint32_t opacity = std::min<std::uint32_t>(params.opacity, 255);
    // The normal mode is recognised by its routines: no planar function, and a row function that
    // is the plain mix. Only then can the shortcuts below replace the general path.
    const bool normal = fn.planar == nullptr && fn.modeRow == fn.mix;
    if (normal && fn.mixTile != nullptr) {
        // The normal mode takes the opacity into its weights as it goes, all three colours in
        // one pass over the tile.
        MixTileArgs args;
        args.weight = layer.row[3];
        args.weightStep = layer.step[3];
        // The modifiers change the weights in place, so they get a copy; the layer's alpha itself
        // must stay as it is. Without modifiers it is read directly.
        if (modulate) {
            std::uint8_t *wp = work.plane(TileWork::kWeight);
            copyRows(wp, kTileSize, layer.row[3], layer.step[3], w, h);
            applyModifiers(*params.mods, wp, w, h, layerPos);
            args.weight = wp;
            args.weightStep = kTileSize;
        }
        const TilePlanes colour = borderedColours(work, layer, w, h, params, dstPos);
        for (std::int32_t c = 0; c < 3; ++c) {
            args.dst[c] = dst[c];
            args.src[c] = colour.row[c];
            args.srcStep[c] = colour.step[c];
        }
        args.dstStep = dstStep;
        // The weights have not been scaled by the opacity on this path; doing so as well would
        // apply it twice.
        args.opacity = opacity;
        args.w = w;
        args.h = h;
        // Only this path uses the planes ahead; the others ignore them.
        if (ahead != nullptr) {
            for (std::int32_t c = 0; c < 4; ++c) {
                args.ahead[c] = ahead->row[c];
                args.aheadStep[c] = ahead->step[c];
            }
        }
        fn.mixTile(args);
        return true;
    }
    // Reached in the normal mode only without a tile routine. Scaling the weights while mixing
    // saves the separate weight copy; with modifiers, or at opacity 255, the general path below
    // does the work.
    if (!modulate && opacity < 255 && normal) {
        const TilePlanes colour = borderedColours(work, layer, w, h, params, dstPos);
        for (std::int32_t c = 0; c < 3; ++c)
            eachRowScaled(fn.mixScaled, dst[c], dstStep, colour.row[c], colour.step[c],
                          layer.row[3], layer.step[3], opacity, w, h);
        return true;
    }

    // The weight: coverage, modulated, times the opacity.
    const std::uint8_t *weight = layer.row[3];
    std::ptrdiff_t weightStep = layer.step[3];
    // At full opacity without modifiers the layer's alpha serves as the weight directly, possibly
    // with step 0.
    if (modulate || opacity < 255) {
        std::uint8_t *wp = work.plane(TileWork::kWeight);
        copyRows(wp, kTileSize, layer.row[3], layer.step[3], w, h);
        if (modulate)
            applyModifiers(*params.mods, wp, w, h, layerPos);
        if (opacity < 255)
            multiplyTileRows(fn.multiplyConst, wp, opacity, w, h);
        weight = wp;
        weightStep = kTileSize;
    }

    const TilePlanes colour = borderedColours(work, layer, w, h, params, dstPos);

    if (fn.planar != nullptr) {
        // The planar routines take one step for all four source planes: planes with other
        // steps are copied first.
        const std::uint8_t *src[4];
        std::ptrdiff_t srcStep = weightStep;
        // Equal steps of 0 do not count as one step, so uniform tiles are copied into full rows.
        // If a single plane differs, all four are copied: colours at step 0 beside a weight at
        // step 64 all end up in the kSource planes at step 64.
        bool oneStep = weightStep != 0;
        for (std::int32_t c = 0; c < 3; ++c)
            oneStep = oneStep && colour.step[c] == weightStep;
        for (std::int32_t c = 0; c < 4; ++c) {
            src[c] = c < 3 ? colour.row[c] : weight;
            if (oneStep)
                continue;
            std::uint8_t *copy = work.plane(TileWork::kSource + c);
            copyRows(copy, kTileSize, src[c], c < 3 ? colour.step[c] : weightStep, w, h);
            src[c] = copy;
            srcStep = kTileSize;
        }
        std::uint8_t *const result[3] = {work.plane(TileWork::kResult),
                                         work.plane(TileWork::kResult + 1),
                                         work.plane(TileWork::kResult + 2)};
        std::uint8_t *const srcWork[3] = {work.plane(TileWork::kSrcWork),
                                          work.plane(TileWork::kSrcWork + 1),
                                          work.plane(TileWork::kSrcWork + 2)};
        std::uint8_t *const dstWork[3] = {work.plane(TileWork::kDstWork),
                                          work.plane(TileWork::kDstWork + 1),
                                          work.plane(TileWork::kDstWork + 2)};
        const std::uint8_t *const base[4] = {dst[0], dst[1], dst[2], dst[3]};
        const std::uint8_t *const source[4] = {src[0], src[1], src[2], src[3]};
        // The destination is only read here and the results go to scratch, so each result colour
        // is worked out before any destination colour changes.
        fn.planar(result, kTileSize, w, h, base, dstStep, source, srcStep, srcWork, kTileSize,
                  dstWork, kTileSize);
        // The planar result is not yet weighted; this mix moves the destination toward it by the
        // weight and leaves the alpha plane alone.
        for (std::int32_t c = 0; c < 3; ++c)
            eachRow(fn.mix, dst[c], dstStep, result[c], kTileSize, weight, weightStep, w, h);
        return true;
    }
    // Each colour plane is blended by itself here, with the mode and the weight applied in one
    // routine, so no scratch result is needed.
    for (std::int32_t c = 0; c < 3; ++c)
        eachRow(fn.modeRow, dst[c], dstStep, colour.row[c], colour.step[c], weight, weightStep, w,
                h);
    return true;
}

} // namespace morvane
