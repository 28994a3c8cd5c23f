#include "gui/clipboard/clipboardWatch_p.h"

#include "core/base/messageSink.h"
#include "gui/base/answeringWait.h"
#include "gui/clipboard/foreignMimeData_p.h"
#include "gui/clipboard/xSelectionReader_p.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <iterator>
#include <utility>

namespace morvane {

namespace {

// How long a paste waits for another program's answer to one request.
constexpr std::chrono::milliseconds kPasteLimit{5000};
// How much longer than the limit a paste waits for a request still queued behind another.
constexpr std::chrono::milliseconds kQueueSlack{1000};
constexpr const char *kNoAnswer = "ｸﾘｯﾌﾟﾎﾞｰﾄﾞが応答しないためﾍﾟｰｽﾄできませんでした！";

ClipboardWatch *installed = nullptr;

// The text formats of a paste into a text field, best first: this program's own and those
// other programs offer on X (STRING is Latin-1, the others UTF-8).
struct TextFormat {
    const char *name;
    bool latin1;
};
constexpr TextFormat kTextFormats[] = {{"text/plain;charset=utf-8", false},
                                       {"UTF8_STRING", false},
                                       {"text/plain", false},
                                       {"STRING", true}};

QString decoded(const TextFormat &format, const QByteArray &bytes) {
    return format.latin1 ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
}

} // namespace

ClipboardWatch &ClipboardWatch::instance() {
    if (installed != nullptr)
        return *installed;
    static QPointer<ClipboardWatch> own;
    if (own.isNull()) {
        std::unique_ptr<SelectionReader> reader;
        std::unique_ptr<SelectionReader> selection;
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            reader = XSelectionReader::open("CLIPBOARD");
            selection = XSelectionReader::open("PRIMARY");
        }
        own = new ClipboardWatch(std::move(reader), kPasteLimit, qApp);
        own->readSelectionWith(std::move(selection));
    }
    return *own;
}

ClipboardWatch *ClipboardWatch::install(ClipboardWatch *watch) {
    ClipboardWatch *before = installed;
    installed = watch;
    return before;
}

ClipboardWatch::ClipboardWatch(std::unique_ptr<SelectionReader> reader,
                               std::chrono::milliseconds limit, QObject *parent)
    : QObject(parent), reader_(std::move(reader)), limit_(limit) {
    if (reader_)
        worker_ = std::thread([this] { run(); });
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this, &ClipboardWatch::learn);
    learn(QClipboard::Clipboard);
}

ClipboardWatch::~ClipboardWatch() {
    if (installed == this)
        installed = nullptr;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

std::shared_ptr<const QMimeData> ClipboardWatch::contents() {
    if (readsDirectly()) {
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        return std::shared_ptr<const QMimeData>(data, [](const QMimeData *) {});
    }
    if (!foreign_) {
        foreign_ = std::make_shared<ForeignMimeData>(*this);
        // What was read is let go after the paste, which may read it more than once.
        endPasteLater();
    }
    return foreign_;
}

bool ClipboardWatch::hasText() const {
    return std::any_of(std::begin(kTextFormats), std::end(kTextFormats),
                       [this](const TextFormat &f) { return kept_.contains(f.name); });
}

QString ClipboardWatch::text(QClipboard::Mode mode) {
    if (mode == QClipboard::Selection)
        return selectionText();
    if (!hasText())
        return {};
    const std::shared_ptr<const QMimeData> data = contents();
    for (const TextFormat &format : kTextFormats) {
        if (data && data->hasFormat(format.name))
            return decoded(format, data->data(format.name));
    }
    return {};
}

void ClipboardWatch::readSelectionWith(std::unique_ptr<SelectionReader> reader) {
    selection_ = std::move(reader);
}

QString ClipboardWatch::selectionText() {
    QClipboard *desktop = QGuiApplication::clipboard();
    if (!selection_ || desktop->ownsSelection())
        return desktop->text(QClipboard::Selection);
    // The owner's formats are not known: each text format is asked for in turn until one is
    // given, and the first that is not answered ends the paste.
    std::future<SelectionReply> asked = std::async(std::launch::async, [this] {
        SelectionReply reply;
        for (const TextFormat &format : kTextFormats) {
            reply = selection_->data(QString::fromLatin1(format.name),
                                     {limit_, [this] { return stopping_.load(); }});
            if (reply.kind != SelectionReply::Kind::Refused) {
                reply.bytes = decoded(format, reply.bytes).toUtf8();
                break;
            }
        }
        return reply;
    });
    // The reader gives up after the limit itself, so the wait ends.
    wait(asked);
    const SelectionReply reply = asked.get();
    if (reply.kind == SelectionReply::Kind::Silent)
        noAnswer();
    return QString::fromUtf8(reply.bytes);
}

void ClipboardWatch::learn(QClipboard::Mode mode) {
    if (mode != QClipboard::Clipboard)
        return;
    ++generation_;
    foreign_.reset();
    offer_ = {};
    QStringList now;
    if (readsDirectly()) {
        if (const QMimeData *data = QGuiApplication::clipboard()->mimeData())
            now = data->formats();
    } else {
        offer_ = ask();
    }
    keep(now);
}

bool ClipboardWatch::readsDirectly() const {
    return !reader_ || QGuiApplication::clipboard()->ownsClipboard();
}

void ClipboardWatch::keep(const QStringList &formats) {
    kept_ = formats;
    emit formatsChanged();
}

bool ClipboardWatch::stale(unsigned generation) const {
    return stopping_ || generation_ != generation;
}

std::shared_future<SelectionOffer> ClipboardWatch::ask() {
    auto answer = std::make_shared<std::promise<SelectionOffer>>();
    std::shared_future<SelectionOffer> offer = answer->get_future().share();
    const unsigned generation = generation_;
    post([this, generation, answer](SelectionReader &reader) {
        const SelectionOffer got = reader.formats(
            {std::chrono::milliseconds::max(), [this, generation] { return stale(generation); }});
        answer->set_value(got);
        if (got.answered && !stale(generation))
            QMetaObject::invokeMethod(
                this,
                [this, generation, formats = got.formats] {
                    if (!stale(generation))
                        keep(ForeignMimeData::withDesktopImage(formats));
                },
                Qt::QueuedConnection);
    });
    return offer;
}

void ClipboardWatch::post(std::function<void(SelectionReader &)> job) {
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void ClipboardWatch::run() {
    for (;;) {
        std::function<void(SelectionReader &)> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Once stopping, the jobs left still run: each gives up at once and answers.
            if (jobs_.empty())
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job(*reader_);
    }
}

SelectionOffer ClipboardWatch::awaitOffer() {
    // The clipboard may change while the event loop turns in the wait.
    const std::shared_future<SelectionOffer> offer = offer_;
    if (!offer.valid())
        return {true, {}};
    const SelectionOffer got = wait(offer, limit_) ? offer.get() : SelectionOffer{};
    if (!got.answered)
        noAnswer();
    return got;
}

SelectionReply ClipboardWatch::fetch(const QString &format) {
    auto answer = std::make_shared<std::promise<SelectionReply>>();
    std::future<SelectionReply> reply = answer->get_future();
    const unsigned generation = generation_;
    post([this, format, generation, answer](SelectionReader &reader) {
        answer->set_value(
            reader.data(format, {limit_, [this, generation] { return stale(generation); }}));
    });
    // The reader gives up after the limit itself; the slack bounds a request that still waits
    // behind a question that takes longer.
    SelectionReply got{SelectionReply::Kind::Silent, {}};
    if (wait(reply, limit_ + kQueueSlack))
        got = reply.get();
    if (got.kind == SelectionReply::Kind::Silent)
        noAnswer();
    return got;
}

template <typename Future>
bool ClipboardWatch::wait(const Future &future, std::chrono::milliseconds limit) {
    ++waiting_;
    const bool ready = waitAnswering(future, limit);
    --waiting_;
    endPasteLater();
    return ready;
}

void ClipboardWatch::noAnswer() {
    unanswered_ = true;
    endPasteLater();
}

void ClipboardWatch::endPasteLater() {
    if (endPosted_)
        return;
    endPosted_ = true;
    QTimer::singleShot(0, this, [this] {
        endPosted_ = false;
        // A wait of the paste turns the event loop too; the paste goes on after it, and the
        // wait's end asks again.
        if (waiting_ > 0)
            return;
        foreign_.reset();
        if (std::exchange(unanswered_, false))
            threadSink().warning(kNoAnswer);
    });
}

} // namespace morvane
