/*
 * Writes the docked tool windows to a settings store as nested sections, reads them back into
 * plain descriptions, and builds docking bases from such descriptions. Saved layouts and the
 * built-in one meet in buildDockBase, which docks two windows to get a base and leaves the rest to
 * buildPane. Values are checked while they are read, so a bad window, pane or base is dropped
 * without stopping its neighbours. Windows are found by their manager index; buildPane passes over
 * one that cannot be docked, while buildDockBase gives up the base if either of its first two
 * fails.
 */
#include "gui/uiframe/dockLayout.h"

#include "core/base/appException.h"
#include "core/base/messageSink.h"
#include "gui/platform/settingsStore.h"
#include "gui/platform/x11WindowPlace.h"
#include "gui/uiframe/dockBaseList.h"
#include "gui/uiframe/toolWndMngr.h"

#include <QGuiApplication>
#include <QScreen>

#include <new>
#include <optional>
#include <string>

namespace morvane {

namespace {

std::string key(std::string_view section) {
    return section.empty() ? std::string("docking") : std::string(section) + "\\docking";
}

// Sections nest by backslash: with an empty section name, window 2 of pane 1 in base 0 is read
// from "docking\base0\pane1\wnd2".
std::string sub(const std::string &parent, const char *name, int n) {
    return parent + "\\" + name + std::to_string(n);
}

// Reads the named values in order; nothing when one is missing.
template <std::size_t N>
std::optional<std::array<std::int32_t, N>> readAll(SettingsStore &store, const std::string &s,
                                                   const char *const (&names)[N]) {
    std::array<std::int32_t, N> v{};
    for (std::size_t i = 0; i < N; ++i) {
        const auto n = store.readNumber(s, names[i]);
        if (!n)
            return std::nullopt;
        v[i] = *n;
    }
    return v;
}

std::optional<DockLayoutWnd> readWnd(SettingsStore &store, const std::string &s, int k) {
    static const char *const kNames[] = {"wndX", "wndY", "wndW", "wndH", "wndID"};
    const auto v = readAll(store, s, kNames);
    // A window needs an index of at least 0 and one positive dimension; 0 x 120 still passes, 0 x
    // 0 does not.
    if (!v || (*v)[4] < 0 || ((*v)[2] < 1 && (*v)[3] < 1))
        return std::nullopt;
    return DockLayoutWnd{k, (*v)[4], (*v)[0], (*v)[1], (*v)[2], (*v)[3]};
}

std::optional<DockLayoutPane> readPane(SettingsStore &store, const std::string &s, int j) {
    static const char *const kNames[] = {"wndX", "wndY", "wndW", "wndH", "active", "wndCount"};
    const auto v = readAll(store, s, kNames);
    if (!v)
        return std::nullopt;
    DockLayoutPane p;
    p.ordinal = j;
    p.x = (*v)[0];
    p.y = (*v)[1];
    p.w = (*v)[2];
    p.h = (*v)[3];
    p.active = (*v)[4];
    // The stored count is capped before it drives the loop below, so a damaged value cannot cause
    // a huge number of reads.
    p.windowCount = std::min((*v)[5], kMaxDockLayoutCount);
    if (p.windowCount <= 0 || p.active < 0 || (p.w <= 0 && p.h <= 0))
        return std::nullopt;
    p.folded = store.readInt(s, "folded", 0) != 0;
    p.fullHeight = store.readInt(s, "fullH", p.h);
    // A folded pane must have something to unfold to. With h 18 and "fullH" missing or also 18,
    // the full height becomes 26.
    if (p.folded && p.h >= p.fullHeight)
        p.fullHeight = p.h + 8;
    // Unreadable windows are left out without a gap, so the vector can be shorter than
    // windowCount; buildPane goes by the vector's size.
    for (int k = 0; k < p.windowCount; ++k)
        if (auto w = readWnd(store, sub(s, "wnd", k), k))
            p.windows.push_back(*w);
    if (p.windows.empty())
        return std::nullopt;
    return p;
}

std::optional<DockLayoutBase> readBase(SettingsStore &store, const std::string &s, int i) {
    static const char *const kNames[] = {"wndX", "wndY", "wndW", "wndH", "visible", "paneCount"};
    const auto v = readAll(store, s, kNames);
    if (!v)
        return std::nullopt;
    DockLayoutBase b;
    b.ordinal = i;
    b.x = (*v)[0];
    b.y = (*v)[1];
    b.w = (*v)[2];
    b.h = (*v)[3];
    b.visible = (*v)[4] != 0;
    b.paneCount = std::min((*v)[5], kMaxDockLayoutCount);
    if (b.paneCount <= 0 || (b.w <= 0 && b.h <= 0))
        return std::nullopt;
    // The 64-bit mask is stored as two signed 32-bit halves. Each goes through uint32_t first,
    // because a negative low half would otherwise be sign-extended and set all the high bits.
    const auto low = static_cast<std::uint32_t>(store.readInt(s, "foldState0", 0));
    const auto high = static_cast<std::uint32_t>(store.readInt(s, "foldState1", 0));
    b.foldMask = low | (std::uint64_t{high} << 32);
    for (int j = 0; j < b.paneCount; ++j)
        if (auto p = readPane(store, sub(s, "pane", j), j))
            b.panes.push_back(std::move(*p));
    if (b.panes.empty())
        return std::nullopt;
    return b;
}

// The manager's window of a described index when it may dock.
DockUICtrlWnd *dockableWindow(ToolWndMngr &mngr, std::int32_t index) {
    // The range is tested before slot() is asked, which also turns away the -1 of an unknown key.
    // The cast below gives null for a missing window or one that is no DockUICtrlWnd.
    if (index < 0 || index >= kToolWndCount || !mngr.slot(index).record.dockable)
        return nullptr;
    return dynamic_cast<DockUICtrlWnd *>(mngr.window(index));
}

// Builds pane i of base from its description, from window start on; its tab count.
int buildPane(DockBaseWnd &base, ToolWndMngr &mngr, int i, const DockLayoutPane &desc, int start) {
    // Here start counts the leading windows that buildDockBase has already docked: 2 in pane 0 for
    // a tabbed pair, 1 in panes 0 and 1 for a stacked pair, otherwise 0.
    if (i < 0 || start < 0)
        return 0;
    for (std::size_t k = static_cast<std::size_t>(start); k < desc.windows.size(); ++k) {
        DockUICtrlWnd *w = dockableWindow(mngr, desc.windows[k].index);
        if (!w || w->docked)
            continue;
        w->setFolded(false);
        // The first window that can be docked creates the pane; once it exists, the following ones
        // join it as tabs.
        if (i >= base.paneCount())
            base.insertPane(*w, i, false, false);
        else
            base.insertTab(*w, i, -1);
    }
    // None of the described windows could be docked, so there is no pane to shape.
    if (i >= base.paneCount())
        return 0;
    DockPane &pane = *base.panes[static_cast<std::size_t>(i)];
    // Set after the insertions, since setRect places the windows of the tabs present and the
    // described rectangle has to replace the one the insertion chose.
    pane.setRect(QRect(desc.x, desc.y, desc.w, desc.h));
    if (desc.folded) {
        // The flag is set directly rather than through setFolded: desc.h is already the folded
        // height, and setFolded would change the height again. fullRect keeps the height for
        // unfolding, and with the flag set activateTab below leaves the window hidden.
        pane.folded = true;
        pane.fullRect = QRect(desc.x, desc.y, desc.w, desc.fullHeight);
        if (DockTab *t = pane.selected(); t && t->window)
            t->window->hide();
    }
    // With windows passed over, the described index can lie beyond the tabs; the selection then
    // stays as the insertions left it.
    if (desc.active >= 0 && desc.active < static_cast<int>(pane.tabs.size()))
        pane.activateTab(&base, desc.active);
    base.measureTabs(i);
    return static_cast<int>(pane.tabs.size());
}

} // namespace

// The counters n, m and k advance only for what is written, so section numbers have no gaps and
// match the stored counts. If the second of three bases is empty, the first and third become base0
// and base1. Returns the number of bases written.
int saveDockLayout(SettingsStore &store, std::string_view section, const DockBaseList &bases) {
    const std::string root = key(section);
    int n = 0;
    for (int b = 0; b < bases.count(); ++b) {
        const DockBaseWnd &base = *bases.base(b);
        if (base.windowCount() < 1)
            continue;
        const std::string bs = sub(root, "base", n);
        int m = 0;
        for (const auto &pane : base.panes) {
            if (pane->tabs.empty())
                continue;
            const std::string ps = sub(bs, "pane", m);
            int k = 0;
            for (const auto &tab : pane->tabs) {
                const DockUICtrlWnd *w = tab->window;
                if (!w)
                    continue;
                const std::string ws = sub(ps, "wnd", k++);
                store.writeInt(ws, "wndX", w->floatRect.x());
                store.writeInt(ws, "wndY", w->floatRect.y());
                store.writeInt(ws, "wndW", w->floatRect.width());
                store.writeInt(ws, "wndH", w->floatRect.height());
                store.writeInt(ws, "wndID", w->windowIndex());
            }
            store.writeInt(ps, "wndX", pane->rect.x());
            store.writeInt(ps, "wndY", pane->rect.y());
            store.writeInt(ps, "wndW", pane->rect.width());
            store.writeInt(ps, "wndH", pane->rect.height());
            store.writeInt(ps, "active", pane->active);
            store.writeInt(ps, "folded", pane->folded ? 1 : 0);
            // An unfolded pane stores its present height here, so "fullH" equals "wndH" unless the
            // pane is folded.
            store.writeInt(ps, "fullH",
                           pane->folded ? pane->fullRect.height() : pane->rect.height());
            store.writeInt(ps, "wndCount", k);
            ++m;
        }
        // Where the base is on the screen, not where Qt last heard it was.
        const QRect g = x11ScreenGeometry(base);
        store.writeInt(bs, "wndX", g.x());
        store.writeInt(bs, "wndY", g.y());
        store.writeInt(bs, "wndW", g.width());
        store.writeInt(bs, "wndH", g.height());
        store.writeInt(bs, "visible", base.isVisible() ? 1 : 0);
        store.writeInt(bs, "paneCount", m);
        store.writeInt(bs, "foldState0", static_cast<std::int32_t>(base.foldMask & 0xFFFFFFFFu));
        store.writeInt(bs, "foldState1", static_cast<std::int32_t>(base.foldMask >> 32));
        ++n;
    }
    // Sections left from an earlier, longer save are not removed here; the loader ignores them
    // because it stops at this count.
    store.writeInt(root, "baseCount", n);
    return n;
}

int loadDockLayout(SettingsStore &store, std::string_view section, DockBaseList &bases,
                   ToolWndMngr &mngr) {
    const std::string root = key(section);
    const auto count = store.readNumber(root, "baseCount");
    // A return of -1 means no layout was ever stored, as distinct from 0, where one was found but
    // no base could be built.
    if (!count)
        return -1;
    int built = 0;
    // Bases finished before an exception stay in the list and are counted in the result; the
    // remaining descriptions are not tried.
    try {
        const int n = std::min(*count, kMaxDockLayoutCount);
        for (int i = 0; i < n; ++i)
            if (const auto desc = readBase(store, sub(root, "base", i), i))
                built += buildDockBase(bases, mngr, *desc) > 0 ? 1 : 0;
    } catch (const std::bad_alloc &) {
        showErrorCode(5);
        threadSink().warning("ドッキングの読み込みに失敗しました!");
    } catch (...) {
        showErrorCode(8);
        threadSink().warning("ドッキングの読み込みに失敗しました!");
    }
    return built;
}

// Returns the number of windows in the new base, or 0 when none was made.
int buildDockBase(DockBaseList &bases, ToolWndMngr &mngr, const DockLayoutBase &desc) {
    if (desc.panes.empty())
        return 0;
    const DockLayoutPane &p0 = desc.panes[0];
    DockUICtrlWnd *first = nullptr, *second = nullptr;
    int code, start0, start1 = -1;
    // A base starts from two docked windows. With panes [A, B, C], A and B are docked as tabs and
    // pane 0 goes on at index 2 with C. With [A], [B, C], B goes below A, and both panes go on at
    // index 1, so pane 1 still gets C.
    if (p0.windows.size() >= 2) {
        first = dockableWindow(mngr, p0.windows[0].index);
        second = dockableWindow(mngr, p0.windows[1].index);
        code = dockplace::kTogether;
        start0 = 2;
    } else {
        if (desc.panes.size() < 2 || desc.panes[1].windows.empty())
            return 0;
        first = dockableWindow(mngr, p0.windows[0].index);
        second = dockableWindow(mngr, desc.panes[1].windows[0].index);
        code = dockplace::kBelow;
        start0 = 1;
        start1 = 1;
    }
    // Tested before either window is touched, so a refused description leaves both as they were.
    if (!first || !second || first == second || first->docked || second->docked)
        return 0;
    first->setFolded(false);
    second->setFolded(false);
    if (!bases.dockTogether(*first, *second, code, false))
        return 0;
    // Relies on dockTogether having put the new base at the end of the list.
    DockBaseWnd &base = *bases.base(bases.count() - 1);
    // Held while the base takes its outer size and the panes their described rectangles, then
    // cleared before syncClientSize records the client size those panes belong to.
    base.suppressRelayout = true;
    base.setGeometry(desc.x, desc.y, desc.w, desc.h);
    for (std::size_t i = 0; i < desc.panes.size(); ++i) {
        const int start = i == 0 ? start0 : (i == 1 && start1 >= 0 ? start1 : 0);
        buildPane(base, mngr, static_cast<int>(i), desc.panes[i], start);
    }
    base.foldMask = desc.foldMask;
    base.suppressRelayout = false;
    base.syncClientSize();
    base.setVisible(desc.visible);
    return base.windowCount();
}

namespace {

struct DefaultWnd {
    const char *key;
    std::int32_t x, y, w, h;
};
struct DefaultPane {
    std::int32_t active, x, y, w, h;
    std::vector<DefaultWnd> windows;
};
struct DefaultBase {
    std::int32_t x, y, w, h;
    std::vector<DefaultPane> panes;
};

// The built-in layout, laid out for a 1280 x 1024 screen and a base frame of 8 x 26 pixels.
const std::vector<DefaultBase> &defaultBases() {
    // A pane lists its selected tab first, then x, y, w, h. The panes fill the base less its 8 x
    // 26 frame: in the first base 190 - 8 = 182 wide and 355 - 26 = 329 = 221 + 108 high. Changing
    // one height means changing its neighbours' y as well.
    static const std::vector<DefaultBase> kBases = {
        {4,
         436,
         190,
         355,
         {{2,
           0,
           0,
           182,
           221,
           {{"rgbWnd", 840, 50, 186, 134},
            {"hsvWnd", 860, 70, 186, 134},
            {"hueWnd", 900, 110, 176, 228}}},
          {0, 0, 221, 182, 108, {{"palWnd", 880, 90, 188, 126}}}}},
        {810,
         19,
         234,
         331,
         {{0, 0, 0, 226, 90, {{"penShp", 60, 50, 236, 96}}},
          {0, 0, 90, 226, 130, {{"penMtd", 60, 158, 236, 134}}},
          {0,
           0,
           220,
           226,
           85,
           {{"penToneWnd", 248, 50, 138, 78},
            {"prsWnd", 45, 165, 236, 76},
            {"jitterWnd", 65, 155, 236, 95}}}}},
        {810,
         362,
         233,
         370,
         {{0, 0, 0, 225, 184, {{"penMtdList", 60, 280, 195, 111}}},
          {1,
           0,
           184,
           225,
           160,
           {{"penShpList", 60, 375, 195, 111}, {"radiusListWnd", 75, 165, 195, 184}}}}},
        {1051,
         368,
         210,
         364,
         {{0, 0, 0, 202, 222, {{"layerWnd", 20, 700, 198, 296}}},
          {0, 0, 222, 202, 116, {{"maskWnd", 40, 720, 198, 276}}}}},
        {1051,
         19,
         210,
         338,
         {{0, 0, 0, 202, 213, {{"prevWnd", 50, 1060, 198, 216}, {"infoWnd", 80, 1000, 181, 101}}},
          {0, 0, 213, 202, 99, {{"optWnd", 300, 50, 181, 101}}}}},
    };
    return kBases;
}

constexpr Box kDefaultToolBox{9, 73, 58, 294};

// A base laid out for a taller screen that reaches below the bottom edge is shortened to end
// there (its panes shrink), rather than pushed up over the tool box above it; one that would
// keep less than half its height is left to be moved.
void fitBaseAbove(DockBaseWnd &base, int bottom) {
    const QRect g = base.frameGeometry();
    const int room = bottom - g.top();
    // QRect::bottom() is the last row inside, hence the + 1. With bottom 1000, a base at top 700
    // and 400 high has room 300 and loses 100; at top 850 the room of 150 is under half, so it
    // stays as it is.
    if (g.bottom() + 1 > bottom && room >= g.height() / 2)
        base.resize(base.width(), base.height() - (g.height() - room));
}

int indexOfKey(const char *key) {
    for (const DockWndDefault &d : dockWndDefaults())
        if (d.profileKey == key)
            return d.index;
    return -1;
}

} // namespace

int buildDefaultDockLayout(DockBaseList &bases, ToolWndMngr &mngr) {
    // The built-in layout is only for an empty list; existing bases are left alone and 0 is
    // returned.
    if (bases.count() > 0)
        return 0;
    Size screen = referenceScreenSize();
    int bottom = screen.h;
    if (const QScreen *s = QGuiApplication::primaryScreen()) {
        screen = {s->size().width(), s->size().height()};
        // The rectangles are fitted to the full screen size, but bases must end above the
        // available area's lower edge, which leaves out reserved panels.
        bottom = s->availableGeometry().bottom() + 1;
    }
    const Size reference{1280, 1024};
    const QMargins frame = DockBaseWnd::frameInsets();
    for (const DefaultBase &b : defaultBases()) {
        DockLayoutBase desc;
        desc.paneCount = static_cast<std::int32_t>(b.panes.size());
        for (const DefaultPane &p : b.panes) {
            // The pane rectangle is copied as it stands; only window and base rectangles go
            // through fitRectToScreen. The pane is unfolded, so its full height is its own height.
            DockLayoutPane pane{0,        static_cast<std::int32_t>(p.windows.size()),
                                p.active, p.x,
                                p.y,      p.w,
                                p.h,      false,
                                p.h,      {}};
            for (const DefaultWnd &w : p.windows) {
                Box r{w.x, w.y, w.w, w.h};
                fitRectToScreen(r, screen, reference);
                pane.windows.push_back({0, indexOfKey(w.key), r.x, r.y, r.w, r.h});
            }
            desc.panes.push_back(std::move(pane));
        }
        Box r{b.x, b.y, b.w, b.h};
        fitRectToScreen(r, screen, reference);
        desc.x = r.x;
        desc.y = r.y;
        // Swaps the table's 8 x 26 frame for the real one, keeping the client area. With insets
        // totalling 28 in height, a base of 355 becomes 357 and its client area stays 329.
        desc.w = r.w + frame.left() + frame.right() - 8;
        desc.h = r.h + frame.top() + frame.bottom() - 26;
        // Shaped while hidden and shown once at its final size: a window manager answers each
        // resize of a shown window late, and a late answer to the size asked for first leaves
        // the base drawn for a size it no longer has.
        desc.visible = false;
        if (buildDockBase(bases, mngr, desc) > 0) {
            DockBaseWnd &base = *bases.base(bases.count() - 1);
            fitBaseAbove(base, bottom);
            base.show();
        }
    }
    // Done after the bases, so that window 0 is placed on its own only if none of them holds it.
    if (UICtrlWnd *box = mngr.window(0); box && bases.findWnd(box, nullptr, nullptr) < 0) {
        Box r = kDefaultToolBox;
        fitRectToScreen(r, screen, reference);
        if (auto *dock = dynamic_cast<DockUICtrlWnd *>(box))
            dock->setFolded(false);
        box->move(r.x, r.y);
        if (mngr.slot(0).record.resizable)
            box->resize(r.w, r.h);
        box->show();
    }
    for (int popup : {13, 18})
        if (UICtrlWnd *w = mngr.window(popup)) {
            w->setPopupMode(true, true);
            mngr.showWnd(popup, false);
        }
    // The list was empty at the start, so this counts just the bases built here.
    return bases.count();
}

} // namespace morvane
