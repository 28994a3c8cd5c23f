#pragma once

#include <cstdint>

namespace morvane {

// Counts the resize attempts that the tool-window size lock refused. Every step of one border
// drag reports the same attempt; four attempts within 10 s call for the offer to lift the lock.
class SizeLockCounter {
public:
    static constexpr std::uint32_t kWindowMs = 10000;
    static constexpr std::int32_t kQuietAttempts = 3;

    // An attempt reported at tick now: 1 while counting, -1 when the clock went back (the
    // count starts again), 0 when the user is to be asked.
    std::int32_t attempt(std::uintptr_t id, std::uint32_t now);
    // After the question: the next attempt starts a new count.
    void reset() { count_ = -1; }
    std::int32_t count() const { return count_; }

private:
    std::int32_t count_ = -1;
    std::uintptr_t lastId_ = 0;
    std::uint32_t firstTime_ = 0;
    std::uint32_t lastStart_ = 0;
};

} // namespace morvane
