#include "gui/doc/zarelDoc.h"

#include "core/base/bmp.h"
#include "core/base/messageSink.h"
#include "core/fileio/fileTypeTables.h"
#include "core/paper/paper.h"
#include "gui/view/zarelView.h"
#include "platform/file.h"

#include <QFileInfo>

#include <algorithm>

namespace morvane {

CZarelDoc::CZarelDoc(QObject *parent) : QObject(parent) {}

CZarelDoc::~CZarelDoc() {
    // Views that outlive the document stop reaching it.
    for (CZarelView *view : views_)
        view->forgetDocument();
}

bool CZarelDoc::adoptPaper(std::unique_ptr<Paper> paper) {
    paper_ = std::move(paper);
    return attachViews();
}

bool CZarelDoc::newPaper(Size size, std::int32_t resolution) {
    if (!limits_.widthFits(size.w) || !limits_.heightFits(size.h))
        return false;
    auto paper = std::make_unique<Paper>(&limits_);
    if (!paper->setup(size, resolution) || !paper->recomposeAll())
        return false;
    return adoptPaper(std::move(paper));
}

bool CZarelDoc::readImageFile(const std::string &path, BMP &out) {
    File file;
    if (!file.open(path, File::ModeRead | File::ShareDenyWrite | File::TypeBinary))
        return false;
    return morvane::readImageFile(out, file, nullptr);
}

bool CZarelDoc::OnOpenDocument(const std::string &path) {
    BMP image;
    if (!readImageFile(path, image))
        return false;
    auto paper = std::make_unique<Paper>(&limits_);
    const Size size = BmpBMPIF(&image).getSize();
    if (!limits_.widthFits(size.w) || !limits_.heightFits(size.h) || !paper->setupFromImage(image))
        return false;
    filePath_ = path;
    modifiedBits_ = 0;
    SetTitle(QFileInfo(QString::fromStdString(path)).fileName());
    return adoptPaper(std::move(paper));
}

bool CZarelDoc::attachViews() {
    if (paper_ == nullptr)
        return false;
    for (CZarelView *view : views_) {
        if (!view->attachPaperImage(paper_->size())) {
            threadSink().warning("ビューの作成に失敗しました！ (35)\n");
            return false;
        }
    }
    return true;
}

bool CZarelDoc::updateViews(const Box &rect, std::uint32_t flags) {
    if (paper_ == nullptr)
        return false;
    Box area = rect;
    if (!paper_->recompose(area, nullptr, false))
        return false;
    for (CZarelView *view : views_)
        view->onPaperChanged(area, flags);
    return true;
}

void CZarelDoc::addView(CZarelView *view) {
    if (std::find(views_.begin(), views_.end(), view) == views_.end())
        views_.push_back(view);
}

void CZarelDoc::removeView(CZarelView *view) {
    std::erase(views_, view);
}

CZarelView *CZarelDoc::getActiveView() const {
    for (CZarelView *view : views_)
        if (view->hasFocus() || view->viewport()->hasFocus())
            return view;
    return views_.empty() ? nullptr : views_.front();
}

void CZarelDoc::SetTitle(const QString &title) {
    if (title == title_)
        return;
    title_ = title;
    emit titleChanged(title_);
}

void CZarelDoc::SetModifiedFlag(bool modified) {
    const bool was = IsModified();
    modifiedBits_ = modified ? modifiedBits_ | kModifiedContent : 0;
    if (was != IsModified())
        emit modifiedChanged(IsModified());
}

void CZarelDoc::addModifiedBits(std::uint32_t bits) {
    const bool was = IsModified();
    modifiedBits_ |= bits;
    if (was != IsModified())
        emit modifiedChanged(IsModified());
}

} // namespace morvane
