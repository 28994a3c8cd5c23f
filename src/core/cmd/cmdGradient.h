#pragma once

#include <cstdint>
#include <vector>

namespace morvane {

// The gradient a command environment holds: the 32-byte colour stops as recorded, the values
// derived from them, and the four settings of its entry. The gradient set and its editor
// keep their own model; this holds what the environment copies from it, compares and writes.
struct CmdGradient {
    static constexpr std::size_t kStopSize = 32;
    static constexpr std::int32_t kMaxLast = 512;

    std::vector<std::uint8_t> stops; // kStopSize bytes per stop
    std::int32_t last = -1;
    std::int32_t totalWeight = 0;
    std::int32_t firstKey = -1;
    std::int32_t lastKey = -1;
    std::int32_t keyCount = 0;
    std::uint32_t serial = 0;
    bool ownSettings = true;
    std::int32_t type = 0;
    std::int32_t backAndForth = 0;
    std::int32_t repeatMethod = 0;
    std::int32_t repeatCount = 1;

    CmdGradient();
    // Two key stops from the first colour to the second (0x00RRGGBB, opaque).
    void setTwoColors(std::uint32_t first, std::uint32_t second);
    // Replaces the stops (count x 32 bytes) and derives the other values; false for no stops
    // or more than 513.
    bool setStops(const std::uint8_t *bytes, std::int32_t count);
    // Stops present, key stops in order and a positive total weight.
    bool isValid() const;
    // isValid, and every stop a key stop.
    bool allKeyStops() const;
    // Copies the stops of a valid gradient of at most 513 stops; false otherwise.
    bool assignStops(const CmdGradient &other);
    // The stops and the settings.
    bool assign(const CmdGradient &other);
    // Both valid with the same derived values and byte-equal stops.
    bool sameStops(const CmdGradient &other) const;
    void clearStops();

private:
    void derive();
};

} // namespace morvane
