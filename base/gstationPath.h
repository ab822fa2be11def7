#pragma once
// The application's station path: the full path of the station file opened last, kept by the
// application when it opens a station. Per-station settings are keyed by its file-name part,
// so two station files of one name share them.
#include "base/gstr.h"

class gstationPath {
public:
    static gstr get();
    static void set(const gstr& path);
    // What follows the last "/" or "\" of the path (the whole path when it has neither).
    static gstr fileName();
};
