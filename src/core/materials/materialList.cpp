/*
 * Manages an ordered list that owns its material items, and makes new items from images, tone
 * parameters, records or other items. The insert functions build an item, give it its pixels, let
 * insertNew set zoom and offsets, and hand it to insertAt, which takes ownership. Failures come
 * back as -1 or an empty pointer. Running out of memory is also shown to the user through
 * reportingShortage, while other exceptions travel on to the caller.
 */
#include "core/materials/materialList.h"

#include "core/base/appException.h"
#include "core/base/flatConvert.h"
#include "core/base/messageSink.h"

#include <algorithm>
#include <new>

namespace morvane {

namespace {

ToneParams builtInTone(std::int32_t shape, std::int32_t lines, std::int32_t border, float density,
                       float angle) {
    ToneParams p;
    p.shape = shape;
    // Makes setTone call describe on the tone, so no text has to be given here.
    p.autoName = 1;
    p.dpi = 300.0f;
    p.lines = lines;
    p.border = border;
    p.density = density;
    p.angle = angle;
    return p;
}

// Copies the grey image and parameters of item into a new grey item of type T.
template <typename T> std::unique_ptr<T> copyGrey(const PatternParams &item) {
    auto out = std::make_unique<T>();
    // The reset does not touch the serial, so the copy keeps the fresh one its constructor drew.
    out->reset();
    // Patterns are refused here, before the cast below treats the item as a TextureItem. T may
    // differ from the item's own kind.
    if (!out->copyParams(item))
        return nullptr;
    // An item without an image still gives a result, which then carries the parameters alone.
    if (item.hasImage) {
        const auto &grey = static_cast<const TextureItem &>(item);
        if (!grey.source.isValid() || !out->source.copyFrom(grey.source))
            return nullptr;
        out->width = out->source.width;
        out->height = out->source.height;
        out->computeChecksum();
        out->dropDerived();
        out->refresh();
    }
    out->refresh();
    out->updateState();
    return out;
}

// Runs a step that allocates; running out of memory is reported and gives `failed`. Other
// exceptions pass.
template <typename Step, typename Result> Result reportingShortage(Step step, Result failed) {
    try {
        return step();
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
        // Reached only for memory failures; the bare throw above passes the original exception on
        // unchanged.
        reportMaterialMemoryError();
        return failed;
    }
}

// Runs an item maker; running out of memory is reported and gives no item.
template <typename Make> auto makeOrReport(Make make) -> decltype(make()) {
    // The failure value is an empty pointer of the type that the maker returns.
    return reportingShortage(make, decltype(make()){});
}

} // namespace

void reportMaterialMemoryError() {
    showErrorCode(5);
}

std::int32_t MaterialItemList::indexOf(const PatternParams *item) const {
    for (std::int32_t i = 0; i < count(); ++i)
        if (items_[i].get() == item)
            return i;
    return -1;
}

std::int32_t MaterialItemList::insertAt(std::int32_t index, std::unique_ptr<PatternParams> item) {
    // An index equal to count() appends. The item belongs to this function from the call on, so it
    // is destroyed when the index is refused or the insertion fails.
    if (!item || index < 0 || index > count())
        return -1;
    return reportingShortage(
        [&]() -> std::int32_t {
            items_.insert(items_.begin() + index, std::move(item));
            return index;
        },
        -1);
}

std::int32_t MaterialItemList::insertCopy(std::int32_t index, const PatternParams &item) {
    // The copy gets its own serial. A source item without an image cannot be cloned and gives -1.
    auto copy = cloneMaterialItem(&item);
    if (!copy)
        return -1;
    return insertAt(index, std::move(copy));
}

std::int32_t MaterialItemList::moveItem(std::int32_t from, std::int32_t to) {
    if (!isValidIndex(from))
        return -1;
    const std::int32_t formerCount = count();
    // Only the owning pointer moves, so the item keeps its address and pointers to it held
    // elsewhere stay valid.
    std::unique_ptr<PatternParams> item = std::move(items_[from]);
    items_.erase(items_.begin() + from);
    to = std::clamp(to, 0, formerCount);
    if (to >= from)
        --to;
    to = std::clamp(to, 0, count());
    items_.insert(items_.begin() + to, std::move(item));
    return to;
}

std::unique_ptr<PatternParams> MaterialItemList::detach(std::int32_t index) {
    if (!isValidIndex(index))
        return nullptr;
    // Ownership passes to the caller, and later items move down by one index.
    std::unique_ptr<PatternParams> item = std::move(items_[index]);
    items_.erase(items_.begin() + index);
    return item;
}

std::int32_t MaterialItemList::insertNew(std::int32_t index, std::unique_ptr<PatternParams> item,
                                         std::int32_t zoom, const std::int32_t *offsets) {
    std::int32_t lo = 0, hi = 0;
    // The item must not be null and should already have its image, since the range depends on it.
    // Unlike setZoomAndOffsets, an item without a range takes the zoom as given. Offsets are not
    // checked.
    if (item->getZoomRange(lo, hi))
        item->zoom = std::clamp(zoom, lo, hi);
    else
        item->zoom = zoom;
    if (offsets) {
        item->offsetX = offsets[0];
        item->offsetY = offsets[1];
    }
    return insertAt(index, std::move(item));
}

std::int32_t MaterialItemList::insertGreyTexture(std::int32_t index, const Channel &image,
                                                 std::int32_t zoom, const std::int32_t *offsets) {
    return reportingShortage(
        [&]() -> std::int32_t {
            auto item = std::make_unique<TextureItem>();
            // Has to come before insertNew, because assignImage resets zoom and offsets. The index
            // is checked last, in insertAt, so a bad one discards the finished item.
            if (!item->assignImage(image, true))
                return -1;
            return insertNew(index, std::move(item), zoom, offsets);
        },
        -1);
}

std::int32_t MaterialItemList::insertColourTexture(std::int32_t index, const Dib32 &image,
                                                   bool invert, std::int32_t zoom,
                                                   const std::int32_t *offsets) {
    return reportingShortage(
        [&]() -> std::int32_t {
            auto item = std::make_unique<TextureItem>();
            item->reset();
            if (!image.isValid() || !ensureImageSize(item->source, image.size(), true))
                return -1;
            // The conversion writes straight into source, which saves a temporary grey image. The
            // lines after it repeat the steps that assignImage would have done.
            greyFromDib32(item->source, image, false);
            item->serial = item->nextSerial();
            item->width = item->source.width;
            item->height = item->source.height;
            item->mirror.release();
            item->refresh();
            item->updateState();
            if (invert && item->hasImage) {
                Box all = Box::fromSize(item->source.size());
                // Turns the pixels themselves, 40 into 215 for example, and leaves the inverted
                // flag off. Mirroring and corrections are off after the reset, so no derived image
                // goes stale, but the checksum from updateState does and is computed again.
                item->source.xorBox(all, 0xFF);
                item->computeChecksum();
            }
            return insertNew(index, std::move(item), zoom, offsets);
        },
        -1);
}

std::int32_t MaterialItemList::insertTone(std::int32_t index, const ToneParams &params,
                                          std::int32_t zoom, const std::int32_t *offsets) {
    return reportingShortage(
        [&]() -> std::int32_t {
            auto item = std::make_unique<ToneItem>();
            // With no image given, setTone clamps the parameters and generates the pixels from
            // them.
            if (!item->setTone(params, nullptr, true))
                return -1;
            return insertNew(index, std::move(item), zoom, offsets);
        },
        -1);
}

std::int32_t MaterialItemList::insertPattern(std::int32_t index, const Dib32 &image, bool,
                                             std::int32_t zoom, const std::int32_t *offsets) {
    return reportingShortage(
        [&]() -> std::int32_t {
            auto item = std::make_unique<PatternItem>();
            // The unnamed bool parameter has no effect; the image is stored as it is.
            if (!item->assignImage(image, true))
                return -1;
            return insertNew(index, std::move(item), zoom, offsets);
        },
        -1);
}

ToneParams MaterialItemList::defaultTone(std::int32_t i) {
    switch (i) {
    case 0:
        return builtInTone(0, 35, 10, 10.0f, 45.0f);
    case 1:
        return builtInTone(1, 20, 5, 5.0f, 0.0f);
    // Any index other than 0 and 1 gives this third tone.
    default:
        return builtInTone(2, 20, 10, 40.0f, 0.0f);
    }
}

std::int32_t MaterialItemList::addDefaultTones() {
    std::int32_t added = 0;
    // Each tone is appended at the current end. One that fails is skipped without stopping the
    // others, so the answer lies between 0 and 3.
    for (std::int32_t i = 0; i < 3; ++i)
        if (insertTone(count(), defaultTone(i), 100, nullptr) >= 0)
            ++added;
    return added;
}

std::unique_ptr<PatternParams> cloneMaterialItem(const PatternParams *item) {
    if (!item || !item->hasImage)
        return nullptr;
    return makeOrReport([&]() -> std::unique_ptr<PatternParams> {
        std::unique_ptr<PatternParams> copy;
        // The new object must have the class that belongs to the kind, because copyFrom refuses an
        // item of another kind.
        switch (item->kind()) {
        case PatternParams::kTexture:
            copy = std::make_unique<TextureItem>();
            break;
        case PatternParams::kTone:
            copy = std::make_unique<ToneItem>();
            break;
        case PatternParams::kPattern:
            copy = std::make_unique<PatternItem>();
            break;
        default:
            return nullptr;
        }
        if (!copy->copyFrom(*item))
            return nullptr;
        return copy;
    });
}

std::unique_ptr<TextureItem> newTextureItem(const Channel *image, const MaterialRec &rec) {
    return makeOrReport([&]() -> std::unique_ptr<TextureItem> {
        auto item = std::make_unique<TextureItem>();
        // A new item has no image of its own to keep, so a null image makes setImage fail and the
        // result is empty.
        if (!item->setImage(image, rec))
            return nullptr;
        return item;
    });
}

std::unique_ptr<ToneItem> newToneItem(const ToneParams &params, const MaterialRec &rec) {
    return makeOrReport([&]() -> std::unique_ptr<ToneItem> {
        auto item = std::make_unique<ToneItem>();
        // The pixels are generated from params, while zoom, offsets, corrections and the serial
        // come from the record.
        if (!item->setToneRecord(params, rec))
            return nullptr;
        return item;
    });
}

std::unique_ptr<TextureItem> copyAsTextureItem(const PatternParams &item) {
    // Given a tone, this yields a plain texture with the tone's current pixels and without its
    // tone parameters.
    return makeOrReport(
        [&]() -> std::unique_ptr<TextureItem> { return copyGrey<TextureItem>(item); });
}

std::unique_ptr<ToneItem> copyAsToneItem(const PatternParams &item) {
    return makeOrReport([&]() -> std::unique_ptr<ToneItem> { return copyGrey<ToneItem>(item); });
}

std::unique_ptr<TextureItem> cloneGreyItem(const PatternParams &item) {
    // Keeps the kind of the item, and the caller gets a tone through its base type. Unlike
    // cloneMaterialItem, this also accepts an item without an image; patterns give an empty
    // pointer.
    switch (item.kind()) {
    case PatternParams::kTexture:
        return copyAsTextureItem(item);
    case PatternParams::kTone:
        return copyAsToneItem(item);
    default:
        return nullptr;
    }
}

} // namespace morvane
