#include "gui/modes/modifierState.h"

#include <QGuiApplication>

namespace morvane {

namespace {
bool gSpaceDown = false;
const ModifierState *gInstalled = nullptr;
// The modifiers of the key event being handled, if any.
std::optional<Qt::KeyboardModifiers> gKeyEvent;
constexpr Qt::KeyboardModifiers kHeld =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
} // namespace

Qt::KeyboardModifiers ModifierState::modifiers() const {
    return gKeyEvent ? *gKeyEvent : QGuiApplication::queryKeyboardModifiers();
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

KeyEventModifiers::KeyEventModifiers(int key, Qt::KeyboardModifiers modifiers) : saved_(gKeyEvent) {
    // A modifier's own press may or may not list itself; the live state says it is down.
    const bool modifierKey = key == Qt::Key_Shift || key == Qt::Key_Control ||
                             key == Qt::Key_Alt || key == Qt::Key_Meta || key == Qt::Key_AltGr;
    if (!modifierKey)
        gKeyEvent = modifiers & kHeld;
}

KeyEventModifiers::~KeyEventModifiers() {
    gKeyEvent = saved_;
}

} // namespace morvane
