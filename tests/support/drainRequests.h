#pragma once
// Waits until everything queued on the request queue so far has run: requests run in order,
// so once an empty one queued after them has run, they have too.
#include <gtest/gtest.h>

#include "base/grequest.h"

inline void drainRequests()
{
    struct nothing : grequest {
        void execute() override {}
    };
    ASSERT_EQ(grequestResult::ran, (new nothing)->queue(true));
}
