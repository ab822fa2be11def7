#pragma once
// A file as the operator chose it: its name without the folder and its full path.
#include "base/gstr.h"

class gfileName {
public:
    gstr name;
    gstr path;

    gfileName() = default;
    // A file given by its path (absolute or relative); the name is the path's last component.
    explicit gfileName(const gstr& fullPath);
    explicit gfileName(const char* fullPath) : gfileName(gstr(fullPath)) {}
};
