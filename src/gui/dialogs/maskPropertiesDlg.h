#pragma once

#include <QDialog>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <string>

class QLabel;
class QLineEdit;

namespace morvane {

class PaperIF;

// The mask properties dialog: the display size (the paper's), the held size, the display
// position and the memory of one mask (0 the selection), a preview of it, and its name, which
// only stored masks let the user edit.
class MaskPropDlg : public QDialog {
    Q_OBJECT

public:
    MaskPropDlg(QWidget *parent, std::int32_t maskIndex, PaperIF *paper, bool nameEditable);

    // After OK: the edited name differs from the mask's (an absent name differs from any).
    bool nameChanged(std::string &newName) const;
    // The title replaces the template's "マスクのプロパティ" when not empty.
    void setTitle(const QString &title);

    QString nameText;
    QString heldSize;
    QString displaySize;
    QString displayPosition;
    QString memoryText;
    // The grey preview with the paper's frame in red, the largest size within previewBox that
    // keeps the mask's shape; null for an empty mask.
    QImage preview;
    QSize previewBox;
    QLineEdit *nameEdit = nullptr;

public slots:
    void accept() override;

private:
    void loadMask();
    void makePreview(QSize box);

    std::int32_t maskIndex_;
    PaperIF *paper_;
    bool nameEditable_;
    QLabel *previewLabel_ = nullptr;
};

} // namespace morvane
