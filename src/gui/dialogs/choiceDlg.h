#pragma once

#include <QDialog>

#include <string>

class QRadioButton;

namespace morvane {

// Asks the user to pick one of two choices under a question; selection (0 or 1) holds the
// answer after OK and starts at 0.
class ChoiceDlg : public QDialog {
    Q_OBJECT
public:
    ChoiceDlg(QWidget *parent, const std::string &caption, const std::string &question,
              const std::string &first, const std::string &second);
    void accept() override;

    int selection = 0;

private:
    QRadioButton *first_;
    QRadioButton *second_;
};

} // namespace morvane
