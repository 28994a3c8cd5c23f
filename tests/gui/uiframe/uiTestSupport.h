#pragma once

#include "gui/uiframe/toolWndFrame.h"
#include "gui/uiframe/uiButtonPart.h"
#include "gui/uiframe/uiCtrlWnd.h"
#include "gui/uiframe/uiSliderPart.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QString>
#include <QWheelEvent>

#include <string>
#include <vector>

namespace morvane {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    // Counting starts here; the widget is watched, not owned.
    explicit PaintCounter(QWidget *w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        // False lets the event go on to the widget, so counting does not stop it from painting.
        return false;
    }
};

// A main frame that records what tool windows ask of it.
class FakeToolFrame : public ToolWndFrame {
public:
    // Lends the address of a member, so the pointer is good only while the fake lives and must not
    // be deleted.
    QWidget *frameWindow() override { return &window; }
    bool routeCommand(int id) override {
        routed.push_back(id);
        return takeCommands;
    }
    CommandTarget *commandTarget() override { return nullptr; }
    bool translateKey(QObject *, QKeyEvent &) override { return false; }
    // A repeated id is refused before the text is looked at, so new text under the same id is
    // dropped and not counted. setMessageText puts the id back to -1, after which the same hint is
    // written again.
    bool setHintPaneText(int id, const QString &text) override {
        if (id == hintId)
            return false;
        hintId = id;
        hintText = text;
        ++hintWrites;
        return true;
    }
    int hintPaneId() const override { return hintId; }
    void setMessageText(const QString &text) override {
        hintId = -1;
        hintText = text;
        ++hintWrites;
    }
    void clearInfoCursor(bool) override { ++infoClears; }
    void eraseViewOverlay() override {}
    void sizeLockRefused(std::uintptr_t attempt) override { sizeLocks.push_back(attempt); }
    void setDockable(int index, bool dockable) override { dockables.push_back({index, dockable}); }
    ToolWndDocument *activeDocument() override { return nullptr; }

    QWidget window;
    std::vector<int> routed;
    bool takeCommands = false;
    int hintId = -1;
    QString hintText;
    int hintWrites = 0;
    int infoClears = 0;
    std::vector<std::uintptr_t> sizeLocks;
    std::vector<std::pair<int, bool>> dockables;
};

// A button handler that records presses: the part that sent each and its button.
class CountingButtons : public UIButtonHandler {
public:
    void clicked(const UIMouse &mouse) override {
        // A click without a sender is recorded with id -1.
        clicks.push_back({sender ? sender->desc().id : -1, mouse.button});
    }
    std::vector<std::pair<int, Qt::MouseButton>> clicks;
};

// A slider handler holding the values of up to three thumbs and logging every call.
class RecordingSlider : public UISliderHandler {
public:
    // The index picks the thumb and must be 0 to 2, as nothing here checks it. When there is no
    // value, *value is left as it was.
    bool getValue(std::int32_t *value) override {
        if (!hasValue)
            return false;
        *value = values[static_cast<std::size_t>(index)];
        return true;
    }
    // Logs every call but returns true only for a new value: taking thumb 0 from 20 to 80 twice
    // logs set0=80 twice and returns true, then false.
    bool setValue(std::int32_t value) override {
        log.push_back("set" + std::to_string(index) + "=" + std::to_string(value));
        const bool changed = values[static_cast<std::size_t>(index)] != value;
        values[static_cast<std::size_t>(index)] = value;
        return changed;
    }
    // Unlike setValue, returns true even when the value stays the same.
    bool stepValue(std::int32_t value) override {
        log.push_back("step" + std::to_string(index) + "=" + std::to_string(value));
        values[static_cast<std::size_t>(index)] = value;
        return true;
    }
    void dragStarted(std::int32_t value) override {
        log.push_back("start" + std::to_string(index) + "=" + std::to_string(value));
    }
    // Null means the drag was cancelled; the stored value is not rolled back here.
    void dragEnded(const std::int32_t *value) override {
        log.push_back(value ? "end" + std::to_string(index) + "=" + std::to_string(*value)
                            : "cancel" + std::to_string(index));
    }
    std::array<std::int32_t, 3> values{};
    bool hasValue = true;
    std::vector<std::string> log;
};

// A description record.
inline UIPartDesc partDesc(int id, int kind, Box r, std::uint32_t flags = 0,
                           UIPartParams *params = nullptr, std::uint32_t style = 0,
                           const char *text = nullptr) {
    UIPartDesc d;
    d.id = id;
    d.kind = kind;
    d.x = r.x;
    d.y = r.y;
    d.width = r.w;
    d.height = r.h;
    d.flags = flags;
    // The parameters are passed by address, so the caller keeps them alive while a part uses them.
    d.params = params;
    d.style = style;
    d.text = text;
    return d;
}

// A record of a floating window's defaults.
inline DockWndDefault windowDefaults(int w, int h, bool resizable = true) {
    DockWndDefault d;
    d.x = 40;
    d.y = 40;
    d.width = w;
    d.height = h;
    d.resizable = resizable;
    d.title = "テスト";
    return d;
}

// Sends a mouse event of type with button at p (widget coordinates) and the buttons held.
inline void sendMouse(QWidget *w, QEvent::Type type, Qt::MouseButton button, QPoint p,
                      Qt::MouseButtons held = Qt::NoButton) {
    // Qt's held buttons are the state after the event, so a press names its own button in held as
    // well; the default suits a release or a plain move.
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

inline void sendWheel(QWidget *w, QPoint p, int delta) {
    // The pixel delta stays empty and delta becomes the vertical angle, where 120 is one notch of
    // a common wheel.
    QWheelEvent e(QPointF(p), QPointF(w->mapToGlobal(p)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

} // namespace morvane
