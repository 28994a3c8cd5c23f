#pragma once

#include "core/brush/penMethodSet.h"
#include "core/materials/materialList.h"

#include <cstdint>

namespace morvane {

// A brush of a set: its entry and its index in the entry. After collectBrushTextures the entry
// is -1 when the brush's texture was found, and brush is then its index in the list.
struct BrushPlace {
    std::int32_t entry = -1;
    std::int32_t brush = -1;
};

// Appends a copy of every brush texture of the set (and of the brushes' saved copies) that the
// list does not hold yet; the number added. where, when given, names a brush whose texture's
// list index is wanted.
std::int32_t collectBrushTextures(MaterialItemList &list, const PenMethodSet &set,
                                  BrushPlace *where);

} // namespace morvane
