#pragma once

#include <memory>

namespace morvane {

class AppProfile;
class BrushGhost;
class CMainFrame;
class ExtProfile;

// The one brush ghost every canvas view draws: made with the frame from the profiles, it
// takes its tip, colour and strength from the pen end in use, and its display settings follow
// the options. It leaves the views when it goes.
class FrameBrushGhost {
public:
    FrameBrushGhost(CMainFrame &frame, const AppProfile &profile, const ExtProfile &ext);
    ~FrameBrushGhost();

    BrushGhost &ghost() { return *ghost_; }
    // Every view drops its ghost and renders the tip anew at the next placement; the number
    // of views.
    int eraseInAllViews();
    // The ghost's display settings from the profile (type, centre cross, cross size), at
    // start-up and after the options changed them; then eraseInAllViews.
    void applyType();

private:
    CMainFrame &frame_;
    const AppProfile &profile_;
    std::unique_ptr<BrushGhost> ghost_;
};

} // namespace morvane
