#pragma once
// Waits until everything queued on the request queue so far has run: requests run in order,
// so once an empty one queued after them has run, they have too.
#include <gtest/gtest.h>

#include <functional>

#include "base/grequest.h"

inline void drainRequests()
{
    struct nothing : grequest {
        void execute() override {}
    };
    ASSERT_EQ(grequestResult::ran, (new nothing)->queue(grequestWait::senderWaits));
}

// Runs f on the request-queue thread and waits for it: how a test reads what the worker keeps
// changing while the station runs.
inline void onRequestQueue(const std::function<void()>& f)
{
    struct calling : grequest {
        explicit calling(const std::function<void()>& f) : f(f) {}
        void execute() override { f(); }
        const std::function<void()>& f;
    };
    ASSERT_EQ(grequestResult::ran, (new calling(f))->queue(grequestWait::senderWaits));
}
