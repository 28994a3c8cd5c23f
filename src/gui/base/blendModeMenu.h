#pragma once

#include <cstdint>

class QMenu;
class QWidget;

namespace morvane {

// The menu of the 23 layer blend modes: one checkable action per mode whose data is the
// command id firstId + mode, grouped as the blend table groups them. Owned by parent.
QMenu *makeBlendModeMenu(QWidget *parent, std::int32_t firstId);
// Puts the check mark on the mode's item only.
void checkBlendModeMenu(QMenu &menu, std::int32_t firstId, std::int32_t mode);

} // namespace morvane
