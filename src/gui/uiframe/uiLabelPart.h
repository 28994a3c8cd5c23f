#pragma once

#include "gui/uiframe/uiPart.h"

#include <string>

namespace morvane {

// A line of text (kind 0). The parameter block is optional and gives only the font; without
// one the part draws with the part face. Windows replace the text and redraw the part.
class UILabelPart : public UIPart {
public:
    std::int32_t kind() const override { return kUILabel; }
    bool createImpl() override;
    bool draw(DibDC32 &buffer, const Box &clip) override;

    const std::string &text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }

private:
    // The part's rectangle up to the first field that lies over its right side: the layout
    // tables let a label's box reach under its field, whose frame would hide the text's end.
    Box uncovered() const;

    std::string text_;
};

} // namespace morvane
