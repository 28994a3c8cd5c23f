/*
 * Gathers the textures of a set's brushes, and of their saved copies, into a material list without
 * adding duplicates. Each texture is looked up by value before a copy is appended, so textures
 * added earlier in the walk are found again when a later brush uses an equal one.
 */
#include "core/brush/brushTextures_p.h"

namespace morvane {

namespace {

std::int32_t findEqual(const MaterialItemList &list, const PatternParams &item) {
    for (std::int32_t i = 0; i < list.count(); ++i)
        if (list.at(i)->equals(item))
            return i;
    return -1;
}

} // namespace

std::int32_t collectBrushTextures(MaterialItemList &list, const PenMethodSet &set,
                                  BrushPlace *where) {
    // A caller that names no brush must not find a stale index here.
    if (where && where->entry < 0)
        where->brush = -1;
    std::int32_t added = 0;
    for (std::int32_t e = 0; e < set.count(); ++e) {
        const PenMethodEntry &entry = *set.at(e);
        for (std::int32_t b = 0; b < entry.count(); ++b) {
            const PenMethodObj &brush = *entry.at(b);
            if (brush.valid && brush.hasTextureImage()) {
                std::int32_t index = findEqual(list, *brush.texture);
                if (index < 0) {
                    index = list.insertCopy(list.count(), *brush.texture);
                    if (index >= 0)
                        ++added;
                }
                // A match sets entry to -1, which no later e equals, so the list index now held in
                // brush stays put.
                if (index >= 0 && where && where->entry == e && where->brush == b)
                    *where = {-1, index};
            }
            for (std::int32_t s = 0; s < entry.count(); ++s) {
                const PenMethodObj *saved = entry.at(s)->savedCopy.get();
                if (saved && saved->valid && saved->hasTextureImage() &&
                    findEqual(list, *saved->texture) < 0 &&
                    list.insertCopy(list.count(), *saved->texture) >= 0)
                    ++added;
            }
        }
    }
    return added;
}

} // namespace morvane
