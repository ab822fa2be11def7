/*
 * Keeps per-register settings in the machine hive of the registry, under a path made from the
 * station's file name and the register's name. Small wrappers fix the value name and lead to a few
 * general functions that open the key for one value. Work on several values, or that looks before
 * it writes, handles the key's contents in one call, so the values it sees belong together. Whole
 * numbers are stored as numbers, while limits, lists and calibration points are stored as text.
 * Some defaults are expressed by absence, so reader and writer must agree on them.
 */
#include "registers/registerData.h"

#include "base/gjournalSink.h"
#include "base/gregistryKey.h"
#include "base/gstationPath.h"
#include "base/gstrBytes.h"
#include "platform/cnumber.h"
#include "platform/registry.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cfloat>
#include <string>

namespace {
gregistryKey dataKey(const gstr& registerName)
{
    return gregistryKey::atPath(registerDataKeyPath(registerName), registryHive::machine);
}

const char* limitName(int high) { return high ? "HighLimit" : "LowLimit"; }

// A number as strtod reads it (leading blanks allowed, at least one character) at p; the
// position after it, or null.
const char* readNumber(const char* p, double& out)
{
    char* end = nullptr;
    out = cStrtod(p, &end);
    return end == p ? nullptr : end;
}

std::string calibrationPointName(int32_t i) { return "CalPoint" + std::to_string(i); }

// Removes the points numbered from first up to (not including) end.
bool removeCalibrationPoints(registryKeyContents& key, uint32_t first, uint32_t end)
{
    bool changed = false;
    // Erasing moves the next value into slot i, so the index advances only when nothing was
    // removed.
    for (size_t i = 0; i < key.values.size();) {
        const std::string& name = key.values[i].name;
        uint32_t n = 0;
        // The name must be longer than the 8 characters of the prefix, and rebuilding it from n
        // keeps out other spellings: CalPoint07 is not the name of point 7 and stays.
        bool numbered = name.size() > 8 && registryNamesEqual(name.substr(0, 8), "CalPoint") &&
                        parseUnsigned(name.c_str() + 8, n) == 1 && registryNamesEqual(name, "CalPoint" + std::to_string(n));
        if (numbered && n >= first && n < end) {
            key.values.erase(key.values.begin() + static_cast<std::ptrdiff_t>(i));
            changed = true;
        } else {
            ++i;
        }
    }
    return changed;
}

uint32_t storedPointCount(const registryKeyContents& key)
{
    // A missing or non-numeric count reads as 0, which gives the callers an empty range of old
    // points to remove.
    uint32_t count = 0;
    const registryValue* v = key.find("nCalPoints");
    return v && v->asDword(count) ? count : 0;
}

// "(raw; calibrated)" with nothing after it.
bool parseCalibrationPoint(const std::string& text, double& raw, double& calibrated)
{
    // "(4; 20)" gives raw 4 and calibrated 20. The semicolon must follow the first number directly
    // and be followed by a blank; "(4;20)" is refused.
    const char* p = text.c_str();
    if (*p != '(')
        return false;
    p = readNumber(p + 1, raw);
    if (!p || p[0] != ';' || p[1] != ' ')
        return false;
    p = readNumber(p + 2, calibrated);
    if (!p || *p != ')')
        return false;
    return p + 1 == text.c_str() + text.size();
}
}

// Registers of the same name under different file names keep separate values. A change of this
// layout would cut a station off from what it stored before.
gstr registerDataKeyPath(const gstr& registerName)
{
    gstr path(gregistryKey::programKey);
    path.append("\\Register Data\\");
    path.append(gstationPath::fileName());
    path.appendCharacter('\\');
    path.append(registerName);
    return path;
}

int getRegisterDataString(gstr& out, const gstr& registerName, const gstr& valueName, int binary)
{
    gregistryKey key = dataKey(registerName);
    // A text value always has its terminator; an empty byte string is a stored empty value.
    return (binary ? key.queryBinary(valueName, out) : key.queryString(valueName, out)) ? 1 : 0;
}

bool setRegisterDataString(const gstr& text, const gstr& registerName, const gstr& valueName, int binary)
{
    gregistryKey key = dataKey(registerName);
    return binary ? key.writeBinary(valueName, text.c_str(), text.length) : key.writeString(valueName, text);
}

int queryRegisterDataNumber(int32_t& out, const gstr& registerName, const gstr& valueName)
{
    return dataKey(registerName).queryInt(valueName, out) ? 1 : 0;
}

bool setRegisterDataNumber(int32_t number, const gstr& registerName, const gstr& valueName)
{
    return dataKey(registerName).writeInt(valueName, number);
}

int32_t getRegisterDataNumber(const gstr& registerName, const gstr& valueName, int32_t defaultValue)
{
    return dataKey(registerName).readInt(valueName, defaultValue);
}

// A number equal to the default is not stored: its value is removed and absence stands for it.
// With default 0, writing 1 stores 1, writing 1 again changes nothing and writing 0 removes the
// value. The result of the edit function tells whether the key changed.
bool setRegisterDataNumberOrDefault(int32_t number, int32_t defaultValue, const gstr& registerName, const gstr& valueName)
{
    std::string name = bytesOf(valueName);
    return registryEditKey(registryHive::machine, bytesOf(registerDataKeyPath(registerName)), true,
                           [&](registryKeyContents& key) {
                               if (number == defaultValue)
                                   return key.remove(name);
                               // A station restores its stored masks at every open: storing
                               // what is already there would rewrite the settings each time.
                               uint32_t stored = 0;
                               const registryValue* v = key.find(name);
                               // Negative numbers are kept by their 32-bit pattern, so the
                               // comparison is made unsigned: -1 matches a stored 4294967295.
                               if (v && v->asDword(stored) && stored == static_cast<uint32_t>(number))
                                   return false;
                               key.set(registryValue::dword(name, static_cast<uint32_t>(number)));
                               return true;
                           }) == 0;
}

bool deleteRegisterDataValue(const gstr& registerName, const gstr& valueName)
{
    return dataKey(registerName).deleteValue(valueName);
}

int getRegisterLimit(int high, double& out, const gstr& registerName)
{
    gstr text;
    if (!dataKey(registerName).queryString(limitName(high), text) || text.length + 1 > 50)
        return 0;
    if (bytesOf(text) == "<none>") {
        // No limit becomes the far end of the double range on its own side, so a finite value
        // cannot pass it.
        out = high ? DBL_MAX : -DBL_MAX;
        return 1;
    }
    double limit = 0;
    const char* end = readNumber(text.c_str(), limit);
    if (!end || end != text.c_str() + text.length)
        return 0;
    out = limit;
    return 1;
}

bool setRegisterLimit(int high, double limit, const gstr& registerName)
{
    bool none = high ? limit == DBL_MAX : limit == -DBL_MAX;
    std::string text = none ? "<none>" : cFormatReal(limit);
    return dataKey(registerName).writeString(limitName(high), gstr(text.c_str()));
}

bool deleteRegisterLimit(int high, const gstr& registerName) { return dataKey(registerName).deleteValue(limitName(high)); }

int getRegisterValueList(std::vector<double>& values, std::vector<int8_t>& statuses, const gstr& registerName,
                         const gstr& valueName)
{
    gstr text;
    if (statuses.size() != values.size() || !dataKey(registerName).queryString(valueName, text) || text.length + 1 < 5)
        return 0;
    return parseConditionList(bytesOf(text), values, statuses) ? 1 : 0;
}

bool setRegisterValueList(const std::vector<double>& values, const std::vector<int8_t>& statuses, const gstr& registerName,
                          const gstr& valueName)
{
    std::string text;
    // A list that cannot be formatted returns before the write, so the stored one stays.
    if (!formatConditionList(values, statuses, text))
        return false;
    return dataKey(registerName).writeString(valueName, gstr(text.c_str()));
}

// ---- the named values ----

int getRegisterName(gstr& out, const gstr& registerName) { return getRegisterDataString(out, registerName, "Name", 0); }
bool setRegisterName(const gstr& text, const gstr& registerName) { return setRegisterDataString(text, registerName, "Name", 0); }
bool deleteRegisterName(const gstr& registerName) { return deleteRegisterDataValue(registerName, "Name"); }

int getRegisterOnLogString(gstr& out, const gstr& registerName)
{
    return getRegisterDataString(out, registerName, "OnLogString", 0);
}
bool setRegisterOnLogString(const gstr& text, const gstr& registerName)
{
    return setRegisterDataString(text, registerName, "OnLogString", 0);
}
bool deleteRegisterOnLogString(const gstr& registerName) { return deleteRegisterDataValue(registerName, "OnLogString"); }

int getRegisterOffLogString(gstr& out, const gstr& registerName)
{
    return getRegisterDataString(out, registerName, "OffLogString", 0);
}
bool setRegisterOffLogString(const gstr& text, const gstr& registerName)
{
    return setRegisterDataString(text, registerName, "OffLogString", 0);
}
bool deleteRegisterOffLogString(const gstr& registerName) { return deleteRegisterDataValue(registerName, "OffLogString"); }

int getRegisterUnits(gstr& out, const gstr& registerName) { return getRegisterDataString(out, registerName, "Units", 0); }
bool setRegisterUnits(const gstr& text, const gstr& registerName)
{
    return setRegisterDataString(text, registerName, "Units", 0);
}
bool deleteRegisterUnits(const gstr& registerName) { return deleteRegisterDataValue(registerName, "Units"); }

// Pass the same defaultValue here as to setRegisterMasked. Storing 1 with default 1 removes the
// value, so reading it back with default 0 would give 0.
int32_t getRegisterMasked(const gstr& registerName, int32_t defaultValue)
{
    return getRegisterDataNumber(registerName, "Masked", defaultValue);
}
bool setRegisterMasked(int32_t masked, int32_t defaultValue, const gstr& registerName)
{
    return setRegisterDataNumberOrDefault(masked, defaultValue, registerName, "Masked");
}

// An answer of -1 stands for no stored decimals, since 0 is a setting of its own.
int32_t getRegisterDecimals(const gstr& registerName) { return getRegisterDataNumber(registerName, "Decimals", -1); }
bool setRegisterDecimals(int32_t decimals, const gstr& registerName)
{
    return setRegisterDataNumber(decimals, registerName, "Decimals");
}
bool deleteRegisterDecimals(const gstr& registerName) { return deleteRegisterDataValue(registerName, "Decimals"); }

int32_t getRegisterInverted(const gstr& registerName) { return getRegisterDataNumber(registerName, "Inverted", 0); }
bool setRegisterInverted(int32_t inverted, const gstr& registerName)
{
    return setRegisterDataNumberOrDefault(inverted, 0, registerName, "Inverted");
}

// Reports success apart from the number, so a stored 0 can be told from an absent value; a getter
// with a default cannot do that.
int queryRegisterResponseTime(int32_t& milliseconds, const gstr& registerName)
{
    return queryRegisterDataNumber(milliseconds, registerName, "ResponseTime");
}
bool setRegisterResponseTime(int32_t milliseconds, const gstr& registerName)
{
    return setRegisterDataNumber(milliseconds, registerName, "ResponseTime");
}
bool deleteRegisterResponseTime(const gstr& registerName) { return deleteRegisterDataValue(registerName, "ResponseTime"); }

namespace {
// Shared by all registers. The exchange in noteRegisterSettingNotStored reads and sets it in one
// step, so of two threads failing together only one writes the line.
std::atomic<bool> settingFailureJournaled{false};
}

void noteRegisterSettingNotStored(const gstr& registerName, const char* valueName)
{
    // A store that refuses one write usually refuses them all: one line tells the operator,
    // a line per change would bury the journal.
    if (settingFailureJournaled.exchange(true))
        return;
    gstr pattern;
    pattern.loadString(registerSettingNotStoredText);
    gstr text;
    text.appendFormat(pattern, registerName, gstr(valueName));
    writeJournalEntry(text, journalFaultKind);
}

// Rearms the report: the next failure is journaled again, once.
void forgetRegisterSettingFailures() { settingFailureJournaled = false; }

void readRegisterStoredSettings(gregisterStoredSettings& out, const gstr& registerName, int32_t maskedDefault)
{
    // The reset comes first, so what out held before does not survive; a key that cannot be read
    // leaves these defaults with the caller's masked default.
    out = gregisterStoredSettings();
    out.masked = maskedDefault;
    registryKeyContents key;
    if (registryReadKey(registryHive::machine, bytesOf(registerDataKeyPath(registerName)), key) != 0)
        return;
    std::string text;
    // Each setting is taken only when it is present and of the right type; a bad one keeps its
    // default and does not stop the rest.
    const registryValue* v = key.find("Name");
    if (v && v->asString(text))
        out.name = gstr(text.data(), static_cast<int32_t>(text.size()));
    v = key.find("OnLogString");
    if (v && v->asString(text))
        out.onLogString = gstr(text.data(), static_cast<int32_t>(text.size()));
    v = key.find("OffLogString");
    if (v && v->asString(text))
        out.offLogString = gstr(text.data(), static_cast<int32_t>(text.size()));
    uint32_t number = 0;
    v = key.find("Masked");
    if (v && v->asDword(number))
        out.masked = static_cast<int32_t>(number);
    v = key.find("ResponseTime");
    if (v && v->asDword(number))
        out.responseTime = static_cast<int32_t>(number);
    v = key.find("Inverted");
    if (v && v->asDword(number))
        out.inverted = static_cast<int32_t>(number);
}

// ---- calibration points ----

int loadRegisterCalibrationPoints(gcalibrationPoints& points, const gstr& registerName, bool logarithmic)
{
    // One reading of the key, so that the count and the points belong together.
    registryKeyContents key;
    if (registryReadKey(registryHive::machine, bytesOf(registerDataKeyPath(registerName)), key) != 0)
        return 0;
    const registryValue* count = key.find("nCalPoints");
    uint32_t n = 0;
    // The upper bound keeps the cast to int32_t in the loop valid. A stored count of 0 is a
    // success with no points.
    if (!count || !count->asDword(n) || n > INT32_MAX)
        return 0;
    // Points gather in a local list, so a refusal part way leaves the caller's points as they
    // were.
    gcalibrationPoints loaded;
    for (int32_t i = 0; i < static_cast<int32_t>(n); ++i) {
        const registryValue* v = key.find(calibrationPointName(i));
        std::string text;
        double raw = 0, calibrated = 0;
        if (!v || !v->asString(text) || !parseCalibrationPoint(text, raw, calibrated))
            return 0;
        // The negated test refuses NaN along with 0 and negative numbers, none of which has a
        // usable logarithm; calibrated <= 0 would let NaN through.
        if (logarithmic && !(calibrated > 0))
            return 0;
        // The search finds the place that keeps the list ascending by raw, whatever the stored
        // order: with 0 and 10 loaded, a raw of 4 goes between them.
        auto at = std::lower_bound(loaded.begin(), loaded.end(), raw,
                                   [](const std::pair<double, double>& p, double x) { return p.first < x; });
        // Equal raw values would give one reading two calibrated results, so the set is refused.
        if (at != loaded.end() && at->first == raw)
            return 0;
        loaded.insert(at, {raw, calibrated});
    }
    points = std::move(loaded);
    return 1;
}

bool saveRegisterCalibrationPoints(const gcalibrationPoints& points, const gstr& registerName)
{
    if (points.size() > INT32_MAX)
        return false;
    int32_t count = static_cast<int32_t>(points.size());
    return registryEditKey(registryHive::machine, bytesOf(registerDataKeyPath(registerName)), true,
                           [&](registryKeyContents& key) {
                               // The old count is read before nCalPoints is overwritten below, as
                               // it bounds the leftovers: going from 5 points to 3 removes
                               // CalPoint3 and CalPoint4.
                               uint32_t previous = storedPointCount(key);
                               for (int32_t i = 0; i < count; ++i) {
                                   const auto& p = points[static_cast<size_t>(i)];
                                   std::string text = "(";
                                   text += cFormatReal(p.first);
                                   text += "; ";
                                   text += cFormatReal(p.second);
                                   text += ')';
                                   key.set(registryValue::string(calibrationPointName(i), text));
                               }
                               key.set(registryValue::dword("nCalPoints", static_cast<uint32_t>(count)));
                               removeCalibrationPoints(key, static_cast<uint32_t>(count), previous);
                               return true;
                           }) == 0;
}

bool deleteRegisterCalibrationPoints(const gstr& registerName)
{
    int rc =
        registryEditKey(registryHive::machine, bytesOf(registerDataKeyPath(registerName)), false, [&](registryKeyContents& key) {
            // Read first, since the next line removes the count that bounds the points.
            uint32_t previous = storedPointCount(key);
            bool changed = key.remove("nCalPoints");
            // removeCalibrationPoints stands on the left of || so that it runs even when changed
            // is true; swapped, the points would be left behind.
            return removeCalibrationPoints(key, 0, previous) || changed;
        });
    // A key that does not exist holds no points, so ENOENT counts as success.
    return rc == 0 || rc == ENOENT;
}
