/*
 * Runs the rows of the layer list: it maps list rows to paper layers through the cached stack_,
 * turns mouse input into layer commands and paints each row. A press is first tried as a clipping
 * toggle, then sorted by zoneAt() into eye, thumbnail or the rest of the row. A drag passes from
 * beginDrag() and dragMove() to drop() and move(), which share the two drag points and
 * buttonDrop_. Layer edits made here go through the document senders or the window, while folding
 * a folder writes to the paper directly. List rows and layer indices are different numbers, so
 * layerAtListRow() comes before a layer is looked up.
 */
#include "gui/toolwnd/layerList.h"

#include "core/base/dib32.h"
#include "core/blend/blendModeTable.h"
#include "core/cmd/paperIF.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerInfo.h"
#include "core/paper/masks/maskList.h"
#include "gui/base/opacityPercent.h"
#include "gui/doc/documentSender.h"
#include "gui/doc/layerSenders.h"
#include "gui/doc/selectionSenders.h"
#include "gui/doc/zarelDoc.h"
#include "gui/tools/toolCursors.h"
#include "gui/toolwnd/layerWnd.h"
#include "gui/toolwnd/layerWndMenus.h"
#include "gui/toolwnd/listWndMenus.h"
#include "gui/toolwnd/zarelDocOf.h"
#include "gui/uiframe/uiBitmaps.h"

#include <QPainter>

#include <algorithm>
#include <optional>
#include <utility>

namespace morvane {

namespace {

// Pixels per nesting level. Painting, hit testing, the insert line and the drop frame share it, so
// that they agree on where an indented row begins.
constexpr std::int32_t kIndentStep = 10;
constexpr QRgb kRowColor = qRgb(224, 224, 224);
constexpr QRgb kActiveColor = qRgb(200, 200, 231);
constexpr QRgb kDraggedColor = qRgb(168, 168, 231);
// The members of a dragged folder, which move with it.
constexpr QRgb kDraggedGroupColor = qRgb(200, 200, 231);
constexpr QRgb kGuideColor = qRgb(208, 208, 208);
constexpr QRgb kFrameColor = qRgb(119, 119, 119);
constexpr QRgb kLineColor = qRgb(102, 102, 102);
constexpr QRgb kTextColor = qRgb(16, 16, 16);
constexpr int kEyeOpen = 1;
constexpr int kEyeClosed = 2;
constexpr int kClipMark = 7;

// The info is reset with the request flags before the paper fills it. Callers use the contents
// only after a true result.
bool readInfo(PaperIF &paper, std::int32_t layer, LayerInfo &info, std::int32_t request) {
    resetLayerInfo(info, request);
    return paper.layerInfo(layer, info);
}

} // namespace

// Returns 0 without Ctrl, meaning no selection operation. Ctrl+Shift adds, Ctrl+Alt subtracts and
// all three intersect; with an empty selection there is nothing to combine with, so each of these
// becomes a replace.
std::int32_t modifierOperation(bool ctrl, bool shift, bool alt, bool selectionEmpty) {
    if (!ctrl)
        return 0;
    if (selectionEmpty || (!shift && !alt))
        return kMaskReplace;
    if (shift && alt)
        return kMaskIntersect;
    return shift ? kMaskAdd : kMaskSubtract;
}

QCursor combineCursor(std::int32_t operation) {
    // The selection tools' cursors: precise, add, subtract, intersect.
    static constexpr std::int32_t kCursors[] = {134, 135, 136, 224};
    // The table is indexed by distance from kMaskReplace, so the four operations must stay
    // consecutive and in the table's order. The clamp keeps other values inside it.
    const std::int32_t op = std::clamp<std::int32_t>(operation, kMaskReplace, kMaskIntersect);
    return ToolCursors::cursorOf(kCursors[op - kMaskReplace]);
}

LayerListHandler::LayerListHandler(LayerWnd &wnd) : wnd_(wnd) {}

void LayerListHandler::rebuild() {
    PaperIF *paper = wnd_.paper();
    stack_ = paper != nullptr ? LayerStack::fromPaper(*paper) : LayerStack{};
}

// A change that keeps the layer count, such as a reorder, is not noticed here and needs a call of
// rebuild().
std::int32_t LayerListHandler::itemCount() {
    PaperIF *paper = wnd_.paper();
    if (paper == nullptr)
        return 0;
    // The table is read again only when the stack has grown or shrunk since.
    if (paper->layerCount() != stack_.layerCount())
        rebuild();
    return stack_.rowCount();
}

std::int32_t LayerListHandler::listRowAt(const Point &client, Point *inRow) const {
    const UIRowListPart *part = rowList();
    return part != nullptr ? part->hitTest(client, inRow) : -1;
}

// Returns 0 for the eye, 1 for the thumbnail, 2 for the name, 3 for the opacity, 4 for the blend
// mode, 5 for the remaining right part and -1 for none. The first match wins, so the wide box 5
// must stay last.
std::int32_t LayerListHandler::zoneAt(std::int32_t layer, const Point &inRow) const {
    const std::int32_t w = width_;
    // The indent is taken off the point, so the boxes describe an unindented row. At two levels, x
    // = 25 becomes 5 and hits the eye. The boxes follow the places drawRow() paints and have to
    // change with them.
    const Point p{inRow.x - kIndentStep * stack_.indentLevels(layer), inRow.y};
    const Box zones[] = {{1, 1, 17, 17},   {23, 1, 32, 32},   {60, 1, w - 63, 16},
                         {59, 20, 30, 10}, {100, 20, 60, 10}, {58, 1, w - 58, 32}};
    for (std::int32_t z = 0; z < 6; ++z) {
        const Box &b = zones[z];
        if (p.x >= b.x && p.x < b.x + b.w && p.y >= b.y && p.y < b.y + b.h)
            return z;
    }
    return -1;
}

// With Alt held, the line between two neighbouring layers is a handle for clipping the upper
// index. Both sides of it name the same layer: the top three pixels of layer 3 and the bottom six
// of layer 4 both give 4. Layer 0 is ruled out, as there is no layer beneath it to clip to.
std::int32_t LayerListHandler::clipTarget(std::int32_t layer, const Point &inRow) const {
    PaperIF *paper = wnd_.paper();
    if (paper == nullptr || !(wnd_.modifiers() & Qt::AltModifier))
        return -1;
    std::int32_t target = -1;
    if (inRow.y <= 2)
        target = layer + 1;
    else if (inRow.y >= kRowHeight - 6)
        target = layer;
    if (target < 1 || target >= paper->layerCount())
        return -1;
    const std::optional<ClipState> state = paper->clipState(target);
    if (!state)
        return -1;
    // A layer already clipped stays a target even when canClip is false, so that its clipping can
    // be taken off again.
    return state->clipped || state->canClip ? target : -1;
}

void LayerListHandler::toggleVisible(std::int32_t layer) {
    PaperIF *paper = wnd_.paper();
    LayerInfo info;
    if (paper == nullptr || !readInfo(*paper, layer, info, 0))
        return;
    // The whole attribute set is read and handed back with one member flipped, so the other
    // attributes keep their values.
    info.attrs.visible = info.attrs.visible ? 0 : 1;
    wnd_.applyLayerAttr(layer, info);
}

// *startDrag is written only on the path that reaches the end, where the name, opacity, blend mode
// or remaining area was hit. The other exits leave it to the caller's value.
bool LayerListHandler::press(std::int32_t index, const Point &in, bool *startDrag) {
    PaperIF *paper = wnd_.paper();
    const std::int32_t layer = stack_.layerAtListRow(index);
    if (paper == nullptr || layer < 0)
        return false;
    const bool editable = wnd_.editRefusal() == 0;
    // Tested before the zones because the edge strips overlap the eye and the thumbnail.
    if (const std::int32_t target = clipTarget(layer, in); target >= 0) {
        const ClipState state = paper->clipState(target).value_or(ClipState{});
        if (!editable) {
            wnd_.beep();
            return false;
        }
        DocumentSender sender(*zarelDocOf(wnd_));
        LayerSenders(sender).setLayerClipping(target, !state.clipped);
        return true;
    }
    LayerInfo info;
    if (!readInfo(*paper, layer, info, LayerInfo::kClipGroup | LayerInfo::kFolder))
        return false;
    const std::int32_t zone = zoneAt(layer, in);
    if (zone < 0)
        return false;
    const Qt::KeyboardModifiers keys = wnd_.modifiers();
    if (zone == 0) {
        if (!editable) {
            wnd_.beep();
            return false;
        }
        // Alt asks for isolation first; when isolateVisibility() returns 0, the press falls
        // through to an ordinary toggle.
        if ((keys & Qt::AltModifier) && wnd_.isolateVisibility(layer) != 0)
            return true;
        toggleVisible(layer);
        return true;
    }
    if (zone == 1) {
        if (!editable) {
            wnd_.beep();
            return false;
        }
        if (info.isFolder)
            return false;
        const std::int32_t op =
            modifierOperation(keys & Qt::ControlModifier, keys & Qt::ShiftModifier,
                              keys & Qt::AltModifier, !paper->hasSelection(nullptr));
        // A press on the thumbnail without Ctrl ends here, before selectLayer() is reached.
        if (op == 0)
            return false;
        DocumentSender sender(*zarelDocOf(wnd_));
        SelectionSenders(sender).cmdSelectFromOpacity(layer, static_cast<std::uint8_t>(op));
        return true;
    }
    bool allowDrag = editable;
    if (layer == paper->activeLayer()) {
        if (!editable)
            wnd_.beep();
    } else {
        // selectLayer() stands on the left of && on purpose: a layer can still be made active when
        // editing is refused, and just the drag is withheld.
        allowDrag = wnd_.selectLayer(layer) && editable;
    }
    *startDrag = allowDrag;
    return true;
}

bool LayerListHandler::rightPress(std::int32_t index, const Point &in) {
    PaperIF *paper = wnd_.paper();
    const std::int32_t layer = stack_.layerAtListRow(index);
    const UIRowListPart *part = rowList();
    if (paper == nullptr || layer < 0 || part == nullptr)
        return false;
    if (wnd_.activeDoc() == nullptr || !wnd_.canEdit())
        return false;
    // The row becomes the active layer before its menu opens, so the active layer and the row
    // under the pointer are the same when a command is chosen.
    if (layer != paper->activeLayer())
        wnd_.selectLayer(layer);
    LayerInfo info;
    if (!readInfo(*paper, layer, info, 0))
        return false;
    const MenuTable &table = info.isFolder                        ? folderRowMenu()
                             : info.type == kLayerTypeSingleColor ? singleColorRowMenu()
                                                                  : layerRowMenu();
    const Box area = part->listArea();
    // Turns the point inside the row back into a point of the window: list origin, plus the rows
    // above, minus the scrolling. Row 3 at scroll 10 with in.y = 5 gives area.y + 3 * kRowHeight -
    // 5.
    openListPopupMenu(
        wnd_, table, QPoint(area.x + in.x, area.y + index * kRowHeight - part->scrollPos() + in.y));
    return true;
}

// Outside the eye and a folder's icon the properties open, also for an ordinary layer's thumbnail
// and for a point in no zone (-1).
void LayerListHandler::doubleClick(std::int32_t index, const Point &in) {
    PaperIF *paper = wnd_.paper();
    const std::int32_t layer = stack_.layerAtListRow(index);
    if (paper == nullptr || layer < 0)
        return;
    if (!wnd_.canEdit())
        return;
    LayerInfo info;
    if (!readInfo(*paper, layer, info, 0))
        return;
    const std::int32_t zone = zoneAt(layer, in);
    if (zone == 0) {
        // The press already toggled once; a double click on the eye toggles twice in all.
        toggleVisible(layer);
    } else if (zone == 1 && info.isFolder) {
        wnd_.selectLayer(layer);
        // Folding is view state of the folder, no command.
        paper->setFolderCollapsed(layer, !info.collapsed);
        if (UIRowListPart *part = rowList()) {
            part->refresh();
            part->update();
        }
    } else {
        wnd_.showProperties(layer);
    }
}

bool LayerListHandler::beginDrag(std::int32_t, const Point &point) {
    // Equal points make the horizontal travel start at 0, and a cleared buttonDrop_ keeps an
    // earlier button drop from swallowing the move of this drag.
    dragStart_ = dragNow_ = point;
    buttonDrop_ = false;
    return true;
}

bool LayerListHandler::dragMove(std::int32_t, const Point &point, bool *autoScroll) {
    dragNow_ = point;
    // Over an enabled button of the window's tool bar the button is pressed for the drop.
    UIToolBarCtrl *bar = wnd_.toolBar();
    int button = bar != nullptr ? toolBarButtonAt(wnd_, bar, point) : -1;
    // A disabled button counts as none, so it is neither held down nor does it stop the automatic
    // scrolling.
    if (button >= 0 && !bar->action(button)->isEnabled())
        button = -1;
    holdToolButton(bar, pressedButton_, button);
    if (button >= 0)
        *autoScroll = false;
    return true;
}

// Dropping a row on itself makes sense only when its level can change sideways: a range of 0 to 2
// allows it, 1 to 1 does not.
bool LayerListHandler::backOnItself(std::int32_t index, const Point &) {
    const std::optional<LevelRange> range = levelRange(stack_, stack_.layerAtListRow(index));
    return range && range->deepest > range->lowest;
}

bool LayerListHandler::canInsertAt(std::int32_t from, std::int32_t to, const Point &) {
    return from != to;
}

bool LayerListHandler::canDropOnItem(std::int32_t, std::int32_t to, const Point &) {
    const std::int32_t layer = stack_.layerAtListRow(to);
    return stack_.validLayer(layer) && stack_.layer(layer).isFolder;
}

bool LayerListHandler::drop(std::int32_t, std::int32_t, const UIMouse &) {
    // The button's command acts on the dragged layer, which the press made active.
    buttonDrop_ = dropOnHeldToolButton(wnd_.toolBar(), pressedButton_);
    // The result is false for both outcomes; whether a button took the drop reaches move() through
    // buttonDrop_.
    return false;
}

// Carries out the drag as one command chosen by planLayerDrag(). The row gives the position, the
// horizontal travel enters the plan as well, and from == to is let through because a sideways drag
// can change the level in place.
void LayerListHandler::move(std::int32_t from, std::int32_t to) {
    const UIRowListPart *part = rowList();
    const bool onto = to != from && part != nullptr && part->frameMode();
    // A drop on a tool-bar button is that button's command and nothing else.
    if (std::exchange(buttonDrop_, false))
        return;
    const LayerDragCommand c = planLayerDrag(stack_, from, to, onto, dragNow_.x - dragStart_.x);
    CZarelDoc *doc = zarelDocOf(wnd_);
    if (c.kind == LayerDragCommand::kNothing || doc == nullptr)
        return;
    if (c.kind == LayerDragCommand::kRefused) {
        wnd_.beep();
        return;
    }
    if (!wnd_.canEdit())
        return;
    DocumentSender sender(*doc);
    LayerSenders senders(sender);
    // The folder commands also take the member count, so that the block travels as a whole.
    switch (c.kind) {
    case LayerDragCommand::kShiftLevel:
        senders.shiftLayerLevel(c.layer, c.amount);
        break;
    case LayerDragCommand::kShiftFolderLevel:
        senders.cmdMoveLayerLevel(c.layer, c.members, c.depth);
        break;
    case LayerDragCommand::kMoveLayer:
        senders.cmdMoveLayer(c.layer, c.position, c.depth);
        break;
    case LayerDragCommand::kMoveFolder:
        senders.cmdMoveFolder(c.layer, c.members, c.position, c.depth);
        break;
    default:
        break;
    }
    wnd_.refresh(false);
}

bool LayerListHandler::showDropMark(std::int32_t from, std::int32_t to) {
    const std::int32_t layer = stack_.layerAtListRow(from);
    if (!stack_.validLayer(layer) || to < 0)
        return false;
    if (from == to)
        return backOnItself(from, {});
    // A folder cannot go into its own block.
    const StackLayer &moved = stack_.layer(layer);
    // The block runs from the folder's index up through its members: a folder at 4 with 3 members
    // refuses targets 4 to 7 and accepts 3 and 8. A folder without members skips this test.
    const std::int32_t target = stack_.layerAtListRow(to);
    return !(moved.isFolder && moved.members > 0 && target >= layer &&
             target <= layer + moved.members);
}

// Gives the level the insert line should show. The plan is made as an insertion (onto = false),
// the same way move() does it, so the line agrees with the result; when no move comes out, the
// layer's present depth is used.
std::int32_t LayerListHandler::dropLevelAt(std::int32_t from, std::int32_t to) const {
    const std::int32_t dx = dragNow_.x - dragStart_.x;
    if (from == to)
        return levelInPlace(stack_, stack_.layerAtListRow(from), dx);
    const LayerDragCommand c = planLayerDrag(stack_, from, to, false, dx);
    return c.kind == LayerDragCommand::kMoveLayer || c.kind == LayerDragCommand::kMoveFolder
               ? c.depth
               : stack_.layer(stack_.layerAtListRow(from)).depth;
}

void LayerListHandler::adjustInsertLine(Point &start, Point &, std::int32_t) {
    const UIRowListPart *part = rowList();
    if (part == nullptr || part->pressedItem() < 0)
        return;
    // Moves just the start of the line, 10 pixels per level, so level 2 begins 20 pixels further
    // right. A negative level is treated as 0.
    start.x += kIndentStep * std::max(0, dropLevelAt(part->pressedItem(), part->dropItem()));
}

// Moves the left edge and keeps the right one: with an indent of 20, a frame 200 wide becomes 180
// wide.
void LayerListHandler::adjustDropFrame(Box &frame, std::int32_t index) {
    const std::int32_t indent = kIndentStep * stack_.indentLevels(stack_.layerAtListRow(index));
    frame.x += indent;
    frame.w = std::max(0, frame.w - indent);
}

// Shows in advance what press() would do with the same keys, using the same helpers. False means
// that no cursor was set here.
bool LayerListHandler::setCursor(std::int32_t index, const Point &in) {
    PaperIF *paper = wnd_.paper();
    const std::int32_t layer = stack_.layerAtListRow(index);
    QWidget *client = wnd_.clientArea();
    if (paper == nullptr || !stack_.validLayer(layer) || client == nullptr)
        return false;
    const Qt::KeyboardModifiers keys = wnd_.modifiers();
    if (keys & Qt::ControlModifier) {
        if (zoneAt(layer, in) != 1 || stack_.layer(layer).isFolder)
            return false;
        client->setCursor(
            combineCursor(modifierOperation(true, keys & Qt::ShiftModifier, keys & Qt::AltModifier,
                                            !paper->hasSelection(nullptr))));
        return true;
    }
    if (clipTarget(layer, in) < 0)
        return false;
    client->setCursor(Qt::SplitVCursor);
    return true;
}

bool LayerListHandler::drawItem(std::int32_t index, DibDC32 &cache, const Box &rect,
                                std::int32_t pressed) {
    PaperIF *paper = wnd_.paper();
    const std::int32_t layer = stack_.layerAtListRow(index);
    LayerInfo info;
    if (paper == nullptr ||
        !readInfo(*paper, layer, info, LayerInfo::kClipGroup | LayerInfo::kFolder))
        return false;
    drawRow(cache, *paper, layer, info, rect, dragMark(layer, index, pressed));
    return true;
}

// pressed is a list row and negative when nothing is dragged, whereas the member test compares
// layer indices. With a folder at 4 that has 3 members, layers 5 to 7 are marked as moving along.
LayerListHandler::DragMark LayerListHandler::dragMark(std::int32_t layer, std::int32_t row,
                                                      std::int32_t pressed) const {
    if (pressed < 0)
        return DragMark::kNone;
    if (row == pressed)
        return DragMark::kDragged;
    const std::int32_t moved = stack_.layerAtListRow(pressed);
    if (!stack_.validLayer(moved))
        return DragMark::kNone;
    const StackLayer &folder = stack_.layer(moved);
    return folder.isFolder && layer > moved && layer <= moved + folder.members ? DragMark::kMember
                                                                               : DragMark::kNone;
}

void LayerListHandler::drawRow(DibDC32 &image, PaperIF &paper, std::int32_t layer, LayerInfo &info,
                               const Box &box, DragMark mark) {
    // Shows the opacity being previewed in place of the stored one. drawItem() passes its own
    // local info, so the layer itself is not changed.
    if (layer == wnd_.previewLayer)
        info.attrs.opacity = wnd_.previewByte;
    const std::int32_t indent = kIndentStep * stack_.indentLevels(layer);
    QPainter p(&image.surface());
    p.translate(box.x, box.y);
    const int w = box.w;
    if (indent > 0) {
        p.fillRect(0, 0, indent, kRowHeight, QColor(kGuideColor));
        p.setPen(QColor(kLineColor));
        // One guide line per depth level, at x = 3, 13, 23 and so on.
        for (std::int32_t i = 0; i < info.attrs.depth; ++i)
            p.drawLine(3 + kIndentStep * i, 0, 3 + kIndentStep * i, kRowHeight - 1);
    }
    const bool active = layer == paper.activeLayer();
    p.fillRect(indent, 0, w - indent, kRowHeight,
               QColor(mark == DragMark::kDragged  ? kDraggedColor
                      : mark == DragMark::kMember ? kDraggedGroupColor
                      : active                    ? kActiveColor
                                                  : kRowColor));
    // The painter is closed while UiBitmaps draws into the same image. begin() resets a QPainter,
    // so the translation has to be set again afterwards.
    p.end();
    if (info.attrs.clipping)
        UiBitmaps::draw(image, {box.x + indent - 12, box.y + 15}, kClipMark);
    // The eye, faint when a folder or clip base above hides the layer anyway.
    UiBitmaps::draw(image, {box.x + indent + 1, box.y + 1},
                    info.attrs.visible ? kEyeOpen : kEyeClosed);
    p.begin(&image.surface());
    p.translate(box.x, box.y);
    const bool effectivelyHidden =
        (info.attrs.clipping && info.clipBaseIndex >= 0 && !info.clipBaseVisible) ||
        paper.hiddenFolder(layer).has_value();
    // A wash of the plain row colour at alpha 165 fades the eye but leaves its open or closed
    // state readable.
    if (effectivelyHidden)
        p.fillRect(indent + 1, 1, 16, 16, QColor(224, 224, 224, 165));
    p.setFont(wnd_.normalFont());
    QFont small = wnd_.normalFont();
    small.setPixelSize(9);
    if (info.type == kLayerTypeSingleColor) {
        const std::uint32_t c = info.color;
        // Red is in the low byte here: 0x112233 paints red 0x33, green 0x22, blue 0x11. The swatch
        // takes the place where other layers show their protection letters.
        p.fillRect(QRect(QPoint(indent + 3, 18), QPoint(indent + 17, 31)),
                   QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    } else {
        QString letters;
        if (info.attrs.colorProtect)
            letters += QLatin1Char('C');
        if (info.attrs.alphaProtect)
            letters += QLatin1Char('A');
        p.setFont(small);
        p.setPen(QColor(kTextColor));
        p.drawText(QRect(indent + 3, 17, 16, 12), Qt::AlignLeft | Qt::AlignVCenter, letters);
    }
    // The thumbnail over a checkerboard, or the folder's icon.
    if (info.isFolder) {
        const QIcon &icon = folderIcon(info.collapsed != 0);
        if (!icon.isNull())
            icon.paint(&p, indent + 23, 1, LayerFolderIcons::kSize, LayerFolderIcons::kSize);
        else
            p.fillRect(indent + 27, 8, 24, 18, QColor(230, 190, 90));
    } else if (info.thumbnail != nullptr && info.thumbnail->isValid()) {
        // thumbPlacement is the used part of the thumbnail cell. It serves both as the offset on
        // the row and as the source rectangle, so the picture is drawn unscaled.
        const Box t = info.thumbPlacement;
        const QRect place(indent + 23 + t.x, 1 + t.y, t.w, t.h);
        // Squares of 8 pixels, cut off at the edge: a width of 20 gives 8, 8 and 4. The colour
        // follows the parity of the square, so (0, 0) and (8, 8) are light and (8, 0) is dark.
        for (int y = 0; y < t.h; y += 8)
            for (int x = 0; x < t.w; x += 8)
                p.fillRect(
                    QRect(place.x() + x, place.y() + y, std::min(8, t.w - x), std::min(8, t.h - y)),
                    ((x + y) / 8) % 2 ? QColor(200, 200, 200) : QColor(224, 224, 224));
        const Dib32 &thumb = *info.thumbnail;
        // QImage borrows these pixels without copying them, so the thumbnail must live until
        // drawImage() is done. The height may be negative in the Dib32, hence std::abs.
        const QImage picture(reinterpret_cast<const uchar *>(thumb.pixel32(0, 0)), thumb.width,
                             std::abs(thumb.height), thumb.width * 4, QImage::Format_ARGB32);
        p.drawImage(place, picture, QRect(t.x, t.y, t.w, t.h));
        p.setPen(QColor(68, 68, 68));
        // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so this
        // frame lies just outside the picture: for x 23 and width 32 the sides fall on 22 and 55.
        p.drawRect(place.adjusted(-1, -1, 0, 0));
    }
    p.setPen(QColor(kFrameColor));
    p.drawRect(indent, 0, w - indent - 1, kRowHeight - 1);
    p.setPen(QColor(kLineColor));
    p.drawLine(indent + 19, 1, indent + 19, kRowHeight - 2);
    p.drawLine(indent + 58, 18, std::min(w - 3, indent + w - 3), 18);
    p.setPen(QColor(kTextColor));
    // The font is set before the name is shortened, because elidedText() measures with the
    // painter's current font and bold text is wider.
    p.setFont(active ? wnd_.boldFont() : wnd_.normalFont());
    // The right end stays at w - 3 whatever the indent: w = 200 and indent = 20 give x = 80 and
    // width 117. A row too narrow for a name gets width 0.
    const QRect nameBox(indent + 60, 1, std::max(0, w - 63 - indent), 16);
    p.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(QString::fromStdString(info.name), Qt::ElideRight,
                                          nameBox.width()));
    p.setFont(small);
    p.drawText(QRect(QPoint(indent + 59, 20), QPoint(indent + 75, 30)),
               Qt::AlignRight | Qt::AlignVCenter,
               QString::number(byteToPercent(info.attrs.opacity)));
    p.drawText(QRect(QPoint(indent + 77, 20), QPoint(indent + 89, 30)),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("%"));
    // A folder shows its child count where other layers show the blend mode, and this text starts
    // 8 pixels further left.
    const QString mode =
        info.isFolder ? QString::fromUtf8("%1 [フォルダ]").arg(info.folderChildCount)
                      : QString::fromUtf8(BlendModeTable::modeShortName(info.attrs.blendMode));
    const int modeX = indent + 100 - (info.isFolder ? 8 : 0);
    p.drawText(QRect(QPoint(modeX, 20), QPoint(w - 3, 30)), Qt::AlignLeft | Qt::AlignVCenter, mode);
}

} // namespace morvane
