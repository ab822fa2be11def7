/*
 * Fills the 216 entries in one fixed order, six greys and then six shades for each group of
 * levels, so moving a group or an add call renumbers colours.
 */
#include "app/consolePalette.h"

#include <string_view>

namespace {
constexpr unsigned step = 51;

// Each group names its levels (0 to 5) in rising order: two levels a < b, or three a < m < b.
constexpr std::string_view groups[] = {
    "01",  "02",  "03",  "04", "05", "15", "25", "35", "45",  "012", "023", "034", "045", "145", "245", "345", "013", "024",
    "035", "135", "235", "12", "13", "14", "24", "34", "014", "015", "025", "125", "124", "134", "234", "23",  "123",
};
}

consolePalette buildConsolePalette()
{
    consolePalette palette{};
    size_t next = 0;
    auto add = [&](unsigned r, unsigned g, unsigned b) { palette[next++] = rgbColour(r * step, g * step, b * step); };
    for (unsigned level = 0; level <= 5; ++level)
        add(level, level, level);
    // 15 pairs and 20 triples of six shades each, after the 6 greys, make 90 + 120 + 6 = 216:
    // exactly the array, whose bounds add does not check.
    for (std::string_view group : groups) {
        unsigned a = static_cast<unsigned>(group.front() - '0');
        unsigned b = static_cast<unsigned>(group.back() - '0');
        if (group.size() == 2) {
            add(a, a, b), add(a, b, b), add(a, b, a), add(b, b, a), add(b, a, a), add(b, a, b);
        } else {
            unsigned m = static_cast<unsigned>(group[1] - '0');
            add(a, m, b), add(a, b, m), add(m, b, a), add(b, m, a), add(b, a, m), add(m, a, b);
        }
    }
    return palette;
}
