#include <gtest/gtest.h>

#include "base/gdateTime.h"
#include "script/sclVariable.h"
#include "script/testTask.h"

TEST(sclDateTime, TimeIsTheCurrentPointInTime)
{
    for (bool universal : {false, true}) {
        useGMT = universal;
        double before = currentTimeSeconds(universal);
        testProgram program("T = TIME");
        testTask task(program);
        EXPECT_EQ(1, task.run());
        double after = currentTimeSeconds(universal);
        double t = 0;
        task.findVariable("T", 1)->getNumber(t);
        EXPECT_LE(before, t);
        EXPECT_GE(after, t);
    }
    useGMT = false;
}
