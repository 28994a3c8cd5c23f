#pragma once

#include "core/app/commandIds.h"
#include "core/base/box.h"
#include "gui/base/commandTarget.h"

#include <cstdint>
#include <string>

namespace morvane {

class BMPIF;
class CZarelDoc;
struct PaperLimits;

// The output size of a web image, asked in the resolution dialog captioned "出力サイズ変更"
// and seeded with the paper's size. The desktop installs the real dialog; tests answer it.
class WebSizeDialog {
public:
    virtual ~WebSizeDialog() = default;
    // False when the user cancelled.
    virtual bool outputSize(Size paper, std::int32_t dpi, const PaperLimits &limits,
                            Size &size) = 0;
};

// Installs the output size dialog; null restores the default, which cancels.
void setWebSizeDialog(WebSizeDialog *dialog);

// The filter index of the last save for the web (1 BMP, 2 JPEG, 3 PNG), kept in the
// application profile beside the image-save folder.
std::int32_t &webSaveFilterIndex();

// "Save for web": writes the paper's merged image, resized to a size the user picks, as a BMP,
// JPEG or PNG file chosen by its extension. The document itself does not change: nothing is
// recorded and its path and unsaved state stay; only its JPEG options follow a JPEG save. The
// file replaces an existing one only once it is complete, keeping backup generations.
class SaveForWeb : public CommandTarget {
public:
    static constexpr int kId = cmd::kSaveForWeb;

    explicit SaveForWeb(CZarelDoc &doc) : doc_(doc) {}

    bool runCommand(int id) override;
    bool commandState(int id, CommandState &state) override;

    // The command: size dialog, file dialog, overwrite question, JPEG options, then the write.
    void saveForWeb();
    // Writes the composite at the output size into path (the type from its extension).
    bool writeWebImage(const std::string &path, Size output);
    // Writes one image into a new file at path by the path's extension.
    bool saveImageAs(const std::string &path, BMPIF &image);

private:
    // Asks where to write; false when the user cancelled anywhere on the way.
    bool choosePath(std::string &path);

    CZarelDoc &doc_;
};

} // namespace morvane
