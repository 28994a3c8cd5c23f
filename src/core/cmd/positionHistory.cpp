/*
 * Keeps the two sides of the position history consistent: a new command trims the one and empties
 * the other.
 */
#include "core/cmd/positionHistory.h"

namespace morvane {

void PositionHistory::push(const PositionEntry &entry) {
    history_.push_front(entry);
    // At most one entry goes per push; with a limit of 0 that is the new entry itself.
    if (history_.size() > limit_)
        history_.pop_back();
    redo_.clear();
}

void PositionHistory::replaceFront(const PositionEntry &entry) {
    if (history_.empty())
        history_.push_front(entry);
    else
        history_.front() = entry;
}

void PositionHistory::popFront() {
    if (!history_.empty())
        history_.pop_front();
    redo_.clear();
}

void PositionHistory::clear() {
    history_.clear();
    redo_.clear();
}

void PositionHistory::markUnrecorded() {
    for (auto &e : history_)
        e.packetStart = -1;
    for (auto &e : redo_)
        e.packetStart = -1;
}

} // namespace morvane
