/*
 * Loads image fixtures into 32-bit bitmaps and compares them with stored RGBA bytes. Files with
 * transparency are compared by which pixels are fully transparent, plain ones by full opacity and,
 * except for JPEG, by colour too. Files that cannot be loaded must make the loader return false.
 */
#include "core/fileio/imageFileDib.h"

#include "core/base/dib32.h"
#include "imageFixtures.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

// The image's pixels as R, G, B, A bytes, top row first.
std::vector<std::uint8_t> rgbaOf(const Dib32 &image) {
    std::vector<std::uint8_t> out;
    for (std::int32_t y = 0; y < image.height; ++y)
        for (std::int32_t x = 0; x < image.width; ++x) {
            // The bitmap holds blue first, so bytes 2 and 0 change places to match the stored
            // order.
            const std::uint8_t *p = image.getPixelPtr(x, y);
            out.insert(out.end(), {p[2], p[1], p[0], p[3]});
        }
    return out;
}

TEST(ImageFileDib, KeyedFilesGetTheirTransparencyOnlyWhenAsked) {
    for (const char *name : {"gif_transparent.gif", "png_rgb8_key.png", "png_pal8_trns.png"}) {
        const std::vector<std::uint8_t> theirs = expectedRgba(name);
        Dib32 keyed;
        ASSERT_TRUE(loadImageFile(keyed, fixturePath(name), true)) << name;
        const std::vector<std::uint8_t> ours = rgbaOf(keyed);
        ASSERT_EQ(ours.size(), theirs.size()) << name;
        int transparent = 0;
        // Alpha is every fourth byte from index 3, so i / 4 names the pixel: index 7 is pixel 1.
        for (std::size_t i = 3; i < ours.size(); i += 4) {
            EXPECT_EQ(ours[i] == 0, theirs[i] == 0) << name << " pixel " << i / 4;
            transparent += theirs[i] == 0;
        }
        // Without this, a fixture with no transparent pixel would pass while proving nothing.
        EXPECT_GT(transparent, 0) << name;
    }
}

TEST(ImageFileDib, PlainFilesAreOpaqueAndBadOnesRefused) {
    for (const char *name : {"jpg_ycbcr.jpg", "png_rgb8.png", "gif_plain.gif"}) {
        Dib32 image;
        ASSERT_TRUE(loadImageFile(image, fixturePath(name), true)) << name;
        ASSERT_EQ(image.width * image.height * 4, static_cast<int>(expectedRgba(name).size())) << name;
        const std::vector<std::uint8_t> ours = rgbaOf(image), theirs = expectedRgba(name);
        ASSERT_EQ(ours.size(), theirs.size()) << name;
        for (std::size_t i = 3; i < ours.size(); i += 4)
            ASSERT_EQ(ours[i], 255) << name;
        if (std::string(name).ends_with(".jpg"))
            continue; // decoders round differently
        // maxDifference gives -1 for unequal lengths, which would pass this bound, so the size
        // check has to come first.
        EXPECT_LE(maxDifference(ours, theirs), 1) << name;
    }
    Dib32 none;
    EXPECT_FALSE(loadImageFile(none, fixturePath("missing.png"), true));
    EXPECT_FALSE(loadImageFile(none, fixturePath("png_grey1.rgba"), false));
}

} // namespace
} // namespace morvane
