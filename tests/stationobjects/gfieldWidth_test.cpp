/*
 * Feeds WIDTH lines to a gfieldWidth and checks both the answer and the state left behind. A line
 * reads width, justification, fill, and the two flags of setAttribute say which other forms the
 * owner permits. The first test runs a table with a new object per row; the second keeps one
 * object to show that the line counts once.
 */
#include <gtest/gtest.h>

#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "stationobjects/gfieldWidth.h"

namespace {

TEST(gfieldWidth, WidthLinesByWhatTheOwnerAllows)
{
    struct row {
        const char* name;
        const char* value;
        // The flags are independent: with allowFullRight alone a bare 8 is refused, and with
        // allowBare alone FULL RIGHT is refused. A lone 0 passes with both off.
        bool allowFullRight, allowBare;
        int result;
        int32_t width, justification;
        char fill;
    } rows[] = {
        {"right with a digit fill", "8, RIGHT, 0", false, false, setter::accepted, 8, gfieldWidth::right, '0'},
        {"left, quoted blank", "3, left, \" \"", false, false, setter::accepted, 3, gfieldWidth::left, ' '},
        {"zero alone", "0", false, false, setter::accepted, 0, gfieldWidth::noJustification, 0},
        {"zero with more", "0, LEFT, x", false, false, setter::badValue, -1, 0, 0},
        {"bare width refused", "8", true, false, setter::badValue, -1, 0, 0},
        {"bare width allowed", "8", false, true, setter::accepted, 8, gfieldWidth::noJustification, 0},
        {"full right allowed", "8, FULL RIGHT, *", true, false, setter::accepted, 8, gfieldWidth::fullRight, '*'},
        {"full right refused", "8, FULL RIGHT, *", false, true, setter::badValue, -1, 0, 0},
        {"no fill", "8, LEFT", false, false, setter::badValue, -1, 0, 0},
        {"unknown justification", "8, CENTER, x", true, true, setter::badValue, -1, 0, 0},
        {"not a justification keyword", "8, WIDTH, x", true, true, setter::badValue, -1, 0, 0},
        {"negative", "-1", true, true, setter::badValue, -1, 0, 0},
        {"fill of two characters", "8, LEFT, xy", false, false, setter::badValue, -1, 0, 0},
        {"fill NONE", "8, LEFT, NONE", false, false, setter::badValue, -1, 0, 0},
        {"item after the fill", "8, LEFT, x, y", false, false, setter::badValue, -1, 0, 0},
        {"not a number", "eight", true, true, setter::badValue, -1, 0, 0},
    };
    for (const row& r : rows) {
        gfieldWidth w;
        EXPECT_EQ(r.result, w.setAttribute(kwWIDTH, gstr(r.value), r.allowFullRight, r.allowBare)) << r.name;
        // A refused line must store nothing: width reads -1, which no accepted line can give, even
        // where the number itself was readable, as in 8, CENTER, x.
        EXPECT_EQ(r.width, w.width) << r.name;
        EXPECT_EQ(r.justification, w.justification) << r.name;
        // Rows with justification 0 list no fill, so there is no character to compare.
        if (r.result == setter::accepted && r.justification != 0) {
            EXPECT_EQ(gfillCharacter::givenCharacter, w.fill.state) << r.name;
            EXPECT_EQ(static_cast<uint8_t>(r.fill), w.fill.character) << r.name;
        }
    }
}

TEST(gfieldWidth, OnlyWidthOnlyOnce)
{
    gfieldWidth w;
    EXPECT_EQ(setter::unknown, w.setAttribute(kwTYPE, gstr("BYTE"), true, true));
    EXPECT_EQ(setter::accepted, w.setAttribute(kwWIDTH, gstr("0"), false, false));
    // The 0 above already counts as given, so a well-formed second line is refused and changes
    // nothing.
    EXPECT_EQ(setter::givenTwice, w.setAttribute(kwWIDTH, gstr("4, LEFT, x"), false, false));
    EXPECT_EQ(0, w.width);
}

}
