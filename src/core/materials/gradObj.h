#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morvane {

// One colour stop of a gradient: the 32-byte record that set files and recorded packets hold
// byte for byte. Positions, spans and weights are 16.16 (0x10000 = the whole gradient).
struct GradStop {
    static constexpr std::size_t kBytes = 32;
    static constexpr std::uint16_t kKey = 3;     // bits 0 and 1: a key stop
    static constexpr std::uint16_t kOpacity = 4; // bit 2: the opacity byte is in use

    std::uint16_t flags = 0;
    std::uint8_t colorSource = 0; // 0 specified ("指定色"), 1 foreground, 2 background
    std::uint8_t reserved3 = 0;
    std::uint16_t index = 0;
    std::uint16_t reserved6 = 0;
    std::uint32_t color = 0; // B, G, R, opacity from the low byte up
    std::uint32_t reserved12 = 0;
    std::int32_t weight = 0; // relative width of the interval to the next stop
    std::int32_t pos = 0;
    std::int32_t span = 0; // width of the interval that follows; 0 for the last stop
    std::uint32_t reserved28 = 0;

    friend bool operator==(const GradStop &, const GradStop &) = default;

    static GradStop read(const std::uint8_t *bytes);
    void write(std::uint8_t *bytes) const;

    bool isKey() const { return (flags & kKey) == kKey; }
    // The opacity byte when it is in use, else 255.
    std::uint32_t opacity() const { return flags & kOpacity ? color >> 24 : 255u; }
    // The colour with its opacity in the top byte.
    std::uint32_t colorWithOpacity() const { return (color & 0xFFFFFFu) | (opacity() << 24); }

    // Takes the colour attributes of another stop: flag bits 0 to 2, the colour source and
    // the colour with its opacity byte.
    void copyOptions(const GradStop &other) {
        flags = static_cast<std::uint16_t>((flags & ~7u) | (other.flags & 7u));
        colorSource = other.colorSource;
        color = other.color;
    }

    // Moves the boundary between a stop and its left neighbour to t, keeping the two
    // intervals' total weight and span; false unless t lies in the left stop's reach.
    static bool moveBoundary(GradStop &stop, GradStop &left, std::int32_t t);
};

// A gradient: an ordered run of colour stops over 0..0x10000.
class GradObj {
public:
    static constexpr std::int32_t kMaxStops = 512;
    static constexpr std::int32_t kGrowStep = 16;

    GradObj() = default;

    const std::string &name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    std::int32_t last() const { return last_; }
    std::int32_t totalWeight() const { return totalWeight_; }
    std::int32_t firstKey() const { return firstKey_; }
    std::int32_t lastKey() const { return lastKey_; }
    std::int32_t keyCount() const { return keyCount_; }
    std::int32_t capacity() const { return static_cast<std::int32_t>(stops_.size()); }
    const GradStop &stop(std::int32_t i) const { return stops_[static_cast<std::size_t>(i)]; }
    GradStop &stop(std::int32_t i) { return stops_[static_cast<std::size_t>(i)]; }

    bool isValid() const;
    // isValid, and every stop from 0 to last a key stop.
    bool allKeyStops() const;
    bool reserve(std::int32_t n);
    std::int32_t reindex();
    bool normalize();
    // The colour (B, G, R, opacity) at a 16.16 position.
    std::uint32_t colorAt(std::int32_t t) const;
    bool setTwoColors(std::uint32_t a, std::uint32_t b, bool useOpacity);
    // n records of 32 bytes.
    bool setStops(std::int32_t n, const std::uint8_t *records);
    bool copyFrom(const GradObj &other);
    bool reverseFrom(const GradObj &other);
    bool equals(const GradObj &other) const;

    std::int32_t insertStop(std::int32_t t);
    bool removeStop(std::int32_t i);
    // Copies attributes of stop source to the stops first..lastIndex but the source itself;
    // what: bit 0 colour, bit 1 opacity, bit 2 colour source. The number of stops copied to,
    // -1 for an index outside the stops.
    std::int32_t copyStopAttributes(std::int32_t first, std::int32_t lastIndex, std::int32_t source,
                                    std::uint32_t what);
    std::int32_t divideInterval(std::int32_t i, std::int32_t n);
    bool deleteMiddle();

private:
    void clearCounters();
    // Opens n elements at index at, moving the stops from there up to last; needs the room.
    bool openGap(std::int32_t at, std::int32_t n);

    std::string name_ = "gradation";
    std::vector<GradStop> stops_;
    std::int32_t last_ = -1;
    std::int32_t totalWeight_ = 0;
    std::int32_t firstKey_ = -1;
    std::int32_t lastKey_ = -1;
    std::int32_t keyCount_ = 0;
};

} // namespace morvane
