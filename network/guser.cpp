/*
 * Keeps user accounts in one in-memory table and moves them between that table and a checked byte
 * string on disk. A load clears the table, parses the store file or, when there is none, an older
 * settings value, and falls back to the built-in user when neither yields accounts. A save encodes
 * the table with the binding that the last load left in the shared storeState, so a load has to
 * come first. Passwords are compared through SHA-1 digests over a machine-wide salt, a word per
 * account and the password's bytes, so a change of salt or word makes the digest useless.
 */
#include "network/guser.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdigest.h"
#include "base/gregistryKey.h"
#include "base/plog.h"
#include "definition/gsignOnState.h"
#include "platform/errortext.h"
#include "platform/machine.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "platform/textcodec.h"
#include "platform/wholefile.h"

namespace {

// Exists only in stored bytes: recordForLevel turns it into a built-in record whose level in
// memory is 4, and encodeUsers turns that record back into 5.
constexpr int32_t storedBuiltInLevel = 5;
constexpr size_t entryTail = 29; // digest word 4, digest 20, level 1, duration 4
constexpr size_t checkSize = 20;
// One entry with an empty name and the check come to 50 bytes; a store always holds more.
constexpr size_t smallestStore = 51;
constexpr uint64_t oneHour = 36000000000ull; // in 100 ns units
// The fixed part of every binding value.
constexpr uint8_t keyMaterial[8] = {0x6d, 0x3a, 0xc1, 0x17, 0x92, 0x4e, 0x08, 0xb5};
constexpr char legacyMarkerFormat[] = "Qm41&7730-912##58%X9C205-4416&7@@19";
constexpr size_t legacyPasswordMinimum = 5;
constexpr int32_t levelNone = 1;
constexpr int32_t levelAdministrator = 4;

// Carried from a load to the saves that follow it. loadUsers resets the binding and both flags;
// salt means something only while haveSalt is true.
struct storeState {
    gmachineBinding binding; // as computed at the last load
    bool haveSalt = false;
    uint32_t salt = 0;
    bool keepAside = false; // the file on disk was refused or unreadable
};

storeState& state()
{
    static storeState s;
    return s;
}

gstr french(const char* utf8) { return gstr(utf8ToCp1252(utf8).c_str()); }

gregistryKey securityKey() { return gregistryKey(gstr("Security")); }

void putLittle(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Reads in[at] to in[at + 3] without a bounds check, so the parsers compare the remaining length
// with the entry's tail before they call it.
uint32_t getLittle(const std::string& in, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(in[at + static_cast<size_t>(i)]);
    return v;
}

void sha1(const std::string& data, uint8_t* out)
{
    gsha1Digest d;
    d.digest(out, reinterpret_cast<const uint8_t*>(data.data()), static_cast<uint32_t>(data.size()));
}

// The binding value with bytes 4-11 holding another birth time (high word first).
void withBirthTime(const uint8_t* value, uint64_t time, uint8_t* out)
{
    std::memcpy(out, value, checkSize);
    // Each 32-bit half goes least significant byte first, the high half in front:
    // 0x0123456789ABCDEF gives 67 45 23 01 in bytes 4-7 and EF CD AB 89 in bytes 8-11. Stores
    // already written depend on this order.
    for (int i = 0; i < 4; ++i) {
        out[4 + i] = static_cast<uint8_t>((time >> (32 + 8 * i)) & 0xff);
        out[8 + i] = static_cast<uint8_t>((time >> (8 * i)) & 0xff);
    }
}

// Makes the record of a stored level byte: null for a byte outside 1 to 5 or a second
// built-in user.
guser* recordForLevel(int8_t level, bool& sawBuiltIn)
{
    // The byte arrives signed, so stored values from 0x80 up are negative and fail the lower
    // bound.
    if (level < levelNone || level > storedBuiltInLevel)
        return nullptr;
    if (level == storedBuiltInLevel) {
        if (sawBuiltIn)
            return nullptr;
        // The caller keeps this flag over its whole loop: it refuses a second built-in user here
        // and lets the parser refuse data that held none.
        sawBuiltIn = true;
        return new guser(true);
    }
    guser* user = new guser(false);
    user->level = level;
    return user;
}

// The NUL that ends a text starting at `at`, or npos.
size_t textEnd(const std::string& data, size_t at) { return at < data.size() ? data.find('\0', at) : std::string::npos; }

void journal(const char* utf8) { plog::write(french(utf8), plogKind::ordinary, plogWindow::shown, plogReach::local); }

// What holds the accounts' digests (a digest signs on as its user, password or not) or older
// passwords in clear: the store, a refused store set aside, and the settings database (the
// salt, and the older "Users" value) with its logs. Each is its owner's alone; one that was
// not is narrowed and journaled, once, since the next look finds it narrowed.
void keepUserFilesToOwner()
{
    const std::string store = userStorePath();
    const std::string settings = registryHiveFile(registryHive::machine);
    std::vector<std::string> files = {store, store + ".damaged"};
    if (!settings.empty())
        for (const char* part : {"", "-wal", "-shm"})
            files.push_back(settings + part);
    // The store, its set-aside copy and the database logs may well not exist, so ENOENT is passed
    // over below, while any other error is journaled and the loop goes on to the next file.
    for (const std::string& file : files) {
        bool narrowed = false;
        const int error = keepToOwner(file, narrowed);
        gstr line;
        if (narrowed)
            line.appendFormat(french("Le fichier ^1, qui garde les informations d'usagers, était lisible par d'autres "
                                     "usagers de l'ordinateur : il ne l'est plus."),
                              french(file.c_str()));
        else if (error != 0 && error != ENOENT)
            line.appendFormat(french("Le fichier ^1, qui garde les informations d'usagers, n'a pas pu être réservé à "
                                     "son propriétaire (^2)."),
                              french(file.c_str()), gstr(systemErrorTextCp1252(error).c_str()));
        if (line.length > 0)
            plog::write(line, plogKind::fault, plogWindow::shown, plogReach::local);
    }
}

void warnRefused()
{
    showMessage(utf8ToCp1252("Les informations d'usagers ont été endommagées, peut-être par une tentative de "
                             "modification non autorisée. Toutes les informations d'usagers ont été supprimées. "
                             "Veuillez avertir immédiatement l'administrateur du système.")
                    .c_str(),
                messageStyle::ok | messageStyle::iconExclamation);
}

// Expects a table just cleared, since the result of enter is not looked at. setPassword needs the
// salt, so this may be the call that reads it or draws it.
void addBuiltInUser(guserTable& table)
{
    guser* user = new guser(true);
    user->name = gstr(builtInUserName);
    user->setPassword(builtInDefaultPassword());
    table.enter(user);
}

}

// ---- accounts ----

const char builtInUserName[] = "Administrateur du syst\xe8me";

const gstr& builtInDefaultPassword()
{
    static const gstr password("\x01\x13\x07\x1a\x0e", 5);
    return password;
}

// Throws rather than return a predictable word. Constructing a guser, or the first userSalt call
// after a load when no salt is stored, can therefore throw.
uint32_t randomWord()
{
    uint32_t word = 0;
    if (!randomBytes(&word, sizeof word))
        throw gtextException("no random bits from the system");
    return word;
}

// The words go in most significant byte first, unlike the stored form, where putLittle writes them
// the other way round. With a count of zero the bytes pointer is not touched, and the digest
// covers the eight word bytes alone.
void digestWithWords(uint32_t word1, uint32_t word2, const char* bytes, int32_t count, uint8_t* out)
{
    uint8_t words[8];
    for (int i = 0; i < 4; ++i) {
        words[i] = static_cast<uint8_t>(word1 >> (24 - 8 * i));
        words[4 + i] = static_cast<uint8_t>(word2 >> (24 - 8 * i));
    }
    gsha1Digest d;
    d.update(words, 8);
    if (count > 0)
        d.update(reinterpret_cast<const uint8_t*>(bytes), static_cast<uint32_t>(count));
    d.final(out);
}

// The digest stays all zero until setPassword or a parser fills it. In the initialisers builtIn
// means the parameter, not the member.
guser::guser(bool builtIn) : digestWord(randomWord()), level(builtIn ? levelAdministrator : levelNone), builtIn(builtIn ? 1 : 0)
{}

// The digest word is copied, not drawn anew, because the copied digest matches the password only
// together with it. The base object starts fresh and takes over just the name.
guser::guser(const guser& other)
    : gnamedObject(), digestWord(other.digestWord), level(other.level), sessionDuration(other.sessionDuration),
      builtIn(other.builtIn)
{
    name = other.name;
    std::memcpy(digest, other.digest, digestSize);
}

// The account's digest word stays as it is; since each new account draws its own, two users with
// the same password normally get different digests.
void guser::setPassword(const gstr& password) { digestWithWords(userSalt(), digestWord, password.data, password.length, digest); }

bool guser::hasPassword(const gstr& password) const
{
    uint8_t given[digestSize];
    digestWithWords(userSalt(), digestWord, password.data, password.length, given);
    bool same = std::memcmp(given, digest, digestSize) == 0;
    secureWipe(given, sizeof given);
    return same;
}

guserTable::~guserTable() { deleteAllEntries(); }

guser* guserTable::find(const gstr& name) const { return static_cast<guser*>(jhashNameTable::find(name)); }

// Once this returns true the table owns the record and deletes it in clearAll or its destructor.
// The name must be set beforehand, as it is the key.
bool guserTable::enter(guser* user) { return jhashNameTable::enter(user) != 0; }

// The vector is a snapshot of pointers to records the table still owns: clearAll leaves them
// dangling.
std::vector<guser*> guserTable::all() const
{
    std::vector<guser*> users;
    users.reserve(static_cast<size_t>(countEntries()));
    jhashIterator walk(*this);
    guser* user = nullptr;
    while (walk.get(user))
        users.push_back(user);
    return users;
}

void guserTable::clearAll() { deleteAllEntries(); }

guserTable& userTable()
{
    static guserTable table;
    return table;
}

const char userSaltValueName[] = "Salt";

gstr userSaltKeyPath() { return securityKey().getPath(); }

// Reads the setting once and then answers from storeState until the next load clears haveSalt. A
// salt drawn here lives in memory alone until saveUsers writes it. The setting is a signed
// integer, and the casts both ways keep its 32 bits.
uint32_t userSalt()
{
    storeState& s = state();
    if (!s.haveSalt) {
        int32_t stored = 0;
        s.salt = securityKey().queryInt(gstr(userSaltValueName), stored) ? static_cast<uint32_t>(stored) : randomWord();
        s.haveSalt = true;
    }
    return s.salt;
}

// ---- the machine binding ----

bool computeMachineBinding(gmachineBinding& out)
{
    out = gmachineBinding();
    bool complete = machineIdentityPrefix(out.value);
    // The configuration folder's birth time: a copied folder, or a new installation, has
    // another.
    uint64_t birth = 0;
    bool onFat = false;
    // A failure only marks the binding incomplete; the remaining parts are still filled in.
    if (!folderBirthTime(registryConfigFolder(), birth, onFat))
        complete = false;
    withBirthTime(out.value, birth, out.value);
    // Completes the 20 bytes: 0-3 from the machine's identity, 4-11 the birth time, 12-19 this
    // fixed part. The order matters, as parseLegacyUserData reads bytes 0-3 and the alternates
    // replace bytes 4-11.
    std::memcpy(out.value + 12, keyMaterial, sizeof keyMaterial);
    // FAT keeps local times, so the same folder reads an hour apart across a change of
    // daylight saving time or zone.
    if (onFat)
        out.alternates = {birth, birth + oneHour, birth - oneHour};
    return complete;
}

// ---- the stored forms ----

std::string userStorePath() { return registryConfigFolder() + "/users.dat"; }

void removeUnfinishedUserStore() { removeUnfinishedReplacement(userStorePath()); }

// Each account becomes its name, a NUL and 29 fixed bytes, so a user named "Bob" takes 3 + 1 + 29
// = 33 bytes. The 20-byte check follows the last one.
std::string encodeUsers(const guserTable& table, const gmachineBinding& binding)
{
    std::string data;
    for (const guser* user : table.all()) {
        data.append(user->name.c_str(), static_cast<size_t>(user->name.length));
        data.push_back('\0');
        putLittle(data, user->digestWord);
        data.append(reinterpret_cast<const char*>(user->digest), guser::digestSize);
        data.push_back(static_cast<char>(user->builtIn ? storedBuiltInLevel : user->level));
        putLittle(data, user->sessionDuration);
    }
    size_t checkAt = data.size();
    // The binding sits in the check's place only while the hash is made, then the hash overwrites
    // it. The file thus depends on the binding without containing it, and parseUserData has to put
    // it back to compare.
    data.append(reinterpret_cast<const char*>(binding.value), checkSize);
    uint8_t check[checkSize];
    sha1(data, check);
    std::memcpy(&data[checkAt], check, checkSize);
    return data;
}

// Enters the accounts as it goes and verifies the check last, so a false result can leave some of
// them in the table: the caller must clear it, as loadUsers does.
bool parseUserData(guserTable& table, const std::string& data, const gmachineBinding& binding)
{
    if (data.size() < smallestStore)
        return false;
    bool sawBuiltIn = false;
    size_t at = 0;
    // The subtraction cannot wrap: the test below accepts an entry only if its 29 bytes and the 20
    // of the check still follow the name's NUL.
    while (data.size() - at > checkSize) {
        size_t nul = textEnd(data, at);
        if (nul == std::string::npos || data.size() - nul - 1 < entryTail + checkSize)
            return false;
        size_t tail = nul + 1;
        // The level byte comes after the digest word (4) and the digest (20), hence offset 24; the
        // duration starts at 25.
        guser* user = recordForLevel(static_cast<int8_t>(data[tail + 24]), sawBuiltIn);
        if (!user)
            return false;
        user->name = gstr(data.data() + at, static_cast<int32_t>(nul - at));
        // A name that occurs twice refuses the whole store. The table did not take the record, so
        // it is deleted here.
        if (!table.enter(user)) {
            delete user;
            return false;
        }
        user->digestWord = getLittle(data, tail);
        std::memcpy(user->digest, data.data() + tail + 4, guser::digestSize);
        user->sessionDuration = getLittle(data, tail + 25);
        at = tail + entryTail;
    }
    if (!sawBuiltIn || data.size() - at != checkSize)
        return false;

    std::vector<uint64_t> candidates;
    std::string copy = data;
    uint8_t stored[checkSize], computed[checkSize], candidate[checkSize];
    std::memcpy(stored, data.data() + at, checkSize);
    std::memcpy(candidate, binding.value, checkSize);
    // Tries the binding as computed, then each alternate birth time, and refuses once they run
    // out. On a FAT folder with three alternates, that makes at most four hashes.
    for (size_t k = 0;; ++k) {
        if (k > 0) {
            if (k > binding.alternates.size())
                return false;
            withBirthTime(binding.value, binding.alternates[k - 1], candidate);
        }
        std::memcpy(&copy[at], candidate, checkSize);
        sha1(copy, computed);
        if (std::memcmp(computed, stored, checkSize) == 0)
            return true;
    }
}

// Older layout: a marker and NUL, then for each user the name, NUL, password in clear, NUL, level
// byte and four-byte duration. The 13 bytes asked for below fit one user with a one-character
// name: 1 + 1 + 5 + 1 + 1 + 4. As in parseUserData, a false result can leave entries behind.
bool parseLegacyUserData(guserTable& table, const std::string& data, const gmachineBinding& binding, uint32_t salt)
{
    size_t nul = textEnd(data, 0);
    if (nul == std::string::npos || data.size() - nul - 1 < 13)
        return false;
    // Bytes 0-3 of the binding, least significant first. The marker is formatted with this number,
    // so data whose marker carries another machine's number is refused.
    uint32_t serial = static_cast<uint32_t>(binding.value[0]) | static_cast<uint32_t>(binding.value[1]) << 8 |
                      static_cast<uint32_t>(binding.value[2]) << 16 | static_cast<uint32_t>(binding.value[3]) << 24;
    char marker[64];
    std::snprintf(marker, sizeof marker, legacyMarkerFormat, serial);
    if (data.compare(0, nul, marker) != 0)
        return false;
    bool sawBuiltIn = false;
    size_t at = nul + 1;
    while (at < data.size()) {
        size_t nameEnd = textEnd(data, at);
        if (nameEnd == std::string::npos || data.size() - nameEnd - 1 < 11)
            return false;
        size_t passwordAt = nameEnd + 1;
        size_t passwordEnd = textEnd(data, passwordAt);
        if (passwordEnd == std::string::npos || passwordEnd - passwordAt < legacyPasswordMinimum ||
            data.size() - passwordEnd - 1 < 5)
            return false;
        guser* user = recordForLevel(static_cast<int8_t>(data[passwordEnd + 1]), sawBuiltIn);
        if (!user)
            return false;
        user->name = gstr(data.data() + at, static_cast<int32_t>(nameEnd - at));
        if (!table.enter(user)) {
            delete user;
            return false;
        }
        // The constructor has just drawn this digest word. The salt passed in must be the one
        // userSalt returns, or hasPassword will not recognise the converted password.
        digestWithWords(salt, user->digestWord, data.data() + passwordAt, static_cast<int32_t>(passwordEnd - passwordAt),
                        user->digest);
        user->sessionDuration = getLittle(data, passwordEnd + 2);
        // Steps over the password's NUL, the level byte and the four bytes of duration: 1 + 1 + 4.
        at = passwordEnd + 6;
    }
    return sawBuiltIn;
}

// ---- load and save ----

guserStoreOutcome loadUsers()
{
    gmachineBinding binding;
    computeMachineBinding(binding);
    return loadUsers(binding);
}

guserStoreOutcome loadUsers(const gmachineBinding& binding)
{
    storeState& s = state();
    s.binding = binding;
    // Makes the next userSalt call read the setting again instead of using a salt cached before
    // this load.
    s.haveSalt = false;
    s.keepAside = false;
    guserTable& table = userTable();
    table.clearAll();
    keepUserFilesToOwner();

    std::string data;
    guserStoreOutcome outcome;
    int readError = readWholeFile(userStorePath(), data);
    if (readError == 0) {
        outcome = parseUserData(table, data, binding) ? guserStoreOutcome::loaded : guserStoreOutcome::refused;
    } else if (readError != ENOENT) {
        // Only a file that does not exist lets the older settings value count; one that exists but
        // cannot be read must not be replaced by older accounts.
        outcome = guserStoreOutcome::unreadable;
    } else {
        gstr legacy;
        if (!securityKey().queryBinary(gstr("Users"), legacy))
            outcome = guserStoreOutcome::missing;
        else if (parseLegacyUserData(table, std::string(legacy.data ? legacy.data : "", static_cast<size_t>(legacy.length)),
                                     binding, userSalt()))
            outcome = guserStoreOutcome::loadedLegacy;
        else
            outcome = guserStoreOutcome::refused;
        secureWipe(legacy.data, static_cast<size_t>(legacy.length));
    }
    secureWipe(data.data(), data.size());

    switch (outcome) {
    case guserStoreOutcome::loaded:
    case guserStoreOutcome::loadedLegacy: return outcome;
    case guserStoreOutcome::missing: journal("Aucun usager enregistré\u00a0: seul l'administrateur du système est connu."); break;
    case guserStoreOutcome::refused:
        journal("Les informations d'usagers ont été refusées\u00a0: seul l'administrateur du système est connu.");
        s.keepAside = true;
        warnRefused();
        break;
    case guserStoreOutcome::unreadable: {
        gstr text = french("Les informations d'usagers n'ont pas pu être lues (");
        text.append(gstr(systemErrorTextCp1252(readError).c_str()));
        text.append(french(")\u00a0: seul l'administrateur du système est connu."));
        plog::write(text, plogKind::ordinary, plogWindow::shown, plogReach::local);
        s.keepAside = true;
        warnRefused();
        break;
    }
    }
    // A refused parse may have entered accounts before it failed; they must go before the built-in
    // user is added, whose name could be among them.
    table.clearAll();
    addBuiltInUser(table);
    return outcome;
}

bool saveUsers()
{
    storeState& s = state();
    std::string data;
    {
        // Link sessions read the accounts under the sign-on lock: it is held for the copy alone,
        // never while the disk or the operator is waited for.
        gmutexLock hold(localSecurityLevels().signOnLock);
        data = encodeUsers(userTable(), s.binding);
    }
    std::string path = userStorePath();
    int error = 0;
    // The salt is written before the file, because the digests in the file can be checked only
    // with it. If this fails, the store on disk is left as it was.
    if (!securityKey().writeInt(gstr(userSaltValueName), static_cast<int32_t>(userSalt())))
        error = EIO;
    if (!error && s.keepAside) {
        // The refused file may be all that is left to show what happened to it.
        int moved = moveFile(path, path + ".damaged");
        // ENOENT is fine: when the refused data was the older settings value, there is no file to
        // move. After any other error the flag stays set, so the next save tries again and does
        // not overwrite the file.
        if (moved != 0 && moved != ENOENT)
            error = moved;
        else
            s.keepAside = false;
        keepUserFilesToOwner();
    }
    // Reached with no error only when the salt is stored and any refused file is out of the way,
    // since this replaces whatever stands at the path.
    if (!error)
        error = replaceWholeFile(path, data, 0600);
    if (error) {
        gstr text = french("Les informations d'usagers n'ont pas pu être enregistrées (");
        text.append(gstr(systemErrorTextCp1252(error).c_str()));
        text.append(french(")."));
        plog::write(text, plogKind::ordinary, plogWindow::shown, plogReach::local);
        showMessage(text.c_str(), messageStyle::ok | messageStyle::iconExclamation);
        return false;
    }
    // The older form held the passwords in clear: it goes once the file holds the accounts.
    securityKey().deleteValue(gstr("Users"));
    return true;
}
