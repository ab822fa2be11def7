/*
 * Exercises the user account store end to end: the byte layout of stored entries, the digest check
 * that ties a store to one machine's binding, file permissions, and the older settings value that
 * a first save replaces. Most cases run on a fixture that starts with the settings closed and
 * clears the global user table afterwards. A typical case loads first, even when nothing is
 * stored, then adds users, saves, clears the table and loads again. Refusals are checked from
 * three sides: the outcome returned, the table left with the built-in user alone, and the message
 * box or journal line produced. Test data is built by hand here rather than by the encoder, so a
 * change of format on both the write and read sides still shows.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "base/gdigest.h"
#include "base/gregistryKey.h"
#include "network/guser.h"
#include "platform/registry.h"
#include "platform/textcodec.h"
#include "support/environmentScope.h"
#include "support/scriptedAnswers.h"
#include "support/tempdir.h"
#include "support/testJournal.h"

namespace {

std::string hex(const uint8_t* bytes, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s.push_back(digits[bytes[i] >> 4]);
        s.push_back(digits[bytes[i] & 15]);
    }
    return s;
}

// Twenty consecutive bytes from the seed, so bindingOf(7) holds 7 to 26. Two different seeds
// differ in all twenty bytes, including the first four, from which the older value's marker is
// made.
gmachineBinding bindingOf(uint8_t seed)
{
    gmachineBinding b;
    for (int i = 0; i < 20; ++i)
        b.value[i] = static_cast<uint8_t>(seed + i);
    return b;
}

// Kept in UTF-8, while the boxes hold cp1252 text: warnings() converts each text before comparing
// it.
const char refusedWarningStart[] = "Les informations d'usagers ont été endommagées";

// Entries in the stored form, and the check made over them with a binding.
struct storeBytes {
    // The entries only. checked() returns a copy with the check added and leaves this as it is, so
    // entries can still be appended.
    std::string data;
    // Each entry is the name and its NUL, then 29 bytes: a word (4), a digest (20), the level (1)
    // and the duration (4). Word and digest are filler, since these stores are parsed but nobody
    // signs on with them. Returning the object lets entries be chained.
    storeBytes& entry(const std::string& name, uint8_t level, bool withNul = true)
    {
        data += name;
        if (withNul)
            data.push_back('\0');
        // The length is given here and for the duration because a literal holding zero bytes would
        // otherwise be cut at the first one. The duration below is 60 ea 00 00, least significant
        // byte first: 0xea60, or 60000.
        data += std::string("\x11\x22\x33\x44", 4);
        data += std::string(20, '\x5a');
        data.push_back(static_cast<char>(level));
        data += std::string("\x60\xea\0\0", 4);
        return *this;
    }
    // The digest is taken over the entries followed by the 20 binding bytes, then written over
    // those same 20 bytes. The binding therefore counts in the check but is not itself in the
    // result, whose length is that of the entries plus 20.
    std::string checked(const gmachineBinding& b) const
    {
        std::string all = data + std::string(reinterpret_cast<const char*>(b.value), 20);
        uint8_t check[20];
        gsha1Digest().digest(check, reinterpret_cast<const uint8_t*>(all.data()), static_cast<uint32_t>(all.size()));
        std::memcpy(&all[data.size()], check, 20);
        return all;
    }
};

class userStore : public ::testing::Test {
protected:
    void SetUp() override { registryClose(); }
    // The table is global, so users left in it would be seen by the next test.
    void TearDown() override
    {
        userTable().clearAll();
        registryClose();
    }

    // The user is entered in the global table, which clearAll() empties. Pointers returned here or
    // by find() must not be used past that call.
    guser* addUser(const char* name, int32_t level, int32_t duration, const char* password)
    {
        guser* u = new guser(false);
        u->name = gstr(name);
        u->level = level;
        u->sessionDuration = duration;
        u->setPassword(gstr(password));
        EXPECT_TRUE(userTable().enter(u));
        return u;
    }

    // Counts over all the questions asked since the test began, so a test that provokes several
    // refusals compares with an earlier count. rfind with position 0 matches only at the start of
    // the text.
    size_t warnings()
    {
        size_t n = 0;
        for (const auto& q : answers.questions())
            n += cp1252ToUtf8(q.text).rfind(refusedWarningStart, 0) == 0;
        return n;
    }

    // The state expected after a missing or refused store: one user, built in, at level 4, with
    // the default password. A single account taken from a refused file would make it false.
    bool onlyBuiltInUser()
    {
        std::vector<guser*> all = userTable().all();
        return all.size() == 1 && all[0]->builtIn == 1 && all[0]->level == 4 && all[0]->hasPassword(builtInDefaultPassword());
    }

    bool journaled(const char* text)
    {
        for (const std::string& line : journal.lines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    isolatedEnvironment env;
    testJournal journal;
    scriptedAnswers answers;
};

TEST(userDigest, WordsGoFirstMostSignificantByteFirst)
{
    uint8_t out[20];
    // A literal digest pins the order of the input bytes. An expected value computed by the same
    // function would follow any change to it and hide that stored digests no longer match.
    digestWithWords(0x01020304, 0x0A0B0C0D, "abcde", 5, out);
    EXPECT_EQ(hex(out, 20), "9840dd8b2178d92bf33cb831b82c77fb7bffbe09");
}

TEST_F(userStore, SavedAccountsLoadBackTheSame)
{
    gmachineBinding binding = bindingOf(7);
    // The load comes before the save here and in the other tests that save: saveUsers() takes no
    // binding, yet what it writes must pass the check with the binding given to loadUsers().
    EXPECT_EQ(loadUsers(binding), guserStoreOutcome::missing);
    EXPECT_TRUE(journaled("Aucun usager enregistré")) << "a missing store is journaled";
    ASSERT_TRUE(onlyBuiltInUser());
    addUser("Marie", 2, 60000, "secret1");
    // Differs from the previous name only by case, and both must be accepted: names are case
    // sensitive.
    addUser("marie", 3, 0, "secret2");
    // Copies, not pointers, because the table is cleared before the comparison.
    std::vector<guser> before;
    for (guser* u : userTable().all())
        before.push_back(*u);
    ASSERT_TRUE(saveUsers());

    struct stat st {};
    ASSERT_EQ(stat(userStorePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    userTable().clearAll();
    // Closing the settings as well makes the second load read them afresh, as a new start of the
    // program would.
    registryClose();
    ASSERT_EQ(loadUsers(binding), guserStoreOutcome::loaded);
    std::vector<guser*> after = userTable().all();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(before[i].name.c_str());
        EXPECT_STREQ(after[i]->name.c_str(), before[i].name.c_str());
        EXPECT_EQ(after[i]->level, before[i].level);
        EXPECT_EQ(after[i]->digestWord, before[i].digestWord);
        EXPECT_EQ(hex(after[i]->digest, 20), hex(before[i].digest, 20));
        EXPECT_EQ(after[i]->sessionDuration, before[i].sessionDuration);
        EXPECT_EQ(after[i]->builtIn, before[i].builtIn);
    }
    EXPECT_TRUE(userTable().find(gstr("Marie"))->hasPassword(gstr("secret1")));
    EXPECT_EQ(userTable().find(gstr(builtInUserName))->level, 4);
    EXPECT_EQ(warnings(), 0u);
}

// A digest read from the store signs on as its user over the link: the store, and the settings
// that hold the salt (and older passwords in clear), are their owner's alone even when they
// were left open to others.
TEST_F(userStore, FilesHoldingUsersAreNarrowedToTheirOwnerAndJournaledOnce)
{
    ASSERT_EQ(loadUsers(bindingOf(3)), guserStoreOutcome::missing);
    addUser("Marie", 2, 0, "secret1");
    ASSERT_TRUE(saveUsers());
    registryClose();
    const std::vector<std::string> files = {userStorePath(), registryHiveFile(registryHive::machine)};
    // Opened to others once, before the loop. The first load narrows both files; the second finds
    // them already at 0600 and must add no line, so the count stays at two.
    for (const std::string& file : files)
        ASSERT_EQ(chmod(file.c_str(), 0644), 0) << file;
    auto narrowedLines = [&] {
        size_t n = 0;
        for (const std::string& line : journal.lines())
            n += line.find("qui garde les informations d'usagers, était lisible par d'autres usagers") != std::string::npos;
        return n;
    };
    for (int load = 0; load < 2; ++load) {
        userTable().clearAll();
        EXPECT_EQ(loadUsers(bindingOf(3)), guserStoreOutcome::loaded);
        for (const std::string& file : files) {
            struct stat st {};
            ASSERT_EQ(stat(file.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
        }
        EXPECT_EQ(narrowedLines(), files.size()) << "once for each file";
    }
}

// A file that cannot be kept to its owner is named, and the system's reason given, in the
// console's own French, whatever the machine's language, with neither encoded twice.
TEST_F(userStore, AFileThatCannotBeKeptToItsOwnerIsJournaledWithItsReasonInFrench)
{
    const std::string config = env.dir().file("réglages");
    environmentScope folder("MORVIK_CONFIG_DIR", config);
    registryClose();
    // A folder at the store's path makes both steps fail: narrowing it, which gives the journal
    // line, and reading it, which gives the unreadable outcome.
    std::filesystem::create_directories(userStorePath()); // no file: it cannot be narrowed
    const std::string expected = "Le fichier " + config +
                                 "/users.dat, qui garde les informations d'usagers, n'a pas pu être "
                                 "réservé à son propriétaire (opération non permise).";
    // The system's own texts are English in the first, French in UTF-8 in the second.
    const std::string previous = std::setlocale(LC_MESSAGES, nullptr);
    for (const char* language : {"C", "fr_FR.UTF-8"}) {
        if (!std::setlocale(LC_MESSAGES, language))
            continue; // not installed here
        SCOPED_TRACE(language);
        // Only lines added after this point are searched, otherwise the first language's line
        // would satisfy the second pass.
        const size_t before = journal.lines().size();
        userTable().clearAll();
        answers.answer(messageAnswer::ok); // nor read: the accounts are refused
        EXPECT_EQ(loadUsers(bindingOf(3)), guserStoreOutcome::unreadable);
        const std::vector<std::string> lines = journal.lines();
        bool found = false;
        for (size_t i = before; i < lines.size(); ++i)
            found = found || lines[i].find(expected) != std::string::npos;
        EXPECT_TRUE(found) << testing::PrintToString(lines);
    }
    std::setlocale(LC_MESSAGES, previous.c_str());
    registryClose();
}

TEST_F(userStore, AnEntryIsNameWordDigestLevelDuration)
{
    // Built in through the constructor, with no level set: the level byte 5 checked below comes
    // from that flag, not from an assigned level.
    guser* admin = new guser(true);
    admin->name = gstr("A");
    admin->digestWord = 0x0A0B0C0D;
    admin->sessionDuration = 60000;
    for (int i = 0; i < 20; ++i)
        admin->digest[i] = static_cast<uint8_t>(0xc0 + i);
    userTable().enter(admin);
    gmachineBinding binding = bindingOf(1);
    std::string data = encodeUsers(userTable(), binding);
    // Name and NUL take bytes 0 and 1, the word 2 to 5, the digest 6 to 25, the level 26, the
    // duration 27 to 30, and the check the last 20, for 51 in all.
    ASSERT_EQ(data.size(), 2u + 29u + 20u);
    EXPECT_EQ(data.substr(0, 2), std::string("A\0", 2));
    EXPECT_EQ(data.substr(2, 4), "\x0d\x0c\x0b\x0a");
    EXPECT_EQ(hex(reinterpret_cast<const uint8_t*>(data.data()) + 6, 20), hex(admin->digest, 20));
    EXPECT_EQ(data[26], '\x05') << "the built-in user is stored as 5";
    EXPECT_EQ(data.substr(27, 4), std::string("\x60\xea\0\0", 4));

    // The check is recomputed from the first 31 bytes with the test's own code, so the encoder is
    // not compared with itself.
    storeBytes expected;
    expected.data = data.substr(0, 31);
    EXPECT_EQ(data, expected.checked(binding));
}

TEST_F(userStore, AStoreFromAnotherMachineLeavesTheBuiltInUserAlone)
{
    ASSERT_EQ(loadUsers(bindingOf(7)), guserStoreOutcome::missing);
    addUser("Marie", 2, 0, "secret1");
    ASSERT_TRUE(saveUsers());
    std::string saved = tempDir::read(userStorePath());

    // Answers are queued before the call that asks, since the box is shown during the load.
    answers.answer(messageAnswer::ok);
    EXPECT_EQ(loadUsers(bindingOf(8)), guserStoreOutcome::refused);
    EXPECT_TRUE(onlyBuiltInUser());
    EXPECT_EQ(warnings(), 1u);
    EXPECT_TRUE(journaled("Les informations d'usagers ont été refusées")) << "the reset is journaled";
    EXPECT_EQ(tempDir::read(userStorePath()), saved) << "the refused file stays until a save";

    // The save replaces the refused store but first keeps its bytes under another name, so
    // accounts refused by mistake are not lost.
    ASSERT_TRUE(saveUsers());
    EXPECT_EQ(tempDir::read(userStorePath() + ".damaged"), saved);
}

TEST_F(userStore, FatFileSystemsAcceptAnHourEitherWay)
{
    // Times count in units of 100 ns, so an hour is 3600 × 10,000,000 = 36,000,000,000.
    const uint64_t birth = 133000000000000000ull, hour = 36000000000ull;
    gmachineBinding local = bindingOf(3);
    local.alternates = {birth, birth + hour, birth - hour};
    for (uint64_t writtenWith : {birth, birth + hour, birth - hour, birth + 2 * hour}) {
        gmachineBinding writer = local;
        // The time is laid into the binding as two 32-bit halves, the high one in bytes 4 to 7 and
        // the low one in bytes 8 to 11, each least significant byte first.
        for (int i = 0; i < 4; ++i) {
            writer.value[4 + i] = static_cast<uint8_t>(writtenWith >> (32 + 8 * i));
            writer.value[8 + i] = static_cast<uint8_t>(writtenWith >> (8 * i));
        }
        std::string data = storeBytes().entry("Admin", 5).checked(writer);
        guserTable fat, other;
        // True for the three times listed as alternates, false for the one two hours away.
        EXPECT_EQ(parseUserData(fat, data, local), writtenWith != birth + 2 * hour) << (writtenWith - birth);
        gmachineBinding noAlternates = local;
        noAlternates.alternates.clear();
        // Refused even for the unshifted time: bytes 4 to 11 of the local value are 7 to 14, none
        // of the times, so acceptance above came from the alternates alone.
        EXPECT_FALSE(parseUserData(other, data, noAlternates));
    }
    guserTable exact;
    EXPECT_TRUE(parseUserData(exact, storeBytes().entry("Admin", 5).checked(local), local));
}

TEST_F(userStore, DamagedStoresAreRefused)
{
    gmachineBinding b = bindingOf(5);
    // The sound store the rows vary. It is parsed first, so that a row's refusal is due to its own
    // damage and not to the way stores are built here.
    std::string good = storeBytes().entry("Admin", 5).entry("Marie", 2).checked(b);
    std::string badCheck = good;
    badCheck.back() ^= 1;
    // Except for the last three rows, the stores carry a valid check, so they must be refused for
    // what their entries hold. The empty name gives 1 + 29 + 20 = 50 bytes. Without its NUL, the
    // second name runs on to the first zero byte, inside the duration, and too little is left for
    // an entry.
    struct row {
        const char* what;
        std::string data;
    } rows[] = {
        {"50 bytes: one entry with an empty name", storeBytes().entry("", 5).checked(b)},
        {"level byte 0", storeBytes().entry("Admin", 5).entry("Marie", 0).checked(b)},
        {"level byte 6", storeBytes().entry("Admin", 5).entry("Marie", 6).checked(b)},
        {"level byte negative", storeBytes().entry("Admin", 5).entry("Marie", 0xfc).checked(b)},
        {"two built-in users", storeBytes().entry("Admin", 5).entry("Autre", 5).checked(b)},
        {"no built-in user", storeBytes().entry("Marie", 2).entry("Paul", 4).checked(b)},
        {"a repeated name", storeBytes().entry("Admin", 5).entry("Marie", 2).entry("Marie", 3).checked(b)},
        {"a name without its NUL", storeBytes().entry("Admin", 5).entry("Marie", 2, false).checked(b)},
        {"a failed check", badCheck},
        {"bytes after the check", good + "x"},
        {"empty", ""},
    };
    guserTable accepted;
    ASSERT_TRUE(parseUserData(accepted, good, b));
    EXPECT_EQ(accepted.countEntries(), 2);
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        guserTable table;
        EXPECT_FALSE(parseUserData(table, r.data, b));

        // Each row is tried twice, by the parser alone and then through a load from disk, which
        // must also fall back to the built-in user and warn exactly once more.
        registryClose();
        ASSERT_EQ(env.dir().write("config/users.dat", r.data), userStorePath());
        answers.answer(messageAnswer::ok);
        size_t before = warnings();
        EXPECT_EQ(loadUsers(b), guserStoreOutcome::refused);
        EXPECT_TRUE(onlyBuiltInUser()) << "nothing is taken from a refused file";
        EXPECT_EQ(warnings(), before + 1);
    }
}

TEST_F(userStore, AStoreThatCannotBeReadIsReportedAndKept)
{
    // The parent folder may already exist, which is as good as creating it.
    ASSERT_EQ(mkdir(env.dir().file("config").c_str(), 0700) == 0 || errno == EEXIST, true);
    ASSERT_EQ(mkdir(userStorePath().c_str(), 0700), 0); // a folder in the file's place
    answers.answer(messageAnswer::ok);
    EXPECT_EQ(loadUsers(bindingOf(2)), guserStoreOutcome::unreadable);
    EXPECT_TRUE(onlyBuiltInUser());
    EXPECT_EQ(warnings(), 1u);
    struct stat st {};
    EXPECT_EQ(stat(userStorePath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_TRUE(journaled("n'ont pas pu être lues (c'est un dossier)"));
}

TEST_F(userStore, AFailedSaveIsShownAndKeepsTheAccounts)
{
    ASSERT_EQ(loadUsers(bindingOf(2)), guserStoreOutcome::missing);
    addUser("Marie", 2, 0, "secret1");
    // A folder where the save writes its new file makes it fail before the store is touched. The
    // accounts in memory, the built-in user and Marie, must survive.
    ASSERT_EQ(mkdir((userStorePath() + ".new").c_str(), 0700), 0);
    answers.answer(messageAnswer::ok);
    EXPECT_FALSE(saveUsers());
    std::vector<scriptedAnswers::question> asked = answers.questions();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(cp1252ToUtf8(asked[0].text).find("n'ont pas pu être enregistrées"), std::string::npos);
    EXPECT_EQ(userTable().countEntries(), 2);
}

// The older settings value: a marker made from the machine's first word, then name, password
// in clear, level and duration.
std::string legacyData(const gmachineBinding& b, std::initializer_list<std::pair<const char*, const char*>> entries)
{
    // The first four binding bytes, least significant first: bindingOf(9) gives 0x0C0B0A09,
    // printed as C0B0A09 since %X writes no leading zero.
    uint32_t serial = b.value[0] | b.value[1] << 8 | b.value[2] << 16 | static_cast<uint32_t>(b.value[3]) << 24;
    char marker[64];
    std::snprintf(marker, sizeof marker, "Qm41&7730-912##58%X9C205-4416&7@@19", serial);
    std::string data(marker);
    data.push_back('\0');
    bool first = true;
    for (auto [name, password] : entries) {
        data += name;
        data.push_back('\0');
        data += password;
        data.push_back('\0');
        // The first entry is the built-in user, stored as level 5, and those after it are level 2.
        // The duration that follows is 0x2710, or 10000.
        data.push_back(first ? '\x05' : '\x02');
        data += std::string("\x10\x27\0\0", 4);
        first = false;
    }
    return data;
}

// The level byte after a password, changed.
std::string withLevel(std::string data, const char* password, char level)
{
    // Skips the password and its NUL to reach the level. It relies on the first match being the
    // password itself, so the text must not also appear in the marker or a name.
    data[data.find(password) + std::strlen(password) + 1] = level;
    return data;
}

TEST_F(userStore, TheLegacyValueLoadsWithNewWordsAndGoesAtTheFirstSave)
{
    gmachineBinding b = bindingOf(9);
    gregistryKey security(gstr("Security"));
    std::string data = legacyData(b, {{"Chef", "motdepasse"}, {"Marie", "abcde"}});
    ASSERT_TRUE(security.writeBinary(gstr("Users"), data.data(), static_cast<int32_t>(data.size())));

    ASSERT_EQ(loadUsers(b), guserStoreOutcome::loadedLegacy);
    guser* chef = userTable().find(gstr("Chef"));
    guser* marie = userTable().find(gstr("Marie"));
    ASSERT_TRUE(chef && marie);
    EXPECT_EQ(chef->builtIn, 1);
    EXPECT_EQ(chef->level, 4);
    EXPECT_EQ(marie->level, 2);
    EXPECT_EQ(marie->sessionDuration, 10000);
    EXPECT_TRUE(marie->hasPassword(gstr("abcde")));
    uint8_t expected[20];
    // Recomputes the digest from the salt, the word drawn at load and the password, which shows
    // that the account in clear was turned into the stored form.
    digestWithWords(userSalt(), marie->digestWord, "abcde", 5, expected);
    EXPECT_EQ(hex(marie->digest, 20), hex(expected, 20));
    uint32_t firstWord = marie->digestWord;

    userTable().clearAll();
    ASSERT_EQ(loadUsers(b), guserStoreOutcome::loadedLegacy);
    EXPECT_NE(userTable().find(gstr("Marie"))->digestWord, firstWord) << "each load draws new words";

    // The first save moves the accounts to the file and removes the settings value, which is why
    // the next load reports loaded and no longer loadedLegacy.
    ASSERT_TRUE(saveUsers());
    EXPECT_EQ(security.binarySize(gstr("Users")), -1) << "the passwords in clear are gone";
    userTable().clearAll();
    ASSERT_EQ(loadUsers(b), guserStoreOutcome::loaded);
    EXPECT_TRUE(userTable().find(gstr("Marie"))->hasPassword(gstr("abcde")));
}

TEST_F(userStore, LegacyValuesThatAreRefused)
{
    gmachineBinding b = bindingOf(9);
    // The four-character password is one short of the "abcde" accepted in the test above. The cut
    // one loses its last two bytes: marker and NUL 41, name 5, password 11, level 1 and duration 4
    // make 62, and 60 are kept.
    struct row {
        const char* what;
        std::string data;
    } rows[] = {
        {"a password of four characters", legacyData(b, {{"Chef", "motdepasse"}, {"Marie", "abcd"}})},
        {"another machine's marker", legacyData(bindingOf(10), {{"Chef", "motdepasse"}})},
        {"nothing after the marker", legacyData(b, {})},
        {"no built-in user", withLevel(legacyData(b, {{"Chef", "motdepasse"}}), "motdepasse", 3)},
        {"cut short", legacyData(b, {{"Chef", "motdepasse"}}).substr(0, 60)},
    };
    gregistryKey security(gstr("Security"));
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        guserTable table;
        EXPECT_FALSE(parseLegacyUserData(table, r.data, b, 1234));
        // No store file exists in this test, so the load turns to the settings value, rewritten
        // for each row.
        ASSERT_TRUE(security.writeBinary(gstr("Users"), r.data.data(), static_cast<int32_t>(r.data.size())));
        answers.answer(messageAnswer::ok);
        EXPECT_EQ(loadUsers(b), guserStoreOutcome::refused);
        EXPECT_TRUE(onlyBuiltInUser());
    }
}

}
