#include "gui/app/sizeLockCounter_p.h"

namespace morvane {

std::int32_t SizeLockCounter::attempt(std::uintptr_t id, std::uint32_t now) {
    if (now < firstTime_ || firstTime_ > lastStart_) {
        // The tick count wrapped: counting starts again from now, rather than waiting until
        // the clock is past the old first attempt again.
        count_ = -1;
        firstTime_ = lastStart_ = now;
        return -1;
    }
    if (count_ <= 0 || now - firstTime_ > kWindowMs) {
        count_ = 1;
        lastId_ = id;
        firstTime_ = lastStart_ = now;
        return 1;
    }
    if (id != lastId_) {
        lastId_ = id;
        ++count_;
    }
    return count_ <= kQuietAttempts ? 1 : 0;
}

} // namespace morvane
