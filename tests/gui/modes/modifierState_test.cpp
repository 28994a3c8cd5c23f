// The modifier keys a tool reads while a key is handled: those the key's event carries, so a
// quick Shift+Down on a busy machine still moves by ten.
#include "gui/modes/modifierState.h"

#include "gui/base/guiTestApp.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

namespace morvane {
namespace {

// Reports Control, which no key in the nested test carries, so reading it proves the installed
// state is the one in use.
struct Held : ModifierState {
    Qt::KeyboardModifiers modifiers() const override { return Qt::ControlModifier; }
};

// Asks the keyboard at the moment of the call, so the tests also hold while someone is pressing a
// modifier key.
Qt::KeyboardModifiers live() {
    return QGuiApplication::queryKeyboardModifiers();
}

TEST(KeyEventModifiers, AKeyIsReadWithTheModifiersItsEventCarried) {
    struct Case {
        const char *name;
        int key;
        Qt::KeyboardModifiers carried;
        bool fromEvent; // false: the live keyboard
    };
    // The keypad bit tells where a key sits and must not reach a tool. For Shift or Control itself
    // the event's modifiers are not used, and the live keyboard decides.
    const Case cases[] = {
        {"shift with an arrow", Qt::Key_Down, Qt::ShiftModifier, true},
        {"keypad bit dropped", Qt::Key_Left, Qt::ShiftModifier | Qt::KeypadModifier, true},
        {"no modifier at all", Qt::Key_Return, Qt::NoModifier, true},
        {"the shift key itself", Qt::Key_Shift, Qt::NoModifier, false},
        {"the control key itself", Qt::Key_Control, Qt::NoModifier, false},
    };
    guiTestApp();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The event's modifiers count only while this object lives. The inner block ends it
            // before the live keyboard is checked again.
            const KeyEventModifiers keys(c.key, c.carried);
            const Qt::KeyboardModifiers want =
                c.fromEvent ? (c.carried & ~Qt::KeypadModifier) : live();
            EXPECT_EQ(ModifierState::current().modifiers(), want);
        }
        EXPECT_EQ(ModifierState::current().modifiers(), live()) << "the live keyboard again";
    }
}

TEST(KeyEventModifiers, NestedKeysRestoreTheOuterAndLeaveAnInstalledStateAlone) {
    guiTestApp();
    {
        const KeyEventModifiers outer(Qt::Key_Down, Qt::ShiftModifier);
        {
            const KeyEventModifiers inner(Qt::Key_Up, Qt::AltModifier);
            EXPECT_EQ(ModifierState::current().modifiers(), Qt::AltModifier);
        }
        EXPECT_EQ(ModifierState::current().modifiers(), Qt::ShiftModifier);
        const Held held;
        ModifierState::install(&held);
        EXPECT_EQ(ModifierState::current().modifiers(), Qt::ControlModifier);
        // Uninstalls the state before the block ends, since the installed pointer would otherwise
        // outlive the local object.
        ModifierState::install(nullptr);
    }
    EXPECT_EQ(ModifierState::current().modifiers(), live());
}

} // namespace
} // namespace morvane
