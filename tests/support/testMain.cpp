// The main of the model's test programs.
#include <gtest/gtest.h>

#include "support/testProgram.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    isolateTestProgram();
    return RUN_ALL_TESTS();
}
