/*
 * Lets the user edit a copy of a gradient: the positions, colours, opacity and colour sources of
 * its stops, and its name. The stop bar inserts and moves stops itself and goes through the dialog
 * for the rest; the dialog holds the selection, zoom and view start that bar, preview, fields and
 * menus share. Stop positions run from 0 to 0x10000, while the view start counts tenths of a
 * percent. selectStop() and showView() rewrite the controls with writing_ set, so that their
 * signals do not edit the gradient again, and end in refreshParts(), which repaints.
 */
#include "gui/materials/gradEditDlg.h"

#include "core/base/dib32.h"
#include "core/base/drawPrim.h"
#include "core/base/messageSink.h"
#include "core/materials/gradMapper.h"
#include "gui/dialogs/valueDlg.h"
#include "gui/materials/colSlotCopyDlg_p.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace morvane {

namespace {

constexpr int kMargin = GradStopBar::kOffset; // the bar is this much wider than the preview

// Stops of a colour source take the drawing colour; the opacity byte stays.
void bindStop(GradStop &s, std::uint32_t foreground, std::uint32_t background) {
    // Source 1 follows the foreground and 2 the background; a stop with another source keeps its
    // own colour. A stop 0x80123456 following a foreground 0xAABBCC becomes 0x80AABBCC.
    if (s.colorSource == 1 || s.colorSource == 2)
        s.color =
            (s.color & 0xFF000000u) | ((s.colorSource == 1 ? foreground : background) & 0xFFFFFFu);
}

} // namespace

// --- stop bar --------------------------------------------------------------------------------

GradStopBar::GradStopBar(GradEditDlg &dlg) : QWidget(&dlg), dlg_(dlg) {
    setFixedHeight(kBarHeight);
    setMinimumWidth(200);
}

std::int32_t GradStopBar::viewWidth() const {
    // At least 2, so that the divisions by zoomedWidth() never meet zero, however narrow the
    // widget is.
    return std::max(2, width() - 2 * kOffset);
}

std::int32_t GradStopBar::zoomedWidth() const {
    return dlg_.zoom() * viewWidth();
}

std::int32_t GradStopBar::scrollPixels() const {
    // How many pixels of the zoomed gradient lie left of the view. With a view 400 wide at zoom 4
    // the gradient is 1600 wide, and a view start of 250 (25%) hides 400 pixels. The product is
    // formed in 64 bits.
    return static_cast<std::int32_t>(std::int64_t{dlg_.viewStart()} * zoomedWidth() / 1000);
}

std::int32_t GradStopBar::positionAt(int x) const {
    // The pixel within the zoomed gradient as a 16.16 fraction of its width. With 1600 pixels of
    // which 400 are scrolled off, 200 pixels into the view gives (600 << 16) / 1600 = 24576, or
    // 37.5%. The result is not clamped: beyond the ends it is negative or above 0x10000, and
    // callers have to check.
    return static_cast<std::int32_t>((std::int64_t{scrollPixels() + x - kOffset} << 16) /
                                     zoomedWidth());
}

int GradStopBar::xOf(std::int32_t position, bool *visible) const {
    // Scaled by the width less one, so that position 0x10000 falls on the last pixel and not one
    // past it: 400 pixels put it at 399 and the middle at 199. The result may lie outside the
    // view, which only visible tells.
    const std::int64_t l = ((std::int64_t{zoomedWidth() - 1} * position) >> 16) - scrollPixels();
    if (visible)
        *visible = l >= 0 && l <= viewWidth() - 1;
    return kOffset + static_cast<int>(l);
}

std::int32_t GradStopBar::stopAt(int x) const {
    const GradObj &g = dlg_.entry().gradient();
    const std::int64_t t = positionAt(x);
    // The marker's width in position units, half of which counts on either side of the stop. When
    // the zoomed gradient is so wide that this comes to zero, the stop's own span is tested
    // instead. Where markers overlap, the lowest index wins.
    const std::int64_t tol = std::int64_t{kMarkerWidth} * 65536 / zoomedWidth();
    for (std::int32_t i = 0; i <= g.last(); ++i) {
        const std::int64_t p = g.stop(i).pos;
        if (tol < 1 ? (p <= t && t <= p + g.stop(i).span) : (p - tol / 2 <= t && t <= p + tol / 2))
            return i;
    }
    return -1;
}

void GradStopBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const GradObj &g = dlg_.entry().gradient();
    QFont small = font();
    small.setPixelSize(9);
    p.setFont(small);
    auto marker = [&](std::int32_t i) {
        const GradStop &s = g.stop(i);
        bool visible = false;
        const int x = xOf(s.pos, &visible), left = x - kMarkerWidth / 2;
        // A marker that would be cut off by the widget's edge is left out altogether.
        if (!visible || left < 0 || left + kMarkerWidth > width())
            return;
        const QColor colour((s.color >> 16) & 0xFF, (s.color >> 8) & 0xFF, s.color & 0xFF);
        p.setPen(QColor(0x33, 0x33, 0x33));
        p.setBrush(colour);
        p.drawRect(left, 7, kMarkerWidth - 1, kBarHeight - 8);
        p.setBrush(i == dlg_.selected() ? QColor(255, 0, 0) : QColor(0, 0, 0));
        const QPoint tri[] = {{left, 7}, {x, 1}, {left + kMarkerWidth - 1, 7}};
        p.drawPolygon(tri, 3);
        if (s.colorSource != 1 && s.colorSource != 2)
            return;
        // The letter of the colour it follows, black in a white halo so that it reads on any
        // stop colour.
        const QString letter = s.colorSource == 1 ? QStringLiteral("F") : QStringLiteral("B");
        const QRect box(left, 12, kMarkerWidth, kBarHeight - 13);
        p.setPen(Qt::white);
        for (const QPoint d : {QPoint(1, -1), QPoint(1, 0), QPoint(-1, -1), QPoint(-1, 1)})
            p.drawText(box.translated(d), Qt::AlignHCenter | Qt::AlignTop, letter);
        p.setPen(Qt::black);
        p.drawText(box, Qt::AlignHCenter | Qt::AlignTop, letter);
    };
    // The selected marker is painted after the others so that close neighbours do not cover it.
    for (std::int32_t i = 0; i <= g.last(); ++i)
        if (i != dlg_.selected())
            marker(i);
    if (dlg_.selected() >= 0 && dlg_.selected() <= g.last())
        marker(dlg_.selected());
}

void GradStopBar::mousePressEvent(QMouseEvent *event) {
    const int x = static_cast<int>(event->position().x());
    GradObj &g = dlg_.entry().gradient();
    std::int32_t hit = stopAt(x);
    if (event->button() == Qt::RightButton) {
        if (hit < 0)
            return;
        // Selected before the menu opens, because both the enabling of its items and the commands
        // themselves work on the dialog's selection.
        dlg_.selectStop(hit);
        dlg_.stopMenu()->exec(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (hit < 0) {
        const std::int32_t t = positionAt(x);
        // The margins beside the gradient give positions outside 0..0x10000, where no stop may be
        // inserted.
        if (t < 0 || t > 0x10000)
            return;
        hit = g.insertStop(t);
        if (hit >= 0 && hit <= g.last())
            dlg_.selectStop(hit);
        // A press that inserts a stop does not start a drag; moving the new stop takes another
        // press.
        return;
    }
    dlg_.selectStop(hit);
    // The first and last stops can be selected but stay at their places.
    if (hit <= 0 || hit >= g.last())
        return;
    // An inner stop drags between its neighbours, within what the view shows.
    const std::int32_t pos = g.stop(hit).pos;
    const std::int64_t s = scrollPixels(), zw = zoomedWidth();
    // Neighbours are kept 256 units apart, 1/256 of the gradient. A stop that is already closer
    // keeps its present position as the limit: with the left neighbour at 1000 and the stop at
    // 1100, lo_ is 1100 and not 1256, so the drag does not push it away at once.
    lo_ = std::min(g.stop(hit - 1).pos + 256, pos);
    hi_ = std::max(pos, g.stop(hit + 1).pos - 256);
    // The edges of the view as positions: 400 pixels scrolled off, a view of 400 and a zoomed
    // width of 1600 allow 16384 to 32768.
    lo_ = std::max<std::int32_t>(lo_, static_cast<std::int32_t>(s * 65536 / zw));
    hi_ = std::min<std::int32_t>(hi_, static_cast<std::int32_t>(((s + viewWidth()) << 16) / zw));
    pixelLo_ = std::max(kOffset + dlg_.zoom() / 2, xOf(lo_));
    pixelHi_ = std::min(xOf(hi_), kOffset + viewWidth());
    // The drag is measured from the marker's own pixel and the point of the press, so a marker
    // grabbed off its centre does not jump under the mouse.
    startPixel_ = xOf(pos);
    startX_ = lastX_ = x;
    dragged_ = hit;
}

void GradStopBar::mouseMoveEvent(QMouseEvent *event) {
    const int x = static_cast<int>(event->position().x());
    // Vertical movement alone changes nothing here; how far the mouse left the bar is looked at on
    // release.
    if (dragged_ < 0 || x == lastX_)
        return;
    lastX_ = x;
    GradObj &g = dlg_.entry().gradient();
    GradStop &s = g.stop(dragged_), &left = g.stop(dragged_ - 1);
    // The upper bound is raised to the lower one where they cross, since std::clamp requires an
    // ordered range.
    const int pixel =
        std::clamp(startPixel_ + (x - startX_), pixelLo_, std::max(pixelLo_, pixelHi_));
    // Limited a second time as a position, because a pixel can stand for many units and the
    // rounding may overstep lo_ or hi_.
    const std::int32_t t = std::clamp(positionAt(pixel), lo_, std::max(lo_, hi_));
    // The left neighbour is passed along because the boundary between the two stops is what moves.
    // selectStop() then shows the new position in the fields and repaints.
    if (t != s.pos && GradStop::moveBoundary(s, left, t))
        dlg_.selectStop(dragged_);
}

void GradStopBar::mouseReleaseEvent(QMouseEvent *event) {
    const std::int32_t dragged = dragged_;
    // Cleared before the command runs, so that no later mouse move works on an index that the
    // deletion has made stale.
    dragged_ = -1;
    const int y = static_cast<int>(event->position().y());
    // Letting go above or below the bar throws the stop away. kDelete takes the selected stop,
    // which the press made the same as the dragged one.
    if (dragged >= 0 && (y < 0 || y > height()))
        dlg_.runCommand(GradEditDlg::kDelete);
}

// --- preview ---------------------------------------------------------------------------------

GradPreview::GradPreview(GradEditDlg &dlg) : QWidget(&dlg), dlg_(dlg) {
    setMinimumSize(200, 50);
}

void GradPreview::paintEvent(QPaintEvent *) {
    Dib32 image;
    if (!image.create(std::max(1, width()), std::max(1, height()), true))
        return;
    Box all{0, 0, image.width, image.height};
    // The checker is drawn first to show through where stops are not opaque; it is also all that
    // appears when the mapper cannot be set up.
    fillChecker(image, all, {8, 8});
    GradMapper mapper;
    const GradSettings plain{};
    // The zoomed gradient, scrolled: the stop bar's coordinates over the preview's width.
    const std::int64_t zw = std::int64_t{dlg_.zoom()} * image.width;
    const std::int64_t s = std::int64_t{dlg_.viewStart()} * zw / 1000;
    // The line covers the whole zoomed gradient and starts left of the image by the scrolled
    // amount. With a width of 400, zoom 4 and view start 250 it runs from -400 to 1200, so the
    // image shows 25% to 50%. The ends are 16.16 pixels.
    if (mapper.init(&dlg_.entry(), &plain) &&
        mapper.setLine({static_cast<std::int32_t>(-s << 16), 0},
                       {static_cast<std::int32_t>((zw - s) << 16), 0})) {
        Box box{0, 0, image.width, image.height};
        mapper.render(image, box);
    }
    // QImage uses the pixels in place without copying them, so image has to live until the drawing
    // is done.
    const QImage shown(image.getBits(), image.width, image.height, image.width * 4,
                       QImage::Format_RGB32);
    QPainter(this).drawImage(0, 0, shown);
}

// --- the dialog ------------------------------------------------------------------------------

GradEditDlg::GradEditDlg(QWidget *parent, const GradEntry &entry, std::uint32_t foreground,
                         std::uint32_t background)
    : QDialog(parent), foreground_(foreground), background_(background) {
    setWindowTitle(QStringLiteral("グラデーションエディタ"));
    setObjectName(QStringLiteral("GradEditDlg"));
    // The caller's entry is never edited, only this copy. When copying fails the dialog opens with
    // a black to white gradient instead.
    if (!entry_.assign(entry)) {
        entry_.gradient().setTwoColors(0x000000, 0xFFFFFF, false);
        entry_.setName("グラデーション");
    }
    auto *bar = new QMenuBar(this);
    stopMenu_ = bar->addMenu(QStringLiteral("選択色(&C)"));
    QMenu *ops = bar->addMenu(QStringLiteral("操作(&S)"));
    const struct {
        QMenu *menu;
        int id;
        const char *text;
    } items[] = {
        {stopMenu_, kSelectRight, "右を選択(&R)"},
        {stopMenu_, kSelectLeft, "左を選択(&L)"},
        {stopMenu_, kCopyRight, "右にコピー(&S)"},
        {stopMenu_, kCopyLeft, "左にコピー(&M)"},
        {stopMenu_, kCopy, "コピー(&C)..."},
        {stopMenu_, kDivide, "右区間を均等分割(&V)..."},
        {stopMenu_, kDelete, "削除(&D)"},
        {ops, kMirror, "全体を左右反転(&R)"},
        {ops, kDeleteMiddle, "中間をすべて削除(&D)"},
    };
    for (const auto &item : items) {
        QAction *action = item.menu->addAction(QString::fromUtf8(item.text));
        // The action carries its command id so that the handler below can ask commandEnabled()
        // about it each time a menu opens, including when the stop bar pops up stopMenu_.
        action->setData(item.id);
        connect(action, &QAction::triggered, this, [this, id = item.id] { runCommand(id); });
    }
    for (QMenu *menu : {stopMenu_, ops})
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            for (QAction *action : menu->actions())
                action->setEnabled(commandEnabled(action->data().toInt()));
        });

    range_ = new QLabel(this);
    range_->setObjectName(QStringLiteral("range"));
    zoomChoice_ = new QComboBox(this);
    zoomChoice_->setObjectName(QStringLiteral("zoom"));
    for (const int z : {1, 2, 4, 8})
        zoomChoice_->addItem(QStringLiteral("x%1").arg(z), z);
    scroll_ = new QScrollBar(Qt::Horizontal, this);
    scroll_->setObjectName(QStringLiteral("viewScroll"));
    scroll_->setSingleStep(kLineStep);
    scroll_->setEnabled(false);
    bar_ = new GradStopBar(*this);
    preview_ = new GradPreview(*this);
    position_ = new QDoubleSpinBox(this);
    position_->setRange(0.0, 100.0);
    position_->setDecimals(1);
    position_->setSingleStep(1.0);
    opacity_ = new QSpinBox(this);
    opacity_->setRange(0, 100);
    opacity_->setSingleStep(10);
    source_ = new QComboBox(this);
    // The order matches colorSource: 0 its own colour, 1 the foreground, 2 the background. The
    // index is passed to setStopSource() unchanged.
    source_->addItems(
        {QStringLiteral("指定色"), QStringLiteral("前景色"), QStringLiteral("背景色")});
    swatch_ = new QPushButton(this);
    swatch_->setObjectName(QStringLiteral("swatch"));
    swatch_->setFixedSize(40, 20);
    name_ = new QLineEdit(QString::fromStdString(entry_.gradient().name()), this);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("位置%(&P)"), position_);
    fields->addRow(QStringLiteral("不透明度(&A)"), opacity_);
    auto *colourRow = new QHBoxLayout;
    colourRow->addWidget(source_);
    colourRow->addWidget(swatch_);
    fields->addRow(QStringLiteral("色"), colourRow);
    fields->addRow(QStringLiteral("名前(&N)"), name_);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("作成"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(bar);
    auto *viewRow = new QHBoxLayout;
    viewRow->addWidget(range_, 1);
    auto *zoomLabel = new QLabel(QStringLiteral("倍率(&Z)"), this);
    zoomLabel->setBuddy(zoomChoice_);
    viewRow->addWidget(zoomLabel);
    viewRow->addWidget(zoomChoice_);
    layout->addLayout(viewRow);
    auto *previewRow = new QHBoxLayout;
    previewRow->setContentsMargins(kMargin, 0, kMargin, 0);
    previewRow->addWidget(preview_);
    layout->addLayout(previewRow);
    layout->addWidget(bar_);
    auto *scrollRow = new QHBoxLayout;
    scrollRow->setContentsMargins(kMargin, 0, kMargin, 0);
    scrollRow->addWidget(scroll_);
    layout->addLayout(scrollRow);
    layout->addLayout(fields);
    layout->addWidget(buttons);

    connect(position_, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        // The field holds percent with one decimal, and setStopPosition() takes tenths. Rounding
        // is needed because a product such as 33.3 * 10 may come out just below the whole number.
        if (!writing_)
            setStopPosition(static_cast<std::int32_t>(std::lround(v * 10)));
    });
    connect(opacity_, &QSpinBox::valueChanged, this, [this](int v) {
        if (!writing_)
            setStopOpacityPercent(v);
    });
    connect(source_, &QComboBox::currentIndexChanged, this, [this](int v) {
        if (!writing_)
            setStopSource(v);
    });
    connect(swatch_, &QPushButton::clicked, this, &GradEditDlg::chooseColor);
    // This handler needs no writing_ test: when showView() sets the item of the current zoom,
    // setZoom() finds nothing changed and returns.
    connect(zoomChoice_, &QComboBox::currentIndexChanged, this,
            [this](int i) { setZoom(zoomChoice_->itemData(i).toInt()); });
    // Dragging the thumb moves the view in whole steps.
    connect(scroll_, &QScrollBar::actionTriggered, this, [this](int action) {
        // Qt sends this action before the slider's position becomes its value, so the rounded
        // position is the one valueChanged reports.
        if (action == QAbstractSlider::SliderMove)
            scroll_->setSliderPosition(scroll_->sliderPosition() / kLineStep * kLineStep);
    });
    connect(scroll_, &QScrollBar::valueChanged, this, [this](int v) {
        if (!writing_)
            setViewStart(v);
    });
    // These calls come last because they write to the widgets created above, and refreshParts()
    // needs the bar, the preview and the swatch.
    showView();
    followColors(foreground_, background_);
    selectStop(0);
}

// Makes a stop the current one and loads its values into the fields. An index out of range is
// clamped, which lets callers pass the old index after stops have been removed. Also called for
// the stop already selected, to show its changed values.
void GradEditDlg::selectStop(std::int32_t i) {
    const GradObj &g = entry_.gradient();
    if (g.last() < 0)
        return;
    selected_ = std::clamp(i, 0, g.last());
    const GradStop &s = g.stop(selected_);
    // The fields show rounded values, and without the flag just selecting a stop would write them
    // back: one at 21845 shows as 33.3%, which would move it to 21823.
    writing_ = true;
    position_->setValue(static_cast<double>((std::int64_t{s.pos} * 1000) >> 16) / 10.0);
    position_->setEnabled(selected_ > 0 && selected_ < g.last());
    // Opacity byte to the nearest percent: 128 gives (12800 + 127) / 255 = 50, and
    // setStopOpacityPercent(50) gives 128 again.
    opacity_->setValue(static_cast<int>((s.opacity() * 100 + 127) / 255));
    source_->setCurrentIndex(std::clamp<int>(s.colorSource, 0, 2));
    writing_ = false;
    refreshParts();
}

void GradEditDlg::refreshParts() {
    const GradObj &g = entry_.gradient();
    if (selected_ >= 0 && selected_ <= g.last()) {
        const std::uint32_t c = g.stop(selected_).color;
        // The opacity byte is masked off and the rest padded to six digits, as the style sheet
        // needs: 0x800012FF becomes #0012ff.
        swatch_->setStyleSheet(
            QStringLiteral("background-color: #%1").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0')));
    }
    bar_->update();
    preview_->update();
}

// Moves an inner stop to a position in tenths of a percent, keeping the same distance of 256 from
// its neighbours as dragging does. Returns false for the first and last stops, which do not move.
bool GradEditDlg::setStopPosition(std::int32_t tenths) {
    GradObj &g = entry_.gradient();
    if (selected_ <= 0 || selected_ >= g.last())
        return false;
    GradStop &s = g.stop(selected_), &left = g.stop(selected_ - 1);
    const GradStop &right = g.stop(selected_ + 1);
    const std::int32_t h = static_cast<std::int32_t>((std::int64_t{tenths} * 65536) / 1000);
    // Since s.pos takes part in both limits, lo can never exceed hi, even when the stops lie
    // closer than 256.
    const std::int32_t lo = std::min(left.pos + 256, s.pos);
    const std::int32_t hi = std::max(s.pos, right.pos - 256);
    const std::int32_t t = std::clamp(h, lo, hi);
    if (t != s.pos)
        GradStop::moveBoundary(s, left, t);
    // The field is corrected only when a limit changed the request. Asking for 50.0% (32768) with
    // the right neighbour at 32900 stops at 32644, and the field then reads 49.8.
    if (t != h) {
        writing_ = true;
        position_->setValue(static_cast<double>((std::int64_t{t} * 1000) >> 16) / 10.0);
        writing_ = false;
    }
    refreshParts();
    return true;
}

void GradEditDlg::setStopOpacityPercent(std::int32_t percent) {
    GradObj &g = entry_.gradient();
    if (selected_ < 0 || selected_ > g.last())
        return;
    GradStop &s = g.stop(selected_);
    const std::uint32_t byte =
        static_cast<std::uint32_t>((std::clamp(percent, 0, 100) * 255 + 50) / 100);
    // An unchanged value leaves the stop alone, so that kOpacity is set only by a real change.
    if (byte != s.opacity()) {
        s.color = (s.color & 0xFFFFFFu) | (byte << 24);
        s.flags |= GradStop::kOpacity;
    }
    // Neither the markers nor the swatch show opacity, so the preview is the only part to repaint.
    preview_->update();
}

void GradEditDlg::setStopSource(std::int32_t source) {
    GradObj &g = entry_.gradient();
    if (selected_ < 0 || selected_ > g.last())
        return;
    GradStop &s = g.stop(selected_);
    s.colorSource = static_cast<std::uint8_t>(std::clamp(source, 0, 2));
    // Going back to source 0 leaves the colour the stop last had, which can then be edited.
    bindStop(s, foreground_, background_);
    refreshParts();
}

void GradEditDlg::followColors(std::uint32_t foreground, std::uint32_t background) {
    // Kept in the dialog as well, because setStopSource() needs them when a stop starts to follow
    // one of these colours later.
    foreground_ = foreground;
    background_ = background;
    GradObj &g = entry_.gradient();
    for (std::int32_t i = 0; i <= g.last(); ++i)
        bindStop(g.stop(i), foreground_, background_);
    refreshParts();
}

// Replaces the colour and keeps the opacity byte. The stop's source is not looked at here;
// chooseColor() is where stops that follow a drawing colour are refused.
void GradEditDlg::setStopColor(std::uint32_t rgb) {
    GradObj &g = entry_.gradient();
    if (selected_ < 0 || selected_ > g.last())
        return;
    GradStop &s = g.stop(selected_);
    s.color = (s.color & 0xFF000000u) | (rgb & 0xFFFFFFu);
    refreshParts();
}

void GradEditDlg::chooseColor() {
    const GradObj &g = entry_.gradient();
    if (selected_ < 0 || selected_ > g.last())
        return;
    const GradStop &s = g.stop(selected_);
    if (s.colorSource != 0) {
        QApplication::beep();
        return;
    }
    // The colour dialog returns an invalid colour when cancelled, and the stop then stays as it
    // is.
    const QColor chosen = QColorDialog::getColor(QColor::fromRgb(s.color & 0xFFFFFF), this);
    if (chosen.isValid())
        setStopColor(chosen.rgb() & 0xFFFFFF);
}

// Carries out a menu command on the selected stop and tells whether it could. The conditions are
// tested here too, since the stop bar calls this without going through the menus. For kCopy and
// kDivide true only means that the question was put, even if the user cancelled.
bool GradEditDlg::runCommand(int id) {
    GradObj &g = entry_.gradient();
    const std::int32_t n = g.last() + 1;
    switch (id) {
    case kSelectRight:
    case kSelectLeft: {
        const std::int32_t next = selected_ + (id == kSelectRight ? 1 : -1);
        if (next < 0 || next >= n)
            return false;
        selectStop(next);
        return true;
    }
    case kCopyRight:
    case kCopyLeft: {
        const std::int32_t to = selected_ + (id == kCopyRight ? 1 : -1);
        if (to < 0 || to >= n)
            return false;
        const GradStop &s = g.stop(selected_);
        // Colour and opacity go to the neighbour, but not the source. The selection stays on the
        // stop copied from.
        g.stop(to).color = (s.color & 0xFFFFFFu) | (s.opacity() << 24);
        refreshParts();
        return true;
    }
    case kDelete:
        // The end stops cannot be deleted, so there is always a left neighbour to take the
        // selection.
        if (selected_ < 1 || selected_ > n - 2 || !g.removeStop(selected_))
            return false;
        selectStop(selected_ - 1);
        return true;
    case kMirror:
        if (!entry_.mirror())
            return false;
        // The index is kept rather than the stop, so the fields have to be loaded again from what
        // now lies there.
        selectStop(selected_);
        return true;
    case kDeleteMiddle:
        if (n <= 2 || !g.deleteMiddle())
            return false;
        // The old index may now lie past the end, and selectStop() brings it back to the last
        // stop.
        selectStop(selected_);
        return true;
    case kCopy:
        if (n < 2)
            return false;
        askCopy();
        return true;
    case kDivide:
        askDivide();
        return true;
    default:
        return false;
    }
}

// Decides which menu items are enabled; its conditions have to agree with the tests in
// runCommand(). Dividing needs a right neighbour, because it works on the interval that starts at
// the selected stop.
bool GradEditDlg::commandEnabled(int id) const {
    const GradObj &g = entry_.gradient();
    const std::int32_t n = g.last() + 1;
    const bool right = selected_ + 1 < n, left = selected_ >= 1;
    switch (id) {
    case kSelectRight:
    case kCopyRight:
    case kDivide:
        return right;
    case kSelectLeft:
    case kCopyLeft:
        return left;
    case kCopy:
        return n >= 2;
    case kDelete:
        return selected_ >= 1 && selected_ <= n - 2;
    case kDeleteMiddle:
        return n > 2;
    default:
        return true;
    }
}

bool GradEditDlg::copySelected(std::int32_t destination, bool color, bool opacity) {
    GradObj &g = entry_.gradient();
    const std::int32_t n = g.last() + 1, k = selected_;
    // The full range serves kAll; the other destinations narrow it to one side. With stop 2 of
    // five selected, right means 3 to 4 and left means 0 to 1.
    std::int32_t first = 0, last = n - 1;
    bool possible = n >= 2;
    if (destination == ColSlotCopyDlg::kRight) {
        first = k + 1;
        possible = k < n - 1;
    } else if (destination == ColSlotCopyDlg::kLeft) {
        last = k - 1;
        possible = k >= 1;
    }
    // Colour sets bits 1 and 4 together and opacity sets bit 2, so both give 7. Neither leaves
    // nothing to copy and is refused with a beep.
    const std::uint32_t what = (color ? 1u | 4u : 0u) | (opacity ? 2u : 0u);
    if (!possible || what == 0 || k < 0 || k >= n) {
        QApplication::beep();
        return false;
    }
    if (g.copyStopAttributes(first, last, k, what) < 1)
        return false;
    refreshParts();
    return true;
}

void GradEditDlg::askCopy() {
    const std::int32_t n = entry_.gradient().last() + 1;
    // In Destination order, under the same conditions that copySelected() tests.
    ColSlotCopyDlg dlg(this, {selected_ < n - 1, selected_ >= 1, n >= 2});
    if (dlg.exec() == QDialog::Accepted)
        copySelected(dlg.destination(), dlg.copyColor(), dlg.copyOpacity());
}

bool GradEditDlg::divideSelected(std::int32_t n) {
    // A negative result is a failure and zero means that the parts would be too small; each has
    // its own warning. Otherwise the fields are loaded again for the same index.
    const std::int32_t result = entry_.gradient().divideInterval(selected_, n);
    if (result < 0) {
        threadSink().warning("分割に失敗しました...\n");
        return false;
    }
    if (result == 0) {
        threadSink().warning("分割数が細かすぎます！\n");
        return false;
    }
    selectStop(selected_);
    return true;
}

void GradEditDlg::askDivide() {
    const GradObj &g = entry_.gradient();
    if (selected_ < 0 || selected_ > g.last()) {
        QApplication::beep();
        return;
    }
    // Each part has to be at least 256 units wide, and 20 parts are the most offered. A span of
    // 1000 allows 3 parts, one of 8192 would allow 32 and is held to 20, and one below 512 cannot
    // be divided.
    const std::int32_t most = std::min(20, g.stop(selected_).span / 256);
    if (most < 2) {
        threadSink().warning("これ以上区間を分割できません！");
        return;
    }
    ValueDlg dlg(this, 2, 2, most, 0);
    dlg.caption = "区間の等分割 (2～" + std::to_string(most) + ")";
    dlg.label = "分割数(&D)";
    if (dlg.exec() == QDialog::Accepted)
        divideSelected(dlg.result);
}

void GradEditDlg::setZoom(std::int32_t zoom) {
    zoom = std::clamp(zoom, 1, 16);
    if (zoom == zoom_)
        return;
    zoom_ = zoom;
    // Zooming out widens the span, and a view near the end would then reach past 100%: with a span
    // of 500 a start of 600 goes back to 500. Otherwise the left edge of the view stays in place.
    viewStart_ = std::clamp(viewStart_, 0, 1000 - viewSpan());
    showView();
}

void GradEditDlg::setViewStart(std::int32_t tenths) {
    const std::int32_t start = std::clamp(tenths, 0, 1000 - viewSpan());
    // An unchanged start ends here, so that the scroll bar and showView() do not keep calling each
    // other.
    if (start == viewStart_)
        return;
    viewStart_ = start;
    showView();
}

QString GradEditDlg::rangeText() const {
    // Tenths are shown as percent: a start of 250 with a span of 250 reads 25.0% to 50.0%.
    return QStringLiteral("表示範囲： %1% ～ %2%")
        .arg(viewStart_ / 10.0, 4, 'f', 1)
        .arg((viewStart_ + viewSpan()) / 10.0, 4, 'f', 1);
}

// Brings the zoom choice, scroll bar and range text in line with zoom_ and viewStart_, which must
// already be clamped. The scroll range is set before the value, because Qt limits a value to the
// range in force; writing_ keeps the value changes this causes from reaching setViewStart().
void GradEditDlg::showView() {
    writing_ = true;
    const int item = zoomChoice_->findData(zoom_);
    // setZoom() accepts values up to 16 that the list does not offer; the choice then stays as it
    // was.
    if (item >= 0)
        zoomChoice_->setCurrentIndex(item);
    // The bar's range is the whole gradient; the thumb is the view.
    scroll_->setRange(0, 1000 - viewSpan());
    scroll_->setPageStep(viewSpan());
    scroll_->setValue(viewStart_);
    scroll_->setEnabled(zoom_ > 1);
    writing_ = false;
    range_->setText(rangeText());
    refreshParts();
}

void GradEditDlg::accept() {
    // The name is the one field not applied while typing; it enters the entry only when the dialog
    // is accepted.
    entry_.setName(name_->text().toStdString().c_str());
    QDialog::accept();
}

} // namespace morvane
