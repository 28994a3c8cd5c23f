#pragma once

#include "core/base/box.h"
#include "core/paper/paperLimits.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace morvane {

class BMP;
class CZarelView;
class Paper;

// The document of one open paper: it owns the paper, knows where it came from on disk, which
// kinds of change are unsaved and which views show it, and tells those views what changed.
// Views register themselves when they are made for the document and leave when destroyed.
class CZarelDoc : public QObject {
    Q_OBJECT

public:
    // Unsaved change kinds of modifiedBits.
    static constexpr std::uint32_t kModifiedContent = 1;
    static constexpr std::uint32_t kModifiedSelection = 2;
    static constexpr std::uint32_t kModifiedMasks = 4;

    explicit CZarelDoc(QObject *parent = nullptr);
    ~CZarelDoc() override;

    // A new white paper of the given size and resolution (0 gives 72 dpi), then its views are
    // bound to it. False (no paper) when the size is outside the paper limits.
    bool newPaper(Size size, std::int32_t resolution = 0);
    // Reads an image file by its type into a new paper; the path and title follow. False
    // (the document unchanged) when the type cannot be read or the file is not a valid image.
    bool OnOpenDocument(const std::string &path);
    // Reads a BMP, JPEG, PNG or GIF file, the type taken from the path's extension: fills out
    // and answers true, or answers false.
    static bool readImageFile(const std::string &path, BMP &out);

    // Null until a paper was made or read.
    Paper *paper() const { return paper_.get(); }
    const PaperLimits &limits() const { return limits_; }

    // Binds every view to the paper's composite after a paper was made or read. Shows error 35
    // and answers false when a view cannot be bound.
    bool attachViews();
    // Recomposites a paper rectangle (clipped to the paper) and tells every view with
    // CZarelView::onPaperChanged.
    bool updateViews(const Box &rect, std::uint32_t flags);

    const std::vector<CZarelView *> &views() const { return views_; }
    void addView(CZarelView *view);
    void removeView(CZarelView *view);
    // The view that has focus among this document's views, else the first; null without views.
    CZarelView *getActiveView() const;

    const std::string &filePath() const { return filePath_; }
    QString title() const { return title_; }
    void SetTitle(const QString &title);

    std::uint32_t getModifiedBits() const { return modifiedBits_; }
    bool IsModified() const { return getModifiedBits() != 0; }
    // True sets the content bit, false clears every bit.
    void SetModifiedFlag(bool modified);
    // ORs change kinds into the unsaved bits.
    void addModifiedBits(std::uint32_t bits);

signals:
    void titleChanged(const QString &title);
    void modifiedChanged(bool modified);

private:
    bool adoptPaper(std::unique_ptr<Paper> paper);

    PaperLimits limits_;
    std::unique_ptr<Paper> paper_;
    std::vector<CZarelView *> views_;
    std::string filePath_;
    QString title_;
    std::uint32_t modifiedBits_ = 0;
};

} // namespace morvane
