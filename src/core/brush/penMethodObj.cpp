/*
 * Manages the life of a brush: creating, copying, comparing, and filling it from the built-in
 * tables. Copying is layered: assign takes the name, parameters and texture, assignWhole adds the
 * pen tip, and the copy constructor runs assignWhole on a freshly reset brush. The id and the
 * saved copy belong to one object and are not passed on by any of these. The saved copy is itself
 * a brush, made by the copy constructor and refreshed by assignWhole.
 */
#include "core/brush/penMethodObj.h"

#include "core/brush/builtInPenMethods_p.h"
#include "core/materials/materialList.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace morvane {

std::uint32_t PenMethodObj::nextId() {
    // Starts at 1, so the 0 that id is declared with is not given out first; the atomic lets
    // threads create brushes at the same time.
    static std::atomic<std::uint32_t> counter{1};
    return counter++;
}

PenMethodObj::PenMethodObj() {
    reset();
}

// Copying an invalid brush yields a plain reset one, as assignWhole then changes nothing. The
// source's savedCopy stays behind, so saved copies do not nest.
PenMethodObj::PenMethodObj(const PenMethodObj &other) : PenMethodObj() {
    assignWhole(other);
}

PenMethodObj::~PenMethodObj() = default;

// Takes a new id as well, so the brush counts as a different one afterwards; the name is left
// alone.
void PenMethodObj::reset() {
    valid = 0;
    id = nextId();
    params = PenMethodParams{};
    tip.setParams(PenShapeDesc{});
    textureOn = 0;
    textureMode = TextureOff;
    texture.reset();
    savedCopy.reset();
}

bool PenMethodObj::assign(const PenMethodObj &other) {
    if (!other.valid)
        return false;
    if (&other == this)
        return true;
    name = other.name;
    params = other.params;
    copyTexture(other);
    valid = 1;
    return true;
}

bool PenMethodObj::assignWhole(const PenMethodObj &other) {
    return assign(other) && tip.assign(other.tip);
}

bool PenMethodObj::equals(const PenMethodObj &other) const {
    if (!valid || !other.valid || !params.matches(other.params) || !tip.equals(other.tip) ||
        textureMode != other.textureMode)
        return false;
    if (!texture || !other.texture)
        return !texture && !other.texture;
    // Two textures without an image are equal whatever else they hold.
    if (!texture->hasImage)
        return !other.texture->hasImage;
    return texture->equals(*other.texture);
}

bool PenMethodObj::copyTexture(const PenMethodObj &other) {
    if (&other == this)
        return true;
    textureOn = other.textureOn;
    textureMode = other.textureMode;
    // A source without an image clears the texture here, so an old one does not survive the copy.
    if (!other.hasTextureImage()) {
        texture.reset();
        return true;
    }
    std::unique_ptr<PatternParams> copy = cloneMaterialItem(other.texture.get());
    if (!copy || !copy->isGrey())
        return false;
    texture = std::move(copy);
    return true;
}

bool PenMethodObj::setTexture(bool on, const PatternParams *item, std::int32_t mode) {
    const std::uint8_t oldOn = textureOn;
    const std::int32_t oldMode = textureMode;
    textureOn = on ? 1 : 0;
    if (mode >= TextureOff && mode <= TextureWhole)
        textureMode = mode;
    if (on) {
        std::unique_ptr<PatternParams> copy = cloneMaterialItem(item);
        if (copy && copy->isGrey())
            texture = std::move(copy);
    }
    return oldOn != textureOn || oldMode != textureMode;
}

std::int32_t PenMethodObj::modeIndex() const {
    return findPenMethodMode(params.kind, params.variant, params.penFlag);
}

bool PenMethodObj::makeSavedCopy() {
    // An existing copy is kept, so repeated calls preserve the earliest state; updateSavedCopy is
    // the one that overwrites it.
    if (savedCopy)
        return true;
    try {
        savedCopy = std::make_unique<PenMethodObj>(*this);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

bool PenMethodObj::updateSavedCopy() {
    return makeSavedCopy() && savedCopy->assignWhole(*this);
}

bool PenMethodObj::loadBuiltin(std::int32_t index) {
    const BuiltInPenMethod *row = builtInPenMethod(index);
    const PenMethodMode *mode = brushModeRow(index);
    if (!row || !mode)
        return false;
    PenMethodParams p;
    p.kind = mode->kind;
    p.variant = mode->variant;
    p.penFlag = mode->penFlag;
    std::copy(std::begin(row->options), std::end(row->options), p.modeOptions);
    // Replaces option 3 from the copy above, so it has to follow it.
    p.modeOptions[3] = row->extendedMode;
    p.roughness = row->roughness;
    p.pressureRadius = row->pressureRadius ? 1 : 0;
    p.pressureDensity = row->pressureDensity ? 1 : 0;
    p.density = row->density;
    p.spacing = row->spacing;
    p.hardness = row->hardness;
    p.taperIn = row->taperIn;
    p.taperOut = row->taperOut;
    p.positionJitter = 0;
    params = p;

    // Starts from the present tip so that settings outside curve and shape survive. The texture is
    // not touched either.
    PenShapeDesc desc = tip.params;
    desc.curve = {row->curveType, row->flat, row->add};
    // The table counts the radius in tenths of a pixel, the tip in hundredths.
    desc.shape = {row->radius * 10, row->aspect, row->angle, row->minRadius};
    tip.setParams(desc);
    name = row->name;
    valid = 1;
    adoptTipMinRadius();
    return true;
}

void PenMethodObj::adoptTipMinRadius() {
    if (params.minRadiusSet)
        return;
    // 250 per mille becomes 25 percent, and 1200 is held at 100. Setting the flag afterwards stops
    // a later tip from replacing the value.
    params.minRadius =
        static_cast<std::uint8_t>(std::clamp(tip.params.shape.minRadius / 10, 0, 100));
    params.minRadiusSet = 1;
}

} // namespace morvane
