/*
 * Packs layer edits into command bodies and sends them through the DocSender. The usual path is a
 * typed body, encoded to bytes, wrapped by layerParam in the layer group and passed to
 * sendCommand, whose result is returned. Several senders first query the layer through the manager
 * and refuse when the edit does not apply, so false can mean that nothing was sent. Layer indices
 * are narrowed to 16 bits on the way. The parameter block holds plain pointers, so bodies, names
 * and pixels must stay alive until sendCommand returns.
 */
#include "gui/doc/layerSenders.h"

#include "core/base/bmp.h"
#include "core/cmd/imageBody.h"
#include "core/cmd/layerBodies.h"
#include "core/cmd/layerLongBodies.h"
#include "core/cmd/layerTransformBody.h"
#include "core/cmd/paperIF.h"
#include "core/paper/layers/layerInfo.h"
#include "gui/doc/docSender.h"

#include <algorithm>
#include <array>
#include <bit>

namespace morvane {

namespace {

CmdParam layerParam(std::uint8_t code, const std::uint8_t *body, std::int32_t length) {
    CmdParam p;
    p.group = kGroupLayer;
    p.code = code;
    p.body = body;
    p.bodyLength = length;
    return p;
}

// The span is not copied. Passing a temporary from encode() works only when the send happens in
// the same full expression.
CmdParam layerParam(std::uint8_t code, std::span<const std::uint8_t> body) {
    return layerParam(code, body.data(), static_cast<std::int32_t>(body.size()));
}

// Narrows without a range check: -1 becomes 65535 and 65536 becomes 0, so callers must pass valid
// indices.
std::uint16_t u16(std::int32_t v) {
    return static_cast<std::uint16_t>(v);
}

} // namespace

// Works out where a new layer really goes when desc.index names the layer it is added to. A place
// past the end, or a layer that cannot be read, leaves the description as it came.
LayerDesc LayerSenders::fixNewLayerPlace(LayerDesc desc) {
    PaperIF &m = doc_.manager();
    if (std::int32_t{desc.index} > m.layerCount() - 1)
        return desc;
    LayerInfo info;
    resetLayerInfo(info, LayerInfo::kClipGroup | LayerInfo::kFolder);
    if (!m.layerInfo(desc.index, info))
        return desc;
    const bool keepDepth = (desc.flags & kKeepDepth) != 0;
    // A closed folder is stepped over, or the new layer would vanish among hidden members: a
    // folder at 4 with 3 members gives index 7 and the folder's own depth.
    if (info.isFolder && info.collapsed) {
        desc.index = u16(desc.index + info.folderChildCount);
        if (!keepDepth)
            desc.depth = u16(info.attrs.depth);
    } else if (!keepDepth) {
        const bool newIsFolder = (desc.flags & LayerDesc::kFolder) != 0;
        // On an open folder a plain layer goes inside, one level deeper, while a new folder stays
        // at the same depth. On a plain layer the depth is simply taken over.
        desc.depth = u16(info.attrs.depth + (info.isFolder && !newIsFolder ? 1 : 0));
    }
    // Next to a clipped layer, or on one that carries clipped layers, the new layer joins the clip
    // group; unclipped, it would cut the group in two.
    if (info.attrs.clipping || info.clippedCount > 0)
        desc.flags |= LayerDesc::kClipping;
    return desc;
}

// Takes desc by value because the place is corrected first. The copy also owns the name that
// p.name points to, and so has to live until the command is sent.
bool LayerSenders::cmdNewLayer(LayerDesc desc) {
    desc = fixNewLayerPlace(desc);
    std::array<std::uint8_t, LayerDesc::kSize> body{};
    desc.write(body.data());
    CmdParam p = layerParam(kLayerNew, body);
    // An empty name is sent as no name at all, unlike in cmdSetLayerAttr.
    p.name = desc.name.empty() ? nullptr : desc.name.c_str();
    return doc_.sendCommand(p, Stamp::Full);
}

// The pixels are not part of the body: p.extra points straight at the image's bits, so the image
// must stay unchanged during the call. Unlike the other senders here it uses Stamp::None.
bool LayerSenders::sendImage(const DibPacketBuf &packet, BMP &image) {
    constexpr std::uint8_t kFromImage = 16;
    // An image the body cannot describe leaves the packet empty.
    if (packet.bodyLength() == 0)
        return false;
    CmdParam p = layerParam(kFromImage, packet.body(), packet.bodyLength());
    p.extra = image.getBits();
    p.extraLength = static_cast<std::int32_t>(packet.pixelByteCount());
    return doc_.sendCommand(p, Stamp::None);
}

// Differs from cmdNewLayerFromClip in the packet kind, 2 instead of 3, and in leaving both channel
// attributes empty.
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

// Lists the codes whose body is just a pair of 16-bit values. A new command of that form must be
// added here, or cmdLayerIndexOp will refuse it.
bool LayerSenders::isIndexOpCode(std::uint8_t code) {
    static constexpr std::uint8_t kCodes[] = {
        kLayerDelete,      kLayerMove,           kLayerDuplicate,     kLayerMergeDown,
        kLayerCropToPaper, kLayerMergeClipGroup, kLayerMergeAll,      kLayerCutMasked,
        kLayerSplitByMask, kLayerNewFromMask,    kLayerRebuildPlanes, kLayerDropPlanes,
        kLayerInvertPlane, kLayerReleaseFolder,  kLayerDeleteFolder,  kLayerDuplicateFolder,
        kLayerMergeFolder, kLayerRemoveTexture,  kLayerBakeTexture};
    return std::find(std::begin(kCodes), std::end(kCodes), code) != std::end(kCodes);
}

// Refusing other codes keeps a pair body from going out under a code that expects another layout.
// What b means depends on the code: the destination for a move or a duplicate, 0 where it is not
// needed.
bool LayerSenders::cmdLayerIndexOp(std::uint8_t code, std::int32_t a, std::int32_t b) {
    if (!isIndexOpCode(code))
        return false;
    const auto body = LayerPairBody{u16(a), u16(b)}.encode();
    return doc_.sendCommand(layerParam(code, body), Stamp::Full);
}

// Sends the full set of attributes, not a difference. Fill info from the manager first and then
// change the one field, as setLayerClipping and shiftLayerLevel do, or the other attributes are
// overwritten.
bool LayerSenders::cmdSetLayerAttr(std::int32_t layer, const LayerInfo &info) {
    LayerAttributesBody body;
    body.layer = u16(layer);
    info.toAttrBody(body.attrs);
    // Needs a name of its own: layerParam keeps only a pointer, and a temporary would be gone
    // before the send further down.
    const auto bytes = body.encode();
    CmdParam p = layerParam(kLayerAttributes, bytes);
    // The name always travels with the attributes; an empty one is sent as such.
    p.name = info.name.c_str();
    return doc_.sendCommand(p, Stamp::Full);
}

bool LayerSenders::setLayerClipping(std::int32_t layer, bool value) {
    LayerInfo info;
    resetLayerInfo(info, 0);
    if (!doc_.manager().layerInfo(layer, info))
        return false;
    // A layer already in the wanted state counts as success and no command is sent. The comparison
    // with 0 lets any nonzero attribute count as clipped.
    if ((info.attrs.clipping != 0) == value)
        return true;
    info.attrs.clipping = value ? 1 : 0;
    return cmdSetLayerAttr(layer, info);
}

bool LayerSenders::sendLong(std::uint8_t code, std::span<const std::uint8_t> body) {
    return doc_.sendCommand(layerParam(code, body), Stamp::Full);
}

// The offset senders share one body; kNone fills the mask slot when the whole layer or folder is
// moved.
bool LayerSenders::cmdOffsetLayer(std::int32_t layer, Point offset, std::uint8_t flag) {
    return sendLong(kLayerOffset,
                    LayerOffsetBody{u16(layer), kNone, offset, {1, flag, 0}}.encode());
}

bool LayerSenders::cmdOffsetLayerSel(std::int32_t layer, std::int32_t mask, Point offset,
                                     std::uint8_t flag) {
    return sendLong(kLayerOffsetWithMask,
                    LayerOffsetBody{u16(layer), u16(mask), offset, {1, flag, 0}}.encode());
}

bool LayerSenders::cmdOffsetFolder(std::int32_t folder, Point offset) {
    return sendLong(kLayerOffsetFolder, LayerOffsetBody{u16(folder), kNone, offset, {}}.encode());
}

bool LayerSenders::cmdMoveSelectedPart(std::int32_t layer, std::int32_t mask, Point offset,
                                       std::uint8_t first, std::uint8_t second) {
    // Alt is read at the moment of sending and turns the third option off; callers cannot set it
    // through the arguments.
    const std::uint8_t third = doc_.altDown() ? 0 : 1;
    return sendLong(
        kLayerOffsetSelectedPart,
        LayerOffsetBody{u16(layer), u16(mask), offset, {first, second, third}}.encode());
}

bool LayerSenders::cmdMoveSelectedPartFolder(std::int32_t folder, std::int32_t mask, Point offset,
                                             std::uint8_t first, std::uint8_t second) {
    const std::uint8_t third = doc_.altDown() ? 0 : 1;
    return sendLong(
        kLayerOffsetFolderPart,
        LayerOffsetBody{u16(folder), u16(mask), offset, {first, second, third}}.encode());
}

// Sets index and depth in one command, so that entering or leaving a folder is a single step. The
// member slot is 0 for a plain layer.
bool LayerSenders::cmdMoveLayer(std::int32_t layer, std::int32_t position, std::int32_t depth) {
    return sendLong(kLayerMoveToLevel,
                    LayerPlaceBody{u16(layer), u16(position), u16(depth), 0}.encode());
}

// The argument order differs from the body's: members comes second here but last in
// LayerPlaceBody. All are integers, so the compiler would not notice a swap.
bool LayerSenders::cmdMoveFolder(std::int32_t folder, std::int32_t members, std::int32_t position,
                                 std::int32_t depth) {
    return sendLong(kLayerMoveFolder,
                    LayerPlaceBody{u16(folder), u16(position), u16(depth), u16(members)}.encode());
}

// Changes only the depth of the folder and its members; kNone in the position slot stands for no
// move.
bool LayerSenders::cmdMoveLayerLevel(std::int32_t folder, std::int32_t members,
                                     std::int32_t depth) {
    return sendLong(kLayerFolderLevel,
                    LayerPlaceBody{u16(folder), kNone, u16(depth), u16(members)}.encode());
}

// The paper size goes along with the wanted size.
bool LayerSenders::cmdScaleLayer(std::int32_t layer, Size size) {
    const Size paper = doc_.manager().paperSize();
    return sendLong(kLayerResample, LayerResampleBody{u16(layer), kNone, size, paper}.encode());
}

// The angle comes in tenths of a degree, so 450 means 45 degrees. The float's bit pattern is
// carried in the integer value slot and has to be read back as a float, not converted.
bool LayerSenders::cmdRotateLayer(std::int32_t layer, std::int32_t tenths) {
    const float degrees = static_cast<float>(tenths) * 0.1f;
    return sendLong(
        kLayerRotate,
        LayerValueBody{u16(layer), kNone, std::bit_cast<std::uint32_t>(degrees)}.encode());
}

bool LayerSenders::cmdRotateLayer90(std::int32_t layer, std::uint8_t turn) {
    return sendLong(kLayerQuarterTurn, LayerKindBody{u16(layer), kNone, turn, 0, 0}.encode());
}

// Cuts the top byte off the colour, whereas cmdSetSingleColor sends the colour as given.
bool LayerSenders::cmdClearLayer(std::int32_t layer, std::uint32_t color) {
    return sendLong(kLayerRefill, LayerValueBody{u16(layer), kNone, color & 0xFFFFFF}.encode());
}

bool LayerSenders::cmdSetSingleColor(std::int32_t layer, std::uint32_t color) {
    return sendLong(kLayerSetColour, LayerValueBody{u16(layer), kNone, color}.encode());
}

bool LayerSenders::cmdSetLayerAlphaAll(std::int32_t layer, std::uint32_t alpha) {
    return sendLong(kLayerFillPlane, LayerValueBody{u16(layer), kNone, alpha}.encode());
}

// The menu passes 1 to copy into the lower layer and 2 to move into it.
bool LayerSenders::cmdMergeDown(std::int32_t layer, std::int32_t target, std::uint8_t kind) {
    return sendLong(kLayerMerge, LayerKindBody{u16(layer), u16(target), kind, 0, 0}.encode());
}

// A layer already of the wanted kind gives a beep and false instead of an empty command. One that
// cannot be read counts as type 0 in this test.
bool LayerSenders::cmdConvertLayerKind(std::int32_t layer, std::uint8_t kind, std::uint32_t color,
                                       std::uint8_t source) {
    LayerInfo info;
    resetLayerInfo(info, 0);
    const std::int32_t present = doc_.manager().layerInfo(layer, info) ? info.type : 0;
    if (present == kind) {
        doc_.beep();
        return false;
    }
    return sendLong(kLayerConvert, LayerKindBody{u16(layer), kNone, kind, source, color}.encode());
}

// Blend mode and opacity travel in the slots that cmdConvertLayerKind uses for kind and source;
// the command code decides how they are read. An empty mask is refused with a warning that an
// empty selection cannot become a single-colour layer.
bool LayerSenders::cmdSingleColorFromSelection(std::int32_t layer, std::int32_t mask,
                                               std::uint8_t blendMode, std::uint8_t opacity,
                                               std::uint32_t color) {
    if (!doc_.manager().maskHasPixels(mask, nullptr)) {
        doc_.warn("空の選択範囲は単色レイヤに変換できません!\n");
        return false;
    }
    return sendLong(kLayerColourFromMask,
                    LayerKindBody{u16(layer), u16(mask), blendMode, opacity, color}.encode());
}

// One sender for eight codes: matrix or corners, layer or folder, whole or masked. The code alone
// decides which arguments count, so args.mask is ignored for a whole transform and only one of
// corners and matrix is copied.
bool LayerSenders::transform(std::uint8_t code, const LayerTransformArgs &args) {
    const bool warp = code == kLayerCorners || code == kLayerCornersMask ||
                      code == kLayerFolderCorners || code == kLayerFolderCornersMask;
    const bool selected = code == kLayerMatrixMask || code == kLayerCornersMask ||
                          code == kLayerFolderMatrixMask || code == kLayerFolderCornersMask;
    LayerTransformBody body;
    body.layer = u16(args.layer);
    body.mask = selected ? u16(args.mask) : kNone;
    body.margin = args.margin;
    body.interpolation = args.interpolation;
    body.rect = args.rect;
    body.points = args.params;
    if (warp)
        body.corners = args.corners;
    else
        body.matrix = args.matrix;
    // The second option is 1 only for a masked code sent without Alt, the same key rule as in
    // cmdMoveSelectedPart.
    body.options = {args.flag, static_cast<std::uint8_t>(selected && !doc_.altDown() ? 1 : 0)};
    return doc_.sendCommand(layerParam(code, body.encode()), Stamp::Full);
}

// Sends a body encoded by the caller, without checking that it fits the code. Both buffers must
// stay valid during the call.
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
    // Touching the border counts as inside, as in the menu's rule: a layer of exactly the paper's
    // size sends nothing and gives false.
    if (r.x >= 0 && r.y >= 0 && r.x + r.w <= paper.w && r.y + r.h <= paper.h)
        return false;
    return cmdLayerIndexOp(kLayerCropToPaper, layer, 0);
}

// The request flag is needed for hasExtraPlanes to be filled in. The code must also be one that
// isIndexOpCode accepts.
bool LayerSenders::borderOp(std::uint8_t code, std::int32_t layer) {
    LayerInfo info;
    resetLayerInfo(info, LayerInfo::kExtraPlanes);
    if (!doc_.manager().layerInfo(layer, info) || !info.hasExtraPlanes)
        return false;
    return cmdLayerIndexOp(code, layer, 0);
}

bool LayerSenders::cmdSelectionToLayerAlpha(std::int32_t layer, std::uint32_t mode) {
    return sendLong(kLayerMaskIntoPlane, LayerValueBody{u16(layer), 0, mode}.encode());
}

bool LayerSenders::cmdSelectionToLayer(std::int32_t layer, std::int32_t mask, bool cut) {
    // Cutting splits the part off the layer; either way the new layer grows over the paper
    // and the selection.
    const std::uint8_t split = cut ? 1 : 0;
    const std::uint8_t grow = 1;
    return sendLong(kLayerSplitOrCopyByMask,
                    LayerKindBody{u16(layer), u16(mask), split, grow, 0}.encode());
}

// Changes the depth but not the index, so the caller must make sure that the new depth fits the
// neighbours, as moveLayerUp and moveLayerDown do by comparing rows. Going below 0 is refused;
// there is no upper limit here.
bool LayerSenders::shiftLayerLevel(std::int32_t layer, std::int32_t delta) {
    LayerInfo info;
    resetLayerInfo(info, 0);
    if (!doc_.manager().layerInfo(layer, info) || info.attrs.depth + delta < 0)
        return false;
    info.attrs.depth += delta;
    return cmdSetLayerAttr(layer, info);
}

// Sets the active layer directly on the manager instead of sending a command, and returns the
// index really used. With 5 layers, 9 becomes 4 and -3 becomes 0; an empty stack gives 0.
std::int32_t LayerSenders::setActiveLayer(std::int32_t index) {
    PaperIF &m = doc_.manager();
    const std::int32_t count = m.layerCount();
    const std::int32_t active = count <= 0 || index < 0 ? 0 : std::min(index, count - 1);
    m.setActiveLayer(active);
    doc_.refreshToolWindow(2);
    // The layer is already switched at this point. If the filter cannot follow, a warning is shown
    // and the new layer stays active.
    if (!doc_.retargetFilter(active))
        doc_.warn("フィルタでのアクティブレイヤ変更に失敗しました！\n");
    return active;
}

} // namespace morvane
