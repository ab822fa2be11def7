#include "base/gfileName.h"

#include <string>

#include "platform/messagebox.h"

namespace {
// The filters are string-table texts from this number on, one per kind of file.
constexpr int firstFilterText = 41139;
const char* const defaultExtensions[] = {"morvik-station", "log", "morvik-images", "exe", "txt"};
constexpr int fileTypeCount = sizeof defaultExtensions / sizeof defaultExtensions[0];

std::string bytes(const gstr& s)
{
    return s.isNull() ? std::string() : std::string(s.data, static_cast<size_t>(s.length));
}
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
        filter.loadString(firstFilterText + fileType);
        request.filter = bytes(filter);
        request.defaultExtension = defaultExtensions[fileType];
    }
    request.initialPath = bytes(path);
    std::string chosen;
    if (!chooseFileName(request, chosen))
        return 0;
    *this = gfileName(gstr(chosen.c_str()));
    return 1;
}
