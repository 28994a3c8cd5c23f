#pragma once

#include "core/base/dib32.h"
#include "core/brush/penMethodParams.h"
#include "gui/uiframe/uiCheckPart.h"
#include "gui/uiframe/uiImagePart.h"
#include "gui/uiframe/uiLabelPart.h"
#include "gui/uiframe/uiNumEditPart.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

class QMenu;

namespace morvane {

class MenuModel;

class UICtrlWnd;

// The rows of the brush windows: a label, a number field and an arrow button that opens a
// value bar for the field.

// A number field's value, range and decimals.
struct FieldNumber {
    std::int32_t value = 0;
    std::int32_t min = 0;
    std::int32_t max = 100;
    std::int32_t decimals = 0;
};

// A number field bound to one brush parameter: its part, the range and decimals it shows,
// and the parameter read and written (the parameter holds the shown value times the scale).
// Each brush window keeps one table of these, read by both its field query and its setter.
struct BrushParamField {
    std::int32_t part = 0;
    std::int32_t min = 0;
    std::int32_t max = 100;
    std::int32_t decimals = 0;
    std::int32_t (*read)(const PenMethodParams &) = nullptr;
    void (*write)(PenMethodParams &, std::int32_t) = nullptr;

    FieldNumber number(const PenMethodParams &p) const { return {read(p), min, max, decimals}; }
    // Stores v limited to the field's range.
    void store(PenMethodParams &p, std::int32_t v) const { write(p, std::clamp(v, min, max)); }
};

// The table row of a parameter member shown divided by Scale.
template <auto Member, std::int32_t Scale = 1>
constexpr BrushParamField paramField(std::int32_t part, std::int32_t min, std::int32_t max,
                                     std::int32_t decimals = 0) {
    using Stored = std::remove_cvref_t<decltype(std::declval<PenMethodParams &>().*Member)>;
    return {part,
            min,
            max,
            decimals,
            [](const PenMethodParams &p) { return static_cast<std::int32_t>(p.*Member) / Scale; },
            [](PenMethodParams &p, std::int32_t v) { p.*Member = static_cast<Stored>(v * Scale); }};
}

// The row of a part, or null.
const BrushParamField *findParamField(std::span<const BrushParamField> table, std::int32_t part);

// The window behind the number fields and their value bars.
class FieldOwner {
public:
    virtual ~FieldOwner() = default;
    // The field's number now; false when the part has none.
    virtual bool fieldNumber(std::int32_t part, FieldNumber &out) = 0;
    // A value typed, stepped or dragged into the field.
    virtual void fieldEntered(std::int32_t part, std::int32_t value) = 0;
    // The value bar's track length for the field.
    virtual std::int32_t barLength(std::int32_t) { return 100; }
    // A value bar on a scale of its own: true with the bar's range for the field, whose
    // positions barValue maps to field values.
    virtual bool barScale(std::int32_t, const FieldNumber &, FieldNumber &) { return false; }
    virtual std::int32_t barValue(std::int32_t, std::int32_t position) { return position; }
};

// The number fields' handler: every call goes to the owner by the sending part's id.
class FieldNumbers : public UINumEditHandler {
public:
    explicit FieldNumbers(FieldOwner &owner) : owner_(owner) {}
    bool getNumber(std::int32_t *value, std::int32_t *min, std::int32_t *max,
                   std::int32_t *decimals) override;
    void valueChanged(std::int32_t value) override;

private:
    FieldOwner &owner_;
};

// The arrow buttons' handler: a left press opens the value bar of the field to the left.
class FieldArrows : public UIImageHandler {
public:
    FieldArrows(UICtrlWnd &window, FieldOwner &owner) : window_(window), owner_(owner) {}
    std::int32_t getOpacity(std::int32_t) override { return 255; }
    const Dib32 *getImageAt(std::int32_t, Point *offset) override;
    void mouseDown(const UIMouse &mouse) override;

private:
    UICtrlWnd &window_;
    FieldOwner &owner_;
};

// The 12 x 16 drop-down arrow of the arrow buttons.
const Dib32 &fieldArrowImage();
// Makes `arrow` a button picture of `size` with a black arrow pointing right in its middle, as
// on a button whose menu opens beside it; false when the picture cannot be made.
bool makeRightArrowImage(Dib32 &arrow, Size size);
// The 11 x 16 right-pointing arrow of a button whose menu opens beside it.
const Dib32 &menuArrowImage();

// Runs the value bar of number part `part` of the window, in the style the setting holds now;
// false when the part is no enabled number field. While the bar is dragged every change reaches
// the field and its owner.
bool openFieldBar(UICtrlWnd &window, std::int32_t part, FieldOwner &owner);

// The number field's part of a window, or null.
UINumEditPart *numberPart(UICtrlWnd &window, std::int32_t part);

// Part descriptions of the brush windows' tables.
UIPartDesc labelPartDesc(std::int32_t id, const Box &box, const char *text);
UIPartDesc numberPartDesc(std::int32_t id, const Box &box, UINumEditParams *params);
UIPartDesc arrowPartDesc(std::int32_t id, const Box &box, UIImageParams *params);
UIPartDesc checkPartDesc(std::int32_t id, const Box &box, const char *text, UICheckParams *params);
// Appends a row: its label, number field and arrow button with the ids first, first + 1 and
// first + 2.
void appendFieldRow(std::vector<UIPartDesc> &descs, std::int32_t first, const char *text,
                    const Box &label, const Box &number, const Box &arrow, UINumEditParams *numbers,
                    UIImageParams *arrows);

// Whether a hint of this id may be shown: it differs from the one on show.
bool hintChanged(const UICtrlWnd &window, std::uint32_t hintId);

// The engine's menu as a real one: each action carries its command id as data.
void fillQMenu(QMenu &menu, const MenuModel &model);
// Checks the action of the id and clears the others.
void checkMenuItem(QMenu &menu, std::int32_t id);

// The text part's label replaced and redrawn.
void setLabelText(UICtrlWnd &window, std::int32_t part, const std::string &text);

} // namespace morvane
