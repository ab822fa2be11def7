/*
 * Turns typed reads and writes of settings into calls on the platform's registry functions, and
 * builds two further layers on them. The first reports refused settings and damaged settings
 * files: texts are held under one mutex until the journal opens, then written out, and the earlier
 * damage reporter comes back when it closes. The second stores driver data values under names that
 * spell out their parameter values. Writing encodes the parameters into a name and edits the
 * object's key in one call; reading takes a copy of the whole key and decodes the names one after
 * another.
 */
#include "base/gregistryKey.h"

#include "base/gjournalSink.h"
#include "base/gstationPath.h"
#include "base/gstrBytes.h"
#include "platform/cnumber.h"
#include "platform/textcodec.h"

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

const char gregistryKey::programKey[] = "SOFTWARE\\MORVIK Communications Inc.\\M.O.R.V.I.K.";
// Names compare without regard to case, so the profile shares the program's key in the user's
// hive, as it always has.
const char gregistryKey::profileKey[] = "Software\\MORVIK Communications inc.\\M.O.R.V.I.K.";

namespace {
// The length goes along explicitly because binary data passes through here as well as names and
// texts, and a zero byte inside it must not end the copy.
gstr textOf(const std::string& s) { return gstr(s.data(), static_cast<int32_t>(s.size())); }
}

gregistryKey::gregistryKey(registryHive root) : root(root), path(programKey) {}

gregistryKey::gregistryKey(const gstr& subkey, registryHive root) : root(root), path(programKey)
{
    // An empty subkey leaves the program's key itself, without a trailing backslash that would
    // name a different path.
    if (subkey.length > 0) {
        path.appendCharacter('\\');
        path.append(subkey);
    }
}

gregistryKey gregistryKey::atPath(const gstr& path, registryHive root)
{
    // The constructors put the program's key in front of what they are given, so a whole path has
    // to replace the member afterwards.
    gregistryKey key(root);
    key.path = path;
    return key;
}

gregistryKey gregistryKey::profileSection(const gstr& section)
{
    gstr path(profileKey);
    if (section.length > 0) {
        path.appendCharacter('\\');
        path.append(section);
    }
    return atPath(path, registryHive::user);
}

bool gregistryKey::writeInt(const gstr& name, int32_t value) const
{
    // The number is stored by its bit pattern: -1 goes in as 4294967295, and the cast back in
    // queryInt makes it -1 again.
    return registrySetValue(root, bytesOf(path), registryValue::dword(bytesOf(name), static_cast<uint32_t>(value))) == 0;
}

bool gregistryKey::queryInt(const gstr& name, int32_t& out) const
{
    registryValue v;
    uint32_t n = 0;
    // The value is decoded only after the query succeeded, and out is assigned only after both, so
    // a caller's variable keeps its content on failure.
    if (registryQueryValue(root, bytesOf(path), bytesOf(name), v) != 0 || !v.asDword(n))
        return false;
    out = static_cast<int32_t>(n);
    return true;
}

int32_t gregistryKey::readInt(const gstr& name, int32_t defaultValue) const
{
    int32_t n = defaultValue;
    return queryInt(name, n) ? n : defaultValue;
}

bool gregistryKey::writeString(const gstr& name, const gstr& text) const
{
    return registrySetValue(root, bytesOf(path), registryValue::string(bytesOf(name), bytesOf(text))) == 0;
}

bool gregistryKey::queryString(const gstr& name, gstr& out) const
{
    registryValue v;
    std::string text;
    if (registryQueryValue(root, bytesOf(path), bytesOf(name), v) != 0 || !v.asString(text))
        return false;
    out = textOf(text);
    return true;
}

gstr gregistryKey::readString(const gstr& name, const gstr& defaultValue) const
{
    gstr text;
    return queryString(name, text) ? text : defaultValue;
}

bool gregistryKey::writeBinary(const gstr& name, const void* bytes, int32_t count) const
{
    // A null pointer is accepted with a count of 0, which stores an empty value. A negative count
    // has to be stopped here, since the cast to size_t would turn it into a huge length.
    if (count < 0 || (count > 0 && !bytes))
        return false;
    std::string data(static_cast<const char*>(bytes), static_cast<size_t>(count));
    return registrySetValue(root, bytesOf(path), registryValue::binary(bytesOf(name), data)) == 0;
}

bool gregistryKey::queryBinary(const gstr& name, gstr& out) const
{
    registryValue v;
    // The type is compared here because v.data is taken as raw bytes, without a typed accessor
    // such as asDword that could refuse a value of another kind.
    if (registryQueryValue(root, bytesOf(path), bytesOf(name), v) != 0 || v.type != registryBinary)
        return false;
    out = textOf(v.data);
    return true;
}

int32_t gregistryKey::binarySize(const gstr& name) const
{
    gstr data;
    // 0 means that the value exists and is empty, which differs from the -1 of a failed query.
    return queryBinary(name, data) ? data.length : -1;
}

int32_t gregistryKey::readBinary(const gstr& name, void* buffer, int32_t size) const
{
    gstr data;
    // The size is tested before anything is copied, so on -1 the buffer is untouched and never
    // holds the first part of a longer value.
    if (!queryBinary(name, data) || data.length > size)
        return -1;
    // With an empty value the copy is skipped, so a caller may pass a null buffer of size 0.
    if (data.length > 0)
        std::memcpy(buffer, data.data, static_cast<size_t>(data.length));
    return data.length;
}

// The platform call answers 0 for success, so the result is turned round into the 1 or 0 that
// callers test.
int gregistryKey::isWritable() const { return registryKeyWritable(root, bytesOf(path)) == 0 ? 1 : 0; }

int gregistryKey::valueExists(const gstr& name) const
{
    registryValue v;
    // Any type counts here: a text value gives 1 although queryInt on the same name fails.
    return registryQueryValue(root, bytesOf(path), bytesOf(name), v) == 0 ? 1 : 0;
}

bool gregistryKey::deleteValue(const gstr& name) const
{
    int rc = registryDeleteValue(root, bytesOf(path), bytesOf(name));
    return rc == 0 || rc == ENOENT;
}

bool gregistryKey::createKey() const { return registryCreateKey(root, bytesOf(path)) == 0; }

int gregistryKey::deleteKey() const { return registryDeleteKey(root, bytesOf(path)); }

std::vector<gstr> gregistryKey::subkeyNames() const
{
    std::vector<gstr> names;
    registryKeyContents key;
    // A key that can't be read gives an empty list, the same answer as a key without sub-keys.
    if (registryReadKey(root, bytesOf(path), key) == 0)
        for (const auto& s : key.subkeys)
            names.push_back(textOf(s));
    return names;
}

// ---- operators' changes ----

namespace {
constexpr int textSettingNotStored = 59281;
}

gstr settingChangeLine(const gstr& change, bool stored)
{
    if (stored)
        return change;
    gstr text;
    text.appendFormat(gstr::loaded(textSettingNotStored), change);
    return text;
}

// ---- damaged settings files ----

namespace {
enum : int {
    textDamagedSetAside = 59270,
    textDamagedInPlace = 59271,
    textDamageAtLine = 59272,
};

// File names and the lines of the file are UTF-8; the journal's texts are Windows-1252.
gstr fileText(const std::string& name) { return gstr(utf8ToCp1252(name).c_str()); }

// Has the signature of a damage reporter, so it can be installed as one and also be called
// directly for the backlog.
void journalDamage(const registryDamage& damage) { writeJournalEntry(registryDamageText(damage), journalFaultKind); }
}

// Builds the sentence from the inside out: the reason, then the reason with its line number when
// the line is above 0, then the file's sentence around that. An empty keptAs selects the text for
// a file left in place; otherwise the name it was kept under is added.
gstr registryDamageText(const registryDamage& damage)
{
    gstr reason = fileText(damage.reason);
    gstr where;
    if (damage.line > 0)
        where.appendFormatNumber(gstr::loaded(textDamageAtLine), damage.line, reason);
    else
        where = reason;
    gstr text;
    if (damage.keptAs.empty())
        text.appendFormat(gstr::loaded(textDamagedInPlace), fileText(damage.file), where);
    else
        text.appendFormat(gstr::loaded(textDamagedSetAside), fileText(damage.file), where, fileText(damage.keptAs));
    return text;
}

// ---- settings refused ----

namespace {
// What the functions below share. The mutex guards every other field, and each function takes it
// before touching them.
struct settingsJournalState {
    std::mutex mutex;
    bool journalOpen = false;
    std::vector<gstr> held;             // refusals said before the journal opened
    std::set<std::string> refusalsSaid; // setting and value of each refusal said
    // The reporter that was installed before the journal took over; stopSettingsJournal puts it
    // back.
    registryDamageReporter reporterBefore;
};

settingsJournalState& settingsJournal()
{
    // Built at the first call, so a setting refused while other static objects are still being
    // constructed finds it ready.
    static settingsJournalState state;
    return state;
}
}

gstr settingDisplayName(const gregistryKey& key, const gstr& name)
{
    gstr text;
    const size_t programLength = std::strlen(gregistryKey::programKey);
    const gstr& path = key.getPath();
    // The length test comes first so that the index is within the path. The backslash test keeps
    // out a sibling key whose name merely begins like the program's. A path equal to the program's
    // key has nothing below it and is shown whole.
    if (static_cast<size_t>(path.length) > programLength && path.c_str()[programLength] == '\\' &&
        registryNamesEqual(std::string_view(path.c_str(), programLength), gregistryKey::programKey))
        text = gstr(path.c_str() + programLength + 1);
    else
        text = path;
    text.appendCharacter('\\');
    text.append(name);
    return text;
}

void journalSettingRefusal(const gstr& setting, const gstr& given, const gstr& line)
{
    settingsJournalState& s = settingsJournal();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // The zero byte separates the two parts; without it, setting "ab" with value "c" would
        // count as the same refusal as "a" with "bc".
        std::string said = std::string(bytesOf(setting)) + '\0' + std::string(bytesOf(given));
        // The insertion itself is the test for a repeat, so two threads refusing the same setting
        // at once still produce one entry. A new value for the same setting is a new refusal.
        if (!s.refusalsSaid.insert(std::move(said)).second)
            return;
        // A line held here is also written at once below; startSettingsJournal writes it a second
        // time, then into the journal.
        if (!s.journalOpen)
            s.held.push_back(line);
    }
    // Before the journal opens, the sink is the standard error stream.
    writeJournalEntry(line, journalFaultKind);
}

// ---- what the journal hears of the settings ----

void startSettingsJournal()
{
    settingsJournalState& s = settingsJournal();
    std::vector<gstr> held;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // A second start must not go on: it would save journalDamage as the earlier reporter, and
        // the stop would then put that back.
        if (s.journalOpen)
            return;
        s.journalOpen = true;
        s.reporterBefore = setRegistryDamageReporter(journalDamage);
        // The lines are moved out under the lock and written after it is released, because the
        // mutex isn't recursive and a refusal raised during the writing would need it.
        held.swap(s.held);
    }
    // Taken after the journal became the reporter, so that no report falls between the two.
    for (const registryDamage& damage : takeRegistryDamageBacklog())
        journalDamage(damage);
    for (const gstr& line : held)
        writeJournalEntry(line, journalFaultKind);
}

void forgetSettingRefusals()
{
    settingsJournalState& s = settingsJournal();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Only the refusals go; whether the journal is open and which reporter is installed stay as
    // they are.
    s.held.clear();
    s.refusalsSaid.clear();
}

void stopSettingsJournal()
{
    settingsJournalState& s = settingsJournal();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Without a start there is no saved reporter, and going on would replace the current one with
    // an empty one.
    if (!s.journalOpen)
        return;
    // Later refusals are held again for the next start. The set of those already said is kept, so
    // a refusal journalled before the stop isn't repeated after it.
    s.journalOpen = false;
    setRegistryDamageReporter(std::move(s.reporterBefore));
    // A moved-from function object has an unspecified state, so it is emptied explicitly.
    s.reporterBefore = nullptr;
}

// ---- the serial-object data store ----

namespace {
using decodedValues = std::vector<std::pair<gstr, gserialParameterValue>>;

const char valueWord[] = "Value";

// Finds a parameter's value by name and kind. One that is absent or of another kind becomes the
// zero of the expected kind, which serialObjectValueName then writes as OFF, 0 or an empty quoted
// text.
gserialParameterValue parameterValue(const gserialStoredObject& object, const gserialParameterValues& values, int32_t i)
{
    int32_t kind = object.storedParameterKind(i);
    if (const gserialParameterValue* v = values.findParameterValue(object.storedParameterName(i), kind))
        return *v;
    gserialParameterValue zero;
    zero.kind = kind;
    if (kind == serialParameterKind::text)
        zero.text = "";
    return zero;
}

// Reads a value name back into parameter values; false unless every parameter gets a value
// and the last one ends the name.
bool decodeValueName(const gserialStoredObject& object, const std::string& name, decodedValues& out)
{
    out.clear();
    int32_t count = object.storedParameterCount();
    // Without parameters the only fitting name is the fixed word, in any letter case, and out
    // stays empty.
    if (count == 0)
        return registryNamesEqual(name, valueWord);
    const char* p = name.c_str();
    const char* end = p + name.size();
    for (int32_t i = 0; i < count; ++i) {
        gserialParameterValue v;
        v.kind = object.storedParameterKind(i);
        const char* next = nullptr;
        // 0 stands for failure, 1 for an item that ends the text and 2 for an item followed by a
        // comma. It starts at 0, so an unknown kind or a word that is neither ON nor OFF is
        // refused below.
        int r = 0;
        switch (v.kind) {
        case serialParameterKind::bistate:
            if (std::strncmp(p, "ON", 2) == 0) {
                v.number = 1;
                r = skipToNextItem(p + 2, next);
            } else if (std::strncmp(p, "OFF", 3) == 0) {
                // The number keeps its default of 0, which is OFF.
                r = skipToNextItem(p + 3, next);
            }
            break;
        case serialParameterKind::integer: r = parseUnsignedItem(p, next, v.number); break;
        case serialParameterKind::real: r = parseDoubleItem(p, next, v.real); break;
        case serialParameterKind::text: {
            const char* q = p;
            while (*q == ' ' || *q == '\t')
                ++q;
            // A text must be quoted; anything else leaves r at 0 and the name is refused.
            if (*q == '"')
                r = v.text.interpretItem(q, next);
            break;
        }
        default: break;
        }
        bool last = i == count - 1;
        // Each item but the last must be followed by a comma, and the last must stop exactly at
        // the name's end. With two integer parameters "5, 6" fits, "5" fails at the first item and
        // "5, 6, 7" at the second.
        if (r == 0 || (last ? (r != 1 || next != end) : r != 2))
            return false;
        // On a later failure out holds the items read so far, so callers use it only after a true
        // result.
        out.emplace_back(object.storedParameterName(i), std::move(v));
        p = next;
    }
    return true;
}

// Compares by position and leaves the parameter names out, since both lists are decoded for the
// same object and therefore carry the same names in the same order.
bool sameValues(const decodedValues& a, const decodedValues& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!a[i].second.sameAs(b[i].second))
            return false;
    return true;
}

// One change of an object's key: the value under its name is set (when value is given) or
// removed, and so is every other spelling of the same parameter values.
bool changeSerialValue(const gserialStoredObject& object, const gserialParameterValues& values, const registryValue* value)
{
    gstr name;
    if (!serialObjectValueName(object, values, name))
        return false;
    std::string wanted = bytesOf(name);
    decodedValues target;
    // The new name is decoded as well, so that stored names are compared by value and not by
    // spelling. If it doesn't read back, the search for other spellings is off and only the exact
    // name is changed.
    bool decodable = decodeValueName(object, wanted, target);
    // Runs on the key's contents inside the registry's edit and answers whether it changed them.
    auto edit = [&](registryKeyContents& key) {
        bool changed = false;
        decodedValues other;
        for (size_t i = 0; i < key.values.size();) {
            const std::string& n = key.values[i].name;
            // Takes out other spellings of the same values: if the wanted name is "1.5", a value
            // named "1.50" decodes to the same number and goes. The wanted name itself is spared
            // here, as set or remove below deals with it.
            if (!registryNamesEqual(n, wanted) && decodable && decodeValueName(object, n, other) && sameValues(other, target)) {
                key.values.erase(key.values.begin() + static_cast<std::ptrdiff_t>(i));
                changed = true;
                // The index stays, because the erase has moved the next value into this place.
                continue;
            }
            ++i;
        }
        if (value) {
            // The writers pass a value without a name; the copy receives it here.
            registryValue v = *value;
            v.name = wanted;
            key.set(std::move(v));
            return true;
        }
        // The removal stands first so that it always runs; the other way round, an erased spelling
        // would skip it and leave the wanted name in the key.
        return key.remove(wanted) || changed;
    };
    int rc = registryEditKey(registryHive::machine, bytesOf(serialObjectDataKeyPath(object)), value != nullptr, edit);
    // For a deletion, a key that doesn't exist already is the wanted result; for a write, ENOENT
    // is a failure.
    return rc == 0 || (!value && rc == ENOENT);
}

bool conditionOperator(int8_t code, char& op)
{
    switch (code) {
    case -1: op = '<'; return true;
    case 0: op = '='; return true;
    case 1: op = '>'; return true;
    default: return false;
    }
}
}

bool formatConditionList(const std::vector<double>& limits, const std::vector<int8_t>& codes, std::string& text)
{
    if (limits.size() != codes.size())
        return false;
    // The list is built apart and moved out at the end, so the caller's text is unchanged when a
    // code is refused halfway. Empty arrays give an empty text.
    std::string result;
    for (size_t i = 0; i < limits.size(); ++i) {
        char op;
        if (!conditionOperator(codes[i], op))
            return false;
        result += '(';
        result += op;
        result += cFormatReal(limits[i]);
        result += ')';
    }
    text = std::move(result);
    return true;
}

bool parseConditionList(const std::string& text, std::vector<double>& limits, std::vector<int8_t>& codes)
{
    // The size of limits on entry sets how many groups are expected; the size of codes on entry
    // plays no part. For 2, "(<1.5)(>3)" gives the limits 1.5 and 3 and the codes -1 and 1.
    size_t count = limits.size();
    std::vector<double> newLimits(count);
    std::vector<int8_t> newCodes(count);
    const char* p = text.c_str();
    for (size_t i = 0; i < count; ++i) {
        // At the end of the text this reads the terminating zero and stops, so the next character
        // is looked at only after a real "(".
        if (p[0] != '(')
            return false;
        switch (p[1]) {
        case '<': newCodes[i] = -1; break;
        case '=': newCodes[i] = 0; break;
        case '>': newCodes[i] = 1; break;
        default: return false;
        }
        p += 2;
        // As strtod reads it: leading blanks allowed, at least one character.
        char* end = nullptr;
        newLimits[i] = cStrtod(p, &end);
        // Refuses a group without a number, such as "(<)", and one with something between the
        // number and its bracket.
        if (end == p || *end != ')')
            return false;
        p = end + 1;
    }
    // Anything after the last expected group makes the whole text invalid; with a count of 0 only
    // an empty text passes.
    if (p != text.c_str() + text.size())
        return false;
    limits = std::move(newLimits);
    codes = std::move(newCodes);
    return true;
}

bool gserialParameterValue::sameAs(const gserialParameterValue& other) const
{
    if (kind != other.kind)
        return false;
    switch (kind) {
    // Any number but 0 counts as ON, as in the value name, so 1 and 2 are the same here.
    case serialParameterKind::bistate: return (number != 0) == (other.number != 0);
    case serialParameterKind::integer: return number == other.number;
    // Compared exactly, without a tolerance: two names match only when they read back as the
    // identical number.
    case serialParameterKind::real: return real == other.real;
    case serialParameterKind::text: return text.compare(other.text) == 0;
    default: return false;
    }
}

// The station's file name is part of the path, so objects of the same names in stations with
// different file names keep separate values.
gstr serialObjectDataKeyPath(const gserialStoredObject& object)
{
    gstr path(gregistryKey::programKey);
    path.append("\\Serial Object Data\\");
    path.append(gstationPath::fileName());
    path.appendCharacter('\\');
    path.append(object.storedOwnerOwnerName());
    path.appendCharacter('\\');
    path.append(object.storedOwnerName());
    path.appendCharacter('\\');
    path.append(object.storedName());
    path.append("\\Values");
    return path;
}

bool serialObjectValueName(const gserialStoredObject& object, const gserialParameterValues& values, gstr& name)
{
    int32_t count = object.storedParameterCount();
    // Collected apart from name, which stays unchanged when a kind is unknown. A bistate of 1 and
    // an integer of 5 give "ON, 5", the form decodeValueName reads back.
    gstr result(count == 0 ? valueWord : "");
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0)
            result.append(", ");
        gserialParameterValue v = parameterValue(object, values, i);
        switch (v.kind) {
        case serialParameterKind::bistate: result.append(v.number ? "ON" : "OFF"); break;
        case serialParameterKind::integer: result.appendUnsigned(v.number); break;
        case serialParameterKind::real: result.append(cFormatReal(v.real).c_str()); break;
        case serialParameterKind::text: result.appendEscaped(v.text, true); break;
        default: return false;
        }
    }
    name = std::move(result);
    return true;
}

gserialObjectDataKey::gserialObjectDataKey(const gserialStoredObject& object) : object(object)
{
    // The whole key is read once, so writes made during the pass don't disturb it. If the read
    // fails, open stays false and the first reader call already answers 0. The object is kept by
    // reference and must outlive the pass, because each name is decoded with it.
    open = registryReadKey(registryHive::machine, bytesOf(serialObjectDataKeyPath(object)), contents) == 0;
}

void gserialObjectDataKey::close()
{
    // Ends the pass for good: readers called after this return 0, and the copied values are
    // released.
    open = false;
    contents = registryKeyContents();
}

// The common loop of the readers. take receives a value of the right type, copies its data to the
// caller and may refuse it, which moves the search on to the next one.
template <typename accept>
int gserialObjectDataKey::next(uint32_t type, gserialParameterValues& values, accept take)
{
    decodedValues decoded;
    while (open && nextIndex < contents.values.size()) {
        // The index moves on before the tests, so each value is looked at once in a pass. A reader
        // therefore also uses up the values of other types that it skips, and a different reader
        // called afterwards won't find them.
        const registryValue& v = contents.values[nextIndex++];
        // The order matters: take writes the caller's data, so it runs only when type and name
        // already fit, and the parameter table is replaced only after take has agreed.
        if (v.type != type || !decodeValueName(object, v.name, decoded) || !take(v))
            continue;
        values.replaceParameterValues(decoded);
        return 1;
    }
    return 0;
}

int gserialObjectDataKey::readDword(uint32_t& out, gserialParameterValues& values)
{
    return next(registryDword, values, [&](const registryValue& v) { return v.asDword(out); });
}

int gserialObjectDataKey::readDword(int32_t& out, gserialParameterValues& values)
{
    return next(registryDword, values, [&](const registryValue& v) {
        // The number goes through an unsigned variable because asDword fills one; the cast
        // restores negative values by their bit pattern.
        uint32_t n = 0;
        if (!v.asDword(n))
            return false;
        out = static_cast<int32_t>(n);
        return true;
    });
}

int gserialObjectDataKey::readConditionList(std::vector<double>& limits, std::vector<int8_t>& codes,
                                            gserialParameterValues& values)
{
    return next(registryString, values, [&](const registryValue& v) {
        std::string text;
        // A list with another number of conditions is skipped like a misfit name. limits keeps its
        // size on a refusal, so the next candidate is measured against the same count.
        return v.asString(text) && parseConditionList(text, limits, codes);
    });
}

int gserialObjectDataKey::readBinary(gstr& bytes, gserialParameterValues& values)
{
    return next(registryBinary, values, [&](const registryValue& v) {
        bytes = textOf(v.data);
        return true;
    });
}

bool writeSerialObjectValue(uint32_t value, const gserialStoredObject& object, const gserialParameterValues& values)
{
    registryValue v = registryValue::dword({}, value);
    return changeSerialValue(object, values, &v);
}

bool writeSerialObjectValueUnlessDefault(uint32_t value, uint32_t defaultValue, const gserialStoredObject& object,
                                         const gserialParameterValues& values)
{
    // Deleting also removes other spellings of the same parameter values, and succeeds when
    // nothing was stored.
    if (value == defaultValue)
        return changeSerialValue(object, values, nullptr);
    return writeSerialObjectValue(value, object, values);
}

bool writeSerialObjectConditionList(const std::vector<double>& limits, const std::vector<int8_t>& codes,
                                    const gserialStoredObject& object, const gserialParameterValues& values)
{
    std::string text;
    // Arrays of different sizes or an unknown code end here, before the store is touched.
    if (!formatConditionList(limits, codes, text))
        return false;
    registryValue v = registryValue::string({}, text);
    return changeSerialValue(object, values, &v);
}

bool writeSerialObjectBinary(const gstr& bytes, const gserialStoredObject& object, const gserialParameterValues& values)
{
    registryValue v = registryValue::binary({}, bytesOf(bytes));
    return changeSerialValue(object, values, &v);
}

bool deleteSerialObjectValue(const gserialStoredObject& object, const gserialParameterValues& values)
{
    return changeSerialValue(object, values, nullptr);
}
