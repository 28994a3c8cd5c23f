#pragma once

#include "gui/base/commandTarget.h"

namespace morvane {

class CZarelView;

// The View menu as one paper window runs it: zoom, rotation, flip and scrolling, the display
// quality, the selection outline, the window's pins, the grid, the guides and snapping, and
// printing.
class ViewMenuCommands final : public CommandTarget {
public:
    explicit ViewMenuCommands(CZarelView &view) : view_(view) {}

    bool runCommand(int id) override;
    bool commandState(int id, CommandState &state) override;

private:
    static const CommandTable<ViewMenuCommands> &table();
    // Zoom, rotation, flip and scrolling.
    void onZoomStep(int id);
    void onZoom100(int id);
    void onFit(int id);
    void onResetView(int id);
    void onQuarterTurn(int id);
    void onUnitRotate(int id);
    void onScrollCommand(int id);
    void onFlip(int id);
    void zoomStepRule(int id, CommandState &state);
    void zoom100Rule(int id, CommandState &state);
    void flipRule(int id, CommandState &state);
    // File > print, print directly and print preview.
    void onPrint(int id);
    void printRule(int id, CommandState &state);
    // The display, grid, guide and snapping switches.
    void onAntialias(int id);
    void onQuality(int id);
    void onDelayedDisplay(int id);
    void onSelectionShown(int id);
    void onPin(int id);
    void onGridShown(int id);
    void onGridDialog(int id);
    void onSnap(int id);
    void onAddGuide(int id);
    void onGuidesShown(int id);
    void antialiasRule(int id, CommandState &state);
    void qualityRule(int id, CommandState &state);
    void delayedDisplayRule(int id, CommandState &state);
    void selectionShownRule(int id, CommandState &state);
    void pinRule(int id, CommandState &state);
    void gridShownRule(int id, CommandState &state);
    void snapRule(int id, CommandState &state);
    void guidesShownRule(int id, CommandState &state);

    CZarelView &view_;
};

} // namespace morvane
