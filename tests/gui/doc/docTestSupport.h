#pragma once

#include "core/base/messageSink.h"
#include "core/blend/blendDispatch.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/paperFileLoader.h"
#include "core/cmd/psdFileLoader.h"
#include "core/cmd/undoStack.h"
#include "core/fileio/blockPaperFileLoader.h"
#include "core/fileio/fileTypeNames.h"
#include "core/fileio/fileTypeTables.h"
#include "core/fileio/psdFileType.h"
#include "core/fileio/psdPaperFileLoader.h"
#include "core/fileio/scriptFileType.h"
#include "core/paper/paper.h"
#include "gui/base/guiTestApp.h"
#include "gui/doc/docFrame.h"
#include "gui/doc/guideTransform_p.h"
#include "gui/doc/paperFileType.h"
#include "gui/doc/zarelDoc.h"
#include "gui/view/zarelView.h"
#include "platform/cpuLevel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace morvane {

// The boxes a document shows, with the answers its questions get from a queue (OK for a
// question the test did not expect).
class QuestionSink : public MessageSink {
public:
    std::vector<std::string> shown;
    std::deque<BoxResult> answers;

    bool showed(std::string_view part) const {
        for (const std::string &text : shown)
            if (text.find(part) != std::string::npos)
                return true;
        return false;
    }

protected:
    void debugOutput(std::string_view) override {}
    BoxResult showBox(std::string_view text, WindowHandle, std::string_view,
                      BoxStyle style) override {
        shown.emplace_back(text);
        if (std::getenv("DOC_TEST_BOXES"))
            std::fprintf(stderr, "box: %.*s\n", int(text.size()), text.data());
        if (boxButtons(style) == BoxStyle::Ok)
            return BoxResult::Ok;
        if (answers.empty())
            return BoxResult::Ok;
        const BoxResult answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// A frame that records what the document asks of it.
class FakeFrame : public DocFrame {
public:
    int mode = 0;
    int subMode = 0;
    bool fontOpen = false;
    bool secondTexture = false;
    bool printPreview = false;
    std::map<int, int> refreshed;
    int guideReprojections = 0;
    // The dialog answers: the path chosen (empty cancels) and the filter index.
    std::string savePath;
    int saveFilter = 1;
    std::vector<std::string> proposals;
    bool jpegOk = true;
    // The paper part the active view shows; empty: all of it.
    Box visible;
    // The view's guide state, and what was applied to it.
    GuideHeader viewGuides;
    std::vector<GuideLine> appliedGuides;
    int gridsApplied = 0;
    int selectionShown = -1;
    int mainWindowCloses = 0;
    bool failedExit = false;

    void closeMainWindow() override { ++mainWindowCloses; }
    void setFailedExit() override { failedExit = true; }
    void refreshToolWindow(int index, int) override { ++refreshed[index]; }
    int toolMode() const override { return mode; }
    int toolSubMode() const override { return subMode; }
    bool fontInputOpen() const override { return fontOpen; }
    bool secondTextureOn() const override { return secondTexture; }
    bool inPrintPreview(const CZarelView *) const override { return printPreview; }
    void reprojectGuides(CZarelView *, const std::vector<GuideLine> &) override {
        ++guideReprojections;
    }
    bool saveFileDialog(std::string &path, const std::string &, int &filterIndex,
                        const std::string &) override {
        proposals.push_back(path);
        if (savePath.empty())
            return false;
        path = savePath;
        filterIndex = saveFilter;
        return true;
    }
    bool jpegOptionsDialog(JpegOptions &) override { return jpegOk; }
    GuideHeader guideHeader(const CZarelView *) const override { return viewGuides; }
    bool applyGuides(CZarelView *view, const GuideHeader &header,
                     const std::vector<GuideLine> &lines) override {
        appliedGuides = lines;
        return DocFrame::applyGuides(view, header, lines);
    }
    void applyGrid(CZarelView *, const GridSettings &, bool) override { ++gridsApplied; }
    void setSelectionShown(CZarelView *, bool shown) override { selectionShown = shown; }
    bool visiblePaperRect(CZarelView *, Box &inOut) override {
        if (!visible.isEmpty())
            inOut = visible;
        return true;
    }
};

// A document with one real view, a recording frame and a sink that answers questions.
class DocFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        guiTestApp();
        initBlendEngine(detectCpuLevel());
        // What the shell installs at start-up: the file readers behind the load commands and
        // the file types that bring their own handlers.
        setPaperFileLoader(&BlockPaperFileLoader::instance());
        setPsdFileLoader(&PsdPaperFileLoader::instance());
        installScriptFileType();
        installFileTypeHandlers(FileTypeNames::kPsd, psdFileTypeHandlers());
        installPaperFileType();
    }

    void SetUp() override {
        CZarelDoc::settings() = DocSettings{};
        CZarelDoc::setFrame(&frame);
        saved = threadContext().sink;
        threadContext().sink = &sink;
        doc = std::make_unique<CZarelDoc>();
        view = std::make_unique<CZarelView>(doc.get());
        view->resize(200, 200);
    }

    void TearDown() override {
        view.reset();
        doc.reset();
        threadContext().sink = saved;
        CZarelDoc::setFrame(nullptr);
    }

    // A document of its own with a view, as a second window would show it.
    struct Window {
        std::unique_ptr<CZarelDoc> doc = std::make_unique<CZarelDoc>();
        std::unique_ptr<CZarelView> view = std::make_unique<CZarelView>(doc.get());
        ~Window() { view.reset(); }
    };

    FakeFrame frame;
    QuestionSink sink;
    MessageSink *saved = nullptr;
    std::unique_ptr<CZarelDoc> doc;
    std::unique_ptr<CZarelView> view;
};

} // namespace morvane
