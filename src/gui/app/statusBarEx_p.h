#pragma once

#include <QColor>
#include <QFont>
#include <QStatusBar>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace morvane {

// How one pane of the status bar looks: colours and texts for its disabled and enabled
// state (index 0 and 1), its font, and the text format in the low 20 bits of flags (Windows
// DrawText bits: 0x1 centred, 0x2 right, 0x4 vertically centred, 0x20 single line) with
// kTextPane marking a pane that draws text. An empty text shows the pane's base text instead.
struct StatusPane {
    static constexpr std::uint32_t kTextPane = 0x100000;
    static constexpr std::uint32_t kCentred = 0x100025;
    static constexpr std::uint32_t kLeft = 0x100024;

    enum Style : std::uint32_t {
        Sunken = 0,
        NoBorders = 0x0100,
        PopOut = 0x0200,
        Disabled = 0x0400,
        Stretch = 0x0800,
    };

    QColor textColour[2];
    QColor background[2];
    QString text[2];
    QFont font;
    std::uint32_t flags = kTextPane;
    std::uint32_t style = Sunken;
    int width = 0;
    // The text the pane shows when its own is empty (SetPaneText's text).
    QString baseText;
    // Drawn after the text, into the pane's inner rectangle.
    std::function<void(QPainter &, int pane, const QRect &inner)> draw;
};

// The main frame's status bar: every pane painted by the program from its record, and every
// mouse press passed on to the frame, which opens the pane's menu. Left to right: the active
// view's zoom, its rotation, the paper size or memory use, a drop-down arrow, and the prompt
// and hint line, which stretches.
class StatusBarEx : public QStatusBar {
    Q_OBJECT

public:
    explicit StatusBarEx(QWidget *parent = nullptr);

    // Makes count panes, each reset to the default look (the earlier settings are lost).
    void setIndicators(int count);
    int paneCount() const { return static_cast<int>(panes_.size()); }
    StatusPane &pane(int index) { return panes_.at(static_cast<std::size_t>(index)); }
    const StatusPane &pane(int index) const { return panes_.at(static_cast<std::size_t>(index)); }

    // Widens the pane, when needed, so that the widest of the texts fits inside its borders in
    // the pane's font; the given width stays the least.
    void fitPaneWidth(int index, const QStringList &longest);
    // The enabled text (the disabled one cleared); repaints.
    void setPaneText(int index, const QString &text);
    // The text shown in the pane now.
    QString shownText(int index) const;
    // The pane's rectangle in the bar; the last pane reaches to the size grip (to the edge
    // when the window is maximised).
    QRect paneRect(int index) const;
    // The pane under a point of the bar, -1 for none.
    int paneAt(const QPoint &point) const;

signals:
    // A left-button press on the bar, in the bar's coordinates.
    void pressed(const QPoint &point);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    StatusPane defaultPane() const;
    void drawTextPane(QPainter &painter, int index, const QRect &rect, bool enabled) const;

    std::vector<StatusPane> panes_;
};

} // namespace morvane
