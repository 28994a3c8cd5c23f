#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;

namespace morvane {

// Asks for one line of text (a name). The text is limited to 128 bytes of its CP932 form, cut
// on a character boundary as it is typed; text holds the answer after OK.
class TextInputDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr std::size_t kMaxBytes = 128;

    TextInputDlg(QWidget *parent, const std::string &label, const std::string &initial = {});
    int exec() override;
    void accept() override;

    std::string caption; // empty keeps "文字入力"
    std::string text;
    QLineEdit *edit() const { return edit_; }

private:
    void limitTyped();

    QLabel *label_;
    QLineEdit *edit_;
};

} // namespace morvane
