/*
 * Checks the count of enabled commands that a response keeps as commands are added and removed,
 * and how its kind decides whether they are counted at all.
 */
#include <gtest/gtest.h>

#include "base/gexception.h"
#include "stationobjects/gdriverResponse.h"

TEST(gdriverResponse, CountsEnabledCommandsOfAResponseButNotOfAMessage)
{
    struct kindCase {
        int32_t kind;
        int32_t afterTwoAdds;
    } cases[] = {{gdriverResponse::unbound, 2}, {gdriverResponse::response, 2}, {gdriverResponse::message, 0}};
    for (const kindCase& c : cases) {
        gdriverResponse r;
        r.kind = c.kind;
        r.addCommand();
        r.addCommand();
        EXPECT_EQ(c.afterTwoAdds, r.enabledCommands) << c.kind;
        // For a message these calls run at a count of 0 and must not throw, unlike the response in
        // the next test.
        r.removeCommand();
        r.removeCommand();
        EXPECT_EQ(0, r.enabledCommands) << c.kind;
    }
}

TEST(gdriverResponse, RemovingWhenNoneIsCountedThrowsAndKeepsZero)
{
    gdriverResponse r;
    r.kind = gdriverResponse::response;
    EXPECT_THROW(r.removeCommand(), gtextException);
    EXPECT_EQ(0, r.enabledCommands);
}
