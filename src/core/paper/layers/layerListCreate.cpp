/*
 * Builds layers and brings them into the list: blank ones, ones from descriptions, bitmaps and
 * masks, and altered copies of rows already there. A layer starts outside the list as an object
 * from newLayerObject, mostly by way of createLayer or duplicateLayerObject, then gets its pixels
 * and attributes, and is put in with insertAfter, insertAt, swapAt or replaceAt. Operations that
 * replace a row finish the new layer first, so a failure while it is being made leaves the old row
 * in place. The bitmap and mask paths work the other way round: they insert first and take the row
 * out again when the pixels cannot be written.
 */
#include "core/base/appException.h"
#include "core/base/blkPlanes.h"
#include "core/base/bmp.h"
#include "core/base/messageSink.h"
#include "core/base/paperLimits.h"
#include "core/blend/blendModeTable.h"
#include "core/paper/layers/layerCache.h"
#include "core/paper/layers/layerCanvas.h"
#include "core/paper/layers/layerDesc.h"
#include "core/paper/layers/layerList.h"
#include "core/paper/layers/layerMaskedCopy.h"
#include "core/paper/masks/mask.h"
#include "core/paper/masks/maskList.h"

#include <algorithm>
#include <climits>
#include <new>

namespace morvane {

namespace {

// Layer factories catch what the plane code throws and report it like every other layer
// allocation: a memory shortage and any other exception have their own texts.
template <typename Body> std::unique_ptr<LayerBase> guardedMake(Body &&body) {
    // A throw out of body destroys its local unique_ptr, and with it the half-built layer, before
    // a handler runs. Callers therefore only have to test for null. A plain null returned by body
    // passes through without a message from here.
    try {
        return body();
    } catch (const std::exception &e) {
        threadSink().error(AppException::messageOf(isMemoryFailure(e) ? 5 : 4));
    } catch (...) {
        // Something thrown that is no std::exception gives nothing to examine, so it gets the
        // general text.
        threadSink().error(AppException::messageOf(4));
    }
    return nullptr;
}

Box paperBox(const LayerList &list) {
    return {0, 0, list.paperWidth(), list.paperHeight()};
}

// The result starts at 0, which is what comes back if the table leaves the output untouched.
std::uint32_t neutralOf(std::int32_t blendMode) {
    std::uint32_t neutral = 0;
    BlendModeTable::neutralColor(neutral, blendMode);
    return neutral;
}

} // namespace

// Turns any index into a row to insert above: with 5 rows, -3 gives 0 and 9 gives 4. An empty list
// also gives 0, which is no existing row there, so callers that read the row must test for an
// empty list first; insertAfter accepts that 0 as it is.
std::int32_t LayerList::clampedRow(std::int32_t index) const {
    return layers_.empty() || index < 0 ? 0 : std::min(index, count() - 1);
}

// The object knows its list and a provisional index but is not in the list yet. Any type outside
// the three cases gives null, and createLayer and duplicateLayerObject pass that on as an ordinary
// failure.
std::unique_ptr<LayerBase> LayerList::newLayerObject(std::int32_t index, std::int32_t type) {
    switch (type) {
    case kLayerTypeNormal:
        return std::make_unique<Layer>(index, this);
    case kLayerTypeSingleColor:
        return std::make_unique<SingleColorLayer>(index, this);
    case kLayerTypeFolder:
        return std::make_unique<LayerFolder>(index, this);
    default:
        return nullptr;
    }
}

std::unique_ptr<LayerBase> LayerList::createLayer(std::int32_t index, const Box &rect,
                                                  std::int32_t type, std::int32_t blendMode,
                                                  std::uint8_t opacity, bool previewNow) {
    return guardedMake([&]() -> std::unique_ptr<LayerBase> {
        std::unique_ptr<LayerBase> layer = newLayerObject(index, type);
        if (layer == nullptr) {
            return nullptr;
        }
        // Only blend mode and opacity come from the caller; the other attributes keep the defaults
        // of LayerAttrs. Callers that imitate an existing layer therefore run copyAttributes on
        // the result.
        LayerAttrs attrs;
        attrs.blendMode = blendMode;
        attrs.opacity = opacity;
        if (!layer->create(paperSize(), rect, attrs, previewNow)) {
            return nullptr;
        }
        return layer;
    });
}

std::int32_t LayerList::addLayer(std::int32_t index, const Box &rect, std::int32_t blendMode,
                                 std::uint8_t opacity, std::int32_t type) {
    // The clamped row is both the provisional index and the anchor of the insert. With 3 rows and
    // index 10, e is 2 and the new layer lands at 3; in an empty list it becomes row 0.
    const std::int32_t e = clampedRow(index);
    std::unique_ptr<LayerBase> layer = createLayer(e, rect, type, blendMode, opacity);
    if (layer == nullptr) {
        return -1;
    }
    layer->setName(nextLayerName());
    // Returning here deletes the layer through its unique_ptr; the rows have not been touched yet.
    if (!layer->initImage()) {
        return -1;
    }
    const std::int32_t position = insertAfter(e, std::move(layer));
    renumber();
    return position;
}

std::int32_t LayerList::addFolder(std::int32_t index, std::uint8_t opacity, bool visible,
                                  std::int32_t depth, const std::string *name) {
    // A folder needs an existing row to go above, and the default depth below is read from that
    // row. descFits refuses a folder for an empty list in the same way.
    if (layers_.empty()) {
        return -1;
    }
    const std::int32_t d = clampedRow(index);
    std::unique_ptr<LayerBase> folder =
        createLayer(d, paperBox(*this), kLayerTypeFolder, 0, opacity);
    if (folder == nullptr) {
        return -1;
    }
    folder->attrs().visible = visible ? 1 : 0;
    // A depth of 0 or more is taken as given, without a check that it nests with the neighbours.
    // The caller has to make sure of that, as addLayerFromDesc does by calling descFits first.
    folder->setDepth(depth >= 0 ? depth : at(d)->depth());
    folder->setName(name != nullptr ? *name : nextFolderName());
    const std::int32_t position = insertAfter(d, std::move(folder));
    renumber();
    return position;
}

bool LayerList::descFits(const LayerDesc &desc) const {
    if (limits_ == nullptr || !desc.isSane(*limits_)) {
        return false;
    }
    const bool folder = (desc.flags & LayerDesc::kFolder) != 0;
    const std::int32_t depth = desc.depth;
    // The first row can only be a plain layer at the top level.
    if (layers_.empty()) {
        return depth == 0 && !folder;
    }
    const std::int32_t e = clampedRow(desc.index);
    const LayerBase &below = *at(e);
    // The new row goes between e and e + 1. Above a folder at depth 1 it may be at depth 2 at
    // most, above a plain layer at depth 1 at most at depth 1; a smaller depth passes this test
    // and is left to the next one.
    if (depth > below.depth() + (below.isFolder() ? 1 : 0)) {
        return false; // no folder to sit in
    }
    // The row that ends up on top of the new one must still have its parent. Between a folder at
    // depth 0 and its child at depth 1, a plain layer at depth 0 is refused (1 > 0), since it
    // would cut the child off. A folder at depth 0 passes (1 <= 1) and becomes the parent of that
    // child.
    const LayerBase *above = at(e + 1);
    return above == nullptr || above->depth() <= depth + (folder ? 1 : 0);
}

namespace {

// The layer type a description asks for; -1 for colour or alpha depths no layer has.
std::int32_t layerTypeOf(const LayerDesc &desc) {
    // A zero in either bit count makes a normal layer even with the single-colour flag set. With
    // the flag, 8 and 8 give a single-colour layer, while 8 and 1 give -1. The folder flag is not
    // looked at here, so callers test it themselves.
    if ((desc.flags & LayerDesc::kSingleColor) == 0 || desc.colorBits == 0 || desc.alphaBits == 0) {
        return kLayerTypeNormal;
    }
    return desc.colorBits == 8 && desc.alphaBits == 8 ? kLayerTypeSingleColor : -1;
}

} // namespace

std::unique_ptr<LayerBase> LayerList::makeLayerFromDesc(const LayerDesc &desc) {
    const std::int32_t type = layerTypeOf(desc);
    if ((desc.flags & LayerDesc::kFolder) != 0 || type < 0) {
        return nullptr;
    }
    // With an image to follow, both create and initImage are told to hold the preview back;
    // otherwise one would be built from pixels that are about to be replaced.
    std::unique_ptr<LayerBase> layer = createLayer(
        clampedRow(desc.index), desc.rect, type, desc.blendMode, desc.opacity, !desc.imageFollows);
    if (layer == nullptr || !layer->initImage(!desc.imageFollows)) {
        return nullptr;
    }
    return layer;
}

std::int32_t LayerList::addLayerFromDesc(const LayerDesc &desc, std::unique_ptr<LayerBase> made) {
    // This comes before anything is made or inserted. When the description is refused, a layer
    // passed in as made is deleted with the parameter.
    if (!descFits(desc)) {
        return -1;
    }
    if ((desc.flags & LayerDesc::kFolder) != 0) {
        // An empty name is passed as null, which makes addFolder give the next default name
        // instead of a blank one.
        const std::int32_t position =
            addFolder(desc.index, desc.opacity, (desc.flags & LayerDesc::kVisible) != 0, desc.depth,
                      desc.name.empty() ? nullptr : &desc.name);
        if (position >= 0 && (desc.flags & LayerDesc::kCollapsed) != 0) {
            at(position)->setCollapsed(true);
        }
        return position;
    }
    const std::int32_t type = layerTypeOf(desc);
    if (type < 0) {
        return -1;
    }
    if (made == nullptr && desc.imageFollows) {
        // The image is written next: the preview is made for it, not for the empty one.
        made = makeLayerFromDesc(desc);
        if (made == nullptr) {
            return -1;
        }
    }
    std::int32_t position = -1;
    // A ready layer has its canvas and neutral fill already, so only the rest of addLayer's work
    // is done here: name, insert, renumber.
    if (made != nullptr) {
        made->setName(nextLayerName());
        position = insertAfter(clampedRow(desc.index), std::move(made));
        renumber();
    } else {
        position = addLayer(desc.index, desc.rect, desc.blendMode, desc.opacity, type);
    }
    if (position < 0) {
        return -1;
    }
    LayerBase &layer = *at(position);
    LayerInfo info;
    // The reset comes first so that whatever the description does not set has a defined value when
    // setInfo applies the whole record.
    resetLayerInfo(info, 0);
    info.fromDesc(desc);
    if (info.name.empty()) {
        info.name = layer.name(); // the default name given by addLayer
    }
    // Single-colour layers carry 255 here whatever the description says; convertLayerType keeps
    // the same rule when it changes a type.
    if (type == kLayerTypeSingleColor) {
        info.attrs.colorProtect = 255;
    }
    layer.setInfo(info);
    // The image already holds the neutral colour of the blend mode, so only a different colour
    // needs a fill. The preview is then reset to the same colour, at once or later depending on
    // whether an image follows.
    if (desc.color != neutralOf(desc.blendMode)) {
        layer.fill(desc.color);
        layer.resetPreview(desc.color, !desc.imageFollows);
    }
    // The layer's own colour is set apart from its pixels, and also when the fill above was
    // skipped because the colour equals the neutral one.
    if (type == kLayerTypeSingleColor) {
        layer.setColor(desc.color);
    }
    renumber(); // the row table follows the depth just given
    return position;
}

std::int32_t LayerList::addImageLayer(std::int32_t index, BMP &bitmap, const LayerDesc *desc,
                                      Box &outRect) {
    BmpBMPIF image(&bitmap);
    // A bitmap that cannot be read is refused before a row exists, so nothing has to be undone.
    if (!image.isValid()) {
        return -1;
    }
    const Size size = image.getSize();
    std::int32_t position = -1;
    if (desc != nullptr) {
        // The index argument wins over the one in the description, hence the copy. The field has
        // 16 bits, so the value is clamped before the cast: -1 becomes 0, and 70000 becomes 65535
        // instead of wrapping to 4464.
        LayerDesc placed = *desc;
        placed.index = static_cast<std::uint16_t>(std::clamp(index, 0, 0xFFFF));
        position = addLayerFromDesc(placed);
    } else {
        // Each side takes the larger extent: a paper of 1000 x 800 and a bitmap of 1200 x 600 give
        // a canvas of 1200 x 800, so neither is cut.
        const Box canvas{0, 0, std::max(paperWidth(), size.w), std::max(paperHeight(), size.h)};
        position = addLayer(index, canvas, 0, 255, kLayerTypeNormal);
    }
    if (position < 0) {
        return -1;
    }
    LayerBase &layer = *at(position);
    const Point origin = desc != nullptr ? desc->rect.position() : Point{0, 0};
    // The copy calls get at, while origin stays as the paste point for the thumbnail area below.
    // The local at also hides the member function of that name, which is why the row below is read
    // through this->at.
    Point at = origin;
    Box from = Box::fromSize(size);
    const bool pasted = desc != nullptr && (desc->flags & LayerDesc::kAlphaFromImage) != 0
                            ? layer.image()->alphaFromImage(at, image, from)
                            : layer.image()->copyFromImage(at, image, from);
    // The row is already in the list at this point, so it is taken out again and the remaining
    // rows are renumbered.
    if (!pasted) {
        removeAt(position);
        renumber();
        return -1;
    }
    layer.updateThumbnail(Box::set(origin, size));
    Rect content;
    layer.contentBounds(content);
    outRect = Box::fromRect(content);
    if (desc != nullptr) {
        LayerInfo info;
        resetLayerInfo(info, 0);
        info.fromDesc(*desc);
        if (info.name.empty()) {
            info.name = layer.name();
        }
        if (layer.type() == kLayerTypeSingleColor) {
            info.attrs.colorProtect = 255;
        }
        layer.setInfo(info);
    }
    // The depth follows the neighbour below, not the description, so this has to come after
    // setInfo. Above a folder at depth 1 the layer gets depth 2, above a plain layer at depth 1 it
    // gets 1, and row 0 is at the top level.
    if (position == 0) {
        layer.setDepth(0);
    } else {
        const LayerBase &below = *this->at(position - 1);
        layer.setDepth(below.depth() + (below.isFolder() ? 1 : 0));
    }
    renumber();
    return position;
}

std::int32_t LayerList::addSingleColorLayerFromMask(std::int32_t index, std::int32_t blendMode,
                                                    std::uint8_t opacity, std::uint32_t color,
                                                    const Mask *mask) {
    // The description stores the blend mode in one byte; without this test 256 would be cut to 0
    // and pass as another mode.
    if (blendMode < 0 || blendMode > 0xFF) {
        return -1;
    }
    const bool withMask = mask != nullptr && mask->hasImage();
    LayerDesc desc;
    desc.index = static_cast<std::uint16_t>(std::clamp(index, 0, 0xFFFF));
    desc.colorBits = 8;
    desc.alphaBits = 8;
    desc.rect = withMask ? unionOfBoxes(paperBox(*this), mask->rect()) : paperBox(*this);
    desc.blendMode = static_cast<std::uint8_t>(blendMode);
    desc.opacity = opacity;
    // The depth of the place it goes to: at top level a new row would cut a folder in two.
    if (!layers_.empty()) {
        const LayerBase &below = *at(clampedRow(index));
        desc.depth = static_cast<std::uint16_t>(below.depth() + (below.isFolder() ? 1 : 0));
    }
    desc.flags = LayerDesc::kVisible | LayerDesc::kSingleColor;
    desc.color = color;
    // addLayerFromDesc can use up a default name before the mask is loaded, so the counter is kept
    // for the case that the load fails.
    const std::int32_t names = nameCounter_;
    const std::int32_t position = addLayerFromDesc(desc);
    if (position < 0) {
        return -1;
    }
    Box changed;
    if (withMask && !loadMaskIntoLayer(*this, position, *mask, kMaskReplace, changed, nullptr)) {
        removeAt(position);
        renumber();
        nameCounter_ = names; // as if the layer had never been made
        return -1;
    }
    return position;
}

std::unique_ptr<LayerBase> LayerList::duplicateLayerObject(const LayerBase *source,
                                                           std::int32_t type, bool keepName) {
    if (source == nullptr) {
        return nullptr;
    }
    // The object already has the requested type when duplicateFrom fills it, so a change of type
    // takes place inside duplicateFrom. A false result and an exception both end as null, and the
    // partial copy is deleted.
    return guardedMake([&]() -> std::unique_ptr<LayerBase> {
        std::unique_ptr<LayerBase> copy =
            newLayerObject(source->index(), type != kLayerTypeBase ? type : source->type());
        if (copy == nullptr || !copy->duplicateFrom(*source, keepName)) {
            return nullptr;
        }
        return copy;
    });
}

std::int32_t LayerList::duplicateLayerTo(std::int32_t source, std::int32_t destination) {
    const LayerBase *layer = at(source);
    // A destination equal to count() is valid and appends: with 4 rows, 0 to 4 pass and 5 is
    // refused.
    if (layer == nullptr || destination < 0 || destination > count()) {
        return -1;
    }
    std::unique_ptr<LayerBase> copy = duplicateLayerObject(layer, layer->type(), false);
    if (copy == nullptr) {
        return -1;
    }
    return insertAt(destination, std::move(copy));
}

std::unique_ptr<LayerBase> LayerList::cloneLayer(std::int32_t index) {
    const LayerBase *layer = at(index);
    if (layer == nullptr) {
        return nullptr;
    }
    std::unique_ptr<LayerBase> copy = duplicateLayerObject(layer, layer->type(), false);
    if (copy != nullptr) {
        Rect content;
        copy->contentBounds(content);
        copy->updateThumbnail(Box::fromRect(content));
    }
    return copy;
}

std::unique_ptr<LayerBase> LayerList::bakePlanesCopy(std::int32_t index) {
    const LayerBase *layer = at(index);
    if (layer == nullptr || !layer->hasExtraPlanes()) {
        return nullptr;
    }
    // The border is baked into a duplicate because flattening changes the image; the row itself
    // keeps its separate planes.
    std::unique_ptr<LayerBase> copy = duplicateLayerObject(layer, layer->type(), false);
    if (copy == nullptr || !copy->flattenBorderPlane()) {
        return nullptr;
    }
    // This follows the baking so that the copy ends with the source's attributes, whatever the
    // steps before left in them.
    copy->copyAttributes(*layer);
    Rect content;
    copy->contentBounds(content);
    copy->updateThumbnail(Box::fromRect(content));
    return copy;
}

bool LayerList::convertLayerType(std::int32_t index, std::int32_t type, std::uint32_t color,
                                 bool fromLuminance, std::unique_ptr<LayerBase> *old) {
    const LayerBase *layer = at(index);
    // Asking for the type the layer already has counts as a failure, not as a conversion with
    // nothing to do; old is then left untouched.
    if (layer == nullptr || layer->type() == type) {
        return false;
    }
    std::unique_ptr<LayerBase> copy = duplicateLayerObject(layer, type, true);
    if (copy == nullptr) {
        return false;
    }
    // The value 255 belongs to the single-colour type and must not stay on a layer that leaves it.
    if (layer->type() == kLayerTypeSingleColor) {
        copy->attrs().colorProtect = 0;
    }
    if (copy->type() == kLayerTypeSingleColor) {
        copy->attrs().colorProtect = 255;
        // A failure here drops only the copy, as the row is not swapped until the end.
        if (layer->type() == kLayerTypeNormal && fromLuminance &&
            !copy->alphaFromLuminance(*layer)) {
            return false;
        }
        // 0x00FF0000 sets the colour, while 0xFFFF0000 leaves the one that the duplicate already
        // has.
        if ((color >> 24) == 0) {
            copy->setColor(color);
        }
    }
    copy->updateThumbnail(copy->rect());
    // After the swap, copy owns the former layer, and the pointer named layer still refers to it.
    // handOut may delete that object, so layer must not be used beyond this point.
    swapAt(index, copy);
    handOut(std::move(copy), old);
    renumber();
    return true;
}

bool LayerList::clearLayer(std::int32_t index, std::uint32_t color,
                           std::unique_ptr<LayerBase> *old) {
    const LayerBase *layer = at(index);
    if (layer == nullptr) {
        return false;
    }
    // A second layer on the same canvas is filled instead of wiping the row, so the old pixels
    // stay whole for the caller's old.
    std::unique_ptr<LayerBase> fresh = createLayer(
        index, layer->rect(), layer->type(), layer->attrs().blendMode, layer->attrs().opacity);
    if (fresh == nullptr || !fresh->fill(color)) {
        return false;
    }
    fresh->copyAttributes(*layer);
    fresh->resetPreview(color);
    swapAt(index, fresh);
    handOut(std::move(fresh), old);
    renumber();
    return true;
}

std::unique_ptr<LayerBase> LayerList::relocatedCopy(const LayerBase &layer, const Box &rect) {
    std::unique_ptr<LayerBase> copy = createLayer(layer.index(), rect, layer.type(),
                                                  layer.attrs().blendMode, layer.attrs().opacity);
    if (copy == nullptr || !layer.hasImage()) {
        return nullptr;
    }
    // Clears the whole new canvas first, because the copy below writes only where the two canvases
    // meet. The mask drops the top byte and keeps the rest: 0xFF336699 becomes 0x00336699.
    copy->fillChannels(rect, copy->color() & 0x00FFFFFF, 15);
    const BlkPlanes &from = *layer.image();
    BlkPlanes &to = *copy->image();
    // The pixels are taken over as they are, without conversion, so both images must have the same
    // kind and number of planes.
    if (from.kind() != to.kind() || from.planeCount != to.planeCount) {
        return nullptr;
    }
    // Pixel for pixel: whole blocks would bring the bytes that the old edge blocks hold beyond
    // the old canvas into the new one.
    Box overlap = layer.rect();
    // An old canvas 0, 0, 100, 100 and a new one 50, 0, 100, 100 leave the overlap 50, 0, 50, 100.
    // Canvases that do not meet are no failure: the copy then simply stays blank.
    const bool overlaps = intersectBox(overlap, rect);
    Point at = overlap.position();
    Box src = overlap;
    if ((overlaps && !to.copyRectFrom(from, at, src)) || !copy->copyAttributes(layer)) {
        return nullptr;
    }
    if (layer.hasExtraPlanes()) {
        // Both are set anew so that this copy does not depend on what the image copy left in them.
        at = overlap.position();
        src = overlap;
        if (!copy->createExtraPlanes() ||
            (overlaps && !copy->extraPlanes()->copyRectFrom(*layer.extraPlanes(), at, src))) {
            return nullptr;
        }
    }
    return copy;
}

std::unique_ptr<LayerBase> LayerList::shiftedCopy(Point offset, const LayerBase &layer, Box &dirty,
                                                  bool useContentBounds) {
    std::unique_ptr<LayerBase> copy = newLayerObject(layer.index(), layer.type());
    if (copy == nullptr || !layer.hasImage()) {
        return nullptr;
    }
    Rect content;
    const bool hasContent = layer.contentBounds(content);
    // Chooses what decides the new canvas: the content (the paper when there is none) or the whole
    // old canvas. With the old canvas 0, 0, 100, 100 and an offset of 30, 0, moving becomes 30, 0,
    // 100, 100, and the union further down gives 0, 0, 130, 100, so nothing moved is lost.
    Box moving =
        useContentBounds ? (hasContent ? Box::fromRect(content) : paperBox(*this)) : layer.rect();
    // The dirty area covers the old content as well as the new place, since what the content
    // leaves behind has to be redrawn too.
    if (hasContent) {
        moving.x += offset.x;
        moving.y += offset.y;
        dirty = unionOfBoxes(Box::fromRect(content), moving);
    } else {
        dirty = {0, 0, 10, 10};
    }
    const Box base = useContentBounds ? paperBox(*this) : layer.rect();
    const Box canvas = unionOfBoxes(base, moving);
    if (!copy->create(paperSize(), canvas, layer.attrs())) {
        return nullptr;
    }
    copy->copyAttributes(layer);
    if (!copy->initImage()) {
        return nullptr;
    }
    const Point to{layer.rect().x + offset.x, layer.rect().y + offset.y};
    // An empty layer's canvas stays where it is, so a long move takes all of its (blank)
    // pixels off it: nothing is copied, and the blank copy is the result, not a failure.
    Box landing{to.x, to.y, layer.rect().w, layer.rect().h};
    // Only the yes or no is used. An empty layer on a canvas of 0, 0, 100, 100 moved by 200, 0
    // would land at x = 200, outside a canvas that ends at 100.
    const bool lands = intersectBox(landing, canvas);
    Point at = to;
    Box src = layer.rect();
    if (lands && !copy->image()->copyRectFrom(*layer.image(), at, src)) {
        return nullptr;
    }
    if (layer.hasExtraPlanes()) {
        // The extra planes are created even when nothing lands on the canvas, so the copy has the
        // same set of planes as its source.
        if (!copy->createExtraPlanes()) {
            return nullptr;
        }
        at = to;
        src = layer.rect();
        if (lands && !copy->extraPlanes()->copyRectFrom(*layer.extraPlanes(), at, src)) {
            return nullptr;
        }
    }
    copy->setName(layer.name());
    copy->updateThumbnail(dirty);
    return copy;
}

bool LayerList::offsetLayer(std::int32_t index, Point offset, bool useContentBounds, bool asCopy,
                            Box &dirty, std::unique_ptr<LayerBase> *old) {
    // Short of memory, the list stays as it was: the copy is made before anything moves.
    return failOnMemoryFailure(false, [&] {
        const LayerBase *layer = at(index);
        if (layer == nullptr) {
            return false;
        }
        std::unique_ptr<LayerBase> copy = shiftedCopy(offset, *layer, dirty, useContentBounds);
        if (copy == nullptr) {
            return false;
        }
        if (asCopy) {
            copy->setName(layer->name() + " のコピー");
            // A copy replaces no row, so the caller's place is emptied and cannot be mistaken for
            // holding a replaced layer.
            if (old != nullptr) {
                old->reset();
            }
            return insertAfter(index, std::move(copy)) >= 0;
        }
        swapAt(index, copy);
        handOut(std::move(copy), old);
        renumber();
        return true;
    });
}

std::unique_ptr<LayerBase> LayerList::cropLayerToPaper(std::int32_t index) {
    const LayerBase *layer = at(index);
    // Null can mean that there is nothing to crop as well as a failure. A caller that must tell
    // them apart tests isOutsidePaper first, as cropAllLayersToPaper does.
    if (layer == nullptr || !layer->isOutsidePaper() || !layer->hasImage()) {
        return nullptr;
    }
    const Box paper = paperBox(*this);
    std::unique_ptr<LayerBase> copy =
        createLayer(index, paper, layer->type(), layer->attrs().blendMode, layer->attrs().opacity);
    // newLayerObject is virtual, so the type that comes back is checked before planes are copied
    // into it.
    if (copy == nullptr || copy->type() != layer->type()) {
        return nullptr;
    }
    Point at{0, 0};
    Box src = paper;
    if (!copy->image()->copyRectFrom(*layer->image(), at, src)) {
        return nullptr;
    }
    if (layer->hasExtraPlanes()) {
        if (!copy->createExtraPlanes()) {
            return nullptr;
        }
        at = {0, 0};
        src = paper;
        if (!copy->extraPlanes()->copyRectFrom(*layer->extraPlanes(), at, src)) {
            return nullptr;
        }
    }
    copy->copyAttributes(*layer);
    copy->updateThumbnail(copy->rect());
    return copy;
}

std::int32_t LayerList::cropAllLayersToPaper(LayerPtrList *out) {
    renumber();
    // Every crop is made before any row changes, so a failure leaves the stack untouched.
    std::vector<std::pair<std::int32_t, std::unique_ptr<LayerBase>>> crops;
    for (std::int32_t i = 0; i < count(); ++i) {
        if (!at(i)->isOutsidePaper()) {
            continue;
        }
        std::unique_ptr<LayerBase> cropped = cropLayerToPaper(i);
        if (cropped == nullptr) {
            return -1;
        }
        crops.emplace_back(i, std::move(cropped));
    }
    // Each swap leaves the old layer in the crops entry. With out they are appended in ascending
    // row order; without it they are deleted together with crops. The entries themselves remain,
    // so the size still gives the number cropped.
    for (auto &[index, layer] : crops) {
        swapAt(index, layer);
        if (out != nullptr) {
            out->append(std::move(layer));
        }
    }
    renumber();
    return static_cast<std::int32_t>(crops.size());
}

bool LayerList::scaleLayer(std::int32_t index, Size from, Size to, Box &dirty, LayerCacheCtx *cache,
                           std::unique_ptr<LayerBase> *old) {
    return failOnMemoryFailure(false, [&] {
        const LayerBase *layer = at(index);
        // The from sizes are divisors below, so zero and negative values are refused here.
        if (layer == nullptr || limits_ == nullptr || !limits_->widthFits(to.w) ||
            !limits_->heightFits(to.h) || from.w <= 0 || from.h <= 0 || !layer->hasImage()) {
            return false;
        }
        Rect content;
        if (!layer->contentBounds(content)) {
            content = layer->rect().toRect();
        }
        const Box source = Box::fromRect(content);
        // Products in 64 bits; the quotients are truncated. A target no block image can hold is
        // refused.
        const auto scaled = [](std::int32_t v, std::int32_t num, std::int32_t den) {
            // Scaling from 1000 to 500 turns 7 into 3 and -7 into -3, as the division drops the
            // fraction towards zero. The wide product matters: 30000 * 100000 no longer fits 32
            // bits.
            return std::int64_t{v} * num / den;
        };
        const std::int64_t x = scaled(content.left, to.w, from.w);
        const std::int64_t y = scaled(content.top, to.h, from.h);
        const std::int64_t w = scaled(source.w, to.w, from.w);
        const std::int64_t h = scaled(source.h, to.h, from.h);
        // The far edges are tested as well as the corner, still in 64 bits, before anything is
        // cast down.
        if (x < INT32_MIN || y < INT32_MIN || x + w > INT32_MAX || y + h > INT32_MAX) {
            return false;
        }
        const Box target{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                         static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)};
        const Box canvas = unionOfBoxes(target, paperBox(*this));
        if (!isBlockImageRect(canvas)) {
            return false;
        }
        std::unique_ptr<LayerBase> scaledLayer = newLayerObject(index, layer->type());
        if (scaledLayer == nullptr || !scaledLayer->create(paperSize(), canvas, layer->attrs()) ||
            !scaledLayer->initImage()) {
            return false;
        }
        // The cache holds the old pixels of this row.
        if (cache != nullptr) {
            cache->invalidate();
        }
        // A folder skips the resampling and just gets the new canvas and its attributes.
        if (!scaledLayer->isFolder() && !scaleLayerFrom(*scaledLayer, target, *layer, source)) {
            return false;
        }
        scaledLayer->copyAttributes(*layer);
        // Both layers are measured before replaceAt, which hands the old one out or deletes it.
        dirty = Box::fromRect(unionContentBounds(*layer, *scaledLayer));
        scaledLayer->updateThumbnail(dirty);
        return replaceAt(index, std::move(scaledLayer), old);
    });
}

Rect LayerList::unionContentBounds(const LayerBase &a, const LayerBase &b) {
    // Bounds count only when their call reports content, so an empty layer does not stretch the
    // result. When both are empty, a small fixed box is returned in place of an empty area.
    Rect ra;
    Rect rb;
    const bool hasA = a.contentBounds(ra);
    const bool hasB = b.contentBounds(rb);
    if (hasA && hasB) {
        return unionOfRects(ra, rb);
    }
    if (hasA) {
        return ra;
    }
    if (hasB) {
        return rb;
    }
    return {0, 0, 8, 8};
}

} // namespace morvane
