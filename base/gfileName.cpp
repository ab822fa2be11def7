#include "base/gfileName.h"

gfileName::gfileName(const gstr& fullPath) : path(fullPath)
{
    if (path.isNull())
        return;
    int32_t start = path.length;
    while (start > 0 && path.data[start - 1] != '/')
        --start;
    name.assign(path.data + start, path.length - start);
}
