// The text sender: a rendered text image painted into a layer or made into the selection.
#include "core/base/bmpif.h"
#include "core/cmd/cmdContext.h"
#include "core/cmd/fillBodies.h"
#include "core/cmd/textBodies.h"
#include "gui/doc/docSender.h"
#include "gui/doc/selectionSenders.h"

#include <limits>
#include <new>
#include <vector>

namespace morvane {

namespace {

// The font and the text the image was rendered from go into the recording beside it.
void storeFont(CmdContext &live, const TextImageRequest &request) {
    const auto record = FontRecord{request.font, request.charSpacing, request.lineSpacing}.encode();
    live.setRecord(CtxRec::Font, record.data());
    live.setText(request.text);
}

} // namespace

bool SelectionSenders::cmdPutText(const TextImageRequest &request) {
    BMPIF *image = request.image;
    if (!image || !image->isValid() || image->getBpp() != 8)
        return false;
    Box rect = request.rect;
    if (!intersectBox(rect, image->getRect()) || rect.w <= 0 || rect.h <= 0)
        return false;
    // The pixel count travels as a u32 and the extra length as an i32; a text image never
    // comes near either, so anything beyond is refused rather than cut.
    const std::uint64_t count = std::uint64_t(rect.w) * std::uint64_t(rect.h);
    const std::uint64_t rounded = (count + 3) & ~std::uint64_t{3};
    if (rounded > std::uint64_t(std::numeric_limits<std::int32_t>::max()))
        return false;
    std::vector<std::uint8_t> pixels;
    try {
        pixels.assign(static_cast<std::size_t>(rounded), 0);
    } catch (const std::bad_alloc &) {
        return false;
    }
    for (std::int32_t row = 0; row < rect.h; ++row) {
        std::uint8_t *dst = pixels.data() + std::size_t(row) * std::size_t(rect.w);
        if (image->readRow(rect.x, rect.y + row, rect.w, dst, rect.w) != rect.w)
            return false;
    }

    TextImageBody body;
    CoverageImageParams &coverage = body.image;
    coverage.layerIndex = static_cast<std::uint16_t>(request.layer);
    coverage.maskIndex = static_cast<std::uint16_t>(request.mask);
    coverage.bitsPerPixel = 8;
    coverage.place = rect;
    coverage.colour = request.colour;
    coverage.alpha = request.alpha;
    // Only the selection reads a combine mode.
    coverage.mode = request.asSelection ? request.combineMode : 0;
    body.position = request.position;
    body.pixelCount = static_cast<std::uint32_t>(count);
    body.extraLength = static_cast<std::uint32_t>(rounded);
    storeFont(doc_.liveContext(), request);

    const auto b = body.encode();
    const auto length = static_cast<std::int32_t>(b.size());
    const auto extraLength = static_cast<std::int32_t>(rounded);
    if (!request.asSelection)
        return cmdFillCommand(kFillText, b.data(), length, pixels.data(), extraLength);
    return cmdSelectionCommand(kSelectText, b.data(), length, pixels.data(), extraLength);
}

} // namespace morvane
