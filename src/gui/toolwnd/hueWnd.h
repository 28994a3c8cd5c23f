#pragma once

#include "core/app/hueRing.h"
#include "gui/toolwnd/colorWindows.h"
#include "gui/uiframe/dockUICtrlWnd.h"

#include <QFont>
#include <QImage>
#include <QRect>

#include <span>
#include <vector>

namespace morvane {

class HueWnd;

// The ring and its inner picker: a press on the ring turns the hue, a press inside picks in
// the triangle (HLS mode) or the square (HSV mode), a drag goes on with the rule of its press,
// Escape returns to the colour of the press; the corner button switches the mode.
class HueRingHandler : public UICanvasHandler {
public:
    explicit HueRingHandler(HueWnd &wnd) : wnd_(wnd) {}
    void leftDown(const Point &point, bool *capture) override;
    void drag(const Point &point) override;
    void buttonUp(const Point &point) override;
    void dragCancelled() override;
    void paint(DibDC32 &image) override;
    std::int32_t dragMode() const { return mode_; }
    // An area of the display picture (its own pixels) changed: the next paint blends it anew.
    void pictureChanged(const QRect &area) { changed_ |= area; }

private:
    void applyAt(const Point &point);
    // Keeps the part's background with the grey disc, and the picture blended over it, for
    // an image of this size and background; the changed area of the picture is blended anew.
    void compose(const QImage &surface);

    HueWnd &wnd_;
    std::int32_t mode_ = 0; // 0 none, 1 inner picker, 2 ring
    HlsColor savedHls_;
    HsvColor savedHsv_;
    QImage base_;
    QImage composed_;
    QRgb baseBackground_ = 0;
    QRect changed_;
};

// The hue ring window (window 11): the ring with its picker, the colour chips and the
// foreground's values in RGB, HSV and HLS.
class HueWnd : public DockUICtrlWnd {
    Q_OBJECT
public:
    static constexpr std::int32_t kIndex = 11;
    static constexpr int kRingPart = 0;
    static constexpr int kChipsPart = 1;
    static constexpr std::int32_t kRingSize = 150;

    explicit HueWnd(ColorWindows &windows);
    ~HueWnd() override;

    bool createWindow(ToolWndFrame *frame, QWidget *owner, const DockWndDefault &defaults);
    std::int32_t windowIndex() const override { return kIndex; }
    bool partHint(int partIndex, Point *point, Qt::KeyboardModifiers modifiers, QString *text,
                  std::uint32_t *hintId) override;

    // Repaints the picker when the hue changed, then the ring, the chips and the values.
    bool refreshColor();
    bool hsvMode() const { return hsvMode_; }
    // Switches between the triangle and the square; the mode is kept in the settings.
    void toggleMode();
    std::int32_t renderedHue() const { return renderedHue_; }
    const HueRingGeometry &geometry() const { return geometry_; }
    const QImage &displayPicture() const { return display_; }
    ColorWindows &windows() { return windows_; }
    const HueRingHandler &ring() const { return ring_; }
    // How often the picker was painted (the hue or the mode changed).
    std::int32_t pickerPaints() const { return pickerPaints_; }
    // The 16 x 16 mode switch button as the ring shows it in a mode.
    static const QImage &modeButtonPicture(bool hsvMode);
    static std::span<const UIPartDesc> partTable();

private:
    void rebuildPicture();
    // The value labels take the colour's numbers; the ids of those whose text changed go
    // into changed, and their count is returned.
    std::size_t updateValues(std::span<int> changed);

    ColorWindows &windows_;
    HueRingHandler ring_{*this};
    ColorChipsPart chips_;
    UICanvasParams ringParams_;
    UICanvasParams chipsParams_;
    UIPartParams labelParams_;
    QFont valueFont_;
    std::vector<UIPartDesc> descs_;
    std::vector<std::uint32_t> source_;
    QImage display_;
    HueRingGeometry geometry_;
    std::int32_t renderedHue_ = -65536;
    std::int32_t pickerPaints_ = 0;
    // The mode whose picker the source picture holds, -1 before the first.
    std::int32_t sourceMode_ = -1;
    bool hsvMode_ = false;
};

} // namespace morvane
