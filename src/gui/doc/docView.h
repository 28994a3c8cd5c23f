#pragma once

#include "core/base/box.h"

#include <cstdint>

class QString;
class QWidget;

namespace morvane {

struct GridSettings;
struct GuideHeader;

// What a document asks of each of its canvas views: the canvas view implements it and joins
// its document's view list through it, so the document drives its views without knowing
// their class. Rectangles are in paper pixels.
class DocView {
public:
    virtual ~DocView() = default;

    // The view's widget, the parent of the dialogs a command opens over it.
    virtual QWidget *dialogParent() = 0;
    // The view or its viewport has the keyboard focus.
    virtual bool hasInputFocus() const = 0;
    // The document is going away before its views: they stop reaching it.
    virtual void forgetDocument() = 0;
    // Binds the view to the document's paper image again (after a load or a size change);
    // false when the view cannot show a paper of that size.
    virtual bool attachPaperImage(Size size) = 0;
    // The paper changed in rect; flags say how to redraw. False when the view took no part.
    virtual bool onPaperChanged(const Box &rect, std::uint32_t flags) = 0;
    virtual void redrawNow(bool paintNow, bool erase, bool updateStatus) = 0;
    virtual void invalidateView() = 0;
    virtual void updateStatusText() = 0;
    virtual void chooseDoubleBuffer() = 0;
    // Starts the view's redraw timer again from the display's current rate.
    virtual void restartTimer() = 0;
    // The selection outline is shown.
    virtual bool selectionShown() const = 0;
    // The window that holds the view shows this title (the document's view title).
    virtual void showTitle(const QString &title) = 0;
    // The grid, whether it is shown, and the guides' style, as a paper file keeps them.
    virtual void gridAndGuideStyle(GridSettings &grid, bool &gridShown,
                                   GuideHeader &guideStyle) const = 0;
};

} // namespace morvane
