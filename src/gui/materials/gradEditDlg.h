#pragma once

#include "core/materials/gradEntry.h"

#include <QDialog>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QDoubleSpinBox;

namespace morvane {

class GradEditDlg;

// The stop bar of the gradient editor: a marker per stop above the preview. A click selects
// the stop under it or inserts one; an inner stop drags between its neighbours and is deleted
// when released above or below the bar.
class GradStopBar : public QWidget {
public:
    static constexpr int kMarkerWidth = 13;
    static constexpr int kBarHeight = 25;
    explicit GradStopBar(GradEditDlg &dlg);
    // The 16.16 position of an x of the bar, and the stop whose marker is there (-1 none).
    std::int32_t positionAt(int x) const;
    std::int32_t stopAt(int x) const;
    int xOf(std::int32_t position) const;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    GradEditDlg &dlg_;
    std::int32_t dragged_ = -1;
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
        kSelectRight = 33371,
        kSelectLeft = 33370,
        kCopyRight = 33373,
        kCopyLeft = 33372,
        kDelete = 33374,
        kMirror = 33379,
        kDeleteMiddle = 33380,
    };

    GradEditDlg(QWidget *parent, const GradEntry &entry, std::uint32_t foreground,
                std::uint32_t background);
    ~GradEditDlg() override;

    const GradEntry &entry() const { return entry_; }
    GradEntry &entry() { return entry_; }
    std::int32_t selected() const { return selected_; }
    // Shows stop i in the fields; clamped into the stops.
    void selectStop(std::int32_t i);
    bool runCommand(int id);
    // Colour of the selected stop (0x00RRGGBB).
    void setStopColor(std::uint32_t rgb);
    void setStopSource(std::int32_t source);
    void setStopOpacityPercent(std::int32_t percent);
    // The position of the selected inner stop in tenths of a percent.
    bool setStopPosition(std::int32_t tenths);
    // The open editor, or null.
    static GradEditDlg *openEditor();
    void refreshParts();
    void accept() override;

private:
    void chooseColor();

    GradEntry entry_;
    std::uint32_t foreground_, background_;
    std::int32_t selected_ = 0;
    bool writing_ = false;
    GradStopBar *bar_;
    GradPreview *preview_;
    QDoubleSpinBox *position_;
    QSpinBox *opacity_;
    QComboBox *source_;
    QPushButton *swatch_;
    QLineEdit *name_;
};

} // namespace morvane
