#include "gui/doc/layerSenders.h"

#include "core/base/bmp.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/imageBody.h"
#include "core/cmd/layerBodies.h"
#include "core/paper/layers/layerInfo.h"
#include "core/paper/masks/mask.h"
#include "gui/doc/docSender.h"
#include "gui/doc/packetBody.h"

#include <algorithm>

namespace morvane {

namespace {

using LayerOpBody = PacketBody<20>;

constexpr std::uint32_t kAttrBodySize = 42;
constexpr std::uint32_t kTransformBodySize = 122;
constexpr std::uint32_t kWarpBodySize = 138;

CmdParam layerParam(std::uint8_t code, const std::uint8_t *body, std::int32_t length) {
    CmdParam p;
    p.group = kGroupLayer;
    p.code = code;
    p.body = body;
    p.bodyLength = length;
    return p;
}

std::uint16_t u16(std::int32_t v) {
    return static_cast<std::uint16_t>(v);
}

LayerOpBody opBody(std::int32_t layer, std::int32_t second) {
    LayerOpBody b;
    b.u16(0, u16(layer)).u16(2, u16(second));
    return b;
}

} // namespace

bool LayerSenders::redrawWanted() {
    const std::uint32_t *flags = doc_.manager().updateFlags();
    return !flags || (*flags & 1) == 0;
}

LayerDesc LayerSenders::fixNewLayerPlace(LayerDesc desc) {
    CmdMngr &m = doc_.manager();
    if (std::int32_t{desc.index} > m.layerCount() - 1)
        return desc;
    LayerInfo info;
    resetLayerInfo(info, LayerInfo::kClipGroup | LayerInfo::kFolder);
    if (!m.layerInfo(desc.index, info))
        return desc;
    const bool keepDepth = (desc.flags & kKeepDepth) != 0;
    if (info.isFolder && info.collapsed) {
        desc.index = u16(desc.index + info.folderChildCount);
        if (!keepDepth)
            desc.depth = u16(info.attrs.depth);
    } else if (!keepDepth) {
        const bool newIsFolder = (desc.flags & LayerDesc::kFolder) != 0;
        desc.depth = u16(info.attrs.depth + (info.isFolder && !newIsFolder ? 1 : 0));
    }
    if (info.attrs.clipping || info.clippedCount > 0)
        desc.flags |= LayerDesc::kClipping;
    return desc;
}

bool LayerSenders::cmdNewLayer(LayerDesc desc) {
    desc = fixNewLayerPlace(desc);
    PacketBody<LayerDesc::kSize> body;
    desc.write(body.data());
    CmdParam p = layerParam(0, body.data(), body.length());
    p.name = desc.name.empty() ? nullptr : desc.name.c_str();
    if (!doc_.sendCommand(p, Stamp::Full))
        return false;
    doc_.updateLayerViews(redrawWanted());
    return true;
}

bool LayerSenders::sendImage(const DibPacketBuf &packet, BMP &image) {
    constexpr std::uint8_t kFromImage = 16;
    // An image the body cannot describe leaves the packet empty.
    if (packet.bodyLength() == 0)
        return false;
    CmdParam p = layerParam(kFromImage, packet.body(), packet.bodyLength());
    p.extra = image.getBits();
    p.extraLength = static_cast<std::int32_t>(packet.pixelByteCount());
    if (!doc_.sendCommand(p, Stamp::None))
        return false;
    doc_.updateAfterCmd(kFromImage);
    return true;
}

bool LayerSenders::cmdNewLayerFromBmp(std::int32_t target, BMP &image,
                                      const std::vector<std::uint8_t> &paperAttr,
                                      const std::vector<std::uint8_t> &layerAttr) {
    DibPacketBuf packet;
    packet.setBitmap(image, 2, u16(target), {paperAttr, layerAttr, {}, {}});
    return sendImage(packet, image);
}

bool LayerSenders::cmdNewLayerFromClip(std::int32_t target, BMP &image,
                                       const std::vector<std::uint8_t> &paperAttr,
                                       const std::vector<std::uint8_t> &layerAttr,
                                       const std::vector<std::uint8_t> &channel0,
                                       const std::vector<std::uint8_t> &channel1) {
    DibPacketBuf packet;
    packet.setBitmap(image, 3, u16(target), {paperAttr, layerAttr, channel0, channel1});
    return sendImage(packet, image);
}

bool LayerSenders::isIndexOpCode(std::uint8_t code) {
    static constexpr std::uint8_t kCodes[] = {1,  2,  3,  6,  7,  9,  10, 17, 18, 19,
                                              24, 25, 29, 44, 45, 48, 49, 65, 66};
    return std::find(std::begin(kCodes), std::end(kCodes), code) != std::end(kCodes);
}

bool LayerSenders::cmdLayerIndexOp(std::uint8_t code, std::int32_t a, std::int32_t b) {
    if (!isIndexOpCode(code))
        return false;
    const auto body = LayerPairBody{u16(a), u16(b)}.encode();
    if (!doc_.sendCommand(layerParam(code, body.data(), static_cast<std::int32_t>(body.size())),
                          Stamp::Full))
        return false;
    doc_.updateAfterCmd(code);
    return true;
}

bool LayerSenders::cmdSetLayerAttr(std::int32_t layer, const LayerInfo &info) {
    PacketBody<kAttrBodySize> body;
    body.u16(0, u16(layer));
    LayerAttrBody attrs;
    info.toAttrBody(attrs);
    attrs.write(body.data());
    CmdParam p = layerParam(8, body.data(), body.length());
    // The name always travels with the attributes; an empty one is sent as such.
    p.name = info.name.c_str();
    if (!doc_.sendCommand(p, Stamp::Full))
        return false;
    doc_.updateLayerViews(redrawWanted());
    return true;
}

bool LayerSenders::setLayerClipping(std::int32_t layer, bool value) {
    LayerInfo info;
    resetLayerInfo(info, 0);
    if (!doc_.manager().layerInfo(layer, info))
        return false;
    if ((info.attrs.clipping != 0) == value)
        return true;
    info.attrs.clipping = value ? 1 : 0;
    return cmdSetLayerAttr(layer, info);
}

bool LayerSenders::sendLong(std::uint8_t code, const std::uint8_t *body) {
    if (!doc_.sendCommand(layerParam(code, body, LayerOpBody::length()), Stamp::Full))
        return false;
    doc_.updateAfterCmd(code);
    return true;
}

bool LayerSenders::cmdOffsetLayer(std::int32_t layer, Point offset, std::uint8_t flag) {
    LayerOpBody b = opBody(layer, kNone);
    b.i32(4, offset.x).i32(8, offset.y).u8(12, 1).u8(13, flag);
    return sendLong(4, b.data());
}

bool LayerSenders::cmdOffsetLayerSel(std::int32_t layer, std::int32_t mask, Point offset,
                                     std::uint8_t flag) {
    LayerOpBody b = opBody(layer, mask);
    b.i32(4, offset.x).i32(8, offset.y).u8(12, 1).u8(13, flag);
    return sendLong(5, b.data());
}

bool LayerSenders::cmdOffsetFolder(std::int32_t folder, Point offset) {
    LayerOpBody b = opBody(folder, kNone);
    b.i32(4, offset.x).i32(8, offset.y);
    return sendLong(46, b.data());
}

bool LayerSenders::cmdMoveSelectedPart(std::int32_t layer, std::int32_t mask, Point offset,
                                       std::uint8_t first, std::uint8_t second) {
    LayerOpBody b = opBody(layer, mask);
    b.i32(4, offset.x).i32(8, offset.y).u8(12, first).u8(13, second);
    b.u8(14, doc_.altDown() ? 0 : 1);
    return sendLong(20, b.data());
}

bool LayerSenders::cmdMoveSelectedPartFolder(std::int32_t folder, std::int32_t mask, Point offset,
                                             std::uint8_t first, std::uint8_t second) {
    LayerOpBody b = opBody(folder, mask);
    b.i32(4, offset.x).i32(8, offset.y).u8(12, first).u8(13, second);
    b.u8(14, doc_.altDown() ? 0 : 1);
    return sendLong(47, b.data());
}

bool LayerSenders::cmdMoveLayer(std::int32_t layer, std::int32_t position, std::int32_t depth) {
    LayerOpBody b = opBody(layer, position);
    b.u16(4, u16(depth));
    return sendLong(40, b.data());
}

bool LayerSenders::cmdMoveFolder(std::int32_t folder, std::int32_t members, std::int32_t position,
                                 std::int32_t depth) {
    LayerOpBody b = opBody(folder, position);
    b.u16(4, u16(depth)).u16(6, u16(members));
    return sendLong(41, b.data());
}

bool LayerSenders::cmdMoveLayerLevel(std::int32_t folder, std::int32_t members,
                                     std::int32_t depth) {
    LayerOpBody b = opBody(folder, kNone);
    b.u16(4, u16(depth)).u16(6, u16(members));
    return sendLong(42, b.data());
}

bool LayerSenders::cmdScaleLayer(std::int32_t layer, Size size) {
    const Size paper = doc_.manager().paperSize();
    LayerOpBody b = opBody(layer, kNone);
    b.i32(4, size.w).i32(8, size.h).i32(12, paper.w).i32(16, paper.h);
    return sendLong(12, b.data());
}

bool LayerSenders::cmdRotateLayer(std::int32_t layer, std::int32_t tenths) {
    LayerOpBody b = opBody(layer, kNone);
    b.f32(4, static_cast<float>(tenths) * 0.1f);
    return sendLong(13, b.data());
}

bool LayerSenders::cmdRotateLayer90(std::int32_t layer, std::uint8_t turn) {
    LayerOpBody b = opBody(layer, kNone);
    b.u8(4, turn);
    return sendLong(35, b.data());
}

bool LayerSenders::cmdClearLayer(std::int32_t layer, std::uint32_t color) {
    LayerOpBody b = opBody(layer, kNone);
    b.u32(4, color & 0xFFFFFF);
    return sendLong(26, b.data());
}

bool LayerSenders::cmdSetSingleColor(std::int32_t layer, std::uint32_t color) {
    LayerOpBody b = opBody(layer, kNone);
    b.u32(4, color);
    return sendLong(27, b.data());
}

bool LayerSenders::cmdSetLayerAlphaAll(std::int32_t layer, std::uint32_t alpha) {
    LayerOpBody b = opBody(layer, kNone);
    b.u32(4, alpha);
    return sendLong(28, b.data());
}

bool LayerSenders::cmdMergeDown(std::int32_t layer, std::int32_t target, std::uint8_t kind) {
    LayerOpBody b = opBody(layer, target);
    b.u8(4, kind);
    return sendLong(32, b.data());
}

bool LayerSenders::cmdConvertLayerKind(std::int32_t layer, std::uint8_t kind, std::uint32_t color,
                                       std::uint8_t source) {
    LayerInfo info;
    resetLayerInfo(info, 0);
    const std::int32_t present = doc_.manager().layerInfo(layer, info) ? info.type : 0;
    if (present == kind) {
        doc_.beep();
        return false;
    }
    LayerOpBody b = opBody(layer, kNone);
    b.u8(4, kind).u8(5, source).u32(8, color);
    return sendLong(33, b.data());
}

bool LayerSenders::cmdSingleColorFromSelection(std::int32_t layer, std::int32_t mask,
                                               std::uint8_t blendMode, std::uint8_t opacity,
                                               std::uint32_t color) {
    const Mask *m = doc_.manager().paper().masks().at(mask);
    Box bounds;
    if (!m || !m->contentBounds(bounds)) {
        doc_.warn("空の選択範囲は単色レイヤに変換できません!\n");
        return false;
    }
    LayerOpBody b = opBody(layer, mask);
    b.u8(4, blendMode).u8(5, opacity).u32(8, color);
    return sendLong(34, b.data());
}

bool LayerSenders::transform(std::uint8_t code, const LayerTransformArgs &args) {
    const bool warp = code == 15 || code == 22 || code == 53 || code == 55;
    const bool selected = code == 21 || code == 22 || code == 54 || code == 55;
    PacketBody<kWarpBodySize> body;
    body.u16(0, u16(args.layer)).u16(2, selected ? u16(args.mask) : kNone).u16(4, args.margin);
    body.u32(6, args.source);
    body.i32(10, args.rect.x).i32(14, args.rect.y).i32(18, args.rect.w).i32(22, args.rect.h);
    for (std::size_t i = 0; i < args.params.size(); ++i)
        body.i32(26 + 8 * i, args.params[i].x).i32(30 + 8 * i, args.params[i].y);
    if (warp) {
        for (std::size_t i = 0; i < args.corners.size(); ++i)
            body.f64(58 + 8 * i, args.corners[i]);
    } else {
        for (std::size_t i = 0; i < args.matrix.size(); ++i)
            body.f64(58 + 8 * i, args.matrix[i]);
    }
    const std::size_t flags = warp ? 122 : 106;
    body.u8(flags, args.flag).u8(flags + 1, selected && !doc_.altDown() ? 1 : 0);
    const std::int32_t length = warp ? kWarpBodySize : kTransformBodySize;
    if (!doc_.sendCommand(layerParam(code, body.data(), length), Stamp::Full))
        return false;
    doc_.updateLayerViews(redrawWanted());
    return true;
}

bool LayerSenders::cmdLayerCommand(std::uint8_t code, const std::uint8_t *body,
                                   std::int32_t bodyLength, const std::uint8_t *extra,
                                   std::int32_t extraLength) {
    CmdParam p = layerParam(code, body, bodyLength);
    p.extra = extra;
    p.extraLength = extraLength;
    return doc_.sendCommand(p, Stamp::Full);
}

bool LayerSenders::cmdClearLayerOutsidePaper(std::int32_t layer) {
    LayerInfo info;
    resetLayerInfo(info, 0);
    if (!doc_.manager().layerInfo(layer, info))
        return false;
    const Size paper = doc_.manager().paperSize();
    const Box &r = info.rect;
    if (r.x >= 0 && r.y >= 0 && r.x + r.w <= paper.w && r.y + r.h <= paper.h)
        return false;
    return cmdLayerIndexOp(7, layer, 0);
}

bool LayerSenders::borderOp(std::uint8_t code, std::int32_t layer) {
    LayerInfo info;
    resetLayerInfo(info, LayerInfo::kExtraPlanes);
    if (!doc_.manager().layerInfo(layer, info) || !info.hasExtraPlanes)
        return false;
    return cmdLayerIndexOp(code, layer, 0);
}

bool LayerSenders::cmdSelectionToLayerAlpha(std::int32_t layer, std::uint32_t mode) {
    LayerOpBody b = opBody(layer, 0);
    b.u32(4, mode);
    return sendLong(11, b.data());
}

bool LayerSenders::cmdSelectionToLayer(std::int32_t layer, std::int32_t mask, bool cut) {
    LayerOpBody b = opBody(layer, mask);
    b.u8(4, cut ? 1 : 0).u8(5, 1);
    return sendLong(23, b.data());
}

bool LayerSenders::shiftLayerLevel(std::int32_t layer, std::int32_t delta) {
    LayerInfo info;
    resetLayerInfo(info, 0);
    if (!doc_.manager().layerInfo(layer, info) || info.attrs.depth + delta < 0)
        return false;
    info.attrs.depth += delta;
    return cmdSetLayerAttr(layer, info);
}

std::int32_t LayerSenders::setActiveLayer(std::int32_t index) {
    CmdMngr &m = doc_.manager();
    const std::int32_t count = m.layerCount();
    const std::int32_t active = count <= 0 || index < 0 ? 0 : std::min(index, count - 1);
    m.paper().setCurrentLayer(active, false);
    doc_.refreshToolWindow(2);
    if (!doc_.retargetFilter(active))
        doc_.warn("フィルタでのアクティブレイヤ変更に失敗しました！\n");
    return active;
}

} // namespace morvane
