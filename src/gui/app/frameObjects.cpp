#include "gui/app/frameObjects.h"

namespace morvane {

std::unique_ptr<FrameObjects> makeFrameObjects(AppProfile &, ExtProfile &) {
    return std::make_unique<FrameObjects>();
}

} // namespace morvane
