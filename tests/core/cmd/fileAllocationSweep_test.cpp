// Saving paper files, PSD files and scripts and opening paper and PSD files through the
// command manager, each under the allocation-failure sweep of a document with a history; no
// temporary file may stay beside the target.
#include "core/fileio/psdExport.h"
#include "core/fileio/psdPaperFileLoader.h"
#include "documentAllocationSweep.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace morvane::test {
namespace {

using FileAllocationSweep = DocumentAllocationSweep;

// The paper, PSD and script writers of a document, on the file routines that write beside the
// target and rename over it.
class FileWriter final : public PaperSaveWriter {
public:
    explicit FileWriter(std::string path) : path_(std::move(path)) {}
    std::int32_t savePaper(const SaveRequest &request) override {
        PaperFileArgs args;
        args.paper = const_cast<Paper *>(request.paper);
        args.flags = request.contents & ~PaperContent::kRecording;
        return savePaperFile(path_, args);
    }
    std::int32_t saveScript(const SaveRequest &request) override {
        return saveScriptFile(path_, request);
    }
    std::int32_t savePsd(const SaveRequest &request, std::int32_t level,
                         std::int32_t options) override {
        PaperFileArgs args;
        args.paper = const_cast<Paper *>(request.paper);
        args.flags = SaveRequest::kPaper;
        std::int32_t code = 0;
        savePSDSafe(path_, args, level, static_cast<std::uint32_t>(options), code);
        return code;
    }

private:
    std::string path_;
};

TEST_F(FileAllocationSweep, SaveAPaperFile) {
    sweep([&](Document &) { writeOldTarget(); },
          [&](Document &doc) {
              FileWriter writer(target);
              return doc.mgr.savePaper(writer, 0) == 0;
          });
}

TEST_F(FileAllocationSweep, SaveAPsdFile) {
    sweep([&](Document &) { writeOldTarget(); },
          [&](Document &doc) {
              FileWriter writer(target);
              return doc.mgr.savePsd(writer, 0, 7, 0) == 0;
          });
}

// Opening a paper file replaces the document whole; short of memory the document, its
// recording and its history stay as they were.
TEST_F(FileAllocationSweep, OpenAPaperFile) {
    const std::string source = dir.file("source.paper");
    {
        Document saved;
        ASSERT_TRUE(build(saved));
        FileWriter writer(source);
        ASSERT_EQ(saved.mgr.savePaper(writer, 0), 0);
    }
    PaperFileLoader *before = paperFileLoader();
    setPaperFileLoader(&BlockPaperFileLoader::instance());
    sweep([](Document &) {},
          [&](Document &doc) {
              File file;
              if (!file.open(source, File::ModeRead))
                  return false;
              return doc.run(kGroupPaper, 2, CmdMngr::paperFileBody(&file, nullptr), {});
          });
    setPaperFileLoader(before);
}

// Opening a PSD file replaces the document whole; a layer or mask the reader had no memory
// for fails the open instead of leaving a paper that is not the file.
TEST_F(FileAllocationSweep, OpenAPsdFile) {
    const std::string source = dir.file("source.psd");
    {
        Document saved;
        ASSERT_TRUE(build(saved));
        FileWriter writer(source);
        ASSERT_EQ(saved.mgr.savePsd(writer, 0, 7, 0), 0);
    }
    PsdFileLoader *before = psdFileLoader();
    setPsdFileLoader(&PsdPaperFileLoader::instance());
    sweep([](Document &) {},
          [&](Document &doc) {
              return doc.run(kGroupPaper, 4, CmdMngr::psdFileBody(source.c_str(), nullptr), {});
          });
    setPsdFileLoader(before);
}

TEST_F(FileAllocationSweep, SaveAScript) {
    sweep([&](Document &) { writeOldTarget(); },
          [&](Document &doc) {
              FileWriter writer(target);
              return doc.mgr.saveScript(writer, 0) == 0;
          });
}

// Where two byte strings part; empty when they are equal.
std::string whereTheyPart(const std::vector<std::uint8_t> &a, const std::vector<std::uint8_t> &b) {
    if (a == b)
        return {};
    const std::size_t n = std::min(a.size(), b.size());
    const auto at = std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n), b.begin());
    return std::to_string(a.size()) + " against " + std::to_string(b.size()) +
           " bytes, parting at " + std::to_string(at.first - a.begin());
}

// The same commands from the same moment give the same recording (nothing in it is left
// unset), and a recording saved as a script gives the same bytes each time.
TEST_F(FileAllocationSweep, SavesOfOneRecordingAreTheSameBytes) {
    std::vector<std::vector<std::uint8_t>> recordings, saves;
    for (int document = 0; document < 2; ++document) {
        Document doc;
        ASSERT_TRUE(build(doc));
        std::vector<std::uint8_t> recording(doc.mgr.writePosition());
        ASSERT_EQ(doc.mgr.readAcross(0, recording.data(), recording.size()), recording.size());
        recordings.push_back(std::move(recording));
        for (int save = 0; save < 2; ++save) {
            FileWriter writer(target);
            ASSERT_EQ(doc.mgr.saveScript(writer, 0), 0);
            saves.push_back(bytesOf(target));
        }
    }
    EXPECT_EQ(whereTheyPart(recordings[0], recordings[1]), "");
    for (std::size_t i = 1; i < saves.size(); ++i)
        EXPECT_EQ(whereTheyPart(saves[0], saves[i]), "") << "save " << i;
}

} // namespace
} // namespace morvane::test
