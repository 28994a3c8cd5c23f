#pragma once

#include <cstdint>

namespace morvane {

// The dialogs of the Selection and mask menus, each answering what the user chose or false
// when they cancelled. The desktop installs the real dialogs; tests answer them directly.
class SelectionDialogs {
public:
    virtual ~SelectionDialogs() = default;
    // An amount of pixels, 1 to 50, to grow (or shrink) the selection by; amount comes in as
    // the one last used.
    virtual bool growAmount(bool grow, std::int32_t &amount) = 0;
    // Saving the selection into a mask (save) or loading a mask into it: the source and
    // target entries (0 the selection, the mask count a new mask) and the radio button of
    // the method (0 replace or new, 1 add, 2 subtract, 3 common part).
    virtual bool selectionIO(bool save, std::int32_t &source, std::int32_t &target,
                             std::int32_t &method) = 0;
};

} // namespace morvane
