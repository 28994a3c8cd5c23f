/*
 * Holds a gradient as packed stop bytes together with values worked out from them: the first and
 * last key stop, the key count and the total weight. Each change to the stops goes through derive
 * or clearStops, which keeps those values in step; code that writes the public stops directly
 * would break that.
 */
#include "core/cmd/cmdGradient.h"

#include "core/materials/gradObj.h"

#include <algorithm>
#include <atomic>

namespace morvane {

namespace {

// Atomic, so gradients built on several threads still get different serials; the first one gets 1.
std::atomic<std::uint32_t> gradientSerial{0};

static_assert(CmdGradient::kStopSize == GradStop::kBytes);

bool isKey(const std::uint8_t *stop) {
    return GradStop::read(stop).isKey();
}

} // namespace

CmdGradient::CmdGradient() : serial(++gradientSerial) {
    setTwoColors(0x000000, 0xFFFFFF);
}

// The first stop carries the whole weight and span, 0x10000, and the second sits at position
// 0x10000 with none. derive then finds firstKey 0, lastKey 1, keyCount 2 and totalWeight 0x10000,
// which isValid accepts.
void CmdGradient::setTwoColors(std::uint32_t first, std::uint32_t second) {
    std::vector<std::uint8_t> two(2 * kStopSize, 0);
    for (int i = 0; i < 2; ++i) {
        GradStop stop;
        stop.flags = GradStop::kKey;
        stop.index = static_cast<std::uint16_t>(i);
        stop.color = (i ? second : first) & 0xFFFFFFu;
        stop.weight = i ? 0 : 0x10000;
        stop.pos = i ? 0x10000 : 0;
        stop.span = i ? 0 : 0x10000;
        stop.write(two.data() + i * kStopSize);
    }
    setStops(two.data(), 2);
}

// On false the old stops stay. True does not mean valid: stops without a key are stored too, and
// isValid rejects them.
bool CmdGradient::setStops(const std::uint8_t *bytes, std::int32_t count) {
    if (!bytes || count < 1 || count > kMaxLast + 1)
        return false;
    stops.assign(bytes, bytes + std::size_t(count) * kStopSize);
    last = count - 1;
    derive();
    return true;
}

void CmdGradient::derive() {
    firstKey = lastKey = -1;
    keyCount = 0;
    totalWeight = 0;
    for (std::int32_t i = 0; i <= last; ++i)
        if (isKey(stops.data() + i * kStopSize)) {
            if (firstKey < 0)
                firstKey = i;
            lastKey = i;
        }
    if (firstKey < 0)
        return;
    std::int64_t weight = 0;
    for (std::int32_t i = firstKey; i <= lastKey; ++i) {
        const std::uint8_t *s = stops.data() + i * kStopSize;
        if (!isKey(s))
            continue;
        ++keyCount;
        // The last key's weight is left out, since no key follows it. A single key therefore
        // totals 0 and is not valid.
        if (i < lastKey)
            weight += GradStop::read(s).weight;
    }
    // Summed in 64 bits and clamped, so large weights cannot overflow the 32-bit total.
    totalWeight = static_cast<std::int32_t>(std::clamp<std::int64_t>(weight, INT32_MIN, INT32_MAX));
}

bool CmdGradient::isValid() const {
    return !stops.empty() && last >= 0 && keyCount >= 1 && firstKey >= 0 && firstKey <= lastKey &&
           lastKey <= last && totalWeight > 0;
}

bool CmdGradient::allKeyStops() const {
    if (!isValid())
        return false;
    for (std::int32_t i = 0; i <= last; ++i)
        if (!isKey(stops.data() + i * kStopSize))
            return false;
    return true;
}

bool CmdGradient::assignStops(const CmdGradient &other) {
    if (!other.isValid() || other.last > kMaxLast)
        return false;
    stops.assign(other.stops.begin(),
                 other.stops.begin() + std::size_t(other.last + 1) * kStopSize);
    last = other.last;
    derive();
    return true;
}

// The serial is not copied, so this gradient keeps its own. An invalid source changes nothing,
// settings included.
bool CmdGradient::assign(const CmdGradient &other) {
    if (!assignStops(other))
        return false;
    ownSettings = other.ownSettings;
    type = other.type;
    backAndForth = other.backAndForth;
    repeatMethod = other.repeatMethod;
    repeatCount = other.repeatCount;
    return true;
}

// Serial and settings are not compared. The equal last values ensure that both byte ranges have
// the same length.
bool CmdGradient::sameStops(const CmdGradient &other) const {
    return isValid() && other.isValid() && last == other.last && firstKey == other.firstKey &&
           lastKey == other.lastKey && keyCount == other.keyCount &&
           totalWeight == other.totalWeight &&
           std::equal(stops.begin(), stops.begin() + std::size_t(last + 1) * kStopSize,
                      other.stops.begin());
}

void CmdGradient::clearStops() {
    stops.clear();
    last = firstKey = lastKey = -1;
    keyCount = 0;
    totalWeight = 0;
}

} // namespace morvane
