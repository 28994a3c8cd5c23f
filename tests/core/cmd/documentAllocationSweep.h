// A fixture that runs one step over a document with a history again and again with the k-th
// allocation of block data or image memory failing, for every k, in both forms of failure:
// the step either completes whole, or fails leaving the document, the recording, the undo
// history and the files beside it exactly as they were; no exception leaves.
#pragma once

#include "commandSequence.h"
#include "core/fileio/psdExport.h"
#include "core/fileio/psdPaperFileLoader.h"
#include "heapFaults.h"
#include "platform/allocationFaults.h"
#include "support/recordingMessageSink.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace morvane::test {

using sequence::Action;
using sequence::Document;
using sequence::Snapshot;

inline std::vector<std::uint8_t> bytesOf(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::set<std::string> namesIn(const std::string &folder) {
    std::set<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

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

// The paper file and PSD loaders the open commands call, installed for one scope.
class FileLoadersScope {
public:
    FileLoadersScope() : paper_(paperFileLoader()), psd_(psdFileLoader()) {
        setPaperFileLoader(&BlockPaperFileLoader::instance());
        setPsdFileLoader(&PsdPaperFileLoader::instance());
    }
    ~FileLoadersScope() {
        setPaperFileLoader(paper_);
        setPsdFileLoader(psd_);
    }
    FileLoadersScope(const FileLoadersScope &) = delete;
    FileLoadersScope &operator=(const FileLoadersScope &) = delete;

private:
    PaperFileLoader *paper_;
    PsdFileLoader *psd_;
};

// The paper's open commands: code 2 a paper file, code 4 a PSD file.
inline constexpr std::uint8_t kOpenPaperFile = 2;
inline constexpr std::uint8_t kOpenPsd = 4;

// Opens source into the document by the load command of code (FileLoadersScope installs the
// loaders); with heap set the heap fails too, from the making of the command's body on.
inline bool openSource(Document &doc, std::uint8_t code, const std::string &source,
                       bool heap = false) {
    File file;
    if (code == kOpenPaperFile && !file.open(source, File::ModeRead))
        return false;
    std::optional<HeapFaultScope> short_;
    if (heap)
        short_.emplace();
    const CmdMngr::LoadBody body = code == kOpenPaperFile
                                       ? CmdMngr::paperFileBody(&file, nullptr)
                                       : CmdMngr::psdFileBody(source.c_str(), nullptr);
    CmdParam command;
    command.group = kGroupPaper;
    command.code = code;
    command.body = body.data();
    command.bodyLength = static_cast<std::int32_t>(body.size());
    return doc.mgr.command(command, doc.live);
}

// What a step may change besides the paper and the files.
struct SweepTrail {
    std::uint32_t written = 0, commands = 0;
    std::size_t undo = 0, redo = 0;
    bool operator==(const SweepTrail &) const = default;
    static SweepTrail of(CmdMngr &m) {
        return {m.writePosition(), m.commandCount(), m.undoStack().undoList().size(),
                m.undoStack().redoList().size()};
    }
};

struct SweepWorld {
    Snapshot paper;
    SweepTrail trail;
    std::vector<std::uint8_t> target;
    std::set<std::string> files;
    bool operator==(const SweepWorld &) const = default;
};

class DocumentAllocationSweep : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BlendModeTable::init(); }

    // A document with a history: a second layer painted by a stroke and a selection.
    static bool build(Document &doc) {
        // Every recording carries the time its first command ran; the documents of a sweep
        // share one, so that their files compare.
        std::uint8_t when[16] = {};
        putU16(when, 2026);
        doc.live.setRecord(CtxRec::TimeStamp, when);
        if (!doc.start())
            return false;
        Action stroke;
        stroke.kind = Action::Kind::Stroke;
        stroke.a = 1;
        for (const std::int32_t xy : {4, 12, 20}) {
            std::uint8_t p[12];
            putI32(p, xy << 16);
            putI32(p + 4, (xy / 2 + 3) << 16);
            putI32(p + 8, 0x9000);
            stroke.extra.insert(stroke.extra.end(), p, p + 12);
        }
        doc.apply(stroke);
        Action select;
        select.group = kGroupSelection;
        select.code = 16;
        select.body.assign(22, 0);
        putU16(select.body.data(), 1);
        select.body[4] = 2;
        putI32(select.body.data() + 6, 3 << 16);
        putI32(select.body.data() + 10, 4 << 16);
        putI32(select.body.data() + 14, 30 << 16);
        putI32(select.body.data() + 18, 20 << 16);
        doc.apply(select);
        return doc.mgr.undoStack().undoList().size() == 2;
    }

    SweepWorld worldOf(Document &doc) const {
        return {Snapshot::of(doc.mgr.paper()), SweepTrail::of(doc.mgr), bytesOf(target),
                namesIn(dir.path())};
    }

    // Runs step over a fresh document (made by prepare) with every allocation failing in
    // turn; success must give the world of a run with memory to spare, failure the world
    // before.
    void sweep(const std::function<void(Document &)> &prepare,
               const std::function<bool(Document &)> &step) {
        SweepWorld before, whole;
        {
            Document doc;
            ASSERT_TRUE(build(doc));
            ASSERT_NO_FATAL_FAILURE(prepare(doc));
            before = worldOf(doc);
            ASSERT_TRUE(step(doc)) << "the step must succeed with memory to spare";
            whole = worldOf(doc);
            ASSERT_FALSE(whole == before) << "the step must change something";
        }
        for (const auto form :
             {AllocationFaults::Form::ReturnNull, AllocationFaults::Form::Throw}) {
            for (std::uint64_t k = 1;; ++k) {
                SCOPED_TRACE(testing::Message()
                             << "allocation " << k << " failing by "
                             << (form == AllocationFaults::Form::Throw ? "throwing" : "null"));
                Document doc;
                ASSERT_TRUE(build(doc));
                ASSERT_NO_FATAL_FAILURE(prepare(doc));
                bool ok = false, fired = false;
                {
                    ScopedAllocationFault fault(k, form);
                    std::string thrown;
                    try {
                        ok = step(doc);
                    } catch (const std::exception &e) {
                        thrown = e.what();
                    } catch (...) {
                        thrown = "?";
                    }
                    fired = AllocationFaults::fired();
                    ASSERT_EQ(thrown, "") << "an exception left the step";
                }
                const SweepWorld after = worldOf(doc);
                if (ok) {
                    ASSERT_TRUE(after.paper == whole.paper) << "success must give the whole paper";
                    ASSERT_EQ(after.trail, whole.trail) << "success must give the whole history";
                    ASSERT_EQ(after.target, whole.target) << "success must give the whole file";
                    ASSERT_EQ(after.files, whole.files) << "no temporary may stay";
                } else {
                    ASSERT_TRUE(fired) << "failed although no allocation failed";
                    ASSERT_TRUE(after.paper == before.paper)
                        << "a failure must leave the paper as it was";
                    ASSERT_EQ(after.trail, before.trail)
                        << "a failure must leave the recording and the history as they were";
                    ASSERT_EQ(after.target, before.target)
                        << "a failure must leave the old file as it was";
                    ASSERT_EQ(after.files, before.files) << "no temporary may stay";
                }
                if (!fired)
                    break;
            }
        }
    }

    // The built document saved as the file the open command of code reads; its path.
    std::string saveSource(std::uint8_t code) {
        const std::string source = dir.file(code == kOpenPaperFile ? "source.paper" : "source.psd");
        Document saved;
        EXPECT_TRUE(build(saved));
        FileWriter writer(source);
        EXPECT_EQ(code == kOpenPaperFile ? saved.mgr.savePaper(writer, 0)
                                         : saved.mgr.savePsd(writer, 0, 7, 0),
                  0);
        return source;
    }

    TempDir dir;
    RecordingMessageSink sink;
    ThreadSinkScope scope{sink};
    // The file a save replaces; the old one holds other bytes.
    const std::string target = dir.file("target");
    void writeOldTarget() { std::ofstream(target, std::ios::binary) << "the old file"; }
};

} // namespace morvane::test
