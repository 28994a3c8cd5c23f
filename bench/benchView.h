#pragma once

#include "core/base/box.h"
#include "gui/view/zarelView.h"

#include <memory>

namespace morvane {

// A smoothed canvas view of the client size over the document, shown, without scroll bars or
// frame, so that its back buffer is exactly the client area the benchmarks draw.
inline std::unique_ptr<CZarelView> openBenchView(CZarelDoc &doc, Size client) {
    CZarelView::settings().useAntiAlias = true;
    auto view = std::make_unique<CZarelView>(&doc);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setFrameShape(QFrame::NoFrame);
    view->resize(client.w, client.h);
    view->show();
    return view;
}

// Lays the view out over the document's new paper; the smooth image is rendered without the
// idle time budget, so a measured step never stops part-way.
inline void showBenchPaper(CZarelView &view, Size paper) {
    view.onPaperChanged(Box::fromSize(paper), 0);
    view.refreshLayout();
    view.renderer.budgetMs = 1 << 30;
}

} // namespace morvane
