/*
 * Opens and saves pictures by file type and checks what arrives on the other side. A type index
 * comes from the extension and picks the handlers; a loader then sends commands to a fake
 * document, which counts sessions and keeps the bitmap. Saving runs the other way: the savers take
 * the composite image from the same fake, and readImageFile reads the file back. Refusals are
 * judged by the warnings in the message sink and by a session count that stays at zero. The
 * handler table outlives a test, so what one installs it also takes out.
 */
#include "core/base/appException.h"
#include "core/base/bmp.h"
#include "core/base/bmpWriter.h"
#include "core/fileio/fileTypeDocument.h"
#include "core/fileio/fileTypeNames.h"
#include "core/fileio/fileTypeTables.h"
#include "core/fileio/imageProgress.h"
#include "core/fileio/jpeg6bFileLoader.h"
#include "core/fileio/jpeg6bFileSaver.h"
#include "core/fileio/pngFileLoader.h"
#include "core/fileio/pngFileSaver.h"
#include "imageFixtures.h"
#include "platform/file.h"
#include "support/countingProgressDialogs.h"
#include "support/recordingMessageSink.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace morvane {
namespace {

using Kind = RecordingMessageSink::Kind;

// Records the commands a loader sends and serves a composite image to the savers.
class FakeDocument : public FileTypeDocument {
public:
    bool cmdGlobalBegin() override {
        ++sessions;
        return true;
    }
    // Keeps the bitmap in `paper`, so that a test can look at its depth and pixels after the
    // loader has returned.
    bool cmdNewPaperFromBmp(BMP &bitmap) override {
        paper.assign(bitmap);
        return true;
    }
    // The document keeps ownership of the composite; a saver borrows the pointer for the duration
    // of the save.
    BMPIF *compositeImage() override { return composite.get(); }
    JpegOptions jpegOptions() const override { return jpeg; }
    bool saveBmp32() const override { return bmp32; }

    int sessions = 0;
    BMP paper;
    BMP image;
    // Built from the address of `image`, so it has to be declared after it. A test may refill
    // `image` before a save, and the composite then shows the new pixels.
    std::unique_ptr<BmpBMPIF> composite = std::make_unique<BmpBMPIF>(&image);
    JpegOptions jpeg;
    bool bmp32 = false;
};

// Picks the type from the name alone, as loadByType is given an index and not a path. A name
// without a known extension passes -1 on.
bool open(FakeDocument &doc, const std::string &path, Box &out) {
    File file(path, File::ModeRead);
    return loadByType(doc, file, FileTypeNames::indexOf(path), out);
}

TEST(FileTypeNames, IndexFromTheExtension) {
    struct Case {
        const char *path;
        std::int32_t index;
    };
    // Case does not matter, and the extension is taken from the last part of the path:
    // "dir.png/x.PNG" has one, "a.png/" has none. The spelling "jpeg" is not in the table, so it
    // gives -1 like a missing extension.
    for (const Case c :
         {Case{"a/b.mvp", 0}, Case{"PIC.BMP", 1}, Case{"x.Jpg", 2}, Case{"dir.png/x.PNG", 3},
          Case{"p.psd", 4}, Case{"g.gif", 5}, Case{"s.MVS", 6}, Case{"x.jpeg", -1},
          Case{"noext", -1}, Case{"dot.", -1}, Case{"a.png/", -1}})
        EXPECT_EQ(FileTypeNames::indexOf(c.path), c.index) << c.path;
    EXPECT_STREQ(FileTypeNames::nameOf(3), "png");
    // 7 is one past the last type, 6, and gets a name all the same, so the result can be printed
    // without a check.
    EXPECT_STREQ(FileTypeNames::nameOf(7), "unknown");
}

TEST(FileTypeTables, ImagesBecomePapersThroughCommands) {
    struct Case {
        const char *file;
        std::int32_t paperBits;
    };
    // Grey JPEGs become 24 bits, palette PNGs with transparency 32 bits.
    for (const Case c :
         {Case{"jpg_grey.jpg", 24}, Case{"png_pal8_trns.png", 32}, Case{"png_grey4.png", 8},
          Case{"png_rgba16.png", 32}, Case{"gif_plain.gif", 8}}) {
        FakeDocument doc;
        Box out;
        ASSERT_TRUE(open(doc, fixturePath(c.file), out)) << c.file;
        EXPECT_EQ(doc.sessions, 1) << c.file;
        EXPECT_EQ(out, (Box{0, 0, 13, 7})) << c.file;
        EXPECT_EQ(BMP::bitsOfPixelType(doc.paper.pixelType), c.paperBits) << c.file;
    }
    FakeDocument doc;
    Box out;
    ASSERT_TRUE(open(doc, fixturePath("jpg_grey.jpg"), out));
    const std::uint8_t *p = doc.paper.rowAddress(4, 4);
    // Grey spread over 24 bits must have three equal colour bytes in a pixel.
    EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]);
}

TEST(FileTypeTables, LargePicturesShowTheProgressWindowWhileTheyOpenAndSave) {
    TempDir dir;
    // 2000 x 1000 is the first size that takes long; one row less does not.
    const std::vector<std::uint8_t> grey(2000 * 1000, 0x80);
    // The last argument is the length of a source row. Both files can share the buffer, as the
    // smaller one just leaves its last row unused.
    ASSERT_TRUE(writeBmpFile8(dir.file("large.bmp"), 72, {2000, 1000}, grey.data(), 2000));
    ASSERT_TRUE(writeBmpFile8(dir.file("small.bmp"), 72, {2000, 999}, grey.data(), 2000));
    for (const char *name : {"large.bmp", "small.bmp"}) {
        SCOPED_TRACE(name);
        CountingProgressDialogs dialogs;
        FakeDocument doc;
        Box out;
        ASSERT_TRUE(open(doc, dir.file(name), out));
        EXPECT_EQ(dialogs.titles, name[0] == 'l' ? std::vector<std::string>{"画像の読み込み"}
                                                 : std::vector<std::string>{});
    }
    struct Case {
        std::int32_t type;
        Size size;
        bool saving;
        std::vector<std::string> titles;
    };
    // The limit is on the area, 2,000,000 pixels. Negative sides, as in a bitmap stored the other
    // way up, must still count: -2000 by -1000 reaches it, while 1999 by 1000 stays 1000 pixels
    // below.
    const Case cases[] = {
        {FileTypeNames::kPng, {4000, 3000}, true, {"画像の保存"}},
        {FileTypeNames::kJpeg, {-2000, -1000}, false, {"画像の読み込み"}},
        {FileTypeNames::kGif, {1999, 1000}, false, {}},
        // The paper file and PSD show their own windows with their steps.
        {FileTypeNames::kPaper, {4000, 3000}, true, {}},
        {FileTypeNames::kPsd, {4000, 3000}, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        CountingProgressDialogs dialogs;
        // The returned window is a temporary and closes at the end of this statement; the title
        // was noted when it opened, so it can still be compared afterwards.
        EXPECT_EQ(openImageProgress(c.type, c.size, c.saving) != nullptr, !c.titles.empty());
        EXPECT_EQ(dialogs.titles, c.titles);
    }
    // Without installed dialogs nothing opens.
    EXPECT_EQ(openImageProgress(FileTypeNames::kPng, {4000, 3000}, false), nullptr);
}

TEST(FileTypeTables, KeyColoursBecomeAlpha) {
    for (const char *name : {"png_rgb8_key.png", "gif_transparent.gif", "png_pal8_trns.png"}) {
        FakeDocument doc;
        Box out;
        ASSERT_TRUE(open(doc, fixturePath(name), out)) << name;
        ASSERT_EQ(doc.paper.pixelType, 5) << name;
        const std::vector<std::uint8_t> ours = rgbaOf(doc.paper), theirs = expectedRgba(name);
        ASSERT_EQ(ours.size(), theirs.size());
        // Starts at byte 3 and steps by 4 to compare the alpha alone. The colour under a
        // transparent pixel is left open.
        for (std::size_t i = 3; i < ours.size(); i += 4)
            EXPECT_EQ(ours[i], theirs[i]) << name << " pixel " << i / 4;
    }
}

TEST(FileTypeTables, SmallBmpDepthsAreWidened) {
    TempDir dir;
    struct Case {
        std::int32_t bits, paperBits;
    };
    for (const Case c : {Case{4, 8}, Case{1, 8}, Case{16, 32}, Case{24, 24}}) {
        BMP source;
        ASSERT_TRUE(source.create(6, 3, c.bits));
        const std::string path = dir.file("d.bmp");
        // Puts a one-byte file at the path first, so saveFile writes over a file that exists. The
        // loop uses the same path again for the next depth.
        ASSERT_TRUE(writeFileBytes(path, "x"));
        ASSERT_TRUE(source.saveFile(path));
        FakeDocument doc;
        Box out;
        ASSERT_TRUE(open(doc, path, out)) << c.bits;
        EXPECT_EQ(BMP::bitsOfPixelType(doc.paper.pixelType), c.paperBits) << c.bits;
        EXPECT_EQ(out, (Box{0, 0, 6, 3}));
    }
}

TEST(FileTypeTables, ImagesAbovePaperLimitsAreRefused) {
    TempDir dir;
    struct Case {
        std::int32_t w, h;
        bool opens;
    };
    // Each side has its own limit of 12000, which is itself allowed. The refused pictures are
    // small in area, so a check on the number of pixels alone would let them in.
    for (const Case c : {Case{12000, 2, true}, Case{12001, 10, false}, Case{3, 12001, false}}) {
        RecordingMessageSink::Installed sink;
        BMP source;
        ASSERT_TRUE(source.create(c.w, c.h, 8));
        const std::string path = dir.file("big.png");
        {
            // The inner scope closes the file before it is opened again for reading; otherwise
            // part of the picture could still be waiting in a buffer.
            File f(path, File::ModeCreate | File::ModeWrite);
            BmpBMPIF image(&source);
            ASSERT_TRUE(PngFileSaverBmp(f, image, false).save());
        }
        FakeDocument doc;
        Box out;
        EXPECT_EQ(open(doc, path, out), c.opens) << c.w;
        if (!c.opens) {
            char text[300];
            std::snprintf(text, sizeof(text),
                          "用紙の制限サイズ(W12000, H12000)を超えたファイルは開くことが出来ません！"
                          "\n\t開こうとした画像サイズ=(W%d, H%d)\n",
                          c.w, c.h);
            EXPECT_EQ(sink.texts(Kind::Warning), std::vector<std::string>{text});
            // No session was begun, so the document saw nothing of the refused picture.
            EXPECT_EQ(doc.sessions, 0);
        }
    }
}

// Headers whose fields overflow 32-bit arithmetic: the most negative height, and planes and
// bits of 65535 each. Neither may pass the size check nor trap in the probe.
TEST(FileTypeTables, OverflowingBmpHeadersAreRefused) {
    TempDir dir;
    // 14 bytes of file header, 40 of info header and one row: a single 24-bit pixel takes 3 bytes,
    // padded to 4.
    std::string bytes(14 + 40 + 4, '\0');
    // Writes the low `n` bytes of `v`, lowest first, as BMP fields are stored: put(0, 0x4D42, 2)
    // gives 0x42, 0x4D, the letters "BM".
    const auto put = [&](std::size_t at, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            bytes[at + i] = static_cast<char>(v >> (8 * i));
    };
    put(0, 0x4D42, 2);
    put(2, static_cast<std::uint32_t>(bytes.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, 1, 4);
    put(22, 0x80000000u, 4); // height -2^31
    put(26, 1, 2);
    put(28, 24, 2);
    const std::string tall = dir.file("tall.bmp");
    ASSERT_TRUE(writeFileBytes(tall, bytes));
    // The height goes back to 1, so planes and bits are the remaining trouble. 65535 * 65535 is
    // 4294836225, more than a signed 32-bit number can hold.
    put(22, 1, 4);
    put(26, 0xFFFF, 2);
    put(28, 0xFFFF, 2);
    const std::string deep = dir.file("deep.bmp");
    ASSERT_TRUE(writeFileBytes(deep, bytes));

    RecordingMessageSink::Installed sink;
    FakeDocument doc;
    Box out;
    EXPECT_FALSE(open(doc, tall, out));
    // The height is shown without its sign as 2147483648, one more than the largest signed 32-bit
    // value, so the message needs a wider type than the header field.
    EXPECT_EQ(sink.texts(Kind::Warning),
              std::vector<std::string>{
                  "用紙の制限サイズ(W12000, H12000)を超えたファイルは開くことが出来ません！\n"
                  "\t開こうとした画像サイズ=(W1, H2147483648)\n"});
    File file(deep, File::ModeRead);
    ImageFileInfo info;
    ASSERT_TRUE(probeBmpFile(file, info));
    // The probe itself succeeds and reports a depth of 0 in place of a product that does not fit;
    // the load after it is what refuses the file.
    EXPECT_EQ(info.bitsPerPixel, 0);
    EXPECT_FALSE(open(doc, deep, out));
    EXPECT_EQ(doc.sessions, 0);
}

// A small file may declare an image far beyond any paper: it is refused from its header,
// before a row is decoded or its bitmap made.
TEST(FileTypeTables, ReadImageFileChecksTheSizeBeforeDecoding) {
    TempDir dir;
    BMP source;
    makePattern(source, 16, 8, 24);
    const std::string path = dir.file("huge.jpg");
    {
        File out(path, File::ModeCreate | File::ModeWrite);
        ASSERT_TRUE(Jpeg6bFileSaverBmp(source).save(out, JpegOptions{}));
    }
    std::string bytes = readFileBytes(path);
    // FF C0 marks the frame header of a baseline JPEG. Behind the marker come two bytes of length
    // and one of precision, which puts the height at +5 and the width at +7.
    const std::size_t sof = bytes.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    for (const std::size_t at : {sof + 5, sof + 7}) { // height, width: 30000
        // JPEG stores its numbers high byte first: 0x7530 is 30000.
        bytes[at] = static_cast<char>(0x75);
        bytes[at + 1] = static_cast<char>(0x30);
    }
    ASSERT_TRUE(writeFileBytes(path, bytes));
    // The size has to be checked with and without a caller's info record, since the null case
    // leaves the function to find the size for itself.
    for (const bool withInfo : {false, true}) {
        RecordingMessageSink::Installed sink;
        BMP bitmap;
        ImageFileInfo info;
        File file(path, File::ModeRead);
        EXPECT_FALSE(readImageFile(bitmap, file, withInfo ? &info : nullptr));
        EXPECT_FALSE(bitmap.hasBits());
        if (withInfo) {
            // The declared width is reported even though the read is refused.
            EXPECT_EQ(info.width, 30000);
        }
        // readImageFile reports the size as an error, unlike loadByType, which warns.
        EXPECT_NE(sink.joined(Kind::Error).find("W30000, H30000"), std::string::npos);
        EXPECT_TRUE(sink.texts(Kind::Warning).empty());
    }
}

TEST(FileTypeTables, UnknownAndUninstalledTypesAreUnsupported) {
    const std::string unsupported = AppException::messageOf(21);
    // -1 and 7 lie outside the table; 0, 4 and 6 are the paper, PSD and script types, which have
    // no handlers until someone installs them. Both groups must end in the same message.
    for (const std::int32_t index : {-1, 7, 0, 4, 6}) {
        RecordingMessageSink::Installed sink;
        File file(fixturePath("png_rgb8.png"), File::ModeRead);
        FakeDocument doc;
        Box out;
        EXPECT_FALSE(loadByType(doc, file, index, out)) << index;
        EXPECT_EQ(sink.texts(Kind::Warning), std::vector<std::string>{unsupported}) << index;
        // The file is still at its start, so the caller could try it as another type.
        EXPECT_EQ(file.position(), 0u);
    }
    // A PNG named as a JPEG fails its probe the same way.
    RecordingMessageSink::Installed sink;
    File file(fixturePath("png_rgb8.png"), File::ModeRead);
    FakeDocument doc;
    Box out;
    EXPECT_FALSE(loadByType(doc, file, FileTypeNames::kJpeg, out));
    EXPECT_EQ(sink.texts(Kind::Warning).back(), unsupported);
}

// Reports a picture of 1 x 1, small enough to pass the size limits, so loadByType goes on to the
// loader.
bool probeAnything(File &, ImageFileInfo &info) {
    info.width = info.height = 1;
    return true;
}
// Begins a session so that the test can see in the document that this loader was the one called.
bool loadAnything(FileTypeDocument &doc, File &, Box &out) {
    out = {0, 0, 1, 1};
    return doc.cmdGlobalBegin();
}

TEST(FileTypeTables, PaperScriptAndPsdHandlersAreInstalled) {
    // PNG has handlers of its own, and an attempt to replace them is turned down.
    EXPECT_FALSE(installFileTypeHandlers(FileTypeNames::kPng, {probeAnything, loadAnything}));
    ASSERT_TRUE(installFileTypeHandlers(FileTypeNames::kPsd, {probeAnything, loadAnything}));
    File file(fixturePath("png_rgb8.png"), File::ModeRead);
    FakeDocument doc;
    Box out;
    EXPECT_TRUE(loadByType(doc, file, FileTypeNames::kPsd, out));
    EXPECT_EQ(doc.sessions, 1);
    // Empty handlers take the entry out again. Left in place, they would make the test of
    // uninstalled types fail when it runs later in the same process.
    installFileTypeHandlers(FileTypeNames::kPsd, {});
    EXPECT_EQ(fileTypeHandlers(FileTypeNames::kPsd).loader, nullptr);
}

TEST(FileTypeTables, SaversWriteTheCompositeAndKeepTheOldFileOnFailure) {
    TempDir dir;
    FakeDocument doc;
    makePattern(doc.image, 9, 5, 32);
    doc.jpeg.grey = 1;
    struct Case {
        const char *name;
        bool bmp32;
        std::int32_t readBits;
    };
    // The source has 32 bits throughout. PNG and JPEG come back with 24, and for BMP the
    // document's setting decides between 24 and 32.
    for (const Case c : {Case{"a.png", false, 24}, Case{"a.bmp", false, 24},
                         Case{"b.bmp", true, 32}, Case{"a.jpg", false, 24}}) {
        doc.bmp32 = c.bmp32;
        const std::string path = dir.file(c.name);
        ASSERT_TRUE(saveByType(doc, path, {0, 0, 9, 5}, FileTypeNames::indexOf(path))) << c.name;
        BMP back;
        ImageFileInfo info;
        File file(path, File::ModeRead);
        ASSERT_TRUE(readImageFile(back, file, &info)) << c.name;
        EXPECT_EQ(BMP::bitsOfPixelType(back.pixelType), c.readBits) << c.name;
        // The third character picks out "a.jpg". Its depth reads back as 24 even when grey, so the
        // flag from the probe has to tell whether the option was followed.
        if (c.name[2] == 'j') {
            EXPECT_EQ(info.flag1, 1); // the document's options asked for grey
        }
    }
    // GIF can be opened but not saved. The refusal must come before the file is created, or an
    // empty one would stay behind.
    EXPECT_FALSE(saveByType(doc, dir.file("a.gif"), {}, FileTypeNames::kGif));
    EXPECT_FALSE(std::filesystem::exists(dir.file("a.gif")));

    // A 16-bit composite cannot be written as PNG: the old file stays, nothing is left over.
    const std::string before = readFileBytes(dir.file("a.png"));
    RecordingMessageSink::Installed sink;
    // Refills the image that the composite refers to, so the next save meets a depth that the PNG
    // saver does not take.
    doc.image.create(4, 4, 16);
    EXPECT_FALSE(saveByType(doc, dir.file("a.png"), {}, FileTypeNames::kPng));
    EXPECT_EQ(readFileBytes(dir.file("a.png")), before);
    // The four files saved by the loop are the whole content of the directory; a temporary file
    // left by the failed save would make five.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              4);
}

TEST(FileTypeTables, ReadImageFileByExtension) {
    struct Case {
        const char *file;
        bool ok;
        std::int32_t bits;
    };
    // The depth is the one stored in the file: a 1-bit PNG stays at 1 bit here, with no widening
    // for a paper.
    for (const Case c : {Case{"gif_plain.gif", true, 8}, Case{"jpg_ycbcr.jpg", true, 24},
                         Case{"png_grey1.png", true, 1}, Case{"make-fixtures.sh", false, 0}}) {
        BMP bitmap;
        File file(fixturePath(c.file), File::ModeRead);
        EXPECT_EQ(readImageFile(bitmap, file, nullptr), c.ok) << c.file;
        if (c.ok) {
            EXPECT_EQ(BMP::bitsOfPixelType(bitmap.pixelType), c.bits) << c.file;
        }
    }
    // With a key record the palette transparency stays in the table, uncomposited.
    PngColorKey key;
    ImageFileInfo info;
    // The record is passed by address, so `key` has to outlive the read.
    info.transparencyKey = &key;
    BMP bitmap;
    File file(fixturePath("png_pal8_trns.png"), File::ModeRead);
    ASSERT_TRUE(readImageFile(bitmap, file, &info));
    // The bitmap keeps its palette type, 2; the same file opened for a paper gives type 5 with
    // alpha.
    EXPECT_EQ(bitmap.pixelType, 2);
    EXPECT_EQ(key.paletteAlpha, 1);
}

TEST(FileTypeTables, PngProbeTellsGreyAndAlpha) {
    struct Case {
        const char *file;
        std::uint8_t grey, alpha;
    };
    for (const Case c : {Case{"png_rgb16.png", 0, 0}, Case{"png_rgba8.png", 0, 1},
                         Case{"png_greyalpha8.png", 1, 1}, Case{"png_grey2.png", 1, 0}}) {
        File file(fixturePath(c.file), File::ModeRead);
        ImageFileInfo info;
        // Neither flag can be 7 in a result, so a probe that leaves one unset is caught even where
        // 0 is expected.
        info.flag1 = info.flag2 = 7;
        ASSERT_TRUE(probePngFile(file, info)) << c.file;
        EXPECT_EQ(info.flag1, c.grey) << c.file;
        EXPECT_EQ(info.flag2, c.alpha) << c.file;
    }
}

TEST(FileTypeTables, KeyColorToAlpha) {
    PngColorKey key;
    key.colourValid = 1;
    // The key has red in its low byte, while a pixel in memory is stored blue, green, red. The
    // conversion has to turn one order into the other.
    key.keyColour = 0x0000FF; // red
    BMP rgb, out;
    rgb.create(2, 1, 24);
    std::uint8_t *p = rgb.rowAddress(0, 0);
    // The first pixel equals the key and becomes transparent; the second differs by one in red and
    // must stay opaque, so the match is exact.
    const std::uint8_t pixels[6] = {0, 0, 255, 0, 0, 254};
    std::copy(pixels, pixels + 6, p);
    ASSERT_TRUE(keyColorToAlpha(rgb, out, key));
    EXPECT_EQ(out.rowAddress(0, 0)[3], 0);
    EXPECT_EQ(out.rowAddress(1, 0)[3], 255);

    BMP rgba, unused;
    rgba.create(2, 1, 32);
    rgba.fillBytes(255);
    // Clearing blue and green leaves 0, 0, 255, 255 in the first pixel, an opaque red that matches
    // the key. The second stays white.
    rgba.rowAddress(0, 0)[0] = rgba.rowAddress(0, 0)[1] = 0;
    // False means here that `out` was not filled, not that nothing happened: a 32-bit source has
    // room for alpha and is changed itself.
    EXPECT_FALSE(keyColorToAlpha(rgba, unused, key)); // changed in place
    EXPECT_EQ(rgba.rowAddress(0, 0)[3], 0);
    EXPECT_EQ(rgba.rowAddress(1, 0)[3], 255);
    key.colourValid = 0;
    // Without a valid key colour there is nothing to convert, and the answer is false as well.
    EXPECT_FALSE(keyColorToAlpha(rgb, out, key));
}

} // namespace
} // namespace morvane
