#pragma once
// Registry access: settings keys below the program's key, and the stored values of driver
// data objects ("Serial Object Data").
//
// Every operation opens the key, acts and closes it again; nothing is held between calls.
// Reads fall back to the caller's default when a value is missing or of another type. Writes
// and deletes answer whether the change is stored, so that a caller can report a failure.
#include "base/gstr.h"
#include "platform/registry.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class gregistryKey {
public:
    // The program's key in either hive.
    static const char programKey[];
    // The application profile's key (per user): its sections hold window placement, bars and
    // per-user choices.
    static const char profileKey[];

    explicit gregistryKey(registryHive root = registryHive::machine);
    gregistryKey(const gstr& subkey, registryHive root = registryHive::machine);
    // A key given by its whole path below the hive's root.
    static gregistryKey atPath(const gstr& path, registryHive root);
    // A section of the application profile.
    static gregistryKey profileSection(const gstr& section);

    const gstr& getPath() const { return path; }
    registryHive getRoot() const { return root; }

    bool writeInt(const gstr& name, int32_t value) const;
    int32_t readInt(const gstr& name, int32_t defaultValue) const;
    // True (and the number) when the value is a 32-bit number.
    bool queryInt(const gstr& name, int32_t& out) const;

    bool writeString(const gstr& name, const gstr& text) const;
    // Texts of any length are read whole.
    gstr readString(const gstr& name, const gstr& defaultValue) const;
    bool queryString(const gstr& name, gstr& out) const;

    bool writeBinary(const gstr& name, const void* bytes, int32_t count) const;
    // The size of a binary value, -1 when it is missing or of another type.
    int32_t binarySize(const gstr& name) const;
    // Reads a binary value into the buffer: its size, -1 when it is missing, of another type
    // or larger than the buffer.
    int32_t readBinary(const gstr& name, void* buffer, int32_t size) const;
    bool queryBinary(const gstr& name, gstr& out) const;

    // 1 when the key exists and a change of it could be stored now.
    int isWritable() const;
    int valueExists(const gstr& name) const;
    // True when the value is gone: deleted, or not there to begin with.
    bool deleteValue(const gstr& name) const;
    bool createKey() const;
    // Deletes the key with its sub-keys: 0, ENOENT when it does not exist, or the error that
    // kept the change from being stored.
    int deleteKey() const;
    // The names of the direct sub-keys, in creation order.
    std::vector<gstr> subkeyNames() const;

private:
    registryHive root;
    gstr path;
};

// ---- operators' changes ----

// The journal line of an operator's change of a setting, written once the store answered (a
// console killed in between has then said nothing that its next start will not hold): the
// change as it is, or, when the store refused it, with the note that it holds only until the
// station closes.
gstr settingChangeLine(const gstr& change, bool stored);

// ---- settings refused ----

// The setting's name as the operator finds it: below the program's key ("Security\\AllowConnect"),
// else its whole path.
gstr settingDisplayName(const gregistryKey& key, const gstr& name);
// Journals a refused setting as a fault entry, once for the process however often the setting
// is read again: the setting and the value given tell refusals apart. The table of the
// settings (base/gsettings.h) is what reads them.
void journalSettingRefusal(const gstr& setting, const gstr& given, const gstr& line);

// ---- what the journal hears of the settings ----

// While the journal is open, a damaged settings file and a refused setting are written to it as
// fault entries. Before, they go to the standard error stream and are held: the journal starts
// this when it opens, writing what was held (the settings are read before it opens), and stops
// it when it closes.
void startSettingsJournal();
void stopSettingsJournal();
// Forgets the refusals held and said, so that a test sees its own (the journal's reset calls it).
void forgetSettingRefusals();
// The journal text of a damage report.
gstr registryDamageText(const registryDamage& damage);

// ---- the serial-object data store ----

// The kinds of a driver data object's parameter values, numbered as the data objects number
// their value kinds (bistate, digital, analog, string).
namespace serialParameterKind {
constexpr int32_t bistate = 1;
constexpr int32_t integer = 2;
constexpr int32_t real = 3;
constexpr int32_t text = 4;
}

// A parameter value of a driver data object, of one of the serialParameterKind kinds.
struct gserialParameterValue {
    int32_t kind = 0;
    uint32_t number = 0; // bistate (0 or 1) and integer
    double real = 0;
    gstr text;

    bool sameAs(const gserialParameterValue& other) const;
};

// What the store needs of a driver data object: its name, its owner's and its owner's owner's
// names (the fields of its key) and its parameters, in order. The driver data object provides it.
class gserialStoredObject {
public:
    virtual ~gserialStoredObject() = default;
    virtual gstr storedName() const = 0;
    virtual gstr storedOwnerName() const = 0;
    virtual gstr storedOwnerOwnerName() const = 0;
    virtual int32_t storedParameterCount() const = 0;
    virtual gstr storedParameterName(int32_t index) const = 0;
    virtual int32_t storedParameterKind(int32_t index) const = 0;
};

// The parameter values that select one stored value of an object. The driver's parameter
// value table provides it.
class gserialParameterValues {
public:
    virtual ~gserialParameterValues() = default;
    // The value of that name when it is of that kind, else null.
    virtual const gserialParameterValue* findParameterValue(const gstr& name, int32_t kind) const = 0;
    // Empties the table and enters these values.
    virtual void replaceParameterValues(const std::vector<std::pair<gstr, gserialParameterValue>>& values) = 0;
};

// "SOFTWARE\...\Serial Object Data\<station file>\<owner's owner>\<owner>\<object>\Values".
gstr serialObjectDataKeyPath(const gserialStoredObject& object);
// The value name of one combination of parameter values: "Value" without parameters, else the
// values in parameter order joined by ", " (ON/OFF, unsigned decimal, a real that reads back
// exactly, a quoted text with escapes). A parameter without a value of its kind takes the
// kind's zero value. False for a parameter of an unknown kind.
bool serialObjectValueName(const gserialStoredObject& object, const gserialParameterValues& values, gstr& name);

// A pass over the stored values of one object, made when a station starts.
class gserialObjectDataKey {
public:
    explicit gserialObjectDataKey(const gserialStoredObject& object);
    void close();

    // The next stored value of the reader's type whose name reads back as a complete set of
    // the object's parameter values: 1 with the data and the decoded parameter values, 0 when
    // the pass ends. Values that do not fit are skipped; the caller's data and table are
    // changed only on a match.
    int readDword(int32_t& out, gserialParameterValues& values);
    int readDword(uint32_t& out, gserialParameterValues& values);
    // A condition list of exactly limits.size() conditions; codes -1 "<", 0 "=", 1 ">".
    int readConditionList(std::vector<double>& limits, std::vector<int8_t>& codes, gserialParameterValues& values);
    int readBinary(gstr& bytes, gserialParameterValues& values);

private:
    template <typename accept>
    int next(uint32_t type, gserialParameterValues& values, accept take);

    const gserialStoredObject& object;
    bool open = false;
    registryKeyContents contents; // the key as it was when the pass began
    size_t nextIndex = 0;
};

// The text of a condition list, also the form of an analog value list: one "(" operator number
// ")" group per element, operator "<" for code -1, "=" for 0, ">" for 1, the numbers as they
// read back. False for another code or arrays of two sizes.
bool formatConditionList(const std::vector<double>& limits, const std::vector<int8_t>& codes, std::string& text);
// Reads exactly limits.size() groups and nothing after them; the arrays are replaced only when
// the whole text is read.
bool parseConditionList(const std::string& text, std::vector<double>& limits, std::vector<int8_t>& codes);

// Writes answer whether the store now holds what was asked. A value stored under another
// spelling of the same parameter values (older names wrote reals with fewer digits) is
// replaced.
bool writeSerialObjectValue(uint32_t value, const gserialStoredObject& object, const gserialParameterValues& values);
// Stores only values that differ from the station file's default; the default deletes it.
bool writeSerialObjectValueUnlessDefault(uint32_t value, uint32_t defaultValue, const gserialStoredObject& object,
                                         const gserialParameterValues& values);
bool writeSerialObjectConditionList(const std::vector<double>& limits, const std::vector<int8_t>& codes,
                                    const gserialStoredObject& object, const gserialParameterValues& values);
bool writeSerialObjectBinary(const gstr& bytes, const gserialStoredObject& object, const gserialParameterValues& values);
bool deleteSerialObjectValue(const gserialStoredObject& object, const gserialParameterValues& values);
