#pragma once

#include "core/base/planeArray.h"
#include "core/brush/penEngineLink.h"
#include "core/brush/penTarget.h"

#include <cstdint>
#include <vector>

namespace morvane {

// An engine side that records what the targets ask of it.
class FakePenEngine : public PenEngineLink {
public:
    bool drawKindDab(PenTarget &) override {
        ++kindDabs;
        return drawResult;
    }
    bool drawGenericDab(PenTarget &) override {
        ++genericDabs;
        return drawResult;
    }
    void jitterDabColor() override { ++jitters; }

    int kindDabs = 0;
    int genericDabs = 0;
    int jitters = 0;
    bool drawResult = true;
};

// A small deterministic generator for tables of pixel cases.
class TestRandom {
public:
    explicit TestRandom(std::uint32_t seed) : state_(seed ? seed : 1) {}
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    std::uint8_t byte() { return static_cast<std::uint8_t>(next() >> 24); }
    // Bytes that favour the edges 0, 1, 254 and 255, where rounding faults show.
    std::uint8_t edgyByte() {
        const std::uint32_t r = next();
        static constexpr std::uint8_t kEdges[] = {0, 1, 2, 127, 128, 253, 254, 255};
        return (r & 3) == 0 ? kEdges[(r >> 8) & 7] : static_cast<std::uint8_t>(r >> 24);
    }

private:
    std::uint32_t state_;
};

// A four-plane image over box filled from a generator.
inline void fillPlanesRandom(PlaneArray4 &planes, TestRandom &random) {
    for (std::int32_t i = 0; i < 4; ++i) {
        Channel *plane = planes.entryAt(i);
        for (std::int32_t y = 0; y < plane->height; ++y)
            for (std::int32_t x = 0; x < plane->width; ++x)
                *plane->getPixelPtr(x, y) = random.edgyByte();
    }
}

// The B, G, R, A word of a four-plane image at (x, y) in its own coordinates.
inline std::uint32_t planeWord(const PlaneArray4 &planes, std::int32_t x, std::int32_t y) {
    std::uint32_t word = 0;
    for (std::int32_t i = 0; i < 4; ++i)
        word |= std::uint32_t{*planes.entryAt(i)->getPixelPtr(x, y)} << (8 * i);
    return word;
}

} // namespace morvane
