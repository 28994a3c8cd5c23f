#pragma once

#include "core/cmd/progressDialogs.h"

#include <QDialog>

#include <cstdint>
#include <string>

class QLabel;
class QProgressBar;

namespace morvane {

// The modeless window shown while a long file or paper operation runs on the GUI thread. Its
// owner makes it and destroys it when the work is done; the worker sets the step total, its
// message line and advances it one step at a time. Every update repaints at once. There is no
// cancel button and no close box: the window only reports.
class ProgDlg : public QDialog {
    Q_OBJECT
public:
    explicit ProgDlg(QWidget *parent = nullptr);

    // Shows the window; caption (when not empty) becomes its title.
    void create();
    // count = 0 and total = steps; with at least one step the bar and the percentage restart.
    void begin(std::int32_t steps);
    void setMessage(const std::string &text);
    // One step: with a total, the percentage ("%4.1f%%") and the bar follow. The new count.
    std::int32_t step();

    std::string caption;
    std::string message;
    std::string secondText;
    std::string percentText = "0%";
    bool created = false;
    std::int32_t count = 0;
    std::int32_t total = 0;
    double percent = 0.0;

    // The work it reports on cannot be stopped half-way: Escape and a close request from the
    // window system leave the window as it is.
    void reject() override {}

    QProgressBar *bar() const { return bar_; }
    QLabel *percentLabel() const { return percent_; }
    QLabel *messageLabel() const { return message_; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void writeTexts();
    // Waits, briefly, until the window system shows the window, so that it can be drawn.
    void waitUntilShown();

    QProgressBar *bar_;
    QLabel *percent_;
    QLabel *message_;
    QLabel *second_;
};

// The desktop's progress dialogs for the engine's long commands: each opens a ProgDlg over the
// active window with the command's title.
class DesktopProgressDialogs : public ProgressDialogs {
public:
    std::unique_ptr<ProgressSink> open(const std::string &title) override;
};

} // namespace morvane
