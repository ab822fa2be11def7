// The dialog statements: the line statements and functions that a dialog subroutine uses on
// lists and menus, what the user's choice in a sorted list stores, and the script errors of
// every statement, checked by name and offset.
#include <gtest/gtest.h>

#include <string>

#include "script/dialogTask.h"
#include "support/collationLocale.h"
#include "support/scriptedDialogs.h"

namespace {

// Runs the program; every window that opens gets button 1 pressed once, then is cancelled.
struct pressedOnce {
    // The members are built in the order of their declaration, so program exists before task takes
    // it. The text is assigned with its length instead of going through the constructor, and the
    // run happens here: a test finds the finished state in task and the result of run in ran.
    explicit pressedOnce(const std::string& text) : program(""), task(program)
    {
        program.code.assign(text.data(), static_cast<int32_t>(text.size()));
        user.cancelWhenDone = true;
        // One step is queued. A window that opens, or stays open, after it finds no step left, and
        // cancelWhenDone then ends it instead of leaving the run waiting.
        user.then([](scriptedDialogs& u) { u.press(1); });
        ran = task.run();
    }
    scriptedDialogs user;
    testProgram program;
    dialogTask task;
    int ran = 0;
};

// A subroutine (line 100 on) run by button 1 of a dialog built by the head.
std::string withSubroutine(const std::string& head, const std::string& subroutine)
{
    return "10 " + head + "\n20 DIALOG B, 100\n30 END\n" + subroutine;
}

// Deleting a line leaves the numbers of the others alone. The optional third argument of DELLITEM
// receives the number of the line to select next: with a, b, c, deleting 2 gives 3, and deleting 3
// then gives 1, as 2 is gone. MAXLITEM still answers 3, while COUNTLITEMS answers 1.
TEST(sclDialogStatements, LineStatementsAndFunctions)
{
    struct {
        const char* name;
        std::string program;
        std::string expected; // the variables named in the row, "NAME=value" joined by blanks
        std::vector<const char*> variables;
    } cases[] = {
        {"unsorted list: next line, then the one before",
         withSubroutine("V = 0 : LIST \"\", V, \"a\", \"b\", \"c\"",
                        "100 DELLITEM V, 2, R1\n110 DELLITEM V, 3, R2\n120 M = MAXLITEM(V) : C = COUNTLITEMS(V)\n130 RETURN"),
         "R1=3 R2=1 M=3 C=1",
         {"R1", "R2", "M", "C"}},
        {"sorted list: next in order, letter case ignored, or the one before",
         withSubroutine("V = 0 : SLIST \"\", V, \"pear\", \"Apple\", \"melon\"",
                        "100 DELLITEM V, 2, R1\n110 DELLITEM V, 1, R2\n120 RETURN"),
         "R1=3 R2=3",
         {"R1", "R2"}},
        {"sorted list: the next in order, not in line order",
         withSubroutine("V = 0 : SLIST \"\", V, \"pear\", \"Apple\", \"melon\"", "100 DELLITEM V, 3, R1\n110 RETURN"),
         "R1=1",
         {"R1"}},
        {"sorted list: letter case ignored",
         withSubroutine("V = 0 : SLIST \"\", V, \"apple\", \"Melon\", \"pear\"", "100 DELLITEM V, 1, R1\n110 RETURN"),
         "R1=2",
         {"R1"}},
        {"a menu follows the unsorted rule",
         withSubroutine("V = 0 : MENU \"\", V, \"pear\", \"Apple\", \"melon\"",
                        "100 DELMITEM V, 2, R1\n110 DELMITEM V, 3, R2\n120 M = MAXMITEM(V) : C = COUNTMITEMS(V)\n130 RETURN"),
         "R1=3 R2=1 M=3 C=1",
         {"R1", "R2", "M", "C"}},
        {"the last line left: nothing to select",
         withSubroutine("V = 0 : LIST \"\", V, \"a\"", "100 DELLITEM V, 1, R1\n110 RETURN"),
         "R1=0",
         {"R1"}},
        {"SETLITEM brings a deleted line back",
         withSubroutine("V = 0 : LIST \"\", V, \"a\", \"b\", \"c\"",
                        "100 DELLITEM V, 2\n110 E1% = LITEMEXISTS%(V, 2)\n120 SETLITEM V, 2, \"kiwi\"\n"
                        "130 E2% = LITEMEXISTS%(V, 2) : T$ = LITEM$(V, 2)\n140 RETURN"),
         "E1%=0 E2%=1 T$=kiwi",
         {"E1%", "E2%", "T$"}},
        {"ADD appends after deleted lines; CLR starts again at 1",
         withSubroutine("V = 0 : MENU \"\", V, \"a\", \"b\"",
                        "100 DELMITEM V, 2\n110 ADDMITEM V, \"c\", R1\n120 CLRMITEMS V\n130 ADDMITEM V, \"d\", R2\n"
                        "140 M = MAXMITEM(V) : T$ = MITEM$(V, 1) : E% = MITEMEXISTS%(V, 2)\n150 RETURN"),
         "R1=3 R2=1 M=1 T$=d E%=0",
         {"R1", "R2", "M", "T$", "E%"}},
        {"array elements name their item by their indices",
         withSubroutine("V[2] = 0 : LIST \"\", V[1], \"a\" : LIST \"\", V[2], \"x\", \"y\"",
                        "100 C1 = COUNTLITEMS(V[1]) : C2 = COUNTLITEMS(V[2])\n110 RETURN"),
         "C1=1 C2=2",
         {"C1", "C2"}},
    };
    for (const auto& c : cases) {
        // A new run per row, so neither variables nor deleted lines carry over from the row
        // before.
        pressedOnce run(c.program);
        EXPECT_EQ(-1, run.task.error()) << c.name << " offset " << run.task.errorOffset();
        std::string got;
        for (const char* v : c.variables) {
            // The last character of the name gives the kind. Names without "$", those ending in
            // "%" included, are read as numbers and cut to int, so that a true boolean appears as
            // 1 and a number without decimals.
            std::string value =
                v[std::strlen(v) - 1] == '$' ? run.task.text(v) : std::to_string(static_cast<int>(run.task.number(v)));
            got += std::string(got.empty() ? "" : " ") + v + "=" + value;
        }
        EXPECT_EQ(c.expected, got) << c.name;
    }
}

// A sorted list orders its lines as the user's language does: after "Eau" comes "Été", not
// "Zone" (Windows-1252 \xC9 is É, \xE9 é).
TEST(sclDialogStatements, ASortedListFollowsTheUsersCollation)
{
    collationLocaleScope french;
    if (!french.active())
        GTEST_SKIP() << "no French locale on this system (tools/install-deps makes fr_FR.UTF-8)";
    pressedOnce run(withSubroutine("V = 0 : SLIST \"\", V, \"Zone\", \"\xC9t\xE9\", \"abc\", \"Eau\"",
                                   "100 DELLITEM V, 4, R1\n110 DELLITEM V, 2, R2\n120 RETURN"));
    EXPECT_EQ(-1, run.task.error());
    EXPECT_EQ(2, run.task.number("R1")) << "Eau is followed by \xC9t\xE9";
    EXPECT_EQ(1, run.task.number("R2")) << "then by Zone";
}

TEST(sclDialogStatements, LinesChangedInTheSubroutineAreShownWhenTheDialogStays)
{
    scriptedDialogs user;
    // The first step enters the subroutine, which sets B to 0 to keep the dialog open. The second
    // step then looks at the same window after its lines were brought up to date.
    user.then([](scriptedDialogs& u) { u.press(1); });
    // An entry's data is its line number less 1, so "c" keeps 2 although it now stands second. The
    // state holds the line number itself, 3, which DELLITEM has stored in V. A failed ASSERT
    // leaves the lambda at once, which protects the access to entries[1] but also skips the
    // cancel.
    user.then([](scriptedDialogs& u) {
        const auto& entries = u.control(0).entries;
        ASSERT_EQ(2u, entries.size());
        EXPECT_EQ("a", entries[0].text);
        EXPECT_EQ(0, entries[0].data);
        EXPECT_EQ("c", entries[1].text);
        EXPECT_EQ(2, entries[1].data);
        EXPECT_EQ(3, u.control(0).state); // line 3 selected
        u.cancel();
    });
    testProgram program("10 V = 0 : LIST \"\", V, \"a\", \"b\", \"c\"\n20 DIALOG B, 100\n30 END\n"
                        "100 DELLITEM V, 2, V\n110 B = 0\n120 RETURN");
    dialogTask task(program);
    EXPECT_EQ(1, task.run());
    // One update for one pass through the subroutine.
    EXPECT_EQ(1u, user.updates.size());
}

TEST(sclDialogStatements, ASortedListStoresTheLineNumberOfTheStatementsOrder)
{
    scriptedDialogs user;
    user.then([](scriptedDialogs& u) {
        gdialogControl& list = u.control(0);
        EXPECT_EQ(gdialogRole::sortedListBox, list.role);
        // The 3 in the statement sets the height: 13 units for each of three rows and 4 more,
        // although the list has two lines.
        EXPECT_EQ(3 * 13 + 4, list.rect.height());
        // The entry is searched by its text, since its place in the control depends on the
        // sorting. Its data leads back to the order of the statement: "apple" was given second, so
        // data is 1 and V becomes 2.
        for (const gdialogEntry& e : list.entries)
            if (e.text == "apple")
                list.state = e.data + 1;
        u.press(1);
    });
    testProgram program("V = 0\nSLIST \"\", V, 3, \"pear\", \"apple\"\nDIALOG");
    dialogTask task(program);
    EXPECT_EQ(1, task.run());
    EXPECT_EQ(2, task.number("V"));
}

TEST(sclDialogStatements, ErrorsByNameAndOffset)
{
    // This head is 96 characters long. A subroutine appended to it starts at offset 96, and the
    // first statement after "100 " is at 100; the 5 in "DELLITEM V, 5" is therefore at 112.
    // Changing the head moves the offset of every row that uses it.
    const std::string sub =
        "10 V = 0 : LIST \"\", V, \"a\", \"b\", \"c\" : MENU \"\", W, \"x\" : CHKBOX C%, \"c\"\n20 DIALOG B, 100\n30 END\n";
    // A wrong argument is reported where it begins: in the first row the 5 is character 26, the
    // line break counted as one. A missing argument is reported at the end of the statement, as 11
    // for PWDEDIT "a", and a misplaced statement at its own start.
    struct {
        const char* name;
        std::string program;
        int32_t error;
        long offset;
    } cases[] = {
        {"INTEDIT max below min", "N = 0\nINTEDIT \"a\", N, 10, 5", sclError::illegalValue, 26},
        {"INTEDIT units, max below min", "N = 0\nINTEDIT \"a\", N, \"u\", 10, 5", sclError::illegalValue, 31},
        {"NUMEDIT units after a width", "N = 0\nNUMEDIT \"a\", N, 12, \"u\"", sclError::tooManyArguments, 24},
        {"NUMEDIT of a text", "S$ = \"\"\nNUMEDIT \"a\", S$", sclError::numericalVariableExpected, 21},
        {"NUMEDIT of a width that is no count", "N = 0\nNUMEDIT \"a\", N, 0", sclError::illegalValue, 22},
        {"STREDIT of a number", "N = 0\nSTREDIT \"a\", N", sclError::stringVariableExpected, 19},
        {"PWDEDIT without a variable", "PWDEDIT \"a\"", sclError::tooFewArguments, 11},
        {"CHKBOX of a number", "N = 0\nCHKBOX N, \"c\"", sclError::booleanVariableExpected, 13},
        {"CHKBOX without its text", "C% = TRUE%\nCHKBOX C%", sclError::tooFewArguments, 20},
        {"RDGRP of a text", "S$ = \"\"\nRDGRP S$, \"a\"", sclError::numericalVariableExpected, 14},
        {"LITEM after MENU", "N = 0\nMENU \"m\", N, \"a\"\nLITEM \"x\"", sclError::misplacedLitem, 23},
        {"MITEM after LIST", "N = 0\nLIST \"m\", N\nMITEM \"x\"", sclError::misplacedMitem, 18},
        {"RDBTN without a radio group", "RDBTN \"x\"", sclError::misplacedRdbtn, 0},
        {"LISTW without its width", "N = 0\nLISTW \"l\", N", sclError::tooFewArguments, 18},
        {"a second CANCELBTN", "CANCELBTN\nCANCELBTN \"Fin\"", sclError::secondCancelbtn, 10},
        {"CANCELBTN of a number", "CANCELBTN 3", sclError::stringExpected, 10},
        {"CANCELBTN of two texts", "CANCELBTN \"a\", \"b\"", sclError::tooManyArguments, 13},
        {"an empty BUTTON", "BUTTON \"\"", sclError::illegalValue, 7},
        {"an empty DLGTITLE", "DLGTITLE \"\"", sclError::illegalValue, 9},
        {"DLGTEXT ending in a separator", "DLGTEXT \"a\";", sclError::badExpressionListTermination, 12},
        {"DLGLINE with an argument", "DLGLINE 3", sclError::misplacedValue, 8},
        {"DIALOG of a text", "S$ = \"\"\nDIALOG S$", sclError::numericalVariableExpected, 15},
        {"DIALOG with a fractional line", "DIALOG B, 0.5", sclError::illegalLineNumber, 10},
        {"DIALOG with an unknown line", "DIALOG B, 999", sclError::unknownLineNumber, 10},
        {"ADDLITEM outside the subroutine", "N = 0\nADDLITEM N, \"x\"", sclError::listItemOutsideDialogSubroutine, 6},
        {"ADDMITEM outside the subroutine", "N = 0\nADDMITEM N, \"x\"", sclError::menuItemOutsideDialogSubroutine, 6},
        {"DLGERROR outside the subroutine", "N = 0\nDLGERROR N", sclError::dlgerrorOutsideDialogSubroutine, 6},
        {"DLGERROR of a variable not in the dialog", sub + "100 DLGERROR Z\n110 RETURN", sclError::dlgerrorVariableNotInDialog,
         100},
        {"MITEMEXISTS% of a list", sub + "100 E% = MITEMEXISTS%(V, 1)\n110 RETURN", sclError::dialogObjectIsNotAMenu, 118},
        {"COUNTLITEMS of a menu", sub + "100 C = COUNTLITEMS(W)\n110 RETURN", sclError::dialogObjectIsNotAList, 116},
        {"LITEM$ of a variable not in the dialog", sub + "100 T$ = LITEM$(Z, 1)\n110 RETURN",
         sclError::listItemVariableNotInDialog, 112},
        {"MAXMITEM of a variable not in the dialog", sub + "100 C = MAXMITEM(Z)\n110 RETURN",
         sclError::menuItemVariableNotInDialog, 113},
        {"DELLITEM of line 5 of 3", sub + "100 DELLITEM V, 5\n110 RETURN", sclError::dialogListHasNoItemWithThatNumber, 112},
        {"DELLITEM of a deleted line", sub + "100 DELLITEM V, 2 : DELLITEM V, 2\n110 RETURN",
         sclError::dialogListHasNoItemWithThatNumber, 128},
        {"LITEM$ of a deleted line", sub + "100 DELLITEM V, 2 : T$ = LITEM$(V, 2)\n110 RETURN",
         sclError::dialogListHasNoItemWithThatNumber, 131},
        {"SETMITEM of line 2 of 1", sub + "100 SETMITEM W, 2, \"y\"\n110 RETURN", sclError::dialogMenuHasNoItemWithThatNumber,
         112},
        {"DELMITEM of a list", sub + "100 DELMITEM V, 1\n110 RETURN", sclError::dialogObjectIsNotAMenu, 109},
        {"ADDLITEM of a check box's variable", sub + "100 ADDLITEM C%, \"x\"\n110 RETURN", sclError::numericalVariableExpected,
         109},
    };
    for (const auto& c : cases) {
        pressedOnce run(c.program);
        EXPECT_EQ(c.error, run.task.error()) << c.name;
        EXPECT_EQ(c.offset, run.task.errorOffset()) << c.name;
        // A program stopped by an error makes run return 0; the programs that finish return 1.
        EXPECT_EQ(0, run.ran) << c.name;
    }
}

TEST(sclDialogStatements, ADialogHoldsAtMost254Items)
{
    // Items 1 to 254 are accepted. The 255th DLGLINE fails, which the loop variable shows with
    // 255; offset 17 is the DLGLINE after the 16 characters of the first line and its line break.
    testProgram program("FOR I = 1 TO 255\nDLGLINE\nNEXT");
    dialogTask task(program);
    EXPECT_EQ(0, task.run());
    EXPECT_EQ(sclError::illegalValue, task.error());
    EXPECT_EQ(17, task.errorOffset());
    EXPECT_EQ(255, task.number("I"));
}

}
