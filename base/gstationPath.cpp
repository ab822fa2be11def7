/*
 * Holds one path for the whole process behind a mutex and passes it in and out as copies, so no
 * caller shares a buffer that another thread is replacing.
 */
#include "base/gstationPath.h"

#include <mutex>

namespace {
std::mutex pathMutex;
gstr currentPath;
}

gstr gstationPath::get()
{
    std::lock_guard<std::mutex> lock(pathMutex);
    return currentPath;
}

void gstationPath::set(const gstr& path)
{
    gstr copy(path);
    std::lock_guard<std::mutex> lock(pathMutex);
    currentPath = std::move(copy);
}

gstr gstationPath::fileName()
{
    gstr path = get();
    int32_t start = 0;
    for (int32_t i = 0; i < path.length; ++i)
        if (path.data[i] == '/' || path.data[i] == '\\')
            start = i + 1;
    return gstr(path.c_str() + start, path.length - start);
}
