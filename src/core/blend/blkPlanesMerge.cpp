#include "core/blend/blkPlanesMerge.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "core/base/appException.h"
#include "core/base/blockWalk.h"
#include "core/base/layerTile.h"
#include "core/base/planeKinds.h"
#include "core/blend/blendDispatch.h"
#include "core/blend/blendForms.h"
#include "core/blend/blendModeTable.h"
#include "core/blend/blendPixel.h"
#include "core/blend/blkPlanesBlend.h"
#include "core/blend/blockPieces_p.h"
#include "platform/parallelFor.h"
#include "platform/workerPool.h"

namespace morvane {

namespace {

enum class MergeRoute { Normal, General, NeutralBackdrop, Hue, Floating };

struct MergeContext {
    MergeRoute route = MergeRoute::Normal;
    std::uint32_t sourceOpacity = 255, destOpacity = 255;
    std::uint32_t backdrop = 0;
    Blend16Fn sourceMode16 = nullptr;
    BlendFloatFn sourceModeF = nullptr, destModeF = nullptr;
    bool clamped = false; // the clamped 16-bit form of the route
    bool negated = false; // the negated floating-point form
    PlanarColorBlendFn hueRowFn = nullptr;
    std::uint8_t *hueScratch = nullptr;     // 17 blocks for the hue route
    AlphaModifiers *mods = nullptr;         // the source's texture when it is in force
    std::uint8_t *textureScratch = nullptr; // 4 blocks: the textured copy of the source
    std::int32_t blockSize = 0;
};

MergeContext makeContext(const BlendParams &destParams, const BlendParams &sourceParams) {
    const BlendModeEntry &se = BlendModeTable::entry(sourceParams.mode);
    const BlendModeEntry &de = BlendModeTable::entry(destParams.mode);
    const std::uint32_t s = se.flags, d = de.flags;
    MergeContext m;
    m.sourceOpacity = sourceParams.opacity & 0xFF;
    m.destOpacity = destParams.opacity & 0xFF;
    m.backdrop = (d & kBlendFlagOtherBackdrop) ? se.backdrop16 : de.backdrop16;
    m.sourceMode16 = se.pixelFn16;
    m.sourceModeF = se.pixelFnF;
    m.destModeF = de.pixelFnF;
    m.hueRowFn = se.hueRowFn;
    const bool sixteen = d & (kBlendFlagMerge16 | kBlendFlagNonSeparable);
    const bool sourceClamps = s & (kBlendFlagUnclamped16 | kBlendFlagNegatedMerge);
    if (sixteen) {
        if (sourceParams.mode == kBlendNormal) {
            m.route = MergeRoute::Normal;
        } else if (s & kBlendFlagNonSeparable) {
            m.route = MergeRoute::Hue;
        } else if ((!(s & kBlendFlagMerge16) && sourceParams.mode != kBlendSubtract) ||
                   (d & kBlendFlagNonSeparable)) {
            m.route = MergeRoute::General;
            m.clamped = sourceClamps;
        } else {
            m.route = MergeRoute::NeutralBackdrop;
            m.clamped = s & kBlendFlagUnclamped16;
        }
    } else if (d & kBlendFlagNegatedMerge) {
        m.route = MergeRoute::Floating;
        m.negated = true;
    } else {
        m.route = MergeRoute::General;
        m.clamped = sourceClamps || (d & kBlendFlagUnclamped16);
    }
    return m;
}

// The source planes of a block or piece: first rows, row strides and pixel steps over block
// pixels (step 1) or a uniform value (step 0 and stride 0).
struct SourcePlanes {
    const std::uint8_t *row[4] = {};
    std::int32_t stride[4] = {};
    std::int32_t step[4] = {};
    std::uint8_t values[4] = {};
    bool data = false; // some plane has pixels

    void set(int p, const PieceRows &piece) {
        if (piece.rows) {
            row[p] = piece.rows;
            stride[p] = piece.stride;
            step[p] = 1;
            data = true;
        } else {
            values[p] = piece.value;
            row[p] = &values[p];
            stride[p] = step[p] = 0;
        }
    }
    void set(int p, const ImgBlock &block) {
        PieceRows piece;
        if (block.hasData && block.image) {
            piece.rows = block.image->getPixelPtr(0, 0);
            piece.stride = block.image->stride;
        } else {
            piece.value = std::uint8_t(block.value);
        }
        set(p, piece);
    }
    const std::uint8_t *at(int p, std::int32_t y) const {
        return row[p] + std::ptrdiff_t(y) * stride[p];
    }
    // Copies w x h pixels of plane p into out (rows of outStride), uniform values expanded.
    void copy(int p, std::int32_t w, std::int32_t h, std::uint8_t *out,
              std::int32_t outStride) const {
        for (std::int32_t y = 0; y < h; ++y) {
            std::uint8_t *o = out + std::ptrdiff_t(y) * outStride;
            if (step[p])
                std::memcpy(o, at(p, y), std::size_t(w));
            else
                std::memset(o, values[p], std::size_t(w));
        }
    }
};

// Puts the source's texture on w x h pixels of the source: the planes are copied into the
// context's texture scratch, the texture multiplies the copy of the alpha, and the copies
// take the planes' place. block is the source's block, inBlock the pixels inside it.
void textureSource(const MergeContext &m, SourcePlanes &sp, BlockPoint block, const Box &inBlock) {
    const std::int32_t bs = m.blockSize;
    for (int p = 0; p < 4; ++p) {
        std::uint8_t *copy = m.textureScratch + std::ptrdiff_t(p) * bs * bs;
        sp.copy(p, inBlock.w, inBlock.h, copy, bs);
        sp.row[p] = copy;
        sp.stride[p] = bs;
        sp.step[p] = 1;
    }
    sp.data = true;
    m.mods->apply(block, inBlock, m.textureScratch + std::ptrdiff_t(3) * bs * bs, bs);
}

// Plane pointers of one pixel run: steps of 1 over block rows, or 0 over a uniform value.
struct MergeRun {
    const std::uint8_t *src[4];
    std::int32_t srcStep[4];
    std::uint8_t *dst[4];
    const std::uint8_t *target[3]; // hue route: the colours computed from both sides
};

void mergePixels(const MergeContext &m, const MergeRun &run, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        const std::uint32_t sa = scale255(run.src[3][i * run.srcStep[3]], m.sourceOpacity);
        const std::uint32_t da = scale255(run.dst[3][i], m.destOpacity);
        if (m.route == MergeRoute::Normal) {
            const std::uint32_t out = mergeAlpha(sa, da);
            const std::uint32_t k = mergeShare(sa, out);
            for (int p = 0; p < 3 && k != 0; ++p)
                run.dst[p][i] = mergeColour(run.dst[p][i], run.src[p][i * run.srcStep[p]], k);
            run.dst[3][i] = std::uint8_t(out);
            continue;
        }
        if (m.route == MergeRoute::Floating) {
            const float g = float(sa) / 255.0f, h = float(da) / 255.0f;
            const float l = g + h - g * h;
            if (sa != 0 && l != 0.0f) {
                for (int p = 0; p < 3; ++p) {
                    const float c = float(run.dst[p][i]) / 255.0f;
                    const float s = float(run.src[p][i * run.srcStep[p]]) / 255.0f;
                    const float v = (m.negated ? compositeFloatTwoStageNegated
                                               : compositeFloatTwoStage)(
                        c, s, float(m.backdrop) / 65535.0f, h, g / l, m.destModeF, m.sourceModeF);
                    run.dst[p][i] = std::uint8_t(std::clamp(255.0f * v, 0.0f, 255.0f));
                }
            }
            run.dst[3][i] = std::uint8_t(std::clamp(255.0f * l, 0.0f, 255.0f));
            continue;
        }
        const std::uint32_t sa16 = sa * 257, da16 = da * 257;
        const std::uint32_t out16 = sa16 + da16 - std::uint32_t(std::uint64_t(sa16) * da16 / 65535);
        if (sa16 != 0 && out16 != 0) {
            for (int p = 0; p < 3; ++p) {
                const std::uint32_t c16 = run.dst[p][i] * 257u;
                const std::uint32_t s16 = run.src[p][i * run.srcStep[p]] * 257u;
                std::uint64_t v;
                switch (m.route) {
                case MergeRoute::NeutralBackdrop: {
                    const std::uint32_t k = std::uint32_t(std::uint64_t(sa16) * 65535 / out16);
                    v = (m.clamped ? composite16BackdropClamped : composite16Backdrop)(
                        c16, s16, m.backdrop, da16, std::min(k, 65535u), m.sourceMode16);
                    break;
                }
                case MergeRoute::Hue:
                    v = std::uint64_t(composite16PremultipliedValue(
                            c16, s16, run.target[p][i] * 257u, da16, sa16)) *
                        65535 / out16;
                    break;
                default:
                    v = std::uint64_t((m.clamped ? composite16PremultipliedClamped
                                                 : composite16Premultiplied)(
                            c16, s16, m.backdrop, da16, sa16, m.sourceMode16)) *
                        65535 / out16;
                    break;
                }
                run.dst[p][i] = std::uint8_t(std::min<std::uint64_t>(v >> 8, 255));
            }
        }
        run.dst[3][i] = std::uint8_t(out16 >> 8);
    }
}

// The hue route's target colours for n x rows pixels of the run (rows of blockSize).
void hueTargets(const MergeContext &m, const std::uint8_t *const src[4], std::int32_t srcStep,
                const std::uint8_t *const dst[4], std::int32_t dstStep, std::int32_t n,
                std::int32_t rows, std::uint8_t *const target[3]) {
    const std::int32_t bb = m.blockSize * m.blockSize;
    std::uint8_t *workA[3], *workB[3];
    for (int i = 0; i < 3; ++i) {
        workA[i] = m.hueScratch + std::ptrdiff_t(3 + i) * bb;
        workB[i] = m.hueScratch + std::ptrdiff_t(6 + i) * bb;
    }
    if (m.hueRowFn) {
        m.hueRowFn(target, m.blockSize, n, rows, dst, dstStep, src, srcStep, workA, m.blockSize,
                   workB, m.blockSize);
        return;
    }
    for (int p = 0; p < 3; ++p) // without a hue routine the source colours stand in
        for (std::int32_t y = 0; y < rows; ++y)
            std::memcpy(target[p] + std::ptrdiff_t(y) * m.blockSize,
                        src[p] + std::ptrdiff_t(y) * srcStep, std::size_t(n));
}

bool mergeBlockPair(const MergeContext &m, BlkPlanes &dst, const BlkPlanes &src, BlockPoint db,
                    BlockPoint sb) {
    const std::int32_t bs = m.blockSize;
    ImgBlock *d[4];
    SourcePlanes sp;
    for (int p = 0; p < 4; ++p) {
        d[p] = dst.plane(p)->findBlock(db);
        const ImgBlock *s = src.plane(p)->findBlock(sb);
        if (!d[p] || !s)
            return false;
        sp.set(p, *s);
    }
    if (m.mods)
        textureSource(m, sp, sb, Box{0, 0, bs, bs});
    const bool sourceData = sp.data;
    bool destData = false;
    for (int p = 0; p < 4; ++p)
        destData |= d[p]->hasData;
    if (sourceData || destData)
        for (int p = 0; p < 4; ++p)
            if (!dst.plane(p)->allocBlockData(*d[p]) || !d[p]->image)
                return false;
    const std::int32_t rows = sourceData || destData ? bs : 1;
    const std::int32_t n = sourceData || destData ? bs : 1;
    MergeRun run{};
    // Uniform destination blocks' values, as bytes that the run can point at.
    std::uint8_t dstValues[4];
    std::uint8_t *target[3] = {};
    if (m.route == MergeRoute::Hue) {
        const std::uint8_t *srcRows[4], *dstRows[4];
        std::uint8_t *expanded = m.hueScratch + std::ptrdiff_t(9) * bs * bs;
        for (int p = 0; p < 4; ++p) {
            std::uint8_t *sr = expanded + std::ptrdiff_t(p) * bs * bs;
            std::uint8_t *dr = expanded + std::ptrdiff_t(4 + p) * bs * bs;
            sp.copy(p, n, rows, sr, bs);
            for (std::int32_t y = 0; y < rows; ++y) {
                if (d[p]->hasData)
                    std::memcpy(dr + std::ptrdiff_t(y) * bs, d[p]->image->getPixelPtr(0, y),
                                std::size_t(n));
                else
                    std::memset(dr + std::ptrdiff_t(y) * bs, std::uint8_t(d[p]->value),
                                std::size_t(n));
            }
            srcRows[p] = sr;
            dstRows[p] = dr;
        }
        for (int p = 0; p < 3; ++p)
            target[p] = m.hueScratch + std::ptrdiff_t(p) * bs * bs;
        hueTargets(m, srcRows, bs, dstRows, bs, n, rows, target);
    }
    for (std::int32_t y = 0; y < rows; ++y) {
        for (int p = 0; p < 4; ++p) {
            run.src[p] = sp.at(p, y);
            run.srcStep[p] = sp.step[p];
            if (d[p]->hasData) {
                run.dst[p] = d[p]->image->getPixelPtr(0, y);
            } else {
                dstValues[p] = std::uint8_t(d[p]->value);
                run.dst[p] = &dstValues[p];
            }
        }
        for (int p = 0; p < 3; ++p)
            run.target[p] = target[p] ? target[p] + std::ptrdiff_t(y) * bs : nullptr;
        mergePixels(m, run, n);
    }
    if (!destData && !sourceData)
        for (int p = 0; p < 4; ++p)
            d[p]->value = dstValues[p];
    return true;
}

// A piece (inside one block of both sets): the destination is given storage and every row
// of the piece is merged.
bool mergePiece(const MergeContext &m, BlkPlanes &dst, const BlkPlanes &src, Point d,
                const Box &s) {
    SourcePlanes sp;
    std::uint8_t *dr[4];
    std::int32_t ds[4];
    for (int p = 0; p < 4; ++p) {
        PieceRows piece;
        if (!readPiece(*src.plane(p), s.x, s.y, piece))
            return false;
        sp.set(p, piece);
        dr[p] = writablePiece(*dst.plane(p), d.x, d.y, ds[p]);
        if (!dr[p])
            return false;
    }
    const std::int32_t bs = m.blockSize;
    if (m.mods) {
        const BlockPoint sb = src.plane(3)->blockOfPixel(s.x, s.y);
        textureSource(m, sp, sb, Box{s.x - sb.col * bs, s.y - sb.row * bs, s.w, s.h});
    }
    std::uint8_t *target[3] = {};
    if (m.route == MergeRoute::Hue) {
        const std::uint8_t *srcRows[4], *dstRows[4];
        std::uint8_t *expanded = m.hueScratch + std::ptrdiff_t(9) * bs * bs;
        for (int p = 0; p < 4; ++p) {
            std::uint8_t *e = expanded + std::ptrdiff_t(p) * bs * bs;
            sp.copy(p, s.w, s.h, e, bs);
            srcRows[p] = e;
            dstRows[p] = dr[p];
        }
        for (int p = 0; p < 3; ++p)
            target[p] = m.hueScratch + std::ptrdiff_t(p) * bs * bs;
        // The destination rows are read in place; every plane of a set shares one stride.
        hueTargets(m, srcRows, bs, dstRows, ds[0], s.w, s.h, target);
    }
    MergeRun run{};
    for (std::int32_t y = 0; y < s.h; ++y) {
        for (int p = 0; p < 4; ++p) {
            run.src[p] = sp.at(p, y);
            run.srcStep[p] = sp.step[p];
            run.dst[p] = dr[p] + std::ptrdiff_t(y) * ds[p];
        }
        for (int p = 0; p < 3; ++p)
            run.target[p] = target[p] ? target[p] + std::ptrdiff_t(y) * bs : nullptr;
        mergePixels(m, run, s.w);
    }
    return true;
}

bool isLayerKind(const BlkPlanes &p) {
    return isBlkPlaneBGRA8Kind(p.kind());
}

} // namespace

namespace {

// The checks and the context of both merges; scratch backs the context's hue and texture
// scratch.
bool prepareMerge(const BlkPlanes &dst, const BlkPlanes &src, const BlendParams &destParams,
                  const BlendParams &sourceParams, MergeContext &m, AlignedArray &scratch) {
    if (!dst.isValid() || !src.isValid() || !isLayerKind(dst) || !isLayerKind(src) ||
        dst.planeCount != src.planeCount || dst.planeCount != 4 ||
        dst.grid.blockSize != src.grid.blockSize)
        return false;
    m = makeContext(destParams, sourceParams);
    m.blockSize = src.grid.blockSize;
    const std::uint64_t bb = std::uint64_t(m.blockSize) * m.blockSize;
    const std::uint64_t hueBlocks = m.route == MergeRoute::Hue ? 17 : 0;
    const std::uint64_t textureBlocks = sourceParams.hasActiveMods() ? 4 : 0;
    if (hueBlocks + textureBlocks == 0)
        return true;
    if (!scratch.resize((hueBlocks + textureBlocks) * bb))
        return false;
    if (hueBlocks)
        m.hueScratch = scratch.data();
    if (textureBlocks) {
        m.mods = sourceParams.mods;
        m.textureScratch = scratch.data() + hueBlocks * bb;
    }
    return true;
}

} // namespace

namespace {

// Destination blocks to a thread at least: a few blocks are merged before a wake-up of the
// workers pays.
constexpr std::size_t kBlocksPerThread = 4;

// Whether every block of dst has storage of its own. A constant plane (the colour planes of
// single-colour layers) gives all its blocks one shared image, which two threads would make
// and write at once.
bool ownBlocks(const BlkPlanes &dst) {
    for (std::int32_t p = 0; p < dst.planeCount; ++p)
        if (const BlkImgChannel *plane = dst.plane(p);
            plane && plane->getKind() == kBlkImgDummyChannelKind)
            return false;
    return true;
}

// Runs item(state, i) for items 0 .. count - 1 on the worker pool, each item with the state
// of the thread running it (prepared first by prepare(state)). Every item writes destination
// blocks of its own, so their order does not matter; a destination whose blocks share storage
// (ownBlocks false) is merged in one thread. False when a preparation or an item fails; items
// not yet started then stop, those done keep their blocks (as a plain loop stopped at a
// failure would leave them).
template <typename State, typename Prepare, typename Item>
bool forEachItem(const BlkPlanes &dst, std::size_t count, Prepare prepare, Item item) {
    const std::size_t grain = ownBlocks(dst) ? kBlocksPerThread : std::max<std::size_t>(count, 1);
    std::vector<State> states(WorkerPool::instance().threadsFor(count, grain));
    for (State &state : states)
        if (!prepare(state))
            return false;
    std::atomic<bool> failed{false};
    parallelFor(count, grain, [&](std::size_t i) {
        if (!failed.load(std::memory_order_relaxed) && !item(states[WorkerPool::threadSlot()], i))
            failed.store(true, std::memory_order_relaxed);
    });
    return !failed.load();
}

// A thread's merge context and the scratch behind it.
struct MergeState {
    MergeContext context;
    AlignedArray scratch;
};

// The pairs of whole blocks of src's rectangle and dst at src's own place.
std::vector<std::pair<BlockPoint, BlockPoint>> blockPairs(const BlkPlanes &dst,
                                                          const BlkPlanes &src) {
    std::vector<std::pair<BlockPoint, BlockPoint>> pairs;
    Point at{src.box().x, src.box().y};
    Box area = src.box();
    forEachBlockPair(dst.grid, src.grid, at, area, [&](BlockPoint d, BlockPoint s) {
        pairs.emplace_back(d, s);
        return true;
    });
    return pairs;
}

} // namespace

bool mergeFrom(BlkPlanes &dst, const BlkPlanes &src, BlendParams &destParams,
               BlendParams &sourceParams) {
    MergeState checked;
    if (!prepareMerge(dst, src, destParams, sourceParams, checked.context, checked.scratch))
        return false;
    try {
        const auto pairs = blockPairs(dst, src);
        return forEachItem<MergeState>(
            dst, pairs.size(),
            [&](MergeState &t) {
                return prepareMerge(dst, src, destParams, sourceParams, t.context, t.scratch);
            },
            [&](MergeState &t, std::size_t i) {
                const auto [db, sb] = pairs[i];
                // A block that the source's rectangle cuts holds no pixels of the source past
                // the rectangle (whatever an earlier edit left there): where the destination
                // has pixels there, only the part inside is merged. Elsewhere the whole block
                // is, which keeps uniform blocks uniform.
                const Box whole = src.grid.blockRect(sb);
                Box inside = whole;
                if (!intersectBox(inside, src.box()))
                    return true;
                const Box to = dst.grid.blockRect(db);
                Box needed = dst.grid.blockClip(db);
                needed.x += whole.x - to.x;
                needed.y += whole.y - to.y;
                Box covered = needed;
                if (needed.isEmpty() || (intersectBox(covered, inside) && covered == needed))
                    return mergeBlockPair(t.context, dst, src, db, sb);
                return mergePiece(t.context, dst, src,
                                  {to.x + inside.x - whole.x, to.y + inside.y - whole.y}, inside);
            });
    } catch (...) {
        return false;
    }
}

bool mergeRectFrom(BlkPlanes &dst, const BlkPlanes &src, Point dstPoint, Box srcBox,
                   BlendParams &destParams, BlendParams &sourceParams) {
    MergeState checked;
    if (!prepareMerge(dst, src, destParams, sourceParams, checked.context, checked.scratch))
        return false;
    try {
        // The pieces come destination block by destination block; an item takes all the
        // pieces of one block, so that no two threads give one block its storage.
        std::vector<std::pair<Point, Box>> pieces;
        std::vector<std::size_t> firstPiece;
        const BlkImgChannel &grid = *dst.plane(0);
        BlockPoint last{};
        const bool overlaps = dst.transferPlanes(src, dstPoint, srcBox, [&](Point d, const Box &s) {
            const BlockPoint block = grid.blockOfPixel(d.x, d.y);
            if (pieces.empty() || block.col != last.col || block.row != last.row)
                firstPiece.push_back(pieces.size());
            last = block;
            pieces.emplace_back(d, s);
            return true;
        });
        if (!overlaps)
            return false;
        firstPiece.push_back(pieces.size());
        return forEachItem<MergeState>(
            dst, firstPiece.size() - 1,
            [&](MergeState &t) {
                return prepareMerge(dst, src, destParams, sourceParams, t.context, t.scratch);
            },
            [&](MergeState &t, std::size_t i) {
                for (std::size_t k = firstPiece[i]; k < firstPiece[i + 1]; ++k)
                    if (!mergePiece(t.context, dst, src, pieces[k].first, pieces[k].second))
                        return false;
                return true;
            });
    } catch (const AppException &e) {
        // Told as the block walk tells it: a block that could not be given memory.
        e.reportError();
    } catch (const std::exception &e) {
        reportException(e);
    }
    return false;
}

bool mergePlaneLists(BlkPlanes &dst, const BlkPlanes &src) {
    if (!dst.isValid() || !src.isValid() || dst.planeCount != 2 || src.planeCount != 2)
        return false;
    try {
        const auto pairs = blockPairs(dst, src);
        return forEachItem<AlignedArray>(
            dst, pairs.size(),
            [&](AlignedArray &scratch) {
                return scratch.resize(std::uint64_t(dst.grid.blockBytes));
            },
            [&](AlignedArray &scratch, std::size_t i) {
                const auto [d, s] = pairs[i];
                // The alpha first: it reads the destination value plane before the screen
                // changes it.
                return mergeAlphaBlock(*dst.plane(1), d, s, *src.plane(0), *dst.plane(0),
                                       *src.plane(1), scratch.data()) &&
                       screenBlockFrom(*dst.plane(0), d, s, *src.plane(0));
            });
    } catch (...) {
        return false;
    }
}

} // namespace morvane
