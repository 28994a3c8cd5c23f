#pragma once

#include "gui/uiframe/uiPart.h"

#include <QPointer>

class QLineEdit;

namespace morvane {

// Notifications of the edit parts' child controls.
namespace uien {
inline constexpr int kKillFocus = 0x0200;
inline constexpr int kUpdate = 0x0400;
} // namespace uien

// The base of the two edit parts: a child control kept in step with the part (enabled, shown,
// position) that draws itself. Its control id is fixedId, or baseId + the part's id.
class UIEditPartBase : public UIPart {
public:
    ~UIEditPartBase() override;
    bool setEnabled(bool enable) override;
    bool setShown(bool show) override;
    void placeChild() override;
    // Moves the child with the part; its size stays as it was made.
    bool layout() override;
    std::int32_t controlId() const { return controlId_; }
    QLineEdit *control() const { return edit_; }

protected:
    // Makes the child at the part rectangle with the part's font; false when it cannot be made.
    bool createChild(QLineEdit *edit, std::int32_t baseId, std::int32_t fixedId);
    // The child's notification to the window.
    void notify(int code);

    QPointer<QLineEdit> edit_;
    std::int32_t controlId_ = 0;
};

} // namespace morvane
