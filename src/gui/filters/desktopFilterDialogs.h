#pragma once

#include "gui/doc/filterDialogs.h"

class QWidget;

namespace morvane {

class CZarelDoc;

// The Filter menu's real dialogs, opened over the document of the frame's active view with
// the frame as their parent. Each starts from the remembered values and hands back what the
// user confirmed and the rectangle it prepared the filter for.
class DesktopFilterDialogs : public FilterDialogs {
public:
    explicit DesktopFilterDialogs(QWidget *parent) : parent_(parent) {}

    bool colour(FilterMemory &memory, std::optional<Box> &target) override;
    bool contrast(FilterMemory &memory, std::optional<Box> &target) override;
    bool gamma(FilterMemory &memory, bool singleColour, std::optional<Box> &target) override;
    bool levels(FilterMemory &memory, bool singleColour, std::optional<Box> &target) override;
    bool single(Single kind, std::int32_t margin, std::int32_t &value, bool &preview,
                std::optional<Box> &target) override;

private:
    static CZarelDoc *document();

    QWidget *parent_;
};

} // namespace morvane
