#pragma once

#include "gui/modes/modeMngr.h"
#include "gui/settings/toolOptions.h"
#include "gui/toolwnd/brushFieldRows.h"
#include "gui/toolwnd/brushWndLinks.h"
#include "gui/uiframe/dockUICtrlWnd.h"
#include "gui/uiframe/uiCheckPart.h"
#include "gui/uiframe/uiChoicePart.h"
#include "gui/uiframe/uiSliderPart.h"

#include <QMenu>

#include <array>
#include <string>
#include <vector>

namespace morvane {

class MtdWnd;

// What the options window asks of the program beyond the settings and the brush window. Every
// answer has a harmless default.
class OptWndHost {
public:
    virtual ~OptWndHost() = default;
    // The gradient list has a current gradient (else the gradient tool paints two colours and
    // the window shows the two colours' densities). The window asks at every layout and when
    // told the gradient changed (OptWnd::gradientChanged).
    virtual bool hasCurrentGradient() { return false; }
    virtual void updateGradient() {}
    // The density changed while the text window is open (0..255).
    virtual void textDensityChanged(std::uint8_t) {}
    // The active paper's layers (names, top first is the window's business) and the active
    // layer; false without a paper.
    virtual bool paperLayers(std::vector<std::string> &, std::int32_t &) { return false; }
    // The active document's fill target of a page (9 or 10), or null without a document.
    virtual std::array<std::int32_t, 2> *documentTarget(std::int32_t) { return nullptr; }
    virtual void applyTrackerRect(const Box &) {}
    virtual void applyMovePosition(Point) {}
    // A command of the window's menus for the main frame (memories, crop).
    virtual void routeCommand(std::int32_t) {}
};

// The tool options window (window 4, "オプション"): the settings of the current tool's page,
// edited in place. Its rows depend on the page of the current tool and are laid out again
// after every tool change. The values live in the settings, in the brush window (the brush
// density) and, for the position and size rows, in the window while a drag reports them.
class OptWnd : public DockUICtrlWnd, public FieldOwner, public BrushViewer {
    Q_OBJECT
public:
    static constexpr std::int32_t kIndex = 4;
    static constexpr Size kClientSize{175, 77};
    static constexpr std::int32_t kPartCount = 33;
    static constexpr std::int32_t kStrokeBase = 1150;
    enum Part : std::int32_t {
        kDensityLabel = 0,
        kDensitySlider = 1,
        kDensityField = 2,
        kFromCentre = 3,
        kRangeLabel = 4,
        kRange = 5,
        kAntialias = 6,
        kConnect = 7,
        kTargetLabel = 8,
        kTarget = 9,
        kStrokeLabel = 10,
        kStrokeType = 11,
        kSections = 12,
        kAveragingLabel = 13,
        kAverageDistance = 14,
        kAveragePoints = 15,
        kStrokeMemory = 16,
        kAutoSelect = 17,
        kXLabel = 18,
        kX = 19,
        kYLabel = 20,
        kY = 21,
        kWLabel = 22,
        kW = 23,
        kHLabel = 24,
        kH = 25,
        kCrop = 26,
        kStartDensityLabel = 27,
        kStartDensity = 28,
        kEndDensityLabel = 29,
        kEndDensity = 30,
        kEnableOpacity = 31,
        kSingleColour = 32,
    };

    OptWnd(ModeMngr &modes, ToolOptions &options, MtdWnd *brush, OptWndHost &host);

    bool create(ToolWndFrame *frame, QWidget *owner, const DockWndDefault &defaults);
    std::int32_t windowIndex() const override { return kIndex; }
    void refresh(bool deferred) override;
    void onSized(int cx, int cy) override;
    bool partHint(int partIndex, Point *point, Qt::KeyboardModifiers modifiers, QString *text,
                  std::uint32_t *hintId) override;

    // The brush window, whose density pages 1 and 3 show; may come after the window.
    void setBrushWindow(MtdWnd *brush) { brush_ = brush; }
    void rebuildForMode();
    // The gradient list's current gradient may have come or gone: lays the window out again
    // when that shows or hides the two colours' density rows.
    void gradientChanged();
    // The value and range of a value part on the current page; false when it has none.
    bool getPartValue(std::int32_t part, std::int32_t &value, std::int32_t &min, std::int32_t &max);
    // Stores a value of a value part for the current page; whether a stored value changed.
    bool setToolDensity(std::int32_t part, std::int32_t value);
    void setDensityRowState(bool shown);
    bool densityRowShown() const { return rows_.density; }
    void showLayerAutoSelect(bool shown, bool enabled);
    bool syncMoveToolOption();
    bool showMovePageRows(std::int32_t page);
    void setTrackerRect(const Box &rect);
    // The number fields' refresh after an entry: the density slider, the range rows, or the
    // position and size brought into their limits.
    void refreshAfterEntry(std::int32_t part);
    void setMoveValues(Point at, std::pair<std::int32_t, std::int32_t> xRange,
                       std::pair<std::int32_t, std::int32_t> yRange);
    // Stores the choice of a pop-up part (the command id minus the part's base).
    bool choose(std::int32_t part, std::int32_t value);
    // The text a pop-up part shows.
    QString choiceText(std::int32_t part);
    // A check part's state, and its toggle (the new state).
    std::int32_t checkState(std::int32_t part);
    std::int32_t toggleCheck(std::int32_t part);
    // The fill target of page 9 or 10: (mode, layer), validated against the paper.
    std::array<std::int32_t, 2> fillTarget(std::int32_t page);
    // The target menu as it opens (layers of the paper, the current choice ticked).
    QMenu *targetMenu();
    Box partBox(std::int32_t part) const;

    // FieldOwner, for the number fields.
    bool fieldNumber(std::int32_t part, FieldNumber &out) override;
    void fieldEntered(std::int32_t part, std::int32_t value) override;
    void brushChanged(const PenMethodObj &, bool) override;

private:
    struct Rows {
        bool density = true;
        bool fromCentre = false;
        bool range = true;
        bool interpolation = false;
        bool antialias = false;
        bool autoSelect = false;
        bool crop = false;
        bool gradient = false;
        bool twoColours = false; // the two colours' density rows of the gradient page
        bool position = false;
        bool size = false;
        bool positionEditable = false;
        bool sizeEditable = false;
    };
    struct Value {
        std::int32_t value = 0;
        std::int32_t min = 0;
        std::int32_t max = 100;
    };
    class Slider : public UISliderHandler {
    public:
        explicit Slider(OptWnd &wnd) : wnd_(wnd) {}
        bool getRange(UISliderThumb *thumb) override;
        void dragEnded(const std::int32_t *value) override;
        bool getValue(std::int32_t *value) override;
        bool setValue(std::int32_t value) override;
        bool stepValue(std::int32_t value) override;

    private:
        OptWnd &wnd_;
        std::int32_t lastStored_ = -1;
    };
    class Choices : public UIChoiceHandler {
    public:
        explicit Choices(OptWnd &wnd) : wnd_(wnd) {}
        QMenu *getMenu() override;
        bool canOpen() override;
        bool select(std::int32_t index) override;
        QString itemText(std::int32_t) override;
        bool getSelection(std::int32_t *index) override;

    private:
        OptWnd &wnd_;
    };
    class Checks : public UICheckHandler {
    public:
        explicit Checks(OptWnd &wnd) : wnd_(wnd) {}
        std::int32_t currentValue(std::int32_t) override;
        std::int32_t toggled(std::int32_t value) override;

    private:
        OptWnd &wnd_;
    };
    class MemoryButton : public UIImageHandler {
    public:
        explicit MemoryButton(OptWnd &wnd) : wnd_(wnd) {}
        std::int32_t getOpacity(std::int32_t) override { return 255; }
        const Dib32 *getImageAt(std::int32_t, Point *offset) override;
        void mouseDown(const UIMouse &mouse) override;

    private:
        OptWnd &wnd_;
    };

    std::int32_t page() const { return modes_.modeOptPage(); }
    // The stroke interpolation type of the options, brought into the known types (a stored
    // setting may hold any number).
    std::int32_t strokeType() const;
    StrokeFilterParams &currentFilter();
    // The gradient page without a current gradient shows the two colours' density rows.
    bool twoColourRows();
    void place(std::int32_t part, Box box, bool shown);
    void refreshPart(std::int32_t part);
    bool storeDensity(std::int32_t value);
    void applyTracker();

    ModeMngr &modes_;
    ToolOptions &options_;
    MtdWnd *brush_;
    OptWndHost &host_;
    Rows rows_;
    std::array<Value, 4> xywh_{Value{0, 0, 100}, Value{0, 0, 100}, Value{100, 0, 100},
                               Value{100, 0, 100}};
    std::int32_t entering_ = -1;
    Slider slider_{*this};
    Choices choices_{*this};
    Checks checks_{*this};
    MemoryButton memory_{*this};
    FieldNumbers numbers_{*this};
    UISliderParams sliderParams_;
    UINumEditParams numberParams_;
    UIChoiceParams choiceParams_;
    UIChoiceParams targetParams_;
    UIChoiceParams cropParams_;
    UICheckParams checkParams_;
    UIImageParams memoryParams_;
    std::vector<UIPartDesc> descs_;
    QMenu typeMenu_;
    QMenu numberMenu_;
    QMenu targetMenu_;
    QMenu cropMenu_;
    QMenu memoryMenu_;
    std::int32_t numberMenuPart_ = -1;
};

} // namespace morvane
