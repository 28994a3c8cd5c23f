#pragma once

#include "core/paper/layers/layerDesc.h"

#include <QDialog>
#include <QString>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;

namespace morvane {

// The new layer dialog: a name, a blend mode, an initial colour (white, black, or the mode's
// neutral colour when it has one), and whether the layer starts transparent and is clipped by
// the layer below. OK fills a layer description; the choices but the name are remembered for
// the next opening while the program runs.
class NewLayerDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr std::int32_t kFirstModeId = 1000;

    // What the next opening starts with; reset to the first opening's choices by tests.
    struct Choices {
        bool transparent = true;
        bool clipBelow = false;
        std::int32_t blendMode = 0;
        std::int32_t colorIndex = -1; // -1 selects white
    };
    static Choices &lastChoices();

    explicit NewLayerDlg(QWidget *parent);

    // A command id of the blend-mode menu; false for an id outside it.
    bool onModeCommand(std::int32_t id);
    std::int32_t blendMode() const { return blendMode_; }

    // The result after OK: blend mode, opacity 255, flags, colour with its alpha byte and the
    // name (absent when empty). Zero until then.
    LayerDesc layerDesc;

    QLineEdit *nameEdit = nullptr;
    QPushButton *modeButton = nullptr;
    QComboBox *colorList = nullptr;
    QCheckBox *transparentCheck = nullptr;
    QCheckBox *clipCheck = nullptr;

public slots:
    void accept() override;

private:
    void fillColorList();
    void openModeMenu();

    QMenu *modeMenu_ = nullptr;
    std::int32_t blendMode_ = 0;
    std::int32_t colorIndex_ = -1;
};

} // namespace morvane
