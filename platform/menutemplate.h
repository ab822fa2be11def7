#pragma once
// Menus are data: a menu bar is a list of pop-ups; a pop-up holds commands, separators and
// further pop-ups. The window layer turns them into menus whose items run their commands by id.
// Texts are UTF-8, as written in the source, with "&" before the letter that chooses the item
// and a tab before the keys shown beside it.
#include <cstdint>
#include <vector>

struct gmenuTemplate {
    const char* text = "";
    uint32_t command = 0;
    std::vector<gmenuTemplate> items; // a pop-up's

    bool isPopup() const { return !items.empty(); }
    bool isSeparator() const { return command == 0 && items.empty(); }
};
