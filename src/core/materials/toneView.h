#pragma once

#include "core/materials/materialHolder.h"

#include <algorithm>
#include <cstdint>

namespace morvane {

// The brush-texture list: one index space over two holders owned elsewhere, first the
// matiere set F (the library), then the pen-tone material S (the tones the brushes carry).
// Items of S can be selected but not edited through the view: new items, set files, clearing
// and the default tones all go to F.
class MatiereTone : public MaterialObject {
public:
    MatiereTone(MaterialObject *first, MaterialObject *second)
        : MaterialObject("マチエールトーン"), first_(first), second_(second) {}

    bool onListChanged(std::int32_t kind, std::int32_t index) override;
    bool setEnabled(bool on) override;
    std::int32_t count() const override { return first_->count() + second_->count(); }
    std::int32_t clear() override;
    bool select(std::int32_t index) override;
    bool isValidIndex(std::int32_t index) const override;
    std::int32_t kindAt(std::int32_t index) const override;
    bool isTextureAt(std::int32_t index) const override;
    bool isToneAt(std::int32_t index) const override;
    TextureItem *textureAt(std::int32_t index) const override;
    ToneItem *toneAt(std::int32_t index) const override;
    PatternItem *patternAt(std::int32_t index) const override;
    PatternParams *itemAt(std::int32_t index) const override;
    PatternParams *getItem(std::int32_t index) const override { return itemAt(index); }
    PatternParams *currentItem() const override { return itemAt(currentIndex_); }
    PatternParams *getCurrentItem() const override { return currentItem(); }
    std::int32_t indexOf(const PatternParams *item) const override;
    std::int32_t indexOfEqual(const PatternParams &item) const override;
    bool canDuplicateAt(std::int32_t index) const override;
    std::int32_t duplicateAt(std::int32_t index) override;
    bool canRemoveAt(std::int32_t index) const override;
    bool removeAt(std::int32_t index) override;
    const std::string *currentName() const override;
    std::int32_t addDefaults() override;
    bool renameAt(std::int32_t index, const std::string &text) override;
    // F's entries replace the menu, a separator follows, then S's entries; the marked
    // index is checked in whichever holder it falls in. The append flag is not used.
    std::int32_t fillMenu(MenuModel &menu, std::int32_t firstId, bool append,
                          std::int32_t marked) const override;
    std::int32_t setReplacementColours(std::uint32_t foreground, std::uint32_t background) override;
    std::int32_t insertAt(std::int32_t index, std::unique_ptr<PatternParams> item) override;
    std::int32_t insertTone(std::int32_t index, const ToneParams &params, std::int32_t zoom,
                            const std::int32_t *offsets) override;
    std::int32_t insertColourTexture(std::int32_t index, const Dib32 &image, bool invert,
                                     std::int32_t zoom, const std::int32_t *offsets) override;
    std::int32_t insertGreyTexture(std::int32_t index, const Channel &image, std::int32_t zoom,
                                   const std::int32_t *offsets) override;
    std::int32_t insertPattern(std::int32_t index, const Dib32 &image, bool flag, std::int32_t zoom,
                               const std::int32_t *offsets) override;
    std::int32_t insertCopy(std::int32_t index, const PatternParams &item) override;
    std::int32_t moveItem(std::int32_t from, std::int32_t to) override;
    bool rebuild() override;
    bool isReady() const override;
    bool renderInto(DibCore &image) override;
    bool fillImage(DibCore &image) override;

    // Selects index of holder F or S; answers the view index or -1.
    std::int32_t selectIn(const MaterialObject *holder, std::int32_t index);
    // The library part: the view's indexes below its count are F's.
    MaterialObject *library() const { return first_; }
    MaterialObject *extended() const { return second_; }
    std::int32_t libraryCount() const { return first_->count(); }
    // The last selection fell among S's items (a brush's own tone).
    bool extendedChosen() const { return extendedChosen_; }
    MaterialItemList *setItems() const override { return first_->setItems(); }

private:
    // The holder and the index in it that a view index maps to.
    MaterialObject *map(std::int32_t index, std::int32_t &mapped) const;
    // Where an item inserted at a view index goes in F: at most F's end.
    std::int32_t libraryInsert(std::int32_t index) const {
        return index < 0 ? 0 : std::min(index, first_->count());
    }
    // The holder the current index falls in, with its mapped index.
    MaterialObject *currentHolder(std::int32_t &mapped) const;
    bool inSecond(std::int32_t index) const {
        std::int32_t m;
        return map(index, m) == second_;
    }

    MaterialObject *first_;
    MaterialObject *second_;
    bool extendedChosen_ = false;
};

} // namespace morvane
