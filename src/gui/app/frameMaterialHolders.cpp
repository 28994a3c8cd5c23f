/*
 * Keeps the tone and pattern choices of the paper and the brush in step with their lists. The
 * selector points either into the brush library (matiere_) or into the pen tones (penTones_),
 * which are gathered from the brushes of a set. List changes enter through
 * onMaterialListChanged(), brush changes through applyBrushMatiere(), and both settle the selector
 * before the views are told through the callbacks in views. savedMatiereIndex_ remembers the
 * library tone in use before a brush brought its own, so that it can be chosen again later.
 */
#include "gui/app/frameMaterialHolders_p.h"

#include "core/brush/penMethodObj.h"
#include "core/brush/penMethodSet.h"

namespace morvane {

FrameMaterialHolders::FrameMaterialHolders(ToneMaterial &paperTones, bool eachToneFile)
    : paperTones_(paperTones), eachToneFile_(eachToneFile),
      // Without a library of their own the brush tones share the paper tones' list.
      matiere_(eachToneFile ? &matiereItems_ : paperTones.items(), "マチエール") {}

// A brush counts as having its own tone only when its texture is switched on, present and grey; a
// null brush has none.
bool FrameMaterialHolders::hasOwnTone(const PenMethodObj *brush) {
    return brush != nullptr && brush->textureOn != 0 && brush->texture != nullptr &&
           brush->texture->isGrey();
}

const PatternParams *FrameMaterialHolders::activeMatiereTone() const {
    const PatternParams *item = selector_.currentItem();
    return selector_.isEnabled() && item != nullptr && item->isGrey() ? item : nullptr;
}

// Initialises the source on first use and tries again on the next call if that failed. The same
// object is refilled and returned each time, so a caller must check whether it is enabled: it is
// disabled when no grey tone is active or the item could not be taken over.
ToneMaterial &FrameMaterialHolders::penToneSource() {
    if (!sourceReady_)
        sourceReady_ = penToneSource_.init();
    const PatternParams *item = activeMatiereTone();
    penToneSource_.setEnabled(item != nullptr && sourceReady_ && penToneSource_.setFromItem(*item));
    return penToneSource_;
}

bool FrameMaterialHolders::onMaterialListChanged(MaterialObject *holder, std::int32_t kind,
                                                 std::int32_t index) {
    // A null holder stands for all of them: each one revalidates its own index, and only the views
    // of those that changed are refreshed.
    if (holder == nullptr) {
        if (patterns_.onListChanged(kind, index))
            call(views.patternButton);
        if (paperTones_.onListChanged(kind, index))
            call(views.toneButton);
        if (revalidateSelector(kind, index))
            refreshMatiereViews(&selector_);
    } else if (holder == &paperTones_) {
        paperTones_.onListChanged(kind, index);
        call(views.toneButton);
        // The shared list also moved the library's tones under the selector.
        if (!eachToneFile_ && revalidateSelector(kind, index)) {
            call(views.penPreview);
            call(views.penToneWindow);
        }
    } else if (holder == &selector_ || holder == &matiere_) {
        revalidateSelector(kind, index);
        if (!eachToneFile_ && paperTones_.onListChanged(kind, -1))
            call(views.toneButton);
    } else if (holder == &patterns_) {
        if (patterns_.onListChanged(kind, index))
            call(views.patternButton);
    }
    return true;
}

bool FrameMaterialHolders::revalidateSelector(std::int32_t kind, std::int32_t index) {
    // The library's index moved with its list; a chosen pen tone keeps its place after it.
    const bool onPenTone = selector_.extendedChosen();
    // Taken before the library follows its list, because both that step and the reselection below
    // can move the selector. With no selection before (-1) and an unchanged library, the selector
    // is left alone unless it was on a pen tone that is still valid.
    const std::int32_t before = selector_.currentIndex();
    const bool changed = matiere_.onListChanged(kind, index);
    if (onPenTone && penTones_.isValidIndex(penTones_.currentIndex()))
        selector_.selectIn(&penTones_, penTones_.currentIndex());
    else if (before >= 0 || changed)
        selectLibraryInSelector();
    return changed || selector_.currentIndex() != before;
}

void FrameMaterialHolders::initMaterialSelection() {
    // Only fills a gap: the paper has a tone and the selector has none. With a shared list and
    // paper tone 3, the library is set to 3 and the selector follows; a separate library already
    // on a valid 5 stays on 5.
    if (paperTones_.currentIndex() >= 0 && selector_.currentIndex() < 0) {
        // With a library of its own the library keeps its index; else it is the paper's.
        if (!eachToneFile_ || !matiere_.isValidIndex(matiere_.currentIndex()))
            matiere_.select(paperTones_.currentIndex());
        selectLibraryInSelector();
    }
    call(views.toneButton);
    call(views.penPreview);
    call(views.penToneWindow);
}

// Null and matiere_ redraw just the preview, selector_ also the list; other holders are ignored.
void FrameMaterialHolders::refreshMatiereViews(MaterialObject *holder) {
    if (holder != nullptr && holder != &selector_ && holder != &matiere_)
        return;
    call(views.penPreview);
    if (holder == &selector_)
        call(views.matiereList);
}

// Falls back to the first tone when the library's index is invalid. With an empty library the
// selector is not touched, so it keeps whatever it pointed to.
void FrameMaterialHolders::selectLibraryInSelector() {
    const std::int32_t index = matiere_.currentIndex();
    if (matiere_.isValidIndex(index))
        selector_.selectIn(&matiere_, index);
    else if (matiere_.count() > 0)
        selector_.selectIn(&matiere_, 0);
}

void FrameMaterialHolders::syncMatiereFromTone() {
    selectLibraryInSelector();
    refreshMatiereViews(&selector_);
}

bool FrameMaterialHolders::onPenToneActivated(MaterialObject *holder) {
    if (holder != &selector_)
        return true;
    const PenMethodObj *brush = views.editedBrush ? views.editedBrush() : nullptr;
    if (hasOwnTone(brush) && selector_.currentIndex() < penTones_.count() &&
        penTones_.isValidIndex(savedMatiereIndex_))
        penTones_.select(savedMatiereIndex_);
    savedMatiereIndex_ = -1;
    return true;
}

// Rebuilds the pen tones from the set, storing equal tones once. Brushes with tones A, B, A give
// the list A, B and the result 2; if the third is the brush asked for, ownIndex is 0. ownIndex
// stays -1 when brush is null or has no tone of its own.
std::int32_t FrameMaterialHolders::gatherBrushTones(const PenMethodSet &set,
                                                    const PenMethodObj *brush,
                                                    std::int32_t &ownIndex) {
    penTones_.clear();
    ownIndex = -1;
    for (std::int32_t e = 0; e < set.count(); ++e) {
        const PenMethodEntry *entry = set.at(e);
        for (std::int32_t b = 0; entry != nullptr && b < entry->count(); ++b) {
            const PenMethodObj *carrier = entry->at(b);
            if (!hasOwnTone(carrier))
                continue;
            std::int32_t at = penTones_.indexOfEqual(*carrier->texture);
            if (at < 0)
                at = penTones_.insertCopy(penTones_.count(), *carrier->texture);
            // The brush is matched by address, so an edited copy is not found here and goes
            // through the search by equality below.
            if (at >= 0 && carrier == brush)
                ownIndex = at;
        }
    }
    // The brush being edited may carry a tone the stored set does not have yet.
    if (ownIndex < 0 && hasOwnTone(brush)) {
        ownIndex = penTones_.indexOfEqual(*brush->texture);
        if (ownIndex < 0)
            ownIndex = penTones_.insertCopy(penTones_.count(), *brush->texture);
    }
    return penTones_.count();
}

bool FrameMaterialHolders::syncPenTone(const PenMethodSet *set, bool penEnd) {
    const PenMethodEntry *entry =
        set ? set->at(penEnd ? set->brushIndex : set->eraserIndex) : nullptr;
    const PenMethodObj *stored = entry ? entry->current() : nullptr;
    if (stored == nullptr)
        return false;
    // The brush window's copy of that brush holds the edits not yet stored.
    const PenMethodObj *edited = views.editedBrush ? views.editedBrush() : nullptr;
    // Unsaved edits win over the stored brush, which still has to exist for the call to get this
    // far.
    const PenMethodObj *brush = edited != nullptr ? edited : stored;
    std::int32_t own = -1;
    const std::int32_t n = gatherBrushTones(*set, hasOwnTone(brush) ? brush : nullptr, own);
    if (n == 0) {
        selectLibraryInSelector();
    } else if (hasOwnTone(brush) && own >= 0) {
        penTones_.select(own);
        selector_.selectIn(&penTones_, own);
    } else {
        // The brush has no tone of its own, but others in the set do: the pen tones get a current
        // index while the selector stays on the library.
        penTones_.select(0);
        selectLibraryInSelector();
    }
    // Saved last, after the selector has settled, for applyBrushMatiere() to return to when a
    // brush without a tone follows.
    savedMatiereIndex_ = matiere_.currentIndex();
    return true;
}

bool FrameMaterialHolders::applyBrushMatiere(const PenMethodObj *brush, const PenMethodSet *set,
                                             bool penEnd) {
    if (brush == nullptr)
        return false;
    const bool own = hasOwnTone(brush);
    if (own) {
        // A brush with its own tone needs a stored brush in the set; without one this stops before
        // any view is told.
        if (!syncPenTone(set, penEnd))
            return false;
    } else {
        // The extended tones stay those of the set (it may have been opened anew).
        std::int32_t none = -1;
        if (set != nullptr)
            gatherBrushTones(*set, nullptr, none);
        // Giving up a brush's own tone goes back to the library tone chosen before it.
        if (matiere_.isValidIndex(savedMatiereIndex_))
            matiere_.select(savedMatiereIndex_);
        selectLibraryInSelector();
    }
    // The preview is drawn once, below, when the selector has its final state.
    call(views.matiereList);
    // The brush's mode counts only if it has its own tone and the mode is a combining one;
    // otherwise the mode the view shows is kept, or TextureOutline when there is no view to ask.
    const std::int32_t mode =
        own && PenMethodObj::isCombineMode(brush->textureMode)
            ? brush->textureMode
            : (views.combineMode ? views.combineMode() : PenMethodObj::TextureOutline);
    if (views.setCombineMode)
        views.setCombineMode(mode);
    // The view's switch, if there is one, overrules the brush: a brush without a tone can still
    // leave the selector enabled on a library tone.
    selector_.setEnabled(views.toneOn ? views.toneOn() : own);
    call(views.penPreview);
    call(views.penToneWindow);
    return true;
}

void FrameMaterialHolders::onPenToneSetChanged() {
    penTones_.clear();
    // The gathered tones are gone by now, so the selector moves back to the library. Disabling it
    // next makes activeMatiereTone() return null whatever item is chosen.
    selectLibraryInSelector();
    selector_.setEnabled(false);
    call(views.penPreview);
    call(views.penToneWindow);
    call(views.penPreview);
    call(views.matiereList);
}

} // namespace morvane
