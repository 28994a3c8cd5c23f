/*
 * Holds one document's paper, its views and the state its commands are recorded with. A new paper
 * comes from the clipboard, a scan or the settings, and attachViews then hands its size to the
 * views and fits the preview image. Until there is a valid paper, paper() answers null, and the
 * methods that need one test for that. The frame, the clock, the settings and the default stroke
 * status are shared by every document in the process, while titles and modified bits belong to
 * each document and are announced by signals only when they change.
 */
#include "gui/doc/zarelDoc.h"

#include "core/base/bmp.h"
#include "core/base/bmpifAdapters.h"
#include "core/base/dib32.h"
#include "core/base/messageSink.h"
#include "core/base/paperLimits.h"
#include "core/cmd/undoStack.h"
#include "core/fileio/docViewCallback.h"
#include "core/fileio/fileTypeNames.h"
#include "core/fileio/fileTypeTables.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/paper.h"
#include "gui/base/recentFileList.h"
#include "gui/clipboard/clipboardCommands.h"
#include "gui/doc/docClipSender_p.h"
#include "gui/doc/docFrame.h"
#include "gui/doc/docMenuCommands.h"
#include "gui/doc/docView.h"
#include "gui/doc/documentSender.h"
#include "gui/fileio/clipFormats.h"
#include "platform/file.h"

#include <QFileInfo>

#include <algorithm>
#include <chrono>

namespace morvane {

namespace {

// Stands in while no frame is set, so frame() has an object to return and callers need no null
// test.
DocFrame gNoFrame;
DocFrame *gFrame = &gNoFrame;
StrokeStatus gStrokeStatus;

// Milliseconds of a steady clock cut to 32 bits, so the value wraps after about 49.7 days. Compare
// two times by their unsigned difference, not by which is larger.
std::function<std::uint32_t()> &clock() {
    static std::function<std::uint32_t()> c = [] {
        using namespace std::chrono;
        return static_cast<std::uint32_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    };
    return c;
}

} // namespace

const LayerBase *StrokeStatus::strokeTarget(Paper *paper) {
    return paper != nullptr ? paper->layers().at(paper->currentLayer()) : nullptr;
}

// One record for all documents. The constructor reads the undo count from it once, so a later
// change reaches an open document only through setUndoLimit or applySetting.
DocSettings &CZarelDoc::settings() {
    static DocSettings s;
    return s;
}

void CZarelDoc::setFrame(DocFrame *frame) {
    gFrame = frame != nullptr ? frame : &gNoFrame;
}

DocFrame &CZarelDoc::frame() {
    return *gFrame;
}

void CZarelDoc::setClock(std::function<std::uint32_t()> c) {
    // Taken on the first call, before anything has replaced the clock, so an empty function can
    // bring the steady clock back later.
    static const std::function<std::uint32_t()> system = clock();
    clock() = c ? std::move(c) : system;
}

std::uint32_t CZarelDoc::now() {
    return clock()();
}

CZarelDoc::CZarelDoc(QObject *parent) : QObject(parent), strokeStatus_(&gStrokeStatus) {
    // The undo limit follows the setting.
    setUndoLimit(settings().undoCount);
    player_.setManager(&cmdMngr_.manager());
    player_.setDocument(this);
    stampConstruction();
    commands_ = std::make_unique<DocumentMenuCommands>(*this);
}

CZarelDoc::~CZarelDoc() {
    // Views that outlive the document stop reaching it.
    for (const ViewFaces &view : views_)
        view.driven->forgetDocument();
}

bool CZarelDoc::runCommand(int id) {
    return commands_->runCommand(id);
}

bool CZarelDoc::commandState(int id, CommandState &state) {
    return commands_->commandState(id, state);
}

void CZarelDoc::stampConstruction() {
    context_.stampTime();
    context_.stampLocale();
    // The same file time a fresh player starts from, so that played and live environments
    // agree.
    context_.setRecord(CtxRec::FileTime, player_.context().record(CtxRec::FileTime));
    context_.setVersion(1, 6, 1, 1, 0);
    const PaperLimits &limits = cmdMngr_.paperLimits();
    context_.setPaperLimits(limits.maxWidth, limits.maxHeight, limits.maxBrushSize);
    context_.resetFont({});
    context_.setText({});
    FrameSnapshot snapshot = frame().frameSnapshot();
    // The value held here replaces the one in the frame's snapshot, which has to happen before
    // syncFromFrame reads it.
    snapshot.selectionEnabled = selectionEnabled;
    context_.syncFromFrame(snapshot);
    stampStrokeContext();
}

// Null goes back to the status shared by all documents. Only the pointer is kept, so the caller's
// object must outlive its use here.
void CZarelDoc::setStrokeStatus(StrokeStatus *status) {
    strokeStatus_ = status != nullptr ? status : &gStrokeStatus;
}

Paper *CZarelDoc::paper() const {
    auto &manager = const_cast<DocCmdMngr &>(cmdMngr_);
    return manager.paperIF().isValid() ? &manager.paper() : nullptr;
}

void CZarelDoc::setUndoLimit(std::int32_t count) {
    // The lower bound also keeps the cast below from turning a negative count into a huge limit:
    // -1 becomes 0 and 600 becomes 500.
    const std::int32_t limit = std::clamp(count, 0, 500);
    // Any change of the limit discards the records the history holds.
    cmdMngr_.setUndoLimit(static_cast<std::uint32_t>(limit));
}

// Kind 0 sets the undo limit, kind 1 updates the views over the whole paper with the value passed
// on as flags, and kind 2 restarts the view timers and ignores the value. Kind 1 fails without a
// paper, and an unknown kind answers false.
bool CZarelDoc::applySetting(std::int32_t kind, std::int32_t value) {
    switch (kind) {
    case 0:
        setUndoLimit(value);
        return true;
    case 1:
        return paper() != nullptr && updateViews(Box::fromSize(cmdMngr_.paperIF().paperSize()),
                                                 static_cast<std::uint32_t>(value));
    case 2:
        restartViewTimers();
        return true;
    default:
        return false;
    }
}

// The clipboard comes before a scanned image, and the settings serve only when neither is given.
// The scanner path attaches the views itself, whereas the other two do it here.
bool CZarelDoc::OnNewDocument() {
    if (newFromClipboard)
        return newFromClipboardImage() && paper() != nullptr && attachViews();
    if (scannedImage != nullptr)
        return newFromScannerDib(*scannedImage);
    if (!cmdGlobalBegin()) {
        logTrace("CZarelDoc::OnNewDocument: cmdGlobalBegin failed.\n");
        return false;
    }
    const DocSettings &s = settings();
    if (!cmdNewPaper(s.newPaperSize, s.newPaperDpi, s.newPaperKeepsRecording))
        return false;
    return attachViews();
}

bool CZarelDoc::newFromClipboardImage() {
    ClipFormats formats;
    formats.registerAll();
    // A preset pasteAlpha answers the alpha question without a dialog; otherwise the dialog opens
    // over the active view.
    const AlphaQuestion ask =
        pasteAlpha ? AlphaQuestion(pasteAlpha) : alphaDialog(activeViewWidget());
    DocumentSender sender(*this);
    DocClipSender clip(sender, *this);
    // Our own copy keeps its paper and layer attributes; anything else is a plain picture.
    if (pasteClipboard(clip, false, formats, ask))
        return true;
    return newPaperFromClipDib(clip, formats, ask) > 0;
}

bool CZarelDoc::newFromScannerDib(BMP &image) {
    if (!image.hasBits())
        return false;
    // The paper commands take 8-, 24- and 32-bit pictures.
    BMP converted;
    // Points at the scan itself or at the converted copy. The copy is declared at function level
    // so that it's still alive when the paper command reads it.
    BMP *picture = &image;
    const std::int32_t bits = image.bitCount();
    if (bits == 1 || bits == 4) {
        if (!converted.convertTo8(image))
            return false;
        picture = &converted;
    } else if (bits == 16) {
        if (!image.copyTo32(converted, false, BMP::pixelTypeFromBits(bits)))
            return false;
        picture = &converted;
    }
    // The conversions make a new header: the scan's resolution goes with the picture.
    if (picture == &converted) {
        converted.setXPelsPerMeter(image.xPelsPerMeter());
        converted.setYPelsPerMeter(image.yPelsPerMeter());
    }
    if (!cmdGlobalBegin() || !cmdNewPaperFromBmp(*picture) || paper() == nullptr)
        return false;
    return attachViews();
}

// The limits are tested before any command runs, so a size that doesn't fit leaves the document as
// it was.
bool CZarelDoc::newPaper(Size size, std::int32_t resolution) {
    const PaperLimits &limits = cmdMngr_.paperLimits();
    if (!limits.widthFits(size.w) || !limits.heightFits(size.h))
        return false;
    if (!cmdGlobalBegin() || !cmdNewPaper(size, resolution, true))
        return false;
    return attachViews();
}

bool CZarelDoc::readImageFile(const std::string &path, BMP &out) {
    File file;
    if (!file.open(path, File::ModeRead | File::ShareDenyWrite | File::TypeBinary))
        return false;
    // The namespace is needed here: the plain name would find this member, which hides the free
    // function.
    return morvane::readImageFile(out, file, nullptr);
}

bool CZarelDoc::attachViews() {
    if (paper() == nullptr) {
        threadSink().warning("ビューの作成に失敗しました！ (35)\n");
        return false;
    }
    // Stops at the first view that fails, and the views before it keep what they were given. With
    // no views yet this succeeds.
    for (const ViewFaces &view : views_) {
        if (!view.driven->attachPaperImage(cmdMngr_.paperIF().paperSize())) {
            threadSink().warning("ビューの作成に失敗しました！ (35)\n");
            return false;
        }
    }
    // The result is dropped on purpose of the flow: a preview that can't be made doesn't fail the
    // new document.
    fitPreviewImage();
    setGradientLine();
    return true;
}

bool CZarelDoc::fitPreviewImage() {
    Box part;
    // A frame without a preview part, or with an empty one, gets the 10 x 10 image below, so the
    // paper still has a preview to draw into.
    if (frame().previewPartRect(part) && !part.isEmpty())
        return fitPreviewImage(part.size());
    return fitPreviewImage(Size{10, 10});
}

bool CZarelDoc::fitPreviewImage(Size size) {
    Paper *p = paper();
    if (p == nullptr || size.w <= 0 || size.h <= 0)
        return false;
    Dib32 &image = p->previewImage();
    // An image that already has the size is kept and counts as success, with no new layout. Only a
    // fresh image is laid out.
    if (image.isValid() && image.width == size.w && image.height == size.h)
        return true;
    if (!image.create(size.w, size.h, true))
        return false;
    return p->layoutPreview();
}

void CZarelDoc::addView(CZarelView *view, DocView *docView) {
    // Views are told apart by their canvas alone, so adding one again changes nothing, even with
    // another docView.
    if (std::ranges::find(views_, view, &ViewFaces::canvas) != views_.end())
        return;
    views_.push_back({view, docView});
    // All titles are redone, since a second view makes the first one show a number too.
    retitleViews();
}

void CZarelDoc::removeView(CZarelView *view) {
    const auto at = std::ranges::find(views_, view, &ViewFaces::canvas);
    if (at == views_.end())
        return;
    views_.erase(at);
    // The views left are numbered anew; a last one alone shows no number.
    retitleViews();
}

// The number is the view's place in views_ plus one, so two views of "a" show "a:1" and "a:2". A
// single view, or one not in the list, gets the bare title.
QString CZarelDoc::viewTitle(const CZarelView *view) const {
    const auto at = std::ranges::find(views_, view, &ViewFaces::canvas);
    if (views_.size() < 2 || at == views_.end())
        return title_;
    return QStringLiteral("%1:%2").arg(title_).arg(at - views_.begin() + 1);
}

void CZarelDoc::retitleViews() {
    for (const ViewFaces &view : views_)
        view.driven->showTitle(viewTitle(view.canvas));
}

// The frame's active view when it is one of ours, else the first that has the keyboard focus,
// else the first.
const CZarelDoc::ViewFaces *CZarelDoc::activeFaces() const {
    if (views_.empty())
        return nullptr;
    const auto framed = std::ranges::find(views_, frame().activeView(), &ViewFaces::canvas);
    if (framed != views_.end())
        return &*framed;
    for (const ViewFaces &view : views_)
        if (view.driven->hasInputFocus())
            return &view;
    // The pointer goes into views_ itself, so don't keep it across addView or removeView.
    return &views_.front();
}

CZarelView *CZarelDoc::getActiveView() const {
    const ViewFaces *active = activeFaces();
    return active != nullptr ? active->canvas : nullptr;
}

DocView *CZarelDoc::activeDocView() const {
    const ViewFaces *active = activeFaces();
    return active != nullptr ? active->driven : nullptr;
}

QWidget *CZarelDoc::activeViewWidget() const {
    DocView *active = activeDocView();
    return active != nullptr ? active->dialogParent() : nullptr;
}

void CZarelDoc::SetTitle(const QString &title) {
    // The plain title is kept apart from the shown one, so the playing progress never becomes part
    // of it.
    baseTitle_ = title;
    QString shown = title;
    if (player_.playing) {
        // An empty script would divide by zero, so it shows 0.0. With 50 of 200 commands played,
        // the title shows 25.0%.
        const double percent = player_.commandCount() == 0
                                   ? 0.0
                                   : player_.playedCount * 100.0 / player_.commandCount();
        shown = QString::asprintf("%s : スクリプト%s中 (%4.1f%%)", title.toUtf8().constData(),
                                  player_.paused ? "一時停止" : "再生", percent);
    }
    // During playing the percentage often rounds to the same tenth, and then neither the views nor
    // the signal's listeners are troubled.
    if (shown == title_)
        return;
    title_ = shown;
    retitleViews();
    emit titleChanged(title_);
}

void CZarelDoc::SetPathName(const std::string &path) {
    const QFileInfo info(QString::fromStdString(path));
    if (FileTypeNames::indexOf(path) == FileTypeNames::kScript) {
        // A script document has a title but no path: saving it asks for a paper file.
        pathName_.clear();
        SetTitle(info.completeBaseName());
        return;
    }
    // Set before the title, as in the script branch, so that a slot run directly by titleChanged
    // already finds the new path.
    pathName_ = path;
    SetTitle(info.fileName());
    // The file a paper was opened from or saved to is a recent file, whatever its type.
    recentFiles().add(path);
}

// The selection bit is masked only in the answer and stays in modifiedBits_. It counts again once
// the path is no longer an existing PSD file or the setting is switched off.
std::uint32_t CZarelDoc::getModifiedBits() const {
    std::uint32_t bits = modifiedBits_;
    // A PSD save keeps no selection, so a selection change alone leaves such a file clean.
    if (settings().psdSaveNoSelect && FileTypeNames::indexOf(pathName_) == FileTypeNames::kPsd &&
        QFileInfo::exists(QString::fromStdString(pathName_)))
        bits &= ~kModifiedSelection;
    return bits;
}

// Callers take IsModified() before they touch the bits and pass it in, so the signal is sent only
// when the answer flips, not for each added bit.
void CZarelDoc::modifiedMayHaveChanged(bool was) {
    if (was != IsModified())
        emit modifiedChanged(IsModified());
}

void CZarelDoc::SetModifiedFlag(bool modified) {
    const bool was = IsModified();
    // Setting adds the content bit and keeps the others, while clearing drops every bit, the
    // selection's included.
    modifiedBits_ = modified ? modifiedBits_ | kModifiedContent : 0;
    modifiedMayHaveChanged(was);
}

void CZarelDoc::addModifiedBits(std::uint32_t bits) {
    const bool was = IsModified();
    modifiedBits_ |= bits;
    modifiedMayHaveChanged(was);
}

BMPIF *CZarelDoc::compositeImage() {
    Paper *p = paper();
    if (p == nullptr)
        return nullptr;
    // A composite that cannot be drawn whole now fails the reader (a save says it failed).
    XDib32 *composite = p->composite();
    if (composite == nullptr)
        return nullptr;
    // The document owns the adapter and replaces it on each successful call, so a pointer from an
    // earlier call is dead after the next one. Callers must not delete it.
    compositeAdapter_ = std::make_unique<DibRefBMPIF>(composite);
    return compositeAdapter_.get();
}

} // namespace morvane
