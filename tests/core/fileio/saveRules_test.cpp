// Every writer replaces a file the same way: it refuses a write-protected file, keeps the mode
// of the file it replaces, writes through a symbolic link to its target, saves names up to the
// 255-byte limit, and never touches another file beside the one it writes (no temporary file
// is left behind, an unrelated "<name>.part" stays as it was).
#include "core/base/bmp.h"
#include "core/base/bmpifAdapters.h"
#include "core/brush/penMethodSet.h"
#include "core/cmd/historyFile.h"
#include "core/fileio/blockFileCodes.h"
#include "core/fileio/fileTypeDocument.h"
#include "core/fileio/fileTypeNames.h"
#include "core/fileio/fileTypeTables.h"
#include "core/fileio/jpeg6bFileSaver.h"
#include "core/fileio/penMethodSetFiles.h"
#include "core/fileio/pngFileSaver.h"
#include "core/fileio/psdExport.h"
#include "imageFixtures.h"
#include "paperFileFixture.h"
#include "platform/replaceFile.h"
#include "support/silentPenMethodSetHost.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace morvane {
namespace {

namespace fs = std::filesystem;

// Serves a composite image to the image savers.
class ImageDocument : public FileTypeDocument {
public:
    ImageDocument() { makePattern(image, 6, 4, 24); }
    bool cmdGlobalBegin() override { return true; }
    bool cmdNewPaperFromBmp(BMP &) override { return false; }
    BMPIF *compositeImage() override { return &composite; }
    JpegOptions jpegOptions() const override { return {}; }
    bool saveBmp32() const override { return false; }

    BMP image;
    BmpBMPIF composite{&image};
};

// A save that keeps backup generations, as every save of the desktop does; it writes by path,
// through writeTo.
class KeptSaver final : public HistoryFileEx {
public:
    KeptSaver(std::int32_t generations, std::function<bool(const std::string &)> writeTo)
        : HistoryFileEx(generations), writeTo_(std::move(writeTo)) {}

protected:
    bool write(const std::string &path) override { return writeTo_(path); }

private:
    std::function<bool(const std::string &)> writeTo_;
};

struct Writer {
    const char *name;
    // The extension of the files it writes.
    const char *ext;
    std::function<bool(const std::string &)> save;
};

class SaveRulesTest : public test::PaperFileTest {
protected:
    void SetUp() override {
        PaperFileTest::SetUp();
        brushes.buildDefaults();
    }

    std::vector<Writer> writers() {
        const auto image = [this](const std::string &path) {
            return saveByType(document, path, {0, 0, 6, 4}, FileTypeNames::indexOf(path));
        };
        const auto text = [](const std::string &path) { return writeFileBytes(path, "new"); };
        const auto paperFile = [this](const std::string &path) {
            PaperFileArgs args;
            args.paper = &paper;
            args.flags = PaperContent::kSavePaper;
            return savePaperFile(path, args) == 0;
        };
        const auto psd = [this](const std::string &path) {
            PaperFileArgs args;
            args.paper = &paper;
            args.flags = PaperContent::kSavePaper;
            std::int32_t code = -1;
            return savePSDSafe(path, args, 7, 0, code);
        };
        const auto kept = [](std::int32_t generations,
                             const std::function<bool(const std::string &)> &writeTo) {
            return [generations, writeTo](const std::string &path) {
                return KeptSaver(generations, writeTo).save(path);
            };
        };
        return {
            {"paper file", ".mvp", paperFile},
            {"PSD", ".psd", psd},
            {"PNG", ".png", image},
            {"JPEG", ".jpg", image},
            {"BMP", ".bmp", image},
            {"brush set", ".pbs",
             [this](const std::string &path) { return files.writeSetFile(path); }},
            // The document, script, web image and layer saves keep generations this way; the
            // document's hands the new file's path to the writer of its type.
            {"save without backups", ".mvs", kept(0, text)},
            {"save with backups", ".mvs", kept(2, text)},
            {"paper file with backups", ".mvp", kept(2, paperFile)},
            {"PSD with backups", ".psd", kept(2, psd)},
        };
    }

    mode_t modeOf(const std::string &path) {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        return st.st_mode & 07777;
    }

    ImageDocument document;
    PenMethodSet brushes;
    test::SilentPenMethodSetHost host;
    PenMethodSetFiles files{brushes, host};
};

TEST_F(SaveRulesTest, EveryWriterKeepsWhatTheFileIs) {
    RecordingMessageSink::Installed sink;
    for (const Writer &w : writers()) {
        SCOPED_TRACE(w.name);
        TempDir here;
        const std::string ext = w.ext;

        // A write-protected file is refused, for an administrator too, and stays as it was.
        const std::string locked = here.file("locked" + ext);
        ASSERT_TRUE(writeFileBytes(locked, "old"));
        ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
        EXPECT_FALSE(w.save(locked));
        EXPECT_EQ(readFileBytes(locked), "old");
        EXPECT_EQ(modeOf(locked), 0444u);

        // A private file stays private; a file beside it named like a temporary copy of it is
        // someone else's.
        const std::string mine = here.file("mine" + ext);
        ASSERT_TRUE(writeFileBytes(mine, "old"));
        ASSERT_EQ(::chmod(mine.c_str(), 0600), 0);
        ASSERT_TRUE(writeFileBytes(mine + ".part", "not ours"));
        ASSERT_TRUE(w.save(mine));
        EXPECT_NE(readFileBytes(mine), "old");
        EXPECT_EQ(modeOf(mine), 0600u);
        EXPECT_EQ(readFileBytes(mine + ".part"), "not ours");

        // A link is written through: the file it names is replaced, the link stays.
        const std::string target = here.file("target" + ext);
        const std::string link = here.file("link" + ext);
        ASSERT_TRUE(writeFileBytes(target, "old"));
        fs::create_symlink(target, link);
        ASSERT_TRUE(w.save(link));
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_NE(readFileBytes(target), "old");

        // Names up to the limit save, over an existing file too.
        for (const std::size_t length : {251u, 255u}) {
            const std::string path = here.file(std::string(length - ext.size(), 'n') + ext);
            EXPECT_TRUE(w.save(path)) << length;
            EXPECT_TRUE(w.save(path)) << length << " again";
        }
        for (const auto &entry : fs::directory_iterator(here.path()))
            EXPECT_NE(entry.path().filename().string()[0], '.')
                << "a temporary file was left: " << entry.path();
    }
}

ReplaceStage killStage = ReplaceStage::TempMade;

void killAtStage(ReplaceStage stage) {
    if (stage == killStage)
        ::kill(::getpid(), SIGKILL);
}

// A save killed after each of its stages leaves its target whole, the old file or the new one,
// never part of one: a second hard link keeps the old content, a dangling link stays a link.
// The next save of the same name removes what the killed one left.
TEST_F(SaveRulesTest, EveryWriterKilledAtEachStageLeavesAWholeFile) {
    RecordingMessageSink::Installed sink;
    const ReplaceStage stages[] = {ReplaceStage::TempMade, ReplaceStage::Written,
                                   ReplaceStage::ModeSet, ReplaceStage::Renamed};
    const auto leftovers = [](const std::string &folder) {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(folder))
            if (entry.path().filename().string()[0] == '.')
                names.push_back(entry.path().filename().string());
        return names;
    };
    for (const Writer &w : writers()) {
        SCOPED_TRACE(w.name);
        const std::string ext = w.ext;
        std::string saved;
        {
            TempDir here;
            ASSERT_TRUE(w.save(here.file("reference" + ext)));
            saved = readFileBytes(here.file("reference" + ext));
        }
        for (const ReplaceStage stage : stages) {
            for (const bool dangling : {false, true}) {
                SCOPED_TRACE(testing::Message() << "killed after stage " << static_cast<int>(stage)
                                                << (dangling ? " through a dangling link" : ""));
                TempDir at;
                const std::string target = at.file("target" + ext);
                const std::string second = at.file("second" + ext);
                const std::string link = at.file("link" + ext);
                if (dangling) {
                    fs::create_symlink("target" + ext, link);
                } else {
                    ASSERT_TRUE(writeFileBytes(target, "old"));
                    ASSERT_EQ(::link(target.c_str(), second.c_str()), 0);
                }
                const std::string path = dangling ? link : target;
                const pid_t child = ::fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    killStage = stage;
                    setReplaceStageHook(killAtStage);
                    w.save(path);
                    ::_exit(0);
                }
                int status = 0;
                ASSERT_EQ(::waitpid(child, &status, 0), child);
                ASSERT_TRUE(WIFSIGNALED(status)) << "the save reached the stage";
                const bool renamed = stage == ReplaceStage::Renamed;
                if (dangling) {
                    EXPECT_TRUE(fs::is_symlink(link));
                    EXPECT_EQ(fs::exists(target), renamed);
                } else {
                    EXPECT_EQ(readFileBytes(second), "old");
                }
                if (renamed || !dangling) {
                    EXPECT_EQ(readFileBytes(target), renamed ? saved : "old");
                }
                EXPECT_EQ(leftovers(at.path()).empty(), renamed) << "the temporary file stays";

                ASSERT_TRUE(w.save(path));
                EXPECT_EQ(readFileBytes(target), saved);
                EXPECT_EQ(leftovers(at.path()), std::vector<std::string>{})
                    << "the next save removed the killed one's temporary file";
                if (dangling) {
                    EXPECT_TRUE(fs::is_symlink(link));
                } else {
                    EXPECT_EQ(readFileBytes(second), "old");
                }
            }
        }
    }
    EXPECT_NE(sink.joined(RecordingMessageSink::Kind::Info).find("keep its former content"),
              std::string::npos)
        << "the log says the other names keep the old file";
}

// A file that refuses its writes (opened for reading only) is the file's failure: each writer
// reports it as such, with its cause, not as an image or data it could not write.
TEST_F(SaveRulesTest, WritesThatFailKeepTheirCause) {
    RecordingMessageSink::Installed sink;
    const std::string path = dir.file("refusing");
    ASSERT_TRUE(writeFileBytes(path, "old"));
    const auto refusing = [&] {
        File file;
        EXPECT_TRUE(file.open(path, File::ModeRead));
        return file;
    };
    {
        File file = refusing();
        PngFileSaverBmp png(file, document.composite, false);
        EXPECT_FALSE(png.save());
        EXPECT_EQ(png.fileCause(), FileCause::AccessDenied);
    }
    {
        File file = refusing();
        Jpeg6bFileSaverBMPIF jpeg(document.composite);
        EXPECT_FALSE(jpeg.save(file, {}));
        EXPECT_EQ(jpeg.fileCause(), FileCause::AccessDenied);
    }
    // The block writers cut a failed file back to where they began writing; a file that
    // refuses writes refuses that too.
    {
        File file = refusing();
        PaperFileArgs args;
        args.paper = &paper;
        args.flags = PaperContent::kSavePaper;
        EXPECT_EQ(BlockFileWriter::savePaperSafe(file, args), BlockCode::kCutFailed);
    }
    {
        File file = refusing();
        EXPECT_EQ(brushes.saveChecked(file), BlockCode::kCutFailed);
    }
    EXPECT_EQ(readFileBytes(path), "old");
}

} // namespace
} // namespace morvane
