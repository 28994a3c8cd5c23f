// Saving paper files, PSD files and scripts and opening paper and PSD files through the
// command manager, each under the allocation-failure sweep of a document with a history; no
// temporary file may stay beside the target. The PSD save and the opens are swept with the heap
// failing too.
#include "documentAllocationSweep.h"

#include <algorithm>
#include <optional>

#include <gtest/gtest.h>

namespace morvane::test {
namespace {

class FileAllocationSweep : public DocumentAllocationSweep {
protected:
    // A save over the old target, with the heap failing too when heap is set.
    void sweepSave(const std::function<std::int32_t(Document &, FileWriter &)> &save, bool heap) {
        sweep([&](Document &) { writeOldTarget(); },
              [&](Document &doc) {
                  FileWriter writer(target);
                  std::optional<HeapFaultScope> short_;
                  if (heap)
                      short_.emplace();
                  return save(doc, writer) == 0;
              });
    }

    // Opening a file replaces the document whole; short of memory the document, its
    // recording and its history stay as they were, and the open fails with its code. The
    // built document saved by save is opened by the load command of code (2 paper file, 4
    // PSD); with heap set the heap fails too, from the making of the command's body on.
    void sweepOpen(std::uint8_t code, bool heap) {
        const std::string source = saveSource(code);
        const FileLoadersScope loaders;
        sweep([](Document &) {},
              [&](Document &doc) { return openSource(doc, code, source, heap); });
    }
};

std::int32_t savePaper(Document &doc, FileWriter &writer) {
    return doc.mgr.savePaper(writer, 0);
}

std::int32_t savePsd(Document &doc, FileWriter &writer) {
    return doc.mgr.savePsd(writer, 0, 7, 0);
}

TEST_F(FileAllocationSweep, SaveAPaperFile) {
    sweepSave(savePaper, false);
}

TEST_F(FileAllocationSweep, SaveAPsdFile) {
    sweepSave(savePsd, false);
}

// A mask list that cannot be collected fails the save: no PSD without the paper's masks.
TEST_F(FileAllocationSweep, SaveAPsdFileShortOfHeap) {
    sweepSave(savePsd, true);
}

TEST_F(FileAllocationSweep, OpenAPaperFile) {
    sweepOpen(kOpenPaperFile, false);
}

TEST_F(FileAllocationSweep, OpenAPaperFileShortOfHeap) {
    sweepOpen(kOpenPaperFile, true);
}

// A layer or mask the reader had no memory for fails the open instead of leaving a paper that
// is not the file.
TEST_F(FileAllocationSweep, OpenAPsdFile) {
    sweepOpen(kOpenPsd, false);
}

TEST_F(FileAllocationSweep, OpenAPsdFileShortOfHeap) {
    sweepOpen(kOpenPsd, true);
}

TEST_F(FileAllocationSweep, SaveAScript) {
    sweepSave([](Document &doc, FileWriter &writer) { return doc.mgr.saveScript(writer, 0); },
              false);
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
