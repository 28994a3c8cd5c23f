#include "core/cmd/packetLength.h"

#include "core/base/byteFields.h"
#include "core/cmd/cmdGradient.h"
#include "core/cmd/cmdParam.h"
#include "core/cmd/definitionBodies.h"
#include "core/cmd/fillBodies.h"
#include "core/cmd/filterBodies.h"
#include "core/cmd/imageBody.h"
#include "core/cmd/layerBodies.h"
#include "core/cmd/layerCommands.h"
#include "core/cmd/layerLongBodies.h"
#include "core/cmd/layerTransformBody.h"
#include "core/cmd/packetPageBuffer.h"
#include "core/cmd/paperBodies.h"
#include "core/cmd/penBodies_p.h"
#include "core/cmd/polygonPointsExtra.h"
#include "core/cmd/selectionBodies.h"
#include "core/cmd/strokeBodies.h"
#include "core/cmd/textBodies.h"
#include "core/materials/materialItem.h"
#include "core/paper/layers/layerDesc.h"

#include <array>
#include <optional>
#include <span>

namespace morvane {

namespace {

// The longest fixed part of a body that a rule reads: the pattern definition's and the text
// image's.
constexpr std::size_t kLongestPeek = PatternBody::kSize;
static_assert(TextImageBody::kSize <= kLongestPeek);

// Reads all n bytes at position or nothing.
bool peek(const PacketPageBuffer &buf, std::uint64_t position, std::uint32_t n, std::uint8_t *out) {
    if (position > UINT32_MAX)
        return false;
    return buf.read(static_cast<std::uint32_t>(position), out, n) == n;
}

// How the extra data of a row is found.
enum class Extra : std::uint8_t {
    None,
    Point,        // one stroke point
    U16At,        // the u16 at `at`
    U32At,        // the u32 at `at`
    StopsAt,      // as many gradient stops as the u16 at `at`
    PointsAt,     // as many polygon points as the u32 at `at`
    Texture,      // tone parameters, an image object or nothing, by kind and flags
    Pattern,      // an image object or nothing
    PenShape,     // an image object or nothing
    Dib,          // body and extra by the image head's layout
    LayerTexture, // body and extra by the texture head's lengths
};

// The fixed length of a body; for the rules that read it, the part peeked first.
struct Rule {
    bool known = false;
    std::uint32_t body = 0;
    Extra extra = Extra::None;
    std::uint32_t at = 0;
};

constexpr Rule fixed(std::size_t body) {
    return {true, static_cast<std::uint32_t>(body), Extra::None, 0};
}
constexpr Rule field(std::size_t body, Extra extra, std::size_t at = 0) {
    return {true, static_cast<std::uint32_t>(body), extra, static_cast<std::uint32_t>(at)};
}

// The rule of a command body struct: its fixed length, then the point list whose count it
// states, the extra data whose length it states (in a field as wide as the struct's), or the
// name whose padded length the recording keeps in its name slot.
template <class Body> constexpr Rule ruleOf() {
    if constexpr (requires { Body::kPointCountAt; })
        return field(Body::kSize, Extra::PointsAt, Body::kPointCountAt);
    else if constexpr (requires { Body::kExtraLengthAt; })
        return field(Body::kSize, sizeof(Body::extraLength) == 2 ? Extra::U16At : Extra::U32At,
                     Body::kExtraLengthAt);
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
    case kDefinitionEmpty:
        return fixed(0);
    case kDefinitionPaperTone:
    case kDefinitionMatiereTone:
        return field(MaterialBody::kSize, Extra::Texture);
    case kDefinitionPatternShort:
        return field(MaterialBody::kSize, Extra::Pattern);
    case kDefinitionPattern:
        return field(PatternBody::kSize, Extra::Pattern);
    case kDefinitionText:
        return field(TextBody::kSize, Extra::U16At, TextBody::kByteLengthAt);
    case kDefinitionGradient:
        return field(GradientBody::kSize, Extra::StopsAt, GradientBody::kStopCountAt);
    case kDefinitionPenShape:
        return field(PenShapeBody::kSize, Extra::PenShape);
    default: {
        // The records without extra data: their bodies alone.
        CtxRec rec;
        if (!recordOfPacket(kGroupDefinition, code, rec))
            return {};
        return fixed(recordInfo(rec).size);
    }
    }
}

Rule environmentRule(std::uint8_t code) {
    CtxRec rec;
    if (!recordOfPacket(kGroupEnvironment, code, rec))
        return {};
    return fixed(recordInfo(rec).size);
}

Rule paperRule(std::uint8_t code) {
    // The load command's in-process body has the new paper's length.
    if (in(code, {kPaperNew, kPaperLoad}))
        return fixed(NewPaperBody::kSize);
    if (in(code, {kPaperFromBitmap, kPaperFromClip}))
        return field(DibPacketHead::kSize, Extra::Dib);
    if (in(code,
           {kPaperColour, kPaperResolution, kPaperCropAll, kPaperColourToLayer, kPaperReserved20,
            kPaperReserved21, kPaperLayerToSelection, kPaperSelectionToLayer}))
        return fixed(PaperColourBody::kSize);
    if (in(code, {kPaperCanvasSize, kPaperResample, kPaperTrim}))
        return fixed(PaperGeometryBody::kSize);
    if (code == kPaperVisibility)
        return ruleOf<VisibilityBody>();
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
        return fixed(LayerPairBody::kSize);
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
        return field(DibPacketHead::kSize, Extra::Dib);
    if (code == kLayerTexture)
        return field(LayerTextureBody::kHeadSize, Extra::LayerTexture);
    return {};
}

Rule ruleFor(std::uint8_t group, std::uint8_t code) {
    switch (group) {
    case kGroupDefinition:
        return definitionRule(code);
    case kGroupEnvironment:
        return environmentRule(code);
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
            return ruleOf<FilterBody>();
        return {};
    case kGroupStrokeBegin:
        // Code 0 begins a stroke, code 1 a seeded one; higher codes are bare headers.
        if (code == 0)
            return field(StrokeBeginBody::kSize, Extra::Point);
        if (code == 1)
            return field(StrokeBeginBody::kSeededSize, Extra::Point);
        return fixed(0);
    case kGroupStrokePoints:
    case kGroupStrokeEnd:
        // The code is the number of points.
        return fixed(std::size_t{code} * StrokePointExtra::kSize);
    case kGroupBleed:
        return field(StrokeBeginBody::kSize, Extra::Point);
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

// The extra data of a material definition: the tone's parameters, the image of an object the
// map does not hold yet, or nothing; false for a record of another kind.
bool materialExtra(const PacketPageBuffer &buf, const MaterialBody &m, std::int32_t mappedKind,
                   bool toneFollows, std::uint64_t imageAt, std::uint64_t &extra,
                   PacketSlot &slot) {
    if (m.isTone()) {
        extra = toneFollows ? ToneRec::kSize : 0;
        if (toneFollows)
            slot = PacketSlot::ToneRecord;
        return true;
    }
    if (!m.isMapped(mappedKind))
        return false;
    return !m.sendsImage() || objectLength(buf, imageAt, extra);
}

} // namespace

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
    std::array<std::uint8_t, kLongestPeek> b{};
    // Rules that read the body peek its fixed part first.
    const bool needsBody = rule.extra != Extra::None && rule.extra != Extra::Point;
    if (needsBody && (rule.body > b.size() || !peek(buf, position, rule.body, b.data())))
        return false;
    const std::span<const std::uint8_t> peeked(b.data(), rule.body);
    const std::uint64_t after = position + body;
    switch (rule.extra) {
    case Extra::None:
        break;
    case Extra::Point:
        extra = StrokePointExtra::kSize;
        break;
    case Extra::U16At:
        extra = getU16(&b[rule.at]);
        break;
    case Extra::U32At:
        extra = getU32(&b[rule.at]);
        break;
    case Extra::StopsAt:
        extra = CmdGradient::kStopSize * std::uint64_t{getU16(&b[rule.at])};
        break;
    case Extra::PointsAt:
        extra = PolygonPointsExtra::kPointSize * std::uint64_t{getU32(&b[rule.at])};
        break;
    // A body that does not decode is refused like one the recording does not hold.
    case Extra::Texture: {
        const std::optional<MaterialBody> m = MaterialBody::decode(peeked);
        if (!m ||
            !materialExtra(buf, *m, PatternParams::kTexture, true, after, extra, out.extraSlot))
            return false;
        break;
    }
    case Extra::Pattern: {
        const std::optional<MaterialBody> m =
            MaterialBody::decode(peeked.first(MaterialBody::kSize));
        if (!m ||
            !materialExtra(buf, *m, PatternParams::kPattern, false, after, extra, out.extraSlot))
            return false;
        break;
    }
    case Extra::PenShape: {
        const std::optional<PenShapeBody> shape = PenShapeBody::decode(peeked);
        if (!shape || (shape->sendsImage() && !objectLength(buf, after, extra)))
            return false;
        break;
    }
    case Extra::Dib: {
        const std::optional<DibPacketHead> head = DibPacketHead::decode(peeked);
        if (!head)
            return false;
        body = head->bodyLength();
        extra = head->bitsLength;
        break;
    }
    case Extra::LayerTexture: {
        const std::optional<LayerTextureBody::Lengths> lengths =
            LayerTextureBody::lengthsOf(peeked);
        if (!lengths)
            return false;
        body = lengths->body;
        extra = lengths->extra;
        break;
    }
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
