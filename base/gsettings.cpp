/*
 * Turns a row of the settings table into a registry read or write, and settles what a reader gets
 * when the stored value is missing, unreadable or unusable. The row's place picks the key and its
 * name the value; its kind then decides which stored values are taken. A refused value ends in a
 * number worked out from the row and in a journal entry quoting what was found. No state is kept
 * here, so each read queries the registry again.
 */
#include "base/gsettings.h"

#include "base/gregistryKey.h"
#include "base/gstrBytes.h"
#include "platform/errortext.h"
#include "platform/registry.h"
#include "platform/textcodec.h"

#include <cerrno>
#include <cstdio>
#include <string>

namespace {
enum : int {
    textOutOfRange = 60200,
    textNotANumber = 60201,
    textOutOfRangeSafe = 60550,
    textNotANumberSafe = 60551,
    textSwitchNotANumber = 60552,
    textSwitchNotANumberSafe = 60553,
    textUnreadable = 60650,
    textUnreadableSafe = 60651,
    textLevelNotANumber = 60660,
    textLevelUnreadable = 60661,
};

// A text value is quoted in the refusal as far as a line of the journal shows it.
constexpr size_t longestQuotedSetting = 64;

gstr number(int64_t n) { return gstr(std::to_string(n).c_str()); }

gregistryKey keyOf(gsettingPlace place)
{
    switch (place) {
    case gsettingPlace::security: return gregistryKey(gstr("Security"));
    case gsettingPlace::profile: return gregistryKey::profileSection(gstr("Settings"));
    // Leaves the switch for the return below, which also serves a place outside the enumerators.
    case gsettingPlace::settings: break;
    }
    return gregistryKey(gstr("Settings"));
}

// A value that is no number, as the refusal quotes it: a text as far as a line shows it, bytes
// in the export's form.
gstr quoted(const registryValue& value)
{
    std::string text;
    if (value.asString(text)) {
        if (text.size() > longestQuotedSetting)
            text = text.substr(0, longestQuotedSetting) + "...";
        return gstr(text.data(), static_cast<int32_t>(text.size()));
    }
    gstr given("hex:");
    // Each byte takes up to three characters, so 64 / 3 = 21 bytes give at most 62 after the
    // prefix. Bytes beyond that are dropped without a mark.
    for (size_t i = 0; i < value.data.size() && i < longestQuotedSetting / 3; ++i) {
        char byte[4];
        // Without the unsigned cast a negative char would be sign-extended and print as ffffffxx,
        // cut to fit the buffer.
        std::snprintf(byte, sizeof byte, i == 0 ? "%02x" : ",%02x", static_cast<unsigned char>(value.data[i]));
        given.append(byte);
    }
    return given;
}

gstr valueNameOf(const gsetting& row) { return gstr(std::string(row.name).c_str()); }

int32_t readWith(const gsetting& row, int32_t defaultValue)
{
    const gregistryKey key = keyOf(row.place);
    const gstr name = valueNameOf(row);
    registryValue value;
    const int rc = registryQueryValue(key.getRoot(), bytesOf(key.getPath()), bytesOf(name), value);
    uint32_t stored = 0;
    // Decided before the error checks below, so a preference never reaches the journal.
    if (row.kind == gsettingKind::preference)
        return rc == 0 && value.asDword(stored) ? static_cast<int32_t>(stored) : defaultValue;
    // Absence is no refusal, even with a safe side: AllowConnect gives 1 when missing but 0 when
    // it holds a text.
    if (rc == ENOENT)
        return defaultValue;
    int32_t used = row.fallback(defaultValue);
    const bool safe = row.safe != gsafeSide::none;
    const gstr setting = settingDisplayName(key, name);
    gstr given, line;
    if (rc != 0) {
        // A store that cannot be read is no proof that the setting is absent: a security
        // switch must not open because its folder became unreadable.
        used = row.unreadable(defaultValue);
        given = gstr(systemErrorTextCp1252(rc).c_str());
        const int text = row.kind == gsettingKind::level ? textLevelUnreadable : safe ? textUnreadableSafe : textUnreadable;
        line.appendFormat(gstr::loaded(text), setting, given, number(used));
    } else if (value.asDword(stored)) {
        const int32_t n = static_cast<int32_t>(stored);
        // Tested before the bounds, so a stored 7 reads as 1 instead of being refused.
        if (row.kind == gsettingKind::onOff)
            return n != 0 ? 1 : 0;
        // Level rows span the whole int32_t range and always pass. LogFileSize at 5000000 exceeds
        // 4194303 and falls through to 2048.
        if (n >= row.bounds.lowest && n <= row.bounds.highest)
            return n;
        given = number(n);
        line.appendFormat(gstr::loaded(safe ? textOutOfRangeSafe : textOutOfRange), setting, given, number(row.bounds.lowest),
                          number(row.bounds.highest), number(used));
    } else if (row.kind == gsettingKind::onOff) {
        given = quoted(value);
        line.appendFormat(gstr::loaded(safe ? textSwitchNotANumberSafe : textSwitchNotANumber), setting, given, number(used));
    } else if (row.kind == gsettingKind::level) {
        given = quoted(value);
        line.appendFormat(gstr::loaded(textLevelNotANumber), setting, given, number(used));
    } else {
        given = quoted(value);
        line.appendFormat(gstr::loaded(safe ? textNotANumberSafe : textNotANumber), setting, given, number(row.bounds.lowest),
                          number(row.bounds.highest), number(used));
    }
    journalSettingRefusal(setting, given, line);
    return used;
}
}

// For rows with a fixed default; a computed row would give INT32_MIN when its value is missing.
int32_t readSetting(const gsetting& row) { return readWith(row, row.defaultValue); }

int32_t readSetting(const gsetting& row, int32_t computedDefault) { return readWith(row, computedDefault); }

bool writeSetting(const gsetting& row, int32_t value) { return keyOf(row.place).writeInt(valueNameOf(row), value); }
