#pragma once

#include <QDialog>

class QRadioButton;

namespace morvane {

// The question a 32-bit picture from another program raises: are its alpha values
// transparency, or is it an ordinary opaque picture whose fourth byte means nothing?
class PasteAlphaDialog : public QDialog {
    Q_OBJECT

public:
    explicit PasteAlphaDialog(QWidget *parent = nullptr);
    bool transparent() const;

private:
    QRadioButton *opaque_;
    QRadioButton *transparent_;
};

// Asks the question; false when cancelled, else transparent tells the answer.
bool askPasteAlpha(QWidget *parent, bool &transparent);

} // namespace morvane
