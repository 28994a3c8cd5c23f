#pragma once

#include "gui/materials/patObjListWnd.h"
#include "gui/uiframe/uiChoicePart.h"

#include <QMenu>

namespace morvane {

class ColorSlots;

// The pattern list window (window 21, "パターン"): the colour patterns the pattern fills use,
// kept in pattern sets (".pts"), with the colour replacement of one corner colour and the
// import of patterns from image files and from the selection.
class PatListWnd : public PatObjListWnd {
    Q_OBJECT
public:
    static constexpr std::int32_t kIndex = 21;
    static constexpr std::int32_t kReplaceLabel = 14;
    static constexpr std::int32_t kReplaceChoice = 15;
    static constexpr int kReplaceFirst = 4096;

    PatListWnd(AppProfile &profile, MaterialObject *holder, ColorSlots *colours);
    ~PatListWnd() override;

    void contextMenu(std::int32_t index, QPoint at) override;
    QString listHint(std::int32_t index) const override;
    bool partHint(int partIndex, Point *point, Qt::KeyboardModifiers modifiers, QString *text,
                  std::uint32_t *hintId) override;
    void drawPreview(DibDC32 &image) override;
    void drawItemCell(std::int32_t index, DibDC32 &target, const Box &cell) override;
    bool importImageFile(const std::string &path) override;
    bool importSelection(bool activeLayer) override;
    const char *importTitle() const override { return "パターン画像の取り込み"; }
    // Row r of the colour-replacement table for the current pattern.
    bool chooseReplacement(std::int32_t row);
    // The row matching the current pattern's mode and corner; 0 when none.
    std::int32_t replacementRow() const;
    // Gives the colour slots' colours to the patterns replacing to them; whether any took.
    bool takeColours();
    // The patterns took new colours: a current pattern replacing to one is applied again, so
    // that its preview and what the strokes paint show the new colour.
    void followColours();

protected:
    std::span<const MenuTable *const> menuBarTables() const override;
    const MenuTable &tabMenuTable() const override;
    std::vector<UIPartDesc> partTable() override;
    void afterSetLoaded() override;

private:
    struct Replace : UIChoiceHandler {
        explicit Replace(PatListWnd &w) : wnd(w) { params.handler = this; }
        QMenu *getMenu() override;
        bool select(std::int32_t index) override { return wnd.chooseReplacement(index); }
        QString itemText(std::int32_t index) override;
        bool getSelection(std::int32_t *index) override {
            *index = wnd.replacementRow();
            return true;
        }
        PatListWnd &wnd;
        std::unique_ptr<QMenu> menu;
        UIChoiceParams params;
    };

    ColorSlots *colours_;
    Replace replace_{*this};
};

} // namespace morvane
