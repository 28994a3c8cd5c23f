#include "gui/doc/selectionSenders.h"

#include "core/cmd/cmdContext.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/filterBodies.h"
#include "core/cmd/polygonPointsExtra.h"
#include "core/paper/layers/layerInfo.h"
#include "gui/doc/docSender.h"
#include "gui/doc/packetBody.h"

namespace morvane {

namespace {

using SelectionBody = PacketBody<6>;
using MaskOpBody = PacketBody<18>;

constexpr std::uint32_t kEditLayer = 0x1;
constexpr std::uint32_t kEditText = 0x20;
constexpr std::uint32_t kFilterBodySize = FilterBody::kSize;

std::uint16_t u16(std::int32_t v) {
    return static_cast<std::uint16_t>(v);
}

CmdParam param(std::uint8_t group, std::uint8_t code, const std::uint8_t *body, std::int32_t length,
               const std::uint8_t *extra = nullptr, std::int32_t extraLength = 0) {
    CmdParam p;
    p.group = group;
    p.code = code;
    p.body = length > 0 ? body : nullptr;
    p.bodyLength = length;
    p.extra = extraLength > 0 ? extra : nullptr;
    p.extraLength = extraLength;
    return p;
}

} // namespace

std::int32_t SelectionSenders::resolveMask(std::int32_t mask) {
    return mask == kSelectionMask ? doc_.manager().currentMask() : mask;
}

bool SelectionSenders::sendSelection(std::uint8_t code, const std::uint8_t *body,
                                     std::int32_t length) {
    return doc_.sendCommand(param(kGroupSelection, code, body, length), Stamp::Full);
}

void SelectionSenders::maskRefresh(std::int32_t mask) {
    doc_.updateAfterMaskCmd(mask != 0 ? 4 : 2);
}

bool SelectionSenders::cmdSelection() {
    CmdMngr &m = doc_.manager();
    SelectionBody b;
    b.u16(0, u16(m.activeLayer())).u16(2, u16(m.currentMask())).u8(4, 2);
    if (!sendSelection(0, b.data(), b.length()))
        return false;
    doc_.updateAfterSelectionCmd(m.currentMask(), 0);
    return true;
}

bool SelectionSenders::selectionOp(std::uint8_t code, std::int32_t mask) {
    mask = resolveMask(mask);
    SelectionBody b;
    b.u16(0, u16(doc_.manager().activeLayer())).u16(2, u16(mask)).u8(4, 2);
    if (!sendSelection(code, b.data(), b.length()))
        return false;
    doc_.updateAfterSelectionCmd(mask, code);
    return true;
}

bool SelectionSenders::cmdMaskTransfer(std::int32_t source, std::int32_t target,
                                       std::uint8_t mode) {
    if (source == target)
        return false;
    CmdMngr &m = doc_.manager();
    const std::uint8_t code = target < m.maskCount() ? 5 : 4;
    MaskOpBody b;
    b.u16(0, u16(m.activeLayer())).u16(2, u16(m.currentMask())).u8(4, mode);
    b.u16(6, u16(source)).u16(8, u16(target));
    if (!sendSelection(code, b.data(), b.length()))
        return false;
    maskRefresh(target);
    return true;
}

bool SelectionSenders::cmdDuplicateMask(std::int32_t source, std::int32_t target) {
    CmdMngr &m = doc_.manager();
    MaskOpBody b;
    b.u16(0, u16(m.activeLayer())).u16(2, u16(m.currentMask())).u8(4, 1);
    b.u16(6, u16(source)).u16(8, u16(target));
    if (!sendSelection(4, b.data(), b.length()))
        return false;
    maskRefresh(target);
    return true;
}

bool SelectionSenders::cmdMaskOrder(std::int32_t mask, std::int32_t place) {
    if (mask == place || mask <= 0 || place <= 0)
        return false;
    CmdMngr &m = doc_.manager();
    MaskOpBody b;
    b.u16(0, u16(m.activeLayer())).u16(2, u16(m.currentMask())).u8(4, 2);
    b.u16(6, u16(mask)).u16(8, u16(place));
    if (!sendSelection(6, b.data(), b.length()))
        return false;
    doc_.updateAfterMaskCmd(4);
    return true;
}

bool SelectionSenders::cmdOffsetSelection(std::int32_t mask, Point offset) {
    if (offset.x == 0 && offset.y == 0)
        return false;
    MaskOpBody b;
    b.u16(0, u16(doc_.manager().activeLayer())).u16(2, u16(mask)).u8(4, 2);
    b.i32(6, offset.x).i32(10, offset.y);
    if (!sendSelection(7, b.data(), b.length()))
        return false;
    maskRefresh(mask);
    return true;
}

bool SelectionSenders::cmdRenameMask(std::int32_t mask, const std::string &name) {
    PacketBody<22> b;
    b.u16(0, u16(mask));
    CmdParam p = param(kGroupSelection, 8, b.data(), b.length());
    p.name = name.c_str();
    if (!doc_.sendCommand(p, Stamp::Full))
        return false;
    maskRefresh(mask);
    return true;
}

bool SelectionSenders::cmdSelectFromLuminance(std::int32_t layer) {
    SelectionBody b;
    b.u16(0, u16(layer)).u16(2, 0).u8(4, 2);
    if (!sendSelection(9, b.data(), b.length()))
        return false;
    doc_.updateAfterSelectionCmd(0, 9);
    return true;
}

bool SelectionSenders::cmdSelectFromOpacity(std::int32_t layer, std::uint8_t mode) {
    SelectionBody b;
    b.u16(0, u16(layer)).u16(2, 0).u8(4, mode);
    if (!sendSelection(10, b.data(), b.length()))
        return false;
    doc_.updateAfterSelectionCmd(0, 10);
    return true;
}

bool SelectionSenders::cmdSelectFromTransparency(std::int32_t layer) {
    SelectionBody b;
    b.u16(0, u16(layer)).u16(2, 0).u8(4, 2).u8(5, 1);
    if (!sendSelection(13, b.data(), b.length()))
        return false;
    doc_.updateAfterSelectionCmd(0, 13);
    return true;
}

bool SelectionSenders::cmdGrowSelection(std::int32_t mask, std::int32_t amount, bool grow,
                                        std::int32_t secondAmount) {
    if (amount <= 0)
        return false;
    MaskOpBody b;
    b.u16(0, u16(doc_.manager().activeLayer())).u16(2, u16(mask)).u8(4, 2);
    b.u16(6, u16(secondAmount)).u16(8, u16(amount)).u8(10, grow ? 1 : 0);
    if (!sendSelection(11, b.data(), b.length()))
        return false;
    maskRefresh(mask);
    return true;
}

bool SelectionSenders::cmdSelectShape(std::int32_t layer, std::int32_t mask, std::uint8_t mode,
                                      std::uint8_t flag, Point first, Point second) {
    PacketBody<22> b;
    b.u16(0, u16(layer)).u16(2, u16(mask)).u8(4, mode).u8(5, flag);
    b.i32(6, first.x).i32(10, first.y).i32(14, second.x).i32(18, second.y);
    if (!sendSelection(17, b.data(), b.length()))
        return false;
    doc_.updateAfterSelectionCmd(mask, 17);
    return true;
}

bool SelectionSenders::cmdSelectArea(std::uint8_t code, std::int32_t layer, std::int32_t mask,
                                     std::uint8_t mode, Point point,
                                     const AreaToolSettings &settings) {
    if (code != 20 && code != 21)
        return false;
    PacketBody<26> b;
    b.u16(0, u16(layer)).u16(2, u16(mask)).u8(4, mode);
    b.u16(6, settings.lastOn ? 1 : 0).u16(8, settings.first).u8(10, settings.second);
    b.u16(12, settings.third).i32(14, point.x).i32(18, point.y);
    if (!sendSelection(code, b.data(), b.length()))
        return false;
    maskRefresh(mask);
    return true;
}

bool SelectionSenders::cmdClearMaskOutsidePaper(std::int32_t mask) {
    CmdMngr &m = doc_.manager();
    const std::optional<Box> image = m.maskImageRect(mask);
    if (!image)
        return false;
    const Box &rect = *image;
    const Size paper = m.paperSize();
    if (rect.x >= 0 && rect.y >= 0 && rect.x + rect.w <= paper.w && rect.y + rect.h <= paper.h)
        return false;
    SelectionBody b;
    b.u16(0, u16(m.activeLayer())).u16(2, u16(mask)).u8(4, 2);
    if (!sendSelection(12, b.data(), b.length()))
        return false;
    doc_.updateAfterSelectionCmd(mask, 12);
    return true;
}

bool SelectionSenders::cmdSelectionCommand(std::uint8_t code, const std::uint8_t *body,
                                           std::int32_t bodyLength, const std::uint8_t *extra,
                                           std::int32_t extraLength) {
    return doc_.sendCommand(param(kGroupSelection, code, body, bodyLength, extra, extraLength),
                            Stamp::Full);
}

bool SelectionSenders::editable(std::uint32_t flags) {
    const std::int32_t refusal = doc_.checkEditable(flags);
    if (refusal == 0)
        return true;
    doc_.showErrorCode(refusal);
    return false;
}

bool SelectionSenders::cmdFillCommand(std::uint8_t code, const std::uint8_t *body,
                                      std::int32_t bodyLength, const std::uint8_t *extra,
                                      std::int32_t extraLength) {
    if (!editable(code == 16 ? kEditLayer | kEditText : kEditLayer))
        return false;
    return doc_.sendCommand(param(kGroupFill, code, body, bodyLength, extra, extraLength),
                            Stamp::Full);
}

bool SelectionSenders::sendFill(std::uint8_t code, const std::uint8_t *body, std::int32_t length,
                                const std::uint8_t *extra, std::int32_t extraLength) {
    if (!cmdFillCommand(code, body, length, extra, extraLength))
        return false;
    doc_.updateAfterFillCmd(code);
    return true;
}

bool SelectionSenders::cmdFillPolygon(std::int32_t layer, std::int32_t mask,
                                      const std::vector<Point> &points, bool erase,
                                      const PolygonToolSettings &tool) {
    const std::uint8_t option = erase ? tool.eraseOption : tool.fillOption;
    std::uint16_t flags = option == 0 ? 0x4 : 0;
    if (erase)
        flags |= 0x20;
    PacketBody<26> b;
    b.u16(0, u16(layer)).u16(2, u16(mask)).u16(4, flags).u32(6, doc_.currentColor());
    b.u32(14, static_cast<std::uint32_t>((erase ? tool.erasePercent : tool.fillPercent) * 10));
    b.u32(22, static_cast<std::uint32_t>(points.size()));
    const std::vector<std::uint8_t> extra = PolygonPointsExtra{points}.encode();
    return sendFill(2, b.data(), b.length(), extra.data(), static_cast<std::int32_t>(extra.size()));
}

bool SelectionSenders::cmdFillArea(std::uint8_t code, std::int32_t layer, std::int32_t mask,
                                   Point point, const AreaToolSettings &settings,
                                   std::uint32_t opacity) {
    if (code != 4 && code != 8)
        return false;
    PacketBody<42> b;
    b.u16(0, u16(layer)).u16(2, u16(mask)).u32(6, doc_.currentColor()).u32(14, opacity);
    b.u16(22, settings.lastOn ? 1 : 0).u16(24, settings.first).u8(26, settings.second);
    b.u16(28, settings.third).i32(30, point.x).i32(34, point.y);
    return sendFill(code, b.data(), b.length(), nullptr, 0);
}

bool SelectionSenders::cmdFill(std::int32_t layer, std::int32_t mask, std::uint32_t color,
                               std::uint32_t opacity, std::uint16_t kind) {
    PacketBody<22> b;
    b.u16(0, u16(layer)).u16(2, u16(mask)).u16(4, kind).u32(6, color).u32(14, opacity);
    return sendFill(5, b.data(), b.length(), nullptr, 0);
}

bool SelectionSenders::cmdErase(std::int32_t layer, std::int32_t mask, std::uint32_t opacity,
                                std::uint16_t kind) {
    PacketBody<22> b;
    b.u16(0, u16(layer)).u16(2, u16(mask)).u16(4, kind).u32(6, doc_.secondColor());
    b.u32(14, opacity);
    return sendFill(6, b.data(), b.length(), nullptr, 0);
}

bool SelectionSenders::cmdGradientFill(std::int32_t layer, std::int32_t mask, Point start,
                                       Point end, std::uint32_t opacity,
                                       const CmdGradient &gradient, const CmdGradient &common) {
    LayerInfo info;
    resetLayerInfo(info, 0);
    if (!doc_.manager().layerInfo(layer, info))
        return false;
    const Box &r = info.rect;
    PacketBody<38> b;
    b.u16(0, u16(layer)).u16(2, u16(mask)).u32(6, doc_.currentColor()).u32(14, opacity);
    b.i32(22, r.x * 65536).i32(26, r.y * 65536);
    b.i32(30, (r.x + r.w) * 65536).i32(34, (r.y + r.h) * 65536);
    if (!doc_.liveContext().setGradient(gradient, common, start, end))
        return false;
    return sendFill(7, b.data(), b.length(), nullptr, 0);
}

std::array<std::uint8_t, FilterBody::kSize>
SelectionSenders::filterBody(std::int32_t layer, std::int32_t mask, std::optional<Box> rect,
                             std::uint32_t extraLength) {
    FilterBody body;
    body.layer = u16(layer);
    body.maskIndex = static_cast<std::int16_t>(mask);
    body.rect = rect.value_or(Box{});
    body.extraLength = extraLength;
    return body.encode();
}

std::int32_t SelectionSenders::filterParamsLength(std::uint8_t code) {
    switch (code) {
    case 0:
    case 2:
        return 12;
    case 1:
        return 8;
    case 3:
        return 24;
    case 7:
        return 20;
    case 10:
    case 14:
    case 15:
        return 4;
    case 4:
    case 5:
    case 6:
    case 8:
    case 9:
    case 12:
    case 13:
    case 16:
    case 17:
        return 0;
    default:
        return -1;
    }
}

bool SelectionSenders::cmdFilter(std::uint8_t code, const std::uint8_t *body,
                                 const std::uint8_t *params, std::int32_t paramsLength) {
    if (!editable(kEditLayer))
        return false;
    return doc_.sendCommand(param(kGroupFilter, code, body, kFilterBodySize, params, paramsLength),
                            Stamp::Full);
}

bool SelectionSenders::cmdFilterWithParams(std::uint8_t code, std::int32_t layer, std::int32_t mask,
                                           std::optional<Box> rect,
                                           const std::vector<std::uint8_t> &params) {
    const std::int32_t need = filterParamsLength(code);
    if (need <= 0 || code == 10 || code == 14 || code == 15 ||
        static_cast<std::int32_t>(params.size()) != need)
        return false;
    const auto body = filterBody(layer, mask, rect, static_cast<std::uint32_t>(need));
    if (!cmdFilter(code, body.data(), params.data(), need))
        return false;
    doc_.updateAfterFilterCmd(code);
    return true;
}

bool SelectionSenders::cmdFilterValue(std::uint8_t code, std::int32_t layer, std::int32_t mask,
                                      std::optional<Box> rect, std::int32_t value) {
    if (code != 10 && code != 14 && code != 15)
        return false;
    const std::vector<std::uint8_t> extra = FilterValuesExtra{{value}}.encode();
    const auto body = filterBody(layer, mask, rect, static_cast<std::uint32_t>(extra.size()));
    if (!cmdFilter(code, body.data(), extra.data(), static_cast<std::int32_t>(extra.size())))
        return false;
    doc_.updateAfterFilterCmd(code);
    return true;
}

bool SelectionSenders::cmdFilterSimple(std::uint8_t code, std::int32_t layer, std::int32_t mask,
                                       std::optional<Box> rect) {
    const auto body = filterBody(layer, mask, rect, 0);
    if (!cmdFilter(code, body.data(), nullptr, 0))
        return false;
    doc_.updateAfterFilterCmd(code);
    return true;
}

} // namespace morvane
