#pragma once

#include <QWidget>

namespace morvane {

// The mark of where a dragged tool window would land, drawn over a tool window's client area
// or a docking base's pane: a frame for "together" or "as a tab", a line along the top or the
// bottom for a new pane above or below. It takes no input.
class DockDropMark : public QWidget {
public:
    enum class Shape { kNone, kFrame, kTopLine, kBottomLine };

    explicit DockDropMark(QWidget *parent);
    // Shows the shape over area (parent coordinates); kNone hides the mark.
    void showShape(Shape shape, const QRect &area);
    Shape shape() const { return shape_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Shape shape_ = Shape::kNone;
};

} // namespace morvane
