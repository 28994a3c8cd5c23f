/*
 * Shows a gradient set as icons with a name chooser, settings fields and a preview, and edits,
 * reorders, loads and saves it. Items run one ahead of set indexes: item 0 is the fixed gradient
 * (current = -1), item 3 is entry 2. Small handler classes answer the parts' questions from the
 * window and pass presses and choices back to it. List changes end in selectItem() or redrawAll(),
 * which repaint the parts and tell the host. Edits to entries raise modified_, which offerSave()
 * tests before another set is opened.
 */
#include "gui/materials/gradListWnd.h"

#include "core/base/drawPrim.h"
#include "core/base/messageSink.h"
#include "core/fileio/blockFileCodes.h"
#include "core/fileio/gradSetFile.h"
#include "core/materials/gradMapper.h"
#include "gui/base/fileMruDlg.h"
#include "gui/base/menuTable.h"
#include "gui/materials/materialListMenus.h"
#include "gui/settings/appProfile.h"
#include "gui/uiframe/uiDraw.h"
#include "gui/uiframe/uiPartList.h"
#include "platform/replaceFile.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace morvane {

namespace {

// The parts at design size: the icon list, the item choice, the preview and the type,
// repeat and own-settings fields.
const UIPartDesc kParts[] = {
    {0, kUIList, 5, 5, 182, 36, 0, 0, 0, 0, 0x6, 0x3003, nullptr, nullptr},
    {1, kUIChoice, 6, 44, 174, 17, 0, 0, 0, 0, 0x25, 0x21, nullptr, nullptr},
    {2, kUICanvas, 8, 107, 170, 60, 0, 0, 0, 0, 0x6, 0x21, nullptr, nullptr},
    {3, kUILabel, 10, 66, 30, 14, 0, 0, 0, 0, 0x24, 0x20, "種類", nullptr},
    {4, kUIChoice, 36, 64, 80, 17, 0, 0, 0, 0, 0x25, 0x21, nullptr, nullptr},
    {5, kUIChoice, 120, 64, 40, 17, 0, 0, 0, 0, 0x25, 0x30, nullptr, nullptr},
    {6, kUILabel, 10, 86, 30, 14, 0, 0, 0, 0, 0x24, 0x20, "繰返", nullptr},
    {7, kUIChoice, 36, 84, 46, 17, 0, 0, 0, 0, 0x25, 0x21, nullptr, nullptr},
    {8, kUINumEdit, 86, 85, 30, 16, 0, 0, 0, 0, 0x10000, 0x30, nullptr, nullptr},
    {9, kUICheck, 120, 85, 60, 14, 0, 0, 0, 0, 0x24, 0x30, "個別保存", nullptr},
};

// Indexed by the cell kind the list asks for; cellSize() clamps the kind to 0..2 first.
constexpr std::int32_t kIconSides[3] = {24, 32, 48};
constexpr const char *kNoun = "グラデーション";
constexpr const char *kFilter = "Gradation set (*.gds)|*.gds||";
const char *const kTypeNames[] = {"線形", "放射形", "円形"};
const char *const kMapNames[] = {"通常", "往復"};
// The short names show in the closed field, the longer kRepMenuNames in its menu; both are indexed
// by GradSettings::rep, so their order must agree.
const char *const kRepNames[] = {"回数", "無限"};
const char *const kRepMenuNames[] = {"回数指定", "無限"};

// printf-style formatting into a string: the first pass measures, the second writes. The + 1 lets
// snprintf put its terminator on the string's own final null. A failed measurement (negative n)
// gives an empty string. Strings must be passed as c_str(), since the arguments go through C
// varargs.
template <typename... Args> std::string format(const char *pattern, Args... args) {
    const int n = std::snprintf(nullptr, 0, pattern, args...);
    std::string text(static_cast<std::size_t>(std::max(n, 0)), '\0');
    std::snprintf(text.data(), text.size() + 1, pattern, args...);
    return text;
}

// True for a regular file only. An empty path, a folder and a file system error all give false,
// and the error_code overload keeps errors from throwing.
bool exists(const std::string &path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// Codes outside 0..65 get a fixed text, so blockFileErrorText() is not asked about them.
std::string errorText(std::int32_t code) {
    return code >= 0 && code <= 65 ? std::string(blockFileErrorText(code))
                                   : std::string("(invalid error code)");
}

void frameRect(DibDC32 &image, const Box &r, ColorRef colour) {
    QPainter painter(&image.surface());
    // With a one-pixel pen drawRect covers one pixel more than its width and height, hence the - 1
    // below: a 24-pixel cell is framed on columns 0 to 23.
    painter.setPen(qColorOf(colour));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(r.x, r.y, r.w - 1, r.h - 1));
}

// The mark of a gradient bound to the drawing colours, a 16 x 16 picture at (x, y): a black
// square edged light grey in front of a white one edged grey, like the two colour chips.
void drawColourLinkMark(DibDC32 &image, std::int32_t x, std::int32_t y) {
    // Fills the whole square with the edge colour, then the inside one pixel in from each side,
    // which leaves a one-pixel border.
    const auto square = [&](std::int32_t left, std::int32_t top, std::int32_t size,
                            std::uint32_t edge, std::uint32_t inside) {
        image.fillBox({x + left, y + top, size, size}, edge);
        image.fillBox({x + left + 1, y + top + 1, size - 2, size - 2}, inside);
    };
    // The rear square goes first: it covers columns 6..10 and rows 7..11, and the front one, on
    // columns 3..8 and rows 4..9, then overlaps its corner.
    square(6, 7, 5, 0xFF808080, 0xFFFFFFFF);
    square(3, 4, 6, 0xFFC0C0C0, 0xFF000000);
}

bool hasColourLink(const GradObj &g) {
    // last() is the index of the last stop, not a count, so the loop includes it.
    for (std::int32_t i = 0; i <= g.last(); ++i)
        if (g.stop(i).colorSource == 1 || g.stop(i).colorSource == 2)
            return true;
    return false;
}

} // namespace

// Runs the file dialog for .gds files. The folder is passed on by reference, so the dialog works
// on the caller's own string, here the profile's gradPath. A dialog that is not confirmed gives an
// empty path, which callers take as "do nothing".
std::string GradListHost::chooseFile(QWidget *owner, bool open, const char *title,
                                     std::string &folder, const std::string &initialName) {
    std::string path;
    if (!runFileMruDialog(owner, open, title, ".gds", kFilter, folder, path, initialName))
        return {};
    return path;
}

// A host without an editor of its own refuses the edit, and editItem() then returns -1 with the
// set unchanged.
bool GradListHost::editGradient(QWidget *, GradEntry &) {
    return false;
}

// Draws an entry into rect for both the icons and the preview, with the line placed so that the
// repeats fit the box. False means the mapper refused the entry or the line, or rendered nothing;
// a checkerboard may already be drawn by then.
bool drawGradient(Dib32 &image, const Box &rect, const GradEntry &entry,
                  const GradSettings &settings) {
    const GradObj &g = entry.gradient();
    if (g.isValid()) {
        // The checkerboard is needed only when something can show through, so the search ends at
        // the first stop that has its opacity flag set and an opacity, the colour's top byte,
        // below 255.
        for (std::int32_t i = 0; i <= g.last(); ++i)
            if ((g.stop(i).flags & GradStop::kOpacity) && (g.stop(i).color >> 24) < 255) {
                Box box = rect;
                fillChecker(image, box, {8, 8});
                break;
            }
    }
    const std::int32_t w = rect.w, h = rect.h;
    // The most repeats that still get eight pixels each. The linear type has the full width to
    // fill, the others the half from the centre: 170 pixels allow 21 linear repeats or 10 from the
    // centre, a 24-pixel icon 3 or 1.
    const std::int32_t c = std::max(1, (settings.type == 0 ? w : w / 2) / 8);
    // Unlimited repetition is shown as up to 8 repeats. A counted one is cut to what fits, so a
    // count of 10 in a 24-pixel linear icon draws as 3; a count below 1 counts as 1.
    std::int32_t n = settings.rep == 1       ? std::min(c, 8)
                     : settings.repCount < 1 ? 1
                                             : std::min(settings.repCount, c);
    n = std::max(n, 1);
    // Points are in 16.16 fixed point, so the shift turns pixels into the mapper's units.
    const std::int32_t cy = (rect.y + h / 2) << 16, cx = (rect.x + w / 2) << 16;
    // The linear line spans one repeat from the left edge at mid-height: with a width of 170 and n
    // = 2 it is 85 pixels long, and the rest is left to the mapper's repetition.
    Point start{rect.x << 16, cy}, end{(rect.x + w / n) << 16, cy};
    // Type 1 turns about the centre, so its line reaches the right edge whatever n is. Shifting
    // before halving keeps the half pixel of an odd width: 25 gives 12.5.
    if (settings.type == 1) {
        start = {cx, cy};
        end = {cx + (w << 16) / 2, cy};
    } else if (settings.type == 2) {
        // Type 2 grows from the centre, so the line is the radius of one repeat: half the width
        // divided by n.
        start = {cx, cy};
        end = {cx + ((w << 16) / 2) / n, cy};
    }
    GradMapper mapper;
    if (!mapper.init(&entry, &settings) || !mapper.setLine(start, end))
        return false;
    Box box = rect;
    return mapper.render(image, box) > 0;
}

// --- handlers -------------------------------------------------------------------------------

class GradListWnd::ListHandler : public UIListHandler {
public:
    explicit ListHandler(GradListWnd &w) : w_(w) {}
    std::int32_t itemCount() override { return w_.itemCount(); }
    // Besides answering, this records the side in iconSide_, the value buildParts() uses for the
    // cells and the list's minimum size.
    Size cellSize(std::int32_t kind) override {
        w_.iconSide_ = kIconSides[std::clamp(kind, 0, 2)];
        return {w_.iconSide_, w_.iconSide_};
    }
    bool drawCell(std::int32_t index, DibDC32 &cache, const Box &rect, std::int32_t) override {
        return w_.drawItem(index, cache, rect);
    }
    std::int32_t selectedIndex() override { return w_.currentItem(); }
    // The fixed gradient only duplicates.
    bool showsClickMode(std::int32_t index, std::int32_t mode) override {
        return index != 0 || mode == kClickCtrlAlt;
    }
    // The free space after the last entry is not an item, though doAction() still accepts
    // positions there for adding.
    bool isItemAt(std::int32_t index, const Point &, const void *) override {
        return index >= 0 && index < w_.itemCount();
    }
    bool press(std::int32_t index, const Point &inRow, bool *startDrag) override {
        const bool acted = pressIconItem(index, inRow, startDrag);
        // The fixed gradient stays first.
        if (index == 0 && startDrag)
            *startDrag = false;
        return acted;
    }
    bool rightPress(std::int32_t index, const Point &) override {
        w_.showItemMenu(index);
        return true;
    }
    // Item -1 makes showItemMenu() open the menu for the blank area.
    bool pressOutside(const UIMouse &mouse) override {
        if (mouse.held(Qt::RightButton))
            w_.showItemMenu(-1);
        return false;
    }
    void doubleClick(std::int32_t index, const Point &) override {
        // Item 0 is left out because the fixed gradient has no entry in the set that editItem()
        // could replace.
        if (index >= 1)
            w_.editItem(index, true, index);
    }
    // Carries out a click mode. a is the item pressed, and b, used by the move alone, the position
    // to move to. With 3 entries the items are 0..3 and position 4 is the free place after them.
    bool doAction(std::int32_t mode, std::int32_t a, std::int32_t b, const Point &) override {
        const std::int32_t entries = w_.set().count();
        switch (mode) {
        case kClickPlain:
            // A selection counts as handled whatever selectItem() answers.
            return w_.selectItem(a, false) || true;
        case kClickShift:
            // Shift has two meanings: beyond the last entry it appends a copy of the current
            // gradient, on an entry it gives that entry its own settings.
            if (a >= entries + 1)
                return w_.insertCopy(entries + 1);
            return w_.ownSettingsOn(a);
        case kClickShiftCtrl:
            // Clamped so that a press far out in the free space inserts right after the last entry
            // instead of leaving a gap.
            return w_.insertCopy(std::min(a, entries + 1));
        case kClickCtrlAlt:
            return w_.duplicateItem(a);
        case kClickCtrlOrAlt:
            return w_.deleteItem(a);
        case kClickMove:
            return w_.moveItem(a, b);
        default:
            return false;
        }
    }

private:
    GradListWnd &w_;
};

// The drop-down that picks an item by name. It lists the same items as the icons, the fixed
// gradient included, so its indexes are item numbers.
class GradListWnd::ChooserHandler : public UIChoiceHandler {
public:
    explicit ChooserHandler(GradListWnd &w) : w_(w) {}
    QMenu *getMenu() override {
        // Built anew at each opening so that names and the check mark are current. The handler
        // owns the menu, which therefore lives until the next opening.
        menu_ = std::make_unique<QMenu>();
        for (std::int32_t item = 0; item < w_.itemCount(); ++item) {
            const GradEntry *e = w_.entryOfItem(item);
            QAction *a = menu_->addAction(QString::fromStdString(e ? e->gradient().name() : ""));
            // The base must equal chooserParams_.commandBase, set in buildParts(), for the command
            // to map back to an item.
            a->setData(kChooserFirst + item);
            a->setCheckable(true);
            a->setChecked(item == w_.currentItem());
        }
        return menu_.get();
    }
    bool select(std::int32_t index) override { return w_.selectItem(index, false); }
    QString itemText(std::int32_t) override {
        const GradEntry *e = w_.entryOfItem(w_.currentItem());
        return QString::fromStdString(e ? e->gradient().name() : "");
    }
    bool getSelection(std::int32_t *index) override {
        *index = w_.currentItem();
        return true;
    }

private:
    GradListWnd &w_;
    std::unique_ptr<QMenu> menu_;
};

// One of the type, mapping and repetition choices.
class GradListWnd::SettingChoice : public UIChoiceHandler {
public:
    // A member pointer picks the GradSettings field, so one class serves type, mapping and
    // repetition. The name arrays are kept as pointers and must outlive the handler; unknown is
    // the text for a value outside 0..count - 1.
    SettingChoice(GradListWnd &w, std::int32_t GradSettings::*field, const char *const *names,
                  const char *const *menuNames, std::int32_t count, const char *unknown)
        : w_(w), field_(field), names_(names), menuNames_(menuNames), count_(count),
          unknown_(unknown) {}
    QMenu *getMenu() override {
        menu_ = std::make_unique<QMenu>();
        const std::int32_t value = w_.effectiveSettings().*field_;
        for (std::int32_t i = 0; i < count_; ++i) {
            QAction *a = menu_->addAction(QString::fromUtf8(menuNames_[i]));
            a->setData(i);
            a->setCheckable(true);
            a->setChecked(i == value);
        }
        return menu_.get();
    }
    // The repetition does not open while the type is angular.
    bool canOpen() override {
        // Compares member pointers to recognise the repetition choice. Type 1 has no repetition to
        // choose, as applySettings() sets rep back to 0 for it.
        return !(field_ == &GradSettings::rep && w_.effectiveSettings().type == 1);
    }
    bool select(std::int32_t index) override {
        // Starts from the settings in force so that the other fields keep their values, then
        // leaves it to applySettings() to store them in the entry or in the shared settings.
        GradSettings s = w_.effectiveSettings();
        s.*field_ = index;
        return w_.applySettings(s);
    }
    QString itemText(std::int32_t) override {
        const std::int32_t v = w_.effectiveSettings().*field_;
        return QString::fromUtf8(v >= 0 && v < count_ ? names_[v] : unknown_);
    }
    bool getSelection(std::int32_t *index) override {
        *index = w_.effectiveSettings().*field_;
        return true;
    }

private:
    GradListWnd &w_;
    std::int32_t GradSettings::*field_;
    const char *const *names_;
    const char *const *menuNames_;
    std::int32_t count_;
    const char *unknown_;
    std::unique_ptr<QMenu> menu_;
};

// The number field for the repeat count. Its range of 1 to 100 is also set in buildParts(), and
// the two must agree.
class GradListWnd::RepeatCount : public UINumEditHandler {
public:
    explicit RepeatCount(GradListWnd &w) : w_(w) {}
    bool getNumber(std::int32_t *value, std::int32_t *min, std::int32_t *max,
                   std::int32_t *decimals) override {
        *value = w_.effectiveSettings().repCount;
        *min = 1;
        *max = 100;
        *decimals = 0;
        return true;
    }
    bool getStep(std::int32_t *step) override {
        *step = 1;
        return true;
    }
    void valueChanged(std::int32_t value) override {
        GradSettings s = w_.effectiveSettings();
        // A report of the unchanged number stops here; otherwise it would mark the set as modified
        // and redraw everything.
        if (s.repCount == value)
            return;
        s.repCount = value;
        w_.applySettings(s);
    }

private:
    GradListWnd &w_;
};

// The check box that gives the current entry its own settings. With the fixed gradient current
// there is no entry, and it reads as unchecked.
class GradListWnd::OwnCheck : public UICheckHandler {
public:
    explicit OwnCheck(GradListWnd &w) : w_(w) {}
    std::int32_t currentValue(std::int32_t) override {
        const GradEntry *e = w_.set().entry(w_.set().current);
        return e && e->ownSettings ? 1 : 0;
    }
    std::int32_t toggled(std::int32_t value) override {
        // value is the state before the click, so 0 turns own settings on. The result is read back
        // from the entry, which keeps the box unchecked when there is no entry to change.
        w_.setOwnSettings(value == 0);
        return currentValue(value);
    }

private:
    GradListWnd &w_;
};

// Paints the current gradient with the settings in force, unlike the icons, which use an entry's
// own settings or the defaults.
class GradListWnd::Preview : public UICanvasHandler {
public:
    explicit Preview(GradListWnd &w) : w_(w) {}
    void paint(DibDC32 &image) override {
        const GradEntry *e = w_.entryOfItem(w_.currentItem());
        if (e)
            drawGradient(image, {0, 0, image.width, image.height}, *e, w_.effectiveSettings());
    }

private:
    GradListWnd &w_;
};

// --- the window -----------------------------------------------------------------------------

GradListWnd::GradListWnd(GradListHost &host)
    : MaterialListWnd(kNoun, {kIconSmall, kIconStandard, kIconLarge, kPopup, kRecentFirst},
                      &recent_),
      host_(host), list_(std::make_unique<ListHandler>(*this)),
      chooser_(std::make_unique<ChooserHandler>(*this)),
      typeChoice_(std::make_unique<SettingChoice>(*this, &GradSettings::type, kTypeNames,
                                                  kTypeNames, 3, "(grad type)")),
      mapChoice_(std::make_unique<SettingChoice>(*this, &GradSettings::map, kMapNames, kMapNames, 2,
                                                 "(grad map)")),
      repChoice_(std::make_unique<SettingChoice>(*this, &GradSettings::rep, kRepNames,
                                                 kRepMenuNames, 2, "(grad rep)")),
      repeat_(std::make_unique<RepeatCount>(*this)), own_(std::make_unique<OwnCheck>(*this)),
      preview_(std::make_unique<Preview>(*this)) {
    // Lower, the choices would lie over the row of icons; narrower, they would shrink to
    // nothing. A docked window takes its pane's size all the same.
    minTrackSize = {160, 175};
    // Below 1 means no usable set was loaded, whether none was found, it was empty or reading
    // failed; the fixed gradient is then current.
    if (loadStartupSet() < 1)
        set().current = -1;
    // Fills in the descriptions only; the parts themselves come into being in createWindow(),
    // which reads descs_.
    buildParts();
}

// Defaulted here, where the handler classes are complete, because the unique_ptr members need
// complete types to delete them.
GradListWnd::~GradListWnd() = default;

// Copies the constant table so that sizes and parameters can be filled in at run time. The
// descriptions point at parameter members of this window, and those at its handlers, so all of
// them must live as long as the parts. The indexes are the ids in kParts.
void GradListWnd::buildParts() {
    descs_.assign(std::begin(kParts), std::end(kParts));
    listParams_.handler = list_.get();
    listParams_.scrollBarId = 908;
    listParams_.cellWidth = listParams_.cellHeight = iconSide_;
    // Lets the list take presses beyond the items according to the profile; partHint() reads the
    // same setting to tell the user which click adds an entry.
    listParams_.shiftBeyondItems = host_.profile().toolListAutoAppend;
    descs_[0].minWidth = descs_[0].minHeight = iconSide_;
    descs_[0].params = &listParams_;
    chooserParams_.handler = chooser_.get();
    chooserParams_.commandBase = kChooserFirst;
    descs_[1].params = &chooserParams_;
    previewParams_.handler = preview_.get();
    descs_[2].params = &previewParams_;
    typeParams_.handler = typeChoice_.get();
    mapParams_.handler = mapChoice_.get();
    repParams_.handler = repChoice_.get();
    descs_[4].params = &typeParams_;
    descs_[5].params = &mapParams_;
    descs_[7].params = &repParams_;
    repeatParams_.handler = repeat_.get();
    repeatParams_.baseId = 2130;
    repeatParams_.min = 1;
    repeatParams_.max = 100;
    repeatParams_.value = 1;
    descs_[8].params = &repeatParams_;
    ownParams_.handler = own_.get();
    descs_[9].params = &ownParams_;
}

bool GradListWnd::createWindow(ToolWndFrame *frame, QWidget *owner, const DockWndDefault &record) {
    if (!create(frame, owner, record, descs_.data(), static_cast<int>(descs_.size())))
        return false;
    // Forced, because the item is already current and an unforced call would skip the first
    // redraw.
    selectItem(currentItem(), true);
    return true;
}

// Null when part 0 does not exist or is not a list, so callers test the result.
UIListPart *GradListWnd::listPart() const {
    return dynamic_cast<UIListPart *>(parts.part(0));
}

// Turns the set's index into an item: index 2 of 5 entries is item 3. An index of -1 or past the
// end gives 0, the fixed gradient.
std::int32_t GradListWnd::currentItem() const {
    const GradList &s = host_.gradients();
    return s.current >= 0 && s.current < s.count() ? s.current + 1 : 0;
}

// The entry itself, not a copy. Null when the set has no entry at that place, which partHint()
// uses to recognise the free space after the items.
const GradEntry *GradListWnd::entryOfItem(std::int32_t item) const {
    GradList &s = host_.gradients();
    if (item == 0)
        return &s.fixedEntry();
    return s.entry(item - 1);
}

// Returns a copy: changing it has no effect until it goes through applySettings().
GradSettings GradListWnd::effectiveSettings() const {
    GradList &s = host_.gradients();
    return s.effectiveSettings(s.currentEntry());
}

void GradListWnd::redrawAll() {
    // The set can change before the parts exist, so nothing is drawn and the host is not told
    // until the window is ready.
    if (!isReady())
        return;
    GradList &s = host_.gradients();
    // The repeat count has no meaning for unlimited repetition (rep 1), and the own-settings check
    // box none without an entry.
    if (UIPart *count = parts.part(8))
        count->setEnabled(effectiveSettings().rep != 1);
    if (UIPart *check = parts.part(9))
        check->setEnabled(s.current >= 0);
    if (UIListPart *l = listPart())
        l->refresh();
    // Starts at 1 because part 0, the list, was refreshed above.
    for (int i = 1; i < parts.count(); ++i)
        parts.invalidatePart(i);
    host_.gradientChanged();
}

// Redraws what depends on the drawing colours. The preview is repainted only if the current
// gradient is the fixed one or has a stop with a colour source; the icons are refreshed
// regardless, since other entries may be linked. Unlike redrawAll(), it does not call the host's
// gradientChanged().
void GradListWnd::refreshColorLinked() {
    if (!isReady())
        return;
    const GradList &s = host_.gradients();
    const GradEntry &entry = s.currentEntry();
    bool linked = &entry == &s.fixedEntry();
    for (std::int32_t i = 0; !linked && i <= entry.gradient().last(); ++i)
        linked = entry.gradient().stop(i).colorSource != 0;
    if (linked)
        parts.invalidatePart(2);
    if (UIListPart *l = listPart())
        l->refresh();
}

bool GradListWnd::drawItem(std::int32_t item, DibDC32 &image, const Box &rect) {
    const GradEntry *e = entryOfItem(item);
    if (!e)
        return false;
    // White ground for whatever the gradient leaves uncovered, for instance when drawGradient()
    // fails.
    image.fillBox(rect, 0xFFFFFFFF);
    const GradSettings plain{};
    // Icons ignore the shared settings: an entry without its own is drawn with default ones, so
    // changing the shared settings does not alter its icon.
    drawGradient(image, rect, *e, item > 0 && e->ownSettings ? e->settings : plain);
    // The matched frame wins over the current one; a current entry that does not match
    // (matchedItem_ is -1) gets the darker 0x0000AA.
    frameRect(image, rect,
              item == matchedItem_    ? 0x0000FF
              : item == currentItem() ? 0x0000AA
                                      : 0x333333);
    if (item == 0) {
        frameRect(image, {rect.x + 1, rect.y + 1, rect.w - 2, rect.h - 2}, 0x555555);
        drawColourLinkMark(image, rect.x + rect.w - 14, rect.y + rect.h - 15);
    } else if (e->ownSettings) {
        const Box mark{rect.x + rect.w - 8, rect.y + rect.h - 8, 5, 5};
        image.fillBox(mark, 0xFF000000);
        image.fillBox({mark.x + 1, mark.y + 1, 3, 3}, 0xFFFFFFFF);
    }
    // The y lies two rows above the cell, but the mark's first filled row is its fourth, so
    // drawing starts at row 2. In a 24-pixel icon the mark fills columns 13..20 and rows 2..9.
    if (item > 0 && hasColourLink(e->gradient()))
        drawColourLinkMark(image, rect.x + rect.w - 14, rect.y - 2);
    return true;
}

// --- selection and list commands --------------------------------------------------------

bool GradListWnd::selectItem(std::int32_t item, bool force) {
    // Negative items are refused. An item past the end succeeds but leaves set().current alone.
    if (item < 0)
        return false;
    // force is for callers whose item number stays the same while the entry or its place in the
    // set has changed.
    if (item != currentItem() || force) {
        if (item < itemCount())
            set().current = item - 1;
        matchedItem_ = item;
        redrawAll();
    }
    return true;
}

// The current item is framed as matching unless it is an entry whose stored own settings are
// not the ones it draws with (an entry without own settings that keeps other values).
void GradListWnd::matchCurrent() {
    const GradEntry &e = set().currentEntry();
    // The fixed entry is recognised by address, which works because currentEntry() returns a
    // reference.
    if (&e == &set().fixedEntry())
        matchedItem_ = 0;
    else
        matchedItem_ = e.settings == set().effectiveSettings(e) ? currentItem() : -1;
}

// The common end of insert, move and edit: selects the item even if its number is unchanged,
// redraws, and marks the set for saving.
void GradListWnd::selectChanged(std::int32_t item) {
    selectItem(item, true);
    modified_ = true;
}

bool GradListWnd::ownSettingsOn(std::int32_t item) {
    GradEntry *e = set().entry(item - 1);
    if (!e)
        return false;
    // The entry starts from the shared settings. current is written directly instead of through
    // selectItem(), since matchCurrent() must set matchedItem_ before the one redraw.
    e->ownSettings = true;
    e->settings = set().shared;
    set().current = item - 1;
    matchCurrent();
    modified_ = true;
    redrawAll();
    return true;
}

// Inserts a copy of the current gradient at the given item. Item 0 is refused because nothing may
// come before the fixed gradient.
bool GradListWnd::insertCopy(std::int32_t item) {
    if (item <= 0)
        return false;
    const std::int32_t at = set().insertCopy(item - 1, set().currentEntry());
    if (at < 0)
        return false;
    selectChanged(at + 1);
    return true;
}

bool GradListWnd::duplicateItem(std::int32_t item) {
    const GradEntry *source = entryOfItem(item);
    if (!source)
        return false;
    // The item number used as an index is the place right after the source: item 2 is index 1, its
    // copy goes to index 2 and becomes item 3. A copy of the fixed gradient becomes the first
    // entry.
    const std::int32_t at = set().insertCopy(item, *source);
    if (at < 0) {
        threadSink().warning("アイテムの複製に失敗しました！ (58)\n");
        return false;
    }
    // Only a copy of the fixed gradient is given a new numbered name.
    if (item == 0)
        set().entry(at)->setName(format("グラデーション %d", ++nameCounter_).c_str());
    selectChanged(at + 1);
    return true;
}

bool GradListWnd::deleteItem(std::int32_t item) {
    GradList &s = set();
    if (item <= 0 || item > s.count())
        return false;
    // Read before clear(), after which the set no longer tells which item was current.
    const std::int32_t current = currentItem();
    // The list has no removal of its own: rebuild it without the entry.
    std::vector<std::unique_ptr<GradEntry>> entries;
    for (std::int32_t i = 0; i < s.count(); ++i)
        if (i != item - 1)
            entries.push_back(GradEntry::clone(*s.entry(i)));
    // The shared settings are carried across clear() by hand, as they belong to no entry.
    const GradSettings shared = s.shared;
    s.clear();
    s.shared = shared;
    for (auto &e : entries)
        if (e)
            s.append(std::move(e));
    // Keeps the same gradient current where possible: deleting item 2 while 4 is current gives 3.
    // Deleting the current item selects its successor, which takes over its number, or the new
    // last item when there is none: 5 of 5 gives 4, and 1 of 1 gives 0. The count here is already
    // the reduced one.
    std::int32_t next = current;
    if (item < current || current > s.count())
        next = current - 1;
    s.current = next - 1;
    selectItem(next, true);
    modified_ = true;
    return true;
}

bool GradListWnd::moveItem(std::int32_t a, std::int32_t b) {
    const std::int32_t entries = set().count();
    b = std::min(b, entries + 1);
    // b names the place in front of item b, so b == a and b == a + 1 both leave the order as it
    // is. Item 0 can be neither moved nor displaced.
    if (a <= 0 || b <= 0 || a == b || b == a + 1)
        return false;
    const std::int32_t at = set().move(a - 1, b - 1);
    if (at < 0)
        return false;
    selectChanged(at + 1);
    return true;
}

// Edits an item in place (change) or uses it as the model for a new entry at insertAt. Returns the
// resulting item, or -1 when cancelled or failed. With change the item must be 1 or more; the
// callers see to that.
std::int32_t GradListWnd::editItem(std::int32_t item, bool change, std::int32_t insertAt) {
    const GradEntry *source = entryOfItem(item);
    if (!source)
        return -1;
    Busy busy(*this);
    // The editor works on a copy, so cancelling leaves the set untouched.
    GradEntry edited;
    // If the source cannot be copied, the editor starts from a plain two-colour gradient.
    if (!edited.assign(*source))
        edited.gradient().setTwoColors(0x000000, 0xFFFFFF, false);
    // The counter advances before the editor opens, so a cancelled edit uses up a number.
    if (!change)
        edited.setName(format("グラデーション %d", ++nameCounter_).c_str());
    if (!host_.editGradient(this, edited))
        return -1;
    if (change) {
        if (!set().replace(item - 1, edited)) {
            threadSink().warning("アイテムの構成に失敗しました！ (61)\n");
            return -1;
        }
        selectChanged(item);
        return item;
    }
    // insertAt is an item number, clamped to a valid index: with 5 entries, 7 becomes index 5,
    // which appends.
    const std::int32_t at = set().insertCopy(std::clamp(insertAt - 1, 0, set().count()), edited);
    if (at < 0) {
        threadSink().warning("アイテムの作成に失敗しました！ (56)\n");
        return -1;
    }
    selectChanged(at + 1);
    return at + 1;
}

bool GradListWnd::applySettings(const GradSettings &wanted) {
    GradSettings s = wanted;
    // One value out of range rejects the whole set of settings and nothing is stored.
    if (s.type < 0 || s.type > 2 || s.map < 0 || s.map > 1 || s.rep < 0 || s.rep > 1 ||
        s.repCount < 1)
        return false;
    // Type 1 has no unlimited repetition; this is what SettingChoice::canOpen() relies on.
    if (s.type == 1)
        s.rep = 0;
    GradList &list = set();
    GradEntry *e = list.entry(list.current);
    // The settings go to the current entry if it keeps its own, otherwise to the shared ones.
    // Changing the shared ones leaves modified_ as it is, so that alone does not lead offerSave()
    // to ask.
    if (e && e->ownSettings) {
        e->settings = s;
        modified_ = true;
    } else {
        list.shared = s;
    }
    redrawAll();
    return true;
}

bool GradListWnd::setOwnSettings(bool on) {
    GradEntry *e = set().entry(set().current);
    if (!e)
        return false;
    // Turning it on copies the shared settings, so the gradient looks the same at first. Turning
    // it off leaves the old values in the entry, which is what matchCurrent() compares.
    e->ownSettings = on;
    if (on)
        e->settings = set().shared;
    modified_ = true;
    redrawAll();
    return true;
}

// --- files ----------------------------------------------------------------------------------

bool GradListWnd::offerSave() {
    // True means the caller may go on. An unmodified or empty set is passed without a question.
    if (!modified_ || set().count() == 0)
        return true;
    const BoxResult answer =
        threadSink().confirmExecute(format("%s集は変更されています。\n保存しますか？\n", kNoun));
    if (answer == BoxResult::Cancel)
        return false;
    // Yes keeps the changes: a save that does not happen stops the operation.
    return answer != BoxResult::Yes || saveSetAs();
}

// Reads a set file, replacing the current set or, with add, extending it. When adding, the path
// and the selection stay those of the existing set.
bool GradListWnd::loadSet(const std::string &path, bool add) {
    GradList &s = set();
    if (add) {
        modified_ = true;
    } else {
        // clear() would take the shared settings with it, so they are put back. The path is
        // forgotten here and set again only after a successful read.
        const GradSettings shared = s.shared;
        s.clear();
        s.shared = shared;
        modified_ = false;
        setPath_.clear();
    }
    std::int32_t count = 0, current = -1;
    // Stays at this code if open() fails, so the warning below has a fitting text.
    std::int32_t code = BlockCode::kCannotOpen;
    File file;
    FileException error(FileCause::Generic, 0, path);
    if (file.open(path, File::ModeRead | File::ShareDenyWrite, &error))
        code = readGradSet(s, file, count, current);
    if (code == BlockCode::kOk) {
        const std::string done =
            format("%d個の%sを読み込みました. (%s)\n", count, kNoun, path.c_str());
        threadSink().trace(done);
        host_.showStatus(done);
        if (!add)
            setPath_ = path;
        recent_.add(path);
    } else {
        threadSink().warning(
            format("%s\n%s集を開けませんでした！\n", errorText(code).c_str(), kNoun));
    }
    // The file's current index is used only if it lies in -1..count - 1: index 3 of 10 selects
    // item 4, an index of 12 the fixed gradient.
    if (!add)
        selectItem(code == BlockCode::kOk && current >= -1 && current < s.count() ? current + 1 : 0,
                   true);
    // Brings stops linked to the drawing colours up to the host's present ones; it must come
    // before the final redraw.
    s.bindColors(host_.foreground(), host_.background());
    redrawAll();
    return code == BlockCode::kOk;
}

// Loads the profile's set, or default.gds when none is named or found. Returns the number of
// gradients, 0 when there is no file or it is empty, and -1 when reading fails. The constructor
// calls it before any part exists, so it sets current directly.
std::int32_t GradListWnd::loadStartupSet() {
    AppProfile &p = host_.profile();
    std::string path = p.gradFile;
    if (!path.empty() && !exists(path)) {
        threadSink().warning(
            format("起動%s集が見つかりません！\n   path = %s\n", kNoun, path.c_str()));
        // The missing path is dropped from the profile, so the same warning does not come again at
        // the next start from this entry.
        p.gradFile.clear();
        path.clear();
    }
    if (path.empty()) {
        path = (std::filesystem::path(p.userPath) / "default.gds").string();
        // Having no default file is normal and gives no warning.
        if (!p.resolveMaterialFile(path) || !exists(path))
            return 0;
    }
    std::int32_t count = 0, current = -1;
    std::int32_t code = BlockCode::kCannotOpen;
    File file;
    if (file.open(path, File::ModeRead | File::ShareDenyWrite))
        code = readGradSet(set(), file, count, current);
    if (code == BlockCode::kOk && count > 0) {
        // A default set found above is thereby recorded as the startup set.
        p.gradFile = path;
        setPath_ = path;
        set().current = current >= -1 && current < set().count() ? current : -1;
        return count;
    }
    const std::int32_t result = code == BlockCode::kOk ? 0 : -1;
    threadSink().warning(format("起動%s集の読み込みに失敗しました！ (%d)\n   path = %s\n", kNoun,
                                result, path.c_str()));
    return result;
}

bool GradListWnd::writeSet(const std::string &path) {
    if (set().count() == 0)
        return false;
    // Overwritten by the callback. If the callback never runs, this value makes the save count as
    // failed.
    std::int32_t code = BlockCode::kCannotOpen;
    replaceFile(path, [&](File &file) {
        code = writeGradSet(set(), file, set().current);
        return code == BlockCode::kOk;
    });
    if (code != BlockCode::kOk) {
        threadSink().warning(
            format("%s\n%s集の保存に失敗しました！\n", errorText(code).c_str(), kNoun));
        return false;
    }
    modified_ = false;
    const std::string done = format("%s集を保存しました. (%s)\n", kNoun, path.c_str());
    threadSink().trace(done);
    host_.showStatus(done);
    return true;
}

bool GradListWnd::saveSetAs() {
    if (set().count() == 0)
        return false;
    // Suggests the present file's name without its extension, or nothing if that file is gone.
    const std::string title =
        exists(setPath_) ? std::filesystem::path(setPath_).stem().string() : std::string();
    std::string path;
    {
        Busy busy(*this);
        path = host_.chooseFile(this, false, "グラデーション集の保存", host_.profile().gradPath,
                                title);
    }
    // The path and the recent list change only after a successful write, so a failed save leaves
    // the set tied to its old file.
    if (path.empty() || !writeSet(path))
        return false;
    setPath_ = path;
    recent_.add(path);
    return true;
}

// Saves to the file the set came from. A beep answers when the set is empty or that file no longer
// exists.
void GradListWnd::overwriteSet() {
    if (set().count() == 0 || !exists(setPath_)) {
        QApplication::beep();
        return;
    }
    // The question is asked only if the profile wants it; otherwise the write goes ahead at once.
    if (host_.profile().checkOvwtPack &&
        threadSink().confirmWindow(format("%s集を上書き保存してよろしいですか？\n    file=%s\n",
                                          kNoun, setPath_.c_str())) != BoxResult::Ok)
        return;
    writeSet(setPath_);
}

// Only notes the path in the profile; loadStartupSet() reads it at the next start.
void GradListWnd::setStartupSet() {
    if (!exists(setPath_))
        return;
    if (threadSink().confirmWindow(format("このファイルを起動%s集に設定しますか？\n    path = %s\n",
                                          kNoun, setPath_.c_str())) == BoxResult::Ok)
        host_.profile().gradFile = setPath_;
}

// --- menus, hints, commands ------------------------------------------------------------------

std::span<const MenuTable *const> GradListWnd::menuBarTables() const {
    return gradientMenuBar();
}

const MenuTable &GradListWnd::tabMenuTable() const {
    return gradientPaneMenu();
}

std::vector<QString> GradListWnd::recentTexts() const {
    return pathTails(recent_.entries());
}

void GradListWnd::showItemMenu(std::int32_t item) {
    const bool onItem = item >= 0 && item < itemCount();
    // The item is selected before the menu opens because its commands act on currentItem(), not on
    // the item clicked.
    if (onItem && item != currentItem())
        selectItem(item, false);
    // exec() blocks until the menu closes, so the menu can be deleted at the end of the method.
    std::unique_ptr<QMenu> menu(makeMenu(onItem ? gradientItemMenu() : gradientBlankMenu()));
    menu->exec(QCursor::pos());
}

bool GradListWnd::partHint(int partIndex, Point *point, Qt::KeyboardModifiers, QString *text,
                           std::uint32_t *hintId) {
    // Indexed by part number; entry 0 is a filler, as the list builds its own text below.
    static const char *const kFixed[] = {
        "",
        "グラデーション ポップアップ選択",
        "グラデーション プレビュー",
        "グラデーションの種類 ポップアップ選択",
        "グラデーションの種類 ポップアップ選択",
        "グラデーションの往復指定",
        "グラデーションの繰り返し方法指定",
        "グラデーションの繰り返し方法指定",
        "グラデーションの繰り返し回数指定",
        "種類設定を各グラデーションごとに個別保存",
    };
    if (partIndex >= 1 && partIndex <= 9) {
        *text = QString::fromUtf8(kFixed[partIndex]);
        *hintId = static_cast<std::uint32_t>(partIndex);
        return true;
    }
    UIListPart *l = listPart();
    if (partIndex != 0 || !l || !point)
        return false;
    // The hint id made from the item has its top bit set, so cells cannot clash with the fixed
    // parts' ids 1..9: item 3 gives 0x80030000.
    const std::int32_t item = l->hitTest(*point, nullptr);
    if (item < 0)
        return false;
    *hintId = 0x80000000u | (static_cast<std::uint32_t>(item & 0xFFF) << 16);
    const GradEntry *e = entryOfItem(item);
    // A hit without an entry is the free place after the items; the text names the click that adds
    // there.
    if (!e) {
        *text = QString::fromUtf8(host_.profile().toolListAutoAppend
                                      ? "グラデーション集 : [クリック]新規追加"
                                      : "グラデーション集 : [Shift+クリック]新規追加");
        return true;
    }
    *text = QStringLiteral("グラデーション%1： %2")
                .arg(item + 1)
                .arg(QString::fromStdString(e->gradient().name())) +
            QString::fromUtf8(item == 0 ? " ： [クリック]取得、[Ctrl+Alt+クリック]複製"
                                        : " ： [クリック]取得、[ダブルクリック]編集、[右クリック]"
                                          "メニュー、[Alt+クリック]削除、[Ctrl+Shift+クリック]"
                                          "挿入、[Ctrl+Alt+クリック]複製、[ドラッグ]移動");
    return true;
}

bool GradListWnd::ownCommand(int id) {
    CommandState state;
    // False tells the caller that the id is not one of this window's. A known but disabled command
    // returns true without acting.
    if (!ownState(id, state))
        return false;
    if (!state.enabled)
        return true;
    const std::int32_t item = currentItem();
    switch (id) {
    case kNew:
        // A new gradient is modelled on the current one and goes right after it; from the fixed
        // gradient it becomes item 1.
        editItem(item, false, item + 1);
        break;
    case kNewAtEnd:
        editItem(item, false, set().count() + 1);
        break;
    case kChange:
        editItem(item, true, item);
        break;
    case kDuplicate:
        duplicateItem(item);
        break;
    case kDelete:
        if (!deleteItem(item))
            threadSink().warning("アイテムの削除に失敗しました！ (59)\n");
        break;
    case kOpen:
    case kAdd: {
        // Only opening replaces the set, so only opening offers to save it first; cancelling there
        // drops the command.
        if (id == kOpen && !offerSave())
            break;
        std::string path;
        {
            Busy busy(*this);
            path = host_.chooseFile(this, true, "グラデーション集を開く", host_.profile().gradPath,
                                    {});
        }
        if (!path.empty())
            loadSet(path, id == kAdd);
        break;
    }
    case kSaveAs:
        saveSetAs();
        break;
    case kOverwrite:
        overwriteSet();
        break;
    case kStartupSet:
        setStartupSet();
        break;
    default:
        break;
    }
    return true;
}

// Recognises this window's commands and sets whether they are available. For the first group state
// is left as passed in. ownCommand() asks here too, so menus and execution follow the same
// conditions.
bool GradListWnd::ownState(int id, CommandState &state) {
    const bool entries = set().count() > 0;
    switch (id) {
    case kNew:
    case kNewAtEnd:
    case kDuplicate:
    case kOpen:
        return true;
    case kChange:
    case kDelete:
        // The fixed gradient can be neither changed nor deleted.
        state.enabled = currentItem() >= 1;
        return true;
    case kAdd:
    case kSaveAs:
        state.enabled = entries;
        return true;
    case kOverwrite:
        // Needs something to write, a change worth writing and a file still in place.
        state.enabled = entries && modified_ && exists(setPath_);
        return true;
    case kStartupSet:
        state.enabled = exists(setPath_);
        return true;
    default:
        return false;
    }
}

// --- placement ------------------------------------------------------------------------------

bool GradListWnd::restorePlacement() {
    const bool placed = MaterialListWnd::restorePlacement();
    const AppProfile &p = host_.profile();
    // The saved index means something only for the same set, so it is used when the loaded path
    // matches, ignoring case, and the index is still in range.
    if (QString::fromStdString(p.lastGradFile)
                .compare(QString::fromStdString(setPath_), Qt::CaseInsensitive) == 0 &&
        p.lastGradIndex >= -1 && p.lastGradIndex < set().count())
        set().current = p.lastGradIndex;
    // current was written directly, so the matched frame is worked out again before the redraw.
    matchCurrent();
    redrawAll();
    // Like the pattern window, the window starts dockable; pop-up mode is chosen from its
    // View menu.
    return placed;
}

int GradListWnd::savePlacement() {
    const int saved = MaterialListWnd::savePlacement();
    AppProfile &p = host_.profile();
    p.lastGradFile = setPath_;
    // An entry index, not an item, with -1 for the fixed gradient; restorePlacement() expects the
    // same form.
    p.lastGradIndex = set().current;
    return saved;
}

} // namespace morvane
