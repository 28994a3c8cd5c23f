// Loads keep the cause of a failure of the file itself: a file that is not there, one the user
// may not read, one that is not a regular file, or one whose reads fail gives the reader's code
// for the file and the cause, never the code of a damaged file.
#include "core/base/bmp.h"
#include "core/base/paperLimits.h"
#include "core/brush/penMethodSet.h"
#include "core/cmd/cmdPlayer.h"
#include "core/cmd/paperFileLoader.h"
#include "core/fileio/blockFileCodes.h"
#include "core/fileio/blockPaperFileLoader.h"
#include "core/fileio/fileTypeTables.h"
#include "core/fileio/psdFile.h"
#include "core/fileio/scriptFile.h"
#include "core/paper/paper.h"
#include "imageFixtures.h"
#include "platform/file.h"
#include "support/recordingMessageSink.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace morvane {
namespace {

// How a path fails to open.
enum class Trouble { Missing, Folder, Unreadable };

struct TroubleCase {
    Trouble trouble;
    FileCause cause;
    const char *what;
};

constexpr TroubleCase kTroubles[] = {
    {Trouble::Missing, FileCause::FileNotFound, "missing"},
    {Trouble::Folder, FileCause::AccessDenied, "folder"},
    {Trouble::Unreadable, FileCause::AccessDenied, "unreadable"},
};

// Puts the trouble at path; false when it cannot be shown here (an administrator reads every
// file, so an unreadable one needs an ordinary user).
bool makeTrouble(Trouble trouble, const std::string &path) {
    switch (trouble) {
    case Trouble::Missing:
        return true;
    case Trouble::Folder:
        return ::mkdir(path.c_str(), 0755) == 0;
    case Trouble::Unreadable:
        return ::geteuid() != 0 && writeFileBytes(path, "content") &&
               ::chmod(path.c_str(), 0200) == 0;
    }
    return false;
}

using CodeAndCause = std::pair<std::int32_t, FileCause>;

TEST(LoadCause, ReadersThatOpenByPathKeepTheCause) {
    const struct {
        const char *name;
        std::function<CodeAndCause(const std::string &)> load;
        std::int32_t notFound;
        std::int32_t cannotOpen;
    } readers[] = {
        {"image.bmp",
         [](const std::string &path) {
             BMP bitmap;
             EXPECT_FALSE(bitmap.loadFile(path));
             return CodeAndCause{bitmap.errorCode, bitmap.fileCause};
         },
         BMP::kFileError, BMP::kFileError},
        {"paper.psd",
         [](const std::string &path) {
             PsdFile psd;
             const std::int32_t code = psd.open(path);
             return CodeAndCause{code, psd.fileCause};
         },
         PsdCode::kNoStatus, PsdCode::kCannotOpen},
    };
    for (const auto &reader : readers) {
        for (const TroubleCase &t : kTroubles) {
            SCOPED_TRACE(std::string(reader.name) + " " + t.what);
            TempDir dir;
            const std::string path = dir.file(reader.name);
            if (!makeTrouble(t.trouble, path))
                continue;
            const auto [code, cause] = reader.load(path);
            EXPECT_EQ(code, t.trouble == Trouble::Missing ? reader.notFound : reader.cannotOpen);
            EXPECT_EQ(cause, t.cause);
        }
    }
}

TEST(LoadCause, OpenFailuresGiveTheTableCodeOfTheirCause) {
    EXPECT_EQ(openFailureCode(FileCause::FileNotFound), BlockCode::kFileNotFound);
    EXPECT_EQ(openFailureCode(FileCause::BadPath), BlockCode::kFileNotFound);
    EXPECT_EQ(openFailureCode(FileCause::AccessDenied), BlockCode::kCannotOpen);
    EXPECT_EQ(openFailureCode(FileCause::SharingViolation), BlockCode::kCannotOpen);
}

// A file opened for writing only refuses every read: the failure is the file's, whatever
// its bytes, and each reader must say so instead of calling the file damaged.
File writeOnlyCopy(const TempDir &dir, const std::string &name, const std::string &bytes) {
    const std::string path = dir.file(name);
    EXPECT_TRUE(writeFileBytes(path, bytes));
    File file;
    EXPECT_TRUE(file.open(path, File::ModeWrite));
    return file;
}

TEST(LoadCause, ImageReadsThatFailKeepTheirCause) {
    RecordingMessageSink sink;
    ThreadSinkScope scope(sink);
    TempDir dir;
    for (const char *fixture : {"png_rgb8.png", "jpg_ycbcr.jpg", "gif_plain.gif"}) {
        for (const bool probed : {false, true}) {
            SCOPED_TRACE(std::string(fixture) + (probed ? " probed" : ""));
            File file = writeOnlyCopy(dir, fixture, readFileBytes(fixturePath(fixture)));
            BMP bitmap;
            ImageFileInfo info;
            FileCause cause = FileCause::None;
            EXPECT_FALSE(readImageFile(bitmap, file, probed ? &info : nullptr, &cause));
            EXPECT_EQ(cause, FileCause::AccessDenied);
        }
    }
    File file = writeOnlyCopy(dir, "image.bmp", "BM");
    BMP bitmap;
    FileCause cause = FileCause::None;
    EXPECT_FALSE(readImageFile(bitmap, file, nullptr, &cause));
    EXPECT_EQ(cause, FileCause::AccessDenied);

    // A file that merely ends early is a damaged image, not a file failure.
    const std::string cut = dir.file("cut.png");
    const std::string whole = readFileBytes(fixturePath("png_rgb8.png"));
    ASSERT_TRUE(writeFileBytes(cut, whole.substr(0, whole.size() / 2)));
    File shortFile(cut, File::ModeRead);
    cause = FileCause::None;
    EXPECT_FALSE(readImageFile(bitmap, shortFile, nullptr, &cause));
    EXPECT_EQ(cause, FileCause::None);
}

TEST(LoadCause, BlockFileReadsThatFailGiveTheFileExceptionCode) {
    RecordingMessageSink sink;
    ThreadSinkScope scope(sink);
    TempDir dir;
    const struct {
        const char *name;
        std::function<std::int32_t(File &)> read;
        std::int32_t code;
    } readers[] = {
        {"script.mvs",
         [](File &file) {
             CmdPlayer player;
             return readScriptFile(file, player, nullptr);
         },
         BlockCode::kFileException},
        {"paper.mvp",
         [](File &file) {
             PaperLimits limits;
             Paper paper(&limits);
             LoadedRecording recording;
             std::int32_t code = 0;
             EXPECT_FALSE(
                 BlockPaperFileLoader().load(file, paper, recording, nullptr, nullptr, code));
             return code;
         },
         BlockCode::kFileException},
        {"brushes.pbs",
         [](File &file) {
             PenMethodSet set;
             std::int32_t read = 0;
             return set.loadPack(file, read);
         },
         5},
    };
    for (const auto &reader : readers) {
        SCOPED_TRACE(reader.name);
        File file = writeOnlyCopy(dir, reader.name, "PAPR");
        EXPECT_EQ(reader.read(file), reader.code);
    }
}

} // namespace
} // namespace morvane
