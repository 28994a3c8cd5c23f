/*
 * Holds the settings half of the pen-tip engine: setters copy brush, tip, colour and texture
 * values in, and queries derive radii and extents from them. Setters compare before storing, so
 * their answer tells the caller whether a dab could look different. Density changes flow from the
 * curve to both tables and then to the alpha of the current stamp. Values the targets read are
 * mirrored into the PenEngineLink fields by syncLink, which prepareTarget runs before a target
 * copies them. An image tip in use switches most geometry queries from the size group to the nib's
 * zoom and drawn size.
 */
#include "core/brush/penTipEngine.h"

#include "core/blend/blendModeTable.h"
#include "core/brush/mtdParamDesc.h"
#include "core/brush/penBufCore_p.h"
#include "core/brush/penColourJitter_p.h"
#include "core/brush/penDabShape.h"
#include "core/brush/penKindState_p.h"
#include "core/brush/penKinds_p.h"
#include "core/brush/penMethodObj.h"
#include "core/brush/penShapeEntry.h"
#include "core/brush/penShapeObj.h"

#include "core/base/memoryPrimitives.h"

#include <algorithm>
#include <cstring>

namespace morvane {

namespace {

// The size group's radius (hundredths of a pixel) in 16.16 pixels.
std::int32_t radiusFixed(const PenShapeValues &shape) {
    // The product is formed in 64 bits because radius * 65536 leaves 32 bits from a radius of
    // 32768 on. A radius of 250 gives 250 * 65536 / 100 = 163840, which is 2.5 pixels.
    return static_cast<std::int32_t>(std::int64_t{shape.radius} * 65536 / 100);
}

} // namespace

PenTipEngine::PenTipEngine() {
    initDensityTables();
    allocDensityTables(kTableLength);
    stamp_.setOptions(options_.density, options_.coverage, options_.curve);
    BlendModeTable::neutralColor(colors.neutral, 0);
    // The stored exponent starts at 0 and no table exists yet, so this call allocates the table,
    // fills it and publishes it through curveTable.
    setCurveExponent(1.0f);
    useOwnStamp();
    syncLink();
}

PenTipEngine::~PenTipEngine() {
    // Lent entries are recognised by their pointer to this engine, so they are handed back while
    // it is still whole.
    returnLentStamps();
    // The kind state may hold a target over a pen buffer: it goes before the buffers.
    kindState_.reset();
    buffers_[0].reset();
    buffers_[1].reset();
    bufferType_.clear();
    // The cached stamps go before the tables they were built from.
    cache_.clear();
    destroyTables();
}

void PenTipEngine::initDensityTables() {
    density_.valid = 0;
    density_.table1.release();
    density_.table2.release();
    density_.curve = PenDensityCurve{};
    density_.lastIndex = 0;
}

void PenTipEngine::destroyTables() {
    density_.table1.release();
    density_.table2.release();
}

// Makes both tables n entries long and fills them from the current curve; 2048 entries give a
// lastIndex of 2047. The valid flag is raised only after both allocations and the fill, and
// applyShape ignores a tip's curve until then.
bool PenTipEngine::allocDensityTables(std::int32_t n) {
    if (n <= 0 || !density_.table1.alloc(n) || !density_.table2.alloc(n))
        return false;
    density_.lastIndex = n - 1;
    density_.curve.fillTable(density_.table1.as<std::int32_t>(), density_.table2.as<std::int32_t>(),
                             n);
    density_.valid = 1;
    return true;
}

bool PenTipEngine::refillDensityTables() {
    if (!density_.table1.data() || !density_.table2.data())
        return false;
    density_.curve.fillTable(density_.table1.as<std::int32_t>(), density_.table2.as<std::int32_t>(),
                             density_.lastIndex + 1);
    return true;
}

bool PenTipEngine::setDensityCurve(const PenDensityCurve &curve) {
    // A curve out of range leaves the engine's curve and tables as they were.
    if (!curve.inRange())
        return false;
    // The curve is stored first because the refill reads it from density_.
    density_.curve = curve;
    return refillDensityTables();
}

// Unlike setTipOptions, this compares nothing and writes to the engine's own stamp, even while a
// cached one is current.
void PenTipEngine::applyStampOptions(const PenTipOptions &options) {
    options_ = options;
    stamp_.setOptions(options.density, options.coverage, options.curve);
}

// An invalid method or tip is refused before anything is stored. Otherwise the result is true when
// a compared brush setting, the size group, the tip options or the density curve changed.
bool PenTipEngine::applyMethod(const PenMethodObj &method) {
    if (!method.valid || !method.tip.valid)
        return false;
    const PenMethodParams &p = method.params;
    PenMethodParams &m = method_;
    // The stroke settings at the end of the block (pressure switches, density, spacing, ...)
    // are taken without counting as a change: they do not alter a dab.
    bool changed = m.kind != p.kind || m.variant != p.variant || m.penFlag != p.penFlag ||
                   m.linePrecision != p.linePrecision || m.blendMode != p.blendMode ||
                   m.blendVariant != p.blendVariant || m.alphaProtect != p.alphaProtect ||
                   m.colourProtect != p.colourProtect ||
                   std::memcmp(m.modeOptions, p.modeOptions, sizeof m.modeOptions) != 0;
    for (const auto field : kPenOptionBytes)
        changed = changed || m.*field != p.*field;
    // The block is copied whole even when no compared field differs, since the stroke settings
    // left out of the comparison must still arrive. It has to follow the comparison, which needs
    // the old values.
    m = p;
    // Kept in its own variable so that the tip is applied even when changed is already true.
    const bool shapeChanged = applyShape(&method.tip, true, true, true);
    return changed || shapeChanged;
}

// Keeps the tip's address for an image tip, not a copy, so the tip must outlive its use here. The
// three flags choose which groups are taken. A null or imageless tip clears the nib state, and
// null then answers false.
bool PenTipEngine::applyShape(const PenShapeObj *tip, bool density, bool size, bool options) {
    if (tip && tip->type == PenShapeObj::Image && tip->hasImage()) {
        imageTip_ = tip;
        nibInUse_ = 1;
        nibZoom_ = tip->zoom;
    } else {
        imageTip_ = nullptr;
        nibInUse_ = 0;
        nibZoom_ = 0;
        nibSize_ = {};
    }
    if (!tip)
        return false;
    bool changed = false;
    // The setter stands on the left of the || so that it runs whatever changed already holds.
    if (size)
        changed = setSizeGroup(tip->params.shape) || changed;
    if (options)
        changed = setTipOptions(tip->params.options) || changed;
    // Taken after the options, and only when the curve really differs. A curve out of range is
    // refused by setDensityCurve and does not count as a change.
    if (density && density_.valid && tip->params.curve != density_.curve &&
        setDensityCurve(tip->params.curve)) {
        // A rendered stamp only needs its alpha rebuilt through the new tables. If that fails,
        // ready drops to 0, and a cached entry records the curve now in force.
        if (stamp && stamp->ready) {
            stamp->ready = stamp->rebuildAlpha(this) ? 1 : 0;
            if (currentEntry_)
                currentEntry_->curve = density_.curve;
        }
        changed = true;
    }
    return changed;
}

bool PenTipEngine::setColors(const PenColors &colours, bool force) {
    if (!force && colours.foreground == colors.foreground &&
        colours.background == colors.background)
        return false;
    colors = colours;
    // Grey mode stores the converted pair, so later calls compare their colours with these grey
    // values.
    if (greyMode == 1) {
        std::uint32_t pair[2] = {colors.foreground, colors.background};
        makeGreyColors(pair, true);
        colors.foreground = pair[0];
        colors.background = pair[1];
    }
    return true;
}

// Sets the texture on the own stamp. Cached entries get theirs in selectStamp, from sampler_ and
// the own stamp's mode and combine index. The combine index is held to 0..2, so 5 becomes 2 and -1
// becomes 0.
std::int32_t PenTipEngine::setTexture(PenTextureSampler *sampler, std::int32_t mode,
                                      std::int32_t combine) {
    sampler_ = sampler;
    stamp_.sampler = sampler;
    stamp_.setTextureMode(mode, std::clamp(combine, 0, 2), true);
    return 1;
}

bool PenTipEngine::setSizeGroup(const PenShapeValues &group) {
    if (group == shape_)
        return false;
    shape_ = group;
    sizeHundredths = shape_.radius;
    return true;
}

bool PenTipEngine::setTipOptions(const PenTipOptions &options) {
    if (options == options_)
        return false;
    options_ = options;
    if (stamp)
        stamp->setOptions(options.density, options.coverage, options.curve);
    return true;
}

bool PenTipEngine::setStampMode(std::int32_t mode) {
    if (mode == stampMode_)
        return false;
    stampMode_ = mode;
    // Clearing ready makes selectStamp render an entry of this engine's cache again when it is
    // next found.
    if (stamp)
        stamp->ready = 0;
    return true;
}

void PenTipEngine::setCurveExponent(float exponent) {
    if (exponent == curveExponent_ && curve_.data())
        return;
    if (!curve_.data() && !curve_.alloc(kCurveLength))
        return;
    // Recorded only once a table exists, so a failed allocation leaves the old exponent and the
    // next call tries again.
    curveExponent_ = exponent;
    buildCurveTable16(curve_.as<std::int32_t>(), kCurveLength, exponent);
    curveTable = curve_.as<std::int32_t>();
}

// Copies the method into the link fields and works out the two flags derived from it. Setters that
// change method_ do not refresh these themselves, so a change reaches targets at the next
// prepareTarget.
void PenTipEngine::syncLink() {
    const PenMethodParams &m = method_;
    settings.kind = m.kind;
    settings.variant = m.variant;
    settings.flags = m.penFlag;
    settings.ints[0] = m.linePrecision;
    settings.ints[1] = m.blendMode;
    settings.ints[2] = m.blendVariant;
    settings.keepAlpha = m.alphaProtect;
    settings.noModeColor = m.colourProtect;
    for (int i = 0; i < 4; ++i)
        settings.strength[i] = m.modeOptions[i];
    // The entries are told apart by position alone, so their order must not change.
    const std::uint8_t options[8] = {m.switchA,         m.switchB,         m.tipJitterOff,
                                     m.colourJitterOff, m.roughnessJitter, m.minRadiusSet,
                                     m.hueJitter,       m.saturationJitter};
    std::copy(std::begin(options), std::end(options), settings.options);
    sizeHundredths = shape_.radius;
    colorJitterPossible = jitterPossible();
    // A method without a descriptor counts as one that allows no modes.
    const MtdParamDesc *desc = MtdParamDesc::find(m);
    kindAllowsModes = desc && desc->blendApplies != 0;
}

bool PenTipEngine::drawKindDab(PenTarget &target) {
    return runPenKindDraw(*this, dab_, target);
}

bool PenTipEngine::drawGenericDab(PenTarget &target) {
    return coverageDraw(*this, dab_, target);
}

void PenTipEngine::jitterDabColor() {
    if (jitterOn_)
        jitterColor();
}

// Both values are truncated, not rounded: 2.5 pixels give a radius of 250 and half extents of
// 163840. The half extents come straight from the float, so they can hold a finer size than the
// hundredths do.
void PenTipEngine::setSize(float radiusPixels) {
    shape_.radius = static_cast<std::int32_t>(radiusPixels * 100.0f);
    sizeHundredths = shape_.radius;
    const auto half = static_cast<std::int32_t>(radiusPixels * 65536.0f);
    dab_.halfWidth = half;
    dab_.halfHeight = half;
    dab_.baseColour = dab_.colour = 0;
    dab_.noThreshold = 0;
}

PenBufCore *PenTipEngine::penBuffer(std::int32_t index) const {
    return index == 0 || index == 1 ? buffers_[index].get() : nullptr;
}

PenKindState &PenTipEngine::kindState() {
    if (!kindState_)
        kindState_ = std::make_unique<PenKindState>();
    return *kindState_;
}

void PenTipEngine::refreshImageNib() {
    // Stamps are rendered straight from the nib's image, so the nib has nothing to prepare;
    // only its drawn size at the engine's zoom is brought up to date.
    if (nibInUse_ && imageTip_)
        updateNibSize();
}

// Needs three things: jitter not switched off, at least one amount other than zero, and a mode row
// for this kind, variant and pen flag that permits it. No row means no jitter.
bool PenTipEngine::jitterPossible() const {
    if (method_.colourJitterOff ||
        (method_.hueJitter == 0 && method_.saturationJitter == 0 && method_.lightnessJitter == 0))
        return false;
    const PenMethodMode *mode =
        brushModeRow(findPenMethodMode(method_.kind, method_.variant, method_.penFlag));
    return mode && (mode->flags & kColourJitterAllowed) != 0;
}

void PenTipEngine::jitterColor() {
    // A fresh generator per call makes the colour depend only on the seed and settings. Starting
    // from baseColour keeps repeated calls from adding up, and the braced list fixes the order of
    // the three draws.
    LcgRandom random(static_cast<std::int32_t>(jitterSeed_), 0, 0);
    const std::uint32_t r[3] = {random.next(), random.next(), random.next()};
    dab_.colour = jitteredColour(dab_.baseColour, method_.hueJitter, method_.saturationJitter,
                                 method_.lightnessJitter, r);
}

// For an image tip the result is the zoom in 16.16, not a pixel radius; zoom 100 gives 6553600.
std::int32_t PenTipEngine::tipRadius() const {
    return nibInUse_ ? static_cast<std::int32_t>(static_cast<std::uint32_t>(nibZoom_) << 16)
                     : radiusFixed(shape_);
}

Point PenTipEngine::halfExtents() const {
    if (!nibInUse_) {
        const std::int32_t r = radiusFixed(shape_);
        return {r, r};
    }
    // The size then varies from dab to dab, so it is read from the current stamp, which must not
    // be null here, with 4 pixels to spare on each side.
    if (perDabTransform_)
        return {stamp->halfX + (4 << 16), stamp->halfY + (4 << 16)};
    // A turned nib gets 4 extra pixels on the whole box, 2 on each side: a width of 21 gives 25 /
    // 2 = 12.5 pixels.
    if (shape_.angle != 0)
        return {((nibSize_.w + 4) << 16) / 2, ((nibSize_.h + 4) << 16) / 2};
    return {(nibSize_.w << 16) / 2, (nibSize_.h << 16) / 2};
}

Point PenTipEngine::halfExtentsPixels(std::int32_t radius) const {
    if (!nibInUse_) {
        // Adding 0xFFFF rounds up: 2.5 pixels become 3, while exactly 2 stay 2.
        const auto c = static_cast<std::int32_t>((std::int64_t{radius} + 0xFFFF) >> 16);
        return {c, c};
    }
    if (perDabTransform_)
        return {static_cast<std::int32_t>((std::int64_t{stamp->halfX} + 0xFFFF) >> 16) + 1,
                static_cast<std::int32_t>((std::int64_t{stamp->halfY} + 0xFFFF) >> 16) + 1};
    return {(nibSize_.w + 1) / 2, (nibSize_.h + 1) / 2};
}

// Gives the smallest radius, from the method's percentage when its override is set, otherwise from
// the shape's tenths of a percent. For an image it interpolates zooms: minimum 20, current 100 and
// 25 percent give 20 + 25 * 80 / 100 = 40.
std::int32_t PenTipEngine::scaledRadius(std::int32_t radius) const {
    const bool override = method_.minRadiusSet != 0;
    if (nibInUse_ && imageTip_) {
        const std::int64_t minZoom = imageTip_->zoomMin;
        const std::int64_t span = nibZoom_ - minZoom;
        const std::int64_t z = override ? minZoom + method_.minRadius * span / 100
                                        : minZoom + (shape_.minRadius / 10) * span / 100;
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(z) << 16);
    }
    // The factor is 16.16: 25 percent is 16384, which turns a radius of 10 pixels into 2.5.
    const auto factor = override ? static_cast<std::int64_t>(method_.minRadius / 100.0 * 65536.0)
                                 : static_cast<std::int64_t>(shape_.minRadius / 1000.0 * 65536.0);
    return static_cast<std::int32_t>((std::int64_t{radius} * factor) >> 16);
}

std::int32_t PenTipEngine::scaleByNib(std::int32_t value, std::int32_t factor) const {
    // With an image tip the caller's value is replaced by the image's radius at the current zoom
    // before the 16.16 factor applies.
    if (nibInUse_ && imageTip_)
        value = static_cast<std::int32_t>(imageTip_->radiusAt(nibZoom_) * 65536.0f);
    return static_cast<std::int32_t>((std::int64_t{value} * factor) >> 16);
}

bool PenTipEngine::isShaped() const {
    if (nibInUse_ && imageTip_)
        return true;
    // Flattening is in tenths of a percent, and the division drops the last digit: 1000 is a
    // circle, 995 becomes 99 and counts as shaped. renderStamp makes the same test.
    return shape_.flattening / 10 != 100;
}

bool PenTipEngine::turnsWithStroke() const {
    return method_.rotateWithStroke != 0 && isShaped();
}

} // namespace morvane
