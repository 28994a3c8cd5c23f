#pragma once

#include "gui/uiframe/uiPart.h"

#include <array>

namespace morvane {

// One thumb of a slider: its range and its value.
struct UISliderThumb {
    std::int32_t min = 0;
    std::int32_t max = 100;
    std::int32_t value = 0;
};

// The slider's handler; index names the thumb a call is about.
class UISliderHandler : public UIPartHandler {
public:
    // Once per thumb at creation; may set min, max and value. False: the block's default range.
    virtual bool getRange(UISliderThumb *) { return false; }
    // A drag began, with the value under the cursor (clamped to the thumb's range).
    virtual void dragStarted(std::int32_t) {}
    // A drag ended with its final value, or cancelled (null).
    virtual void dragEnded(const std::int32_t *) {}
    // The thumb's value now; false: it has none.
    virtual bool getValue(std::int32_t *value) = 0;
    // A value during a drag; true when it changed (the part redraws).
    virtual bool setValue(std::int32_t value) = 0;
    // A wheel or right-button step, not clamped: the handler limits it. True when it changed.
    virtual bool stepValue(std::int32_t value) = 0;
    // Orientations 1 and 3 paint the inside of the track after it is filled.
    virtual void paintTrack(DibDC32 &, const Box &) {}
};

struct UISliderParams : UIPartParams {
    // 0 horizontal thin track, 1 horizontal handler-painted, 2 vertical thin, 3 vertical
    // handler-painted; other values: horizontal geometry, nothing drawn.
    std::int32_t orientation = 0;
    std::int32_t thumbCount = 1; // 1..3
    std::int32_t defaultValue = 0;
    std::int32_t defaultMin = 0;
    std::int32_t defaultMax = 100;
    std::int32_t step = 1;
    bool wheelEnabled = false;
    ColorRef trackColor = 0x333333;
    ColorRef trackColor2 = 0x333333;
    UISliderHandler *handler = nullptr;
};

// A horizontal or vertical slider (kind 9) with one to three thumbs, each with its own range.
// The left button drags the nearest thumb (never past its neighbours), the right button steps
// it, the wheel moves it, Esc and a lost capture cancel a drag.
class UISliderPart : public UIPart {
public:
    static constexpr int kMaxThumbs = 3;

    std::int32_t kind() const override { return kUISlider; }
    bool createImpl() override;
    bool afterLayout() override;
    bool capture(const Point *point, bool redraw) override;
    bool release(const Point *point, bool redraw, bool releaseCapture) override;
    bool onCaptureChanged() override;
    bool onKeyDown(const UIKey &key) override;
    bool onButtonDown(const UIMouse &mouse) override;
    bool onButtonUp(const UIMouse &mouse) override;
    bool onMouseMove(const UIMouse &mouse) override;
    bool onMouseWheel(const UIMouse &mouse) override;
    bool draw(DibDC32 &buffer, const Box &clip) override;

    bool vertical() const;
    const Box &track() const { return track_; }
    const Box &hitBox() const { return hitBox_; }
    int thumbCount() const;
    const UISliderThumb &thumb(int i) const { return thumbs_[i]; }
    // The value of thumb i under the point (not clamped to a drag).
    std::int32_t valueAt(const Point &point, int thumb) const;
    // The offset of a value along the track from its start.
    std::int32_t offsetOf(int thumb, std::int32_t value) const;
    // The thumb that owns position d along a track of this length.
    int thumbAt(std::int32_t d, std::int32_t length);
    int dragThumb() const { return dragThumb_; }
    std::int32_t clampMin() const { return clampMin_; }
    std::int32_t clampMax() const { return clampMax_; }
    // A pop-up opened under a right-button press lets that button's release end the drag.
    void setRightButtonDrag(bool on) { rightButtonDrag_ = on; }
    UISliderParams *params() const { return params_; }

    // The default track painter: a horizontal gradient from the sender slider's trackColor to
    // trackColor2 across box. A box narrower than 2 pixels is filled with trackColor. False
    // when the box's origin is outside the buffer or no slider sent.
    static bool paintGradientTrack(UIPartHandler &handler, DibDC32 &buffer, const Box &box);

private:
    // A button press there reaches the slider: it takes input, is enabled and the point lies
    // in the hit box.
    bool takesPress(const Point &point) const;
    // The left button's release: the drag ends at the point; false without one.
    bool endDrag(const Point &point);
    // The right button's press: the thumb under the point steps towards it.
    bool stepTowards(const Point &point);
    int thumbUnder(const Point &point);
    void setDragRange(int thumb);
    std::int32_t clampDrag(std::int32_t value) const;
    bool readValue(int thumb, std::int32_t *value);

    UISliderParams *params_ = nullptr;
    UISliderHandler *handler_ = nullptr;
    Box track_;
    Box hitBox_;
    std::array<UISliderThumb, kMaxThumbs> thumbs_{};
    bool rightButtonDrag_ = false;
    int dragThumb_ = 0;
    std::int32_t clampMin_ = 0;
    std::int32_t clampMax_ = 0;
};

} // namespace morvane
