/*
 * Turns selection, mask, fill and filter requests into command records and sends them through
 * doc_. Each request is encoded into a fixed body, with variable data such as polygon points or
 * filter values carried separately as extra bytes; param() joins the two for sendCommand(). Fill
 * and filter commands first pass editable(), which shows the refusal to the user, while selection
 * commands go out without that check. Requests that would change nothing, or whose code or
 * parameters do not fit, return false before anything is sent.
 */
#include "gui/doc/selectionSenders.h"

#include "core/cmd/cmdContext.h"
#include "core/cmd/fillBodies.h"
#include "core/cmd/filterBodies.h"
#include "core/cmd/paperIF.h"
#include "core/cmd/polygonPointsExtra.h"
#include "core/cmd/selectionBodies.h"
#include "core/paper/layers/layerInfo.h"
#include "core/paper/masks/maskList.h"
#include "gui/doc/docSender.h"

namespace morvane {

namespace {

constexpr std::uint32_t kFilterBodySize = FilterBody::kSize;
// The parameters of a filter that takes one value: that value, one i32.
constexpr std::int32_t kOneFilterValue = 4;

// Keeps the low 16 bits only: 65537 turns into 1 and -1 into 65535, so callers must pass indexes
// and amounts that fit.
std::uint16_t u16(std::int32_t v) {
    return static_cast<std::uint16_t>(v);
}

// The head of a selection body; the flag byte is the shapes' no-antialiasing switch.
SelectionParams head(std::int32_t layer, std::int32_t mask, std::uint8_t mode,
                     std::uint8_t flag = 0) {
    return {u16(layer), u16(mask), mode, flag};
}

// The head of a fill body.
FillParams fillHead(std::int32_t layer, std::int32_t mask, std::uint16_t flags,
                    std::uint32_t colour, std::uint32_t opacity) {
    FillParams head;
    head.layerIndex = u16(layer);
    head.maskIndex = u16(mask);
    head.flags = flags;
    head.colour = colour;
    head.opacity = opacity;
    return head;
}

// Stores pointers and copies nothing, so the body and extra arrays must stay alive until
// sendCommand() returns; the callers keep them in locals for that. A length of zero forces the
// pointer to null, so an empty part never carries a stray address.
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
    // Replaces the placeholder for the selection with the mask that is current when the command is
    // sent; any other index passes through unchanged.
    return mask == kSelectionMask ? doc_.manager().currentMask() : mask;
}

bool SelectionSenders::sendSelection(std::uint8_t code, std::span<const std::uint8_t> body) {
    return doc_.sendCommand(
        param(kGroupSelection, code, body.data(), static_cast<std::int32_t>(body.size())),
        Stamp::Full);
}

bool SelectionSenders::cmdSelection() {
    PaperIF &m = doc_.manager();
    const auto b = SelectionBody{head(m.activeLayer(), m.currentMask(), kMaskReplace)}.encode();
    return sendSelection(kSelectAll, b);
}

// Shared form of the commands that need just a code and a mask. The mask is resolved before
// encoding, so the body holds a real index and not the placeholder.
bool SelectionSenders::selectionOp(std::uint8_t code, std::int32_t mask) {
    mask = resolveMask(mask);
    const auto b = SelectionBody{head(doc_.manager().activeLayer(), mask, kMaskReplace)}.encode();
    return sendSelection(code, b);
}

bool SelectionSenders::cmdMaskTransfer(std::int32_t source, std::int32_t target,
                                       std::uint8_t mode) {
    // A mask moved onto itself would change nothing, so no command is sent.
    if (source == target)
        return false;
    PaperIF &m = doc_.manager();
    // The target decides the code: with a count of 3, target 2 exists and takes kMaskOnto, while
    // target 3 takes kMaskToNew. The mode is not adjusted to match, so a caller aiming past the
    // end must pass the new-mask mode itself.
    const std::uint8_t code = target < m.maskCount() ? kMaskOnto : kMaskToNew;
    const auto b =
        MaskPairBody{head(m.activeLayer(), m.currentMask(), mode), u16(source), u16(target)}
            .encode();
    return sendSelection(code, b);
}

// Kept apart from cmdMaskTransfer() because the target here is a place for the copy, not a mask to
// combine with. Duplicating mask 2 of a count of 4 asks for place 3, which exists;
// cmdMaskTransfer() would take that as kMaskOnto and write into mask 3.
bool SelectionSenders::cmdDuplicateMask(std::int32_t source, std::int32_t target) {
    PaperIF &m = doc_.manager();
    const auto b =
        MaskPairBody{head(m.activeLayer(), m.currentMask(), kMaskNew), u16(source), u16(target)}
            .encode();
    return sendSelection(kMaskToNew, b);
}

bool SelectionSenders::cmdMaskOrder(std::int32_t mask, std::int32_t place) {
    // Index 0 is the selection, which can neither be moved nor have its place taken, so only
    // indexes from 1 up are accepted.
    if (mask == place || mask <= 0 || place <= 0)
        return false;
    PaperIF &m = doc_.manager();
    const auto b =
        MaskPairBody{head(m.activeLayer(), m.currentMask(), kMaskReplace), u16(mask), u16(place)}
            .encode();
    return sendSelection(kMaskMove, b);
}

bool SelectionSenders::cmdOffsetSelection(std::int32_t mask, Point offset) {
    // A drag that ends where it began sends nothing. Unlike selectionOp(), this takes the mask as
    // it is, without resolving the placeholder.
    if (offset.x == 0 && offset.y == 0)
        return false;
    const auto b =
        SelectionOffsetBody{head(doc_.manager().activeLayer(), mask, kMaskReplace), offset}
            .encode();
    return sendSelection(kSelectOffset, b);
}

bool SelectionSenders::cmdRenameMask(std::int32_t mask, const std::string &name) {
    const auto b = MaskRenameBody{u16(mask)}.encode();
    CmdParam p = param(kGroupSelection, kMaskRename, b.data(), static_cast<std::int32_t>(b.size()));
    // The name travels outside the body, which is why sendSelection() cannot be used here. Only
    // its pointer is stored, so name must live until the command has been sent.
    p.name = name.c_str();
    return doc_.sendCommand(p, Stamp::Full);
}

bool SelectionSenders::cmdSelectFromLuminance(std::int32_t layer) {
    // The mask in the head is fixed at 0, so the result is aimed at the selection and not at the
    // current mask.
    const auto b = SelectionBody{head(layer, 0, kMaskReplace)}.encode();
    return sendSelection(kSelectFromLuminance, b);
}

bool SelectionSenders::cmdSelectFromOpacity(std::int32_t layer, std::uint8_t mode) {
    const auto b = SelectionBody{head(layer, 0, mode)}.encode();
    return sendSelection(kSelectFromOpacity, b);
}

bool SelectionSenders::cmdSelectFromTransparency(std::int32_t layer) {
    // The same body as for luminance and opacity, but with the flag byte set to 1 where those two
    // leave it 0.
    const auto b = SelectionBody{head(layer, 0, kMaskReplace, 1)}.encode();
    return sendSelection(kSelectFromTransparency, b);
}

bool SelectionSenders::cmdGrowSelection(std::int32_t mask, std::int32_t amount, bool grow,
                                        std::int32_t secondAmount) {
    // Zero and negative amounts stop here; a negative one would otherwise become a large number in
    // u16().
    if (amount <= 0)
        return false;
    const auto b =
        MaskPairBody{head(doc_.manager().activeLayer(), mask, kMaskReplace), u16(secondAmount),
                     u16(amount), static_cast<std::uint8_t>(grow ? 1 : 0)}
            .encode();
    return sendSelection(kSelectGrow, b);
}

bool SelectionSenders::cmdSelectShape(std::int32_t layer, std::int32_t mask, std::uint8_t mode,
                                      std::uint8_t flag, Point first, Point second) {
    const auto b = SelectionShapeBody{head(layer, mask, mode, flag), first, second}.encode();
    return sendSelection(kSelectEllipse, b);
}

bool SelectionSenders::cmdSelectArea(std::uint8_t code, std::int32_t layer, std::int32_t mask,
                                     std::uint8_t mode, Point point,
                                     const AreaToolSettings &settings) {
    // Only these two codes use the seed body; any other code would send bytes laid out for a
    // different command.
    if (code != kSelectSeed && code != kSelectColourRange)
        return false;
    const auto b =
        SelectionSeedBody{
            head(layer, mask, mode), static_cast<std::uint16_t>(settings.lastOn ? 1 : 0),
            settings.first,          settings.second,
            settings.third,          point}
            .encode();
    return sendSelection(code, b);
}

bool SelectionSenders::cmdClearMaskOutsidePaper(std::int32_t mask) {
    PaperIF &m = doc_.manager();
    // Reads the bounds first, so a mask with no image, or one lying wholly on the paper, sends no
    // command. On a 100 by 100 paper, bounds from 0 to 100 are refused and bounds from 0 to 101
    // are sent.
    const std::optional<Box> image = m.maskImageRect(mask);
    if (!image)
        return false;
    const Box &rect = *image;
    const Size paper = m.paperSize();
    if (rect.x >= 0 && rect.y >= 0 && rect.x + rect.w <= paper.w && rect.y + rect.h <= paper.h)
        return false;
    const auto b = SelectionBody{head(m.activeLayer(), mask, kMaskReplace)}.encode();
    return sendSelection(kSelectCropToPaper, b);
}

// Open entry for callers that encode their own body. The code and the lengths are passed on
// unchecked, so they must already match.
bool SelectionSenders::cmdSelectionCommand(std::uint8_t code, const std::uint8_t *body,
                                           std::int32_t bodyLength, const std::uint8_t *extra,
                                           std::int32_t extraLength) {
    return doc_.sendCommand(param(kGroupSelection, code, body, bodyLength, extra, extraLength),
                            Stamp::Full);
}

// Asks the document whether the active target may be changed and shows the reason if not, so a
// caller that gets false should just stop and not report it again.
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
    // Text fills add kText to the flags, so the text case is stated to the check instead of being
    // judged like a plain drawing command.
    if (!editable(code == kFillText ? EditFlag::kDraws | EditFlag::kText : EditFlag::kDraws))
        return false;
    return doc_.sendCommand(param(kGroupFill, code, body, bodyLength, extra, extraLength),
                            Stamp::Full);
}

// Fills built in this class go through cmdFillCommand() and so get the editable check without
// repeating it.
bool SelectionSenders::sendFill(std::uint8_t code, std::span<const std::uint8_t> body,
                                const std::uint8_t *extra, std::int32_t extraLength) {
    return cmdFillCommand(code, body.data(), static_cast<std::int32_t>(body.size()), extra,
                          extraLength);
}

bool SelectionSenders::cmdFillPolygon(std::int32_t layer, std::int32_t mask,
                                      const std::vector<Point> &points, bool erase,
                                      const PolygonToolSettings &tool) {
    // Erasing and filling keep separate options and percentages in the tool settings. Option 0
    // sets the coverage flag for either one, and erasing adds its own flag on top.
    const std::uint8_t option = erase ? tool.eraseOption : tool.fillOption;
    std::uint16_t flags = option == 0 ? FillParams::kCoverageTimesAlpha : 0;
    if (erase)
        flags |= FillParams::kShapeErase;
    // Opacity is sent in tenths of a percent: 50 becomes 500 and 100 becomes 1000.
    const auto opacity =
        static_cast<std::uint32_t>((erase ? tool.erasePercent : tool.fillPercent) * 10);
    // The body holds only the number of points and the extra bytes hold the coordinates, so both
    // must be made from the same vector.
    const auto b = FillPolygonBody{fillHead(layer, mask, flags, doc_.currentColor(), opacity),
                                   static_cast<std::uint32_t>(points.size())}
                       .encode();
    const std::vector<std::uint8_t> extra = PolygonPointsExtra{points}.encode();
    return sendFill(kFillPolygon, b, extra.data(), static_cast<std::int32_t>(extra.size()));
}

bool SelectionSenders::cmdFillArea(std::uint8_t code, std::int32_t layer, std::int32_t mask,
                                   Point point, const AreaToolSettings &settings,
                                   std::uint32_t opacity) {
    if (code != kFillSeed && code != kFillColourRange)
        return false;
    // Same area settings as in cmdSelectArea(), under a fill head. The flags are 0 and the colour
    // is the one current at the moment of sending.
    const auto b = FillSeedBody{fillHead(layer, mask, 0, doc_.currentColor(), opacity),
                                static_cast<std::uint16_t>(settings.lastOn ? 1 : 0),
                                settings.first,
                                settings.second,
                                settings.third,
                                point}
                       .encode();
    return sendFill(code, b, nullptr, 0);
}

bool SelectionSenders::cmdFill(std::int32_t layer, std::int32_t mask, std::uint32_t color,
                               std::uint32_t opacity, std::uint16_t kind) {
    const auto b = FillBody{fillHead(layer, mask, kind, color, opacity)}.encode();
    return sendFill(kFillSelection, b, nullptr, 0);
}

bool SelectionSenders::cmdErase(std::int32_t layer, std::int32_t mask, std::uint32_t opacity,
                                std::uint16_t kind) {
    // Takes the document's second colour, where cmdFill() uses the colour its caller passes.
    const auto b = FillBody{fillHead(layer, mask, kind, doc_.secondColor(), opacity)}.encode();
    return sendFill(kEraseSelection, b, nullptr, 0);
}

bool SelectionSenders::cmdGradientFill(std::int32_t layer, std::int32_t mask, Point start,
                                       Point end, std::uint32_t opacity,
                                       const CmdGradient &gradient, const CmdGradient &common) {
    LayerInfo info;
    resetLayerInfo(info, 0);
    // The layer's rectangle is needed for the body, so an index without a layer ends the command
    // before the gradient is touched.
    if (!doc_.manager().layerInfo(layer, info))
        return false;
    const Box &r = info.rect;
    // The corners are fixed point with 16 fraction bits: x 10 is stored as 655360. The second
    // corner is the position plus the size, so a layer at 10 that is 20 wide ends at 30, stored as
    // 1966080.
    const auto b = FillShapeBody{fillHead(layer, mask, 0, doc_.currentColor(), opacity),
                                 {r.x * 65536, r.y * 65536},
                                 {(r.x + r.w) * 65536, (r.y + r.h) * 65536}}
                       .encode();
    // The gradient and its start and end points are not part of the body; they go into the live
    // context. This must come before sendFill(), so that the command finds them when it runs.
    if (!doc_.liveContext().setGradient(gradient, common, start, end))
        return false;
    return sendFill(kFillGradient, b, nullptr, 0);
}

std::array<std::uint8_t, FilterBody::kSize>
SelectionSenders::filterBody(std::int32_t layer, std::int32_t mask, std::optional<Box> rect,
                             std::uint32_t extraLength) {
    FilterBody body;
    body.layer = u16(layer);
    // Stored signed, unlike the mask in the selection and fill heads, so a mask of -1 stays -1
    // here and does not turn into 65535.
    body.maskIndex = static_cast<std::int16_t>(mask);
    body.rect = rect.value_or(Box{});
    // Has to equal the number of extra bytes sent with the body, so each caller derives both from
    // the same length.
    body.extraLength = extraLength;
    return body.encode();
}

bool SelectionSenders::cmdFilter(std::uint8_t code, const std::uint8_t *body,
                                 const std::uint8_t *params, std::int32_t paramsLength) {
    if (!editable(EditFlag::kDraws))
        return false;
    // The body length is fixed and not taken from the caller, so body must point to at least
    // kFilterBodySize bytes, as the result of filterBody() does.
    return doc_.sendCommand(param(kGroupFilter, code, body, kFilterBodySize, params, paramsLength),
                            Stamp::Full);
}

bool SelectionSenders::cmdFilterWithParams(std::uint8_t code, std::int32_t layer, std::int32_t mask,
                                           std::optional<Box> rect,
                                           const std::vector<std::uint8_t> &params) {
    const std::int32_t need = filterParamsLength(code);
    // The block must be exactly as long as the code requires. Filters with no value or a single
    // four-byte value are turned away here, as cmdFilterSimple() and cmdFilterValue() build those;
    // a code that needs 12 bytes is refused with 8.
    if (need <= kOneFilterValue || static_cast<std::int32_t>(params.size()) != need)
        return false;
    const auto body = filterBody(layer, mask, rect, static_cast<std::uint32_t>(need));
    return cmdFilter(code, body.data(), params.data(), need);
}

bool SelectionSenders::cmdFilterValue(std::uint8_t code, std::int32_t layer, std::int32_t mask,
                                      std::optional<Box> rect, std::int32_t value) {
    // Only codes that take exactly one value are accepted, which guards against sending four bytes
    // to a filter that expects more or none.
    if (filterParamsLength(code) != kOneFilterValue)
        return false;
    const std::vector<std::uint8_t> extra = FilterValuesExtra{{value}}.encode();
    const auto body = filterBody(layer, mask, rect, static_cast<std::uint32_t>(extra.size()));
    return cmdFilter(code, body.data(), extra.data(), static_cast<std::int32_t>(extra.size()));
}

bool SelectionSenders::cmdFilterSimple(std::uint8_t code, std::int32_t layer, std::int32_t mask,
                                       std::optional<Box> rect) {
    // Without parameters the length in the body is 0 and the extra pointer null, which keeps the
    // two in agreement.
    const auto body = filterBody(layer, mask, rect, 0);
    return cmdFilter(code, body.data(), nullptr, 0);
}

} // namespace morvane
