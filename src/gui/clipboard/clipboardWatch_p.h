#pragma once

#include "gui/clipboard/selectionReader_p.h"

#include <QClipboard>
#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

class QMimeData;

namespace morvane {

class ForeignMimeData;

// What the clipboard holds, learnt when it changes and kept, so that the menus' states and the
// idle work never ask the desktop's clipboard: on X every such question waits for the owner's
// answer, and an owner that hangs would hang this program with it. This program's own data is
// read where it lies. Another program's is asked for by a reader on a thread of the watch's
// own: its formats once per change, for as long as the owner takes (a later change abandons
// the question), its data when a paste reads it, up to the time limit, under the busy cursor,
// the windows answering meanwhile (waitAnswering).
class ClipboardWatch : public QObject {
    Q_OBJECT

public:
    // The program's watch, made on first use: on X another program's clipboard is read over a
    // connection of its own; elsewhere the desktop's clipboard answers at once and is read
    // directly.
    static ClipboardWatch &instance();
    // Makes watch the one that instance() gives (null: the program's own again); returns the
    // one before.
    static ClipboardWatch *install(ClipboardWatch *watch);

    // A null reader reads the clipboard directly; limit bounds a paste's wait for an owner.
    ClipboardWatch(std::unique_ptr<SelectionReader> reader, std::chrono::milliseconds limit,
                   QObject *parent = nullptr);
    ~ClipboardWatch() override;
    ClipboardWatch(const ClipboardWatch &) = delete;
    ClipboardWatch &operator=(const ClipboardWatch &) = delete;

    // The formats the clipboard offered when it last changed; empty while another program's
    // answer is awaited, and when it never came.
    QStringList formats() const { return kept_; }
    // The data to paste from, or null: this program's own, or another program's, each format
    // read when it is asked for. An owner that did not answer is reported once the event loop
    // turns outside the paste's own waits, as the paste that met it has ended by then.
    std::shared_ptr<const QMimeData> contents();
    // Whether the clipboard held text when it last changed.
    bool hasText() const;
    // The text a paste into a text field inserts: the clipboard's (Clipboard), read from
    // contents() only where the kept formats name text, or the X selection's (Selection),
    // asked for once a middle click wants it: another program's by the selection reader, up to
    // the time limit under the busy cursor. Empty when there is none or its owner did not
    // answer, which is reported as a paste's.
    QString text(QClipboard::Mode mode);
    // Reads another program's X selection with reader (null: the desktop's clipboard asked
    // directly).
    void readSelectionWith(std::unique_ptr<SelectionReader> reader);

signals:
    void formatsChanged();

private:
    friend class ForeignMimeData;

    void learn(QClipboard::Mode mode);
    bool readsDirectly() const;
    void keep(const QStringList &formats);
    // Whether a question about the change of the given generation is no longer wanted.
    bool stale(unsigned generation) const;
    std::shared_future<SelectionOffer> ask();
    void post(std::function<void(SelectionReader &)> job);
    void run();

    // For the paste's data: the current change's offer, waited for up to the limit, and one
    // format's data.
    SelectionOffer awaitOffer();
    SelectionReply fetch(const QString &format);
    QString selectionText();
    // Waits for a paste's answer up to limit, the windows answering meanwhile; whether it came.
    template <typename Future>
    bool wait(const Future &future,
              std::chrono::milliseconds limit = std::chrono::milliseconds::max());
    // Notes an owner that did not answer, to be told once the paste has ended.
    void noAnswer();
    // Once the paste has ended: lets go of what it read and tells of an owner that did not
    // answer.
    void endPasteLater();

    std::unique_ptr<SelectionReader> reader_;
    std::unique_ptr<SelectionReader> selection_;
    std::chrono::milliseconds limit_;
    QStringList kept_;
    std::shared_future<SelectionOffer> offer_;
    std::shared_ptr<ForeignMimeData> foreign_;
    // How many of a paste's waits are under way, the innermost last.
    int waiting_ = 0;
    bool unanswered_ = false;
    bool endPosted_ = false;
    std::atomic<unsigned> generation_{0};
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void(SelectionReader &)>> jobs_;
    std::thread worker_;
};

} // namespace morvane
