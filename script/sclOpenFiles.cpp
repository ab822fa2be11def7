/*
 * Keeps a program's open files under their numbers and owns them, so that erasing an entry
 * destroys its file.
 */
#include "script/sclOpenFiles.h"

#include "script/sclFile.h"

sclFile* sclOpenFiles::find(uint32_t number) const
{
    auto found = files.find(number);
    return found == files.end() ? nullptr : found->second.get();
}

// emplace never replaces: with a number already in use the old file stays and the new one is
// destroyed.
void sclOpenFiles::add(uint32_t number, std::unique_ptr<sclFile> file) { files.emplace(number, std::move(file)); }

void sclOpenFiles::remove(uint32_t number) { files.erase(number); }

void sclOpenFiles::closeAll()
{
    for (auto& [number, file] : files)
        file->close();
    files.clear();
}
