#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>

namespace morvane {

class BMP;

// A picture control: paints its bitmap stretched over the whole control, or its background
// colour while it holds none (a colour swatch).
class BMViewWnd : public QWidget {
    Q_OBJECT
public:
    explicit BMViewWnd(QWidget *parent = nullptr);

    // 0x00BBGGRR; white after construction. Writers repaint the control themselves.
    std::uint32_t background = 0xFFFFFF;

    // Copies the bitmap and repaints; false (the previous picture kept) for none or a bitmap
    // that cannot be copied.
    bool setImage(const BMP *bitmap);
    const QImage &image() const { return image_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage image_;
};

} // namespace morvane
