#pragma once

#include "core/brush/penDensityCurve.h"
#include "core/brush/penShapeDesc.h"

#include <cstdint>
#include <list>
#include <unordered_map>

namespace morvane {

class PenShapeEntry;
struct PenDabShape;

// Rendered dab stamps under a packed 32-bit key of the quantised shape:
//   bits 0-3 x offset and 4-7 y offset (sixteenths of a pixel), 8-15 angle (1/256 turn),
//   16 the dir flag, 17-31 the radius in sixteenths of a pixel (an image tip's zoom in whole
//   percent in bits 21-31).
// Key 0 means that the shape is not cached. Eviction is strictly by insertion order: the
// oldest key goes when the cache is full, however recently it was looked up.
class PenShapeCache {
public:
    explicit PenShapeCache(std::int32_t capacity);
    virtual ~PenShapeCache();
    PenShapeCache(const PenShapeCache &) = delete;
    PenShapeCache &operator=(const PenShapeCache &) = delete;

    // Deletes the entry when this cache or no cache owns it; entries lent by another cache
    // are left alone.
    virtual void releaseEntry(PenShapeEntry *entry);

    // Takes the engine's state before a lookup; true when a new flattening, angle or image
    // emptied the cache.
    bool configure(const PenDensityCurve &curve, const PenShapeValues &shape,
                   const PenTipOptions &options, std::int32_t imageSerial,
                   std::int32_t precisionMode);
    // The key of the shape, quantised in place; 0 when the shape is not cached.
    std::uint32_t keyOf(PenDabShape &shape) const;
    // The entry for the shape (its options and alpha brought up to date) or null; the key is
    // always written.
    PenShapeEntry *find(PenDabShape &shape, std::uint32_t &key);
    PenShapeEntry *findKey(std::uint32_t key);
    // Puts a rendered entry under key; refused (false) for a key already present. Entries
    // without an owner become this cache's.
    bool insert(std::uint32_t key, PenShapeEntry *entry);
    bool remove(std::uint32_t key);
    void clear();
    // Lists the keys, newest first, through the thread's message sink, marking with "*" those
    // whose bits under mask equal value (no marks when mask is 0); the number listed.
    std::int32_t dump(std::uint32_t mask, std::uint32_t value) const;

    std::int32_t count() const { return static_cast<std::int32_t>(order_.size()); }
    std::int32_t capacity() const { return capacity_; }
    const PenDensityCurve &densityCurve() const { return curve_; }
    const PenShapeValues &shapeValues() const { return shape_; }
    const PenTipOptions &tipOptions() const { return options_; }
    std::int32_t imageSerial() const { return imageSerial_; }
    std::int32_t precisionMode() const { return precisionMode_; }

protected:
    void resetMemo() { memoValid_ = false; }
    // Stores shape values and options after a clearing.
    void takeShape(const PenShapeValues &shape, const PenTipOptions &options) {
        shape_ = shape;
        options_ = options;
    }
    void setPrecisionMode(std::int32_t mode) { precisionMode_ = mode; }
    void setDensityCurve(const PenDensityCurve &curve) { curve_ = curve; }

private:
    bool quantizeGenerated(PenDabShape &shape) const;

    struct Slot {
        PenShapeEntry *entry;
        std::list<std::uint32_t>::iterator order;
    };
    std::unordered_map<std::uint32_t, Slot> map_;
    std::list<std::uint32_t> order_; // newest first
    std::int32_t capacity_;
    bool memoValid_ = false;
    std::uint32_t memoKey_ = 0;
    PenShapeEntry *memoEntry_ = nullptr;
    PenDensityCurve curve_;
    PenShapeValues shape_;
    PenTipOptions options_;
    std::int32_t imageSerial_ = -1;
    std::int32_t precisionMode_ = 0;
};

} // namespace morvane
