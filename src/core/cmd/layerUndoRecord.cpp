/*
 * Keeps the changes of one layer command and plays them back or forth on the live layer and mask
 * lists. capture() runs once the command has done its work: an accept overload checks each change
 * against the lists, and the record takes them only if all pass. apply() then runs the restore
 * overload of each change. Ownership swings between list and record: a held layer is owned by the
 * record while it is out of the list, and merely remembered by pointer while it is in. That
 * pointer lets a restore refuse a row that now shows another layer.
 */
#include "core/cmd/layerUndoRecord_p.h"

#include "core/base/blkPlanes.h"
#include "core/materials/materialItem.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerList.h"
#include "core/paper/layers/layerPtrList.h"
#include "core/paper/masks/maskList.h"
#include "core/paper/paper.h"

#include <algorithm>

namespace morvane {

using namespace undoChange;

LayerUndoRecord::LayerUndoRecord(const UndoRecordSetup &setup)
    : UndoRecord(kUndoKindLayer, setup) {}

LayerUndoRecord::~LayerUndoRecord() = default;

// Looks at the first change only, so the record must hold at least one. The member names of the
// change's type pick the branch at compile time; types holding neither kind of layer, such as runs
// or masks, answer false.
bool LayerUndoRecord::ownsLayer() const {
    return std::visit(
        [](const auto &c) {
            if constexpr (requires { c.layer.owned; })
                return c.layer.owned != nullptr;
            else if constexpr (requires { c.old.owned; })
                return c.old.owned != nullptr;
            else
                return false;
        },
        changes_[0]);
}

bool LayerUndoRecord::capture(UndoInfo &info) {
    // Every change is checked before the record takes any: a refused list keeps its objects
    // for the handler.
    if (info.op == 0 || info.op > kLayerOpFilterLast || !paper_ || !captureStates(info))
        return false;
    // accept() may fill in remembered pointers, but it moves no owned object out of a change.
    for (UndoChange &change : info.changes) {
        if (!std::visit([this](auto &c) { return accept(c); }, change))
            return false;
    }
    changes_ = std::move(info.changes);
    op_ = info.op;
    return true;
}

// Keeps a plain pointer to the layer now in the row, for unlink() and swap() to compare with
// later. An empty row refuses the change.
bool LayerUndoRecord::rememberAt(HeldLayer &layer, std::int32_t index) {
    layer.listed = layers_->at(index);
    return layer.listed != nullptr;
}

LayerBase *LayerUndoRecord::listedAt(std::int32_t index) const {
    return layers_->at(index);
}

bool LayerUndoRecord::accept(AddedLayer &c) {
    return rememberAt(c.layer, c.index);
}

bool LayerUndoRecord::accept(RemovedLayer &c) {
    // The index may equal the count, because the layer is already gone: removing row 4 of 5 leaves
    // 4 layers, and undo inserts at 4.
    if (c.index < 0 || c.index > layers_->count() || !c.layer)
        return false;
    // Undo hands the layer back to the list, and redo then recognises it by this pointer.
    c.layer.listed = c.layer.owned.get();
    return true;
}

bool LayerUndoRecord::accept(RemovedFolder &c) {
    if (c.index < 0 || c.index > layers_->count() || !c.layer)
        return false;
    c.layer.listed = c.layer.owned.get();
    return true;
}

bool LayerUndoRecord::accept(ReplacedLayer &c) {
    // The remembered layer is the new one in the row; the owned one is the layer it replaced.
    return rememberAt(c.old, c.index) && c.old;
}

bool LayerUndoRecord::accept(MovedLayer &c) {
    return listedAt(c.to) != nullptr;
}

bool LayerUndoRecord::accept(MovedFolder &c) {
    return listedAt(c.to) != nullptr;
}

bool LayerUndoRecord::accept(ShiftedDepths &c) {
    return c.first >= 0 && c.rows >= 1 && c.first + c.rows <= layers_->count();
}

bool LayerUndoRecord::accept(RemovedRun &c) {
    // The run is already out, so its first row may lie past the end. With rows 3 and 4 of 5
    // removed, the count is 3 and the cache row becomes 2. An emptied list gives -1 and is
    // refused.
    c.cacheRow = std::min(c.first, layers_->count() - 1);
    return c.cacheRow >= 0 && c.removed;
}

bool LayerUndoRecord::accept(InsertedRun &c) {
    if (!listedAt(c.first))
        return false;
    // The new layers are in the list now: the held set starts empty.
    c.held = std::make_unique<LayerPtrList>();
    return true;
}

bool LayerUndoRecord::accept(ExchangedRun &c) {
    return listedAt(c.index) && c.old;
}

bool LayerUndoRecord::accept(ExchangedStored &c) {
    return listedAt(c.index) && c.old;
}

bool LayerUndoRecord::accept(MergedLayers &c) {
    // The row at index now shows the merged layer, while the change must own both the former lower
    // layer and the upper one.
    if (!rememberAt(c.old, c.index) || !c.upper || !c.old)
        return false;
    c.upper.listed = c.upper.owned.get();
    return true;
}

bool LayerUndoRecord::accept(ReplacedPair &c) {
    return rememberAt(c.old, c.index) && c.upperOld && c.old &&
           rememberAt(c.upperOld, c.upperIndex);
}

bool LayerUndoRecord::accept(SplitLayer &c) {
    // The split-off layer is expected right after the row it came from.
    return rememberAt(c.old, c.index) && rememberAt(c.added, c.index + 1) && c.old;
}

bool LayerUndoRecord::accept(CollapsedRun &c) {
    c.cacheRow = std::min(c.first, layers_->count() - 1);
    return c.cacheRow >= 0 && c.old;
}

bool LayerUndoRecord::accept(Recoloured &c) {
    c.listed = listedAt(c.index);
    return c.listed != nullptr;
}

bool LayerUndoRecord::accept(Retextured &c) {
    // No texture in the change: the command took the layer's texture away.
    c.listed = listedAt(c.index);
    return c.listed != nullptr;
}

bool LayerUndoRecord::accept(ReplacedExtraPlanes &c) {
    c.listed = listedAt(c.index);
    return c.listed && c.old;
}

bool LayerUndoRecord::accept(ReplacedAlphaPlane &c) {
    c.listed = listedAt(c.index);
    return c.listed && c.old;
}

bool LayerUndoRecord::accept(ChangedAttributes &c) {
    c.listed = listedAt(c.index);
    return c.listed != nullptr;
}

bool LayerUndoRecord::accept(MaskSlotChanged &c) {
    // Only an exchange that still holds the former mask can be undone. This is why a folder
    // transform that left its mask alone records no mask change.
    return c.change.kind() == MaskSlotChange::Kind::Exchanged && c.change.holdsMask() &&
           masks_->at(c.mask) != nullptr;
}

bool LayerUndoRecord::unlink(HeldLayer &layer, std::int32_t index) {
    // Refuses when the record already owns the layer or the row shows another one, so the same
    // direction cannot run twice in a row.
    if (layer.owned || layers_->at(index) == nullptr || layers_->at(index) != layer.listed)
        return false;
    return layers_->detachAt(index, &layer.owned);
}

bool LayerUndoRecord::insert(HeldLayer &layer, std::int32_t index) {
    if (!layer.owned || index < 0 || index > layers_->count())
        return false;
    // Ownership passes to the list while the remembered pointer stays, which lets a later unlink()
    // find the layer. An index equal to the count appends.
    return layers_->insertAt(index, std::move(layer.owned)) == index;
}

bool LayerUndoRecord::swap(HeldLayer &layer, std::int32_t index) {
    LayerBase *there = layers_->at(index);
    if (!layer.owned || there == nullptr || there != layer.listed)
        return false;
    // Fetched before the swap, because afterwards the owned pointer holds the layer that was in
    // the row. As the two trade places, the same call serves undo and redo.
    LayerBase *incoming = layer.owned.get();
    layers_->swapAt(index, layer.owned);
    incoming->setIndex(index);
    layer.listed = incoming;
    return true;
}

bool LayerUndoRecord::toggle(HeldLayer &layer, std::int32_t index, bool in) {
    // Each direction is the exact reverse of the other, so repeated undo and redo pass one layer
    // object to and fro.
    return in ? insert(layer, index) : unlink(layer, index);
}

bool LayerUndoRecord::shiftDepths(std::int32_t first, std::int32_t count, std::int32_t delta) {
    if (first < 0 || count < 0 || first + count > layers_->count())
        return false;
    for (std::int32_t i = first; i < first + count; ++i)
        layers_->at(i)->setDepth(layers_->at(i)->depth() + delta);
    return true;
}

bool LayerUndoRecord::restore(AddedLayer &s, bool redo) {
    // Undo takes the added layer out and redo puts it back; a removed layer goes the opposite way.
    if (!toggle(s.layer, s.index, redo))
        return false;
    markCache(CacheRule::From, s.index);
    return true;
}

bool LayerUndoRecord::restore(RemovedLayer &s, bool redo) {
    if (!toggle(s.layer, s.index, !redo))
        return false;
    markCache(CacheRule::From, s.index);
    return true;
}

bool LayerUndoRecord::restore(RemovedFolder &s, bool redo) {
    // The members start at the folder's own row once it is out, and one row later once it is in.
    // For a folder at 2 with 3 members, redo shifts rows 2 to 4 by -1 and undo shifts rows 3 to 5
    // by 1.
    const bool ok = redo ? unlink(s.layer, s.index) && shiftDepths(s.index, s.members, -1)
                         : insert(s.layer, s.index) && shiftDepths(s.index + 1, s.members, 1);
    if (!ok)
        return false;
    markCache(CacheRule::From, s.index);
    return true;
}

bool LayerUndoRecord::restore(ReplacedLayer &s, bool) {
    if (!swap(s.old, s.index))
        return false;
    markCache(CacheRule::Same, s.index);
    return true;
}

bool LayerUndoRecord::restore(MovedLayer &s, bool redo) {
    const std::int32_t from = redo ? s.from : s.to, to = redo ? s.to : s.from;
    if (layers_->at(from) == nullptr || layers_->moveLayer(from, to) != to)
        return false;
    if (s.setsDepth)
        layers_->at(to)->setDepth(redo ? s.depthAfter : s.depthBefore);
    // Every row between the two ends has shifted, so the caches are marked from the lower one.
    markCache(CacheRule::From, std::min(s.from, s.to));
    return true;
}

bool LayerUndoRecord::restore(MovedFolder &s, bool redo) {
    // The target counts as a gap with the moved rows still in place. Two rows moved from 5 to 2
    // now lie at 2 and 3, and go back to gap 5 + 2 = 7, which lands them at 5 again. Two rows
    // moved from 1 to gap 6 now lie at 6 - 2 = 4 and go back to 1.
    bool ok = false;
    if (redo)
        ok = layers_->moveLayers(s.from, s.to, s.depthAfter, s.members) == s.to;
    else if (s.to < s.from)
        ok = layers_->moveLayers(s.to, s.from + s.members, s.depthBefore, s.members) ==
             s.from + s.members;
    else
        ok = layers_->moveLayers(s.to - s.members, s.from, s.depthBefore, s.members) == s.from;
    if (!ok)
        return false;
    markCache(CacheRule::From, std::min(s.from, s.to));
    return true;
}

bool LayerUndoRecord::restore(ShiftedDepths &s, bool redo) {
    return shiftDepths(s.first, s.rows, redo ? s.delta : -s.delta);
}

bool LayerUndoRecord::restore(RemovedRun &s, bool redo) {
    LayerPtrList &held = *s.removed;
    // extra counts the rows beyond the first, so an extra of 2 means three layers. The held set
    // must be empty before it takes the run and exactly full before it gives it back.
    const bool ok =
        redo ? held.empty() && layers_->removeLayers(s.first, s.extra + 1, held)
             : held.count() == s.extra + 1 && layers_->insertLayers(s.first, s.extra + 1, held);
    if (!ok)
        return false;
    markCache(CacheRule::From, s.cacheRow);
    return true;
}

bool LayerUndoRecord::restore(InsertedRun &s, bool redo) {
    // The mirror image of RemovedRun: here redo inserts and undo removes.
    const bool ok = redo ? s.held->count() == s.extra + 1 &&
                               layers_->insertLayers(s.first, s.extra + 1, *s.held)
                         : s.held->empty() && layers_->removeLayers(s.first, s.extra + 1, *s.held);
    if (!ok)
        return false;
    markCache(CacheRule::From, s.first);
    return true;
}

bool LayerUndoRecord::restore(ExchangedRun &s, bool) {
    // The count swapped must match the held set, whichever the direction; afterwards the set holds
    // the layers that were in the list.
    if (layers_->swapLayerRun(s.first, *s.old) != s.old->count())
        return false;
    markCache(CacheRule::From, s.index);
    return true;
}

bool LayerUndoRecord::restore(ExchangedStored &s, bool) {
    if (layers_->swapStoredLayers(*s.old) != s.old->count())
        return false;
    markCache(CacheRule::From, s.index);
    return true;
}

bool LayerUndoRecord::restore(MergedLayers &s, bool redo) {
    // The merged row is exchanged in both directions, while the upper layer returns on undo and
    // leaves on redo.
    if (!swap(s.old, s.index) || !toggle(s.upper, s.upperIndex, !redo))
        return false;
    markCache(CacheRule::From, s.index);
    return true;
}

bool LayerUndoRecord::restore(ReplacedPair &s, bool) {
    if (!swap(s.old, s.index) || !swap(s.upperOld, s.upperIndex))
        return false;
    markCache(CacheRule::From, s.index);
    return true;
}

bool LayerUndoRecord::restore(SplitLayer &s, bool redo) {
    // Undo puts the undivided layer back and takes the split-off one out; redo reverses both.
    if (!swap(s.old, s.index) || !toggle(s.added, s.index + 1, redo))
        return false;
    markCache(CacheRule::From, s.index);
    return true;
}

bool LayerUndoRecord::restore(CollapsedRun &s, bool redo) {
    LayerPtrList &held = *s.old;
    if (held.empty() || layers_->at(s.first) == nullptr || s.extra < 0)
        return false;
    // Redo needs that many rows after the first, and undo needs the whole former run in the held
    // set.
    if (redo ? s.extra > layers_->count() - 1 - s.first : held.count() < s.extra + 1)
        return false;
    // The held set's head goes into the row, the row's layer to its tail.
    std::unique_ptr<LayerBase> head = held.takeHead();
    head->setIndex(s.first);
    layers_->swapAt(s.first, head);
    held.append(std::move(head));
    // With an extra of 2, undo starts from M in the row and A, B, C held, and ends with A, B, C in
    // the list and M held. Redo puts M back, holds A, then takes B and C from the same row, since
    // each removal moves the next one up to it. The set is thus in its old order for the next
    // undo.
    for (std::int32_t k = 0; k < s.extra; ++k) {
        if (redo) {
            std::unique_ptr<LayerBase> removed;
            if (!layers_->detachAt(s.first + 1, &removed))
                return false;
            held.append(std::move(removed));
        } else if (layers_->insertAt(s.first + 1 + k, held.takeHead()) != s.first + 1 + k) {
            return false;
        }
    }
    markCache(CacheRule::From, s.cacheRow);
    return true;
}

bool LayerUndoRecord::restore(Recoloured &s, bool redo) {
    LayerBase *layer = layers_->at(s.index);
    if (layer != s.listed)
        return false;
    layer->setColor(redo ? s.colourAfter : s.colourBefore);
    return true;
}

bool LayerUndoRecord::restore(Retextured &s, bool) {
    LayerBase *layer = layers_->at(s.index);
    if (layer != s.listed)
        return false;
    // The setter consumes the held texture, so the layer's former one comes out through a separate
    // pointer. Either may be null, for a layer without a texture.
    std::unique_ptr<PatternParams> previous;
    layer->setTexture(std::move(s.old), &previous);
    s.old = std::move(previous);
    return true;
}

bool LayerUndoRecord::restore(ReplacedExtraPlanes &s, bool) {
    LayerBase *layer = layers_->at(s.index);
    if (layer != s.listed)
        return false;
    layer->swapExtraPlanes(s.old);
    markCache(CacheRule::Same, s.index);
    return true;
}

bool LayerUndoRecord::restore(ReplacedAlphaPlane &s, bool) {
    LayerBase *layer = layers_->at(s.index);
    // Checked before the plane is handed over. On success the former plane takes its place in the
    // record for the opposite direction.
    if (!s.old || !s.old->isValid() || layer != s.listed || !layer->image())
        return false;
    std::unique_ptr<BlkImgChannel> old;
    if (!layer->image()->replacePlane(layer->alphaPlaneIndex(), s.old, &old))
        return false;
    s.old = std::move(old);
    // The layer object stays in its row with a new alpha plane, so its thumbnail is brought up to
    // date here.
    layer->updateThumbnail(layer->rect());
    markCache(CacheRule::Same, s.index);
    return true;
}

bool LayerUndoRecord::restore(ChangedAttributes &s, bool) {
    LayerBase *layer = layers_->at(s.index);
    if (layer != s.listed)
        return false;
    // Exchanging the values makes one path serve both directions. The name is exchanged only when
    // the change carries one.
    std::swap(layer->attrs(), s.old);
    if (s.oldName) {
        std::string previous = layer->name();
        layer->setName(std::move(*s.oldName));
        *s.oldName = std::move(previous);
    }
    return true;
}

bool LayerUndoRecord::restore(MaskSlotChanged &s, bool redo) {
    return s.change.apply(*masks_, redo);
}

bool LayerUndoRecord::apply(std::int32_t direction) {
    // A record's changes touch different objects (a layer run and a mask): both directions
    // take them in the order they were handed over.
    const bool redo = direction == kRedo;
    for (UndoChange &change : changes_) {
        // A refused change ends the call before the state flips, so the record does not count as
        // applied.
        if (!std::visit([&](auto &c) { return restore(c, redo); }, change))
            return false;
    }
    flipState();
    finishLayerOp(direction);
    // The mask replaced beside the layer.
    for (const UndoChange &change : changes_)
        if (const auto *mask = std::get_if<MaskSlotChanged>(&change))
            finishMaskOp(direction, mask->mask, nullptr, true);
    return true;
}

} // namespace morvane
