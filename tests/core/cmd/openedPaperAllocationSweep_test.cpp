// A paper opened from a file composites its tiles when something first reads them. Each reader
// of the composite of a freshly opened paper (the flat image, PSD and paper file saves, the idle
// steps, the eyedropper, the thumbnail and the preview), run again and again with the k-th
// allocation of block data or image memory failing (for the idle steps, of the heap too): a
// reader that succeeds gives what it gives with memory to spare, a save that fails leaves the
// old file whole, and afterwards, with memory to spare, the same reader and the idle steps give
// the whole picture: a tile that could not be drawn is never kept as drawn.
#include "core/base/bmpifAdapters.h"
#include "core/fileio/fileTypeDocument.h"
#include "core/fileio/fileTypeNames.h"
#include "core/fileio/fileTypeTables.h"
#include "documentAllocationSweep.h"
#include "support/dibRows.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>

namespace morvane::test {
namespace {

// The preview tool window's image, as the document sizes it after an open.
constexpr Size kPreview{30, 24};

// Serves the paper's whole composite to the flat image savers, as the document does.
class CompositeDocument final : public FileTypeDocument {
public:
    explicit CompositeDocument(Paper &paper) : paper_(paper) {}
    bool cmdGlobalBegin() override { return false; }
    bool cmdNewPaperFromBmp(BMP &) override { return false; }
    BMPIF *compositeImage() override {
        XDib32 *composite = paper_.composite();
        if (composite == nullptr)
            return nullptr;
        return &image_.emplace(composite);
    }
    JpegOptions jpegOptions() const override { return {}; }
    bool saveBmp32() const override { return false; }

private:
    Paper &paper_;
    std::optional<DibRefBMPIF> image_;
};

// What a reader reported and what it gave: the file it wrote, or the pixels it read.
struct Reading {
    bool ok = false;
    std::string output;
};

struct Reader {
    const char *name;
    // Whether it writes the target (and must leave the old one whole when it fails).
    bool saves;
    std::function<Reading(Document &, const std::string &target)> read;
};

Reading saveFlat(Document &doc, const std::string &target, std::int32_t type) {
    CompositeDocument document(doc.mgr.paper());
    const bool ok = saveByType(document, target, Box::fromSize(doc.mgr.paper().size()), type);
    return {ok, readFileBytes(target)};
}

// The idle passes of the main frame: one step each while a step did something.
void runIdleSteps(Paper &paper) {
    for (int step = 0; step < 1000 && paper.previewIdleStep(); ++step) {
    }
}

Reading idleSteps(Document &doc) {
    runIdleSteps(doc.mgr.paper());
    return {true, dibRows(doc.mgr.paper().previewImage())};
}

const Reader kReaders[] = {
    {"PNG save", true,
     [](Document &doc, const std::string &target) {
         return saveFlat(doc, target, FileTypeNames::kPng);
     }},
    {"BMP save", true,
     [](Document &doc, const std::string &target) {
         return saveFlat(doc, target, FileTypeNames::kBmp);
     }},
    {"JPEG save", true,
     [](Document &doc, const std::string &target) {
         return saveFlat(doc, target, FileTypeNames::kJpeg);
     }},
    {"PSD save", true,
     [](Document &doc, const std::string &target) {
         FileWriter writer(target);
         const bool ok = doc.mgr.savePsd(writer, 0, 7, 0) == 0;
         return Reading{ok, readFileBytes(target)};
     }},
    {"paper file save", true,
     [](Document &doc, const std::string &target) {
         FileWriter writer(target);
         const bool ok = doc.mgr.savePaper(writer, 0) == 0;
         return Reading{ok, readFileBytes(target)};
     }},
    // The idle steps report no success of their own: what they leave is checked afterwards.
    // Nobody started them, so they meet a shortage of any memory, the heap's too, without
    // letting it out.
    {"idle steps", false,
     [](Document &doc, const std::string &) {
         {
             const HeapFaultScope heap;
             runIdleSteps(doc.mgr.paper());
         }
         return Reading{true, {}};
     }},
    {"eyedropper", false,
     [](Document &doc, const std::string &) {
         Reading r{true, {}};
         for (const Point at : {Point{0, 0}, Point{12, 8}, Point{39, 31}}) {
             std::uint32_t pixel = 0;
             r.ok = doc.mgr.compositePixel(at, pixel) && r.ok;
             r.output.append(reinterpret_cast<const char *>(&pixel), sizeof pixel);
         }
         return r;
     }},
    {"thumbnail", false,
     [](Document &doc, const std::string &) {
         Dib32 thumbnail;
         const bool ok = doc.mgr.paper().renderPreviewTo(thumbnail);
         return Reading{ok, dibRows(thumbnail)};
     }},
    {"preview", false,
     [](Document &doc, const std::string &) {
         Paper &paper = doc.mgr.paper();
         const bool ok = paper.updatePreview(Box::fromSize(paper.size()), false);
         return Reading{ok, dibRows(paper.previewImage())};
     }},
};

class OpenedPaperAllocationSweep : public DocumentAllocationSweep,
                                   public ::testing::WithParamInterface<std::uint8_t> {
protected:
    // The source opened into a new document, its preview laid out as the document lays it
    // out after an open; the composite is still to be drawn.
    bool open(Document &doc) {
        if (!openSource(doc, GetParam(), source))
            return false;
        Paper &paper = doc.mgr.paper();
        return paper.previewImage().create(kPreview.w, kPreview.h, true) && paper.layoutPreview();
    }

    // The whole picture with memory to spare: the preview once the idle steps are done, and
    // the composite.
    static std::string picture(Document &doc) {
        std::string out = idleSteps(doc).output;
        XDib32 *composite = doc.mgr.paper().composite();
        return composite != nullptr ? out + dibRows(*composite) : "no composite";
    }

    const FileLoadersScope loaders;
    const std::string source = saveSource(GetParam());
};

TEST_P(OpenedPaperAllocationSweep, EveryReaderGivesTheWholePictureOrFails) {
    for (const Reader &reader : kReaders) {
        SCOPED_TRACE(reader.name);
        Reading whole;
        std::string wholePicture;
        {
            Document doc;
            ASSERT_TRUE(open(doc));
            writeOldTarget();
            whole = reader.read(doc, target);
            ASSERT_TRUE(whole.ok) << "must succeed with memory to spare";
            wholePicture = picture(doc);
        }
        for (const auto form :
             {AllocationFaults::Form::ReturnNull, AllocationFaults::Form::Throw}) {
            for (std::uint64_t k = 1;; ++k) {
                SCOPED_TRACE(testing::Message()
                             << "allocation " << k << " failing by "
                             << (form == AllocationFaults::Form::Throw ? "throwing" : "null"));
                Document doc;
                ASSERT_TRUE(open(doc));
                writeOldTarget();
                const std::set<std::string> files = namesIn(dir.path());
                Reading got;
                bool fired = false;
                {
                    ScopedAllocationFault fault(k, form);
                    std::string thrown;
                    try {
                        got = reader.read(doc, target);
                    } catch (const std::exception &e) {
                        thrown = e.what();
                    }
                    fired = AllocationFaults::fired();
                    ASSERT_EQ(thrown, "") << "an exception left the reader";
                }
                if (got.ok) {
                    ASSERT_TRUE(got.output == whole.output) << "success with another picture";
                } else {
                    ASSERT_TRUE(fired) << "failed although no allocation failed";
                    if (reader.saves) {
                        ASSERT_EQ(readFileBytes(target), "the old file") << "the old file was lost";
                    }
                }
                ASSERT_EQ(namesIn(dir.path()), files) << "no temporary may stay";
                // With memory to spare again, everything is drawn and the reader gives it.
                ASSERT_TRUE(picture(doc) == wholePicture) << "a tile is kept with the wrong pixels";
                const Reading again = reader.read(doc, target);
                ASSERT_TRUE(again.ok == whole.ok && again.output == whole.output)
                    << "the reader gives another picture with memory to spare";
                if (!fired)
                    break;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FromEachFile, OpenedPaperAllocationSweep,
                         ::testing::Values(kOpenPaperFile, kOpenPsd), [](const auto &info) {
                             return info.param == kOpenPaperFile ? "PaperFile" : "Psd";
                         });

} // namespace
} // namespace morvane::test
