/*
 * Flood-fills large images block by block, so that an area of one colour costs one comparison per
 * block. run takes block coordinates from a stack and has classify sort each block as uniform or
 * mixed when it is first needed. uniformFill settles a uniform block with one value, while
 * blockScan runs a scanline filler inside a mixed one. Blocks pass the region on through pending
 * points, which a neighbour consumes when its turn comes, and through edge records, which tell
 * which border pixels are already filled. A failure in run clears the touched blocks again.
 */
#include "core/tools/seedFillEngine.h"

#include "core/base/appException.h"
#include "core/tools/fillSoftEdge.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace morvane {

namespace {

// kSize has to equal 1 << kShift: blockOf divides by the one, init multiplies by the other.
constexpr std::int32_t kShift = 6;
constexpr std::int32_t kSize = SeedFillBlock::kSize;

std::int32_t blockOf(std::int32_t v) {
    return v >> kShift; // arithmetic shift: -1 lies in block -1, -65 in block -2
}

} // namespace

// The scanline filler of one mixed block: its rectangle is cut to the block, and every span
// that reaches an edge of the block records that edge and hands pending points to the
// neighbour across it, unless the neighbour has already filled the pixel there.
template <class Filler> class BlockScanFillT final : public Filler {
public:
    template <class... Images>
    BlockScanFillT(SeedFillEngine &engine, SeedFillBlock &block, Images &...images)
        : Filler(images...), engine_(engine), block_(block) {}

    // Lets blockScan tell whether the box describes written pixels or is still the one from
    // prepare.
    std::int32_t spansWritten = 0;

protected:
    // Starts from the block's pending points and ignores the seed passed in. The rectangle is cut
    // here and not earlier because prepare tests the fill's seed against it, and that seed usually
    // lies in another block. The distance buffer was sized for the uncut width, so it is large
    // enough for the cut one.
    std::int32_t run(Point) override {
        Rect cut;
        if (!intersectRect(cut, this->rect_, block_.clip.toRect()))
            return 0;
        this->rect_ = cut;
        spansWritten = top_ = bottom_ = left_ = right_ = 0;
        if (block_.pending.empty())
            return 0;
        // One point is held back because Filler::run pushes its own argument.
        const Point first = block_.pending.back();
        block_.pending.pop_back();
        while (!block_.pending.empty()) {
            this->pushPoint(block_.pending.back());
            block_.pending.pop_back();
        }
        const std::int32_t r = Filler::run(first);
        const std::int32_t c = block_.column, w = block_.row;
        // Neighbours are pushed after the scan, once per side, however many spans reached that
        // side.
        if (top_ > 0)
            engine_.pushBlock(c, w - 1);
        if (bottom_ > 0)
            engine_.pushBlock(c, w + 1);
        if (left_ > 0)
            engine_.pushBlock(c - 1, w);
        if (right_ > 0)
            engine_.pushBlock(c + 1, w);
        return r;
    }

    std::int32_t writeSpan(Point start, std::int32_t n, const std::uint32_t *distances) override {
        const std::int32_t written = Filler::writeSpan(start, n, distances);
        if (written <= 0)
            return written;
        block_.touched = true;
        // prepare put the fill's seed into the box, which may lie outside this block, so the first
        // span replaces it.
        if (spansWritten++ == 0)
            this->box_ = {start.x, start.y, n, 1};
        // A span can touch several sides. In the block with origin (64, 64), a span from x = 64 to
        // 127 on y = 64 touches the top, left and right sides and looks across at y = 63, x = 63
        // and x = 128.
        const std::int32_t ox = block_.originX, oy = block_.originY;
        if (start.y == oy)
            top_ += crossRow(SeedFillBlock::kTop, start.x, n, block_.row - 1,
                             SeedFillBlock::kBottom, oy - 1);
        if (start.y == oy + kSize - 1)
            bottom_ += crossRow(SeedFillBlock::kBottom, start.x, n, block_.row + 1,
                                SeedFillBlock::kTop, oy + kSize);
        if (start.x == ox)
            left_ += crossColumn(SeedFillBlock::kLeft, start.y, block_.column - 1,
                                 SeedFillBlock::kRight, ox - 1);
        if (start.x + n - 1 >= ox + kSize - 1)
            right_ += crossColumn(SeedFillBlock::kRight, start.y, block_.column + 1,
                                  SeedFillBlock::kLeft, ox + kSize);
        return written;
    }

private:
    // Marks the span on this block's own edge, so that the neighbour will not send the same pixels
    // back, then offers the pixels across the border that the neighbour has not marked. The result
    // counts pixels the neighbour does not hold as well; a block pushed without pending points is
    // passed over in run.
    std::int32_t crossRow(SeedFillBlock::Edge own, std::int32_t a, std::int32_t n,
                          std::int32_t neighbourRow, SeedFillBlock::Edge facing, std::int32_t ny) {
        const std::int32_t from = std::max(a, block_.originX);
        const std::int32_t to = std::min(a + n - 1, block_.originX + kSize - 1);
        std::uint8_t *record = block_.edge(own);
        for (std::int32_t x = from; x <= to; ++x)
            record[x - block_.originX] = 1;
        SeedFillBlock *other = engine_.block(block_.column, neighbourRow);
        if (!other)
            return 0;
        const std::uint8_t *theirs = other->edge(facing);
        std::int32_t count = 0;
        for (std::int32_t x = from; x <= to; ++x) {
            if (theirs[x - other->originX] != 0)
                continue;
            ++count;
            if (other->holds({x, ny}))
                other->pending.push_back({x, ny});
        }
        return count;
    }

    // The one-pixel form of crossRow, since a span meets a left or right edge in a single pixel.
    std::int32_t crossColumn(SeedFillBlock::Edge own, std::int32_t y, std::int32_t neighbourColumn,
                             SeedFillBlock::Edge facing, std::int32_t nx) {
        block_.edge(own)[y - block_.originY] = 1;
        SeedFillBlock *other = engine_.block(neighbourColumn, block_.row);
        if (!other || other->edge(facing)[y - other->originY] != 0)
            return 0;
        if (other->holds({nx, y}))
            other->pending.push_back({nx, y});
        return 1;
    }

    SeedFillEngine &engine_;
    SeedFillBlock &block_;
    std::int32_t top_ = 0, bottom_ = 0, left_ = 0, right_ = 0;
};

using BlockScanFill = BlockScanFillT<AlphaScanFill>;
using LimitBlockScanFill = BlockScanFillT<LimitScanFill>;

// The grid covers just the blocks that the common rectangle of both images touches. The right and
// bottom bounds are exclusive, hence the - 1: a rectangle from x = 10 to 130 spans blocks 0 to 2,
// three columns.
SeedFillEngine::SeedFillEngine(BMPIF &source, BMPIF &destination, BMPIF *limit)
    : source_(source), destination_(destination), limit_(limit) {
    if (!intersectRect(rect_, source.getRect().toRect(), destination.getRect().toRect()))
        rect_ = {};
    if (rect_.isEmpty())
        return;
    firstColumn_ = blockOf(rect_.left);
    firstRow_ = blockOf(rect_.top);
    columns_ = blockOf(rect_.right - 1) - firstColumn_ + 1;
    rows_ = blockOf(rect_.bottom - 1) - firstRow_ + 1;
}

SeedFillEngine::~SeedFillEngine() = default;

// Takes absolute block coordinates, which may be negative, and gives null beyond the grid, so
// callers can ask for a neighbour without testing the border first. The pointer refers into
// blocks_ and is good until init builds the grid anew.
SeedFillBlock *SeedFillEngine::block(std::int32_t column, std::int32_t row) {
    const std::int32_t c = column - firstColumn_, r = row - firstRow_;
    if (c < 0 || c >= columns_ || r < 0 || r >= rows_ || blocks_.empty())
        return nullptr;
    return &blocks_[std::size_t(c) + std::size_t(r) * std::size_t(columns_)];
}

bool SeedFillEngine::init(Point seed, std::int32_t tolerance) {
    if (!destination_.hasDirectRows() || destination_.getBytesPerPixel() != 1 ||
        !source_.hasDirectRows() || source_.getBytesPerPixel() != 4)
        return false;
    if (limit_ && (!limit_->hasDirectRows() || limit_->getBytesPerPixel() != 1 ||
                   !limit_->beginRows(SeedFillBlock::kSize)))
        return false;
    if (!source_.beginRows(2 * kSize) || !destination_.beginRows(2 * kSize))
        return false;
    // A grid too large for memory makes the fill fail instead of letting the exception out.
    try {
        blocks_.clear();
        blocks_.resize(std::size_t(columns_) * std::size_t(rows_));
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
        blocks_.clear();
        return false;
    }
    for (std::int32_t r = 0; r < rows_; ++r) {
        for (std::int32_t c = 0; c < columns_; ++c) {
            SeedFillBlock &b = blocks_[std::size_t(c) + std::size_t(r) * std::size_t(columns_)];
            b.column = firstColumn_ + c;
            b.row = firstRow_ + r;
            b.originX = b.column * kSize;
            b.originY = b.row * kSize;
            b.clip = {b.originX, b.originY, kSize, kSize};
            // State -1 is a block without pixels to fill, 0 not classified yet, 1 uniform and 2
            // mixed. The clip is cut to the fill rectangle while the origin stays on the grid, so
            // edge records are indexed from the origin.
            b.state = intersectBoxRect(b.clip, rect_) ? 0 : -1;
            b.uniformColor = 0;
            b.distance = 0;
            b.fillValue = -1;
            b.done = false;
            b.touched = false;
            if (!b.edges.resize(4 * kSize))
                return false;
            // One byte for each pixel of the four sides; 0 means not filled yet.
            std::memset(b.edges.data(), 0, 4 * kSize);
        }
    }
    // Prepared but not run: it supplies the reference colour, threshold and fill value for uniform
    // blocks, so they follow the same rule as the pixels of mixed blocks.
    decider_ = std::make_unique<AlphaScanFill>(source_, destination_);
    if (decider_->prepare(seed, tolerance) != 1)
        return false;
    merged_ = 0;
    blockStack_.clear();
    return true;
}

// Compares each pixel with the block's first one and stops at the first difference. A row that
// cannot be had makes the block mixed, which leaves the decision to the scanline filler.
void SeedFillEngine::classify(SeedFillBlock &b) {
    const Box &k = b.clip;
    const std::uint8_t *first = source_.rowAt(k.x, k.y);
    std::uint32_t colour = 0;
    bool uniform = first != nullptr;
    if (uniform)
        std::memcpy(&colour, first, 4);
    for (std::int32_t y = k.y; uniform && y < k.y + k.h; ++y) {
        const std::uint8_t *row = source_.rowAt(k.x, y);
        for (std::int32_t i = 0; row && i < k.w; ++i) {
            std::uint32_t v;
            std::memcpy(&v, row + 4 * i, 4);
            if (v != colour) {
                uniform = false;
                break;
            }
        }
        uniform = uniform && row;
    }
    // Filled in one step, a block would ignore the selection: with a limit mask, only blocks
    // that it covers completely count as uniform.
    if (uniform && limit_) {
        const Box l = limit_->getRect();
        // The limit image has to contain the whole clip before its rows are searched for a 0.
        uniform = k.x >= l.x && k.y >= l.y && k.x + k.w <= l.x + l.w && k.y + k.h <= l.y + l.h;
        for (std::int32_t y = k.y; uniform && y < k.y + k.h; ++y) {
            const std::uint8_t *row = limit_->rowAt(k.x, y);
            uniform = row && std::find(row, row + k.w, 0) == row + k.w;
        }
    }
    b.uniformColor = colour;
    b.state = uniform ? 1 : 2;
}

void SeedFillEngine::mergeBox(const Box &b) {
    // The first box replaces the seed pixel set by prepare; later ones are joined to it.
    if (merged_++ == 0) {
        box_ = b;
        return;
    }
    Rect r = box_.toRect();
    unionRectBox(r, b);
    box_ = Box::fromRect(r);
}

bool SeedFillEngine::uniformFill(SeedFillBlock &b) {
    // Mixed neighbours can still send points to a finished block, because uniformFill leaves no
    // edge record; done makes those points harmless.
    if (b.pending.empty() || b.done)
        return true;
    std::uint8_t pixel[4];
    std::memcpy(pixel, &b.uniformColor, 4);
    std::uint32_t d = 0;
    const bool match = decider_->matches(pixel, {b.clip.x, b.clip.y}, d);
    b.distance = d;
    b.fillValue = match ? decider_->fillValue(d) : -1;
    // Set for a mismatch too, so a rejected block is not compared again.
    b.done = true;
    if (b.fillValue <= 0)
        return true;
    mergeBox(b.clip);
    // Marked before the first row is written, so that clearTouched also covers a block whose later
    // row fails.
    b.touched = true;
    for (std::int32_t y = b.clip.y; y < b.clip.y + b.clip.h; ++y) {
        std::uint8_t *row = destination_.rowAt(b.clip.x, y);
        if (!row)
            return false;
        std::memset(row, b.fillValue, std::size_t(b.clip.w));
        destination_.commitRow(b.clip.x, y, b.clip.w);
    }
    // The side named is the neighbour's own: the block below is entered through its top.
    notify(b.column, b.row + 1, SeedFillBlock::kTop);
    notify(b.column, b.row - 1, SeedFillBlock::kBottom);
    notify(b.column + 1, b.row, SeedFillBlock::kLeft);
    notify(b.column - 1, b.row, SeedFillBlock::kRight);
    return true;
}

void SeedFillEngine::notify(std::int32_t column, std::int32_t row, SeedFillBlock::Edge facing) {
    SeedFillBlock *n = block(column, row);
    if (!n || n->state == -1)
        return;
    // Classified here because the kind of block decides how many points it needs.
    if (n->state == 0)
        classify(*n);
    const Box &k = n->clip;
    if (n->state == 1) {
        if (n->done)
            return;
        // One pixel of the facing side is enough: the whole block is decided at once.
        const bool rightSide = facing == SeedFillBlock::kRight;
        const bool bottomSide = facing == SeedFillBlock::kBottom;
        n->pending.push_back({rightSide ? k.x + k.w - 1 : k.x, bottomSide ? k.y + k.h - 1 : k.y});
        pushBlock(column, row);
        return;
    }
    // A mixed block may join at some border pixels and not at others, so each unfilled one becomes
    // a pending point and the scan tests it.
    const std::uint8_t *record = n->edge(facing);
    bool added = false;
    if (facing == SeedFillBlock::kTop || facing == SeedFillBlock::kBottom) {
        const std::int32_t y = facing == SeedFillBlock::kTop ? k.y : k.y + k.h - 1;
        for (std::int32_t x = k.x; x < k.x + k.w; ++x) {
            if (record[x - n->originX] == 0) {
                n->pending.push_back({x, y});
                added = true;
            }
        }
    } else {
        const std::int32_t x = facing == SeedFillBlock::kLeft ? k.x : k.x + k.w - 1;
        for (std::int32_t y = k.y; y < k.y + k.h; ++y) {
            if (record[y - n->originY] == 0) {
                n->pending.push_back({x, y});
                added = true;
            }
        }
    }
    // When the whole side is filled already, there is no reason to visit the block again.
    if (added)
        pushBlock(column, row);
}

bool SeedFillEngine::blockScan(SeedFillBlock &b) {
    std::unique_ptr<ScanFill> filler;
    std::int32_t *spans = nullptr;
    if (limit_) {
        auto f = std::make_unique<LimitBlockScanFill>(*this, b, source_, destination_, *limit_);
        // The pointer stays good after the move, as the filler object itself does not change its
        // address.
        spans = &f->spansWritten;
        filler = std::move(f);
    } else {
        auto f = std::make_unique<BlockScanFill>(*this, b, source_, destination_);
        spans = &f->spansWritten;
        filler = std::move(f);
    }
    filler->setQueueLimit(kQueueLimit);
    // Softening waits for the engine's finish; done per block, it would treat block borders as
    // edges of the region.
    filler->setSoftEdge(false);
    // Each filler gets the seed of the whole fill, so its init derives the same reference colour
    // in every block; the points to start from come from the block.
    const std::int32_t r = filler->fill(seed_, tolerance_);
    if (r < 0) {
        // Keeps the reason, so that the engine too reports an overflow and not just a failure.
        overflow_ = overflow_ || filler->overflowed();
        return false;
    }
    if (r == 1 && *spans > 0)
        mergeBox(filler->box());
    return true;
}

// Sets the whole clip of each touched block to 0, not just the pixels the fill wrote. Rows that
// cannot be had are skipped, as this already runs on the way out of a failure.
void SeedFillEngine::clearTouched() {
    for (SeedFillBlock &b : blocks_) {
        if (!b.touched)
            continue;
        for (std::int32_t y = b.clip.y; y < b.clip.y + b.clip.h; ++y) {
            if (std::uint8_t *row = destination_.rowAt(b.clip.x, y)) {
                std::memset(row, 0, std::size_t(b.clip.w));
                destination_.commitRow(b.clip.x, y, b.clip.w);
            }
        }
        b.touched = false;
    }
}

// Puts the seed into its block and works until no block is left. Any failure, a lack of memory for
// points included, empties the touched blocks and sets the box back to the seed pixel, so the
// caller gets no half-filled region.
std::int32_t SeedFillEngine::run(Point seed) {
    // Kept for blockScan, which prepares a new filler for each mixed block.
    seed_ = seed;
    try {
        SeedFillBlock *start = block(blockOf(seed.x), blockOf(seed.y));
        if (start && start->holds(seed)) {
            start->pending.push_back(seed);
            pushBlock(start->column, start->row);
        }
        while (!blockStack_.empty()) {
            const auto [c, r] = blockStack_.back();
            blockStack_.pop_back();
            SeedFillBlock *b = block(c, r);
            if (!b || b->state == -1)
                continue;
            if (b->state == 0)
                classify(*b);
            // A mixed block can come up several times, whenever neighbours hand it new points;
            // with none pending it counts as done.
            const bool ok = b->state == 1 ? uniformFill(*b) : b->pending.empty() || blockScan(*b);
            if (!ok) {
                clearTouched();
                box_ = {seed.x, seed.y, 1, 1};
                return -1;
            }
        }
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
        clearTouched();
        box_ = {seed.x, seed.y, 1, 1};
        return -1;
    }
    return 1;
}

// Softens once over the joined box, when all blocks are settled.
bool SeedFillEngine::finish() {
    if (!softEdge_)
        return true;
    return softenFillEdge(destination_, source_, 0, box_, rect_);
}

} // namespace morvane
