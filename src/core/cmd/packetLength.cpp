#include "core/cmd/packetLength.h"

#include "core/base/byteFields.h"
#include "core/cmd/cmdParam.h"
#include "core/cmd/fillBodies.h"
#include "core/cmd/filterBodies.h"
#include "core/cmd/layerBodies.h"
#include "core/cmd/layerCommands.h"
#include "core/cmd/layerLongBodies.h"
#include "core/cmd/layerTransformBody.h"
#include "core/cmd/packetPageBuffer.h"
#include "core/cmd/paperBodies.h"
#include "core/cmd/selectionBodies.h"
#include "core/paper/layers/layerDesc.h"

namespace morvane {

namespace {

constexpr std::uint32_t kDibHead = 44;
constexpr std::uint32_t kTone = 28;
constexpr std::uint32_t kPoint = 12;

// Reads all n bytes at position or nothing.
bool peek(const PacketPageBuffer &buf, std::uint64_t position, std::uint32_t n, std::uint8_t *out) {
    if (position > UINT32_MAX)
        return false;
    return buf.read(static_cast<std::uint32_t>(position), out, n) == n;
}

// How the extra data of a row is found.
enum class Extra : std::uint8_t {
    None,
    U16At,        // the u16 at `at`
    U32At,        // the u32 at `at`
    U16x32At,     // 32 times the u16 at `at` (gradient stops)
    U32x8At,      // 8 times the u32 at `at` (point lists)
    Texture,      // tone parameters, an image object or nothing, by kind and flags
    Pattern,      // an image object or nothing
    PenShape,     // an image object or nothing
    Dib,          // body and extra by the image head's layout
    LayerTexture, // body 32 + u16 at 20, extra u32 at 28
};

struct Rule {
    bool known = false;
    std::uint32_t body = 0;
    Extra extra = Extra::None;
    std::uint32_t at = 0;
};

constexpr Rule fixed(std::uint32_t body) {
    return {true, body, Extra::None, 0};
}
constexpr Rule field(std::uint32_t body, Extra extra, std::uint32_t at = 0) {
    return {true, body, extra, at};
}

// The rule of a command body struct: its fixed length, then the point list (8 bytes a point)
// whose count it states, the extra data whose length it states, or the name whose padded
// length the recording keeps in its name slot.
template <class Body> constexpr Rule ruleOf() {
    if constexpr (requires { Body::kPointCountAt; })
        return field(Body::kSize, Extra::U32x8At, Body::kPointCountAt);
    else if constexpr (requires { Body::kExtraLengthAt; })
        return field(Body::kSize, Extra::U32At, Body::kExtraLengthAt);
    else if constexpr (requires { Body::kNameSlotAt; })
        return field(Body::kSize, Extra::U32At, Body::kNameSlotAt);
    else
        return fixed(Body::kSize);
}

constexpr auto kRuleOfBody = [](auto type) { return ruleOf<typename decltype(type)::type>(); };

bool in(std::uint8_t code, std::initializer_list<int> codes) {
    for (int c : codes)
        if (c == code)
            return true;
    return false;
}

Rule definitionRule(std::uint8_t code) {
    switch (code) {
    case 0:
        return fixed(0);
    case 1:
        return fixed(16);
    case 2:
        return fixed(22);
    case 7:
        return fixed(18);
    case 8:
        return fixed(2);
    case 9:
    case 10:
        return field(26, Extra::Texture);
    case 11:
        return field(26, Extra::Pattern);
    case 12:
        return fixed(74);
    case 13:
        return field(6, Extra::U16At, 0);
    case 14:
        return field(74, Extra::Pattern);
    case 16:
        return fixed(14);
    case 17:
        return field(26, Extra::U16x32At, 24);
    case 20:
        return fixed(14);
    case 24:
        return fixed(18);
    case 25:
        return fixed(14);
    case 26:
        return field(14, Extra::PenShape);
    case 32:
        return fixed(14);
    case 33:
        return fixed(18);
    case 34:
        return fixed(14);
    case 40:
        return fixed(18);
    default:
        return {};
    }
}

Rule paperRule(std::uint8_t code) {
    if (in(code, {kPaperNew, kPaperLoad}))
        return fixed(kDibHead);
    if (in(code, {kPaperFromBitmap, kPaperFromClip}))
        return field(0, Extra::Dib);
    if (in(code,
           {kPaperColour, kPaperResolution, kPaperCropAll, kPaperColourToLayer, kPaperReserved20,
            kPaperReserved21, kPaperLayerToSelection, kPaperSelectionToLayer}))
        return fixed(PaperColourBody::kSize);
    if (in(code, {kPaperCanvasSize, kPaperResample, kPaperTrim}))
        return fixed(PaperGeometryBody::kSize);
    if (code == kPaperVisibility)
        return field(VisibilityBody::kSize, Extra::U16At, 8);
    if (code >= kPaperSessionBegin)
        return fixed(0);
    return {};
}

Rule layerRule(std::uint8_t code) {
    if (code == kLayerNew)
        return field(LayerDesc::kSize, Extra::U32At, kNewLayerNameSlotAt);
    if (in(code, {kLayerDelete, kLayerMove, kLayerDuplicate, kLayerMergeDown, kLayerCropToPaper,
                  kLayerMergeClipGroup, kLayerMergeAll, kLayerCutMasked, kLayerSplitByMask,
                  kLayerNewFromMask, kLayerRebuildPlanes, kLayerDropPlanes, kLayerInvertPlane,
                  kLayerReleaseFolder, kLayerDeleteFolder, kLayerDuplicateFolder, kLayerMergeFolder,
                  kLayerRemoveTexture, kLayerBakeTexture}))
        return fixed(4);
    if (in(code, {kLayerOffset,
                  kLayerOffsetWithMask,
                  kLayerMaskIntoPlane,
                  kLayerResample,
                  kLayerRotate,
                  kLayerOffsetSelectedPart,
                  kLayerSplitOrCopyByMask,
                  kLayerRefill,
                  kLayerSetColour,
                  kLayerFillPlane,
                  kLayerMerge,
                  kLayerConvert,
                  kLayerColourFromMask,
                  kLayerQuarterTurn,
                  kLayerReserved39,
                  kLayerMoveToLevel,
                  kLayerMoveFolder,
                  kLayerFolderLevel,
                  kLayerOffsetFolder,
                  kLayerOffsetFolderPart}))
        return fixed(kLayerLongBodySize);
    if (code == kLayerAttributes)
        return ruleOf<LayerAttributesBody>();
    if (in(code, {kLayerMatrix, kLayerMatrixMask, kLayerFolderMatrix, kLayerFolderMatrixMask}))
        return fixed(LayerTransformBody::kMatrixSize);
    if (in(code, {kLayerCorners, kLayerCornersMask, kLayerFolderCorners, kLayerFolderCornersMask}))
        return fixed(LayerTransformBody::kCornerSize);
    if (code == kLayerFromImage)
        return field(0, Extra::Dib);
    if (code == kLayerTexture)
        return field(32, Extra::LayerTexture);
    return {};
}

Rule ruleFor(std::uint8_t group, std::uint8_t code) {
    switch (group) {
    case kGroupDefinition:
        return definitionRule(code);
    case kGroupEnvironment:
        if (code == 0)
            return fixed(16);
        if (code == 1)
            return fixed(12);
        if (code == 6)
            return fixed(8);
        return {};
    case kGroupPaper:
        return paperRule(code);
    case kGroupLayer:
        return layerRule(code);
    case kGroupSelection:
        return withSelectionBody<Rule>(code, kRuleOfBody);
    case kGroupFill:
        return withFillBody<Rule>(code, kRuleOfBody);
    case kGroupFilter:
        if (isFilterCode(code))
            return field(46, Extra::U32At, 42);
        return {};
    case kGroupStrokeBegin:
        if (code == 0)
            return {true, 10, Extra::None, kPoint};
        if (code == 1)
            return {true, 18, Extra::None, kPoint};
        return fixed(0);
    case kGroupStrokePoints:
    case kGroupStrokeEnd:
        return fixed(std::uint32_t{code} * kPoint);
    case kGroupBleed:
        return {true, 10, Extra::None, kPoint};
    default:
        return {};
    }
}

// The image object right behind the body: its header must pass the checks.
bool objectLength(const PacketPageBuffer &buf, std::uint64_t at, std::uint64_t &extra) {
    std::uint8_t head[ImageObjectHeader::kSize];
    if (!peek(buf, at, sizeof head, head))
        return false;
    const ImageObjectHeader h = ImageObjectHeader::parse(head);
    if (!h.plausible())
        return false;
    extra = ImageObjectHeader::kSize + std::uint64_t{h.storedSize};
    return true;
}

bool dibLengths(const PacketPageBuffer &buf, std::uint64_t position, std::uint64_t &body,
                std::uint64_t &extra) {
    std::uint8_t h[kDibHead];
    if (!peek(buf, position, kDibHead, h))
        return false;
    switch (h[18]) {
    case 1:
        body = kDibHead + std::uint64_t{getU32(h + 20)} + 4 * std::uint64_t{getU32(h + 24)};
        extra = getU32(h + 28);
        return true;
    case 2:
        body = kDibHead + std::uint64_t{getU32(h + 20)} + 4 * std::uint64_t{getU32(h + 24)} +
               getU16(h + 34) + std::uint64_t{getU32(h + 36)};
        extra = getU32(h + 28);
        return true;
    case 3:
        body = kDibHead + std::uint64_t{getU16(h + 20)} + 4 * std::uint64_t{getU16(h + 22)} +
               getU16(h + 32) + getU16(h + 34) + std::uint64_t{getU32(h + 36)} + getU32(h + 40);
        extra = getU32(h + 24);
        return true;
    default:
        return false;
    }
}

} // namespace

ImageObjectHeader ImageObjectHeader::parse(const std::uint8_t *b) {
    ImageObjectHeader h;
    h.kind = b[0];
    h.bitsPerPixel = b[1];
    h.width = getI32(b + 8);
    h.height = getI32(b + 12);
    h.rowBytes = getU32(b + 24);
    h.storedSize = getU32(b + 28);
    h.rawSize = getU32(b + 32);
    h.packedSize = getU32(b + 36);
    return h;
}

void ImageObjectHeader::write(std::uint8_t *b) const {
    for (std::uint32_t i = 0; i < kSize; ++i)
        b[i] = 0;
    b[0] = kind;
    b[1] = bitsPerPixel;
    putI32(b + 8, width);
    putI32(b + 12, height);
    putU32(b + 24, rowBytes);
    putU32(b + 28, storedSize);
    putU32(b + 32, rawSize);
    putU32(b + 36, packedSize);
}

bool ImageObjectHeader::plausible() const {
    if (width <= 0 || height <= 0 || (width > kMaxSide && height > kMaxSide))
        return false;
    if (rawSize < std::uint64_t{std::uint32_t(height)} * rowBytes)
        return false;
    if (kind == 0 && storedSize < rawSize)
        return false;
    if (kind > 1)
        return false;
    return packedSize <= storedSize;
}

bool measurePacket(const PacketPageBuffer &buf, std::uint8_t group, std::uint8_t code,
                   std::uint32_t position, PacketExtent &out) {
    out = PacketExtent{};
    out.group = group;
    out.code = code;
    const Rule rule = ruleFor(group, code);
    if (!rule.known)
        return false;
    std::uint64_t body = rule.body;
    std::uint64_t extra = 0;
    std::uint8_t b[74];
    // Rules that read the body peek its fixed part first.
    const bool needsBody = rule.extra != Extra::None && rule.extra != Extra::Dib;
    if (needsBody && !peek(buf, position, rule.body, b))
        return false;
    switch (rule.extra) {
    case Extra::None:
        // Stroke begin and bleed packets carry one point after the body.
        extra = rule.at;
        break;
    case Extra::U16At:
        extra = getU16(b + rule.at);
        break;
    case Extra::U32At:
        extra = getU32(b + rule.at);
        break;
    case Extra::U16x32At:
        extra = 32 * std::uint64_t{getU16(b + rule.at)};
        break;
    case Extra::U32x8At:
        extra = 8 * std::uint64_t{getU32(b + rule.at)};
        break;
    case Extra::Texture:
        if (b[0] == 2 && !(b[1] & 0x10)) {
            extra = kTone;
            out.extraSlot = PacketSlot::ToneRecord;
        } else if (b[0] == 1 && (b[1] & 0x10)) {
            if (!(b[1] & 0x20) && !objectLength(buf, position + body, extra))
                return false;
        } else {
            return false;
        }
        break;
    case Extra::Pattern:
        if (b[0] == 2 && !(b[1] & 0x10)) {
            extra = 0;
        } else if (b[0] == 3 && (b[1] & 0x10)) {
            if (!(b[1] & 0x20) && !objectLength(buf, position + body, extra))
                return false;
        } else {
            return false;
        }
        break;
    case Extra::PenShape:
        if (b[0] == 1 && (b[1] & 0x01) && !(b[1] & 0x02) &&
            !objectLength(buf, position + body, extra))
            return false;
        break;
    case Extra::Dib:
        if (!dibLengths(buf, position, body, extra))
            return false;
        break;
    case Extra::LayerTexture:
        body = 32 + std::uint64_t{getU16(b + 20)};
        extra = getU32(b + 28);
        break;
    }
    // Nothing that the recording does not hold is ever asked for.
    if (body + extra > buf.bytesFrom(position) && body + extra != 0)
        return false;
    out.bodyLength = static_cast<std::uint32_t>(body);
    out.extraLength = static_cast<std::uint32_t>(extra);
    if (group == kGroupDefinition && body != 0)
        out.bodySlot = PacketSlot::ContextRecord;
    return true;
}

std::int64_t packetLength(const PacketPageBuffer &buf, std::uint8_t group, std::uint8_t code,
                          std::uint32_t position) {
    PacketExtent e;
    if (!measurePacket(buf, group, code, position, e))
        return -1;
    return std::int64_t{e.bodyLength} + e.extraLength;
}

} // namespace morvane
