#pragma once

#include "core/base/box.h"
#include "core/base/dib32.h"

#include <QFont>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace morvane {

// The built-in labels of an icon list as last drawn, by index, each with the text it shows. All
// are w x h pictures drawn with one font at one scale. A picture of grey opaque pixels (the usual
// label: grey frame, fill and text) is kept as one byte a pixel, any other whole; each form in
// one block by index, so that a paint copying the labels back in index order reads a short run
// of memory instead of a heap object, a row table and a text per label.
class KeptLabels {
public:
    // Whether label n is kept as a w x h picture of text drawn with font at scale. Texts are
    // compared exactly; one sharing the kept text's characters is equal without reading them.
    bool holds(std::int32_t n, std::int32_t w, std::int32_t h, const QFont &font,
               std::int32_t scale, const QString &text) const;
    // Copies part of kept picture n (inside its w x h) to (at.x, at.y) of target, which holds it
    // whole there; nothing when label n is not kept.
    void copy(std::int32_t n, const Box &part, Dib32 &target, Point at) const;
    // Starts bringing label n's text and grey picture into the caches for a copy soon after:
    // a paint copies the labels in index order with a cell's other work between, which the
    // fetch then overlaps instead of waiting for it at the copy. Nothing beyond the kept ones.
    void prefetch(std::int32_t n) const;
    // Keeps the w x h corner of image as label n, drawn from those; labels kept at another size,
    // font or scale are forgotten. Nothing is kept when the corner is not inside the image or
    // there is no memory for it.
    void keep(std::int32_t n, const Dib32 &image, std::int32_t w, std::int32_t h, const QFont &font,
              std::int32_t scale, const QString &text);
    // Forgets every label and frees their room.
    void clear();

private:
    enum class Form : std::uint8_t { kNone, kGrey, kWhole };
    struct Label {
        QString text;
        Form form = Form::kNone;
    };
    std::size_t pixels() const { return static_cast<std::size_t>(w_) * h_; }
    // Room for count labels in each block there is, the kept ones moved along; false (nothing
    // changed) when it cannot be had.
    bool grow(std::size_t count);
    // The block of whole pictures, made at the room the greys have when first needed.
    bool haveWholes();

    std::vector<Label> labels_;
    std::int32_t w_ = 0;
    std::int32_t h_ = 0;
    std::int32_t scale_ = 0;
    QFont font_;
    std::size_t room_ = 0; // labels each block holds
    std::unique_ptr<std::uint8_t[]> greys_;
    std::unique_ptr<std::uint32_t[]> wholes_;
};

} // namespace morvane
