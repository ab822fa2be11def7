#pragma once
// User accounts and the store that keeps them between runs.
//
// The store is one file of the configuration folder (users.dat, mode 0600), replaced whole
// through a temporary file and a rename. It holds no password, only salted digests, and ends
// with a SHA-1 check made over the data and this machine's binding value, so that a file
// copied from another machine, or edited, is refused. A refused or unreadable store leaves
// the console with its built-in user alone, at its default password; the file stays in place
// and is set aside (users.dat.damaged) by the next save.
//
// Levels are 1 to 4 (guserLevelNumber); the built-in user is always at 4 and is stored with
// the level byte 5. Callers guard the table with the sign-on lock.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/gobject.h"
#include "base/gstr.h"
#include "base/jhash.h"

class guser : public gnamedObject {
public:
    static constexpr int32_t digestSize = 20;

    // A new account: a fresh digest word, level 4 for the built-in user and 1 for others.
    explicit guser(bool builtIn);
    // The users dialog edits copies.
    guser(const guser& other);
    guser& operator=(const guser&) = delete;

    // The second word of the password digest, drawn when the account is made.
    uint32_t digestWord;
    int32_t level;
    uint8_t digest[digestSize] = {};
    // Milliseconds after which a sign-on ends by itself; 0 never. Unsigned, as stored: at most
    // 1193 h 02 min 47 s.
    uint32_t sessionDuration = 0;
    int32_t builtIn;

    // The digest becomes that of the password under the machine's salt.
    void setPassword(const gstr& password);
    bool hasPassword(const gstr& password) const;
};

// The one table of accounts, keyed by name (case counts).
class guserTable : public jhashNameTable {
public:
    guserTable() : jhashNameTable(25) {}
    ~guserTable() override;
    guserTable(const guserTable&) = delete;
    guserTable& operator=(const guserTable&) = delete;

    guser* find(const gstr& name) const;
    // False (and the record left to the caller) when the name is taken.
    bool enter(guser* user);
    // Every record, in the table's order.
    std::vector<guser*> all() const;
    void clearAll();
};

guserTable& userTable();

// The machine's salt, under the "Security" settings; drawn anew (and kept at the next save)
// when missing.
uint32_t userSalt();
// Where the salt is kept (a value of the machine hive), for what must never take it away: an
// import of settings without it would make every password wrong.
gstr userSaltKeyPath();
extern const char userSaltValueName[];

// SHA-1 over word1 and word2 (each four bytes, most significant first) and the bytes.
void digestWithWords(uint32_t word1, uint32_t word2, const char* bytes, int32_t count, uint8_t* out);
// 32 random bits from the system.
uint32_t randomWord();

// The fewest characters a password may have.
constexpr int32_t shortestUserPassword = 5;

// The name of the built-in user and its password until it is changed.
extern const char builtInUserName[];
const gstr& builtInDefaultPassword();

// What ties a store to this machine: 20 bytes, and the other birth times that a FAT file
// system may report for the same folder (the value's bytes 4-11 replaced).
struct gmachineBinding {
    uint8_t value[20] = {};
    std::vector<uint64_t> alternates;
};
// From /etc/machine-id, the configuration folder's birth time and fixed key material. False
// when a part could not be read (the binding then holds what could).
bool computeMachineBinding(gmachineBinding& out);

// How a load went.
enum class guserStoreOutcome {
    loaded,       // the file, checked
    loadedLegacy, // the older "Users" settings value
    missing,      // nothing stored: the built-in user alone
    refused,      // data that failed the check: the built-in user alone
    unreadable,   // a file that could not be read: the built-in user alone, the file kept
};

// The store's file, and its forms in memory (for tests and the fuzzer).
std::string userStorePath();
// At start-up: the users.dat.new that a console killed while it saved the accounts left.
void removeUnfinishedUserStore();
std::string encodeUsers(const guserTable& table, const gmachineBinding& binding);
bool parseUserData(guserTable& table, const std::string& data, const gmachineBinding& binding);
bool parseLegacyUserData(guserTable& table, const std::string& data, const gmachineBinding& binding, uint32_t salt);

// At start-up, before the security levels. A refused or unreadable store is shown to the
// operator and journaled, a missing one journaled; the table then holds the built-in user.
guserStoreOutcome loadUsers();
guserStoreOutcome loadUsers(const gmachineBinding& binding);
// The salt and every account. On success the legacy value is deleted; a failure is shown to
// the operator (the accounts stay in memory). Uses the binding of the last load. Takes the
// sign-on lock to copy the accounts: the caller holds it not, since the box waits for a person.
bool saveUsers();
