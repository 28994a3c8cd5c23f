#pragma once

#include "gui/uiframe/uiEditPartBase.h"

#include <string>

namespace morvane {

class UITextEditHandler : public UIPartHandler {
public:
    // At creation and on update: true puts the text into the field.
    virtual bool getText(std::string *) { return false; }
    // The user changed the field: its whole text.
    virtual void textChanged(const std::string &) {}
    // The field lost the focus.
    virtual void editFinished() {}
};

struct UITextEditParams : UIPartParams {
    std::int32_t baseId = 0;
    std::int32_t fixedId = 0;
    UITextEditHandler *handler = nullptr;
};

// A text field (kind 5).
class UITextEditPart : public UIEditPartBase {
public:
    std::int32_t kind() const override { return kUITextEdit; }
    bool createImpl() override;
    bool update() override;
    bool onCommand(int code, int id, QObject *control) override;
    bool draw(DibDC32 &buffer, const Box &clip) override;

private:
    UITextEditParams *params_ = nullptr;
    UITextEditHandler *handler_ = nullptr;
};

} // namespace morvane
