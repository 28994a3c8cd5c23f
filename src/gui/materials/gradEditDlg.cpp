#include "gui/materials/gradEditDlg.h"

#include "core/base/dib32.h"
#include "core/base/drawPrim.h"
#include "core/materials/gradMapper.h"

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
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace morvane {

namespace {

GradEditDlg *gOpenEditor = nullptr;
constexpr int kMargin = 6; // the bar is this much wider than the preview on each side

// Stops of a colour source take the drawing colour; the opacity byte stays.
void bindStop(GradStop &s, std::uint32_t foreground, std::uint32_t background) {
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

std::int32_t GradStopBar::positionAt(int x) const {
    const int w = std::max(2, width() - 2 * kMargin);
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>((std::int64_t{x - kMargin} << 16) / (w - 1), 0, 0x10000));
}

int GradStopBar::xOf(std::int32_t position) const {
    const int w = std::max(2, width() - 2 * kMargin);
    return kMargin + static_cast<int>((std::int64_t{w - 1} * position) >> 16);
}

std::int32_t GradStopBar::stopAt(int x) const {
    const GradObj &g = dlg_.entry().gradient();
    for (std::int32_t i = 0; i <= g.last(); ++i)
        if (std::abs(xOf(g.stop(i).pos) - x) <= kMarkerWidth / 2)
            return i;
    return -1;
}

void GradStopBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const GradObj &g = dlg_.entry().gradient();
    auto marker = [&](std::int32_t i) {
        const GradStop &s = g.stop(i);
        const int x = xOf(s.pos), left = x - kMarkerWidth / 2;
        const QColor colour((s.color >> 16) & 0xFF, (s.color >> 8) & 0xFF, s.color & 0xFF);
        p.setPen(QColor(0x33, 0x33, 0x33));
        p.setBrush(colour);
        p.drawRect(left, 7, kMarkerWidth - 1, kBarHeight - 8);
        p.setBrush(i == dlg_.selected() ? QColor(255, 0, 0) : QColor(0, 0, 0));
        const QPoint tri[] = {{left, 7}, {x, 1}, {left + kMarkerWidth - 1, 7}};
        p.drawPolygon(tri, 3);
        if (s.colorSource == 1 || s.colorSource == 2) {
            p.setPen(s.colorSource == 1 ? Qt::black : Qt::black);
            p.drawText(QRect(left, 9, kMarkerWidth, 14), Qt::AlignCenter,
                       s.colorSource == 1 ? QStringLiteral("F") : QStringLiteral("B"));
        }
    };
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
    if (event->button() == Qt::LeftButton && hit < 0) {
        hit = g.insertStop(positionAt(x));
        if (hit >= 0 && hit <= g.last())
            dlg_.selectStop(hit);
        return;
    }
    if (hit < 0)
        return;
    dlg_.selectStop(hit);
    if (event->button() == Qt::LeftButton && hit > 0 && hit < g.last())
        dragged_ = hit;
}

void GradStopBar::mouseMoveEvent(QMouseEvent *event) {
    if (dragged_ < 0)
        return;
    GradObj &g = dlg_.entry().gradient();
    GradStop &s = g.stop(dragged_), &left = g.stop(dragged_ - 1);
    const GradStop &right = g.stop(dragged_ + 1);
    const std::int32_t lo = std::min(left.pos + 256, s.pos);
    const std::int32_t hi = std::max(s.pos, right.pos - 256);
    const std::int32_t t = std::clamp(positionAt(static_cast<int>(event->position().x())), lo, hi);
    if (t != s.pos && GradStop::moveBoundary(s, left, t))
        dlg_.selectStop(dragged_);
}

void GradStopBar::mouseReleaseEvent(QMouseEvent *event) {
    const std::int32_t dragged = dragged_;
    dragged_ = -1;
    const int y = static_cast<int>(event->position().y());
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
    fillChecker(image, all, {8, 8});
    GradMapper mapper;
    const GradSettings plain{};
    if (mapper.init(&dlg_.entry(), &plain) && mapper.setLine({0, 0}, {image.width << 16, 0})) {
        Box box{0, 0, image.width, image.height};
        mapper.render(image, box);
    }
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
    if (!entry_.assign(entry)) {
        entry_.gradient().setTwoColors(0x000000, 0xFFFFFF, false);
        entry_.setName("グラデーション");
    }
    auto *bar = new QMenuBar(this);
    QMenu *stops = bar->addMenu(QStringLiteral("選択色(&C)"));
    QMenu *ops = bar->addMenu(QStringLiteral("操作(&S)"));
    const struct {
        QMenu *menu;
        int id;
        const char *text;
    } items[] = {
        {stops, kSelectRight, "右を選択(&R)"},
        {stops, kSelectLeft, "左を選択(&L)"},
        {stops, kCopyRight, "右にコピー(&S)"},
        {stops, kCopyLeft, "左にコピー(&M)"},
        {stops, kDelete, "削除(&D)"},
        {ops, kMirror, "全体を左右反転(&R)"},
        {ops, kDeleteMiddle, "中間をすべて削除(&D)"},
    };
    for (const auto &item : items)
        connect(item.menu->addAction(QString::fromUtf8(item.text)), &QAction::triggered, this,
                [this, id = item.id] { runCommand(id); });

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
    auto *previewRow = new QHBoxLayout;
    previewRow->setContentsMargins(kMargin, 0, kMargin, 0);
    previewRow->addWidget(preview_);
    layout->addLayout(previewRow);
    layout->addWidget(bar_);
    layout->addLayout(fields);
    layout->addWidget(buttons);

    connect(position_, &QDoubleSpinBox::valueChanged, this, [this](double v) {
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
    gOpenEditor = this;
    selectStop(0);
}

GradEditDlg::~GradEditDlg() {
    if (gOpenEditor == this)
        gOpenEditor = nullptr;
}

GradEditDlg *GradEditDlg::openEditor() {
    return gOpenEditor;
}

void GradEditDlg::selectStop(std::int32_t i) {
    const GradObj &g = entry_.gradient();
    if (g.last() < 0)
        return;
    selected_ = std::clamp(i, 0, g.last());
    const GradStop &s = g.stop(selected_);
    writing_ = true;
    position_->setValue(static_cast<double>((std::int64_t{s.pos} * 1000) >> 16) / 10.0);
    position_->setEnabled(selected_ > 0 && selected_ < g.last());
    opacity_->setValue(static_cast<int>((s.opacity() * 100 + 127) / 255));
    source_->setCurrentIndex(std::clamp<int>(s.colorSource, 0, 2));
    writing_ = false;
    refreshParts();
}

void GradEditDlg::refreshParts() {
    const GradObj &g = entry_.gradient();
    if (selected_ >= 0 && selected_ <= g.last()) {
        const std::uint32_t c = g.stop(selected_).color;
        swatch_->setStyleSheet(
            QStringLiteral("background-color: #%1").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0')));
    }
    bar_->update();
    preview_->update();
}

bool GradEditDlg::setStopPosition(std::int32_t tenths) {
    GradObj &g = entry_.gradient();
    if (selected_ <= 0 || selected_ >= g.last())
        return false;
    GradStop &s = g.stop(selected_), &left = g.stop(selected_ - 1);
    const GradStop &right = g.stop(selected_ + 1);
    const std::int32_t h = static_cast<std::int32_t>((std::int64_t{tenths} * 65536) / 1000);
    const std::int32_t lo = std::min(left.pos + 256, s.pos);
    const std::int32_t hi = std::max(s.pos, right.pos - 256);
    const std::int32_t t = std::clamp(h, lo, hi);
    if (t != s.pos)
        GradStop::moveBoundary(s, left, t);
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
    if (byte != s.opacity()) {
        s.color = (s.color & 0xFFFFFFu) | (byte << 24);
        s.flags |= GradStop::kOpacity;
    }
    preview_->update();
}

void GradEditDlg::setStopSource(std::int32_t source) {
    GradObj &g = entry_.gradient();
    if (selected_ < 0 || selected_ > g.last())
        return;
    GradStop &s = g.stop(selected_);
    s.colorSource = static_cast<std::uint8_t>(std::clamp(source, 0, 2));
    bindStop(s, foreground_, background_);
    refreshParts();
}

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
    const QColor chosen = QColorDialog::getColor(QColor::fromRgb(s.color & 0xFFFFFF), this);
    if (chosen.isValid())
        setStopColor(chosen.rgb() & 0xFFFFFF);
}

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
        g.stop(to).color = (s.color & 0xFFFFFFu) | (s.opacity() << 24);
        refreshParts();
        return true;
    }
    case kDelete:
        if (selected_ < 1 || selected_ > n - 2 || !g.removeStop(selected_))
            return false;
        selectStop(selected_ - 1);
        return true;
    case kMirror:
        if (!entry_.mirror())
            return false;
        selectStop(selected_);
        return true;
    case kDeleteMiddle:
        if (n <= 2 || !g.deleteMiddle())
            return false;
        selectStop(selected_);
        return true;
    default:
        return false;
    }
}

void GradEditDlg::accept() {
    entry_.setName(name_->text().toStdString().c_str());
    QDialog::accept();
}

} // namespace morvane
