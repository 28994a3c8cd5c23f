#include "core/base/alignedArray.h"
#include "core/base/alignedImage.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace morvane {
namespace {

TEST(AlignedArray, AlignsDataAndMarksPadding) {
    AlignedArray a(4);
    ASSERT_TRUE(a.resize(10));
    EXPECT_EQ(a.byteSize(), 56u);
    const auto pad = a.data() - a.raw();
    EXPECT_GE(pad, 0);
    EXPECT_LT(pad, 16);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a.data()) % 16, 0u);
    for (auto p = a.raw(); p < a.data(); ++p)
        EXPECT_EQ(*p, 0xFF);
}

TEST(AlignedArray, SameCountKeepsBlockOtherCountReplacesIt) {
    AlignedArray a(4);
    ASSERT_TRUE(a.resize(10));
    a.as<std::int32_t>()[3] = 77;
    const auto *block = a.data();
    ASSERT_TRUE(a.resize(10));
    EXPECT_EQ(a.data(), block);
    EXPECT_EQ(a.as<std::int32_t>()[3], 77);
    ASSERT_TRUE(a.resize(11));
    EXPECT_EQ(a.count(), 11u);
}

TEST(AlignedArray, ZeroCountStillGivesData) {
    AlignedArray a;
    ASSERT_TRUE(a.resize(0));
    EXPECT_EQ(a.byteSize(), 16u);
    EXPECT_NE(a.data(), nullptr);
}

TEST(AlignedArray, ReleaseKeepsElementSize) {
    AlignedArray a(8);
    ASSERT_TRUE(a.resize(3));
    a.release();
    EXPECT_EQ(a.count(), 0u);
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_EQ(a.elementSize(), 8u);
    a.init();
    EXPECT_EQ(a.elementSize(), 1u);
}

TEST(AlignedArray, HugeCountFailsAndLeavesArrayEmpty) {
    AlignedArray a(16);
    EXPECT_FALSE(a.resize(UINT64_MAX / 8));
    EXPECT_EQ(a.count(), 0u);
    EXPECT_EQ(a.data(), nullptr);
}

// An array the caller writes whole is faulted in at once when it is large; otherwise it is
// the same array: aligned data after 0xFF padding, every byte writable, the block kept for the
// same count, and an impossible count refused with the array left empty.
TEST(AlignedArray, ForWriteIsTheSameArrayAtEverySize) {
    for (const std::uint64_t count : {std::uint64_t{10}, std::uint64_t{3} << 20}) {
        SCOPED_TRACE(count);
        AlignedArray a(4);
        ASSERT_TRUE(a.resizeForWrite(count));
        EXPECT_EQ(a.count(), count);
        EXPECT_EQ(a.byteSize(), count * 4 + 16);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a.data()) % 16, 0u);
        for (auto p = a.raw(); p < a.data(); ++p)
            EXPECT_EQ(*p, 0xFF);
        a.as<std::int32_t>()[count - 1] = 77;
        const auto *block = a.data();
        ASSERT_TRUE(a.resizeForWrite(count));
        EXPECT_EQ(a.data(), block);
        EXPECT_EQ(a.as<std::int32_t>()[count - 1], 77);
    }
    AlignedArray huge(16);
    EXPECT_FALSE(huge.resizeForWrite(UINT64_MAX / 8));
    EXPECT_EQ(huge.data(), nullptr);
}

TEST(ElemBuffer, AllocZeroedClearsAndAllocRejectsOverflow) {
    ElemBuffer b(8);
    ASSERT_TRUE(b.allocZeroed(5));
    EXPECT_EQ(b.byteSize(), 40);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(b.data()[i], 0);
    EXPECT_FALSE(b.alloc(0x7FFFFFFF));
    EXPECT_EQ(b.count(), 0);
    EXPECT_EQ(b.data(), nullptr);
    EXPECT_EQ(b.elementSize(), 8);
}

TEST(AlignedImage, EnsureKeepsBufferCreateReplacesIt) {
    AlignedImage img;
    img.init2();
    ASSERT_TRUE(img.ensure16u({7, 3}));
    EXPECT_GE(img.rowStep, 14);
    const auto *first = img.data;
    ASSERT_TRUE(img.ensure16u({7, 3}));
    EXPECT_EQ(img.data, first);

    AlignedImage four;
    ASSERT_TRUE(four.create({5, 5}));
    four.row(4)[19] = 1; // last byte of the last row is inside the buffer
    EXPECT_EQ(four.bytesPerPixel, 4);
    EXPECT_FALSE(four.create({0, 5}));
    EXPECT_EQ(four.data, nullptr);
}

TEST(AlignedImage, EnsureOfAnotherPixelSizeNeverKeepsATooSmallBuffer) {
    // Same width and height but narrower pixels: keeping the buffer would let the caller
    // write past its rows.
    AlignedImage img;
    ASSERT_TRUE(img.create8u({100, 2}));
    ASSERT_TRUE(img.ensure16u({100, 2}));
    EXPECT_EQ(img.bytesPerPixel, 2);
    EXPECT_GE(img.rowStep, 200);
    img.row(1)[199] = 1;
    ASSERT_TRUE(img.ensure8({100, 2}));
    EXPECT_EQ(img.bytesPerPixel, 8);
    EXPECT_GE(img.rowStep, 800);
    img.row(1)[799] = 1;
}

TEST(FlagGuard, RestoresFlagAtScopeEnd) {
    std::uint8_t busy = 0;
    {
        FlagGuard guard(busy, 1, 0);
        EXPECT_EQ(busy, 1);
    }
    EXPECT_EQ(busy, 0);
}

} // namespace
} // namespace morvane
