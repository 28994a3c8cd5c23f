/*
 * Moves layer attributes between LayerInfo, the layer description and the attribute command's
 * body, and compares two sets of them. An incoming body passes through LayerAttrBody::read and
 * then fromAttrBody; an outgoing one through toAttrBody and then write. init, fromDesc and
 * fromAttrBody finish with resetLayerInfo, so they leave no requests and empty query results,
 * while fromAttributes leaves both as they were.
 */
#include "core/paper/layers/layerInfo.h"

#include "core/base/byteFields.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerDesc.h"

namespace morvane {

bool LayerAttrBody::read(const std::uint8_t *data, std::size_t size) {
    // A short body is refused before any field changes. On success name still holds its old text,
    // so the caller has to set it separately.
    if (data == nullptr || size < kSize) {
        return false;
    }
    blendMode = data[6];
    opacity = data[7];
    depth = getU16(data + 8);
    flags = getU32(data + 10);
    colorProtect = data[14];
    borderValue = data[15];
    return true;
}

void LayerAttrBody::write(std::uint8_t *data) const {
    // Bytes 16 and 17 are not written either, so the caller must have prepared the whole buffer
    // beforehand.
    data[6] = blendMode;
    data[7] = opacity;
    putU16(data + 8, depth);
    putU32(data + 10, flags);
    data[14] = colorProtect;
    data[15] = borderValue;
}

std::int32_t resetLayerInfo(LayerInfo &info, std::int32_t request) {
    // A negative request keeps the bits already set, which clears old results without losing what
    // was asked for.
    if (request >= 0) {
        info.request = request;
    }
    info.clippedCount = 0;
    // Row 0 is a valid index, so "none" has to be -1 here and in folderIndex.
    info.clipBaseIndex = -1;
    info.clipBaseVisible = 0;
    info.folderChildCount = 0;
    info.folderIndex = -1;
    info.folderVisible = 0;
    info.hasExtraPlanes = 0;
    info.memory = 0;
    return -1;
}

void LayerInfo::init(std::int32_t blendMode, std::uint8_t opacity, std::uint8_t alphaProtect) {
    *this = LayerInfo{};
    attrs.init(blendMode, opacity, alphaProtect);
    resetLayerInfo(*this, 0);
}

void LayerInfo::fromAttributes(const LayerAttrs &attributes) {
    attrs = attributes;
    name.clear();
    rect = {};
    thumbPlacement = {};
    thumbnail = nullptr;
}

void LayerInfo::fromDesc(const LayerDesc &desc) {
    attrs.blendMode = desc.blendMode;
    attrs.opacity = desc.opacity;
    attrs.depth = desc.depth;
    attrs.visible = (desc.flags & LayerDesc::kVisible) != 0 ? 1 : 0;
    attrs.alphaProtect = (desc.flags & LayerDesc::kAlphaProtect) != 0 ? 1 : 0;
    attrs.clipping = (desc.flags & LayerDesc::kClipping) != 0 ? 1 : 0;
    // The description carries neither of these two values, so they get the defaults of a new
    // layer. Its rect and color are not taken over here.
    attrs.colorProtect = 0;
    attrs.borderValue = 128;
    name = desc.name;
    hasTexture = 0;
    isFolder = (desc.flags & LayerDesc::kFolder) != 0 ? 1 : 0;
    collapsed = (desc.flags & LayerDesc::kCollapsed) != 0 ? 1 : 0;
    resetLayerInfo(*this, 0);
}

void LayerInfo::fromAttrBody(const LayerAttrBody &body) {
    attrs.blendMode = body.blendMode;
    attrs.opacity = body.opacity;
    attrs.depth = body.depth;
    attrs.visible = (body.flags & LayerAttrBody::kVisible) != 0 ? 1 : 0;
    attrs.alphaProtect = (body.flags & LayerAttrBody::kAlphaProtect) != 0 ? 1 : 0;
    attrs.clipping = (body.flags & LayerAttrBody::kClipping) != 0 ? 1 : 0;
    attrs.colorProtect = body.colorProtect;
    // The byte counts only when its flag is set: with flags 0x1 and a byte of 200 the result is
    // 128, with flags 0x101 it is 200.
    attrs.borderValue = (body.flags & LayerAttrBody::kHasBorderValue) != 0 ? body.borderValue : 128;
    name = body.name;
    resetLayerInfo(*this, 0);
}

void LayerInfo::toAttrBody(LayerAttrBody &body) const {
    // The body's fields are narrower than the attributes, so the blend mode must fit in 8 bits and
    // the depth in 16; a depth of 65536 would be stored as 0.
    body.blendMode = static_cast<std::uint8_t>(attrs.blendMode);
    body.opacity = attrs.opacity;
    body.depth = static_cast<std::uint16_t>(attrs.depth);
    const std::uint32_t own =
        LayerAttrBody::kVisible | LayerAttrBody::kAlphaProtect | LayerAttrBody::kClipping;
    // Only the three attribute bits are replaced. Old flags 0x2003 on a layer that is just visible
    // become 0x2000, then 0x2001, and 0x2101 with the border bit.
    std::uint32_t flags = body.flags & ~own;
    flags |= attrs.visible != 0 ? LayerAttrBody::kVisible : 0;
    flags |= attrs.alphaProtect != 0 ? LayerAttrBody::kAlphaProtect : 0;
    flags |= attrs.clipping != 0 ? LayerAttrBody::kClipping : 0;
    body.flags = flags | LayerAttrBody::kHasBorderValue;
    body.colorProtect = attrs.colorProtect;
    body.borderValue = attrs.borderValue;
    body.name = name;
}

// A single-colour layer reports alpha even when its alpha is protected, and a folder has nothing
// to paint. Other layers give 15 unprotected, or 8 with colour protected.
std::int32_t LayerInfo::writableChannels() const {
    if (type == kLayerTypeSingleColor) {
        return kAlphaChannel;
    }
    if (type == kLayerTypeFolder) {
        return 0;
    }
    return (attrs.alphaProtect != 0 ? 0 : kAlphaChannel) |
           (attrs.colorProtect != 0 ? 0 : kColorChannels);
}

// Type, colour, rectangles and query results take no part in the comparison.
bool LayerInfo::equals(const LayerInfo &other) const {
    const LayerAttrs &a = attrs;
    const LayerAttrs &b = other.attrs;
    return a.visible == b.visible && a.alphaProtect == b.alphaProtect &&
           a.colorProtect == b.colorProtect && a.blendMode == b.blendMode &&
           a.opacity == b.opacity && a.borderValue == b.borderValue && a.clipping == b.clipping &&
           a.depth == b.depth && name == other.name;
}

// Protections, depth and name are not compared, so a rename alone makes equals false while this
// stays false.
bool LayerInfo::differsInDisplay(const LayerInfo &other) const {
    const LayerAttrs &a = attrs;
    const LayerAttrs &b = other.attrs;
    return a.visible != b.visible || a.blendMode != b.blendMode || a.opacity != b.opacity ||
           a.borderValue != b.borderValue || a.clipping != b.clipping;
}

} // namespace morvane
