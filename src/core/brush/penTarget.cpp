/*
 * Gives a dab receiver its default behaviour, so that a derived target overrides just the parts it
 * supports. Questions about the dab's shape are forwarded to the stamp and single pixels to the
 * installed pixelOp, while most other operations do nothing or answer zero, false or null.
 * attachEngine stores the engine link and its stamp; syncFromEngine then copies the colours and
 * settings and lets the derived class pick its blend hooks. Engine and stamp are held as plain
 * pointers and are not deleted here.
 */
#include "core/brush/penTarget.h"

#include "core/blend/blendDispatch.h"
#include "core/brush/dabBlend_p.h"
#include "core/brush/penBufCore_p.h"
#include "core/brush/penShapeStamp.h"

namespace morvane {

namespace {

// A transparent white pixel: what a target without planes reads.
constexpr std::uint8_t kEmptyPixel[4] = {255, 255, 255, 0};

} // namespace

// selectCallbacks is pure virtual and cannot run from this constructor, so five of the six hooks
// get a default here. rowOp stays null until a derived target sets it.
PenTarget::PenTarget()
    : colorBlend(dabLerpByte), alphaBlend(dabLerpByte), colorRowBlend(BlendDispatch::rowMix),
      alphaRowBlend(BlendDispatch::rowMix), pixelOp(dabNoPixel) {}

PenTarget::~PenTarget() = default;

// The bytes have static storage, so the pointer stays valid after the call.
const std::uint8_t *PenTarget::pixel() {
    return kEmptyPixel;
}

bool PenTarget::prepareRows() {
    return true;
}

// Without an engine the earlier colours, settings and stamp are kept, yet the hooks are still
// selected.
bool PenTarget::syncFromEngine() {
    if (engine_) {
        colors = engine_->colors;
        settings = engine_->settings;
        // The stamp taken when the engine was attached may have left the engine's cache since
        // (a new outline empties it): only the one the engine holds now is alive.
        stamp_ = engine_->stamp;
    }
    // Comes last because the hooks are chosen from the settings copied above.
    return selectCallbacks();
}

bool PenTarget::beginDab() {
    return true;
}

bool PenTarget::endDab() {
    return true;
}

bool PenTarget::prepareRowBuffers(std::uint32_t *, std::int32_t, std::uint32_t) {
    return false;
}

bool PenTarget::blendStampRows(const DabRows &) {
    return false;
}

bool PenTarget::containsPoint(Point p) const {
    return stamp_ && stamp_->containsPoint(p);
}

void PenTarget::stampBox(Point &min, Point &max) const {
    if (stamp_) {
        stamp_->bounds(min, max);
        return;
    }
    // Both corners become the origin, so the caller never reads unset points.
    min = max = {};
}

const std::uint8_t *PenTarget::stampRow(Point p, std::int32_t count, std::int32_t &step) {
    // Set before the lookup so that step is defined even when there is no stamp.
    step = 1;
    return stamp_ ? stamp_->alphaAt(p, count, step) : nullptr;
}

// Without a stamp the answer is false and out is left as it was.
bool PenTarget::stampWindow(Point p, std::int32_t rx, std::int32_t ry, Point &out) const {
    return stamp_ && stamp_->nearestInk(p, rx, ry, out);
}

void PenTarget::prepareRow(std::int32_t, std::int32_t, std::int32_t, std::uint32_t *,
                           std::uint8_t *) {}

std::uint8_t **PenTarget::blendRow(std::uint8_t **cursor, std::int32_t, std::int32_t, std::int32_t,
                                   const std::uint32_t *, const std::uint8_t *) {
    return cursor;
}

// Passing *this lets a plain function pointer reach the target's state; pixelOp must not be null.
std::uint8_t **PenTarget::blendPixel(std::uint8_t **cursor, std::int32_t x, std::int32_t y,
                                     std::uint32_t color, std::uint32_t coverage) {
    return pixelOp(*this, cursor, x, y, color, coverage);
}

std::int32_t PenTarget::channelValue(std::int32_t) const {
    return 0;
}

void PenTarget::setChannelValue(std::int32_t, std::int32_t) {}

void *PenTarget::reserveMargin(std::int32_t) {
    return nullptr;
}

std::uint32_t PenTarget::mixByAlpha(std::uint32_t, std::uint32_t, std::uint32_t) {
    return 0;
}

std::uint32_t PenTarget::mix(std::uint32_t, std::uint32_t, std::uint32_t) {
    return 0;
}

void PenTarget::copyPixel(std::uint32_t &, std::uint32_t) {}

ChannelSums *PenTarget::nextSums(ChannelSums *) {
    return nullptr;
}

ChannelSums *PenTarget::ownSums() {
    return nullptr;
}

void PenTarget::clearSums(ChannelSums &) {}

void PenTarget::addPixel(ChannelSums *, std::int32_t, const std::uint8_t *const *) {}

void PenTarget::subPixel(ChannelSums *, std::int32_t, const std::uint8_t *const *) {}

bool PenTarget::addCountedPixel(ChannelSums *, std::int32_t, const std::uint8_t *const *) {
    return false;
}

bool PenTarget::subCountedPixel(ChannelSums *, std::int32_t, const std::uint8_t *const *) {
    return false;
}

void PenTarget::addSums(ChannelSums &, const ChannelSums *, std::int32_t) {}

void PenTarget::subSums(ChannelSums &, const ChannelSums *, std::int32_t) {}

std::uint32_t PenTarget::averageSums(const ChannelSums &, std::int32_t) const {
    return 0;
}

std::int32_t PenTarget::alphaSum(const ChannelSums &) const {
    return 0;
}

std::uint32_t PenTarget::colorAverage(const ChannelSums &, std::int32_t) const {
    return 0;
}

std::string PenTarget::penBufTypeName(std::int32_t) const {
    return {};
}

std::unique_ptr<PenBufCore> PenTarget::createPenBuf(std::int32_t) {
    return nullptr;
}

// Reports success after the reset alone, although createPenBuf above makes no buffer by default.
bool PenTarget::bindPenBuf(PenBufCore &buffer) {
    buffer.reset();
    return true;
}

// Answers null where blendRow hands the cursor back, so a caller must not advance from this result
// unchecked.
std::uint8_t **PenTarget::blendSourcePixel(std::uint8_t **, std::int32_t, std::int32_t,
                                           const std::uint8_t *const *, std::uint32_t) {
    return nullptr;
}

std::uint8_t **PenTarget::blendSourceRow(std::uint8_t **, std::int32_t, std::int32_t, std::int32_t,
                                         const std::uint8_t *const *, const std::uint8_t *) {
    return nullptr;
}

bool PenTarget::prepareCurve() {
    return false;
}

bool PenTarget::reserveWidth(std::int32_t) {
    return false;
}

// Passing null detaches: both pointers are cleared. Colours and settings stay as they were until
// syncFromEngine.
void PenTarget::attachEngine(PenEngineLink *engine) {
    engine_ = engine;
    stamp_ = engine ? engine->stamp : nullptr;
}

std::unique_ptr<PenBufCore> PenTarget::createLoadedPenBuf(std::int32_t type, Point centre,
                                                          std::int32_t rx, std::int32_t ry) {
    std::unique_ptr<PenBufCore> buffer = createPenBuf(type);
    // The order matters, as each step runs only if the one before it succeeded. On failure the
    // unique_ptr frees the partly prepared buffer.
    if (!buffer || !buffer->setup(centre, rx, ry) || !buffer->allocate() || !buffer->load())
        return nullptr;
    return buffer;
}

} // namespace morvane
