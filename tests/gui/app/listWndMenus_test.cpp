// The layer and mask windows' menus in the running program: the floating window's menu bar, the
// docked tab's menu and the pop-ups of the rows hold their windows' commands; every item reaches
// a handler, is enabled in a state where its rule enables it and, chosen, changes the paper, the
// selection, the view or a setting.
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerInfo.h"
#include "core/paper/paper.h"
#include "gui/app/childFrame_p.h"
#include "gui/app/frameDialogs_p.h"
#include "gui/app/frameObjects_p.h"
#include "gui/app/mainFrame_p.h"
#include "gui/app/zarelApp_p.h"
#include "gui/base/guiTestApp.h"
#include "gui/base/menuLayout.h"
#include "gui/base/testHome.h"
#include "gui/base/toolModes.h"
#include "gui/doc/docMenuCommands.h"
#include "gui/doc/documentSender.h"
#include "gui/doc/layerDialogs.h"
#include "gui/doc/layerFileCommands.h"
#include "gui/doc/layerSenders.h"
#include "gui/doc/selectionDialogs.h"
#include "gui/doc/singleColorDefaults.h"
#include "gui/doc/zarelDoc.h"
#include "gui/toolwnd/layerWnd.h"
#include "gui/toolwnd/layerWndMenus.h"
#include "gui/toolwnd/listWndMenus.h"
#include "gui/toolwnd/maskWnd.h"
#include "gui/toolwnd/maskWndMenus.h"
#include "gui/uiframe/toolWndMngr.h"
#include "gui/view/zarelView.h"
#include "support/recordingMessageSink.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QImage>
#include <QMenuBar>
#include <QMimeData>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

namespace morvane {
namespace {

// The dialogs of the layer and selection commands, each answering with a change.
struct AnsweringDialogs : LayerDialogs, SelectionDialogs, LayerFileDialogs {
    explicit AnsweringDialogs(std::string pictureFile, std::string folder)
        : picture(std::move(pictureFile)), out(std::move(folder)) {}
    bool newLayer(LayerDesc &) override { return true; }
    bool layerOffset(Size, Point &offset) override {
        offset = {7, 5};
        return true;
    }
    bool layerScale(Size paper, std::int32_t, Size &size) override {
        size = {paper.w / 2, paper.h / 2};
        return true;
    }
    bool layerRotation(std::int32_t &tenths) override {
        tenths = 300;
        return true;
    }
    bool selectionToOpacity(std::int32_t &method) override {
        method = 0;
        return true;
    }
    bool growAmount(bool, std::int32_t &amount) override {
        amount = 2;
        return true;
    }
    bool selectionIO(bool, std::int32_t &, std::int32_t &, std::int32_t &method) override {
        method = 0;
        return true;
    }
    bool saveFile(std::string &path, const std::string &, std::int32_t &filterIndex,
                  const std::string &) override {
        path = out + "/layer" + std::to_string(++saved) + ".png";
        filterIndex = 1;
        return true;
    }
    bool openFile(std::string &path, const std::string &, const std::string &, std::string &,
                  std::int32_t &) override {
        path = picture;
        return true;
    }
    bool askGreyLayerKind(bool &singleColor) override {
        singleColor = false;
        return true;
    }

    std::string picture;
    std::string out;
    int saved = 0;
};

// What a menu command can change, as the test sees it.
struct Seen {
    std::uint32_t undo = 0;   // every paper, selection and mask command
    ToolPair tool{};          // the free transform takes the tool
    std::uint32_t colour = 0; // the single-colour layers' defaults
    int dialogs = 0;          // the properties dialogs open
    std::size_t files = 0;    // files saved
    QString clipboard;        // the layer copied
    bool operator==(const Seen &) const = default;
};

// The state a command needs to be enabled, made by the user's own commands.
enum class State {
    Layers,       // the picture and a copy of it above, active; all selected; one mask
    Clipped,      // the copy clipped onto the picture
    ClipBase,     // the same with the picture active
    Folder,       // the copy inside a folder, the folder active
    SingleColour, // a single-colour layer above, active, of a colour of its own
    Tone,         // the copy with the paper tone as its layer tone
    Watercolour,  // the copy with watercolour border planes
    Beyond,       // the copy moved partly off the paper; a selection and a mask from it
    Copied,       // the copy on the clipboard
    MaskPanel,    // the mask chosen in the mask window
};

State stateOf(int id) {
    static const std::map<int, State> states = {
        {32862, State::Clipped},      {32866, State::ClipBase},     {33269, State::Folder},
        {33270, State::Folder},       {33306, State::SingleColour}, {33301, State::SingleColour},
        {33302, State::SingleColour}, {33292, State::SingleColour}, {33303, State::SingleColour},
        {33316, State::Tone},         {33317, State::Tone},         {33036, State::Watercolour},
        {33038, State::Watercolour},  {32863, State::Beyond},       {32969, State::Beyond},
        {33109, State::Beyond},       {32853, State::Copied},       {33079, State::MaskPanel},
        {33105, State::MaskPanel},    {33106, State::MaskPanel},    {33108, State::MaskPanel},
        {33246, State::MaskPanel},    {32833, State::MaskPanel},    {32832, State::MaskPanel},
        {32838, State::MaskPanel},
    };
    const auto it = states.find(id);
    return it != states.end() ? it->second : State::Layers;
}

QAction *findItem(const QMenu &menu, int id) {
    for (QAction *action : menu.actions()) {
        if (QMenu *sub = action->menu()) {
            if (QAction *found = findItem(*sub, id))
                return found;
        } else if (commandIdOf(*action) == id) {
            return action;
        }
    }
    return nullptr;
}

void collectIds(const QMenu &menu, std::set<int> &ids) {
    for (const QAction *action : menu.actions()) {
        if (const QMenu *sub = action->menu())
            collectIds(*sub, ids);
        else if (const int id = commandIdOf(*action))
            ids.insert(id);
    }
}

// The program with a picture open, its layer and mask windows and their menus.
class ListWindowMenus : public ::testing::Test {
protected:
    ListWindowMenus() {
        guiTestApp();
        std::filesystem::create_directories(out);
        QImage image(40, 30, QImage::Format_ARGB32);
        image.fill(0xFF336699);
        image.save(QString::fromStdString(picture));
        app = std::make_unique<CZarelApp>(std::vector<std::string>{"morvane"});
        EXPECT_TRUE(app->InitInstance());
        // After the program's own sink: boxes are answered here, not shown.
        sink = std::make_unique<RecordingMessageSink::Installed>();
        frame = app->mainFrame();
        ToolWndMngr *windows = frame->objects().toolWndMngr();
        layers = dynamic_cast<LayerWnd *>(windows->window(LayerWnd::kIndex));
        masks = dynamic_cast<MaskWnd *>(windows->window(MaskWnd::kIndex));
        setLayerDialogs(&dialogs);
        setSelectionDialogs(&dialogs);
        setLayerFileDialogs(&dialogs);
        for (const MenuDialog d :
             {MenuDialog::NewLayer, MenuDialog::LayerOffset, MenuDialog::LayerScale,
              MenuDialog::LayerRotation, MenuDialog::SelectionToOpacity, MenuDialog::SelectionIO,
              MenuDialog::LayerFiles})
            frame->objects().dialogs().setReady(d);
        // A properties dialog is counted and closed as soon as it shows.
        QObject::connect(&closer, &QTimer::timeout, [this] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                ++dialogsShown;
                dialog->reject();
            }
        });
        closer.start(5);
    }
    ~ListWindowMenus() override {
        closer.stop();
        setLayerDialogs(nullptr);
        setSelectionDialogs(nullptr);
        setLayerFileDialogs(nullptr);
        closePaper();
        frame->close();
        app->ExitInstance();
    }

    // File > Close, without saving; the paper's window goes at once.
    void closePaper() {
        if (doc == nullptr)
            return;
        doc->SetModifiedFlag(false);
        frame->routeCommand(57602);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        doc = nullptr;
    }
    // A fresh paper in the given state.
    void open(State state) {
        closePaper();
        // An item may have left a tool that holds an operation (the free transform, the rect
        // tracker), which keeps the commands waiting: each state starts in the brush.
        frame->modeMngr().setModeValue(nullptr, {Mode::kBrush, 0}, true, false);
        doc = app->OpenDocumentFile(picture);
        ASSERT_NE(doc, nullptr);
        run(32785); // the copy, active
        run(32827); // all selected
        run(33081); // the selection as mask 1
        frame->colorSlots().setColorPair(0x2040C0, 0xFFFFFF);
        LayerSenders layer(sender());
        switch (state) {
        case State::Clipped:
            run(32861);
            break;
        case State::ClipBase:
            run(32861);
            layer.setActiveLayer(0);
            break;
        case State::Folder:
            run(33268); // above the copy, active
            ASSERT_TRUE(layer.cmdMoveLayer(1, 2, 1));
            layer.setActiveLayer(2);
            run(32783); // a second member
            layer.setActiveLayer(1);
            break;
        case State::SingleColour:
            run(33307); // from the selection: ink all over
            layer.setActiveLayer(2);
            run(33301); // the current colour, not the defaults'
            break;
        case State::Tone:
            run(33315);
            break;
        case State::Watercolour:
            ASSERT_TRUE(doc->paper()->layers().at(1)->createExtraPlanes());
            break;
        case State::Beyond:
            run(32928); // moved by (7, 5)
            run(32921); // the selection from its opacity, past the paper's edge
            run(33081);
            masks->selectPanel(2);
            break;
        case State::Copied:
            run(32852);
            break;
        case State::MaskPanel:
            masks->selectPanel(1);
            break;
        case State::Layers:
            break;
        }
        layers->refresh(false);
        masks->refresh(false);
    }
    DocumentSender &sender() {
        sender_ = std::make_unique<DocumentSender>(*doc);
        return *sender_;
    }
    void run(int id) {
        ASSERT_TRUE(frame->commandState(id).enabled) << id;
        ASSERT_TRUE(frame->routeCommand(id)) << id;
    }
    // Some target on the way of a menu command has a rule for it.
    bool handled(int id) {
        CZarelView *view = frame->activeView();
        const std::vector<CommandTarget *> targets = {
            dynamic_cast<CommandTarget *>(view), dynamic_cast<CommandTarget *>(doc),
            dynamic_cast<CommandTarget *>(frame->activeChildFrame()), frame, app.get()};
        CommandState state;
        return std::any_of(targets.begin(), targets.end(), [&](CommandTarget *t) {
            return t != nullptr && t->commandState(id, state);
        });
    }
    Seen seen() {
        QApplication::processEvents();
        Seen s;
        s.undo = doc->latestUndoSerial();
        s.tool = frame->modeMngr().currentTool();
        s.colour = SingleColorDefaults::instance().color;
        s.dialogs = dialogsShown;
        for ([[maybe_unused]] const auto &f : std::filesystem::directory_iterator(out))
            ++s.files;
        if (const QMimeData *data = QGuiApplication::clipboard()->mimeData())
            s.clipboard = data->formats().join(u',');
        return s;
    }
    // The menus of both windows: their menu bars, tabs and the rows' pop-ups, the pop-ups
    // built as the rows build them.
    std::vector<std::pair<std::string, QMenu *>> allMenus(QWidget &owner) {
        std::vector<std::pair<std::string, QMenu *>> menus;
        for (QAction *top : layers->windowMenu()->actions())
            menus.emplace_back("layer bar " + top->text().toStdString(), top->menu());
        menus.emplace_back("layer tab", layers->tabMenu());
        for (QAction *top : masks->windowMenu()->actions())
            menus.emplace_back("mask bar " + top->text().toStdString(), top->menu());
        menus.emplace_back("mask tab", masks->tabMenu());
        const std::pair<const char *, const MenuTable *> rows[] = {
            {"layer row", &layerRowMenu()},
            {"folder row", &folderRowMenu()},
            {"single-colour row", &singleColorRowMenu()}};
        for (const auto &[name, table] : rows)
            menus.emplace_back(name, buildMenu(*table, &owner, listWndMenuHooks(*layers)));
        const std::pair<const char *, const MenuTable *> maskRows[] = {
            {"selection row", &selectionRowMenu()},
            {"mask row", &maskRowMenu()},
            {"outside the rows", &newMaskMenu()}};
        for (const auto &[name, table] : maskRows)
            menus.emplace_back(name, buildMenu(*table, &owner, listWndMenuHooks(*masks)));
        return menus;
    }

    // The layout of the pop-up a right press at a point of a window's list opens.
    static std::string popupAt(UICtrlWnd &wnd, int listPart, Point inList) {
        std::string shown;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                shown = layout(*menu);
                menu->close();
            }
        });
        poll.start(5);
        const Box list = wnd.parts.part(listPart)->rect();
        const Point at{list.x + inList.x, list.y + inList.y};
        wnd.parts.dispatchMouse(UIMouse::press(Qt::RightButton, at));
        wnd.parts.dispatchMouse(UIMouse::release(Qt::RightButton, at));
        return shown;
    }

    TestHome home;
    std::string picture = home.file("pic.png");
    std::string out = home.file("saved");
    AnsweringDialogs dialogs{picture, out};
    std::unique_ptr<CZarelApp> app;
    std::unique_ptr<RecordingMessageSink::Installed> sink;
    CMainFrame *frame = nullptr;
    LayerWnd *layers = nullptr;
    MaskWnd *masks = nullptr;
    CZarelDoc *doc = nullptr;
    std::unique_ptr<DocumentSender> sender_;
    QTimer closer;
    int dialogsShown = 0;
};

constexpr const char *kSingleColorSub =
    "[単色レイヤ(&1): 33300 33307 | 33304 33305 33306 | 33292 33293 | 33301 33302 | 33303]";
constexpr const char *kTransformSub =
    "[変型(&H): 32928 | 33253 33254 | 32891 32892 33258 33259 33260]";
constexpr const char *kOpacitySub = "[不透明部分の操作(&E): 33199 33200 33201 | 32923]";

TEST_F(ListWindowMenus, EachWindowOffersItsMenusWhereTheUserOpensThem) {
    ASSERT_TRUE(layers && masks);
    open(State::Layers);
    const std::string s = kSingleColorSub, t = kTransformSub, o = kOpacitySub;
    // The floating windows' menu bars and the docked tabs' menus.
    QMenuBar *bar = layers->windowMenu();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 2);
    EXPECT_EQ(bar->actions()[0]->text().toStdString(), "レイヤ(&L)");
    EXPECT_EQ(layout(*bar->actions()[0]->menu()),
              "32783 32966 | 33248 33249 | 32785 32784 33076 | " + s +
                  " [レイヤフォルダ(&J): 33268 33269 33270] | 32850 33251 33252 32867 33172 | "
                  "32861 32862 32866 | [レイヤトーン(&V): 33315 33316 33317 | 33296] "
                  "[水彩境界(&W): 33036 33038]");
    EXPECT_EQ(bar->actions()[1]->text().toStdString(), "編集(&E)");
    EXPECT_EQ(layout(*bar->actions()[1]->menu()),
              "32924 32925 32926 | [透明部分の操作(&R): 33245 33244] " + o + " | 33479 " + t +
                  " | 32863 | 32837");
    EXPECT_EQ(layout(*layers->tabMenu()),
              "32783 32966 [レイヤフォルダ(&J): 33268 33269 33270] 32785 32784 | " + s +
                  " | 32861 32862 32866 [下のレイヤと統合(&B): 32850 33251 33252] "
                  "[全レイヤの統合(&P): 32867 33172] | 32863 | [保護(&Q): 32924 32925 32926] "
                  "32837 | [透明部分の色の操作(&R): 33245 33244] 33076 " +
                  o + " [水彩境界(&W): 33036 33038] | 33479 " + t +
                  " | [レイヤトーン(&Y): 33315 33316 33317 | 33296] | 33248 33249");
    const std::string maskMenu =
        "33081 | 33079 33105 33106 33108 | 33246 32833 32832 | 32838 33109";
    ASSERT_EQ(masks->windowMenu()->actions().size(), 1);
    EXPECT_EQ(masks->windowMenu()->actions()[0]->text().toStdString(), "マスク(&M)");
    EXPECT_EQ(layout(*masks->windowMenu()->actions()[0]->menu()), maskMenu);
    EXPECT_EQ(layout(*masks->tabMenu()), maskMenu);

    // The rows' pop-ups: a colour layer, a folder and a single-colour layer.
    run(33268);
    run(33300);
    layers->refresh(false);
    const LayerStack &stack = layers->listHandler().stack();
    const auto rowOf = [&](std::int32_t layer) {
        return Point{100, stack.listRowOf(layer) * LayerListHandler::kRowHeight + 17};
    };
    const std::string protection = "[保護(&Q): 32924 32925 32926]";
    const std::string transparent = "[透明部分の色の操作(&R): 33245 33244]";
    EXPECT_EQ(popupAt(*layers, LayerWnd::kListPart, rowOf(0)),
              "32783 33268 33300 [単色レイヤに変換(&2): 33304 33305] | 32785 32784 33076 | "
              "32852 57635 32853 | 33248 33249 32837 32863 | 32850 33251 33252 | 32861 32862 "
              "32866 | [レイヤトーン(&Y): 33315 33316 33317 | 33296] [水彩境界(&W): 33036 33038] " +
                  protection + " " + transparent + " " + o + " | 33479 " + t);
    EXPECT_EQ(doc->paperIF().activeLayer(), 0) << "the row pressed becomes active";
    EXPECT_EQ(popupAt(*layers, LayerWnd::kListPart, rowOf(2)),
              "32783 32966 33249 | 32785 32784 | 33268 33269 33270 | 33479 [変型(&H): 32928 | "
              "33253 33254] | 32837");
    EXPECT_EQ(popupAt(*layers, LayerWnd::kListPart, rowOf(3)),
              "32783 33268 33300 33292 33306 33301 33302 | 32785 32784 33076 | 33303 33248 33249 "
              "32837 32863 | 32850 33251 33252 | 32861 32862 32866 | 33315 33316 33317 | " +
                  protection + " " + transparent + " " + o + " | 33479 " + t);
    // The mask window's: the selection's row, a mask's row, below the rows.
    EXPECT_EQ(popupAt(*masks, MaskWnd::kListPart, {100, 17}),
              "33081 32830 | 32827 32828 32829 | 33104 32969 | 32921 33224 32920 | 33292 33293");
    EXPECT_EQ(popupAt(*masks, MaskWnd::kListPart, {100, 34 + 17}),
              "33079 33105 33106 33108 | 33246 32833 32832 | 32838 33109");
    // Below the rows (with the mask gone, the selection's row is the only one).
    masks->selectPanel(1);
    run(32832);
    masks->refresh(false);
    EXPECT_EQ(popupAt(*masks, MaskWnd::kListPart, {100, 34 + 10}), "33081");
}

TEST_F(ListWindowMenus, EveryItemIsEnabledInItsStateAndChangesWhatItNames) {
    ASSERT_TRUE(layers && masks);
    QWidget owner;
    const auto menus = allMenus(owner);
    std::set<int> ids;
    for (const auto &[name, menu] : menus)
        collectIds(*menu, ids);
    EXPECT_GT(ids.size(), 70u);
    for (const int id : ids) {
        SCOPED_TRACE(id);
        // Registering the layer's tone is the paper-tone list's; its own tests drive it.
        if (id == 33296)
            continue;
        open(stateOf(id));
        if (testing::Test::HasFatalFailure())
            return;
        QAction *chosen = nullptr;
        for (const auto &[name, menu] : menus) {
            QAction *item = findItem(*menu, id);
            if (item == nullptr)
                continue;
            EXPECT_TRUE(handled(id)) << name << ": no handler";
            // Its menu brings the item up to date as it opens.
            emit qobject_cast<QMenu *>(item->parent())->aboutToShow();
            EXPECT_TRUE(item->isEnabled()) << name;
            chosen = chosen != nullptr ? chosen : item;
        }
        ASSERT_NE(chosen, nullptr);
        const Seen before = seen();
        chosen->trigger();
        EXPECT_FALSE(seen() == before) << chosen->text().toStdString() << " changed nothing";
    }
    EXPECT_TRUE(sink->texts(RecordingMessageSink::Kind::Warning).empty())
        << sink->joined(RecordingMessageSink::Kind::Warning);
}

} // namespace
} // namespace morvane
