#include "gui/dialogs/progDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>

namespace morvane {

namespace {

std::string percentTextOf(double percent) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%4.1f%%", percent);
    return buf;
}

// A ProgDlg seen by the engine's workers.
class ProgDlgSink : public ProgressSink {
public:
    explicit ProgDlgSink(const std::string &title) : dlg_(QApplication::activeWindow()) {
        dlg_.caption = title;
        dlg_.create();
    }
    void setTotal(std::int32_t steps) override { dlg_.begin(steps); }
    void setText(const std::string &text) override { dlg_.setMessage(text); }
    void step() override { dlg_.step(); }

private:
    ProgDlg dlg_;
};

} // namespace

ProgDlg::ProgDlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      bar_(new QProgressBar(this)), percent_(new QLabel(this)), message_(new QLabel(this)),
      second_(new QLabel(this)) {
    setObjectName(QStringLiteral("progDlg"));
    setWindowTitle(QStringLiteral("現在処理中"));
    setModal(false);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    percent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    message_->setText(QStringLiteral("しばらくお待ち下さい..."));
    second_->setMinimumHeight(2 * second_->fontMetrics().height());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(bar_);
    layout->addWidget(percent_);
    layout->addWidget(message_);
    layout->addWidget(second_);
    setMinimumWidth(320);
}

void ProgDlg::create() {
    if (!caption.empty())
        setWindowTitle(QString::fromStdString(caption));
    writeTexts();
    bar_->setValue(0);
    show();
    created = true;
    waitUntilShown();
    repaint();
}

void ProgDlg::waitUntilShown() {
    // The window system maps a new window and asks for its picture through the event loop,
    // which the work that follows holds: without this wait the window would stand unpainted
    // until the work ends. Only the window system's own events are handled meanwhile (no
    // input, no timers, so no idle work runs in the middle of the command), for a second at
    // most: a window manager that never maps the window leaves it unpainted, not the work
    // waiting.
    constexpr int kLimitMs = 1000;
    const QWindow *window = windowHandle();
    QElapsedTimer clock;
    clock.start();
    while (window != nullptr && !window->isExposed() && clock.elapsed() < kLimitMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::X11ExcludeTimers);
        if (!window->isExposed())
            QThread::msleep(2);
    }
}

void ProgDlg::closeEvent(QCloseEvent *event) {
    event->ignore();
}

void ProgDlg::writeTexts() {
    message_->setText(QString::fromStdString(message));
    second_->setText(QString::fromStdString(secondText));
    percent_->setText(QString::fromStdString(percentText));
    if (created)
        repaint();
}

void ProgDlg::begin(std::int32_t steps) {
    count = 0;
    total = steps;
    if (total < 1)
        return;
    percent = 0.0;
    percentText = percentTextOf(0.0);
    bar_->setValue(0);
    writeTexts();
}

void ProgDlg::setMessage(const std::string &text) {
    message = text;
    writeTexts();
}

std::int32_t ProgDlg::step() {
    ++count;
    if (total > 0) {
        percent = count * 100.0 / total;
        percentText = percentTextOf(percent);
        // The bar stops at its maximum; the count is never capped.
        bar_->setValue(std::min(static_cast<int>(percent), 100));
        writeTexts();
    }
    return count;
}

std::unique_ptr<ProgressSink> DesktopProgressDialogs::open(const std::string &title) {
    return std::make_unique<ProgDlgSink>(title);
}

} // namespace morvane
