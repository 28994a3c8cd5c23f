/*
 * Drives a scanner through the SANE library, which is looked up at run time so that the program
 * starts without it. One shared Library holds the entry points, while each SaneScanner holds at
 * most one open device in handle_. The usual order is devices(), open(), apply(), start(), then
 * read() until it returns 0 or less. Calls without an open device fail or do nothing, and failed
 * SANE calls that go through fail() leave their text in error_.
 */
#include "gui/scan/saneScanner.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <dlfcn.h>

#include <cmath>
#include <cstring>

namespace morvane {

// The entry points, looked up in the library when it is loaded.
struct SaneScanner::Library {
    void *module = nullptr;
    // True only when all entry points were found and sane_init succeeded; the other methods rely
    // on it before calling through the pointers.
    bool initialised = false;
    decltype(&sane_init) init = nullptr;
    decltype(&sane_exit) exit = nullptr;
    decltype(&sane_get_devices) getDevices = nullptr;
    decltype(&sane_open) open = nullptr;
    decltype(&sane_close) close = nullptr;
    decltype(&sane_get_option_descriptor) option = nullptr;
    decltype(&sane_control_option) control = nullptr;
    decltype(&sane_start) start = nullptr;
    decltype(&sane_get_parameters) parameters = nullptr;
    decltype(&sane_read) read = nullptr;
    decltype(&sane_cancel) cancel = nullptr;
    decltype(&sane_strstatus) status = nullptr;

    // The pointer's declared type comes from the SANE header, so a name paired with the wrong
    // member would still compile and be called with the wrong signature.
    template <typename Fn> bool find(Fn &fn, const char *name) {
        fn = reinterpret_cast<Fn>(::dlsym(module, name));
        return fn != nullptr;
    }
    bool load() {
        module = ::dlopen("libsane.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!module)
            return false;
        // The chain stops at the first missing name and leaves the later pointers null; status
        // comes last, which is why fail() tests it.
        if (!find(init, "sane_init") || !find(exit, "sane_exit") ||
            !find(getDevices, "sane_get_devices") || !find(open, "sane_open") ||
            !find(close, "sane_close") || !find(option, "sane_get_option_descriptor") ||
            !find(control, "sane_control_option") || !find(start, "sane_start") ||
            !find(parameters, "sane_get_parameters") || !find(read, "sane_read") ||
            !find(cancel, "sane_cancel") || !find(status, "sane_strstatus"))
            return false;
        SANE_Int version = 0;
        initialised = init(&version, nullptr) == SANE_STATUS_GOOD;
        return initialised;
    }
    // Loaded and initialised once for the run and never unloaded: the backends keep modules
    // and allocations of their own that an exit would strand, and finding the devices again
    // on every scan is slow.
    static Library &instance() {
        // The static initialiser runs once even when threads race for it. A failed load is kept as
        // well, so a library installed later is not noticed until the program is restarted.
        static Library *library = [] {
            auto *made = new Library;
            made->load();
            return made;
        }();
        return *library;
    }
};

SaneScanner::SaneScanner() : lib_(&Library::instance()) {
    if (!lib_->initialised)
        error_ = "スキャナのライブラリ (libsane.so.1) を読み込めません。";
}

SaneScanner::~SaneScanner() {
    close();
}

bool SaneScanner::isLoaded() const {
    return lib_->initialised;
}

bool SaneScanner::available() {
    return Library::instance().initialised;
}

// Returns false in every case, so a caller can record the error and leave in one statement.
bool SaneScanner::fail(const char *what, int status) {
    error_ = std::string(what) + ": " +
             (lib_->status ? lib_->status(static_cast<SANE_Status>(status)) : "?");
    return false;
}

bool SaneScanner::devices(std::vector<ScannerDevice> &out) {
    out.clear();
    if (!isLoaded())
        return false;
    const SANE_Device **list = nullptr;
    // SANE_FALSE asks for devices on the network as well as local ones.
    if (const SANE_Status s = lib_->getDevices(&list, SANE_FALSE); s != SANE_STATUS_GOOD)
        return fail("sane_get_devices", s);
    const auto text = [](const char *p) { return std::string(p ? p : ""); };
    // The list ends with a null pointer and belongs to the library, so the strings are copied out;
    // a null string becomes an empty one.
    for (std::size_t i = 0; list && list[i]; ++i)
        out.push_back(ScannerDevice{text(list[i]->name), text(list[i]->vendor),
                                    text(list[i]->model), text(list[i]->type)});
    return true;
}

bool SaneScanner::open(const std::string &name) {
    // The former device is closed even if the new one then fails to open, which leaves no device
    // open.
    close();
    if (!isLoaded())
        return false;
    SANE_Handle handle = nullptr;
    if (const SANE_Status s = lib_->open(name.c_str(), &handle); s != SANE_STATUS_GOOD)
        return fail("sane_open", s);
    handle_ = handle;
    return true;
}

std::vector<std::string> SaneScanner::modes() {
    std::vector<std::string> out;
    if (!handle_)
        return out;
    // Option 0 holds the number of options, so the search starts at 1 and ends at the first index
    // without a descriptor.
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor *d = lib_->option(handle_, i);
        if (!d)
            break;
        if (d->name && std::strcmp(d->name, SANE_NAME_SCAN_MODE) == 0 &&
            d->constraint_type == SANE_CONSTRAINT_STRING_LIST)
            for (const SANE_String_Const *s = d->constraint.string_list; s && *s; ++s)
                out.emplace_back(*s);
    }
    return out;
}

std::int32_t SaneScanner::findOption(const char *name) const {
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor *d = lib_->option(handle_, i);
        if (!d)
            return -1;
        // An option that exists but is read-only or inactive counts as missing. Activity can
        // change after another option is set, so the index is looked up anew for each setting.
        if (d->name && std::strcmp(d->name, name) == 0)
            return SANE_OPTION_IS_SETTABLE(d->cap) && SANE_OPTION_IS_ACTIVE(d->cap) ? i : -1;
    }
}

bool SaneScanner::setOption(const char *name, double value) {
    const std::int32_t i = handle_ ? findOption(name) : -1;
    if (i < 0)
        return false;
    const SANE_Option_Descriptor *d = lib_->option(handle_, i);
    SANE_Word word = 0;
    // Whole numbers and switches are rounded, while fixed-point options take 16.16: 10.5 becomes
    // 688128. Other types are refused.
    if (d->type == SANE_TYPE_INT || d->type == SANE_TYPE_BOOL)
        word = static_cast<SANE_Word>(std::lround(value));
    else if (d->type == SANE_TYPE_FIXED)
        word = SANE_FIX(value);
    else
        return false;
    return lib_->control(handle_, i, SANE_ACTION_SET_VALUE, &word, nullptr) == SANE_STATUS_GOOD;
}

bool SaneScanner::setOption(const char *name, const std::string &value) {
    const std::int32_t i = handle_ ? findOption(name) : -1;
    if (i < 0)
        return false;
    const SANE_Option_Descriptor *d = lib_->option(handle_, i);
    if (d->type != SANE_TYPE_STRING || d->size <= 0)
        return false;
    // The library reads a buffer of the option's whole size.
    std::string buffer = value;
    // For a size of 8, "Gray" is padded with four zero bytes. A longer value is cut to the size,
    // and the last byte is then overwritten so that the text still ends in zero.
    buffer.resize(static_cast<std::size_t>(d->size), '\0');
    buffer.back() = '\0';
    return lib_->control(handle_, i, SANE_ACTION_SET_VALUE, buffer.data(), nullptr) ==
           SANE_STATUS_GOOD;
}

// Results of the single options are ignored: true means only that a device is open, not that it
// took every setting.
bool SaneScanner::apply(const ScanSettings &settings) {
    if (!handle_)
        return false;
    // The mode first: it decides which of the other options are active. An option the
    // device lacks is left to the device.
    if (!settings.mode.empty())
        setOption(SANE_NAME_SCAN_MODE, settings.mode);
    if (settings.depth > 0)
        setOption(SANE_NAME_BIT_DEPTH, settings.depth);
    if (settings.dpi > 0)
        setOption(SANE_NAME_SCAN_RESOLUTION, settings.dpi);
    // Without a positive width and height the device keeps its own scan area. SANE wants two
    // corners, so left 10 and width 200 give a right edge of 210.
    if (settings.width > 0 && settings.height > 0) {
        setOption(SANE_NAME_SCAN_TL_X, settings.left);
        setOption(SANE_NAME_SCAN_TL_Y, settings.top);
        setOption(SANE_NAME_SCAN_BR_X, settings.left + settings.width);
        setOption(SANE_NAME_SCAN_BR_Y, settings.top + settings.height);
    }
    return true;
}

// Starts one frame and reports its layout. When lastFrame is false, the image has more frames, and
// each needs another start() after the current one is read to its end.
bool SaneScanner::start(ScanFrameFormat &format) {
    if (!handle_)
        return false;
    if (const SANE_Status s = lib_->start(handle_); s != SANE_STATUS_GOOD)
        return fail("sane_start", s);
    SANE_Parameters p{};
    if (const SANE_Status s = lib_->parameters(handle_, &p); s != SANE_STATUS_GOOD)
        return fail("sane_get_parameters", s);
    format.format = static_cast<std::int32_t>(p.format);
    format.lastFrame = p.last_frame != SANE_FALSE;
    format.bytesPerLine = p.bytes_per_line;
    format.pixelsPerLine = p.pixels_per_line;
    // SANE gives -1 here when the height is not known in advance, as with a hand scanner.
    format.lines = p.lines;
    format.depth = p.depth;
    return true;
}

// Returns the number of bytes stored, which may be less than capacity, so a line can be split
// across calls. The end of the frame gives 0, and a failure or no open device gives -1.
std::int64_t SaneScanner::read(std::uint8_t *buffer, std::int32_t capacity) {
    if (!handle_)
        return -1;
    SANE_Int length = 0;
    const SANE_Status s = lib_->read(handle_, buffer, capacity, &length);
    if (s == SANE_STATUS_EOF)
        return 0;
    if (s != SANE_STATUS_GOOD) {
        fail("sane_read", s);
        return -1;
    }
    return length;
}

// Ends the scan but keeps the device open.
void SaneScanner::cancel() {
    if (handle_)
        lib_->cancel(handle_);
}

void SaneScanner::close() {
    if (handle_)
        lib_->close(handle_);
    // Clearing the handle makes a second close() do nothing, which open() and the destructor rely
    // on.
    handle_ = nullptr;
}

} // namespace morvane
