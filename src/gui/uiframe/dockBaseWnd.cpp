/*
 * Implements a frameless tool window that holds docked tool windows in a vertical stack of panes,
 * each with a row of tabs above the selected window. Pane rects are kept in client coordinates,
 * inside a border and caption drawn here, and are shifted by the client origin when a window is
 * placed. A change to the stack edits the pane list, renumbers it, shifts the panes below and
 * resizes the base by the same height, while clientSize_ holds the size the panes were laid out
 * for. Mouse presses start a tab, splitter or frame drag, moves preview it, and the release
 * applies it, through list_ when other windows take part.
 */
#include "gui/uiframe/dockBaseWnd.h"

#include "gui/platform/x11WindowPlace.h"
#include "gui/uiframe/dockBaseList.h"
#include "gui/uiframe/dockDropMark_p.h"
#include "gui/uiframe/toolWndFrame.h"
#include "gui/uiframe/uiDraw.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

#include <algorithm>

namespace morvane {

namespace {

constexpr int kFrame = uimetric::kSizingFrame;
constexpr int kCaption = uimetric::kSmallCaption;
// Depth in pixels of the strip along a pane's upper and lower edge that counts as the border
// between panes. dockHitTest uses it for drops and splitterAt for grabbing a splitter, so both
// react to the same strip.
constexpr int kBand = 4;

QRect moved(const QRect &r, int dy) {
    return r.translated(0, dy);
}

} // namespace

// --- panes ------------------------------------------------------------------------------------

QRect DockPane::contentOf(const QRect &r) {
    // A folded pane is only kTabBar high, which makes the height here come out as -kPaneSide.
    // normalized() turns such a rect into one with ordered edges before it reaches setGeometry.
    return QRect(r.left() + DockBaseWnd::kPaneSide, r.top() + DockBaseWnd::kTabBar,
                 r.width() - 2 * DockBaseWnd::kPaneSide,
                 r.height() - DockBaseWnd::kTabBar - DockBaseWnd::kPaneSide)
        .normalized();
}

DockTab *DockPane::selected() const {
    // active may point outside the list, as in a pane without tabs, so the range is tested here
    // and callers must be ready for a null result.
    return active >= 0 && active < static_cast<int>(tabs.size()) ? tabs[active].get() : nullptr;
}

// Stores the rect and places every tab's window in it, hidden ones included, so a later tab switch
// needs no layout. Returns how many windows were placed.
int DockPane::setRect(const QRect &r) {
    rect = r;
    int placed = 0;
    QRect c = contentRect();
    for (const auto &tab : tabs)
        if (tab->window) {
            // Pane rects start at the client origin, but setGeometry wants coordinates of the
            // parent widget. For a window already parented to a base, the border and caption
            // offset is therefore added.
            if (QWidget *base = tab->window->parentWidget())
                if (auto *b = qobject_cast<DockBaseWnd *>(base))
                    c = contentRect().translated(b->clientRect().topLeft());
            tab->window->setGeometry(c);
            ++placed;
        }
    return placed;
}

// Makes tab i the selected one by showing its window and hiding the others, then gives its title
// to the base. An index out of range changes nothing. In a folded pane the selection still moves,
// but all the windows stay hidden until setFolded opens the pane.
bool DockPane::activateTab(QWidget *base, int i) {
    if (i < 0 || i >= static_cast<int>(tabs.size()))
        return false;
    active = i;
    for (int t = 0; t < static_cast<int>(tabs.size()); ++t) {
        DockUICtrlWnd *w = tabs[t]->window;
        if (!w)
            continue;
        if (t == i && !folded) {
            w->raise();
            w->show();
        } else {
            w->hide();
        }
    }
    if (auto *b = qobject_cast<DockBaseWnd *>(base); b && tabs[i]->window)
        b->setTitle(tabs[i]->window->title());
    return true;
}

// Folds or opens this pane alone and returns the signed change in height: negative for folding,
// positive for opening, 0 if nothing happened or no tab is selected. The caller has to shift the
// panes below and resize the base by that amount, as toggleFold does.
int DockPane::setFolded(bool fold) {
    if (folded == fold)
        return 0;
    DockTab *tab = selected();
    if (!tab)
        return 0;
    int change;
    if (fold) {
        fullRect = rect;
        const int old = rect.height();
        // QRect::bottom() is top + height - 1, hence the -1: with top at 50 the bottom becomes 50
        // + kTabBar - 1, and the height is exactly kTabBar.
        rect.setBottom(rect.top() + DockBaseWnd::kTabBar - 1);
        change = rect.height() - old;
        if (tab->window)
            tab->window->hide();
    } else {
        // Only the height of fullRect is used. Position and width come from the current rect,
        // because the pane may have been moved or widened while it was folded.
        change = fullRect.height() - rect.height();
        rect.setBottom(rect.bottom() + change);
        setRect(rect);
        if (tab->window)
            tab->window->show();
    }
    folded = fold;
    return change;
}

// --- the base ---------------------------------------------------------------------------------

DockBaseWnd::DockBaseWnd(DockBaseList &list, QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), tabTracker(*this), splitTracker(*this),
      list_(list), owner_(owner), mark_(new DockDropMark(this)) {
    // Without tracking, Qt sends move events only while a button is down, and mouseMoveEvent could
    // not change the cursor over a splitter or update the hints.
    setMouseTracking(true);
    setObjectName(QStringLiteral("dockBase"));
}

// QWidget's destructor deletes child widgets, so windows still parented to this base have to be
// handed back to owner_ before it runs. Clearing docked and base keeps them from referring to a
// base that is gone.
DockBaseWnd::~DockBaseWnd() {
    // The tool windows belong to the manager, never to a base.
    for (const auto &pane : panes)
        for (const auto &tab : pane->tabs)
            if (tab->window && tab->window->parentWidget() == this) {
                tab->window->hide();
                tab->window->setParent(owner_, Qt::Tool | Qt::FramelessWindowHint);
                tab->window->docked = false;
                tab->window->base = nullptr;
            }
}

QMargins DockBaseWnd::frameInsets() {
    // The caption lies inside the top border, so the upper inset is the border plus the caption.
    // clientRect and setClientScreenRect both use these margins and so stay inverse to each other.
    return QMargins(kFrame, kFrame + kCaption, kFrame, kFrame);
}

QRect DockBaseWnd::clientRect() const {
    return rect().marginsRemoved(frameInsets());
}

QRect DockBaseWnd::clientScreenRect() const {
    return QRect(mapToGlobal(clientRect().topLeft()), clientRect().size());
}

void DockBaseWnd::setClientScreenRect(const QRect &r) {
    setGeometry(r.marginsAdded(frameInsets()));
}

// Takes the present widget size as the laid-out size without stretching any pane. The pane rects
// stay as they are; their windows are placed again and the tabs measured against the new width.
void DockBaseWnd::syncClientSize() {
    clientSize_ = clientRect().size();
    for (int p = 0; p < paneCount(); ++p) {
        panes[p]->setRect(panes[p]->rect);
        measureTabs(p);
    }
    update();
}

void DockBaseWnd::setTitle(const QString &title) {
    title_ = title;
    setWindowTitle(title);
    update();
}

// Brings the stored indexes in line with the positions in the lists. Hit tests return these
// indexes and painting compares them with active, so this has to run after every insertion or
// removal and before the indexes are used again.
void DockBaseWnd::renumber() {
    for (int p = 0; p < paneCount(); ++p) {
        panes[p]->index = p;
        for (int t = 0; t < static_cast<int>(panes[p]->tabs.size()); ++t)
            panes[p]->tabs[t]->index = t;
    }
}

// r is in client coordinates; dockInto receives it shifted into the coordinates of the base
// widget.
void DockBaseWnd::dockWindow(DockUICtrlWnd &window, const QRect &r) {
    window.dockInto(*this, r.translated(clientRect().topLeft()));
}

bool DockBaseWnd::createEmpty(const QRect &clientScreen) {
    setClientScreenRect(clientScreen);
    clientSize_ = clientScreen.size();
    return true;
}

// Builds the base from two windows: stacked in two panes for kAbove and kBelow, or as two tabs of
// one pane for any other code. Expects a base without panes, since the new ones are addressed as 0
// and 1.
bool DockBaseWnd::create(DockUICtrlWnd &target, DockUICtrlWnd &dropped, int code, bool shown) {
    const QSize tc = target.clientArea()->size();
    const QSize dc = dropped.clientArea()->size();
    // The base is as wide as the wider window plus the pane sides. For client areas 200 and 150
    // wide that is 200 + 2 * kPaneSide, and the narrower window gets stretched.
    const int w = std::max(tc.width(), dc.width()) + 2 * kPaneSide;
    const QPoint origin = target.clientArea()->mapToGlobal(QPoint(0, 0));
    setTitle(target.title());
    const auto stacked = [&](DockUICtrlWnd &upper, DockUICtrlWnd &lower) {
        const QSize uc = upper.clientArea()->size();
        const QSize lc = lower.clientArea()->size();
        auto up = std::make_unique<DockPane>();
        // The height adds what contentOf takes away, so the window keeps its client height inside
        // the pane.
        up->rect = QRect(0, 0, w, uc.height() + kTabBar + kPaneSide);
        auto down = std::make_unique<DockPane>();
        down->rect = QRect(0, up->rect.bottom() + 1, w, lc.height() + kTabBar + kPaneSide);
        const int h = up->rect.height() + down->rect.height();
        clientSize_ = QSize(w, h);
        // Content starts kPaneSide right of and kTabBar below a pane's corner. Moving the client
        // origin back by that much puts the content of the first pane exactly where the target's
        // client area was on the screen.
        setClientScreenRect(QRect(origin - QPoint(kPaneSide, kTabBar), clientSize_));
        // The fold state is noted and undone before docking, because from here on the pane carries
        // it. It is applied again below through toggleFold, once both panes exist and have their
        // full rects.
        const bool upperFolded = upper.isWindowFolded();
        const bool lowerFolded = lower.isWindowFolded();
        if (upperFolded)
            upper.setFolded(false);
        if (lowerFolded)
            lower.setFolded(false);
        for (auto [pane, win] : {std::pair{up.get(), &upper}, std::pair{down.get(), &lower}}) {
            auto tab = std::make_unique<DockTab>();
            tab->window = win;
            dockWindow(*win, pane->contentRect());
            pane->tabs.push_back(std::move(tab));
        }
        panes.push_back(std::move(up));
        panes.push_back(std::move(down));
        renumber();
        for (int p = 0; p < 2; ++p) {
            panes[p]->activateTab(this, 0);
            measureTabs(p);
        }
        // The folds shrink the base through growWindow, and the pane rects are already right by
        // then. With the flag set, resizeEvent does not spread the change over the panes a second
        // time.
        suppressRelayout = true;
        if (upperFolded)
            toggleFold(0);
        if (lowerFolded)
            toggleFold(1);
        suppressRelayout = false;
    };
    if (code == dockplace::kAbove)
        stacked(dropped, target);
    else if (code == dockplace::kBelow)
        stacked(target, dropped);
    else {
        const int h = std::max(tc.height(), dc.height()) + kTabBar + kPaneSide;
        clientSize_ = QSize(w, h);
        setClientScreenRect(QRect(origin - QPoint(kPaneSide, kTabBar), clientSize_));
        auto pane = std::make_unique<DockPane>();
        pane->rect = QRect(0, 0, w, h);
        // The target becomes tab 0 and the dropped window tab 1, which is then activated, so the
        // window just dropped is in front. Windows that were folded are opened and stay open here.
        for (DockUICtrlWnd *win : {&target, &dropped}) {
            if (win->isWindowFolded())
                win->setFolded(false);
            auto tab = std::make_unique<DockTab>();
            tab->window = win;
            dockWindow(*win, pane->contentRect());
            pane->tabs.push_back(std::move(tab));
        }
        panes.push_back(std::move(pane));
        renumber();
        panes[0]->setRect(panes[0]->rect);
        panes[0]->activateTab(this, 1);
        measureTabs(0);
    }
    if (shown) {
        show();
        raise();
    }
    return true;
}

bool DockBaseWnd::dropWindow(DockUICtrlWnd &window, int pane, int code, int position, bool grow,
                             bool fold) {
    switch (code) {
    case dockplace::kTab:
        return insertTab(window, pane, position);
    case dockplace::kPaneAbove:
        return insertPane(window, pane, grow, fold);
    case dockplace::kPaneBelow:
        // A new pane takes the position it is inserted at, so going below pane 2 means inserting
        // at 3, while going above it means inserting at 2 and pushing the old one down.
        return insertPane(window, pane + 1, grow, fold);
    default:
        return false;
    }
}

// Puts a window into an existing pane as a new tab and selects it. The window must not be held by
// another tab any more, which is why moveTab takes it out first.
bool DockBaseWnd::insertTab(DockUICtrlWnd &window, int p, int position) {
    if (p < 0 || p >= paneCount())
        return false;
    DockPane &pane = *panes[p];
    const int n = static_cast<int>(pane.tabs.size());
    // A position outside 0 to n means the end of the row. n itself is valid and also appends.
    if (position < 0 || position > n)
        position = n;
    if (window.isWindowFolded())
        window.setFolded(false);
    auto tab = std::make_unique<DockTab>();
    tab->window = &window;
    dockWindow(window, pane.contentRect());
    pane.tabs.insert(pane.tabs.begin() + position, std::move(tab));
    renumber();
    pane.setRect(pane.rect);
    pane.activateTab(this, position);
    measureTabs(p);
    update();
    return true;
}

// Inserts a new pane holding this one window; an index below 1 means the top. With grow the base
// gets higher by the pane's height, otherwise the pane is added without that enlargement. A window
// that arrives folded gives a folded pane even if fold is false.
bool DockBaseWnd::insertPane(DockUICtrlWnd &window, int index, bool grow, bool fold) {
    const bool wasFolded = window.isWindowFolded();
    if (wasFolded)
        window.setFolded(false);
    // Measured after unfolding. The sum is the reverse of contentOf, so the window keeps its
    // client height.
    const int h = window.clientArea()->height() + kTabBar + kPaneSide;
    const int w = clientSize_.width();
    QRect r;
    if (index < 1) {
        index = 0;
        r = QRect(0, 0, w, h);
    } else {
        if (index - 1 >= paneCount())
            return false;
        const QRect above = panes[index - 1]->rect;
        r = QRect(above.left(), above.bottom() + 1, w, h);
    }
    auto pane = std::make_unique<DockPane>();
    pane->rect = r;
    auto tab = std::make_unique<DockTab>();
    tab->window = &window;
    pane->tabs.push_back(std::move(tab));
    // The panes are held by pointer, so this address stays valid when the unique_ptr moves into
    // the vector and the vector shifts its elements.
    DockPane *added = pane.get();
    panes.insert(panes.begin() + std::min(index, paneCount()), std::move(pane));
    renumber();
    // The new rect overlaps the pane that used to start there. Everything after the insertion
    // point moves down by h to make room.
    movePanes(added->index + 1, h);
    dockWindow(window, added->contentRect());
    added->activateTab(this, 0);
    measureTabs(added->index);
    if (grow)
        growWindow(h);
    if (fold || wasFolded) {
        suppressRelayout = true;
        toggleFold(added->index);
        suppressRelayout = false;
    }
    // The bits of foldMask stand for pane positions, and the insertion has shifted those
    // positions. With an empty mask the next foldAll(false) opens every folded pane it covers.
    foldMask = 0;
    update();
    return true;
}

// Takes a tab out and returns it, or null for a position that does not exist. The window is
// neither hidden nor reparented, so the caller has to float it or dock it again. Without
// closeGapToo the space of an emptied pane stays open, and the caller must note the pane's height
// beforehand to close it.
std::unique_ptr<DockTab> DockBaseWnd::removeTab(DockTabPos pos, bool closeGapToo) {
    if (pos.pane < 0 || pos.pane >= paneCount())
        return nullptr;
    DockPane &pane = *panes[pos.pane];
    if (pos.tab < 0 || pos.tab >= static_cast<int>(pane.tabs.size()))
        return nullptr;
    std::unique_ptr<DockTab> tab = std::move(pane.tabs[pos.tab]);
    pane.tabs.erase(pane.tabs.begin() + pos.tab);
    if (!pane.tabs.empty()) {
        renumber();
        // active can now lie past the end: removing tab 2 of three while active is 2 leaves two
        // tabs, and the clamp selects tab 1. Activating also shows that window and updates the
        // title.
        pane.activateTab(this, std::clamp(pane.active, 0, static_cast<int>(pane.tabs.size()) - 1));
        measureTabs(pos.pane);
        update();
        return tab;
    }
    const int height = pane.rect.height();
    panes.erase(panes.begin() + pos.pane);
    renumber();
    if (closeGapToo)
        closeGap(pos.pane, height);
    return tab;
}

// Closes the space of a pane already erased. from is the position it had, now taken by the pane
// that followed it, so that one and all later ones move up by h and the base shrinks by h.
bool DockBaseWnd::closeGap(int from, int h) {
    if (h < 1)
        return false;
    movePanes(from, -h);
    growWindow(-h);
    return true;
}

// Moves a tab within the base. to.tab counts in the row after the removal: moving A in A B C from
// 0 to 2 leaves B C, and inserting at 2 gives B C A, so the tab ends up at the index asked for.
bool DockBaseWnd::moveTab(DockTabPos from, DockTabPos to) {
    if (from == to || from.pane < 0 || from.pane >= paneCount() || to.pane < 0 ||
        to.pane >= paneCount())
        return false;
    // Held by pointer because removing the only tab of a pane erases that pane and renumbers the
    // rest. Going from pane 0 to pane 2, the target has index 1 by the time insertTab is called.
    DockPane *target = panes[to.pane].get();
    const QRect sourceRect = panes[from.pane]->rect;
    const int sourceTabs = static_cast<int>(panes[from.pane]->tabs.size());
    std::unique_ptr<DockTab> tab = removeTab(from, false);
    if (!tab)
        return false;
    DockUICtrlWnd *window = tab->window;
    // By now the window is in no pane, so if it cannot be inserted it is floated instead of being
    // left without a tab.
    if (window && !insertTab(*window, target->index, to.tab))
        window->floatAt(std::nullopt);
    // The source pane held just this tab and is gone. Its space is closed only now, with the
    // height saved before the removal.
    if (sourceTabs == 1 && from.pane != to.pane) {
        movePanes(from.pane, -sourceRect.height());
        growWindow(-sourceRect.height());
    }
    return true;
}

bool DockBaseWnd::floatTab(DockTabPos pos, std::optional<QPoint> point, bool shown) {
    if (pos.pane < 0 || pos.pane >= paneCount())
        return false;
    // Height and tab count are read first, because removeTab may destroy the pane.
    const int height = panes[pos.pane]->rect.height();
    const int tabsBefore = static_cast<int>(panes[pos.pane]->tabs.size());
    std::unique_ptr<DockTab> tab = removeTab(pos, false);
    if (!tab)
        return false;
    if (tab->window)
        tab->window->floatAt(point, shown);
    // The space is closed only if the pane was emptied and at least two windows remain. With one
    // or none left the base keeps its size.
    if (tabsBefore == 1 && windowCount() > 1)
        closeGap(pos.pane, height);
    return true;
}

// Floats every docked window one by one, emptying the base. Position {0, 0} always names the next
// tab, since the rest move up after each removal. The break prevents an endless loop if floatTab
// fails.
bool DockBaseWnd::relayout(bool shown) {
    while (!panes.empty())
        if (!floatTab({0, 0}, std::nullopt, shown))
            break;
    return true;
}

// Returns -1 for a pane that does not exist, which is distinct from a pane with no tabs.
int DockBaseWnd::paneTabCount(int pane) const {
    return pane >= 0 && pane < paneCount() ? static_cast<int>(panes[pane]->tabs.size()) : -1;
}

bool DockBaseWnd::isPaneFolded(int pane) const {
    return pane >= 0 && pane < paneCount() && panes[pane]->folded;
}

int DockBaseWnd::windowCount() const {
    int n = 0;
    for (const auto &pane : panes)
        n += static_cast<int>(pane->tabs.size());
    return n;
}

void DockBaseWnd::movePanes(int from, int dy) {
    for (int p = std::max(from, 0); p < paneCount(); ++p) {
        DockPane &pane = *panes[p];
        // The saved open rect travels with the folded pane, so it does not keep a position from
        // before the shift.
        if (pane.folded)
            pane.fullRect = moved(pane.fullRect, dy);
        pane.setRect(moved(pane.rect, dy));
    }
}

// Changes the height of the base for a layout change already made in the pane rects. clientSize_
// is adjusted before resize(), so even a resize event delivered later finds the size it expects
// and stretches nothing. The earlier flag value is put back because callers may have set it
// themselves.
void DockBaseWnd::growWindow(int dy) {
    clientSize_.rheight() += dy;
    const bool was = suppressRelayout;
    suppressRelayout = true;
    resize(width(), height() + dy);
    suppressRelayout = was;
}

// --- tabs -------------------------------------------------------------------------------------

bool DockBaseWnd::measureTabs(int p) {
    if (p < 0 || p >= paneCount() || panes[p]->tabs.empty())
        return false;
    const QFontMetrics metrics(uiFontMedium());
    // Tab boxes hold the text area only, with y counted from the top of the pane. The gap between
    // them is 9: titles 40 and 60 wide give boxes at x 7 and 7 + 40 + 9 = 56.
    int x = 7;
    for (const auto &tab : panes[p]->tabs) {
        const QString text = tab->window ? tab->window->title() : QString();
        const int w = metrics.horizontalAdvance(text);
        tab->box = QRect(x, 7, w, metrics.height());
        x += w + 9;
    }
    fitTabs(*panes[p]);
    return true;
}

// Narrows the tabs of a row with two or more until it fits the client width, taking from the
// widest first. Example at width 200 with tabs 60, 100 and 80: the row ends at 274, so 74 must go.
// Tab 1 loses 20 twice and tab 2 loses 20, leaving 60 each and 14 to go; then they lose 5, 5 and 4
// and end at 55, 55 and 56.
void DockBaseWnd::fitTabs(DockPane &pane) {
    auto &tabs = pane.tabs;
    if (tabs.size() < 2)
        return;
    const QRect &last = tabs.back()->box;
    int excess = last.x() + last.width() + 9 - clientSize_.width();
    while (excess > 0) {
        // Looks for the first widest tab and the next smaller width. below stays equal to
        // widestWidth if no tab is wider than tab 0, and then the branch further down narrows tab
        // 0 instead.
        int widest = 0, widestWidth = tabs[0]->box.width(), below = tabs[0]->box.width();
        for (int i = 0; i < static_cast<int>(tabs.size()); ++i) {
            const int w = tabs[i]->box.width();
            if (w > widestWidth) {
                below = widestWidth;
                widestWidth = w;
                widest = i;
            } else if (w < widestWidth && w > below) {
                below = w;
            }
        }
        int shrink, step;
        if (below < widestWidth) {
            shrink = widest;
            step = widestWidth - below;
        } else {
            // No tab is wider than the first, so the first gives up at most 5 pixels and the next
            // rounds bring the others down to it. Once it has reached 8 the loop gives up, and the
            // row may still be too long.
            shrink = 0;
            const int w0 = tabs[0]->box.width();
            if (w0 <= 8)
                return;
            step = std::min(w0 - 8, 5);
        }
        step = std::min(step, excess);
        tabs[shrink]->box.setWidth(tabs[shrink]->box.width() - step);
        // The tabs to the right move left by the same step, which keeps the gaps at 9.
        for (int i = shrink + 1; i < static_cast<int>(tabs.size()); ++i)
            tabs[i]->box.translate(-step, 0);
        excess -= step;
    }
}

std::optional<DockTabPos> DockBaseWnd::tabAt(const QPoint &p) const {
    for (const auto &pane : panes) {
        if (!pane->rect.contains(p))
            continue;
        const int y = p.y() - pane->rect.top();
        if (y < 5 || y > kTabBar)
            return std::nullopt;
        for (const auto &tab : pane->tabs) {
            const QRect &b = tab->box;
            // The clickable area reaches 3 pixels past the text box on each side. With boxes 9
            // apart, 3 columns between neighbours belong to neither, so a point cannot match two
            // tabs.
            if (p.x() >= b.x() - 3 && p.x() <= b.x() + b.width() + 2 && y >= b.y() - 3 &&
                y <= b.y() + b.height() + 2)
                return DockTabPos{pane->index, tab->index};
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// --- folding ----------------------------------------------------------------------------------

bool DockBaseWnd::toggleFold(int p) {
    // Folds or opens one pane and carries its change in height through: the panes below shift by
    // it and the base grows or shrinks by it. Returns false for a bad index or when setFolded
    // changed nothing.
    if (p < 0 || p >= paneCount())
        return false;
    const int change = panes[p]->setFolded(!panes[p]->folded);
    if (change == 0)
        return false;
    movePanes(p + 1, change);
    growWindow(change);
    update();
    return true;
}

// Folds or opens the panes together and returns how many changed. If panes 0 and 2 are open and 1
// is folded, foldAll(true) folds 0 and 2 and notes the bits 101; foldAll(false) then opens just
// those two and leaves 1 folded. With no bits noted, opening applies to every folded pane.
int DockBaseWnd::foldAll(bool fold) {
    // A copy is needed because opening clears bits in foldMask during the loop, and the choice of
    // branch must rest on the mask as it was at the start.
    const std::uint64_t saved = foldMask;
    if (fold)
        foldMask = 0;
    int n = 0;
    // The mask has 64 bits, and shifting by 64 or more would be undefined, so later panes are left
    // out.
    for (int i = 0; i < paneCount() && i < 64; ++i) {
        if (panes[i]->folded == fold)
            continue;
        const std::uint64_t bit = std::uint64_t{1} << i;
        if (fold) {
            if (toggleFold(i)) {
                foldMask |= bit;
                ++n;
            }
        } else if (saved == 0) {
            n += toggleFold(i) ? 1 : 0;
        } else if (saved & bit) {
            if (toggleFold(i)) {
                foldMask &= ~bit;
                ++n;
            }
        }
    }
    return n;
}

// --- sizing -----------------------------------------------------------------------------------

void DockBaseWnd::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const QSize now = clientRect().size();
    // Only a size change from outside is spread over the panes. Changes from growWindow have
    // already been worked into the pane rects and are kept out by the flag or by the equal size.
    if (!suppressRelayout && now != clientSize_ && !panes.empty()) {
        const bool allFolded =
            std::all_of(panes.begin(), panes.end(), [](const auto &p) { return p->folded; });
        // Folded panes cannot take up height, so the old height is passed and only the width
        // changes.
        if (allFolded)
            growLastPane(now.width(), clientSize_.height());
        else if (now.height() < clientSize_.height())
            shrinkPanes(now.width(), now.height());
        else
            growLastPane(now.width(), now.height());
    }
    // Must follow the layout calls, since growLastPane works out the difference from the old
    // clientSize_, and must precede measureTabs, which fits the tabs to the new width.
    if (!suppressRelayout)
        clientSize_ = now;
    for (int p = 0; p < paneCount(); ++p) {
        panes[p]->setRect(panes[p]->rect);
        measureTabs(p);
    }
}

// Gives the whole difference in height to the lowest open pane, moves the folded ones beneath it,
// and sets all panes to width w. Going from height 200 to 230 makes that single pane 30 higher.
void DockBaseWnd::growLastPane(int w, int h) {
    if (panes.empty())
        return;
    int last = 0;
    for (int i = paneCount() - 1; i >= 0; --i)
        if (!panes[i]->folded) {
            last = i;
            break;
        }
    const int dy = h - clientSize_.height();
    QRect r = panes[last]->rect;
    r.setRight(w - 1);
    r.setBottom(r.bottom() + dy);
    panes[last]->setRect(r);
    movePanes(last + 1, dy);
    for (const auto &pane : panes) {
        QRect pr = pane->rect;
        pr.setRight(w - 1);
        pane->setRect(pr);
    }
}

// Takes the missing height from the open panes, starting at the bottom and leaving 16 pixels in
// each. With panes of 100 and 60 and h at 100, the excess is 60: the lower gives 44 and keeps 16,
// the upper gives the other 16 and keeps 84. Needs at least one pane, as panes.back() is read at
// once.
void DockBaseWnd::shrinkPanes(int w, int h) {
    int excess = panes.back()->rect.bottom() + 1 - h;
    for (int i = paneCount() - 1; i >= 0 && excess > 0; --i) {
        DockPane &pane = *panes[i];
        if (pane.folded)
            continue;
        const int d = std::min(pane.rect.height() - 16, excess);
        QRect r = pane.rect;
        r.setRight(w - 1);
        if (d > 0) {
            r.setBottom(r.bottom() - d);
            // Everything below the shortened pane follows its new lower edge, including panes
            // already cut in earlier rounds, so the stack stays without gaps.
            movePanes(i + 1, -d);
            excess -= d;
        }
        pane.setRect(r);
    }
    for (const auto &pane : panes) {
        QRect pr = pane->rect;
        pr.setRight(w - 1);
        pane->setRect(pr);
    }
}

// --- painting ---------------------------------------------------------------------------------

void DockBaseWnd::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QRect all = rect();
    painter.fillRect(all, QColor(0xF0, 0xF0, 0xF0));
    painter.setPen(QColor(0x64, 0x64, 0x64));
    painter.drawRect(all.adjusted(0, 0, -1, -1));
    const QRect bar(kFrame, kFrame, width() - 2 * kFrame, kCaption);
    painter.fillRect(bar, isActiveWindow() ? QColor(0x99, 0xB4, 0xD1) : QColor(0xBF, 0xCD, 0xDB));
    painter.setPen(Qt::black);
    painter.setFont(uiFontMedium());
    painter.drawText(bar.adjusted(4, 0, -kCaption, 0), Qt::AlignVCenter | Qt::AlignLeft, title_);
    // The same rect is worked out in mousePressEvent to detect a click on the close box; the two
    // must be changed together.
    const QRect close(width() - kFrame - kCaption + 2, kFrame + 2, kCaption - 4, kCaption - 4);
    painter.drawLine(close.topLeft() + QPoint(3, 3), close.bottomRight() - QPoint(3, 3));
    painter.drawLine(close.topRight() + QPoint(-3, 3), close.bottomLeft() + QPoint(3, -3));
    // From here on the painter works in client coordinates, so pane rects and tab boxes can be
    // used directly.
    painter.translate(clientRect().topLeft());
    painter.setPen(QColor(0x30, 0x30, 0x30));
    painter.drawRect(QRect(QPoint(0, 0), clientSize_).adjusted(0, 0, -1, -1));
    for (const auto &pane : panes)
        paintPane(painter, *pane);
}

void DockBaseWnd::paintPane(QPainter &painter, const DockPane &pane) {
    if (pane.tabs.empty())
        return;
    const QRect &r = pane.rect;
    painter.fillRect(QRect(QPoint(r.left() + 1, r.top() + 1), QPoint(r.right() - 1, r.top() + 17)),
                     QColor(0x66, 0x66, 0x66));
    painter.setPen(QColor(0x50, 0x50, 0x50));
    painter.drawPolyline(
        QPolygon({QPoint(r.left(), r.top() + kTabBar), r.topLeft(), QPoint(r.right(), r.top()),
                  QPoint(r.right(), r.top() + kTabBar)}));
    painter.setFont(uiFontMedium());
    const auto drawTab = [&](const DockTab &tab) {
        const QRect text = tab.box.translated(0, r.top());
        const QColor face =
            tab.window ? qColorOf(tab.window->parts.bgColor()) : QColor(0xF0, 0xF0, 0xF0);
        painter.setPen(QColor(0x30, 0x30, 0x30));
        painter.setBrush(face);
        // The right edge slants outward: its lower corner lies a text height further right and
        // reaches under the next tab.
        painter.drawPolygon(QPolygon({QPoint(text.left() - 4, text.top() - 3),
                                      QPoint(text.right() + 1, text.top() - 3),
                                      QPoint(text.right() + 1 + text.height(), text.bottom() + 4),
                                      QPoint(text.left() - 4, text.bottom() + 4)}));
        painter.setPen(Qt::black);
        const QString title = tab.window ? tab.window->title() : QString();
        painter.setFont(fittedFont(uiFontMedium(), title, text.width()));
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
    };
    // The slanted edges overlap their neighbours, so the selected tab is drawn last and comes out
    // on top.
    for (const auto &tab : pane.tabs)
        if (tab->index != pane.active)
            drawTab(*tab);
    if (const DockTab *sel = pane.selected()) {
        drawTab(*sel);
        const int y = r.top() + 17;
        const QRect text = sel->box.translated(0, r.top());
        painter.setPen(qColorOf(sel->window ? sel->window->parts.bgColor() : kButtonFaceColor));
        // Drawn in the window's own colour over the bottom line of the selected tab, so that the
        // tab and the content under it look like one surface.
        painter.drawLine(text.left() - 3, y, text.right() + text.height() - 1, y);
        if (sel->window && sel->window->tabMenu()) {
            painter.setPen(Qt::white);
            painter.setBrush(Qt::white);
            const int x = r.right() - 12;
            painter.drawPolygon(QPolygon({QPoint(x + 3, r.top() + 4), QPoint(x + 9, r.top() + 9),
                                          QPoint(x + 3, r.top() + 14)}));
        }
    }
    painter.setBrush(Qt::NoBrush);
}

// --- show, hide, close ------------------------------------------------------------------------

void DockBaseWnd::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    for (const auto &pane : panes)
        for (const auto &tab : pane->tabs)
            if (tab->window)
                tab->window->onBaseShow(true);
}

void DockBaseWnd::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    if (owner_ && owner_->isVisible())
        owner_->activateWindow();
    for (const auto &pane : panes)
        for (const auto &tab : pane->tabs)
            if (tab->window)
                tab->window->onBaseShow(false);
}

void DockBaseWnd::closeEvent(QCloseEvent *event) {
    // The window system's close hides the base; the application's close at its end passes.
    if (!event->spontaneous()) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    hide();
}

void DockBaseWnd::wheelEvent(QWheelEvent *event) {
    // Wheel turns that a docked window leaves unaccepted are passed up to this widget and end here
    // without effect.
    event->accept();
}

// --- drop targets -----------------------------------------------------------------------------

DockPlace DockBaseWnd::dockHitTest(const QPoint &screen) {
    // Turns a screen point into a pane and a drop code. For a pane at top 0 and 100 high, y 0 to 3
    // means above, 97 to 99 below, and 4 to 96 a new tab. A point outside all panes gives an empty
    // place.
    const QPoint p = toClient(mapFromGlobal(screen));
    for (const auto &pane : panes) {
        const QRect &r = pane->rect;
        if (!r.contains(p))
            continue;
        const int code = p.y() < r.top() + kBand          ? dockplace::kPaneAbove
                         : p.y() > r.bottom() + 1 - kBand ? dockplace::kPaneBelow
                                                          : dockplace::kTab;
        return {code, pane->index};
    }
    return {};
}

DockPlace DockBaseWnd::showDropPlace(const QPoint &screen) {
    const DockPlace place = dockHitTest(screen);
    const int code = place.code;
    if (code == dockplace::kNone)
        return {};
    // The mark is placed in widget coordinates, so the client offset is added. It outlines the
    // whole pane for a tab drop and shows a 3 pixel line on the edge concerned for a new pane.
    const QRect r = panes[place.pane]->rect.translated(clientRect().topLeft());
    const int right = clientRect().right();
    if (code == dockplace::kTab)
        mark_->showShape(DockDropMark::Shape::kFrame,
                         QRect(QPoint(r.left(), r.top()), QPoint(right, r.bottom())));
    else if (code == dockplace::kPaneAbove)
        mark_->showShape(DockDropMark::Shape::kTopLine,
                         QRect(r.left(), r.top(), right - r.left(), 3));
    else
        mark_->showShape(DockDropMark::Shape::kBottomLine,
                         QRect(r.left(), r.bottom() - 2, right - r.left(), 3));
    return place;
}

void DockBaseWnd::removeDropPlace() {
    mark_->showShape(DockDropMark::Shape::kNone, {});
    repaint();
}

void DockBaseWnd::removeHover() {
    if (!hovering_)
        return;
    hovering_ = false;
    // The target is stored as a widget, and the cast finds its DockTarget side. The cast gives
    // null if the widget is gone, and then there is no mark left to remove.
    if (auto *t = dynamic_cast<DockTarget *>(hoverTarget_.data()))
        t->removeDropPlace();
    hoverPlace_ = {};
    hoverTarget_ = nullptr;
}

// --- mouse ------------------------------------------------------------------------------------

bool DockBaseWnd::onCaption(const QPoint &p) const {
    return p.y() >= kFrame && p.y() < kFrame + kCaption && p.x() >= kFrame &&
           p.x() < width() - kFrame;
}

// Returns which edge of a pane the point grabs, or 0 for none, in which case index is not written.
// With panes at 0 to 99 and 100 to 199, y 97 to 99 and 100 to 103 both mean the border between
// them. The upper pane of the pair must be open; the lower one may be folded.
int DockBaseWnd::splitterAt(const QPoint &p, int *index) const {
    if (paneCount() < 2)
        return 0;
    for (const auto &pane : panes) {
        const QRect &r = pane->rect;
        if (!r.contains(p))
            continue;
        if (p.y() < r.top() + kBand && pane->index > 0 && !panes[pane->index - 1]->folded) {
            *index = pane->index;
            return dockplace::kPaneAbove;
        }
        if (p.y() > r.bottom() + 1 - kBand && pane->index < paneCount() - 1 && !pane->folded) {
            *index = pane->index;
            return dockplace::kPaneBelow;
        }
        return 0;
    }
    return 0;
}

QPoint DockBaseWnd::clampSplit(const QPoint &windowPoint) const {
    const QPoint c = toClient(windowPoint);
    // std::clamp requires the lower limit not to exceed the upper one. In a pair too low for both
    // minimum heights maxY falls below minY, and the max() then pins the splitter at minY.
    const int y =
        std::clamp(c.y(), splitTracker.minY, std::max(splitTracker.minY, splitTracker.maxY));
    const QPoint screen = mapToGlobal(QPoint(0, y) + clientRect().topLeft());
    // The x of the start point is kept, so the outline moves only up and down. The result is in
    // screen coordinates, which the tracker works with.
    return QPoint(splitTracker.startPoint.x(), screen.y());
}

void DockBaseWnd::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint wp = event->position().toPoint();
    const QPoint gp = event->globalPosition().toPoint();
    const QPoint p = toClient(wp);
    if (!clientRect().contains(wp)) {
        // The caption and the border: the close box, a move or a size drag.
        const QRect close(width() - kFrame - kCaption + 2, kFrame + 2, kCaption - 4, kCaption - 4);
        if (close.contains(wp)) {
            hide();
            return;
        }
        frameStart_ = gp;
        frameStartRect_ = geometry();
        if (onCaption(wp)) {
            frameDrag_ = FrameDrag::kMove;
        } else {
            frameDrag_ = FrameDrag::kSize;
            // Two edges can be set at once, so a press in a corner sizes in both directions.
            sizeEdges_ = {};
            if (wp.x() < kFrame)
                sizeEdges_ |= Qt::LeftEdge;
            if (wp.x() >= width() - kFrame)
                sizeEdges_ |= Qt::RightEdge;
            if (wp.y() < kFrame)
                sizeEdges_ |= Qt::TopEdge;
            if (wp.y() >= height() - kFrame)
                sizeEdges_ |= Qt::BottomEdge;
            // Gives this size drag its own number, which mouseMoveEvent passes to sizeLockRefused
            // when the size is locked.
            ++list_.dragState().dockSizeMoveSerial;
        }
        return;
    }
    int pane = -1;
    if (const int split = splitterAt(p, &pane)) {
        // The border can be grabbed from either side. Both cases are reduced to the index of the
        // lower pane, so a hit below pane 0 and one above pane 1 both give 1.
        const int lower = split == dockplace::kPaneAbove ? pane : pane + 1;
        if (lower >= 1 && lower < paneCount()) {
            const DockPane &up = *panes[lower - 1];
            const DockPane &low = *panes[lower];
            // Also carries the lower pane's index to mouseReleaseEvent, which passes it to
            // resizeSplit.
            hoverPlace_ = {dockplace::kPaneAbove, lower};
            // The limits are client y values that leave kMinPaneHeight to each open pane. A folded
            // lower pane is pushed along instead of being squeezed, so the splitter may then go
            // down to the end of the client area.
            splitTracker.minY = up.rect.top() + kMinPaneHeight;
            splitTracker.maxY =
                low.folded ? clientSize_.height() : low.rect.bottom() + 1 - kMinPaneHeight;
            const QPoint start = split == dockplace::kPaneAbove
                                     ? low.rect.topLeft()
                                     : QPoint(up.rect.left(), up.rect.bottom() + 1);
            splitTracker.startRect =
                QRect(mapToGlobal(start + clientRect().topLeft()), QSize(low.rect.width(), 2));
            splitTracker.begin(gp);
            return;
        }
    }
    for (const auto &paneP : panes) {
        DockPane &pn = *paneP;
        if (!pn.rect.contains(p))
            continue;
        const DockTab *sel = pn.selected();
        if (sel && sel->window && sel->window->tabMenu() && p.x() >= pn.rect.right() - 11 &&
            p.y() >= pn.rect.top() + 2 && p.y() <= pn.rect.top() + 14) {
            menuPane = pn.index;
            openPaneMenu(pn);
            return;
        }
        const auto at = tabAt(p);
        if (!at)
            return;
        // Only the selected tab starts a drag. A press on another tab just selects it, and
        // dragging it takes a second press.
        if (at->tab == pn.active) {
            DockUICtrlWnd *w = pn.tabs[at->tab]->window;
            if (!w)
                return;
            QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
            // The window of a folded pane has no useful height, so the outline uses the height it
            // had while floating.
            if (pn.folded)
                r.setHeight(w->floatRect.height());
            tabTracker.startRect = r;
            if (tabTracker.begin(gp)) {
                list_.dragState().tabDragActive = true;
                drag = *at;
            }
        } else if (pn.activateTab(this, at->tab)) {
            update();
        }
        return;
    }
}

void DockBaseWnd::mouseMoveEvent(QMouseEvent *event) {
    const QPoint gp = event->globalPosition().toPoint();
    const QPoint wp = event->position().toPoint();
    if (ToolWndFrame *f = list_.frame()) {
        f->clearInfoCursor(false);
        f->eraseViewOverlay();
    }
    if (tabTracker.isDragging()) {
        // The old outline goes first, so that marks and the new outline are drawn without it
        // underneath.
        tabTracker.hideOutline();
        const DockTargetHit hit = findDockTarget(gp, event->modifiers());
        if (!hit.target) {
            removeHover();
            tabTracker.showOutline(gp);
        } else {
            if ((hit.place != hoverPlace_ || hit.window != hoverTarget_) && hovering_)
                removeHover();
            // Over the tab area of its own pane a drop adds no new place, so the plain outline is
            // shown instead of a drop mark.
            if (hit.window == this && hit.place.code == dockplace::kTab &&
                hit.place.pane == drag.pane) {
                tabTracker.showOutline(gp);
            } else if (!hovering_) {
                hit.target->showDropPlace(gp);
                hoverTarget_ = hit.window;
                hovering_ = true;
            }
        }
        hoverPlace_ = hit.place;
        return;
    }
    if (splitTracker.isDragging()) {
        splitTracker.hideOutline();
        splitTracker.showOutline(clampSplit(wp));
        return;
    }
    if (frameDrag_ == FrameDrag::kMove) {
        // Calculated from the position at the press and not from the last move, so rounding or
        // skipped events cannot add up.
        move(frameStartRect_.topLeft() + gp - frameStart_);
        return;
    }
    if (frameDrag_ == FrameDrag::kSize) {
        QRect r = frameStartRect_;
        const QPoint d = gp - frameStart_;
        if (sizeEdges_ & Qt::LeftEdge)
            r.setLeft(r.left() + d.x());
        if (sizeEdges_ & Qt::RightEdge)
            r.setRight(r.right() + d.x());
        if (sizeEdges_ & Qt::TopEdge)
            r.setTop(r.top() + d.y());
        if (sizeEdges_ & Qt::BottomEdge)
            r.setBottom(r.bottom() + d.y());
        const QMargins in = frameInsets();
        const int folded = static_cast<int>(
            std::count_if(panes.begin(), panes.end(), [](const auto &p) { return p->folded; }));
        const int minW = 32 + in.left() + in.right();
        // The least height keeps every tab bar visible, plus 2 pixels of content for each open
        // pane. Sizes below the minimum are ignored, not clamped.
        const int minH =
            paneCount() * kTabBar + (paneCount() - folded) * 2 + in.top() + in.bottom();
        if (r.width() < minW || r.height() < minH)
            return;
        // With all panes folded, minH is exactly the height of the stack with its frame, and there
        // is nothing to fill a higher base.
        if (folded == paneCount() && paneCount() > 0 && r.height() > minH)
            r.setHeight(minH);
        const DockDragState &state = list_.dragState();
        // A locked size is reported only if the rect would really change. The base then keeps its
        // geometry while the drag goes on.
        if (r != geometry() && state.dockSizeLocked) {
            if (ToolWndFrame *f = list_.frame())
                f->sizeLockRefused(static_cast<std::uintptr_t>(state.dockSizeMoveSerial));
            return;
        }
        setGeometry(r);
        return;
    }
    if (!(event->buttons() & Qt::LeftButton)) {
        int pane = -1;
        setCursor(splitterAt(toClient(wp), &pane) ? Qt::SizeVerCursor : Qt::ArrowCursor);
        if (onCaption(wp))
            showCaptionHint();
        else
            showTabBarHint(toClient(wp));
    }
}

void DockBaseWnd::mouseReleaseEvent(QMouseEvent *event) {
    const QPoint gp = event->globalPosition().toPoint();
    frameDrag_ = FrameDrag::kNone;
    if (tabTracker.isDragging()) {
        endTabDrag(gp, event->modifiers());
        return;
    }
    if (splitTracker.isDragging()) {
        const QPoint p = clampSplit(event->position().toPoint());
        const int lower = hoverPlace_.pane;
        if (splitTracker.end(p))
            resizeSplit(lower, p.y() - splitTracker.startPoint.y());
    }
}

void DockBaseWnd::endTabDrag(const QPoint &gp, Qt::KeyboardModifiers keys) {
    list_.dragState().tabDragActive = false;
    // Start point, start rect and the dragged tab's position are copied before the tracker is
    // ended and any pane changes.
    const QPoint start = tabTracker.startPoint;
    const QRect from = tabTracker.startRect;
    tabTracker.end(gp);
    const DockTargetHit hit = findDockTarget(gp, keys);
    hoverPlace_ = hit.place;
    const int code = hit.place.code;
    const int pane = hit.place.pane;
    const DockTabPos source = drag;
    if (!hit.target) {
        // Keeps the window under the pointer as it was grabbed: with the window at (100, 100), a
        // press at (110, 95) and a release at (310, 195), it lands at (300, 200).
        list_.floatTab(*this, source, from.topLeft() + gp - start);
        return;
    }
    if (hit.window == this) {
        if (code == dockplace::kTab) {
            // On a tab, the dragged one takes that tab's place. Elsewhere in another pane it goes
            // to the end of the row, and elsewhere in its own pane nothing happens.
            if (const auto at = tabAt(toClient(mapFromGlobal(gp))))
                moveTab(source, *at);
            else if (pane != source.pane)
                moveTab(source, {pane, paneTabCount(pane)});
        } else if (code == dockplace::kPaneAbove || code == dockplace::kPaneBelow) {
            list_.moveTabTo(*this, pane, code, *this, source);
        }
        return;
    }
    if (hit.place.onWindow()) {
        if (auto *target = qobject_cast<DockUICtrlWnd *>(hit.window))
            list_.dockTabOnWindow(*target, *this, source, code);
    } else if (auto *into = qobject_cast<DockBaseWnd *>(hit.window)) {
        list_.moveTabTo(*into, pane, code, *this, source);
    }
}

// Applies a finished splitter drag to the pair lower - 1 and lower; a positive dy moves the border
// down. With two open panes of 100 and dy 30 the heights become 130 and 70 and the base keeps its
// size. A move that would leave an open pane at kMinPaneHeight or less is dropped entirely.
void DockBaseWnd::resizeSplit(int lower, int dy) {
    const int upper = lower - 1;
    if (upper < 0 || lower >= paneCount())
        return;
    DockPane &up = *panes[upper];
    DockPane &low = *panes[lower];
    if (up.folded || low.folded) {
        // If only the lower pane is folded, the upper one takes the whole change, the panes below
        // shift and the base grows by dy. A folded upper pane has no height to change.
        if (up.folded || !low.folded || up.rect.height() + dy <= kMinPaneHeight)
            return;
        QRect r = up.rect;
        r.setBottom(r.bottom() + dy);
        up.setRect(r);
        movePanes(lower, dy);
        growWindow(dy);
        update();
        return;
    }
    if (up.rect.height() + dy <= kMinPaneHeight || low.rect.height() - dy <= kMinPaneHeight)
        return;
    QRect ur = up.rect;
    ur.setBottom(ur.bottom() + dy);
    QRect lr = low.rect;
    lr.setTop(lr.top() + dy);
    up.setRect(ur);
    low.setRect(lr);
    update();
}

void DockBaseWnd::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint wp = event->position().toPoint();
    if (onCaption(wp)) {
        const bool anyOpen =
            std::any_of(panes.begin(), panes.end(), [](const auto &p) { return !p->folded; });
        // Any open pane makes the double click fold everything; only a fully folded base is
        // opened. The hint is set again afterwards because its text depends on that state.
        foldAll(anyOpen);
        showCaptionHint();
        return;
    }
    const QPoint p = toClient(wp);
    for (const auto &pane : panes) {
        const QRect &r = pane->rect;
        if (!r.contains(p) || p.y() > r.top() + 17)
            continue;
        const DockTab *sel = pane->selected();
        // A double click on the menu arrow must not fold the pane, so it is left to the press
        // handler, which opens the menu.
        const bool onMenu = sel && sel->window && sel->window->tabMenu() &&
                            p.x() >= r.right() - 11 && p.y() <= r.top() + 14;
        if (!onMenu)
            toggleFold(pane->index);
        return;
    }
}

bool DockBaseWnd::event(QEvent *event) {
    // The pointer comes before a click that opens a tab's menu beside the base.
    if (event->type() == QEvent::Enter)
        followScreenPlace(*this);
    if (event->type() == QEvent::UngrabMouse) {
        // Losing the mouse ends a tab or splitter drag where it is; nothing moves.
        if (tabTracker.isDragging()) {
            list_.dragState().tabDragActive = false;
            tabTracker.end(QCursor::pos());
        }
        // The return value of end() is ignored and resizeSplit is not called, so the panes keep
        // their heights.
        if (splitTracker.isDragging())
            splitTracker.end(QCursor::pos());
    }
    return QWidget::event(event);
}

// --- menu and hints ---------------------------------------------------------------------------

void DockBaseWnd::openPaneMenu(DockPane &pane) {
    const DockTab *sel = pane.selected();
    QMenu *menu = sel && sel->window ? sel->window->tabMenu() : nullptr;
    if (!menu)
        return;
    // The same area is tested in mousePressEvent and showTabBarHint: x from right - 11, y from top
    // + 2 to top + 14.
    const QRect button(pane.rect.right() - 11, pane.rect.top() + 2, 12, 13);
    const QPoint topLeft = mapToGlobal(button.translated(clientRect().topLeft()).topLeft());
    const QPoint topRight = mapToGlobal(button.translated(clientRect().topLeft()).topRight());
    const QScreen *s = screen();
    const int desktopRight = s ? s->virtualGeometry().right() : topRight.x() + 400;
    const int room = menu->sizeHint().width();
    // The menu opens to the right of the button unless it would reach the desktop's right edge.
    // With that edge at 1919, the button ending at 1850 and a menu 120 wide, 1970 is too far, so
    // the menu is placed to the left of the button.
    menu->popup(topRight.x() + room >= desktopRight ? topLeft - QPoint(room, 0) : topRight);
}

void DockBaseWnd::showTabBarHint(const QPoint &p) {
    ToolWndFrame *f = list_.frame();
    if (!f || !f->frameWindow())
        return;
    for (const auto &pane : panes) {
        const QRect &r = pane->rect;
        if (!r.contains(p))
            continue;
        if (p.y() - r.top() > kTabBar)
            return;
        QString text = QStringLiteral("ドッキング");
        // Every text needs its own id, since the pane is rewritten only when the id differs. The
        // bar has 0 and a tab 1 in the low digit, a folded pane adds 2, and the menu button has 8
        // whether folded or not.
        std::uint32_t id;
        const DockTab *sel = pane->selected();
        if (sel && sel->window && sel->window->tabMenu() && p.x() >= r.right() - 11 &&
            p.y() >= r.top() + 2 && p.y() <= r.top() + 14) {
            text += QStringLiteral(" メニューボタン ： [クリック]メニューを開く");
            id = 0xE0000008u;
        } else {
            if (tabAt(p)) {
                text += QStringLiteral(" タブ ： [タブをドラッグ]ドッキング状態の変更、");
                id = 0xE0000001u;
            } else {
                text += QStringLiteral("ウインドウ ： ");
                id = 0xE0000000u;
            }
            if (pane->folded) {
                text += QStringLiteral("[ダブルクリック]タブの折りたたみ解除");
                id += 2;
            } else {
                text += QStringLiteral("[ダブルクリック]タブを折りたたむ");
            }
        }
        // Moves arrive continuously, and this comparison keeps the same text from being set again
        // on each of them.
        if (static_cast<int>(id) != f->hintPaneId())
            f->setHintPaneText(static_cast<int>(id), text);
        return;
    }
}

void DockBaseWnd::showCaptionHint() {
    ToolWndFrame *f = list_.frame();
    if (!f || !f->frameWindow())
        return;
    const bool allFolded =
        std::all_of(panes.begin(), panes.end(), [](const auto &p) { return p->folded; });
    // The two states have different ids, so the text changes as soon as the last pane is folded or
    // the first one opened and this is called again.
    const std::uint32_t id = allFolded ? 0xE00000F1u : 0xE00000F0u;
    if (static_cast<int>(id) != f->hintPaneId())
        f->setHintPaneText(static_cast<int>(id),
                           QStringLiteral("タイトルバー ： [ダブルクリック]") +
                               (allFolded ? QStringLiteral("タブの折りたたみ解除")
                                          : QStringLiteral("タブをすべて折りたたむ")));
}

} // namespace morvane
