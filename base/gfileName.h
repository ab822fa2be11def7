#pragma once
// A file as the operator chose it: its name without the folder and its full path.
#include "base/gstr.h"

class gfileName {
public:
    // How the chooser treats the name: an existing file, an existing or a new one (the operator
    // confirms creating it), or a file to save (the operator confirms replacing it).
    enum { browseOpen = 0, browseOpenOrCreate = 1, browseSave = 2 };
    // Kinds of files, each with its filter and default extension.
    enum { stationFile = 0, journalFile = 1, imageFile = 2, programFile = 3, textFile = 4, soundFile = 5 };

    gstr name;
    gstr path;

    gfileName() = default;
    // A file given by its path (absolute or relative); the name is the path's last component.
    explicit gfileName(const gstr& fullPath);
    explicit gfileName(const char* fullPath) : gfileName(gstr(fullPath)) {}

    // Asks the operator for a file of that kind, offering the current path first. 1 when a file
    // was chosen (name and path take it), 0 when the operator gave up (nothing changes).
    int browse(int mode, int fileType, const gstr& title);
};
