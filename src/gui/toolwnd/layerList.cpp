#include "gui/toolwnd/layerList.h"

#include "core/base/dib32.h"
#include "core/blend/blendModeTable.h"
#include "core/cmd/paperIF.h"
#include "core/paper/layers/layerInfo.h"
#include "gui/app/menuTables.h"
#include "gui/doc/documentSender.h"
#include "gui/doc/layerSenders.h"
#include "gui/doc/selectionSenders.h"
#include "gui/doc/zarelDoc.h"
#include "gui/toolwnd/layerWnd.h"
#include "gui/toolwnd/listPopupMenu.h"
#include "gui/toolwnd/opacityPercent.h"
#include "gui/uiframe/uiBitmaps.h"

#include <QAction>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

namespace morvane {

namespace {

constexpr std::int32_t kIndentStep = 10;
constexpr QRgb kRowColor = qRgb(224, 224, 224);
constexpr QRgb kActiveColor = qRgb(200, 200, 231);
constexpr QRgb kDraggedColor = qRgb(168, 168, 231);
constexpr QRgb kGuideColor = qRgb(208, 208, 208);
constexpr QRgb kFrameColor = qRgb(119, 119, 119);
constexpr QRgb kLineColor = qRgb(102, 102, 102);
constexpr QRgb kTextColor = qRgb(16, 16, 16);
constexpr int kEyeOpen = 1;
constexpr int kEyeClosed = 2;
constexpr int kClipMark = 7;

bool readInfo(PaperIF &paper, std::int32_t layer, LayerInfo &info, std::int32_t request) {
    resetLayerInfo(info, request);
    return paper.layerInfo(layer, info);
}

} // namespace

std::int32_t modifierOperation(bool ctrl, bool shift, bool alt, bool selectionEmpty) {
    if (!ctrl)
        return 0;
    if (selectionEmpty)
        return 2;
    return 2 + (shift ? 1 : 0) + (alt ? 2 : 0);
}

LayerListHandler::LayerListHandler(LayerWnd &wnd) : wnd_(wnd) {
    closedFolder_ = QIcon::fromTheme(QStringLiteral("folder"));
    openFolder_ = QIcon::fromTheme(QStringLiteral("folder-open"), closedFolder_);
}

void LayerListHandler::rebuild() {
    PaperIF *paper = wnd_.paper();
    stack_ = paper != nullptr ? LayerStack::fromPaper(*paper) : LayerStack{};
    scrollTo(topRow_);
}

std::int32_t LayerListHandler::width() const {
    const UIPart *part = wnd_.parts.part(LayerWnd::kListPart);
    return part != nullptr ? part->rect().w : 187;
}

std::int32_t LayerListHandler::visibleRows() const {
    const UIPart *part = wnd_.parts.part(LayerWnd::kListPart);
    const std::int32_t h = part != nullptr ? part->rect().h : 177;
    return std::max(1, h / kRowHeight);
}

void LayerListHandler::scrollTo(std::int32_t row) {
    topRow_ = std::clamp(row, 0, std::max(0, stack_.rowCount() - visibleRows()));
}

std::int32_t LayerListHandler::listRowAt(const Point &point) const {
    if (point.y < 0)
        return -1;
    const std::int32_t row = topRow_ + point.y / kRowHeight;
    return row < stack_.rowCount() ? row : -1;
}

Point LayerListHandler::rowPoint(const Point &point, std::int32_t listRow) const {
    return {point.x, point.y - (listRow - topRow_) * kRowHeight};
}

std::int32_t LayerListHandler::zoneAt(std::int32_t layer, const Point &inRow) const {
    const std::int32_t w = width();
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
    ClipState state;
    std::int32_t index = target;
    if (!paper->query(19, &index, &state))
        return -1;
    return state.clipped || state.canClip ? target : -1;
}

void LayerListHandler::toggleVisible(std::int32_t layer) {
    PaperIF *paper = wnd_.paper();
    LayerInfo info;
    if (paper == nullptr || !readInfo(*paper, layer, info, 0))
        return;
    info.attrs.visible = info.attrs.visible ? 0 : 1;
    wnd_.applyLayerAttr(layer, info);
}

void LayerListHandler::leftDown(const Point &point, bool *capture) {
    PaperIF *paper = wnd_.paper();
    const std::int32_t row = listRowAt(point);
    const std::int32_t layer = stack_.layerAtListRow(row);
    if (paper == nullptr || layer < 0)
        return;
    const Point in = rowPoint(point, row);
    const bool editable = wnd_.editRefusal() == 0;
    if (const std::int32_t target = clipTarget(layer, in); target >= 0) {
        ClipState state;
        std::int32_t index = target;
        paper->query(19, &index, &state);
        if (!editable) {
            wnd_.beep();
            return;
        }
        DocumentSender sender(*wnd_.activeDoc());
        LayerSenders(sender).setLayerClipping(target, state.clipped == 0);
        return;
    }
    LayerInfo info;
    if (!readInfo(*paper, layer, info, LayerInfo::kClipGroup | LayerInfo::kFolder))
        return;
    const std::int32_t zone = zoneAt(layer, in);
    if (zone < 0)
        return;
    const Qt::KeyboardModifiers keys = wnd_.modifiers();
    if (zone == 0) {
        if (!editable) {
            wnd_.beep();
            return;
        }
        if (keys & Qt::AltModifier) {
            const std::int32_t done = wnd_.isolateVisibility(layer);
            if (done != 0)
                return;
        }
        toggleVisible(layer);
        return;
    }
    if (zone == 1) {
        if (!editable) {
            wnd_.beep();
            return;
        }
        if (info.isFolder)
            return;
        const std::int32_t op =
            modifierOperation(keys & Qt::ControlModifier, keys & Qt::ShiftModifier,
                              keys & Qt::AltModifier, !paper->hasSelection(nullptr));
        if (op == 0)
            return;
        DocumentSender sender(*wnd_.activeDoc());
        SelectionSenders(sender).cmdSelectFromOpacity(layer, static_cast<std::uint8_t>(op));
        return;
    }
    bool allowDrag = editable;
    if (layer == paper->activeLayer()) {
        if (!editable)
            wnd_.beep();
    } else {
        allowDrag = wnd_.selectLayer(layer) && editable;
    }
    if (allowDrag) {
        dragFrom_ = row;
        dragStart_ = dragNow_ = point;
        dragMoved_ = false;
        *capture = true;
    }
}

void LayerListHandler::rightDown(const Point &point, bool *) {
    PaperIF *paper = wnd_.paper();
    const std::int32_t layer = stack_.layerAtListRow(listRowAt(point));
    if (paper == nullptr || layer < 0)
        return;
    if (wnd_.activeDoc() == nullptr || !wnd_.canEdit())
        return;
    if (layer != paper->activeLayer())
        wnd_.selectLayer(layer);
    LayerInfo info;
    if (!readInfo(*paper, layer, info, 0))
        return;
    const MenuTable &table = info.isFolder    ? layerFolderPopupMenu()
                             : info.type == 2 ? singleColorLayerPopupMenu()
                                              : layerPopupMenu();
    const Box part = wnd_.parts.part(LayerWnd::kListPart)->rect();
    openListPopupMenu(wnd_, table, QPoint(part.x + point.x, part.y + point.y));
}

void LayerListHandler::leftDoubleClick(const Point &point) {
    PaperIF *paper = wnd_.paper();
    const std::int32_t row = listRowAt(point);
    const std::int32_t layer = stack_.layerAtListRow(row);
    if (paper == nullptr || layer < 0)
        return;
    if (!wnd_.canEdit())
        return;
    LayerInfo info;
    if (!readInfo(*paper, layer, info, 0))
        return;
    const std::int32_t zone = zoneAt(layer, rowPoint(point, row));
    if (zone == 0) {
        // The press already toggled once; a double click on the eye toggles twice in all.
        toggleVisible(layer);
    } else if (zone == 1 && info.isFolder) {
        wnd_.selectLayer(layer);
        // Folding is view state of the folder, no command.
        int collapsed = 1;
        paper->layerOperation(8, layer, info.collapsed ? nullptr : &collapsed);
        rebuild();
        redraw();
    } else {
        wnd_.showProperties(layer);
    }
}

LayerListHandler::DropTarget LayerListHandler::dropAt(const Point &point) const {
    DropTarget target;
    const std::int32_t rows = stack_.rowCount();
    if (rows <= 0 || dragFrom_ < 0)
        return target;
    const std::int32_t y = point.y + topRow_ * kRowHeight;
    const std::int32_t over = std::clamp(y / kRowHeight, 0, rows - 1);
    const std::int32_t inRow = y - over * kRowHeight;
    const std::int32_t layer = stack_.layerAtListRow(over);
    // The middle of a folder's row drops into the folder.
    if (over != dragFrom_ && inRow >= kEdgeZone && inRow < kRowHeight - kEdgeZone &&
        stack_.validLayer(layer) && stack_.layer(layer).isFolder) {
        target.to = over;
        target.onto = true;
        return target;
    }
    // The gap between rows the pointer is nearest to, 0 above the top row.
    const std::int32_t gap = std::clamp((y + kRowHeight / 2) / kRowHeight, 0, rows);
    if (gap <= dragFrom_)
        target.to = gap;
    else if (gap > dragFrom_ + 1)
        target.to = gap - 1;
    else
        target.to = dragFrom_;
    return target;
}

void LayerListHandler::pressToolButton(int index) {
    UIToolBarCtrl *bar = wnd_.toolBar();
    if (bar == nullptr || index == pressedButton_)
        return;
    const auto setDown = [bar](int i, bool down) {
        if (i < 0 || i >= bar->buttonCount())
            return;
        if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(bar->action(i))))
            button->setDown(down);
    };
    setDown(pressedButton_, false);
    pressedButton_ = index;
    setDown(index, true);
}

void LayerListHandler::drag(const Point &point) {
    if (dragFrom_ < 0)
        return;
    dragNow_ = point;
    if (std::abs(point.x - dragStart_.x) > 2 || std::abs(point.y - dragStart_.y) > 2)
        dragMoved_ = true;
    // Over an enabled button of the window's tool bar the button is pressed for the drop.
    const UIPart *part = wnd_.parts.part(LayerWnd::kListPart);
    UIToolBarCtrl *bar = wnd_.toolBar();
    int button = -1;
    if (part != nullptr && bar != nullptr) {
        button = toolBarButtonAt(wnd_, bar, {part->rect().x + point.x, part->rect().y + point.y});
        if (button >= 0 && !bar->action(button)->isEnabled())
            button = -1;
    }
    pressToolButton(button);
    if (button >= 0) {
        redraw();
        return;
    }
    // The list scrolls while the pointer is above or below it.
    if (point.y < 0)
        scrollTo(topRow_ - 1);
    else if (point.y >= visibleRows() * kRowHeight)
        scrollTo(topRow_ + 1);
    redraw();
}

void LayerListHandler::buttonUp(const Point &point) {
    if (dragFrom_ < 0)
        return;
    const std::int32_t from = dragFrom_;
    const DropTarget target = dropAt(point);
    const bool moved = dragMoved_;
    dragFrom_ = -1;
    if (pressedButton_ >= 0) {
        // The button's command acts on the dragged layer, which the press made active; it
        // runs after the drag has ended, as a click on the button would.
        if (QAction *action = wnd_.toolBar()->action(pressedButton_))
            QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
        pressToolButton(-1);
        redraw();
        return;
    }
    if (!moved || target.to < 0) {
        redraw();
        return;
    }
    const LayerDragCommand c =
        planLayerDrag(stack_, from, target.to, target.onto, point.x - dragStart_.x);
    CZarelDoc *doc = wnd_.activeDoc();
    if (c.kind == LayerDragCommand::kNothing || doc == nullptr) {
        redraw();
        return;
    }
    if (c.kind == LayerDragCommand::kRefused || !wnd_.canEdit()) {
        if (c.kind == LayerDragCommand::kRefused)
            wnd_.beep();
        redraw();
        return;
    }
    DocumentSender sender(*doc);
    LayerSenders senders(sender);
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

void LayerListHandler::dragCancelled() {
    dragFrom_ = -1;
    pressToolButton(-1);
    redraw();
}

void LayerListHandler::redraw() {
    if (UIPart *part = wnd_.parts.part(LayerWnd::kListPart))
        part->update();
}

void LayerListHandler::paint(DibDC32 &image) {
    if (stack_.rowCount() == 0 && wnd_.paper() != nullptr)
        rebuild();
    const std::int32_t w = image.width;
    for (std::int32_t r = topRow_; r < stack_.rowCount(); ++r) {
        const Box box{0, (r - topRow_) * kRowHeight, w, kRowHeight};
        if (box.y >= std::abs(image.height))
            break;
        drawRow(image, r, box);
    }
    // Where a drag would drop: a red line between rows or a frame around a folder's row.
    if (dragFrom_ >= 0 && dragMoved_) {
        const DropTarget t = dropAt(dragNow_);
        if (t.to < 0 || (t.to == dragFrom_ && !t.onto))
            return;
        QPainter p(&image.surface());
        p.setPen(QPen(QColor(255, 0, 0), t.onto ? 1 : 3));
        const std::int32_t top = (t.to - topRow_) * kRowHeight;
        const std::int32_t indent = kIndentStep * stack_.indentLevels(stack_.layerAtListRow(t.to));
        if (t.onto) {
            p.drawRect(indent, top, w - indent - 1, kRowHeight - 1);
        } else {
            const std::int32_t y = t.to < dragFrom_ ? top : top + kRowHeight - 1;
            p.drawLine(indent, y, w, y);
        }
    }
}

void LayerListHandler::drawRow(DibDC32 &image, std::int32_t listRow, const Box &box) {
    PaperIF *paper = wnd_.paper();
    const std::int32_t layer = stack_.layerAtListRow(listRow);
    LayerInfo info;
    if (paper == nullptr ||
        !readInfo(*paper, layer, info, LayerInfo::kClipGroup | LayerInfo::kFolder))
        return;
    if (layer == wnd_.previewLayer)
        info.attrs.opacity = wnd_.previewByte;
    const std::int32_t indent = kIndentStep * stack_.indentLevels(layer);
    QPainter p(&image.surface());
    p.translate(box.x, box.y);
    const int w = box.w;
    if (indent > 0) {
        p.fillRect(0, 0, indent, kRowHeight, QColor(kGuideColor));
        p.setPen(QColor(kLineColor));
        for (std::int32_t i = 0; i < info.attrs.depth; ++i)
            p.drawLine(3 + kIndentStep * i, 0, 3 + kIndentStep * i, kRowHeight - 1);
    }
    const bool active = layer == paper->activeLayer();
    const bool dragged = listRow == dragFrom_ && dragMoved_;
    p.fillRect(indent, 0, w - indent, kRowHeight,
               QColor(dragged  ? kDraggedColor
                      : active ? kActiveColor
                               : kRowColor));
    p.end();
    if (info.attrs.clipping)
        UiBitmaps::draw(image, {box.x + indent - 12, box.y + 15}, kClipMark);
    // The eye, faint when a folder or clip base above hides the layer anyway.
    UiBitmaps::draw(image, {box.x + indent + 1, box.y + 1},
                    info.attrs.visible ? kEyeOpen : kEyeClosed);
    p.begin(&image.surface());
    p.translate(box.x, box.y);
    HiddenFolder hidden;
    std::int32_t index = layer;
    const bool effectivelyHidden =
        (info.attrs.clipping && info.clipBaseIndex >= 0 && !info.clipBaseVisible) ||
        (paper->query(20, &index, &hidden) && hidden.hidden);
    if (effectivelyHidden)
        p.fillRect(indent + 1, 1, 16, 16, QColor(224, 224, 224, 165));
    p.setFont(wnd_.normalFont());
    QFont small = wnd_.normalFont();
    small.setPixelSize(9);
    if (info.type == 2) {
        const std::uint32_t c = info.color;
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
        const QIcon &icon = info.collapsed ? closedFolder_ : openFolder_;
        if (!icon.isNull())
            icon.paint(&p, indent + 23, 1, 32, 32);
        else
            p.fillRect(indent + 27, 8, 24, 18, QColor(230, 190, 90));
    } else if (info.thumbnail != nullptr && info.thumbnail->isValid()) {
        const Box t = info.thumbPlacement;
        const QRect place(indent + 23 + t.x, 1 + t.y, t.w, t.h);
        for (int y = 0; y < t.h; y += 8)
            for (int x = 0; x < t.w; x += 8)
                p.fillRect(
                    QRect(place.x() + x, place.y() + y, std::min(8, t.w - x), std::min(8, t.h - y)),
                    ((x + y) / 8) % 2 ? QColor(200, 200, 200) : QColor(224, 224, 224));
        const Dib32 &thumb = *info.thumbnail;
        const QImage picture(reinterpret_cast<const uchar *>(thumb.pixel32(0, 0)), thumb.width,
                             std::abs(thumb.height), thumb.width * 4, QImage::Format_ARGB32);
        p.drawImage(place, picture, QRect(t.x, t.y, t.w, t.h));
        p.setPen(QColor(68, 68, 68));
        p.drawRect(place.adjusted(-1, -1, 0, 0));
    }
    p.setPen(QColor(kFrameColor));
    p.drawRect(indent, 0, w - indent - 1, kRowHeight - 1);
    p.setPen(QColor(kLineColor));
    p.drawLine(indent + 19, 1, indent + 19, kRowHeight - 2);
    p.drawLine(indent + 58, 18, std::min(w - 3, indent + w - 3), 18);
    p.setPen(QColor(kTextColor));
    p.setFont(active ? wnd_.boldFont() : wnd_.normalFont());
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
    const QString mode =
        info.isFolder ? QString::fromUtf8("%1 [フォルダ]").arg(info.folderChildCount)
                      : QString::fromUtf8(BlendModeTable::modeShortName(info.attrs.blendMode));
    const int modeX = indent + 100 - (info.isFolder ? 8 : 0);
    p.drawText(QRect(QPoint(modeX, 20), QPoint(w - 3, 30)), Qt::AlignLeft | Qt::AlignVCenter, mode);
}

} // namespace morvane
