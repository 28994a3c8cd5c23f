/*
 * Draws a row of status panes from a vector of StatusPane records and finds the pane under a
 * point. paneRect alone works out the geometry, and both painting and paneAt go through it, so a
 * click lands on the pane that is drawn there. setIndicators has to come first, since it replaces
 * every record; font, style and flags are then set through pane(), followed by widths and texts.
 * The methods that change records repaint, but a change made through pane() needs its own
 * update().
 */
#include "gui/app/statusBarEx_p.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace morvane {

namespace {

constexpr int kBorder = 1;
constexpr int kGap = 2;

// Centring wins over right when both bits are set. kCentred, masked to 0x25, gives AlignHCenter
// and AlignVCenter without wrapping.
int textAlignment(std::uint32_t flags) {
    int align = 0;
    if (flags & 0x1)
        align |= Qt::AlignHCenter;
    else if (flags & 0x2)
        align |= Qt::AlignRight;
    else
        align |= Qt::AlignLeft;
    align |= (flags & 0x4) ? Qt::AlignVCenter : Qt::AlignTop;
    if (!(flags & 0x20))
        align |= Qt::TextWordWrap;
    return align;
}

} // namespace

StatusBarEx::StatusBarEx(QWidget *parent) : QStatusBar(parent) {
    // The message line is a pane of ours; the size grip stays Qt's.
    connect(this, &QStatusBar::messageChanged, this, [this] { update(); });
}

StatusPane StatusBarEx::defaultPane() const {
    StatusPane p;
    const QPalette &pal = palette();
    const QColor face = pal.color(QPalette::Button);
    // Half of each channel of the face colour: a face of 240 gives disabled text of 120.
    p.textColour[0] = QColor(face.red() / 2, face.green() / 2, face.blue() / 2);
    p.textColour[1] = pal.color(QPalette::ButtonText);
    p.background[0] = face;
    p.background[1] = face;
    p.font = font();
    return p;
}

void StatusBarEx::setIndicators(int count) {
    // Clamped before the cast, since a negative count would turn into a huge size.
    panes_.assign(static_cast<std::size_t>(std::max(count, 0)), defaultPane());
    update();
}

void StatusBarEx::fitPaneWidth(int index, const QStringList &longest) {
    if (index < 0 || index >= paneCount())
        return;
    StatusPane &p = pane(index);
    // Measured in the font the pane has now, so a font set later needs another call.
    const QFontMetrics metrics(p.font);
    // Both borders and a little air on either side of the text.
    constexpr int kAir = 3;
    // Eight pixels go on top of the text: an advance of 50 asks for a width of 58.
    for (const QString &text : longest)
        p.width = std::max(p.width, metrics.horizontalAdvance(text) + 2 * (kBorder + kAir));
    update();
}

void StatusBarEx::setPaneText(int index, const QString &text) {
    if (index < 0 || index >= paneCount())
        return;
    StatusPane &p = pane(index);
    p.text[1] = text;
    // With its own text gone, a disabled pane falls back in shownText to the message or base text.
    p.text[0].clear();
    update();
}

QString StatusBarEx::shownText(int index) const {
    if (index < 0 || index >= paneCount())
        return {};
    const StatusPane &p = pane(index);
    const bool enabled = !(p.style & StatusPane::Disabled);
    if (!p.text[enabled ? 1 : 0].isEmpty())
        return p.text[enabled ? 1 : 0];
    // The stretching pane carries the frame's message line: a menu prompt while one is shown.
    if ((p.style & StatusPane::Stretch) && !currentMessage().isEmpty())
        return currentMessage();
    return p.baseText;
}

QRect StatusBarEx::paneRect(int index) const {
    if (index < 0 || index >= paneCount())
        return {};
    int fixed = 0;
    for (const StatusPane &p : panes_)
        if (!(p.style & StatusPane::Stretch))
            fixed += p.width + kGap;
    const QWidget *top = window();
    const bool maximised = top && top->isMaximized();
    const int right =
        width() - (maximised ? 1 : style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
    int x = 0;
    for (int i = 0; i < paneCount(); ++i) {
        const StatusPane &p = pane(i);
        int w = p.width;
        // With right at 600 and fixed panes of 50 and 60, fixed is 114 and the stretching pane
        // gets 600 - 114 - 2 = 484.
        if (p.style & StatusPane::Stretch)
            w = std::max(0, right - fixed - kGap);
        QRect r(x, kGap, w, height() - 2 * kGap);
        // QRect::right() is x + w - 1, so that pane at x 114 would end at 597 and is pulled out to
        // 600 when it is the last.
        if (i == paneCount() - 1 && r.right() < right)
            r.setRight(right);
        if (i == index)
            return r;
        x += w + kGap;
    }
    return {};
}

int StatusBarEx::paneAt(const QPoint &point) const {
    for (int i = 0; i < paneCount(); ++i)
        if (paneRect(i).contains(point))
            return i;
    return -1;
}

void StatusBarEx::drawTextPane(QPainter &painter, int index, const QRect &rect,
                               bool enabled) const {
    const QString text = shownText(index);
    if (text.isEmpty())
        return;
    const StatusPane &p = pane(index);
    painter.setFont(p.font);
    painter.setPen(p.textColour[enabled ? 1 : 0]);
    painter.drawText(rect, textAlignment(p.flags & 0xFFFFF), text);
}

// The base class's paintEvent is not called, so a message is seen only where shownText hands it to
// a stretching pane.
void StatusBarEx::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QPalette &pal = palette();
    painter.fillRect(rect(), pal.color(QPalette::Button));
    for (int i = 0; i < paneCount(); ++i) {
        const StatusPane &p = pane(i);
        QRect r = paneRect(i);
        if (!(p.style & StatusPane::NoBorders)) {
            const bool raised = (p.style & StatusPane::PopOut) != 0;
            const QColor topLeft = pal.color(raised ? QPalette::Light : QPalette::Dark);
            const QColor bottomRight = pal.color(raised ? QPalette::Dark : QPalette::Light);
            painter.setPen(topLeft);
            painter.drawLine(r.topLeft(), r.topRight());
            painter.drawLine(r.topLeft(), r.bottomLeft());
            painter.setPen(bottomRight);
            painter.drawLine(r.bottomLeft(), r.bottomRight());
            painter.drawLine(r.topRight(), r.bottomRight());
        }
        const bool enabled = !(p.style & StatusPane::Disabled);
        r.adjust(kBorder, kBorder, -kBorder, -kBorder);
        painter.fillRect(r, p.background[enabled ? 1 : 0]);
        // Keeps the clip, font and pen of one pane from reaching the next.
        painter.save();
        painter.setClipRect(r);
        if (p.flags & StatusPane::kTextPane)
            drawTextPane(painter, i, r, enabled);
        if (p.draw)
            p.draw(painter, i, r);
        painter.restore();
    }
}

void StatusBarEx::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        emit pressed(event->position().toPoint());
    QStatusBar::mousePressEvent(event);
}

} // namespace morvane
