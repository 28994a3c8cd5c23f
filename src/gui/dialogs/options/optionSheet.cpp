/*
 * Puts the six option pages into tabs and passes their signals on to the Apply button and the tab
 * widget. A page is filled when its tab first comes to the front, and only pages filled that way
 * take part in an apply. OK and Apply share applyPages; OK also closes the sheet when no page
 * refused.
 */
#include "gui/dialogs/options/optionSheet.h"

#include "gui/dialogs/options/optPageCol_p.h"
#include "gui/dialogs/options/optPageFile_p.h"
#include "gui/dialogs/options/optPagePen_p.h"
#include "gui/dialogs/options/optPageStd_p.h"
#include "gui/dialogs/options/optPageTablet_p.h"
#include "gui/dialogs/options/optPageTool_p.h"
#include "gui/platform/wintabTablet.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace morvane {

int OptionSheet::lastPage = 0;

OptionSheet::OptionSheet(AppProfile &profile, ExtProfile &ext, const WintabTablet *tablet,
                         QWidget *parent)
    : QDialog(parent), tabs_(new QTabWidget(this)) {
    setWindowTitle(QStringLiteral("環境設定"));
    // Without a pen the desktop knows of, the tablet page shows the tablet as not in use.
    const WintabTablet *pen = penDeviceKnown() ? tablet : nullptr;
    // The order must be that of the enum Page, since page() indexes this array and the tabs are
    // added in the same order.
    pages_ = {new OptPageStd(profile, ext),  new OptPageFile(profile, ext),
              new OptPageTool(profile, ext), new OptPagePen(profile, ext),
              new OptPageCol(profile, ext),  new OptPageTablet(profile, ext, pen)};
    auto *box = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    box->button(QDialogButtonBox::Ok)->setDefault(true);
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    apply_ = box->button(QDialogButtonBox::Apply);
    apply_->setText(QStringLiteral("適用"));
    apply_->setEnabled(false);
    for (OptionPage *p : pages_) {
        // addTab hands the page to the tab widget, which then owns and deletes it.
        tabs_->addTab(p, p->caption());
        connect(p, &OptionPage::modified, apply_, [this] { apply_->setEnabled(true); });
        connect(p, &OptionPage::activateRequested, this, [this, p] { tabs_->setCurrentWidget(p); });
    }
    // Connected only after the tabs are added; adding the first one makes it current and would
    // otherwise load page 0 even when another is to open.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0 && index < kPageCount)
            page(index).activate();
    });
    connect(box, &QDialogButtonBox::accepted, this, &OptionSheet::accept);
    connect(box, &QDialogButtonBox::rejected, this, &OptionSheet::reject);
    connect(apply_, &QPushButton::clicked, this, [this] {
        if (applyPages())
            apply_->setEnabled(false);
    });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(box);
    const int first = lastPage >= 0 && lastPage < kPageCount ? lastPage : 0;
    tabs_->setCurrentIndex(first);
    // Called directly because setCurrentIndex sends no signal when the first tab is current
    // already. For other tabs this second call returns at once.
    page(first).activate();
}

bool OptionSheet::applyPages() {
    // Stops at the first refusal: pages before it are already stored, those after it are not
    // asked.
    for (OptionPage *p : pages_)
        if (p->visited() && !p->onApply())
            return false;
    return true;
}

void OptionSheet::accept() {
    if (applyPages())
        QDialog::accept();
}

void OptionSheet::done(int result) {
    // Accepting and rejecting a QDialog both end here, so the page is remembered after Cancel too.
    lastPage = tabs_->currentIndex();
    QDialog::done(result);
}

} // namespace morvane
