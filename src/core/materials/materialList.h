#pragma once

#include "core/materials/materialItem.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace morvane {

class File;

// The ordered list of material items a material holder works on. The list owns its items.
// Indices are int32; -1 answers failure.
class MaterialItemList {
public:
    MaterialItemList() = default;
    MaterialItemList(const MaterialItemList &) = delete;
    MaterialItemList &operator=(const MaterialItemList &) = delete;

    std::int32_t count() const { return static_cast<std::int32_t>(items_.size()); }
    bool isValidIndex(std::int32_t i) const { return i >= 0 && i < count(); }
    // The item at an index, null when there is none.
    PatternParams *at(std::int32_t i) const { return isValidIndex(i) ? items_[i].get() : nullptr; }
    // Position of the item, -1 when absent.
    std::int32_t indexOf(const PatternParams *item) const;
    // Deletes every item.
    void clear() { items_.clear(); }

    // Inserts before index (index = count appends); answers the position. A refused item
    // (-1) is deleted.
    std::int32_t insertAt(std::int32_t index, std::unique_ptr<PatternParams> item);
    std::int32_t append(std::unique_ptr<PatternParams> item) {
        return insertAt(count(), std::move(item));
    }
    // Inserts a copy of the item (cloneMaterialItem).
    std::int32_t insertCopy(std::int32_t index, const PatternParams &item);
    // Moves an item before position to (the caller checks both positions).
    std::int32_t moveItem(std::int32_t from, std::int32_t to);
    // Takes the item out of the list and hands it over; null for an invalid index.
    std::unique_ptr<PatternParams> detach(std::int32_t index);

    std::int32_t insertGreyTexture(std::int32_t index, const Channel &image, std::int32_t zoom,
                                   const std::int32_t *offsets);
    std::int32_t insertColourTexture(std::int32_t index, const Dib32 &image, bool invert,
                                     std::int32_t zoom, const std::int32_t *offsets);
    std::int32_t insertTone(std::int32_t index, const ToneParams &params, std::int32_t zoom,
                            const std::int32_t *offsets);
    // The flag is passed on by callers but changes nothing: patterns are never inverted here.
    std::int32_t insertPattern(std::int32_t index, const Dib32 &image, bool flag, std::int32_t zoom,
                               const std::int32_t *offsets);
    // Appends the three built-in tones; answers how many were added.
    std::int32_t addDefaultTones();

    // The three built-in tones.
    static ToneParams defaultTone(std::int32_t i);

    // Writes the list as a "PTXR" set at the file's position: the 40-byte header, then one
    // item block per entry with an image, in list order. Results are codes of the object and
    // file error table: 0, 3 nothing written, 40 more entries than a set holds (65,535), 4, 5
    // and 6 for exceptions, 28 when the file could not be cut back. On failure the file is
    // cut back to where the set began.
    std::int32_t writeSet(File &file, std::int32_t current) const;
    // Appends the items of a set read at the file's position; damaged blocks are skipped.
    // count receives the items appended, current the header's current index (only with 0).
    // Codes: 0, 3 no item, 13 short header, 32 tag, 33 block length, 36 header size, 37
    // version, 4, 5, 6.
    std::int32_t readSet(File &file, std::int32_t &count, std::int32_t &current);

private:
    std::int32_t insertNew(std::int32_t index, std::unique_ptr<PatternParams> item,
                           std::int32_t zoom, const std::int32_t *offsets);

    std::vector<std::unique_ptr<PatternParams>> items_;
};

// Item makers; each answers the new item or null.
// A copy of an item with an image (same kind, new serial).
std::unique_ptr<PatternParams> cloneMaterialItem(const PatternParams *item);
std::unique_ptr<TextureItem> newTextureItem(const Channel *image, const MaterialRec &rec);
std::unique_ptr<ToneItem> newToneItem(const ToneParams &params, const MaterialRec &rec);
// Texture (or tone) copies of a grey item that keep their own serial.
std::unique_ptr<TextureItem> copyAsTextureItem(const PatternParams &item);
std::unique_ptr<ToneItem> copyAsToneItem(const PatternParams &item);
std::unique_ptr<TextureItem> cloneGreyItem(const PatternParams &item);

// Shows the out-of-memory warning through the thread's message sink.
void reportMaterialMemoryError();

} // namespace morvane
