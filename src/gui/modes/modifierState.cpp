#include "gui/modes/modifierState.h"

#include <QGuiApplication>

namespace morvane {

namespace {
bool gSpaceDown = false;
const ModifierState *gInstalled = nullptr;
} // namespace

Qt::KeyboardModifiers ModifierState::modifiers() const {
    return QGuiApplication::queryKeyboardModifiers();
}

bool ModifierState::spaceDown() const {
    return gSpaceDown;
}

void ModifierState::setSpaceDown(bool down) {
    gSpaceDown = down;
}

const ModifierState &ModifierState::current() {
    static const ModifierState live;
    return gInstalled != nullptr ? *gInstalled : live;
}

void ModifierState::install(const ModifierState *state) {
    gInstalled = state;
}

} // namespace morvane
