#pragma once

#include "gui/uiframe/numEdit.h"
#include "gui/uiframe/uiEditPartBase.h"

namespace morvane {

class UINumEditHandler : public UIPartHandler {
public:
    // On update: the value, range and decimals; false uses the block's.
    virtual bool getNumber(std::int32_t *, std::int32_t *, std::int32_t *, std::int32_t *) {
        return false;
    }
    // On update, after the automatic step is chosen: true replaces it.
    virtual bool getStep(std::int32_t *) { return false; }
    // Typed text parsed to a value, or setValue changed it.
    virtual void valueChanged(std::int32_t) {}
    virtual void editFinished() {}
};

struct UINumEditParams : UIPartParams {
    UINumEditHandler *handler = nullptr;
    std::int32_t baseId = 0;
    std::int32_t fixedId = 0;
    // The number shown while the handler gives none.
    std::int32_t value = 0;
    std::int32_t decimals = 0;
    std::int32_t min = 0;
    std::int32_t max = 100;
};

// A numeric field (kind 6): its number comes from the handler at every repaint, typed and
// stepped values go back to it. Text being typed stays as typed until the field is left or
// Return is pressed; then the field shows the number its owner kept. The wheel over the field
// steps by the range's step.
class UINumEditPart : public UIEditPartBase {
public:
    std::int32_t kind() const override { return kUINumEdit; }
    bool createImpl() override;
    bool update() override;
    bool onCommand(int code, int id, QObject *control) override;
    bool onMouseWheel(const UIMouse &mouse) override;
    bool draw(DibDC32 &buffer, const Box &clip) override;
    // Shows v (clamped); true and the handler told when the value changed.
    bool setValue(std::int32_t v);

    NumEdit *field() const { return static_cast<NumEdit *>(edit_.data()); }
    // The step of a range max - min: 1 up to 30, 2 up to 50, 5 up to 99, else 10.
    static std::int32_t autoStep(std::int32_t range);

private:
    // Ends the typing: the field shows its owner's number again.
    void showKept();

    UINumEditParams *params_ = nullptr;
    UINumEditHandler *handler_ = nullptr;
};

} // namespace morvane
