#pragma once

#include "core/base/box.h"
#include "core/cmd/filterBodies.h"
#include "core/cmd/selectionBodies.h"
#include "core/cmd/textBodies.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace morvane {

class BMPIF;
class DocSender;
struct CmdGradient;

// The area tool's settings record as its commands carry it: whether its last setting is on,
// then its other three settings in their order.
struct AreaToolSettings {
    bool lastOn = false;
    std::uint16_t first = 0;
    std::uint8_t second = 0;
    std::uint16_t third = 0;
};

// The polygon tool's fill and erase opacities (percent) and their option bytes.
struct PolygonToolSettings {
    std::int32_t fillPercent = 100;
    std::int32_t erasePercent = 100;
    std::uint8_t fillOption = 1;
    std::uint8_t eraseOption = 1;
};

// What the text tool hands over when it sets a text: the rendered one-byte coverage image,
// the part of it the text covers (in the image's coordinates, which are the paper's), how to
// paint it and the font and text it was rendered from, which the recording keeps beside it.
struct TextImageRequest {
    std::int32_t layer = 0;
    std::int32_t mask = 0;
    Point position;
    std::uint32_t colour = 0;
    std::uint8_t alpha = 255;
    // The text tool's font and its character and line spacings.
    LogFont font;
    std::uint16_t charSpacing = 0;
    std::uint16_t lineSpacing = 0;
    std::string text;
    Box rect;
    BMPIF *image = nullptr;
    // Made into the selection with this combine mode instead of painted.
    bool asSelection = false;
    std::uint8_t combineMode = 2;
};

// The senders of the selection and mask commands (group 10), the fills and erasures (group
// 16) and the filters (group 28). Selection senders leave the can-edit-now test to their
// callers; fill and filter senders run it themselves and show its refusal. Each answers
// whether its command ran.
class SelectionSenders {
public:
    static constexpr std::uint16_t kNone = 0xFFFF;
    // The mask argument that names the selection mask, whichever index it has.
    static constexpr std::int32_t kSelectionMask = -2;

    explicit SelectionSenders(DocSender &doc) : doc_(doc) {}

    bool cmdSelection();
    bool cmdDeselect(std::int32_t mask) { return selectionOp(kSelectNone, mask); }
    bool cmdDeleteMask(std::int32_t mask) { return selectionOp(kSelectDeleteMask, mask); }
    bool cmdInvert(std::int32_t mask) { return selectionOp(kSelectInvert, mask); }
    // Into a new mask (target at or beyond the mask count) or onto an existing one.
    bool cmdMaskTransfer(std::int32_t source, std::int32_t target, std::uint8_t mode);
    bool cmdDuplicateMask(std::int32_t source, std::int32_t target);
    bool cmdMaskOrder(std::int32_t mask, std::int32_t place);
    bool cmdOffsetSelection(std::int32_t mask, Point offset);
    bool cmdRenameMask(std::int32_t mask, const std::string &name);
    bool cmdSelectFromLuminance(std::int32_t layer);
    bool cmdSelectFromOpacity(std::int32_t layer, std::uint8_t mode);
    bool cmdSelectFromTransparency(std::int32_t layer);
    bool cmdGrowSelection(std::int32_t mask, std::int32_t amount, bool grow,
                          std::int32_t secondAmount);
    bool cmdSelectShape(std::int32_t layer, std::int32_t mask, std::uint8_t mode, std::uint8_t flag,
                        Point first, Point second);
    // Code 20 or 21 at a point in 16.16.
    bool cmdSelectArea(std::uint8_t code, std::int32_t layer, std::int32_t mask, std::uint8_t mode,
                       Point point, const AreaToolSettings &settings);
    // Deletes the part of a mask beyond the paper; refused when the mask lies inside it.
    bool cmdClearMaskOutsidePaper(std::int32_t mask);
    // Another party's body and extra data, unchanged.
    bool cmdSelectionCommand(std::uint8_t code, const std::uint8_t *body, std::int32_t bodyLength,
                             const std::uint8_t *extra, std::int32_t extraLength);

    // The same for fills, after the can-edit-now test.
    bool cmdFillCommand(std::uint8_t code, const std::uint8_t *body, std::int32_t bodyLength,
                        const std::uint8_t *extra, std::int32_t extraLength);
    bool cmdFillPolygon(std::int32_t layer, std::int32_t mask, const std::vector<Point> &points,
                        bool erase, const PolygonToolSettings &tool);
    // Code 4 or 8 at a point in 16.16.
    bool cmdFillArea(std::uint8_t code, std::int32_t layer, std::int32_t mask, Point point,
                     const AreaToolSettings &settings, std::uint32_t opacity);
    // Kind 1 plain, 0 with density effects, 25 the transparent parts only. Opacity in
    // thousandths.
    bool cmdFill(std::int32_t layer, std::int32_t mask, std::uint32_t color, std::uint32_t opacity,
                 std::uint16_t kind);
    bool cmdErase(std::int32_t layer, std::int32_t mask, std::uint32_t opacity, std::uint16_t kind);
    // Over the layer's rectangle with the given gradient along the line start to end.
    bool cmdGradientFill(std::int32_t layer, std::int32_t mask, Point start, Point end,
                         std::uint32_t opacity, const CmdGradient &gradient,
                         const CmdGradient &common);

    // A text image painted into the layer (group 16 code 16, after the can-edit-now test) or
    // made into the selection (group 10 code 24). Refused, nothing sent, for an image that is
    // not one byte a pixel or a rectangle that misses it.
    bool cmdPutText(const TextImageRequest &request);

    // Filters, after the can-edit-now test: the 46-byte body as built by filterBody.
    bool cmdFilter(std::uint8_t code, const std::uint8_t *body, const std::uint8_t *params,
                   std::int32_t paramsLength);
    // A filter with its parameter record (colour adjustment 0, brightness and contrast 1,
    // gamma 2, levels 3, mosaic 7) of the length its code needs; refused otherwise.
    bool cmdFilterWithParams(std::uint8_t code, std::int32_t layer, std::int32_t mask,
                             std::optional<Box> rect, const std::vector<std::uint8_t> &params);
    // Sharpen 10, blur 14, median 15: one 32-bit value.
    bool cmdFilterValue(std::uint8_t code, std::int32_t layer, std::int32_t mask,
                        std::optional<Box> rect, std::int32_t value);
    // The filters without parameters.
    bool cmdFilterSimple(std::uint8_t code, std::int32_t layer, std::int32_t mask,
                         std::optional<Box> rect);
    static std::array<std::uint8_t, FilterBody::kSize> filterBody(std::int32_t layer,
                                                                  std::int32_t mask,
                                                                  std::optional<Box> rect,
                                                                  std::uint32_t extraLength);

private:
    std::int32_t resolveMask(std::int32_t mask);
    bool selectionOp(std::uint8_t code, std::int32_t mask);
    bool sendSelection(std::uint8_t code, std::span<const std::uint8_t> body);
    // The can-edit-now test with its refusal shown.
    bool editable(std::uint32_t flags);
    bool sendFill(std::uint8_t code, std::span<const std::uint8_t> body, const std::uint8_t *extra,
                  std::int32_t extraLength);

    DocSender &doc_;
};

} // namespace morvane
