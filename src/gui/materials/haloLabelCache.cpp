/*
 * Draws list labels through a small cache of pixel blocks. draw works out the rows a label may
 * touch and looks for an entry with the same key and the same pixels below; a hit copies the kept
 * result, a miss draws the text and keeps the pixels from before and after. The font is not part
 * of the key, so entries made with another list font have to be dropped with clear.
 */
#include "gui/materials/haloLabelCache.h"

#include "gui/base/dibDC32.h"

#include <algorithm>
#include <cstring>

namespace morvane {

// A box at y = 10 of height 16 in a target 100 high gives rows 7 to 28, so h = 22. A box wholly
// outside the target gives h = 0.
Box HaloLabelCache::touchedArea(const DibDC32 &target, const Box &box) {
    // One line of text: a text longer than its box runs out of it sideways only.
    const std::int32_t y0 = std::max(0, box.y - kMargin);
    const std::int32_t y1 = std::min(target.height, box.y + box.h + kMargin);
    return {0, y0, target.width, std::max(0, y1 - y0)};
}

// Packs the rows without gaps, area.w pixels each, the layout that find and draw index by.
void HaloLabelCache::readArea(const DibDC32 &target, const Box &area,
                              std::vector<std::uint32_t> &out) {
    out.resize(static_cast<std::size_t>(area.w) * static_cast<std::size_t>(area.h));
    for (std::int32_t y = 0; y < area.h; ++y)
        std::memcpy(out.data() + static_cast<std::size_t>(y) * area.w,
                    target.getPixelPtr(area.x, area.y + y), static_cast<std::size_t>(area.w) * 4);
}

HaloLabelCache::Entry *HaloLabelCache::find(const DibDC32 &target, const Box &box,
                                            const std::string &text, ListColour colour,
                                            const Box &area) {
    for (Entry &e : entries_) {
        // The cheap fields are compared before the pixels. Equal box and target size also mean an
        // equal area, so under holds as many rows and pixels as the loop below reads.
        if (e.text != text || e.colour != colour || !(e.box == box) || e.targetW != target.width ||
            e.targetH != target.height)
            continue;
        bool same = true;
        for (std::int32_t y = 0; y < area.h && same; ++y)
            same = std::memcmp(e.under.data() + static_cast<std::size_t>(y) * area.w,
                               target.getPixelPtr(area.x, area.y + y),
                               static_cast<std::size_t>(area.w) * 4) == 0;
        if (same)
            return &e;
    }
    // One label over two backgrounds has an entry for each, so a pixel mismatch only moves the
    // search on.
    return nullptr;
}

void HaloLabelCache::draw(DibDC32 &target, const Box &box, const std::string &text,
                          ListColour colour) {
    if (text.empty() || !target.isValid())
        return;
    const Box area = touchedArea(target, box);
    if (area.w <= 0 || area.h <= 0) {
        drawHaloText(target, listLabelFont(), 0, box, text, colour);
        return;
    }
    if (const Entry *e = find(target, box, text, colour, area)) {
        for (std::int32_t y = 0; y < area.h; ++y)
            std::memcpy(target.getPixelPtr(area.x, area.y + y),
                        e->over.data() + static_cast<std::size_t>(y) * area.w,
                        static_cast<std::size_t>(area.w) * 4);
        return;
    }
    Entry fresh;
    // under has to be read before the text is drawn and over after it, since both come from the
    // same target.
    readArea(target, area, fresh.under);
    drawHaloText(target, listLabelFont(), 0, box, text, colour);
    readArea(target, area, fresh.over);
    fresh.text = text;
    fresh.colour = colour;
    fresh.box = box;
    fresh.targetW = target.width;
    fresh.targetH = target.height;
    if (entries_.size() < kCapacity) {
        entries_.push_back(std::move(fresh));
    } else {
        // Once full, the slots are replaced in turn, and next_ wraps from 95 to 0.
        entries_[next_] = std::move(fresh);
        next_ = (next_ + 1) % kCapacity;
    }
}

} // namespace morvane
