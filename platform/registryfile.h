#pragma once
// The text form of the settings store, in the style of a registry export: how a person reads
// and edits settings (morvik --export-settings / --import-settings).
//
//   ; Réglages de M.O.R.V.I.K. exportés par morvik --export-settings, jusqu'à la ligne « ; fin de l'export », qui compte ses clés et ses valeurs
//   M.O.R.V.I.K. Registry Version 1
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\MORVIK Communications Inc.\M.O.R.V.I.K.\Settings]
//   "LogFileSize"=dword:00000800
//   "LogFile"="/home/op/journal.log"
//   "Salt"=hex:0a,1b,2c
//   @="the key's unnamed value"
//
//   ; fin de l'export : 1 clé et 4 valeurs
//
// Keys appear parent first, in creation order; a key's values follow its line in creation
// order. Texts are Windows-1252 bytes: in the file, "\\", "\"" and control bytes are
// escaped ("\x0a"), other bytes above 127 are written as UTF-8, and UTF-8 read back becomes
// Windows-1252 again. Values of other types, or of a size their type does not have, are
// written as "hex(N):" and kept as they are. The version line comes first, after comments
// and blank lines only: a text without it (an empty one too) is refused, and so is a text
// without a value (it would empty the store). It may come again (texts joined one after the
// other); a key line must then follow. Lines starting with ";" are comments; a hex list
// continues on the next line after a trailing "\". What the store cannot hold (registry.h's
// bounds) is refused with its line, and so is a key line or a value name given a second time
// (in any letter case, in joined texts too), naming the first's line.
//
// The first and the last comment lines above are an export's: a text cut short (a copy to a
// full disk, an interrupted transfer, an export killed while it wrote in place) keeps the
// first and loses the last, so a text that has the first line is refused unless the last one
// follows it ("export coupé"), also where texts are joined. The last line counts the key and
// value lines since the first (or since the text's start, or the last line of an export before
// it): a text whose lines do not match its count is refused, so that lines lost inside an
// export (or added) are found too. A person who adds or removes lines of an export by hand
// corrects the count. After an export's last line come only blank lines, comments, or another
// text with its own first line or version line. A text without a count (written by hand, or
// exported by an earlier version, whose last line had none) is read as it stands: nothing
// tells whether it is whole.
#include "platform/registry.h"

#include <string>
#include <string_view>
#include <vector>

struct registryNode {
    std::string name;
    std::vector<registryValue> values;
    std::vector<registryNode> children;

    registryNode* child(std::string_view childName);
    const registryNode* child(std::string_view childName) const;
};

struct registryParseError {
    int line = 0;
    std::string reason;
};

// The root name of a hive's key lines: "HKEY_LOCAL_MACHINE" or "HKEY_CURRENT_USER".
const char* registryRootName(registryHive hive);

// What a text that was read holds.
struct registryTextSummary {
    bool exported = false; // every key and value line counted by an export's last line: known to be whole
    size_t keys = 0;       // below the roots
    size_t values = 0;
};

// Parses the text of one hive into root (replaced only on success).
bool parseRegistryText(std::string_view text, const char* rootName, registryNode& root, registryParseError& error,
                       registryTextSummary* summary = nullptr);
std::string formatRegistryText(const registryNode& root, const char* rootName);

// Both hives in one text: key lines under HKEY_LOCAL_MACHINE go to machine, those under
// HKEY_CURRENT_USER to user (both replaced only on success).
bool parseRegistryExport(std::string_view text, registryNode& machine, registryNode& user, registryParseError& error,
                         registryTextSummary* summary = nullptr);
std::string formatRegistryExport(const registryNode& machine, const registryNode& user);
// How every text that the two above write begins: the export's first line and the header.
std::string registryExportStart();

// The whole store in the export form.
int registryExportText(std::string& out);
// The export written to a file, readable by its owner alone (0600, whatever the umask). A new
// file, or one of the owner's, is written beside it (PATH.morvik-export-XXXXXX, locked while
// it is written) and renamed over it, so that a failed export leaves the earlier file whole;
// another user's file, a link or a device is written in place and keeps its permissions. What
// an export to the same path that was killed left beside it is removed first: plain files of
// the owner's of that name, that no export holds and that begin as an export does; nothing
// else. 0, or the error of the store or of the file.
int registryExportFile(const std::string& path);

// A value by its place in the store.
struct registryValuePlace {
    registryHive hive;
    std::string path;
    std::string name;
};
// Replaces both hives with the text's keys and values in one transaction. EINVAL with the
// line and reason in error when the text cannot be read (nothing is changed); EBUSY while
// another process (a running console) has the store open; otherwise the error that kept the
// store from changing. A value of kept that the store holds stays as it is, whatever the text
// says of it (another value, or none); one that the store lacks is taken from the text.
// summary, when given, tells what the text held.
int registryImportText(std::string_view text, registryParseError& error, const std::vector<registryValuePlace>& kept = {},
                       registryTextSummary* summary = nullptr);

// Splits a key path at its backslashes; false for an empty name or one that holds a
// control byte (such names could not be written back).
bool splitRegistryPath(std::string_view path, std::vector<std::string>& names);
