#include "base/gfileName.h"

#include <string>

#include "platform/messagebox.h"

namespace {
// Each kind of file: the string-table text of its filter and its default extension. A
// program has none: programs are told by their permission to run, not by their name.
struct fileKind {
    int filterText;
    const char* extension;
};
const fileKind fileKinds[] = {
    {41139, "morvik-station"}, {41140, "log"}, {41141, "morvik-images"}, {41142, ""}, {41143, "txt"}, {41152, "wav"},
};
constexpr int fileTypeCount = sizeof fileKinds / sizeof fileKinds[0];

std::string bytes(const gstr& s) { return s.isNull() ? std::string() : std::string(s.data, static_cast<size_t>(s.length)); }
}

gfileName::gfileName(const gstr& fullPath) : path(fullPath)
{
    if (path.isNull())
        return;
    int32_t start = path.length;
    while (start > 0 && path.data[start - 1] != '/')
        --start;
    name.assign(path.data + start, path.length - start);
}

int gfileName::browse(int mode, int fileType, const gstr& title)
{
    gfileRequest request;
    request.save = mode == browseSave;
    request.mayCreate = mode == browseOpenOrCreate;
    request.title = bytes(title);
    if (fileType >= 0 && fileType < fileTypeCount) {
        gstr filter;
        filter.loadString(fileKinds[fileType].filterText);
        request.filter = bytes(filter);
        request.defaultExtension = fileKinds[fileType].extension;
        request.executables = fileType == programFile;
    }
    request.initialPath = bytes(path);
    std::string chosen;
    if (!chooseFileName(request, chosen))
        return 0;
    *this = gfileName(gstr(chosen.c_str()));
    return 1;
}
