#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

// One entry of a menu: a command item (id, text, check mark) or a separator.
struct MenuItem {
    std::int32_t id = 0;
    std::string text; // UTF-8
    bool checked = false;
    bool separator = false;
};

// A popup menu as the engine builds it; the desktop turns it into a real menu. A model starts
// without a menu: createPopup() makes an empty one, and the item operations fail until then.
class MenuModel {
public:
    // Destroys any menu held and creates a new, empty popup.
    bool createPopup();
    void destroy();
    bool isCreated() const { return created_; }

    bool appendItem(std::int32_t id, std::string_view text);
    bool appendSeparator();
    // Inserts before position (positions past the end append).
    bool insertItem(std::int32_t position, std::int32_t id, std::string_view text);
    // -1 when there is no menu.
    std::int32_t itemCount() const;
    // Sets or clears the check mark of every item with the command id; false when none has it.
    bool setChecked(std::int32_t id, bool checked);
    // Removes the first command item with the id; false when there is none.
    bool removeItem(std::int32_t id);
    // Removes the last item when it is a separator; false when it is not (or there is none).
    bool removeLastSeparator();

    const std::vector<MenuItem> &items() const { return items_; }
    // The first command item with the id, or null.
    const MenuItem *findItem(std::int32_t id) const;

private:
    std::vector<MenuItem> items_;
    bool created_ = false;
};

} // namespace morvane
