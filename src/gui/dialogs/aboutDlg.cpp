/*
 * Builds a box with the program's version and a short system report on tablet and memory. The
 * constructor first turns its arguments and a memory query into four strings kept in public
 * members, partly through two static functions that need no dialog, and then lays out labels
 * holding copies of those strings. Changing a member later therefore leaves the labels as they
 * are.
 */
#include "gui/dialogs/aboutDlg.h"

#include "gui/dialogs/dialogButtons.h"
#include "platform/memoryStatus.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace morvane {

namespace {

// A shift count, not a size: shifting right by 20 divides by 1048576, so 17179869184 bytes become
// 16384 MB.
constexpr int kMiB = 20;

// The program's logo: a brush stroke on a round paper, drawn rather than stored.
QImage drawLogo() {
    QImage image(39, 39, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3c, 0x8a, 0xd2));
    // With 1.5 pixels left free on each side (1.5 + 36 + 1.5 = 39), the antialiased edge stays
    // inside the image.
    p.drawEllipse(QRectF(1.5, 1.5, 36, 36));
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11, 28), QPointF(28, 11));
    return image;
}

} // namespace

QString AboutDlg::tabletText(const AboutTabletInfo &info) {
    if (!info.loaded)
        return QStringLiteral("Tablet: disable.");
    // The arg calls bind to the last literal alone and fill its three markers: type 1, factor 2
    // and pressure 1023 give " (1, 2): pressure=1023."
    return QStringLiteral("Tablet: enable.") +
           (info.contextOpen ? QStringLiteral(" Opened.") : QStringLiteral(" NOT Opened.")) +
           QStringLiteral(" (%1, %2): pressure=%3.")
               .arg(info.tabletType)
               .arg(info.tabletFactor)
               .arg(info.pressureMax);
}

void AboutDlg::memoryTexts(const MemoryStatus *s, QString &memory, QString &page) {
    if (s == nullptr) {
        memory = QStringLiteral("(* failed to retrieve memory infomation *)");
        page.clear();
        return;
    }
    // Used memory is the total less the available part, subtracted before the shift so that only
    // the difference is rounded down: 16384 MB with 4096 MB available reads 12288MB/16384MB.
    memory = QStringLiteral("PhysMem: %1MB/%2MB, Load %3%")
                 .arg((s->totalPhys - s->availPhys) >> kMiB)
                 .arg(s->totalPhys >> kMiB)
                 .arg(s->memoryLoad);
    page = QStringLiteral("Page %1MB/%2MB, Virtual %3MB/%4MB")
               .arg((s->totalPageFile - s->availPageFile) >> kMiB)
               .arg(s->totalPageFile >> kMiB)
               .arg((s->totalVirtual - s->availVirtual) >> kMiB)
               .arg(s->totalVirtual >> kMiB);
}

AboutDlg::AboutDlg(QWidget *parent, const QString &versionLine, const AboutTabletInfo &tablet)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("バージョン情報"));
    version = versionLine.isEmpty() ? QStringLiteral("モルバンx64 v%1.%2.%3").arg(1).arg(6).arg(1)
                                    : versionLine;
    tabletLine = tabletText(tablet);
    MemoryStatus status;
    const bool known = queryMemoryStatus(status);
    // A null pointer stands for the failed query, so status is read only when the query succeeded.
    memoryTexts(known ? &status : nullptr, memoryLine, pageLine);

    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    auto *logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("1174"));
    logo->setPixmap(QPixmap::fromImage(drawLogo()));
    auto *top = new QGridLayout;
    top->addWidget(logo, 0, 0, 2, 1, Qt::AlignTop);
    const auto label = [this](int id, const QString &text, QWidget *owner) {
        auto *l = new QLabel(text, owner);
        // An id of 0 or less, like the -1 of the description line, leaves the label without an
        // object name.
        if (id > 0)
            l->setObjectName(QString::number(id));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    top->addWidget(label(1065, version, this), 0, 1);
    top->addWidget(label(-1, QStringLiteral("コミック・イラスト用ペイントソフト"), this), 1, 1);
    auto *info = new QGroupBox(QStringLiteral("System Info"), this);
    auto *lines = new QVBoxLayout(info);
    lines->addWidget(label(1067, tabletLine, info));
    lines->addWidget(label(1068, memoryLine, info));
    lines->addWidget(label(1069, pageLine, info));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(info);
    layout->addWidget(buttons);
}

} // namespace morvane
