#pragma once

#include "core/base/box.h"

#include <cstdint>

namespace morvane {

// The Edit menu's paper dialogs, each answering what the user chose or false when they
// cancelled. The desktop installs the real dialogs; tests answer them directly.
class PaperDialogs {
public:
    virtual ~PaperDialogs() = default;
    // A new size and the anchor, 0 to 8 over the 3 x 3 grid row by row from the top left.
    virtual bool paperSize(Size current, Size &size, std::int32_t &anchor) = 0;
    // The new paper as {left, top, right, bottom} in the current paper's coordinates: minus
    // the left and top margins, the size plus the right and bottom margins.
    virtual bool margin(Size current, std::int32_t &left, std::int32_t &top, std::int32_t &right,
                        std::int32_t &bottom) = 0;
    // A new pixel size for the whole paper.
    virtual bool resolution(Size current, std::int32_t dpi, Size &size) = 0;
    // A resolution from 36 to 1200 dots per inch.
    virtual bool dpi(std::int32_t &value) = 0;
};

} // namespace morvane
