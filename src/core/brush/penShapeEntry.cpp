/*
 * Creates cache entries and moves existing ones to another engine or combine routine. A new entry
 * gets its texture settings and options but no alpha here, whereas rebind rebuilds the alpha at
 * once.
 */
#include "core/brush/penShapeEntry.h"

#include "core/brush/penTipEngine.h"

#include <algorithm>
#include <new>

namespace morvane {

PenShapeEntry::PenShapeEntry(std::uint32_t key, PenTipEngine *engine, PenTextureSampler *sampler,
                             std::int32_t textureMode, std::int32_t combineIndex)
    : key(key), stamp(engine) {
    stamp.sampler = sampler;
    stamp.appliedSerial = 0;
    stamp.setTextureMode(textureMode, std::clamp(combineIndex, 0, 2), false);
}

bool PenShapeEntry::rebind(PenTipEngine *engine, const PenTipOptions &options,
                           PenTextureSampler *sampler, std::int32_t textureMode,
                           std::int32_t combineIndex, bool force) {
    // A change of options, sampler or texture mode alone does not get past this test; the caller
    // has to pass force for it.
    if (!force && stamp.engine == engine && stamp.combineIndex == combineIndex)
        return false;
    stamp.sampler = sampler;
    stamp.textureMode = textureMode;
    stamp.perLookupTexturing = 0;
    stamp.appliedSerial = 0;
    stamp.setCombine(combineIndex, false);
    stamp.engine = engine;
    stamp.setOptions(options.density, options.coverage, options.curve);
    stamp.ready = stamp.rebuildAlpha(engine) ? 1 : 0;
    // Records the curve the alpha now follows; otherwise PenShapeCache::find would see a
    // difference and rebuild it again.
    if (engine)
        curve = engine->densityCurve();
    return true;
}

PenShapeEntry *makePenShapeEntry(std::uint32_t key, PenTipEngine *engine,
                                 const PenTipOptions &options, PenTextureSampler *sampler,
                                 std::int32_t textureMode, std::int32_t combineIndex) {
    // The entry has no owner yet, so the caller must insert or delete it.
    auto *entry = new (std::nothrow) PenShapeEntry(key, engine, sampler, textureMode, combineIndex);
    if (entry)
        entry->stamp.setOptions(options.density, options.coverage, options.curve);
    return entry;
}

} // namespace morvane
