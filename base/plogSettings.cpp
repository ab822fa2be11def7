// The journal's start-up: its file from the settings, the operator's choice of another one, and
// its size settings.
#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/gregistryKey.h"
#include "base/gsettings.h"
#include "base/gstrBytes.h"
#include "base/plog.h"
#include "platform/errortext.h"
#include "platform/file.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "platform/textcodec.h"

namespace {
enum : int {
    textNoJournalFile = 58216,
    textChooseJournal = 57655,
    textLogFileUnreadWrittenBeside = 60677,
    textLogFileUnreadNoJournal = 60678,
};

std::filesystem::path filePath(const gstr& s) { return std::filesystem::path(utf8Of(s)); }

// Whether two paths lead to one file, as the file system sees them: names differing only in
// letter case are different files here.
bool sameFile(const gstr& a, const gstr& b)
{
    if (a.length == 0 || b.length == 0)
        return false;
    std::error_code error;
    if (std::filesystem::equivalent(filePath(a), filePath(b), error))
        return true;
    std::error_code errorA, errorB;
    std::filesystem::path resolvedA = std::filesystem::weakly_canonical(filePath(a), errorA);
    std::filesystem::path resolvedB = std::filesystem::weakly_canonical(filePath(b), errorB);
    return !errorA && !errorB && resolvedA == resolvedB;
}

gregistryKey settingsKey() { return gregistryKey(gstr("Settings")); }

const char proposedJournalName[] = "journal.log";

// The file beside the settings, which the chooser offers first; empty without a settings folder.
gfileName journalBesideSettings()
{
    const std::string folder = registryConfigFolder();
    return gfileName(gstr(folder.empty() ? "" : utf8ToCp1252(folder + "/" + proposedJournalName).c_str()));
}

// A "LogFile" that the store could not give (held by another program, a full disk) is no proof
// that none was set: nobody is asked, and the journal goes beside the settings, not kept as
// the next start's. A file that does not open there leaves the console without a journal, said
// on the standard error stream and in the status bar, rather than waiting for an answer.
int openJournalWithoutItsSetting(int error)
{
    const gstr setting = settingDisplayName(settingsKey(), gstr("LogFile"));
    const gstr why(systemErrorTextCp1252(error).c_str());
    const gfileName beside = journalBesideSettings();
    platformFile probe;
    const bool opens = beside.path.length > 0 && probe.open(beside.path.c_str(), fileOpenMode::readWrite, 0640);
    probe.close();
    gstr line;
    line.appendFormat(gstr::loaded(opens ? textLogFileUnreadWrittenBeside : textLogFileUnreadNoJournal), setting, why,
                      beside.path);
    journalSettingRefusal(setting, gstr("unread"), line);
    if (opens)
        plog::open(beside);
    return 1;
}
}

gstr journalFileSetting() { return settingsKey().readString(gstr("LogFile"), gstr()); }

void applyJournalSizeSettings()
{
    // 0: no limit; at most what 32 bits of bytes hold, as the preferences allow.
    constexpr const gsetting& logFileSize = setting(gsettingPlace::settings, "LogFileSize");
    static_assert(logFileSize.bounds.highest == int32_t(0xFFFFFFFFu / 1024u));
    static_assert(uint32_t(logFileSize.defaultValue) * 1024u == plog::defaultSizeLimit);
    plog::setSizeLimit(uint32_t(readSetting(logFileSize)) * 1024u);
    plog::setSizeWarning(readSetting(setting(gsettingPlace::settings, "LogSizeWarning")) != 0);
}

int askForJournalFile(gfileName& file)
{
    gstr title;
    title.loadString(textChooseJournal);
    if (!file.browse(gfileName::browseOpenOrCreate, gfileName::journalFile, title))
        return 0;
    gstr current;
    plog::getFileName(current);
    return sameFile(file.path, current) ? 0 : 1;
}

bool rememberJournalFile(const gfileName& file) { return settingsKey().writeString(gstr("LogFile"), file.path); }

int openJournal()
{
    registryValue stored;
    const gregistryKey key = settingsKey();
    const int rc = registryQueryValue(key.getRoot(), bytesOf(key.getPath()), "LogFile", stored);
    if (rc != 0 && rc != ENOENT)
        return openJournalWithoutItsSetting(rc);
    gfileName file(journalFileSetting());
    if (file.path.isNull()) {
        gstr text;
        text.loadString(textNoJournalFile);
        showMessage(text.c_str(), messageStyle::ok);
    }
    const bool none = file.path.length == 0;
    // The chooser first offers a file beside the console's settings, not wherever the console
    // was started from.
    if (none && !registryConfigFolder().empty())
        file = journalBesideSettings();
    // A file that does not open leads to the chooser, which offers it again.
    for (bool ask = none;; ask = true) {
        if (ask && !askForJournalFile(file))
            return 0;
        if (plog::open(file)) {
            // Only a file the journal could use is kept for the next start.
            if (!(journalFileSetting() == file.path))
                rememberJournalFile(file);
            return 1;
        }
    }
}
