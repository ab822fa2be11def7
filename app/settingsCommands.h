#pragma once
// morvik --export-settings FILE and --import-settings FILE: both hives of the settings in their
// text form (platform/registryfile.h), for a person to keep, read and edit. What goes wrong is
// said in French on the given stream (standard error); the exit status is 0 done, 1 not.
//
// An import replaces the settings whole or changes nothing. A file without its header line (an
// empty one is what a failed copy leaves), an export cut short (without its last line), a file
// larger than settingsImportLimit or with a line the store cannot take is refused, with the
// line and the reason. A text without an export's first and last lines (written by hand, or
// exported by an earlier version) is imported as it stands, with a note of what it held. The
// users' salt that the store holds stays whatever the text says: without it every account's
// password would be refused.
#include <cstddef>
#include <cstdio>

// Far above the export of a station of many thousand registers.
constexpr size_t settingsImportLimit = 256u << 20;

int exportSettingsToFile(const char* file, std::FILE* messages);
int importSettingsFromFile(const char* file, std::FILE* messages);
