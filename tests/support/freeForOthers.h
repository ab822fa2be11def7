#pragma once
// Whether another thread could take a mutex right now without waiting.
#include <thread>

#include "base/gsyncObjects.h"

inline bool freeForOthers(gmutex& m)
{
    bool got = false;
    std::thread([&] {
        got = m.lock(gtimeout(0));
        if (got)
            m.release();
    }).join();
    return got;
}
