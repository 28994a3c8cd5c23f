/*
 * Builds the pattern window on top of the shared material list window, giving it the pattern
 * commands, the pattern set library and its own parts table. Colour replacement works from one
 * static table: choosing a row writes its mode and corner into the current item, hands the colour
 * slots' colours to the holder and applies the item, and the same table is searched backwards to
 * show which row is active. Both imports insert a new item into the holder, name it and make it
 * current. The holder and the colour slots are plain pointers that may be null, so methods that
 * start from them test them first.
 */
#include "gui/materials/patListWnd.h"

#include "core/app/colorSlots.h"
#include "core/app/commandIds.h"
#include "core/base/appException.h"
#include "core/base/messageSink.h"
#include "core/base/printfText.h"
#include "core/fileio/imageFileDib.h"
#include "core/materials/materialHolder.h"
#include "gui/base/recentFileList.h"
#include "gui/materials/materialDraw.h"
#include "gui/materials/materialImport_p.h"
#include "gui/materials/materialMenus.h"
#include "gui/settings/appProfile.h"
#include "gui/uiframe/uiBitmaps.h"

#include <QMenu>

namespace morvane {

namespace {

// The colour-replacement label and selector that end the pattern window's parts.
const UIPartDesc kReplaceParts[] = {
    {14, kUILabel, 84, 103, 29, 14, 0, 0, 0, 0, 0x24, 0x20, "色置換", nullptr},
    {15, kUIChoice, 116, 102, 64, 17, 0, 0, 0, 0, 0x25, 0x21, nullptr, nullptr},
};

// The colour-replacement rows: mode, corner of the 3 x 3 grid and text; "-" separates.
struct ReplaceRow {
    std::int32_t mode;
    std::int32_t corner;
    const char *text;
};
// A row's position is its choice index and, with kReplaceFirst added, its menu number, so
// reordering rows changes both. Mode -1 marks a separator, which cannot be chosen. The corners
// number the grid row by row: 0 and 2 are the top ends, 6 and 8 the bottom ends.
constexpr ReplaceRow kReplaceRows[] = {
    {0, 0, "なし"},         {-1, 0, "-"}, {1, 0, "左上->透明"}, {2, 0, "左上->前景色"},
    {3, 0, "左上->背景色"}, {-1, 0, "-"}, {1, 2, "右上->透明"}, {2, 2, "右上->前景色"},
    {3, 2, "右上->背景色"}, {-1, 0, "-"}, {1, 6, "左下->透明"}, {2, 6, "左下->前景色"},
    {3, 6, "左下->背景色"}, {-1, 0, "-"}, {1, 8, "右下->透明"}, {2, 8, "右下->前景色"},
    {3, 8, "右下->背景色"},
};
// Must equal the number of rows above, separators included: the loops and the range check use this
// count and not the array's own size.
constexpr std::int32_t kReplaceRowCount = 17;

// The mark of a pattern with colour replacement: the corner glyph of the shared pictures.
constexpr int kReplaceMarkPicture = UiBitmaps::kCornerTriangle;

// Created on the first call and kept until the program ends, so the reference given to the base
// class outlasts the window.
RecentFileList &patternRecent() {
    static RecentFileList list("patFileMRU", "patFile%d", 32, 30);
    return list;
}

void checker(Dib32 &image, const Box &box) {
    for (std::int32_t y = std::max(box.y, 0); y < std::min(box.y + box.h, image.height); ++y)
        for (std::int32_t x = std::max(box.x, 0); x < std::min(box.x + box.w, image.width); ++x) {
            // The squares are 8 pixels wide and counted from the box's corner, so each cell starts
            // with a light one wherever it lies: offset (9, 3) gives 1 + 0, dark, and (9, 9) gives
            // 1 + 1, light.
            const bool dark = (((x - box.x) >> 3) + ((y - box.y) >> 3)) & 1;
            std::uint8_t *p = image.getPixelPtr(x, y);
            p[0] = p[1] = p[2] = dark ? 0xC8 : 0xE0;
            p[3] = 255;
        }
}

} // namespace

// The commands and library fields are matched by position, so their order must follow the structs.
// The library holds pointers into the profile, which therefore has to outlive the window.
PatListWnd::PatListWnd(AppProfile &profile, MaterialObject *holder, ColorSlots *colours)
    : PatObjListWnd(profile, holder, "パターン",
                    Commands{cmd::kDuplicatePattern, cmd::kDeletePattern, cmd::kPatternSettings,
                             cmd::kOpenPatternSet, cmd::kAddPatternSet, cmd::kSavePatternSet,
                             cmd::kOverwritePatternSet, cmd::kStartupPatternSet,
                             cmd::kPatternIconsSmall, cmd::kPatternIconsStandard,
                             cmd::kPatternIconsLarge, cmd::kPatternPopup, cmd::kRecentPatternSet,
                             cmd::kPatternFromImage, cmd::kPatternFromSelection},
                    Library{kIndex, ".pts", "Pattern set (*%s)|*%s||", "default.pts",
                            &profile.patPath, &profile.patFile, &profile.patFltIndex,
                            &profile.lastPatFile, &profile.lastPatIndex, &profile.popupPatListWnd},
                    patternRecent()),
      colours_(colours) {
    setObjectName(QStringLiteral("patListWnd"));
    // The set is read before any part exists; createWindow later shows the holder's current item
    // in the parts.
    loadStartupSet(true);
}

PatListWnd::~PatListWnd() = default;

std::span<const MenuTable *const> PatListWnd::menuBarTables() const {
    return materialMenus::patternBar();
}

const MenuTable &PatListWnd::tabMenuTable() const {
    return materialMenus::patternPopup();
}

std::vector<UIPartDesc> PatListWnd::partTable() {
    // The shared table is cut before the brightness label, because ids 14 and 15 belong to the
    // replacement parts in this window.
    const auto shared = designParts().first(kBrightnessLabel);
    std::vector<UIPartDesc> table(shared.begin(), shared.end());
    table.insert(table.end(), std::begin(kReplaceParts), std::end(kReplaceParts));
    std::vector<UIPartDesc> descs = describeList(table);
    for (UIPartDesc &d : descs) {
        if (d.id == kInvert)
            d.flags |= uiflag::kHidden; // patterns are never inverted here
        // describeList fills in the handler of the item choice alone, so this second choice part
        // gets its own here.
        if (d.id == kReplaceChoice)
            d.params = &replace_.params;
    }
    return descs;
}

void PatListWnd::contextMenu(std::int32_t index, QPoint at) {
    // A right click on an item selects it first, so the popup's commands, which work on the
    // current item, act on the one clicked.
    const bool onItem = index >= 0 && selectItem(index);
    openPopup(onItem ? materialMenus::patternItemPopup() : materialMenus::patternEmptyPopup(), at);
}

QString PatListWnd::listHint(std::int32_t index) const {
    const PatternParams *item = holder_ ? holder_->itemAt(index) : nullptr;
    if (item == nullptr)
        return QString::fromStdString(
            printfText("%s集 : ", holder_ ? holder_->name().c_str() : "") +
            (profile_.toolListAutoAppend ? "[クリック]新規追加" : "[Shift+クリック]新規追加"));
    return QString::fromStdString(
        printfText("パターン%d： %s", index + 1, item->name.c_str()) +
        " ： [クリック]選択、[右クリック]メニュー、[Alt+クリック]削除、[Ctrl+Shift+クリック]挿入、"
        "[Ctrl+Alt+クリック]複製、[ドラッグ]移動");
}

bool PatListWnd::partHint(int partIndex, Point *point, Qt::KeyboardModifiers, QString *text,
                          std::uint32_t *) {
    // False means there is no hint at all: no text to fill, or a list point that hits nothing. A
    // part without a hint still answers true, with the text emptied.
    if (text == nullptr)
        return false;
    static const char *const kHints[] = {
        nullptr,
        "パターン ポップアップ選択",
        "パターン 移動X ： パターンの描画位置を左右に移動します ： 正の値で右に移動 (pixel単位)",
        "パターン 移動Y ： パターンの描画位置を上下に移動します ： 正の値で下に移動 (pixel単位)",
        "パターン ズーム ： パターンを拡大縮小します (100=100%)",
    };
    switch (partIndex) {
    case kList: {
        if (point == nullptr)
            return false;
        const std::int32_t n = listItemAt(*point);
        if (n < 0)
            return false;
        *text = listHint(n);
        return true;
    }
    case kItemChoice:
        *text = QString::fromUtf8(kHints[1]);
        return true;
    case kOffsetXLabel:
    case kOffsetX:
    case kOffsetXArrows:
        *text = QString::fromUtf8(kHints[2]);
        return true;
    case kOffsetYLabel:
    case kOffsetY:
    case kOffsetYArrows:
        *text = QString::fromUtf8(kHints[3]);
        return true;
    case kZoomLabel:
    case kZoom:
    case kZoomArrows:
        *text = QString::fromUtf8(kHints[4]);
        return true;
    case kRepeat:
        *text = QStringLiteral(
            "パターン 反復 ： 画像パターンパターンを折り返し反転して 継ぎ目を消します");
        return true;
    case kPreview:
        *text = QStringLiteral("パターン プレビュー");
        return true;
    case kReplaceLabel:
    case kReplaceChoice:
        *text = QStringLiteral("色置換 ： パターン中の1色を他の色に置き換えます");
        return true;
    default:
        text->clear();
        return true;
    }
}

void PatListWnd::drawPreview(DibDC32 &image) {
    checker(image, Box{0, 0, image.width, image.height});
    if (holder_ == nullptr)
        return;
    // The pattern goes into a separate transparent image, because it has to be blended by its
    // alpha over the checkerboard. If filling fails, the bare checkerboard stays.
    Dib32 pattern;
    if (!pattern.create(image.width, image.height, true))
        return;
    pattern.fillAll(0);
    if (!holder_->fillImage(pattern))
        return;
    for (std::int32_t y = 0; y < image.height; ++y)
        for (std::int32_t x = 0; x < image.width; ++x) {
            const std::uint8_t *s = pattern.getPixelPtr(x, y);
            std::uint8_t *d = image.getPixelPtr(x, y);
            const std::uint32_t a = s[3];
            // Adding 127 rounds the division to the nearest value: source 200 at alpha 128 over
            // 224 gives 54048 / 255 = 211.95, stored as 212 and not 211.
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<std::uint8_t>((s[c] * a + d[c] * (255 - a) + 127) / 255);
        }
}

void PatListWnd::drawItemCell(std::int32_t index, DibDC32 &target, const Box &cell) {
    // The checkerboard must come first, since the base class blends the picture over whatever the
    // cell already holds.
    checker(target, cell);
    PatObjListWnd::drawItemCell(index, target, cell);
    // The mark goes on last, over picture and frame, at the cell's top right whichever corner is
    // replaced: for a cell at x 40 that is 32 wide it starts at x 58.
    const PatternParams *item = holder_->itemAt(index);
    if (item != nullptr && item->replaceMode != 0)
        UiBitmaps::draw(target, Point{cell.x + cell.w - 14, cell.y - 2}, kReplaceMarkPicture);
}

// --- colour replacement ----------------------------------------------------------------------

std::int32_t PatListWnd::replacementRow() const {
    const PatternParams *item = holder_ ? holder_->itemAt(holder_->currentIndex()) : nullptr;
    if (item == nullptr)
        return 0;
    // Mode 0 matches whatever the corner, so an item with mode 0 and corner 8 gives row 0.
    // Otherwise both must agree: mode 2 with corner 6 gives row 11.
    for (std::int32_t r = 0; r < kReplaceRowCount; ++r)
        if (kReplaceRows[r].mode == item->replaceMode &&
            (item->replaceMode == 0 || kReplaceRows[r].corner == item->anchor))
            return r;
    return 0;
}

QMenu *PatListWnd::Replace::getMenu() {
    if (!menu) {
        menu = std::make_unique<QMenu>();
        for (std::int32_t r = 0; r < kReplaceRowCount; ++r) {
            if (kReplaceRows[r].mode < 0) {
                menu->addSeparator();
                continue;
            }
            QAction *a = menu->addAction(QString::fromUtf8(kReplaceRows[r].text));
            // The number counts separators too, so taking kReplaceFirst away gives the table row
            // directly: row 6 is stored as 4102.
            a->setData(kReplaceFirst + r);
            a->setCheckable(true);
        }
    }
    // The menu is built once, but its tick is set on each call, as another pattern may have become
    // current since.
    const std::int32_t row = wnd.replacementRow();
    for (QAction *a : menu->actions())
        a->setChecked(!a->isSeparator() && a->data().toInt() == kReplaceFirst + row);
    params.commandBase = kReplaceFirst;
    return menu.get();
}

QString PatListWnd::Replace::itemText(std::int32_t) {
    return QString::fromUtf8(kReplaceRows[wnd.replacementRow()].text);
}

bool PatListWnd::takeColours() {
    if (holder_ == nullptr || colours_ == nullptr)
        return false;
    return holder_->setReplacementColours(colours_->foreground, colours_->background) > 0;
}

bool PatListWnd::chooseReplacement(std::int32_t row) {
    PatternParams *item = holder_ ? holder_->itemAt(holder_->currentIndex()) : nullptr;
    if (item == nullptr || row < 0 || row >= kReplaceRowCount || kReplaceRows[row].mode < 0)
        return false;
    // Mode and corner are stored before takeColours, so the holder sees the new choice when it
    // hands out colours. Its result does not matter here, because the item is applied in either
    // case.
    item->replaceMode = kReplaceRows[row].mode;
    item->anchor = kReplaceRows[row].corner;
    takeColours();
    selectAndApply(holder_->currentIndex());
    return true;
}

void PatListWnd::afterSetLoaded() {
    // Patterns just read from a file get the present slot colours, not whatever colours were in
    // use when the set was saved.
    if (takeColours())
        followColours();
}

void PatListWnd::followColours() {
    const PatternParams *item = holder_ ? holder_->itemAt(holder_->currentIndex()) : nullptr;
    // The other modes do not depend on the colour slots, so a colour change leaves them alone and
    // costs no update.
    if (item != nullptr && (item->replaceMode == PatternParams::kReplaceForeground ||
                            item->replaceMode == PatternParams::kReplaceBackground))
        applyCurrent(false);
}

// --- imports ---------------------------------------------------------------------------------

bool PatListWnd::importImageFile(const std::string &path) {
    Dib32 image;
    if (holder_ == nullptr || !loadImageFile(image, path, true)) {
        logError("PatListWnd: cannot read the image file " + path + "\n");
        showAppError(56);
        return false;
    }
    const std::int32_t at = holder_->insertPattern(holder_->count(), image, false, 100, nullptr);
    if (at < 0) {
        showAppError(56);
        return false;
    }
    selectAndApply(at);
    // The name is set after selectAndApply has refreshed the parts, so the item choice is
    // repainted below to show it.
    holder_->renameAt(at, fileTitle(path));
    if (UIPart *p = parts.part(kItemChoice))
        p->update();
    return true;
}

bool PatListWnd::importSelection(bool activeLayer) {
    Dib32 image;
    if (holder_ == nullptr || !importSelectionImage(*this, activeLayer, image))
        return false;
    // The new pattern lands right behind the current one: with index 4 current it is inserted at
    // 5.
    const std::int32_t at =
        holder_->insertPattern(holder_->currentIndex() + 1, image, false, 100, nullptr);
    if (at < 0)
        return false;
    holder_->renameAt(at, nextImportName());
    // selectItem neither applies the item nor marks the set as altered, so the flag is raised by
    // hand.
    selectItem(at);
    changed_ = true;
    return true;
}

} // namespace morvane
