#pragma once

#include "core/base/channel.h"
#include "core/base/memoryPrimitives.h"
#include "core/materials/toneParams.h"

#include <cstdint>

namespace morvane {

class ToneMaterial;
class PatternParams;

// What makes two rendered textures the same.
struct TextureSignature {
    std::int32_t kind = 0;
    bool mirrored = false;
    bool inverted = false;
    bool plain = false; // brightness and contrast both 0
    std::int32_t zoom = 0;
    std::int32_t offsetX = 0;
    std::int32_t offsetY = 0;
    std::int32_t brightness = 0;
    std::int32_t contrast = 0;
    std::uint32_t checksum = 0; // textures only
    ToneParams tone;            // tones only

    void fromItem(const PatternParams &item);
    bool equals(const TextureSignature &other) const;
};

// Renders the current texture or tone of a tone material into a grey work image that the
// pen-shape stamp lays over each dab, and picks random offsets into it per dab.
class PenTextureSampler {
public:
    explicit PenTextureSampler(ToneMaterial *holder);
    ~PenTextureSampler();
    PenTextureSampler(const PenTextureSampler &) = delete;
    PenTextureSampler &operator=(const PenTextureSampler &) = delete;

    // Sets the work image size and forgets what was rendered.
    bool prepare(std::int32_t width, std::int32_t height);
    // The work image still shows the holder's current item.
    bool isCurrent() const;
    // Renders the holder's current item unless it is current already.
    bool rebuild();
    // The masks of the random offsets for a dab of n pixels; always true.
    bool setDabSize(std::int32_t n);
    bool randomizeOffset();
    // Spreads the work image's grey levels over 0..255; false when it is left unchanged.
    bool stretchContrast();
    void clearToneParams() { signature_.tone.text.clear(); }

    // n bytes of the work image from (x, y), repeated endlessly, so that a dab of any size
    // and any offset stays inside the image. False when nothing is rendered.
    bool readRow(std::int32_t x, std::int32_t y, std::uint8_t *out, std::int32_t n) const;

    bool isActive() const { return active_; }
    const Channel &workImage() const { return work_; }
    std::uint32_t serial() const { return serial_; }
    // The state of the offset generator; a recorded stroke restores it so its replay places
    // the texture as the live stroke did.
    std::uint32_t randomSeed() const { return random_.seed; }
    void setRandomSeed(std::uint32_t seed) { random_.seed = seed; }
    std::int32_t offsetX() const { return offsetX_; }
    std::int32_t offsetY() const { return offsetY_; }
    std::int32_t maskX() const { return maskX_; }
    std::int32_t maskY() const { return maskY_; }
    // A row of 8 x width bytes for the stamp's work.
    std::uint8_t *scratchRow() { return scratch_; }
    std::int32_t scratchCapacity() const { return scratchCapacity_; }
    // The tone material the sampler renders from.
    const ToneMaterial *holder() const { return holder_; }
    // Counts renders, for callers that check that unchanged items are not drawn again.
    std::int32_t renderCount() const { return renders_; }

private:
    void forget();

    bool active_ = false;
    ToneMaterial *holder_;
    std::int32_t itemIndex_ = -1;
    const PatternParams *item_ = nullptr;
    TextureSignature signature_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    Channel work_;
    std::uint32_t serial_ = 0;
    std::int32_t dabSize_ = -1;
    std::int32_t maskX_ = 0;
    std::int32_t maskY_ = 0;
    std::int32_t freeX_ = 0;
    std::int32_t freeY_ = 0;
    std::int32_t offsetX_ = 0;
    std::int32_t offsetY_ = 0;
    LcgRandom random_{0, 0, 511};
    std::uint8_t *scratch_ = nullptr;
    std::int32_t scratchCapacity_ = 0;
    std::int32_t renders_ = 0;
};

} // namespace morvane
