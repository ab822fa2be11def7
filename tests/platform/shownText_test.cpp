#include <gtest/gtest.h>

#include <string>

#include "platform/shownText.h"

TEST(shownText, ALongTextKeepsWhatAPersonReadsAndCountsTheRest)
{
    struct row {
        const char* name;
        std::string text;
        std::string shown;
    };
    const std::string page(longestShownText, 'a');
    const row rows[] = {
        {"empty", "", ""},
        {"as long as is shown", page, page},
        {"one byte more", page + "\xE9", page + " \x85 [texte coup\xE9, 1 octet]"},
        {"sixteen megabytes", page + std::string((16u << 20) - longestShownText, 'b'),
         page + " \x85 [texte coup\xE9, 16773120 octets]"},
    };
    for (const row& r : rows)
        EXPECT_TRUE(r.shown == shownText(r.text)) << r.name;
}
