/*
 * Stores a gradient as an array of stops and answers colour lookups along it. Weights are the
 * source data: normalize turns them into positions and spans on a scale where 0x10000 is the whole
 * gradient, and colorAt reads those. Operations that fill the stops clear the counters, write the
 * stops, set the last index and then normalize. Inserting, removing and dividing instead share out
 * existing weight and span, so the total weight holds and only the counters and indices need
 * updating.
 */
#include "core/materials/gradObj.h"

#include "core/base/byteFields.h"
#include "core/base/pixelMath.h"

#include <algorithm>
#include <new>

namespace morvane {

namespace {

// The mix of two stop colours at weight w (0..255): blue, green and red of a move toward b,
// and the opacity byte is the truncated mix of the two opacities.
std::uint32_t mixStops(const GradStop &a, const GradStop &b, std::int32_t w) {
    std::uint32_t c = a.color;
    mixPixelColor(c, b.color, static_cast<std::uint32_t>(w));
    // The two weights add up to 255, so equal opacities come through unchanged.
    const std::uint32_t opacity = ((255u - w) * a.opacity() + w * b.opacity()) / 255u;
    return (c & 0xFFFFFFu) | (opacity << 24);
}

} // namespace

// Decodes one 32-byte record. The reserved fields are carried along so that write can put them
// back, and the offsets here must match those in write.
GradStop GradStop::read(const std::uint8_t *b) {
    GradStop s;
    s.flags = getU16(b);
    s.colorSource = b[2];
    s.reserved3 = b[3];
    s.index = getU16(b + 4);
    s.reserved6 = getU16(b + 6);
    s.color = getU32(b + 8);
    s.reserved12 = getU32(b + 12);
    s.weight = getI32(b + 16);
    s.pos = getI32(b + 20);
    s.span = getI32(b + 24);
    s.reserved28 = getU32(b + 28);
    return s;
}

void GradStop::write(std::uint8_t *b) const {
    putU16(b, flags);
    b[2] = colorSource;
    b[3] = reserved3;
    putU16(b + 4, index);
    putU16(b + 6, reserved6);
    putU32(b + 8, color);
    putU32(b + 12, reserved12);
    putI32(b + 16, weight);
    putI32(b + 20, pos);
    putI32(b + 24, span);
    putU32(b + 28, reserved28);
}

// Moves the boundary between two neighbouring intervals to t, sharing their joint weight in
// proportion to the new spans. With left at 0, both spans 0x4000 and both weights 100, t = 0x2000
// leaves left with 50 and gives stop 150.
bool GradStop::moveBoundary(GradStop &stop, GradStop &left, std::int32_t t) {
    const std::int64_t w = std::int64_t{stop.weight} + left.weight;
    const std::int64_t p = std::int64_t{stop.span} + left.span;
    // Passing this test also proves p positive, so the division below is defined.
    if (!(left.pos <= t && t < left.pos + p))
        return false;
    left.span = clamp32(std::int64_t{t} - left.pos);
    left.weight = clamp32(w * left.span / p);
    stop.pos = t;
    // The right side takes the remainders, so truncation does not change either sum.
    stop.span = clamp32(p - left.span);
    stop.weight = clamp32(w - left.weight);
    return true;
}

// Puts the object in a state isValid rejects, while the stops stay allocated.
void GradObj::clearCounters() {
    last_ = -1;
    totalWeight_ = 0;
    firstKey_ = -1;
    lastKey_ = -1;
    keyCount_ = 0;
}

bool GradObj::isValid() const {
    return !stops_.empty() && last_ >= 0 && last_ < capacity() && keyCount_ >= 1 &&
           firstKey_ >= 0 && firstKey_ <= lastKey_ && lastKey_ <= last_ && totalWeight_ > 0;
}

bool GradObj::allKeyStops() const {
    if (!isValid())
        return false;
    for (std::int32_t i = 0; i <= last_; ++i)
        if (!stop(i).isKey())
            return false;
    return true;
}

bool GradObj::reserve(std::int32_t n) {
    if (n <= capacity())
        return true;
    // Rounds up to a whole number of growth steps. Growing can move the array, so references to
    // stops must not be held across a call.
    const std::int32_t grown = (n + kGrowStep - 1) / kGrowStep * kGrowStep;
    try {
        const std::int32_t old = capacity();
        stops_.resize(static_cast<std::size_t>(grown));
        for (std::int32_t i = old; i < grown; ++i)
            stops_[static_cast<std::size_t>(i)].index = static_cast<std::uint16_t>(i);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

std::int32_t GradObj::reindex() {
    if (last_ < 0)
        return -1;
    for (std::int32_t i = 0; i <= last_; ++i)
        stop(i).index = static_cast<std::uint16_t>(i);
    return last_ + 1;
}

bool GradObj::normalize() {
    if (last_ < 0 || last_ >= capacity())
        return false;
    std::int32_t first = -1;
    std::int32_t lastKey = -1;
    for (std::int32_t i = 0; i <= last_ && first < 0; ++i)
        if (stop(i).isKey())
            first = i;
    for (std::int32_t i = last_; i >= 0 && lastKey < 0; --i)
        if (stop(i).isKey())
            lastKey = i;
    if (first < 0 || lastKey < 0)
        return false;
    firstKey_ = first;
    lastKey_ = lastKey;
    // A single key has no interval to weigh, so the whole range is assigned directly.
    if (first == lastKey) {
        keyCount_ = 1;
        totalWeight_ = 0x10000;
        stop(0).pos = 0;
        stop(0).span = 0x10000;
        return true;
    }
    std::int32_t keys = 0;
    std::int64_t total = 0;
    for (std::int32_t i = first; i <= lastKey; ++i) {
        if (!stop(i).isKey())
            continue;
        ++keys;
        // The last key's weight is left out because no interval follows it.
        if (i < lastKey)
            total += stop(i).weight;
    }
    keyCount_ = keys;
    totalWeight_ = clamp32(total);
    // The stored total is then below 1 as well, so isValid also fails after this return.
    if (total < 1)
        return false;
    std::int64_t running = 0;
    for (std::int32_t i = first; i < lastKey; ++i) {
        GradStop &s = stop(i);
        if (!s.isKey())
            continue;
        s.pos = clamp32(running);
        // Each interval gets its share of 0x10000: weights 1 and 3 give spans 0x4000 and 0xC000.
        s.span = clamp32(std::int64_t{s.weight} * 0x10000 / totalWeight_);
        running += s.span;
    }
    // The end is pinned because the truncated spans may add up to less: three equal weights give
    // 21845 each, or 65535 together.
    stop(lastKey).pos = 0x10000;
    stop(lastKey).span = 0;
    return true;
}

std::uint32_t GradObj::colorAt(std::int32_t t) const {
    if (last_ < 0 || stops_.empty())
        return 0;
    if (keyCount_ < 2 || t <= 0)
        return stop(0).colorWithOpacity();
    if (t >= 0x10000 || lastKey_ < 0 || lastKey_ > last_)
        return stop(std::clamp(lastKey_, 0, last_)).colorWithOpacity();
    std::int32_t i = 0;
    // Finds the first interval whose end reaches t; a t on a boundary belongs to the interval
    // before it.
    while (i < lastKey_ && !(t <= std::int64_t{stop(i).pos} + stop(i).span))
        ++i;
    // Truncated spans can stop just short of the end: seven equal weights reach 65534, so t =
    // 65535 gets here and takes the last key's colour.
    if (i >= lastKey_)
        return stop(lastKey_).colorWithOpacity();
    const GradStop &a = stop(i);
    const GradStop &b = stop(i + 1);
    // An interval without length has no inside to interpolate and would divide by zero.
    if (a.span <= 0)
        return b.colorWithOpacity();
    // The fraction is taken in 16.16 and then scaled to 0..255: t = 0x4000 in a span of 0x8000
    // from 0 gives 32768 and a weight of 127.
    const std::int64_t f = (std::int64_t{t} - a.pos) * 65536 / a.span;
    const auto w = static_cast<std::uint32_t>(std::clamp<std::int64_t>((f * 255) >> 16, 0, 255));
    const std::uint32_t ca = a.colorWithOpacity();
    const std::uint32_t cb = b.colorWithOpacity();
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= mix255((ca >> shift) & 0xFF, (cb >> shift) & 0xFF, w) << shift;
    return out;
}

bool GradObj::setTwoColors(std::uint32_t a, std::uint32_t b, bool useOpacity) {
    if (!reserve(2))
        return false;
    clearCounters();
    for (std::int32_t i = 0; i < 2; ++i) {
        GradStop s;
        s.flags = useOpacity ? GradStop::kKey | GradStop::kOpacity : GradStop::kKey;
        s.index = static_cast<std::uint16_t>(i);
        const std::uint32_t c = i == 0 ? a : b;
        // Without opacity the colours are stored as fully opaque.
        s.color = useOpacity ? c : (c | 0xFF000000u);
        s.weight = 0x10000;
        stop(i) = s;
    }
    last_ = 1;
    return normalize();
}

bool GradObj::setStops(std::int32_t n, const std::uint8_t *records) {
    if (n <= 0 || n > kMaxStops || !records || !reserve(n))
        return false;
    clearCounters();
    for (std::int32_t i = 0; i < n; ++i)
        stop(i) = GradStop::read(records + static_cast<std::size_t>(i) * GradStop::kBytes);
    last_ = n - 1;
    // Records without a key, or whose total weight is below 1, return false here and leave the
    // object invalid, the previous stops being overwritten already.
    return normalize();
}

bool GradObj::copyFrom(const GradObj &other) {
    if (&other == this)
        return isValid();
    if (!other.isValid() || other.last_ > kMaxStops || !reserve(other.last_ + 1))
        return false;
    clearCounters();
    std::copy_n(other.stops_.begin(), other.last_ + 1, stops_.begin());
    last_ = other.last_;
    // Positions are derived afresh from the copied weights, and the name follows only on success.
    if (!normalize())
        return false;
    name_ = other.name_;
    return true;
}

bool GradObj::reverseFrom(const GradObj &other) {
    // Its own object is refused because stops are overwritten while the source is still being
    // read.
    if (&other == this || !other.allKeyStops() || other.last_ + 1 > kMaxStops ||
        !reserve(other.last_ + 1))
        return false;
    const std::int32_t n = other.last_ + 1;
    last_ = other.last_;
    totalWeight_ = other.totalWeight_;
    firstKey_ = other.firstKey_;
    lastKey_ = other.lastKey_;
    keyCount_ = other.keyCount_;
    name_ = other.name_;
    if (n == 1) {
        stop(0) = other.stop(0);
        return true;
    }
    if (n == 2) {
        stop(0) = other.stop(0);
        stop(1) = other.stop(1);
        stop(0).copyOptions(other.stop(1));
        stop(1).copyOptions(other.stop(0));
        return true;
    }
    for (std::int32_t k = 0; k < n - 1; ++k) {
        // A stop's weight describes the interval after it, so intervals and options mirror with
        // different offsets. With four stops, new stop 0 starts from old stop 2, which owns the
        // last interval, and takes the options of old stop 3.
        GradStop s = other.stop(n - 2 - k);
        s.copyOptions(other.stop(n - 1 - k));
        stop(k) = s;
    }
    stop(n - 1) = other.stop(n - 1);
    stop(n - 1).copyOptions(other.stop(0));
    reindex();
    return normalize();
}

// Compares the stops in use and the counters; names and spare slots do not count.
bool GradObj::equals(const GradObj &other) const {
    return isValid() && other.isValid() && last_ == other.last_ && keyCount_ == other.keyCount_ &&
           totalWeight_ == other.totalWeight_ && firstKey_ == other.firstKey_ &&
           lastKey_ == other.lastKey_ &&
           std::equal(stops_.begin(), stops_.begin() + last_ + 1, other.stops_.begin());
}

// Makes room for n stops at index at. The counters stay as they were, so the caller must fill the
// gap and then raise them.
bool GradObj::openGap(std::int32_t at, std::int32_t n) {
    if (!reserve(last_ + 1 + n))
        return false;
    // The ranges overlap towards higher indices, so the move has to run from the back.
    std::move_backward(stops_.begin() + at, stops_.begin() + last_ + 1,
                       stops_.begin() + last_ + 1 + n);
    return true;
}

// Splits the interval containing t. Returns the new stop's index, 0 when that place has no pair of
// key stops to split, and -1 on failure.
std::int32_t GradObj::insertStop(std::int32_t t) {
    if (!isValid())
        return -1;
    std::int32_t i = 0;
    while (i <= last_ && !(stop(i).pos <= t && t <= std::int64_t{stop(i).pos} + stop(i).span))
        ++i;
    if (i > last_)
        return -1;
    std::int32_t j = i + 1;
    while (j <= last_ && !stop(j).isKey())
        ++j;
    if (j > last_ || !stop(i).isKey())
        return 0;
    // These are copies because openGap may reallocate the array and shifts the stops after i.
    const GradStop a = stop(i);
    const GradStop b = stop(j);
    if (std::int64_t{a.pos} + a.span != b.pos || !(a.pos <= t && t < b.pos))
        return -1;
    if (last_ + 1 > kMaxStops)
        return -1;
    const GradStop right = stop(i + 1);
    if (!openGap(i + 1, 1))
        return -1;
    const std::int32_t d = t - a.pos;
    // With a span of 0x8000, a weight of 1000 and d = 0x2000, the colour weight is 63, the left
    // part keeps weight 250 and the new stop gets 750.
    const std::int32_t w = static_cast<std::int32_t>(std::int64_t{d} * 255 / a.span);
    GradStop s = right;
    s.flags |= 7;
    s.index = static_cast<std::uint16_t>(i + 1);
    s.color = mixStops(a, b, w);
    s.pos = t;
    s.span = a.span - d;
    GradStop &left = stop(i);
    left.weight = clamp32(std::int64_t{a.weight} * d / a.span);
    left.span = d;
    // Taking the remainder keeps the total weight exact, which is why no normalize follows.
    s.weight = clamp32(std::int64_t{a.weight} - left.weight);
    stop(i + 1) = s;
    ++last_;
    ++lastKey_;
    ++keyCount_;
    reindex();
    return i + 1;
}

bool GradObj::removeStop(std::int32_t i) {
    // The first and last stops cannot be removed, so the gradient keeps both ends.
    if (!isValid() || i < 1 || i >= last_ || !stop(i).isKey() || !stop(i - 1).isKey())
        return false;
    GradStop &left = stop(i - 1);
    // The left neighbour absorbs the removed interval, leaving later positions and the total
    // weight as they are.
    left.span = clamp32(std::int64_t{left.span} + stop(i).span);
    left.weight = clamp32(std::int64_t{left.weight} + stop(i).weight);
    std::move(stops_.begin() + i + 1, stops_.begin() + last_ + 1, stops_.begin() + i);
    // The vacated slot goes back to a default stop carrying its own index, like the slots reserve
    // adds.
    stop(last_) = GradStop{};
    stop(last_).index = static_cast<std::uint16_t>(last_);
    --last_;
    --lastKey_;
    --keyCount_;
    reindex();
    return true;
}

// The bits of what select the parts: 1 the colour, 2 the opacity byte with its flag, 4 the colour
// source. Returns the stops visited apart from the source, or -1 for an index outside the
// gradient.
std::int32_t GradObj::copyStopAttributes(std::int32_t first, std::int32_t lastIndex,
                                         std::int32_t source, std::uint32_t what) {
    auto inside = [this](std::int32_t k) { return k >= 0 && k <= last_; };
    if (!inside(source) || !inside(first) || !inside(lastIndex))
        return -1;
    // The source may lie inside the range (a copy to all stops): it is passed over.
    const GradStop from = stop(source);
    std::int32_t copied = 0;
    for (std::int32_t k = first; k <= lastIndex; ++k) {
        if (k == source)
            continue;
        ++copied;
        GradStop &s = stop(k);
        if (what & 1u)
            s.color = (s.color & 0xFF000000u) | (from.color & 0xFFFFFFu);
        if (what & 2u) {
            s.flags = static_cast<std::uint16_t>((s.flags & ~GradStop::kOpacity) |
                                                 (from.flags & GradStop::kOpacity));
            s.color = (s.color & 0xFFFFFFu) | (from.opacity() << 24);
        }
        if (what & 4u)
            s.colorSource = from.colorSource;
    }
    return copied;
}

std::int32_t GradObj::divideInterval(std::int32_t i, std::int32_t n) {
    if (i < 0 || i > last_ - 1 || n < 2 || std::int64_t{last_} + n - 1 > kMaxStops)
        return -1;
    const GradStop a = stop(i);
    const GradStop b = stop(i + 1);
    // Pieces narrower than 256 units, 1/256 of the gradient, are refused with 0, which callers can
    // tell from the -1 of a failure.
    if (a.span / n < 256)
        return 0;
    if (!openGap(i + 1, n - 1))
        return -1;
    // Pieces are one unit above the truncated share and the last takes what is left: a span of
    // 65536 in three gives 21846, 21846 and 21844.
    const std::int64_t weightPiece = a.weight / n + 1;
    const std::int64_t spanPiece = a.span / n + 1;
    for (std::int32_t k = 0; k < n; ++k) {
        // Stop i is rebuilt from defaults too, so its earlier colour source is not kept.
        GradStop s;
        s.flags = 7;
        s.index = static_cast<std::uint16_t>(i + k);
        // Piece k starts k / n of the way to b: for n = 3 the weights are 0, 85 and 170, and b
        // itself stays behind the last piece.
        s.color = mixStops(a, b, k * 255 / n);
        if (k < n - 1) {
            s.weight = clamp32(weightPiece);
            s.span = clamp32(spanPiece);
            s.pos = clamp32(a.pos + k * spanPiece);
        } else {
            s.weight = clamp32(a.weight - (n - 1) * weightPiece);
            s.span = clamp32(a.span - (n - 1) * spanPiece);
            s.pos = clamp32(std::int64_t{a.pos} + a.span - s.span);
        }
        stop(i + k) = s;
    }
    last_ += n - 1;
    lastKey_ += n - 1;
    keyCount_ += n - 1;
    reindex();
    return n;
}

bool GradObj::deleteMiddle() {
    if (!allKeyStops())
        return false;
    if (last_ + 1 <= 2)
        return true;
    // The end colours are passed by value, so they survive the overwriting of the stops.
    return setTwoColors(stop(0).colorWithOpacity(), stop(last_).colorWithOpacity(), true);
}

} // namespace morvane
