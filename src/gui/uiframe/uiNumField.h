#pragma once

#include <QLineEdit>

#include <cstdint>
#include <functional>

namespace morvane {

// The numeric field of the numeric edit part: one integer or fixed-point number (units of
// 1/10^decimals) kept inside its range, shown as text, read back from typed text and stepped
// by the arrow keys and the wheel. Changes the user makes are reported through onUpdate.
class UINumField : public QLineEdit {
    Q_OBJECT
public:
    explicit UINumField(QWidget *parent = nullptr);

    // Value, range and decimals; the value is clamped to the range.
    void set(std::int32_t value, std::int32_t min, std::int32_t max, std::int32_t decimals);
    std::int32_t value() const { return value_; }
    std::int32_t min() const { return min_; }
    std::int32_t max() const { return max_; }
    std::int32_t decimals() const { return decimals_; }
    void setStep(std::int32_t step) { step_ = step; }
    std::int32_t step() const { return step_; }
    // Stores v clamped; with show also shows it. True when the stored value changed.
    bool setValue(std::int32_t v, bool show);
    // Writes the value as text.
    void showValue();
    // Reads the typed text into the value; true when it parsed (and the value may be used).
    bool readValue();
    // One step of delta (keys: Ctrl fine, Shift coarse); true.
    bool stepValue(std::uint32_t keys, std::int32_t delta);
    // The text of a value with these decimals.
    static QString formatValue(std::int32_t value, std::int32_t decimals);

    // Called after the user typed or stepped the value.
    std::function<void()> onUpdate;
    // Called when the field loses the focus.
    std::function<void()> onFinished;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    std::int32_t value_ = 0;
    std::int32_t min_ = 0;
    std::int32_t max_ = 100;
    std::int32_t decimals_ = 0;
    std::int32_t step_ = 10;
    bool showing_ = false;
};

} // namespace morvane
