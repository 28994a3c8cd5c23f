#pragma once

#include "core/brush/penTarget.h"

#include <cstdint>

namespace morvane {

class Dib32;

// A dab target over a 32-bit B, G, R, A image, for the pen-tip window's preview, the brush
// ghost and the list icons. Layer coordinates are shifted by the origin, so that a dab at
// (0, 0) can be drawn in the middle of the image. Each covered pixel's colour moves toward the
// dab colour by its coverage; alpha stays.
class ImagePenTarget : public PenTarget {
public:
    ImagePenTarget() = default;

    // Binds an image (not owned; null unbinds); the target rectangle covers it, placed so
    // that layer point origin is the image's top-left pixel.
    void setImage(Dib32 *image, Point origin);
    Dib32 *image() const { return image_; }

    std::uint8_t **beginRow() override;
    std::uint8_t **beginRowClamped(std::int32_t x, std::int32_t y) override;
    const std::uint8_t *pixel() override;
    Size size() const override { return {targetRect.w, targetRect.h}; }
    std::int32_t channelCount() const override { return 4; }
    // The colour words of the dab; they stay valid while the colour does.
    bool prepareRowBuffers(std::uint32_t *channels, std::int32_t count,
                           std::uint32_t color) override;
    bool keepRowBuffers() const override { return true; }
    bool selectCallbacks() override { return true; }
    std::uint8_t **nextPixel(std::uint8_t **cursor) override;
    std::uint8_t **blendPixel(std::uint8_t **cursor, std::int32_t x, std::int32_t y,
                              std::uint32_t color, std::uint32_t coverage) override;
    // The watercolour kinds carry their colours here.
    std::int32_t channelValue(std::int32_t index) const override;
    void setChannelValue(std::int32_t value, std::int32_t index) override;
    // The brush kind's draw routine; kinds that need the picture under the dab (which an
    // image target cannot lend) draw the tip's plain coverage instead.
    bool drawDab() override;

private:
    std::uint8_t **at(std::int32_t x, std::int32_t y);

    Dib32 *image_ = nullptr;
    std::int32_t x_ = 0; // cursor in layer coordinates
    std::int32_t y_ = 0;
    std::uint8_t *cursor_[4] = {};
    std::int32_t values_[4] = {};
};

} // namespace morvane
