#pragma once

#include "gui/doc/zarelDoc.h"
#include "gui/view/zarelView.h"

#include <QFrame>

#include <memory>

namespace morvane {

// A shown 200 x 150 canvas view without a frame over a new 400 x 300 paper of doc, laid out
// and ready for input; null when the paper cannot be made.
inline std::unique_ptr<CZarelView> openPaperView(CZarelDoc &doc) {
    auto view = std::make_unique<CZarelView>(&doc);
    view->setFrameShape(QFrame::NoFrame);
    view->resize(200, 150);
    view->show();
    if (!doc.newPaper({400, 300}))
        return nullptr;
    view->refreshLayout();
    return view;
}

} // namespace morvane
