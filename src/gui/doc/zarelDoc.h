#pragma once

#include "core/app/commandIds.h"
#include "core/app/strokeCommandTarget.h"
#include "core/base/box.h"
#include "core/brush/strokePoint.h"
#include "core/cmd/cmdContext.h"
#include "core/cmd/cmdPlayer.h"
#include "core/cmd/docCmdMngr.h"
#include "core/cmd/paperIF.h"
#include "core/fileio/fileTypeDocument.h"
#include "core/paper/layers/editTarget.h"
#include "core/paper/paper.h"
#include "gui/base/commandTarget.h"
#include "gui/doc/docFileIO.h"
#include "gui/doc/editFlags.h"
#include "gui/doc/previewState.h"
#include "gui/uiframe/toolWndDocument.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <ranges>
#include <span>
#include <string>
#include <vector>

class QWidget;

namespace morvane {

class AccessCheck;
class BMP;
struct ChangeReport;
class CZarelView;
class DocFrame;
class DocumentMenuCommands;
class DocView;
class File;
class Paper;
struct GuideLine;

// The settings of the program that documents read, shared by all documents; the shell fills
// them from its profile and switches.
struct DocSettings {
    std::int32_t undoCount = 20;      // 0..500
    std::int32_t historyCount = 3;    // backup generations of overwritten files, 0..10
    std::string backupPath;           // empty: generations beside the file
    bool psdSaveClean = false;        // a PSD save clears the modified bits
    bool psdSaveNoSelect = false;     // a PSD save keeps no selection
    bool saveUndoClean = false;       // a saved paper frees the undo memory
    bool paintUpdateAllViews = false; // painting redraws every view, not only the active one
    bool saveBmp32 = false;
    std::string imageSavePath; // folder of the last paper Save As
    std::int32_t imageSaveFilterIndex = 1;
    std::string scriptSavePath; // folder of the last script save
    bool playerSwitch = false;  // the program was started to play a script ...
    bool quitSwitch = false;    // ... and to quit after it
    // New papers: size, resolution, and whether the recording keeps running.
    Size newPaperSize{1000, 1000};
    std::int32_t newPaperDpi = 350;
    bool newPaperKeepsRecording = true;
    // Answers whether the current user may read and write a file; none skips the check.
    AccessCheck *accessCheck = nullptr;
};

// What the stroke senders learn of the stroke in progress from the command manager.
class StrokeStatus {
public:
    virtual ~StrokeStatus() = default;
    // The area the last stroke step changed; false when none.
    virtual bool stepRect(PaperIF &paper, Box &out) { return paper.changedRect(out); }
    // The area the whole stroke changed; false when none.
    virtual bool strokeRect(PaperIF &paper, Box &out) { return paper.changedRect(out); }
    // The stroke pen's size pair (the smallest and largest dab half extent, whole pixels);
    // false when unknown.
    virtual bool penSizeRange(PaperIF &paper, std::int32_t &low, std::int32_t &high) {
        return paper.penSizeRange(low, high);
    }
    // Points (dabs) the last stroke step drew: the redraw comes sooner the more were drawn.
    virtual std::int32_t pointsDrawn(PaperIF &paper) { return paper.pointsDrawn(); }
    // The layer object the stroke draws into; none when unknown or without a paper.
    virtual const LayerBase *strokeTarget(Paper *paper);
};

// The document of one open paper. It owns the live command environment, the command manager
// (which owns the paper, its undo history and the recording) and the script player; every
// change of the paper is a command packet sent through one of its cmd* senders, after which it
// marks what is unsaved and tells its views and the tool windows what changed. It opens and
// saves by file type, undoes and redoes, plays scripts one command per idle pass and shows
// previews. Views register themselves when made for the document and leave when destroyed.
class CZarelDoc : public QObject,
                  public CommandTarget,
                  public FileTypeDocument,
                  public StrokeCommandTarget,
                  public ToolWndDocument,
                  private PlayerDocument {
    Q_OBJECT
    // Open and save set the path, the title and the unsaved state.
    friend class DocFileIO;

    // One view under both of its faces (one object: the canvas is the driven view).
    struct ViewFaces {
        CZarelView *canvas;
        DocView *driven;
    };

public:
    // Unsaved change kinds of modifiedBits.
    static constexpr std::uint32_t kModifiedContent = 1;
    static constexpr std::uint32_t kModifiedSelection = 2;
    static constexpr std::uint32_t kModifiedMasks = 4;

    // The document's own commands.
    static constexpr int kIdFileClose = cmd::kFileClose;
    static constexpr int kIdFileSave = cmd::kFileSave;
    static constexpr int kIdFileSaveAs = cmd::kFileSaveAs;
    static constexpr int kIdUndo = cmd::kUndo;
    static constexpr int kIdRedo = cmd::kRedo;
    static constexpr int kIdDebug = cmd::kDebug;
    static constexpr int kIdSaveScript = cmd::kSaveScript;
    static constexpr int kIdReleaseUndo = cmd::kReleaseUndo;
    static constexpr int kIdFileRevert = cmd::kFileRevert;
    static constexpr int kIdWatercolorBleed = cmd::kWatercolorBleed;
    static constexpr int kIdStopRecording = cmd::kStopRecording;
    static constexpr int kIdPauseScript = cmd::kPauseScript;

    // Refusal codes of checkEditable.
    static constexpr std::int32_t kRefusedFontInput = 47;
    static constexpr std::int32_t kRefusedPrintPreview = 48;
    static constexpr std::int32_t kRefusedMode = 49;
    static constexpr std::int32_t kRefusedPlaying = 50;
    static constexpr std::int32_t kRefusedNoLayer = 52;
    static constexpr std::int32_t kRefusedProtected = 53;
    static constexpr std::int32_t kRefusedHidden = 54;
    static constexpr std::int32_t kRefusedFolder = 55;

    // Refresh flags of updateViews and refreshViews: redraw the views at the next paint, or at
    // once; choose their back buffers anew; draw the selection outline anew.
    static constexpr std::uint32_t kRedraw = 0x1;
    static constexpr std::uint32_t kPaintNow = 0x2;
    static constexpr std::uint32_t kOnlyActiveView = 0x10;
    static constexpr std::uint32_t kSkipActiveView = 0x20;
    static constexpr std::uint32_t kDisplayOnly = 0x100;
    static constexpr std::uint32_t kNoComposite = 0x200;
    static constexpr std::uint32_t kNoPreview = 0x400;
    static constexpr std::uint32_t kDeferPreview = 0x800;
    static constexpr std::uint32_t kWithPreviewState = 0x1000;
    static constexpr std::uint32_t kFromPainting = 0x4000;
    static constexpr std::uint32_t kChooseBuffers = 0x100000;
    static constexpr std::uint32_t kRedrawOutline = 0x200000;
    // After a mask changed.
    static constexpr std::uint32_t kMaskRefresh =
        kChooseBuffers | kRedrawOutline | kRedraw | kPaintNow;

    // The redraw interval of strokes, and of polylines drawn as one stroke.
    static constexpr std::uint32_t kStrokeRedrawMs = 33;
    static constexpr std::uint32_t kPolylineRedrawMs = 300;

    explicit CZarelDoc(QObject *parent = nullptr);
    ~CZarelDoc() override;

    static DocSettings &settings();
    // The frame the documents talk to; the base frame when none is installed.
    static void setFrame(DocFrame *frame);
    static DocFrame &frame();
    // The milliseconds clock of the stroke throttle and the playback title (wrapping); none
    // puts the system's back.
    static void setClock(std::function<std::uint32_t()> clock);
    static std::uint32_t now();
    void setStrokeStatus(StrokeStatus *status);

    // --- lifecycle --------------------------------------------------------------------------
    // Fills a new document from one of three sources: the clipboard when newFromClipboard is
    // set, the scanned picture when scannedImage is set, else a new paper of the settings'
    // size. False when no paper was made (the document is then discarded).
    bool OnNewDocument();
    bool newFromClipboard = false;
    // The picture the shell acquired from a scanner; it stays the shell's.
    BMP *scannedImage = nullptr;
    // Answers how to take a 32-bit picture of another program; unset asks the user over the
    // active view.
    std::function<bool(bool &transparent)> pasteAlpha;
    // The clipboard's picture as the paper: this program's own copy with its attributes, else
    // any picture. False when none could be made or the user cancelled.
    bool newFromClipboardImage();
    // A scanned picture as the paper: 1- and 4-bit pictures become 8-bit, 16-bit ones 32-bit.
    bool newFromScannerDib(BMP &image);
    // A new white paper of the given size and resolution (0 gives 72 dpi) through the new
    // paper commands, recorded from the start, then its views are bound to it.
    bool newPaper(Size size, std::int32_t resolution = 0);
    // Reads a file by its type into the document (a script starts playing); the path and
    // title follow. False (nothing kept) when the file cannot be opened.
    bool OnOpenDocument(const std::string &path);
    // Whether the document may close: asks to save unsaved changes (not while a script
    // plays or under the quit switch). False when the user cancels or the save fails.
    bool SaveModified();
    // Reads a BMP, JPEG, PNG or GIF file, the type taken from the path's extension.
    static bool readImageFile(const std::string &path, BMP &out);

    // Null until a paper was made or read.
    Paper *paper() const;
    const PaperLimits &limits() const { return cmdMngr_.paperLimits(); }
    PaperIF &paperIF() override { return cmdMngr_.paperIF(); }
    // What the desktop does with the command manager beyond reading the paper.
    DocCmdMngr &docCmdMngr() { return cmdMngr_; }
    // The command manager itself, unopened, for the engine's functions that take one.
    CmdMngr &cmdMngr() { return cmdMngr_.manager(); }
    CmdContext &context() { return context_; }
    CmdPlayer &player() { return player_; }

    bool attachViews();
    // The paper's reduced preview at the size of the preview window's picture (10 x 10 without
    // one), or at the given size; rebuilt only when its size differs.
    bool fitPreviewImage();
    bool fitPreviewImage(Size size);
    // Pushes a changed setting into the document: 0 the undo count, 1 a redraw of the whole
    // paper with the value as flags, 2 the views' redraw timers.
    bool applySetting(std::int32_t kind, std::int32_t value);
    void setUndoLimit(std::int32_t count);

    // The canvases of the document's views, in the order they joined.
    auto views() const { return views_ | std::views::transform(&ViewFaces::canvas); }
    // A view joins under both of its faces: the canvas its callers get back, and what the
    // document drives.
    void addView(CZarelView *view, DocView *docView);
    void removeView(CZarelView *view);
    CZarelView *getActiveView() const;
    // The active view as the document drives it; null without views.
    DocView *activeDocView() const;
    // The active view's widget, the parent of the dialogs a command opens; null without views.
    QWidget *activeViewWidget() const;

    const std::string &filePath() const { return filePath_; }
    const std::string &pathName() const { return pathName_; }
    QString title() const { return title_; }
    void SetTitle(const QString &title);
    // The title of a view of the document: the document's, and while more than one view shows
    // it, the view's number in the order they joined (":1", ":2", ...), as every view's window
    // shows it. The document's title alone for a view that is not one of its own.
    QString viewTitle(const CZarelView *view) const;
    void SetPathName(const std::string &path);

    std::uint32_t getModifiedBits() const;
    std::uint32_t modifiedBits() const { return modifiedBits_; }
    bool IsModified() const { return getModifiedBits() != 0; }
    // True sets the content bit, false clears every bit.
    void SetModifiedFlag(bool modified);
    // ORs change kinds into the unsaved bits.
    void addModifiedBits(std::uint32_t bits);

    bool selectionEnabled = true;
    // Set while the layer or mask window shows its properties dialog.
    bool propertyDialogOpen = false;
    // The last undo serial given when the transform tool began (newestUndoSerial), -1 outside
    // it: inside the tool, Undo and Redo reach only the records made since.
    std::int32_t transformUndoMark = -1;
    // The colours the bucket and the automatic selection compare: (0 the active layer, 1 the
    // image shown, 2 the layer whose index follows), each document its own.
    std::array<std::int32_t, 2> seedFillTarget{0, -1};
    std::array<std::int32_t, 2> autoSelectTarget{0, -1};
    std::vector<GuideLine> guides;
    PreviewState preview;
    EditTarget editTarget;
    JpegOptions jpeg;

    // --- can-edit-now test and refresh --------------------------------------------------------
    bool checkEditable(std::uint32_t flags, std::int32_t *code = nullptr) const;
    // After a command or a replayed command that ran: what it changed, as the engine reports
    // it, becomes unsaved and is shown.
    void takeChange();
    // What a change makes unsaved (undo and redo leave the unsaved state alone).
    void markUnsaved(const ChangeReport &change);
    // Brings the views, the guides and the tool windows up to what changed.
    void showChange(const ChangeReport &change);
    bool updateViews(const Box &rect, std::uint32_t flags);
    std::int32_t notifyViews(const Box &rect, std::uint32_t flags);
    std::int32_t refreshViews(std::uint32_t flags);
    std::int32_t restartViewTimers();
    // The redraw timer interval for a display refresh rate in Hz.
    static std::int32_t redrawTimerInterval(double refreshRate);
    std::int32_t reattachViews();
    std::int32_t resetViewOverlays(const CZarelView *skip);

    // --- sending commands ---------------------------------------------------------------------
    // Stamps the live context with the locale and the frame's state (no wait cursor).
    void stampLocale();
    // Runs one command with the live context and takes what it changed (takeChange); the
    // command manager reports its failures.
    bool send(const CmdParam &command);
    bool sendCommand(std::uint8_t group, std::uint8_t code, std::span<const std::uint8_t> body,
                     std::span<const std::uint8_t> extra = {});
    bool cmdGlobalBegin() override;
    bool cmdNewPaper(Size size, std::int32_t dpi, bool keepRecording);
    bool cmdNewPaperFromBmp(BMP &bitmap) override;
    // A new paper from a clipboard image with the private paper and layer blocks (layout 2),
    // and with the two extra channels when both are there (layout 3).
    bool cmdNewPaperFromClip(const BMP &bitmap, std::span<const std::uint8_t> paperAttr,
                             std::span<const std::uint8_t> layerAttr,
                             std::span<const std::uint8_t> channel0 = {},
                             std::span<const std::uint8_t> channel1 = {});
    bool cmdLoadPaper(File &file);
    bool cmdLoadPsd(const std::string &path) override;
    bool cmdPaperColor(std::uint32_t color);
    bool cmdPaperDpi(std::int32_t dpi);
    bool cmdPaperSize(std::int32_t anchor, Size size);
    bool cmdPaperResample(Size size);
    // The new paper's rectangle in the old paper's coordinates; fromMarginDialog 1 or 0.
    bool cmdPaperTrim(const Box &rect, bool fromMarginDialog);
    bool cmdClearOutsidePaper();
    bool cmdPaperColorToLayer();
    bool cmdSetLayerVisibility(std::uint16_t row, std::uint16_t value,
                               std::span<const std::uint8_t> visible);
    bool cmdSingleColorToSelection(std::uint16_t combineMode);
    bool cmdSelectionToSingleColor(std::uint8_t blendMode, std::uint8_t opacity,
                                   std::uint32_t color);
    void OnUpdateFileRevert(int id, CommandState &state);

    // --- strokes --------------------------------------------------------------------------------
    bool stampStrokeContext();
    // The views' strokes: a begin with the stroke's settings and first point, one move per
    // further point, an end with the last; each false when the document refused it.
    bool cmdStrokeBegin(std::int32_t layer, const StrokePoint &point,
                        const StrokeFilterParams &setting) override;
    bool cmdStrokeMove(std::int32_t layer, const StrokePoint &point) override;
    bool cmdStrokeEnd(std::int32_t layer, const StrokePoint &point) override;
    // Before each begin: the redraw counter restarts and the view's 16.16 scale is taken.
    void prepareStrokeRedraw(std::int32_t scale) override;
    bool cmdWatercolorBleed(std::int32_t layer);
    bool strokeRedrawDue(std::uint32_t &time, Box &rect, bool final);
    bool flushStrokeRedraw(std::int32_t layer, bool final);
    bool cmdStrokePolyline(std::int32_t layer, std::span<const Point> points);
    // Set when a stroke starts (prepareStrokeRedraw).
    std::int32_t strokeScale = 0x10000;
    std::int32_t strokePointCount = 0;
    std::uint32_t strokeRedrawTime = 0;
    Box strokePending;
    bool drawingPolyline = false;
    static std::uint32_t &strokeRedrawInterval();

    // --- undo and redo --------------------------------------------------------------------------
    bool doUndo(bool undo);
    std::uint32_t latestUndoSerial();
    // The serial given last to an undo record, wherever that record is now.
    std::uint32_t newestUndoSerial();
    void releaseUndoMemory();

    // --- open and save --------------------------------------------------------------------
    // Reading and writing the document's files and watching the file for outside changes.
    DocFileIO &files() { return files_; }
    bool DoSave(const std::string &path, bool replace);

    // FileTypeDocument.
    BMPIF *compositeImage() override;
    JpegOptions jpegOptions() const override { return jpeg; }
    bool saveBmp32() const override { return settings().saveBmp32; }
    bool startPlaying(File &file) override;
    PaperIF *paperInterface() override { return &cmdMngr_.paperIF(); }
    bool savePsd(const std::string &path) override;

    // --- scripts --------------------------------------------------------------------------------
    bool playScript();
    bool isPlaying() const { return player_.playing; }
    // Saves the recording as a script; the modified state stays as it was.
    bool saveScriptCommand();
    // Asks, may save the script, and stops the recording.
    void stopRecordingCommand();
    // The title from the file's name, with the playback's progress while a script plays.
    void refreshTitle();

    // --- previews -------------------------------------------------------------------------------
    bool previewLayerAttr(std::int32_t layer, std::int32_t value, Box *rect);
    bool previewLayerMove(std::int32_t layer, Point offset, Box *rect, std::uint8_t mode);
    bool setPreviewImage(const EditTarget *target, Box *rect);
    bool previewTempLayer(std::int32_t index, const LayerBase *layer, Box &rect);
    bool previewText(std::int32_t index, const LayerBase *layer, const PlaneArray1 *image,
                     std::uint32_t color, std::uint32_t strength, Box &rect);

    // --- commands of the menus ------------------------------------------------------------------
    bool runCommand(int id) override;
    bool commandState(int id, CommandState &state) override;

signals:
    void titleChanged(const QString &title);
    void modifiedChanged(bool modified);

private:
    const ViewFaces *activeFaces() const;
    // Every view's window takes its view title anew (the views or the title changed).
    void retitleViews();
    void modifiedMayHaveChanged(bool was);
    void stampConstruction();
    void applyLoadedView(const class DocViewState &state);
    bool layerPreviewRefresh(Box *rect, const Box &visible);
    bool visibleRect(Box &rect) const;
    void clearPreview();
    // The gradient of the frame on a line from the paper's left edge to its right edge.
    bool setGradientLine();
    bool sendStroke(std::uint8_t group, std::uint8_t code, std::span<const std::uint8_t> body,
                    const StrokePoint &point);
    bool doUndoStep(bool undo);
    void afterPlayback(bool failed, std::uint8_t group, std::uint8_t code);
    // The end of a stroke or a bleed, whose steps the views showed as they came.
    void showPaintedChange(const ChangeReport &change);
    void moveGuides(const float matrix[6]);
    void showStrokeProgress(std::uint16_t layer, bool force) override;

    std::uint32_t modifiedBits_ = 0;
    CmdContext context_;
    DocCmdMngr cmdMngr_;
    CmdPlayer player_;
    std::uint32_t titleTime_ = 0;
    std::vector<ViewFaces> views_;
    std::string filePath_;
    std::string pathName_;
    QString title_;
    QString baseTitle_;
    StrokeStatus *strokeStatus_;
    // The composite as the image savers read it.
    std::unique_ptr<BMPIF> compositeAdapter_;
    DocFileIO files_{*this};
    // Last, over everything above: the command groups hold the document.
    std::unique_ptr<DocumentMenuCommands> commands_;
};

} // namespace morvane
