/*
 * Checks that shownText leaves a text of 4096 + 48 bytes whole and cuts one a byte longer to its
 * first 4096, with a mark counting the rest.
 */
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
    const std::string page(4096, 'a');
    const std::string sixteenMegabytes = page + std::string((16u << 20) - 4096, 'b');
    // 16777216 bytes less the 4096 kept leaves 16773120. This mark is 33 bytes long, within the 48
    // of room, so a second shortening changes nothing.
    const std::string shortened = page + " \x85 [texte coup\xE9, 16773120 octets]";
    const row rows[] = {
        {"empty", "", ""},
        {"a page", page, page},
        {"a page and room for a mark", page + std::string(48, 'c'), page + std::string(48, 'c')},
        {"one byte more", page + std::string(48, 'c') + "\xE9", page + " \x85 [texte coup\xE9, 49 octets]"},
        {"sixteen megabytes", sixteenMegabytes, shortened},
        {"shortened once, it keeps its count", shortened, shortened},
    };
    for (const row& r : rows)
        EXPECT_TRUE(r.shown == shownText(r.text)) << r.name;
    EXPECT_EQ(" \x85 [texte coup\xE9, 1 octet]", shortenedTextMark(1));
}
