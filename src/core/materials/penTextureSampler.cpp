/*
 * Renders the holder's current grey item into a one-channel work image and serves endlessly
 * repeated rows and random offsets from it. prepare comes first, since it sets the size and
 * creates the image; rebuild then draws, but only if the current item's signature differs from the
 * one last rendered. Rows can be read only after a rebuild has succeeded, and a new prepare ends
 * that state.
 */
#include "core/materials/penTextureSampler.h"

#include "core/materials/materialTiling.h"
#include "core/materials/textureMaterial.h"
#include "platform/imageMemory.h"

namespace morvane {

namespace {

// Gives the largest mask of the form 2^k - 1 below the free range, at most 127, so that a bitwise
// AND yields 0 up to the mask. A free range of 100 gives 63. Below 4, and for a dab larger than
// the image, the result is 0 and the texture is not shifted.
std::int32_t maskFor(std::int32_t freeRange) {
    if (freeRange >= 128)
        return 127;
    if (freeRange >= 64)
        return 63;
    if (freeRange >= 32)
        return 31;
    if (freeRange >= 16)
        return 15;
    if (freeRange >= 8)
        return 7;
    if (freeRange >= 4)
        return 3;
    return 0;
}

} // namespace

// Starts from default values, so fields that do not apply to the item compare equal.
void TextureSignature::fromItem(const PatternParams &item) {
    *this = TextureSignature{};
    kind = item.kind();
    mirrored = item.isMirrored();
    inverted = item.isInverted();
    zoom = item.zoom;
    offsetX = item.offsetX;
    offsetY = item.offsetY;
    if (item.isGrey()) {
        const auto &grey = static_cast<const TextureItem &>(item);
        brightness = grey.grayTile.brightness;
        contrast = grey.grayTile.contrast;
    }
    plain = brightness == 0 && contrast == 0;
    // A tone is identified by its parameters, any other kind by its checksum; equals makes the
    // same choice.
    if (kind == PatternParams::kTone)
        tone = static_cast<const ToneItem &>(item).tone;
    else
        checksum = item.checksum;
}

bool TextureSignature::equals(const TextureSignature &o) const {
    if (kind != o.kind || mirrored != o.mirrored || inverted != o.inverted || plain != o.plain ||
        zoom != o.zoom || offsetX != o.offsetX || offsetY != o.offsetY ||
        brightness != o.brightness || contrast != o.contrast)
        return false;
    return kind == PatternParams::kTone ? tone.equals(o.tone) : checksum == o.checksum;
}

PenTextureSampler::PenTextureSampler(ToneMaterial *holder) : holder_(holder) {
    random_.next();
}

PenTextureSampler::~PenTextureSampler() {
    if (scratch_)
        freeImage(scratch_);
}

void PenTextureSampler::forget() {
    active_ = false;
    itemIndex_ = -1;
    item_ = nullptr;
    signature_.kind = 0;
    serial_ = 0;
}

bool PenTextureSampler::prepare(std::int32_t width, std::int32_t height) {
    // Done before any allocation, so a failure below cannot leave the old render marked as
    // current.
    forget();
    width_ = width;
    height_ = height;
    if (!(work_.isValid() && work_.isTopDown() && work_.width == width && work_.height == height))
        if (!work_.create(width, height, true))
            return false;
    if (scratch_ && scratchCapacity_ == 8 * width)
        return true;
    if (scratch_)
        freeImage(scratch_);
    // Cleared before the new allocation, so that the destructor does not free the old row again if
    // it fails.
    scratch_ = nullptr;
    scratchCapacity_ = 0;
    std::int32_t step = 0;
    scratch_ = allocImage(8 * width, 1, 1, step);
    if (!scratch_)
        return false;
    scratchCapacity_ = 8 * width;
    return true;
}

bool PenTextureSampler::isCurrent() const {
    if (!active_ || !holder_ || !work_.isValid())
        return false;
    if (!holder_->isValidIndex(itemIndex_) && holder_->indexOf(item_) < 0)
        return false;
    const PatternParams *current = holder_->currentItem();
    if (!current || !current->isGrey())
        return false;
    // Compares by content: an item edited in place is noticed, while one with an equal signature
    // keeps the render.
    TextureSignature now;
    now.fromItem(*current);
    return now.equals(signature_);
}

bool PenTextureSampler::rebuild() {
    if (isCurrent())
        return true;
    forget();
    if (!holder_ || !work_.isValid())
        return false;
    itemIndex_ = holder_->currentIndex();
    if (itemIndex_ < 0)
        return false;
    const PatternParams *item = holder_->itemAt(itemIndex_);
    if (!item || !item->isGrey())
        return false;
    item_ = item;
    signature_.fromItem(*item);
    if (!holder_->isReady() && !holder_->update())
        return false;
    // Counted before the fill, so a failed fill counts too.
    ++renders_;
    if (!holder_->fillImage(work_))
        return false;
    const Box all = Box::fromSize(work_.size());
    // The work image ends up holding 255 minus what the holder drew.
    invertImageRect(work_, all);
    // Levels are spread only when brightness and contrast are both 0, so adjusted items keep the
    // levels they were given.
    if (signature_.plain)
        stretchContrast();
    // Taken after inverting and stretching, so the serial stands for the bytes that readRow hands
    // out.
    std::uint32_t crc = 0;
    crc32ImageRect(work_, all, crc);
    serial_ = crc;
    // Set last, so that any earlier failure makes the next call render again.
    active_ = true;
    return true;
}

bool PenTextureSampler::setDabSize(std::int32_t n) {
    if (n == dabSize_)
        return true;
    dabSize_ = n;
    freeX_ = width_ - n;
    freeY_ = height_ - n;
    maskX_ = maskFor(freeX_);
    maskY_ = maskFor(freeY_);
    return true;
}

bool PenTextureSampler::randomizeOffset() {
    // The mask keeps the offset within 0 to maskX_. X is drawn before Y; swapping them would
    // change what a restored seed replays.
    offsetX_ = static_cast<std::int32_t>(random_.next() >> 8) & maskX_;
    offsetY_ = static_cast<std::int32_t>(random_.next() >> 8) & maskY_;
    return true;
}

bool PenTextureSampler::readRow(std::int32_t x, std::int32_t y, std::uint8_t *out,
                                std::int32_t n) const {
    if (!active_ || !work_.isValid() || work_.width <= 0 || work_.height <= 0)
        return false;
    // Coordinates may be negative or beyond the image, as the reader wraps them.
    readRepeatedRow(work_, x, y, false, out, n);
    return true;
}

bool PenTextureSampler::stretchContrast() {
    if (!work_.isValid() || work_.width <= 0 || work_.height <= 0)
        return false;
    std::uint8_t c = 255, d = 0;
    for (std::int32_t y = 0; y < work_.height; ++y) {
        const std::uint8_t *row = work_.getPixelPtr(0, y);
        for (std::int32_t x = 0; x < work_.width; ++x) {
            c = row[x] < c ? row[x] : c;
            d = row[x] > d ? row[x] : d;
        }
    }
    // A flat image would give a span of 0 and a division by zero below; one already reaching from
    // 3 or less to above 250 is left alone.
    if (c == d || (c <= 3 && d > 250))
        return false;
    std::uint8_t table[256];
    for (std::int32_t v = 0; v < 256; ++v)
        table[v] = static_cast<std::uint8_t>(v);
    const std::int32_t span = d - c;
    // Maps the darkest level to 0 and the brightest to 255. With levels 50 to 150, a value of 100
    // becomes 255 * 50 / 100 = 127. Entries outside that range are not used by any pixel.
    for (std::int32_t i = 0; i <= span; ++i)
        table[c + i] = static_cast<std::uint8_t>(255 * i / span);
    for (std::int32_t y = 0; y < work_.height; ++y) {
        std::uint8_t *row = work_.getPixelPtr(0, y);
        for (std::int32_t x = 0; x < work_.width; ++x)
            row[x] = table[row[x]];
    }
    return true;
}

} // namespace morvane
