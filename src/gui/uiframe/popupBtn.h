#pragma once

#include "gui/uiframe/popupUICtrlWnd.h"
#include "gui/uiframe/uiImagePart.h"

#include <vector>

namespace morvane {

class Dib32;

// A grid of image buttons from which the user picks one (the sub-tool buttons of the tool box
// and the pen window). Subclasses give each button's brightness and picture and take clicks.
class PopupBtn : public PopupUICtrlWnd {
    Q_OBJECT
public:
    PopupBtn();

    // The opacity of a button's picture (the chosen one brighter).
    virtual std::int32_t buttonBrightness(int button) = 0;
    // A button's picture and its size; null draws nothing.
    virtual const Dib32 *buttonImage(int button, Size *size) = 0;
    // A click on a button; true when it changed the choice.
    virtual bool buttonClicked(int button, const UIMouse &mouse) = 0;

    bool buildPopupParts() override;
    // Widens the own rectangle by a button and a gap toward the owner's button.
    void adjustRect(Box &rect) override;
    bool hasChanged() override;
    // Places the grid with its top-left corner at a screen point (client size from the grid).
    void placeAt(Point screen);

    std::int32_t columns = 0;
    std::int32_t rows = 0;
    std::int32_t buttonWidth = 0;
    std::int32_t buttonHeight = 0;
    std::int32_t buttonCount = 0;
    std::int32_t startId = -1;
    std::int32_t chosenId = -1;
    bool opensRight = false;

private:
    // The image parts' handler: forwards to the three operations above.
    class Buttons : public UIImageHandler {
    public:
        explicit Buttons(PopupBtn &popup) : popup_(popup) {}
        std::int32_t getOpacity(std::int32_t id) override { return popup_.buttonBrightness(id); }
        const Dib32 *getImage(std::int32_t id, Box *box, Point *origin) override;
        void mouseDown(const UIMouse &mouse) override;

    private:
        PopupBtn &popup_;
    };

    Buttons handler_{*this};
    UIImageParams params_;
    std::vector<UIPartDesc> descs_;
};

} // namespace morvane
