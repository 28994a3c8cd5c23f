#pragma once

#include "core/materials/materialList.h"

#include <cstdint>
#include <string>

namespace morvane {

class MenuModel;

// A named holder through which the program uses a material: a list of items, a current
// index and the selected item (the source), from which a working item is derived.
class MaterialObject {
public:
    // Kinds of list change reported to onListChanged.
    static constexpr std::int32_t kItemRemoved = 1;
    static constexpr std::int32_t kListReplaced = 2;

    explicit MaterialObject(std::string name) : name_(std::move(name)) {}
    virtual ~MaterialObject() = default;
    MaterialObject(const MaterialObject &) = delete;
    MaterialObject &operator=(const MaterialObject &) = delete;

    const std::string &name() const { return name_; }
    void setName(const std::string &text) { name_ = text; }
    bool isEnabled() const { return enabled_; }
    std::int32_t currentIndex() const { return currentIndex_; }

    // Keeps the current index and the source right after the list changed.
    virtual bool onListChanged(std::int32_t kind, std::int32_t index) = 0;
    // Stores the flag; switching on answers isReady, switching off false.
    virtual bool setEnabled(bool on) = 0;
    virtual std::int32_t count() const = 0;
    // Empties the list; answers the former count.
    virtual std::int32_t clear() = 0;
    virtual bool select(std::int32_t index) = 0;
    virtual bool isValidIndex(std::int32_t index) const = 0;
    virtual std::int32_t kindAt(std::int32_t index) const = 0;
    virtual bool isTextureAt(std::int32_t index) const = 0;
    virtual bool isToneAt(std::int32_t index) const = 0;
    virtual TextureItem *textureAt(std::int32_t index) const = 0;
    virtual ToneItem *toneAt(std::int32_t index) const = 0;
    virtual PatternItem *patternAt(std::int32_t index) const = 0;
    virtual PatternParams *itemAt(std::int32_t index) const = 0;
    virtual PatternParams *getItem(std::int32_t index) const = 0;
    virtual PatternParams *currentItem() const = 0;
    virtual PatternParams *getCurrentItem() const = 0;
    virtual std::int32_t indexOf(const PatternParams *item) const = 0;
    virtual std::int32_t indexOfEqual(const PatternParams &item) const = 0;
    virtual bool canDuplicateAt(std::int32_t index) const = 0;
    virtual std::int32_t duplicateAt(std::int32_t index) = 0;
    virtual bool canRemoveAt(std::int32_t index) const = 0;
    virtual bool removeAt(std::int32_t index) = 0;
    // Name of the current item, null when none.
    virtual const std::string *currentName() const = 0;
    virtual std::int32_t addDefaults() = 0;
    virtual bool renameAt(std::int32_t index, const std::string &text) = 0;
    // Menu entries for the items: ids firstId + index, the marked index checked. Answers the
    // number inserted (0 for an empty list, -1 when nothing could be inserted).
    virtual std::int32_t fillMenu(MenuModel &menu, std::int32_t firstId, bool append,
                                  std::int32_t marked) const = 0;
    // Items replacing to the foreground or background colour take that colour; answers how
    // many were set.
    virtual std::int32_t setReplacementColours(std::uint32_t foreground,
                                               std::uint32_t background) = 0;
    virtual std::int32_t insertAt(std::int32_t index, std::unique_ptr<PatternParams> item) = 0;
    virtual std::int32_t insertTone(std::int32_t index, const ToneParams &params, std::int32_t zoom,
                                    const std::int32_t *offsets) = 0;
    virtual std::int32_t insertColourTexture(std::int32_t index, const Dib32 &image, bool invert,
                                             std::int32_t zoom, const std::int32_t *offsets) = 0;
    virtual std::int32_t insertGreyTexture(std::int32_t index, const Channel &image,
                                           std::int32_t zoom, const std::int32_t *offsets) = 0;
    virtual std::int32_t insertPattern(std::int32_t index, const Dib32 &image, bool flag,
                                       std::int32_t zoom, const std::int32_t *offsets) = 0;
    virtual std::int32_t insertCopy(std::int32_t index, const PatternParams &item) = 0;
    virtual std::int32_t moveItem(std::int32_t from, std::int32_t to) = 0;
    // Brings the working item up to date with the source.
    virtual bool rebuild() = 0;
    virtual bool update() { return rebuild(); }
    virtual bool isReady() const = 0;
    virtual bool renderInto(DibCore &image) = 0;
    virtual bool fillImage(DibCore &image) = 0;
    // Appends the items of the set file at path and takes its current index; count receives
    // the items read. Codes of MaterialItemList::readSet, 10 when the file cannot be opened.
    virtual std::int32_t loadSetFile(const std::string &path, std::int32_t &count);
    // Writes the items as a set file beside path and renames it over path, so a failed save
    // leaves the old file. Codes: 3 empty, 10 the file cannot be created, else writeSet's.
    virtual std::int32_t saveSetFile(const std::string &path);
    // The item list a set file reads into and writes from; none for a holder without one.
    virtual MaterialItemList *setItems() const { return nullptr; }

protected:
    bool enabled_ = false;
    std::int32_t currentIndex_ = -1;

private:
    std::string name_;
};

// A holder over an item list it does not own.
class ListMaterial : public MaterialObject {
public:
    ListMaterial(MaterialItemList *items, std::string name)
        : MaterialObject(std::move(name)), items_(items) {}

    bool onListChanged(std::int32_t kind, std::int32_t index) override;
    bool setEnabled(bool on) override;
    std::int32_t count() const override { return items_ ? items_->count() : 0; }
    std::int32_t clear() override;
    bool select(std::int32_t index) override;
    bool isValidIndex(std::int32_t index) const override {
        return index >= 0 && index <= count() - 1;
    }
    std::int32_t kindAt(std::int32_t index) const override;
    bool isTextureAt(std::int32_t index) const override {
        return kindAt(index) == PatternParams::kTexture;
    }
    bool isToneAt(std::int32_t index) const override {
        return kindAt(index) == PatternParams::kTone;
    }
    TextureItem *textureAt(std::int32_t index) const override;
    ToneItem *toneAt(std::int32_t index) const override;
    PatternItem *patternAt(std::int32_t index) const override;
    PatternParams *itemAt(std::int32_t index) const override;
    PatternParams *getItem(std::int32_t index) const override { return itemAt(index); }
    PatternParams *currentItem() const override { return itemAt(currentIndex_); }
    PatternParams *getCurrentItem() const override { return currentItem(); }
    std::int32_t indexOf(const PatternParams *item) const override;
    std::int32_t indexOfEqual(const PatternParams &item) const override;
    bool canDuplicateAt(std::int32_t index) const override { return isValidIndex(index); }
    std::int32_t duplicateAt(std::int32_t index) override;
    bool canRemoveAt(std::int32_t index) const override { return isValidIndex(index); }
    bool removeAt(std::int32_t index) override;
    const std::string *currentName() const override;
    std::int32_t addDefaults() override;
    bool renameAt(std::int32_t index, const std::string &text) override;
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

    // Takes the item as source when this holder accepts its kind; answers whether a source
    // is set.
    virtual bool setSource(PatternParams *item) = 0;
    PatternParams *source() const { return source_; }
    MaterialItemList *items() const { return items_; }
    MaterialItemList *setItems() const override { return items_; }

protected:
    MaterialItemList *items_;
    PatternParams *source_ = nullptr;
};

} // namespace morvane
