// The text sender: a rendered text image painted into a layer or made into the selection.
#include "core/base/bmpif.h"
#include "core/cmd/cmdContext.h"
#include "gui/doc/docSender.h"
#include "gui/doc/packetBody.h"
#include "gui/doc/selectionSenders.h"

#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace morvane {

namespace {

using TextImageBody = PacketBody<74>;

constexpr std::uint8_t kTextFill = 16;
constexpr std::uint8_t kTextSelection = 24;
constexpr std::size_t kSpacingsAt = 62;

// The font record as the recording carries it: the LOGFONTA, a reserved u16, the two
// spacings, reserved bytes.
void storeFont(CmdContext &live, const TextImageRequest &request) {
    std::uint8_t record[kMaxRecordSize] = {};
    std::memcpy(record, request.font.data(), request.font.size());
    putU16(record + kSpacingsAt, request.charSpacing);
    putU16(record + kSpacingsAt + 2, request.lineSpacing);
    live.setRecord(CtxRec::Font, record);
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

    TextImageBody b;
    b.u16(0, static_cast<std::uint16_t>(request.layer));
    b.u16(2, static_cast<std::uint16_t>(request.mask)).u8(5, 8);
    b.i32(6, rect.x).i32(10, rect.y).i32(14, rect.w).i32(18, rect.h);
    b.u32(22, request.colour).u8(28, request.alpha);
    b.i32(30, request.position.x).i32(34, request.position.y);
    b.u32(62, static_cast<std::uint32_t>(count)).u32(66, static_cast<std::uint32_t>(count));
    b.u32(70, static_cast<std::uint32_t>(rounded));
    storeFont(doc_.liveContext(), request);

    const auto extraLength = static_cast<std::int32_t>(rounded);
    if (!request.asSelection) {
        if (!cmdFillCommand(kTextFill, b.data(), b.length(), pixels.data(), extraLength))
            return false;
        doc_.updateAfterFillCmd(kTextFill);
        return true;
    }
    b.u8(38, request.combineMode);
    if (!cmdSelectionCommand(kTextSelection, b.data(), b.length(), pixels.data(), extraLength))
        return false;
    doc_.updateAfterSelectionCmd(request.mask, kTextSelection);
    return true;
}

} // namespace morvane
