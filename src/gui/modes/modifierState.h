#pragma once

#include <Qt>

#include <optional>

namespace morvane {

// The modifier keys and Space as they are at the moment a tool decision is made, not as a
// message recorded them. Tests install their own.
class ModifierState {
public:
    virtual ~ModifierState() = default;
    virtual Qt::KeyboardModifiers modifiers() const;
    virtual bool spaceDown() const;

    // The program's own record of Space (the window system reports no state for it), kept by
    // the canvas views' key events.
    static void setSpaceDown(bool down);

    // The state in use: the installed one, else the live keyboard.
    static const ModifierState &current();
    // Installs a replacement (null: the live keyboard again); the caller keeps it alive.
    static void install(const ModifierState *state);
};

// While a key other than a modifier is handled, the live keyboard's Shift, Ctrl, Alt and Meta
// are those its event carries: Shift+Down moves by ten even when Shift is up again before a
// busy program reads the key. A replacement installed by install() is left as it is.
class KeyEventModifiers {
public:
    KeyEventModifiers(int key, Qt::KeyboardModifiers modifiers);
    ~KeyEventModifiers();
    KeyEventModifiers(const KeyEventModifiers &) = delete;
    KeyEventModifiers &operator=(const KeyEventModifiers &) = delete;

private:
    std::optional<Qt::KeyboardModifiers> saved_;
};

} // namespace morvane
