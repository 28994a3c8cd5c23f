#pragma once

#include "core/app/commandIds.h"
#include "core/materials/gradEntry.h"

#include <QDialog>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollBar;
class QPushButton;
class QSpinBox;
class QDoubleSpinBox;

namespace morvane {

class GradEditDlg;

// The stop bar of the gradient editor: a marker per stop above the preview, zoomed and
// scrolled with it. A click selects the stop under it or inserts one; an inner stop drags
// between its neighbours and is deleted when released above or below the bar; a right click
// selects and opens the stop menu.
class GradStopBar : public QWidget {
public:
    static constexpr int kMarkerWidth = 13;
    static constexpr int kBarHeight = 25;
    // From the bar's left edge to the preview's.
    static constexpr int kOffset = 6;
    explicit GradStopBar(GradEditDlg &dlg);
    // The preview's width W, the zoomed width Z * W and the scroll offset, in pixels.
    std::int32_t viewWidth() const;
    std::int32_t zoomedWidth() const;
    std::int32_t scrollPixels() const;
    // The 16.16 position of an x of the bar, and the stop whose marker is there (-1 none).
    std::int32_t positionAt(int x) const;
    std::int32_t stopAt(int x) const;
    // The centre x of a position's marker; visible tells whether it falls on the view.
    int xOf(std::int32_t position, bool *visible = nullptr) const;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    GradEditDlg &dlg_;
    std::int32_t dragged_ = -1;
    // The drag: its start pixel and mouse x, the position and pixel limits.
    int startPixel_ = 0, startX_ = 0, lastX_ = 0;
    std::int32_t lo_ = 0, hi_ = 0;
    int pixelLo_ = 0, pixelHi_ = 0;
};

// The live preview of the gradient being edited, over a checkerboard.
class GradPreview : public QWidget {
public:
    explicit GradPreview(GradEditDlg &dlg);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    GradEditDlg &dlg_;
};

// "グラデーションエディタ": edits one gradient stop by stop on its own copy of the entry, with
// a live preview; the caller takes the entry after OK.
class GradEditDlg : public QDialog {
    Q_OBJECT
public:
    enum Command : int {
        kSelectRight = cmd::kGradEditSelectRight,
        kSelectLeft = cmd::kGradEditSelectLeft,
        kCopyRight = cmd::kGradEditCopyRight,
        kCopyLeft = cmd::kGradEditCopyLeft,
        kDelete = cmd::kGradEditDelete,
        kDivide = cmd::kGradEditDivide,
        kMirror = cmd::kGradEditMirror,
        kDeleteMiddle = cmd::kGradEditDeleteMiddle,
        kCopy = cmd::kGradEditCopy,
    };
    // Tenths of a percent the scroll bar's line step moves.
    static constexpr std::int32_t kLineStep = 10;

    GradEditDlg(QWidget *parent, const GradEntry &entry, std::uint32_t foreground,
                std::uint32_t background);

    const GradEntry &entry() const { return entry_; }
    GradEntry &entry() { return entry_; }
    std::int32_t selected() const { return selected_; }
    // Shows stop i in the fields; clamped into the stops.
    void selectStop(std::int32_t i);
    bool runCommand(int id);
    // Whether the stop menu offers the command now.
    bool commandEnabled(int id) const;
    // Copies the selected stop's colour with its source and/or its opacity to the stops right
    // of it, left of it or all (ColSlotCopyDlg::Destination); false, with a beep, when there
    // is nothing to copy to or nothing chosen.
    bool copySelected(std::int32_t destination, bool color, bool opacity);
    // Splits the interval right of the selected stop into n equal ones; warns on failure.
    bool divideSelected(std::int32_t n);
    // The stop bar's and the preview's zoom (1 to 16) and the view's start in tenths of a
    // percent, clamped so that the view stays inside the gradient.
    void setZoom(std::int32_t zoom);
    void setViewStart(std::int32_t tenths);
    std::int32_t zoom() const { return zoom_; }
    std::int32_t viewStart() const { return viewStart_; }
    std::int32_t viewSpan() const { return 1000 / zoom_; }
    QString rangeText() const;
    QScrollBar *viewScrollBar() const { return scroll_; }
    GradStopBar *stopBar() const { return bar_; }
    QMenu *stopMenu() const { return stopMenu_; }
    // Colour of the selected stop (0x00RRGGBB).
    void setStopColor(std::uint32_t rgb);
    void setStopSource(std::int32_t source);
    void setStopOpacityPercent(std::int32_t percent);
    // The stops bound to the drawing colours take these colours with their opacity kept, and
    // the swatch, stop bar and preview follow. The editor opens with the colours of the
    // moment; being modal, it sees no other change while open.
    void followColors(std::uint32_t foreground, std::uint32_t background);
    // The position of the selected inner stop in tenths of a percent.
    bool setStopPosition(std::int32_t tenths);
    void refreshParts();
    void accept() override;

private:
    void chooseColor();
    void askCopy();
    void askDivide();
    void showView();

    GradEntry entry_;
    std::uint32_t foreground_, background_;
    std::int32_t selected_ = 0;
    std::int32_t zoom_ = 1;
    std::int32_t viewStart_ = 0;
    bool writing_ = false;
    GradStopBar *bar_;
    GradPreview *preview_;
    QDoubleSpinBox *position_;
    QSpinBox *opacity_;
    QComboBox *source_;
    QPushButton *swatch_;
    QLineEdit *name_;
    QLabel *range_;
    QComboBox *zoomChoice_;
    QScrollBar *scroll_;
    QMenu *stopMenu_;
};

} // namespace morvane
