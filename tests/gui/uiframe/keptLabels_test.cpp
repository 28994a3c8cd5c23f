#include "gui/uiframe/keptLabels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace morvane {
namespace {

constexpr std::int32_t kW = 5, kH = 3;

// A kW x kH picture in the corner of a larger image: opaque greys, or with one coloured pixel.
void paintPicture(Dib32 &image, std::uint32_t seed, bool coloured) {
    image.fillAll(0x12345678u);
    for (std::int32_t y = 0; y < kH; ++y)
        for (std::int32_t x = 0; x < kW; ++x)
            *image.pixel32(x, y) = 0xFF000000u | ((seed + 37u * x + 11u * y) & 0xFF) * 0x010101u;
    if (coloured)
        *image.pixel32(kW - 1, kH - 1) = 0xFF102030u;
}

std::vector<std::uint32_t> pixelsOf(const Dib32 &image, const Box &box) {
    std::vector<std::uint32_t> px;
    for (std::int32_t y = box.y; y < box.y + box.h; ++y)
        for (std::int32_t x = box.x; x < box.x + box.w; ++x)
            px.push_back(*image.pixel32(x, y));
    return px;
}

// Grey pictures and others come back pixel for pixel, whole or in part, beside one another and
// after the room for them grew; a picture not kept writes nothing.
TEST(KeptLabels, PicturesComeBackAsTheyWereKept) {
    const QFont font;
    Dib32 image, target;
    ASSERT_TRUE(image.create(kW + 3, kH + 2, true));
    ASSERT_TRUE(target.create(20, 10, true));
    KeptLabels kept;
    std::vector<std::vector<std::uint32_t>> pictures;
    // Past the first room, with a coloured picture among grey ones on either side of the growth.
    for (std::int32_t n = 0; n < 40; ++n) {
        paintPicture(image, static_cast<std::uint32_t>(n * 29), n % 7 == 3);
        pictures.push_back(pixelsOf(image, {0, 0, kW, kH}));
        kept.keep(n, image, kW, kH, font, 1, QString::number(n));
    }
    for (std::int32_t n = 0; n < 40; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(kept.holds(n, kW, kH, font, 1, QString::number(n)));
        target.fillAll(0);
        kept.copy(n, {0, 0, kW, kH}, target, {6, 4});
        EXPECT_EQ(pixelsOf(target, {6, 4, kW, kH}), pictures[static_cast<std::size_t>(n)]);
        target.fillAll(0);
        kept.copy(n, {1, 1, 3, 2}, target, {0, 0});
        const std::vector<std::uint32_t> &p = pictures[static_cast<std::size_t>(n)];
        EXPECT_EQ(pixelsOf(target, {0, 0, 3, 2}),
                  (std::vector<std::uint32_t>{p[6], p[7], p[8], p[11], p[12], p[13]}));
    }
    target.fillAll(0);
    kept.copy(40, {0, 0, kW, kH}, target, {0, 0});
    kept.copy(0, {0, 0, kW + 1, kH}, target, {0, 0});
    kept.copy(0, {0, 0, kW, kH}, target, {16, 0});
    EXPECT_EQ(pixelsOf(target, {0, 0, 20, 10}), std::vector<std::uint32_t>(200, 0));
}

// A picture is held only for what it was drawn from: its exact text (however the caller's
// string came to be), the size, font and scale, and only while nothing else replaced it.
TEST(KeptLabels, APictureIsHeldOnlyForWhatItWasDrawnFrom) {
    QFont font, other;
    other.setPixelSize(font.pixelSize() > 0 ? font.pixelSize() + 3 : 20);
    Dib32 image;
    ASSERT_TRUE(image.create(kW, kH, true));
    paintPicture(image, 9, false);
    QString text = QStringLiteral("名前");
    text.append(QStringLiteral("abc")); // characters of its own, shared with the kept copy
    KeptLabels kept;
    kept.keep(2, image, kW, kH, font, 1, text);
    QString changedInPlace = text;
    changedInPlace[0] = QChar('X');
    struct Case {
        const char *what;
        std::int32_t n, w, h;
        const QFont *font;
        std::int32_t scale;
        QString text;
        bool held;
    } cases[] = {
        {"the kept text", 2, kW, kH, &font, 1, text, true},
        {"an equal text of its own", 2, kW, kH, &font, 1, QString::fromUtf8(text.toUtf8()), true},
        {"a copy changed since", 2, kW, kH, &font, 1, changedInPlace, false},
        {"the text cut short", 2, kW, kH, &font, 1, text.left(4), false},
        {"another index", 1, kW, kH, &font, 1, text, false},
        {"past the kept ones", 3, kW, kH, &font, 1, text, false},
        {"another width", 2, kW + 1, kH, &font, 1, text, false},
        {"another height", 2, kW, kH - 1, &font, 1, text, false},
        {"another font", 2, kW, kH, &other, 1, text, false},
        {"another scale", 2, kW, kH, &font, 2, text, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kept.holds(c.n, c.w, c.h, *c.font, c.scale, c.text), c.held);
    }
    EXPECT_EQ(text, QStringLiteral("名前abc"));

    // A label kept at another size forgets those of the old one.
    kept.keep(0, image, kW - 1, kH, font, 1, text);
    EXPECT_TRUE(kept.holds(0, kW - 1, kH, font, 1, text));
    EXPECT_FALSE(kept.holds(2, kW, kH, font, 1, text));
    EXPECT_FALSE(kept.holds(2, kW - 1, kH, font, 1, text));
    // Nothing is kept from outside the image.
    kept.keep(1, image, kW - 1, kH + 1, font, 1, text);
    EXPECT_FALSE(kept.holds(1, kW - 1, kH + 1, font, 1, text));
    EXPECT_TRUE(kept.holds(0, kW - 1, kH, font, 1, text));
}

} // namespace
} // namespace morvane
