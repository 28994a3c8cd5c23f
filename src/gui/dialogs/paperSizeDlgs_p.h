#pragma once

#include "core/base/box.h"
#include "gui/uiframe/numEdit.h"

#include <QDialog>

#include <cstdint>

class QButtonGroup;
class QLabel;

namespace morvane {

// Asks for the offset by which the current layer moves, each side within minus to plus the
// paper's size. offset holds the answer after OK.
class LayerOffsetDlg : public QDialog {
    Q_OBJECT
public:
    LayerOffsetDlg(QWidget *parent, Size paper);
    void accept() override;

    Point offset;
    NumEdit *xField() const { return x_; }
    NumEdit *yField() const { return y_; }

private:
    NumEdit *x_, *y_;
};

// Asks for a new paper size (8 to the largest paper side) and the anchor, 0 to 8 over the
// 3 x 3 grid row by row from the top left, at which the picture stays (centre at first).
class SizeChangeDlg : public QDialog {
    Q_OBJECT
public:
    SizeChangeDlg(QWidget *parent, Size paper);
    void accept() override;

    Size newSize;
    std::int32_t anchor = 4;
    NumEdit *widthField() const { return width_; }
    NumEdit *heightField() const { return height_; }
    QButtonGroup *anchors() const { return anchors_; }
    int exec() override;

    // Where the old picture lands in the new paper for an anchor (an anchor outside 0..8 is
    // the centre).
    static Point placement(Size oldSize, Size newSize, std::int32_t anchor);

private:
    NumEdit *width_, *height_;
    QButtonGroup *anchors_;
};

// Asks for margins added to (negative: cut from) each side of the paper and shows the new size
// as they are typed. The answer is the new paper as {left, top, right, bottom} in the old
// paper's coordinates; a size outside 8 to the largest side is refused with a warning.
class AddMarginDlg : public QDialog {
    Q_OBJECT
public:
    AddMarginDlg(QWidget *parent, Size paper);
    void accept() override;

    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    enum Side { kTop, kBottom, kLeft, kRight };
    NumEdit *field(Side side) const { return fields_[side]; }
    QString newSizeText() const;

private:
    void onEditChange(NumEdit *field);

    Size paper_;
    NumEdit *fields_[4];
    QLabel *newSize_;
    bool changing_ = false;
};

} // namespace morvane
