#pragma once

#include <cstdint>
#include <deque>

namespace morvane {

// Where one recorded command begins, everything it wrote included (its environment packets
// too); -1 when it was not recorded. The undo serial ties it to the undo record it made (0
// none, -1 the end marker); the header is group and code as recorded.
struct PositionEntry {
    std::int32_t packetStart = -1;
    std::int32_t undoSerial = 0;
    std::uint16_t header = 0;

    bool operator==(const PositionEntry &) const = default;
};

// One entry per command in effect, newest first, and the entries of undone commands for redo.
class PositionHistory {
public:
    static constexpr std::uint32_t kDefaultLimit = 100;

    // Adds at the front, drops the oldest beyond the limit, and forgets the redo side.
    void push(const PositionEntry &entry);
    // Overwrites the front (adds one to an empty history); the redo side stays.
    void replaceFront(const PositionEntry &entry);
    // Removes the front and forgets the redo side.
    void popFront();
    // An entry moves between the sides in two halves, so that an undo or redo can make the
    // copy before it changes the paper and finish after it without anything left to fail:
    // the adds may throw std::bad_alloc (nothing changes then), the drops never allocate.
    // Adds at the front of the redo side; the history keeps every entry.
    void pushRedo(const PositionEntry &entry) { redo_.push_front(entry); }
    // Adds at the front of the history; neither trims nor touches the redo side.
    void pushHistory(const PositionEntry &entry) { history_.push_front(entry); }
    // Removes the front of one side only; the side must not be empty.
    void dropFront() { history_.pop_front(); }
    void dropRedoFront() { redo_.pop_front(); }
    void clear();
    void clearRedo() { redo_.clear(); }
    // Every entry, on both sides, marked as not recorded.
    void markUnrecorded();

    void setLimits(std::uint32_t limit, std::uint32_t redoLimit) {
        limit_ = limit;
        redoLimit_ = redoLimit;
    }
    std::uint32_t limit() const { return limit_; }
    std::uint32_t redoLimit() const { return redoLimit_; }
    const std::deque<PositionEntry> &entries() const { return history_; }
    const std::deque<PositionEntry> &redoEntries() const { return redo_; }

private:
    std::uint32_t limit_ = kDefaultLimit;
    // Kept for a recording restarted by a paper command; nothing trims by it.
    std::uint32_t redoLimit_ = kDefaultLimit;
    std::deque<PositionEntry> history_;
    std::deque<PositionEntry> redo_;
};

} // namespace morvane
