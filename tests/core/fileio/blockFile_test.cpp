/*
 * Checks how block files store strings and images, by comparing written bytes with expected ones
 * and feeding damaged bytes to the readers. The fixture's scratch file is shared by both
 * directions: a test writes or sets its bytes, rewinds where needed, then reads and looks at both
 * the result code and the final file position. That position matters as much as the code, because
 * a reader or writer that fails must still leave the file where the next block can be handled.
 */
#include "core/fileio/blockFile.h"

#include "core/base/bmpifAdapters.h"
#include "core/base/byteFields.h"
#include "core/base/channel.h"
#include "core/base/dib32.h"
#include "support/scratchFileFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace morvane {
namespace {

// Three bytes a pixel, rows packed: the 24-bit rows of a bitmap without their padding.
class Dib24 : public DibCore {
public:
    Dib24() : DibCore(3) {}
    bool create(std::int32_t w, std::int32_t h, bool topDown) override {
        return createOwned(w, h, topDown);
    }
};

class BlockFileTest : public test::ScratchFileTest {
protected:
    // Builds the 40-byte image header field by field. Bytes not set here stay zero, so comparing a
    // written header with this one also proves that its remaining bytes are zero.
    static std::string header(std::uint8_t kind, std::uint8_t bpp, std::int32_t w, std::int32_t h,
                              std::uint32_t rowBytes, std::uint32_t stored, std::uint32_t raw,
                              std::uint32_t packed) {
        std::string b(kImageHeaderSize, '\0');
        auto *p = reinterpret_cast<std::uint8_t *>(b.data());
        p[0] = kind;
        p[1] = bpp;
        putI32(p + 8, w);
        putI32(p + 12, h);
        putU32(p + 24, rowBytes);
        putU32(p + 28, stored);
        putU32(p + 32, raw);
        putU32(p + 36, packed);
        return b;
    }
};

TEST_F(BlockFileTest, StringBodiesStoreTheTextWithOneToFourZeros) {
    struct Case {
        std::string text;
        std::uint32_t stored;
    };
    // The stored length is rounded up past the text so that at least one zero follows: 3 bytes
    // become 4, while 4 bytes become 8. The empty string is the exception and stores a length of 0
    // with no zeros at all.
    for (const Case &c : {Case{"", 0}, Case{"abc", 4}, Case{"abcd", 8}, Case{"\x83\x8C", 4}}) {
        SCOPED_TRACE(c.text);
        setBytes({});
        EXPECT_EQ(BlockFileWriter::writeStringBody(file_, c.text), 4 + c.stored);
        const std::string b = bytes();
        ASSERT_EQ(b.size(), 4 + c.stored);
        EXPECT_EQ(getU32(reinterpret_cast<const std::uint8_t *>(b.data())), c.stored);
        EXPECT_EQ(b.substr(4, c.text.size()), c.text);
        EXPECT_EQ(b.find_first_not_of('\0', 4 + c.text.size()), std::string::npos);
    }
    // Read back, CP932 to UTF-8; a length beyond what the block holds is refused unread.
    setBytes(std::string("\x83\x8C\0\0", 4));
    std::string text;
    std::uint64_t consumed = 0;
    // The file holds just the 4 text bytes, since the length is passed in by the caller. The count
    // of 8 includes the 4 bytes of that length field.
    ASSERT_TRUE(BlockFileReader::readStringBody(file_, text, consumed, 4, 4));
    EXPECT_EQ(text, "レ");
    EXPECT_EQ(consumed, 8u);
    // Rewinding first makes the position checks meaningful: still being at 0 afterwards shows that
    // nothing was read.
    file_.seekToBegin();
    EXPECT_FALSE(BlockFileReader::readStringBody(file_, text, consumed, 0xFFFFFFF0u, 4));
    EXPECT_EQ(file_.position(), 0u);
    // So is one the block would hold but the file does not (a block that claims gigabytes).
    EXPECT_FALSE(BlockFileReader::readStringBody(file_, text, consumed, 1u << 24, 0xFFFFFFFFu));
    EXPECT_EQ(file_.position(), 0u);
}

TEST_F(BlockFileTest, RawImageRowsArePaddedToFourBytes) {
    Dib24 image;
    ASSERT_TRUE(image.create(3, 1, true));
    for (std::uint8_t i = 0; i < 9; ++i)
        image.getPixelPtr(0, 0)[i] = static_cast<std::uint8_t>(i + 1);
    DibBMPIF source(&image, true);
    ASSERT_EQ(BlockFileWriter::writeRawImage(file_, source), 0);
    const std::string b = bytes();
    ASSERT_EQ(b.size(), 40u + 12u);
    // Three pixels of 3 bytes make a row of 9, padded to 12 in the file. The header keeps both
    // figures, 9 as row and raw size and 12 as stored size, and its packed size is 0 because
    // nothing is compressed.
    EXPECT_EQ(b.substr(0, 40), header(0, 24, 3, 1, 9, 12, 9, 0));
    // The explicit length keeps the three padding zeros, at the first of which a plain literal
    // would end. 8 and 9 are written in hex because they are not octal digits.
    EXPECT_EQ(b.substr(40), std::string("\1\2\3\4\5\6\7\x8\x9\0\0\0", 12));

    Dib24 back;
    DibBMPIF target(&back, true);
    file_.seekToBegin();
    ASSERT_EQ(BlockFileReader::readImage(file_, target, b.size()), 0);
    EXPECT_EQ(0, std::memcmp(back.getPixelPtr(0, 0), image.getPixelPtr(0, 0), 9));
    // The reader must consume the row padding too, or the next block would be read from the wrong
    // place.
    EXPECT_EQ(file_.position(), b.size());
}

TEST_F(BlockFileTest, CompressedImagesComeBackAndTheirHeadersAreChecked) {
    Dib32 image;
    ASSERT_TRUE(image.create(70, 45, true));
    for (std::int32_t y = 0; y < 45; ++y)
        for (std::int32_t x = 0; x < 70 * 4; ++x)
            image.getPixelPtr(0, y)[x] = static_cast<std::uint8_t>(x * y / 7);
    DibBMPIF source(&image, true);
    ASSERT_EQ(BlockFileWriter::writeLzImage(file_, source), 0);
    const std::string good = bytes();
    const auto *h = reinterpret_cast<const std::uint8_t *>(good.data());
    EXPECT_EQ(h[0], 1);
    // 70 pixels of 4 bytes are 280 a row, and 45 rows make 12600 raw bytes. The stored size is the
    // packed size plus any padding to a multiple of four.
    EXPECT_EQ(getU32(h + 32), 70u * 4 * 45);
    EXPECT_EQ(getU32(h + 28) % 4, 0u);
    EXPECT_LE(getU32(h + 36), getU32(h + 28));

    Dib32 back;
    DibBMPIF target(&back, true);
    file_.seekToBegin();
    ASSERT_EQ(BlockFileReader::readImage(file_, target, good.size()), 0);
    for (std::int32_t y = 0; y < 45; ++y)
        ASSERT_EQ(0, std::memcmp(back.getPixelPtr(0, y), image.getPixelPtr(0, y), 280));

    struct Case {
        const char *what;
        std::string bytes;
        std::int32_t code;
    };
    // The damaged headers reuse the real sizes, so that each case is wrong in one respect. For
    // example, 400 bytes a row over 45 rows does agree with the raw size of 18000, but 70 pixels
    // need just 280.
    const std::uint32_t packed = getU32(h + 36);
    const std::uint32_t stored = getU32(h + 28);
    const std::string data = good.substr(40);
    // Code 56 refuses the header itself, before its sizes are used. The others come from the data:
    // 13 when the file ends early in the header or the stream, 53 when raw rows run out (300 bytes
    // hold one row of 280 and part of a second), and 43 when the stream cannot be expanded.
    const Case cases[] = {
        {"kind 2", header(2, 32, 70, 45, 280, stored, 12600, packed) + data, 56},
        {"too wide", header(1, 32, 10001, 1, 40004, stored, 40004, packed) + data, 56},
        {"too tall alone", header(1, 32, 1, 20000, 4, stored, 80000, packed) + data, 56},
        {"row bytes past the width", header(1, 32, 70, 45, 400, stored, 18000, packed) + data, 56},
        {"rows beyond the raw size", header(1, 32, 70, 45, 280, stored, 280, packed) + data, 56},
        {"packed beyond stored", header(1, 32, 70, 45, 280, stored, 12600, stored + 4) + data, 56},
        {"cut in the stream", good.substr(0, good.size() - 8), 13},
        {"cut in raw rows", header(0, 32, 70, 45, 280, 12600, 12600, 0) + std::string(300, 'x'),
         53},
        {"stream that does not expand",
         header(1, 32, 70, 45, 280, 8, 12600, 8) + "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 43},
        {"short header", good.substr(0, 39), 13},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setBytes(c.bytes);
        // A fresh image for each case, so no result depends on what an earlier one left behind.
        Dib32 out;
        DibBMPIF into(&out, true);
        EXPECT_EQ(BlockFileReader::readImage(file_, into, c.bytes.size()), c.code);
    }
    // An image that asks for more than its header describes is checked without its data.
    setBytes(header(0, 8, 5, 5, 5, 28, 25, 0) + std::string(28, '\0') + "next");
    EXPECT_EQ(BlockFileReader::readNibImageHeader(file_), 0);
    // The stored size decides the step, not the raw 25: 40 header bytes and 28 stored ones end at
    // 68, just before "next".
    EXPECT_EQ(file_.position(), 68u);
}

TEST_F(BlockFileTest, FailedBlocksAreCutBackOrSteppedOver) {
    setBytes(std::string("HEAD\x04\0\0\0abcd", 12));
    file_.seekToEnd();
    // A writer that fails leaves the file ending where its block began.
    const std::int32_t code = BlockFileWriter::guardedWrite(file_, [&] {
        BlockFileWriter::writeHead(file_, blockTag("FAIL"), 100);
        throw std::bad_alloc();
        // This return gives the lambda its int result type, which a body that just throws would
        // not have.
        return 0;
    });
    EXPECT_EQ(code, BlockCode::kMemoryException);
    EXPECT_EQ(bytes().size(), 12u);
    // A start of -1 is no position to cut at, so the cut's own code replaces the 7 passed in and
    // the file keeps its length.
    EXPECT_EQ(BlockFileWriter::truncateAt(file_, -1, 7), BlockCode::kCutFailed);
    EXPECT_EQ(bytes().size(), 12u);

    // A reader that fails leaves the file after the block.
    setBytes(std::string("HEAD\x04\0\0\0abcdNEXT", 16));
    // The callback reads nothing, yet the file ends at 12: the guard takes the length 4 from the
    // block's head and steps over 8 + 4 bytes, passing the code 41 through.
    EXPECT_EQ(BlockFileReader::guardedRead(file_, [&] { return 41; }), 41);
    EXPECT_EQ(file_.position(), 12u);
    // At 12 there are four bytes of a tag and no length after them, so the block cannot be skipped
    // and its own failure replaces 41. seekPmslBlock, given the same place, hands back the
    // caller's code instead.
    EXPECT_EQ(BlockFileReader::skipBlock(file_, 12, 41), BlockCode::kSkipFailed);
    EXPECT_EQ(BlockFileReader::seekPmslBlock(file_, 12, 41), 41);
    EXPECT_EQ(BlockFileReader::skipBlock(file_, -1, 41), BlockCode::kSkipFailed);
}

TEST(BlockFileErrorText, CoversTheTableAndNothingElse) {
    // The table runs from 0 to 65. Some entries have no message and show just their number, and a
    // code outside the range gets one fixed text.
    EXPECT_EQ(blockFileErrorText(0), "(エラーはありません)");
    EXPECT_EQ(blockFileErrorText(11), "resv(11)");
    EXPECT_EQ(blockFileErrorText(19), "(19)");
    EXPECT_EQ(blockFileErrorText(65), "オブジェクトのデータが不正です(65)");
    EXPECT_EQ(blockFileErrorText(66), "(invalid error code)");
    EXPECT_EQ(blockFileErrorText(-1), "(invalid error code)");
}

} // namespace
} // namespace morvane
