// A trim keeps every layer's pixels one to one, so layer canvases can outgrow the paper trim by
// trim. A trim whose canvases cannot be made is refused before any layer is remade, with the
// paper and the history as they were, and a trim that fits runs.
#include "commandSequence.h"
#include "core/cmd/progressDialogs.h"
#include "paperCommandFixture.h"
#include "support/recordingMessageSink.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace morvane::test {
namespace {

using sequence::Document;
using sequence::Snapshot;

// Progress dialogs that keep the texts the work shows: one per layer or mask remade.
class RecordingProgress final : public ProgressDialogs {
public:
    std::vector<std::string> texts;

    std::unique_ptr<ProgressSink> open(const std::string &) override {
        struct Sink final : ProgressSink {
            explicit Sink(std::vector<std::string> &t) : texts(t) {}
            void setText(const std::string &text) override { texts.push_back(text); }
            void step() override {}
            std::vector<std::string> &texts;
        };
        return std::make_unique<Sink>(texts);
    }
};

bool send(Document &doc, const Packet &p) {
    return doc.run(p.group, p.code, p.body, p.extra);
}

// The paper's left part cut away: the new paper starts at x = cut of the old one.
Packet trimLeft(std::int32_t cut, std::int32_t width) {
    return Packet(kGroupPaper, 10, 26).i32(2, -cut).i32(6, 0).i32(10, width).i32(14, 32);
}

class PaperTrimLimits : public testing::Test {
protected:
    static void SetUpTestSuite() { BlendModeTable::init(); }
    void SetUp() override { setProgressDialogs(&progress); }
    void TearDown() override { setProgressDialogs(nullptr); }

    RecordingProgress progress;
    RecordingMessageSink sink;
    ThreadSinkScope scope{sink};
};

TEST_F(PaperTrimLimits, ATrimBeyondTheCanvasLimitIsRefusedBeforeAnyLayerIsRemade) {
    constexpr std::int32_t kWide = 12000;
    Document doc;
    ASSERT_TRUE(doc.start(kWide));
    // Each trim keeps the right 10 pixels of the old paper and the canvases keep everything:
    // after one trim the layers are nearly twice the paper's width.
    ASSERT_TRUE(send(doc, trimLeft(kWide - 10, kWide)));
    // A layer of the paper's own size at the bottom, which a second trim could remake, under
    // the two wide ones, which it cannot.
    LayerDesc desc;
    desc.index = 1;
    desc.rect = {0, 0, kWide, 32};
    Packet layer(kGroupLayer, 0, LayerDesc::kSize);
    desc.write(layer.body.data());
    ASSERT_TRUE(send(doc, layer));
    ASSERT_TRUE(send(doc, Packet(kGroupLayer, 2, 4).u16(0, 2).u16(2, 0)));
    ASSERT_EQ(doc.mgr.paper().layers().at(0)->rect().w, kWide);

    const Snapshot before = Snapshot::of(doc.mgr.paper());
    const std::size_t undo = doc.mgr.undoStack().undoList().size();
    progress.texts.clear();
    EXPECT_FALSE(send(doc, trimLeft(kWide - 10, kWide)));
    EXPECT_EQ(progress.texts, std::vector<std::string>{}) << "no layer may be remade";
    EXPECT_TRUE(Snapshot::of(doc.mgr.paper()) == before);
    EXPECT_EQ(doc.mgr.undoStack().undoList().size(), undo);

    // A trim that keeps the canvases within reach runs, remaking every layer.
    EXPECT_TRUE(send(doc, trimLeft(100, kWide - 100)));
    EXPECT_GE(progress.texts.size(), 3u);
    EXPECT_EQ(doc.mgr.paper().size().w, kWide - 100);
}

} // namespace
} // namespace morvane::test
