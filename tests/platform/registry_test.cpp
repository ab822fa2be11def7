/*
 * Exercises the settings store through its public calls: keys and values under two hives, kept in
 * one SQLite database with a write-ahead log and a lock file in a configuration folder, and the
 * text form used by export and import. The fixture closes the store around each test, and tests
 * close it midway to make the next read come from disk. Other consoles are played by forked
 * children that answer by exit status or pipe. A step hook stops, kills or counts at chosen points
 * of a write or an export, and a replaceable reporter collects damage found in the database.
 */
#include <gtest/gtest.h>

#include "platform/registry.h"
#include "platform/registryfile.h"
#include "support/tempdir.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
const registryHive machine = registryHive::machine;
const registryHive user = registryHive::user;
const char settingsKey[] = "SOFTWARE\\MORVIK Communications Inc.\\M.O.R.V.I.K.\\Settings";

// Collects damage reports instead of printing them.
class damageLog {
public:
    damageLog()
    {
        // The reporter holds a raw pointer to this object, so the destructor puts the earlier one
        // back before reports is destroyed. Nested logs therefore have to end in reverse order, as
        // scopes make them do.
        old = setRegistryDamageReporter([this](const registryDamage& d) { reports.push_back(d); });
    }
    ~damageLog() { setRegistryDamageReporter(old); }
    std::vector<registryDamage> reports;

private:
    registryDamageReporter old;
};

// Runs body in a child process; its answer is the child's exit status (-1: killed).
int inChild(const std::function<int()>& body)
{
    // The child leaves by _exit, so it runs no exit handlers, does not flush output buffers copied
    // from the parent and never goes on to the remaining tests. The exit status carries eight
    // bits, so a body should answer with small numbers.
    pid_t child = fork();
    if (child == 0)
        _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// 1 unless the change was stored. On a loaded machine a writer may wait longer than the
// store's bound for the others: it answers EBUSY and, like a console, tries again.
int stored(const std::function<int()>& change)
{
    // One try and up to twenty more, made only after EBUSY. Another error ends the loop at once
    // and counts as 1, so callers can add the answers up.
    int rc = change();
    for (int again = 0; rc == EBUSY && again < 20; ++again)
        rc = change();
    return rc == 0 ? 0 : 1;
}

class registryStore : public ::testing::Test {
protected:
    // A connection left open would belong to the folder of an earlier test.
    void SetUp() override { registryClose(); }
    void TearDown() override { registryClose(); }

    std::string config() const { return env.dir().file("config"); }
    std::string database() const { return config() + "/settings.db"; }
    // The length of the log's file.
    off_t logLength() const
    {
        // SQLite keeps the write-ahead log beside the database under this name. A log that does
        // not exist counts as 0 bytes.
        struct stat st {};
        return stat((database() + "-wal").c_str(), &st) == 0 ? st.st_size : 0;
    }

    static std::string text(registryHive hive, const std::string& path, const std::string& name)
    {
        // The answer is "<missing>" both when the value cannot be read and when its bytes are not
        // a proper text, so the tests can use it for either.
        registryValue v;
        std::string s;
        if (registryQueryValue(hive, path, name, v) != 0 || !v.asString(s))
            return "<missing>";
        return s;
    }
    static int64_t number(registryHive hive, const std::string& path, const std::string& name)
    {
        // The answer is 64 bits wide so that -1 stays apart from a stored 0xFFFFFFFF, which comes
        // back as 4294967295. A value that is no dword also gives -1.
        registryValue v;
        uint32_t n = 0;
        if (registryQueryValue(hive, path, name, v) != 0 || !v.asDword(n))
            return -1;
        return n;
    }
    static std::vector<std::string> valueNames(registryHive hive, const std::string& path)
    {
        // The read's answer is not looked at; a test that must tell a missing key from an empty
        // one calls registryReadKey itself.
        registryKeyContents key;
        registryReadKey(hive, path, key);
        std::vector<std::string> names;
        for (const auto& v : key.values)
            names.push_back(v.name);
        return names;
    }
    static std::string exported()
    {
        std::string text;
        EXPECT_EQ(0, registryExportText(text));
        return text;
    }
    // A database of a few keys, closed so that everything is in the database file itself.
    void storeSomething()
    {
        // Keys K\R0 to K\R39 with 200 letters each give the file a middle that can be overwritten
        // or cut.
        for (int i = 0; i < 40; ++i)
            ASSERT_EQ(
                0, registrySetValue(machine, "K\\R" + std::to_string(i), registryValue::string("Name", std::string(200, 'x'))));
        // When its last connection closes, SQLite moves the log into the database and deletes the
        // log. A test that then damages the database file knows that no log can bring the contents
        // back.
        registryClose();
        ASSERT_FALSE(std::filesystem::exists(database() + "-wal")) << "the last connection checkpoints";
    }

    isolatedEnvironment env;
};
}

TEST_F(registryStore, ValuesSurviveReopeningInTheirTypes)
{
    // Puts into one text what an export must escape or convert: a quote, a backslash, control
    // characters, a zero byte in the middle and bytes above 0x7F. The zero byte must not end the
    // text early.
    std::string awkward = std::string("quote \" backslash \\ tab\t newline\n nul", 36) + '\0' + "end \xE9t\xE9 \x81\x80";
    std::string bytes;
    // Steps of 7 wrap at 256, so i = 37 gives 259, stored as 3. The 200 bytes are all different,
    // beginning with a zero byte.
    for (int i = 0; i < 200; ++i)
        bytes += static_cast<char>(i * 7);
    registryValue multi;
    multi.name = "Multi";
    multi.type = 7;
    // The length is given because the zero bytes are part of the data: a, zero, b, zero, zero. The
    // type 7 is set as a plain number and has to come back unchanged.
    multi.data = std::string("a\0b\0\0", 5);
    registryValue shortDword;
    shortDword.name = "Short";
    shortDword.type = registryDword;
    // A dword holds four bytes. This one is stored as it is and read back byte for byte, but is
    // refused as a number further down.
    shortDword.data = "\x01\x02";

    ASSERT_EQ(0, registrySetValue(machine, settingsKey, registryValue::dword("LogFileSize", 2048)));
    ASSERT_EQ(0, registrySetValue(machine, settingsKey, registryValue::string("Awkward \"name\" \\", awkward)));
    ASSERT_EQ(0, registrySetValue(machine, settingsKey, registryValue::binary("Salt", bytes)));
    ASSERT_EQ(0, registrySetValue(machine, settingsKey, multi));
    ASSERT_EQ(0, registrySetValue(machine, settingsKey, shortDword));
    ASSERT_EQ(0, registrySetValue(machine, settingsKey, registryValue::string("", "unnamed")));
    ASSERT_EQ(0, registrySetValue(machine, settingsKey, registryValue::binary("Empty", "")));
    ASSERT_EQ(0, registrySetValue(user, "Software\\Remote Stations\\Nord", registryValue::dword("ConnectNow", 1)));
    registryClose();

    std::string file = exported();
    EXPECT_NE(std::string::npos,
              file.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\MORVIK Communications Inc.\\M.O.R.V.I.K.\\Settings]\n"));
    // 2048 is 0x800, written as eight hexadecimal digits. In the next check @ stands for the value
    // whose name is empty.
    EXPECT_NE(std::string::npos, file.find("\"LogFileSize\"=dword:00000800\n"));
    EXPECT_NE(std::string::npos, file.find("@=\"unnamed\"\n"));
    EXPECT_NE(std::string::npos, file.find("\u00e9t\u00e9")) << "non-ASCII text is UTF-8 in the export";
    EXPECT_NE(std::string::npos, file.find("[HKEY_CURRENT_USER\\Software\\Remote Stations\\Nord]"));

    registryKeyContents key;
    ASSERT_EQ(0, registryReadKey(machine, settingsKey, key));
    // Seven values were set under this key, the unnamed and the empty one among them.
    ASSERT_EQ(7u, key.values.size());
    EXPECT_EQ(2048, number(machine, settingsKey, "LogFileSize"));
    EXPECT_EQ(awkward, text(machine, settingsKey, "Awkward \"name\" \\"));
    EXPECT_EQ(bytes, key.find("Salt")->data);
    EXPECT_EQ(registryBinary, key.find("Salt")->type);
    EXPECT_EQ(multi.data, key.find("Multi")->data);
    EXPECT_EQ(7u, key.find("Multi")->type);
    EXPECT_EQ(shortDword.data, key.find("Short")->data);
    EXPECT_EQ(-1, number(machine, settingsKey, "Short")) << "a dword of two bytes is not a number";
    EXPECT_EQ("unnamed", text(machine, settingsKey, ""));
    EXPECT_EQ("", key.find("Empty")->data);
    // The key and the value are asked for in other letter case than they were stored in.
    EXPECT_EQ(1, number(user, "SOFTWARE\\REMOTE STATIONS\\nord", "connectnow"));
}

TEST_F(registryStore, NamesIgnoreAsciiCaseOnly)
{
    ASSERT_EQ(0, registrySetValue(machine, "Settings", registryValue::dword("Value", 1)));
    ASSERT_EQ(0, registrySetValue(machine, "SETTINGS", registryValue::dword("VALUE", 2)));
    // 0xC9 and 0xE9 are É and é in Latin-1. As only A to Z are folded, the two names make two
    // values, while Value and VALUE above are one, which ends as 2.
    ASSERT_EQ(0, registrySetValue(machine, "settings", registryValue::dword("\xC9t\xE9", 3)));
    ASSERT_EQ(0, registrySetValue(machine, "settings", registryValue::dword("\xE9t\xE9", 4)));

    registryKeyContents root;
    ASSERT_EQ(0, registryReadKey(machine, "", root));
    EXPECT_EQ(std::vector<std::string>{"Settings"}, root.subkeys) << "the key keeps its first spelling";
    EXPECT_EQ((std::vector<std::string>{"VALUE", "\xC9t\xE9", "\xE9t\xE9"}), valueNames(machine, "Settings"))
        << "a value takes the spelling of its last writer; letters beyond ASCII are not folded";
    EXPECT_EQ(2, number(machine, "Settings", "value"));
    // The first list may come from the cache; after this the names have to come from the file.
    registryClose();
    EXPECT_EQ((std::vector<std::string>{"VALUE", "\xC9t\xE9", "\xE9t\xE9"}), valueNames(machine, "SETTINGS"));
}

TEST_F(registryStore, EnumerationFollowsCreationOrder)
{
    for (const char* name : {"Zeta", "alpha", "Mid", "beta"}) {
        ASSERT_EQ(0, registrySetValue(machine, "Order", registryValue::dword(name, 0)));
        ASSERT_EQ(0, registryCreateKey(machine, std::string("Order\\") + name));
    }
    // Setting a value that exists keeps its place, whereas Mid, deleted and set again below, moves
    // to the end.
    ASSERT_EQ(0, registrySetValue(machine, "Order", registryValue::dword("alpha", 5)));
    ASSERT_EQ(0, registryDeleteValue(machine, "Order", "Mid"));
    ASSERT_EQ(0, registrySetValue(machine, "Order", registryValue::dword("Mid", 1)));
    ASSERT_EQ(0, registryDeleteKey(machine, "Order\\alpha"));
    // Making deep also makes its parent alpha again, as a new key at the end of the list.
    ASSERT_EQ(0, registryCreateKey(machine, "Order\\alpha\\deep"));
    // An edit that reorders the values stores the new order.
    ASSERT_EQ(0, registryEditKey(machine, "Order", false, [](registryKeyContents& key) {
                  std::swap(key.values[0], key.values[1]);
                  return true;
              }));
    // The values start as Zeta, alpha, Mid, beta; Mid goes and returns last, giving Zeta, alpha,
    // beta, Mid; the edit then swaps the first two. Of the keys, alpha goes and returns last.
    std::vector<std::string> values{"alpha", "Zeta", "beta", "Mid"};
    std::vector<std::string> keys{"Zeta", "Mid", "beta", "alpha"};
    // The first pass reads the store as it is, the second after a close, so the order must be in
    // the database and not just in memory.
    for (int reopened = 0; reopened < 2; ++reopened) {
        registryKeyContents key;
        ASSERT_EQ(0, registryReadKey(machine, "Order", key));
        EXPECT_EQ(values, valueNames(machine, "Order"));
        EXPECT_EQ(keys, key.subkeys);
        EXPECT_TRUE(registryKeyExists(machine, "order\\ALPHA\\Deep"));
        EXPECT_FALSE(registryKeyExists(machine, "order\\ALPHA\\Deep\\deeper"));
        registryClose();
    }
}

TEST_F(registryStore, MissingThingsAndBadNames)
{
    registryValue v;
    EXPECT_EQ(ENOENT, registryQueryValue(machine, "Nothing", "x", v));
    EXPECT_EQ(ENOENT, registryDeleteValue(machine, "Nothing", "x"));
    EXPECT_EQ(ENOENT, registryDeleteKey(machine, "Nothing"));
    EXPECT_FALSE(std::filesystem::exists(database())) << "reading or deleting what is not there writes nothing";

    ASSERT_EQ(0, registryCreateKey(machine, "Empty"));
    EXPECT_EQ(ENOENT, registryDeleteValue(machine, "Empty", "x"));
    // An empty name at the start, middle or end of a path is refused, and so are control
    // characters, 0x7F included. A query gets the same EINVAL, not an ENOENT that would suggest
    // the name was possible.
    for (const char* bad : {"a\\\\b", "\\a", "a\\", "line\nbreak", "del\x7f"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(EINVAL, registryCreateKey(machine, bad));
        EXPECT_EQ(EINVAL, registrySetValue(machine, bad, registryValue::dword("x", 1)));
        EXPECT_EQ(EINVAL, registryQueryValue(machine, bad, "x", v));
    }
    // The explicit length of 10 carries the zero byte into the path; a plain literal would stop at
    // "nul".
    EXPECT_EQ(EINVAL, registryCreateKey(machine, std::string("nul\0inside", 10)));
    // The empty path is the hive's root, which can hold values but cannot be deleted.
    EXPECT_EQ(EINVAL, registryDeleteKey(machine, ""));
    EXPECT_EQ(0, registryKeyWritable(machine, "Empty"));
    EXPECT_EQ(ENOENT, registryKeyWritable(machine, "Nothing"));
}

namespace {
// A key path of that many names of one letter and a digit or two.
std::string deepPath(size_t names)
{
    // deepPath(3) is k0\k1\k2. After a hundred levels the names repeat, which is no clash, since
    // each lies below the one before.
    std::string path;
    for (size_t i = 0; i < names; ++i)
        path += (i ? "\\k" : "k") + std::to_string(i % 100);
    return path;
}
}

TEST_F(registryStore, NamesAndValuesUpToTheBoundsAreKeptWholeAndBeyondRefused)
{
    std::string longName(registryValueNameLimit, 'n');
    std::string longText;
    for (int i = 0; i < 100000; ++i)
        longText += static_cast<char>('a' + i % 26);
    // The lengths add up to the bound itself: limit - 301, one backslash, and 300 more.
    std::string longKey = std::string(registryKeyPathLimit - 301, 'k') + "\\" + std::string(300, 'K');
    // The first byte of each 4096-byte block holds the block's number, modulo 256, so blocks lost
    // or swapped on the way would show in the comparison.
    std::string big(registryValueSizeLimit, '\0');
    for (size_t i = 0; i < big.size(); i += 4096)
        big[i] = static_cast<char>(i >> 12);
    // A value marked as text whose data does not end in a zero byte, under a name with a zero byte
    // inside. The store has to keep both as they are, although the value cannot be read as a text.
    registryValue notText;
    notText.name = std::string("nul\0name", 8);
    notText.type = registryString;
    notText.data = "\xff\xfe no terminator";

    ASSERT_EQ(0, registrySetValue(machine, longKey, registryValue::string(longName, longText)));
    ASSERT_EQ(0, registrySetValue(machine, "Big", registryValue::binary("Data", big)));
    ASSERT_EQ(0, registrySetValue(machine, "Odd", notText));
    // The deepest path allowed is also looked up again after reopening, so reading must manage the
    // same depth as writing.
    ASSERT_EQ(0, registrySetValue(machine, deepPath(registryKeyDepthLimit), registryValue::dword("Deepest", 1)));
    registryClose();
    EXPECT_EQ(longText, text(machine, longKey, longName));
    registryValue v;
    ASSERT_EQ(0, registryQueryValue(machine, "Big", "Data", v));
    EXPECT_EQ(big, v.data);
    ASSERT_EQ(0, registryQueryValue(machine, "Odd", notText.name, v));
    EXPECT_EQ(notText.data, v.data);
    EXPECT_EQ(registryString, v.type);
    EXPECT_EQ("<missing>", text(machine, "Odd", notText.name)) << "not a text without its terminator";
    EXPECT_EQ(1, number(machine, deepPath(registryKeyDepthLimit), "Deepest"));

    // One byte or one name more, from any caller: refused, and nothing made on the way.
    ASSERT_EQ(0, registryDeleteKey(machine, "Big"));
    std::string before = exported();
    // In turn: one byte over the path's length, one name over the depth, and a depth far past the
    // bound. A query is refused like a write.
    for (const std::string& path : {longKey + "K", deepPath(registryKeyDepthLimit + 1), deepPath(20000)}) {
        SCOPED_TRACE(path.size());
        EXPECT_EQ(EINVAL, registrySetValue(machine, path, registryValue::dword("A", 1)));
        EXPECT_EQ(EINVAL, registryCreateKey(machine, path));
        EXPECT_EQ(EINVAL, registryQueryValue(machine, path, "A", v));
    }
    // Each value breaks one bound by a single byte: the name's length, the text's size, or the
    // size of binary data.
    struct value {
        const char* what;
        registryValue value;
    } values[] = {
        {"a name too long", registryValue::dword(longName + "n", 1)},
        {"a text too long", registryValue::string("Text", std::string(registryValueSizeLimit + 1, 't'))},
        {"bytes too many", registryValue::binary("Data", big + "z")},
    };
    for (const auto& c : values) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(EINVAL, registrySetValue(machine, "Odd", c.value));
        EXPECT_EQ(EINVAL, registrySetValue(machine, "New\\Key", c.value));
    }
    // An unchanged export shows that the refused calls left nothing, not even the key New on the
    // way to New\Key.
    EXPECT_EQ(before, exported());
}

// A text's bound counts its bytes, not the zero byte that ends it in the store: the bound that
// the refusal names is the one that holds, from an import and from any caller.
TEST_F(registryStore, AValueOfItsBoundIsTakenAndOneByteMoreRefused)
{
    // The first two lines of each import; the value's line follows as the third.
    const std::string head = "M.O.R.V.I.K. Registry Version 1\n[HKEY_LOCAL_MACHINE\\K]\n";
    const std::string reason = "valeur de plus de " + std::to_string(registryValueSizeLimit) + " octets";
    struct row {
        const char* what;
        size_t size;
        bool imported;
    } rows[] = {
        {"a text of the bound", registryValueSizeLimit, true},
        {"a text one byte over", registryValueSizeLimit + 1, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string bytes(r.size, 't');
        registryParseError error;
        EXPECT_EQ(r.imported ? 0 : EINVAL, registryImportText(head + "\"A\"=\"" + bytes + "\"\n", error));
        // An import that is taken leaves the reason empty; a refused one names the number of the
        // bound that it broke.
        EXPECT_EQ(r.imported ? "" : reason, error.reason);
        EXPECT_EQ(r.imported ? 0 : EINVAL, registrySetValue(machine, "Set", registryValue::string("A", bytes)));
        EXPECT_EQ(r.imported ? 0 : EINVAL, registrySetValue(machine, "Set", registryValue::binary("B", bytes)));
        if (r.imported) {
            // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts on a failure,
            // each as long as the bound.
            EXPECT_TRUE(bytes == text(machine, "K", "A")) << "kept whole";
            EXPECT_TRUE(bytes == text(machine, "Set", "A")) << "kept whole";
        }
    }
}

TEST_F(registryStore, ChangesOfOtherProcessesAreSeen)
{
    // This process keeps its connection and its cache; each change comes from another one.
    struct change {
        // The rows run in order and build on each other: N becomes 2, M appears beside it, then N
        // goes and M is alone. Reordering them would break what each row expects.
        const char* what;
        std::function<int()> make;
        std::function<bool()> seen;
    } changes[] = {
        {"a value changes", [] { return registrySetValue(machine, "K", registryValue::dword("N", 2)); },
         [] { return number(machine, "K", "N") == 2; }},
        {"a value appears", [] { return registrySetValue(machine, "K", registryValue::dword("M", 3)); },
         [] {
             return valueNames(machine, "K") == std::vector<std::string>{"N", "M"};
         }},
        {"keys appear", [] { return registrySetValue(machine, "K\\New\\Deeper", registryValue::dword("D", 4)); },
         [] { return number(machine, "k\\new\\deeper", "d") == 4; }},
        {"a value goes", [] { return registryDeleteValue(machine, "K", "N"); },
         [] { return valueNames(machine, "K") == std::vector<std::string>{"M"}; }},
        {"a key goes", [] { return registryDeleteKey(machine, "K\\New"); },
         [] { return !registryKeyExists(machine, "K\\New\\Deeper") && !registryKeyExists(machine, "K\\New"); }},
        {"the user hive changes", [] { return registrySetValue(user, "", registryValue::string("Root", "r")); },
         [] { return text(user, "", "Root") == "r"; }},
    };
    ASSERT_EQ(0, registrySetValue(machine, "K", registryValue::dword("N", 1)));
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        // This look has two uses: it shows that the change is not there yet, and it makes this
        // process read the state that the child is about to change.
        EXPECT_FALSE(c.seen());
        EXPECT_EQ(0, inChild(c.make));
        EXPECT_TRUE(c.seen());
    }
    // This write has to start from what the children left, M alone. Starting from the state this
    // process first stored would bring N back.
    ASSERT_EQ(0, registrySetValue(machine, "K", registryValue::dword("Mine", 5)));
    EXPECT_EQ((std::vector<std::string>{"M", "Mine"}), valueNames(machine, "K")) << "a write starts from the store";
}

TEST_F(registryStore, ManyChangesOfOthersAreCaughtUp)
{
    // More changes than the store keeps a record of: the reader reads everything again.
    ASSERT_EQ(0, registrySetValue(machine, "K", registryValue::dword("N", 0)));
    // Reads N as 0 in this process first, so that the child's 1,100 changes have something out of
    // date to replace.
    EXPECT_EQ(0, number(machine, "K", "N"));
    EXPECT_EQ(0, inChild([] {
                  int failures = 0;
                  for (uint32_t i = 1; i <= 1100; ++i)
                      failures += registrySetValue(machine, "K", registryValue::dword("N", i)) != 0;
                  return failures;
              }));
    EXPECT_EQ(1100, number(machine, "K", "N"));
}

// A key of two hundred thousand values, as a station's registers may give, is read in one
// pass (each line looked through the values before it: minutes). A key or a value name given
// twice, in another letter case or after another key too, is refused at its line, which names
// the first: two lines for one setting leave its value to chance, and the text's count to lie.
TEST(registryText, AKeyOfManyValuesIsReadOnceAndANameGivenTwiceIsRefusedWithItsLine)
{
    const int32_t count = 200000;
    std::string text = "M.O.R.V.I.K. Registry Version 1\n[HKEY_LOCAL_MACHINE\\Big]\n";
    for (int32_t i = 0; i < count; ++i)
        text += "\"v" + std::to_string(i) + "\"=dword:" + std::to_string(i % 10) + "\n";
    text += "[HKEY_LOCAL_MACHINE\\Other]\n\"v1\"=dword:7\n";
    registryNode root;
    registryParseError error;
    ASSERT_TRUE(parseRegistryText(text, registryRootName(registryHive::machine), root, error)) << error.reason;
    const registryNode* big = root.child("Big");
    ASSERT_NE(nullptr, big);
    ASSERT_EQ(static_cast<size_t>(count), big->values.size());
    EXPECT_EQ("v199999", big->values.back().name);
    ASSERT_NE(nullptr, root.child("Other"));
    // The name v1 also stands under Big; names need to differ within one key only.
    EXPECT_EQ(1u, root.child("Other")->values.size());

    const int other = count + 3; // the line of [...\Other]
    const struct {
        const char* what;
        std::string added;
        int line;
        const char* says; // UTF-8
    } twice[] = {
        {"a value name", "\"V1\"=dword:9\n", other + 2, "valeur «\u00a0V1\u00a0» déjà donnée ligne "},
        {"a key", "[hkey_local_machine\\BIG]\n\"w\"=dword:9\n", other + 2, "clé déjà donnée ligne 2"},
        {"the root", "[HKEY_LOCAL_MACHINE]\n@=\"a\"\n[hkey_local_machine]\n", other + 4, "clé déjà donnée ligne "},
    };
    for (const auto& t : twice) {
        SCOPED_TRACE(t.what);
        // A fresh tree per row keeps what one text gave from counting as a repetition in the next.
        registryNode untouched;
        EXPECT_FALSE(parseRegistryText(text + t.added, registryRootName(registryHive::machine), untouched, error));
        EXPECT_EQ(t.line, error.line);
        EXPECT_NE(std::string::npos, error.reason.find(t.says)) << error.reason;
    }
    // The error still holds the last row's, where the root was first given at other + 2.
    EXPECT_NE(std::string::npos, error.reason.find("ligne " + std::to_string(other + 2))) << error.reason;
    // Parsed once more to see the line that the first row names: "v1" stands right after the
    // heading of Other.
    parseRegistryText(text + twice[0].added, registryRootName(registryHive::machine), root, error);
    EXPECT_NE(std::string::npos, error.reason.find("ligne " + std::to_string(other + 1))) << error.reason;
}

TEST_F(registryStore, ImportReadsHandWrittenText)
{
    registryParseError error;
    // Mixes what an editor may leave: a byte order mark, both kinds of line end, blanks around
    // names and signs, and a root in small letters. The é comes once as two UTF-8 bytes and once
    // as the single byte 0xE9; both are stored as 0xE9.
    ASSERT_EQ(0, registryImportText("\xEF\xBB\xBF; written by hand\r\n"
                                    "M.O.R.V.I.K. Registry Version 1\r\n"
                                    "\r\n"
                                    "[hkey_local_machine\\Settings]   \r\n"
                                    "  \"LogFile\" = \"/var/log/caf\u00e9.log\"\r\n"
                                    "\"Latin1\"=\"caf\xE9\"\n"
                                    "\"Escapes\"=\"a\\tb\\x41\\n\"\n"
                                    "\"Count\"=dword:2A\n"
                                    "\"Upper\"=DWORD:0000002b\n"
                                    "\"Data\"=hex:01,02,\\\n"
                                    "   03 , 04\n"
                                    "\"Empty\"=hex:\n"
                                    "[HKEY_LOCAL_MACHINE\\Settings\\Sub]\n"
                                    // An earlier version's two hive files, joined.
                                    "M.O.R.V.I.K. Registry Version 1\n"
                                    "[HKEY_CURRENT_USER\\Profile]\n"
                                    "\"Left\"=dword:10\n",
                                    error));
    EXPECT_EQ("/var/log/caf\xE9.log", text(machine, "Settings", "LogFile"));
    EXPECT_EQ("caf\xE9", text(machine, "Settings", "Latin1"));
    EXPECT_EQ("a\tbA\n", text(machine, "Settings", "Escapes"));
    // The digits after dword: are hexadecimal, with or without leading zeros: 2A is 2 * 16 + 10 =
    // 42, 0000002b is 43, and 10 is 16.
    EXPECT_EQ(42, number(machine, "Settings", "Count"));
    EXPECT_EQ(43, number(machine, "Settings", "Upper"));
    EXPECT_EQ(16, number(user, "Profile", "Left"));
    registryValue v;
    ASSERT_EQ(0, registryQueryValue(machine, "Settings", "Data", v));
    // The backslash at the end of the line carries the list on, so the two lines give one value of
    // four bytes.
    EXPECT_EQ(std::string("\x01\x02\x03\x04"), v.data);
    // hex: with nothing after it gives a value that exists and has no bytes, unlike one that is
    // missing.
    ASSERT_EQ(0, registryQueryValue(machine, "Settings", "Empty", v));
    EXPECT_EQ("", v.data);
    EXPECT_TRUE(registryKeyExists(machine, "Settings\\Sub"));
    EXPECT_EQ((std::vector<std::string>{"LogFile", "Latin1", "Escapes", "Count", "Upper", "Data", "Empty"}),
              valueNames(machine, "Settings"));
}

TEST_F(registryStore, ExportThenImportGivesTheSameStore)
{
    // A value can sit at a hive's root, outside of any named key, and must get through the export
    // as well.
    ASSERT_EQ(0, registrySetValue(machine, "", registryValue::dword("AtRoot", 1)));
    ASSERT_EQ(0, registrySetValue(machine, "B\\Inner", registryValue::string("Z", "last \\ \"q\"\n")));
    ASSERT_EQ(0, registrySetValue(machine, "B", registryValue::binary("A", std::string(100, '\x7f'))));
    ASSERT_EQ(0, registryCreateKey(machine, "A\\Empty"));
    registryValue odd;
    odd.name = "Odd";
    // A type number without a name of its own in this test; the number itself has to survive the
    // trip through the text.
    odd.type = 0x2a;
    odd.data = "\x01\x02\x03";
    ASSERT_EQ(0, registrySetValue(user, "Profile", odd));
    ASSERT_EQ(0, registrySetValue(user, "Profile", registryValue::dword("Top", 7)));
    std::string before = exported();

    // Import into a store that holds other things: they are replaced.
    registryClose();
    // Taking the folder away gives a new, empty store, so what is found after the import can come
    // only from the text.
    std::filesystem::remove_all(config());
    ASSERT_EQ(0, registrySetValue(machine, "Other", registryValue::dword("X", 1)));
    registryParseError error;
    ASSERT_EQ(0, registryImportText(before, error));
    EXPECT_FALSE(registryKeyExists(machine, "Other"));
    // Checked now and again after reopening: first what this process sees, then what the database
    // holds.
    EXPECT_EQ(before, exported());
    registryClose();
    EXPECT_EQ(before, exported());
    registryKeyContents root;
    ASSERT_EQ(0, registryReadKey(machine, "", root));
    // B was made before A, and the text keeps that order instead of sorting.
    EXPECT_EQ((std::vector<std::string>{"B", "A"}), root.subkeys);
    registryValue v;
    ASSERT_EQ(0, registryQueryValue(user, "profile", "odd", v));
    EXPECT_EQ(0x2au, v.type);
    EXPECT_EQ(odd.data, v.data);
}

TEST_F(registryStore, ABadImportLineChangesNothing)
{
    const std::string head = "M.O.R.V.I.K. Registry Version 1\n";
    std::string deepKey = "[HKEY_LOCAL_MACHINE\\" + deepPath(registryKeyDepthLimit + 1) + "]\n";
    struct bad {
        const char* what;
        std::string text;
        int line;
    } cases[] = {
        {"an empty text (a failed copy)", "", 1},
        {"blanks and comments only", "\n; nothing\n  \n", 1},
        {"the version line alone", head, 1},
        {"keys without a value", head + "[HKEY_LOCAL_MACHINE\\K]\n\n[HKEY_CURRENT_USER\\L]\n", 4},
        {"no header", "[HKEY_LOCAL_MACHINE\\K]\n\"A\"=dword:00000001\n", 1},
        {"the header after a key", "\n[HKEY_LOCAL_MACHINE\\K]\n" + head, 2},
        {"an unterminated text", head + "[HKEY_LOCAL_MACHINE\\K]\n\"A\"=dword:1\n\"B\"=\"unterminated\n", 4},
        {"a value outside a key", head + "\"A\"=dword:1\n", 2},
        {"another root", head + "[HKEY_CLASSES_ROOT\\K]\n", 2},
        {"a key line without its bracket", head + "[HKEY_LOCAL_MACHINE\\K\n", 2},
        {"a dword of nine digits", head + "[HKEY_LOCAL_MACHINE\\K]\n\"A\"=dword:123456789\n", 3},
        {"a hex byte of one digit", head + "[HKEY_LOCAL_MACHINE\\K]\n\"A\"=hex:1,2\n", 3},
        {"a hex list cut at its end", head + "[HKEY_LOCAL_MACHINE\\K]\n\"A\"=hex:01,\\\n", 3},
        {"an unknown escape", head + "[HKEY_CURRENT_USER\\K]\n\n\"A\"=\"bad \\q escape\"\n", 4},
        {"an empty key name", head + "[HKEY_LOCAL_MACHINE\\K\\\\L]\n", 2},
        {"another version", "M.O.R.V.I.K. Registry Version 2\n", 1},
        {"a value after a repeated header", head + "[HKEY_LOCAL_MACHINE\\K]\n" + head + "\"A\"=dword:1\n", 4},
        {"an unknown kind of value", head + "[HKEY_LOCAL_MACHINE\\K]\n\"A\"=sz:x\n", 3},
        {"a key too deep", head + deepKey + "\"A\"=dword:1\n", 2},
        {"a key 20,000 names deep", head + "[HKEY_LOCAL_MACHINE\\" + deepPath(20000) + "]\n", 2},
        {"a key path too long", head + "[HKEY_CURRENT_USER\\" + std::string(registryKeyPathLimit + 1, 'k') + "]\n", 2},
        {"a value name too long",
         head + "[HKEY_LOCAL_MACHINE\\K]\n\"" + std::string(registryValueNameLimit + 1, 'n') + "\"=dword:1\n", 3},
        {"a value too long", head + "[HKEY_LOCAL_MACHINE\\K]\n\"A\"=\"" + std::string(registryValueSizeLimit + 1, 'v') + "\"\n",
         3},
        {"a value name given twice", head + "[HKEY_LOCAL_MACHINE\\K]\n\"A\"=dword:1\n\"a\"=dword:2\n", 4},
        {"a key given twice",
         head + "[HKEY_LOCAL_MACHINE\\K]\n\"A\"=dword:1\n[HKEY_LOCAL_MACHINE\\K\\L]\n[hkey_local_machine\\k]\n", 5},
        {"a key given twice in joined texts",
         head + "[HKEY_CURRENT_USER\\K]\n\"A\"=dword:1\n" + head + "[HKEY_CURRENT_USER\\K]\n", 5},
    };
    ASSERT_EQ(0, registrySetValue(machine, "Kept", registryValue::dword("A", 1)));
    // Taken before the bad texts and compared after each. Some of them hold good lines before the
    // bad one, such as "A"=dword:1 ahead of the open quote, and those must not be stored either.
    std::string before = exported();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        registryParseError error;
        EXPECT_EQ(EINVAL, registryImportText(c.text, error));
        EXPECT_EQ(c.line, error.line);
        EXPECT_FALSE(error.reason.empty());
        EXPECT_EQ(before, exported());
    }
}

// What a copy to a full disk, an interrupted transfer or an export killed while it wrote in
// place leaves is the beginning of an export: refused wherever it was cut, never taken for
// all of the settings; joined exports too. A text without an export's first and last lines
// (written by hand, exported by an earlier version) is read as it stands.
TEST_F(registryStore, AnExportCutAnywhereIsRefusedAndChangesNothing)
{
    ASSERT_EQ(0, registrySetValue(machine, "Settings", registryValue::string("LogFile", "/var/log/j.log")));
    ASSERT_EQ(0, registrySetValue(machine, "Settings", registryValue::binary("Salt", std::string(40, 'Z'))));
    ASSERT_EQ(0, registrySetValue(user, "Profile", registryValue::dword("Left", 7)));
    const std::string whole = exported();
    // The search starts before the final line end, so it finds the one that closes the line
    // before; one further is where the last line begins.
    const size_t lastLine = whole.rfind('\n', whole.size() - 2) + 1;
    // Cuts right after the first place where the given words occur.
    auto upTo = [&](const std::string& text) { return whole.substr(0, whole.find(text) + text.size()); };
    const int lines = static_cast<int>(std::count(whole.begin(), whole.end(), '\n'));
    // Takes out the whole line that begins with the given text. The search includes the line end
    // before it, so the same words inside a line do not match.
    auto withoutLine = [&](const std::string& text) {
        const size_t at = whole.find("\n" + text) + 1;
        return whole.substr(0, at) + whole.substr(whole.find('\n', at) + 1);
    };
    // The same settings as two exports, one of each hive, to be joined: joined texts give each
    // key once, as one export does.
    registryNode machineRoot, userRoot;
    registryParseError parsed;
    ASSERT_TRUE(parseRegistryExport(whole, machineRoot, userRoot, parsed)) << parsed.reason;
    // An empty tree for the other hive gives an export with one hive only, complete with its own
    // first and last lines and count.
    const std::string machinePart = formatRegistryExport(machineRoot, registryNode{});
    const std::string userPart = formatRegistryExport(registryNode{}, userRoot);
    const int machineLines = static_cast<int>(std::count(machinePart.begin(), machinePart.end(), '\n'));
    struct cut {
        const char* what;
        std::string text;
        // A cut noticed only because the text ends is reported one line past the last one read:
        // cut after "Settings]", the text has four lines and the report says 5. A damaged last
        // line passes for an ordinary comment, hence lines + 1.
        int line;
        std::string says;
    } cuts[] = {
        {"after the export's first line", upTo("»\n"), 1, "sans la ligne d'en-tête"},
        {"after the header", upTo("Version 1\n"), 3, "export coupé\u00a0: sa dernière ligne"},
        {"in a key line", upTo("[HKEY_LOCAL_MACHINE\\Sett"), 4, "sans son «\u00a0]\u00a0» final"},
        {"at the end of a key line", upTo("Settings]\n"), 5, "export coupé"},
        {"at a line end between two values", upTo("j.log\"\n"), 6, "export coupé"},
        {"in a hex list continued on the next line", upTo("\\\n"), 6, "liste hex poursuivie"},
        {"in a dword", upTo("dword:0000"), lines - 1, "export coupé"},
        {"just before the last line", whole.substr(0, lastLine), lines, "export coupé"},
        {"in the last line", whole.substr(0, lastLine + 8), lines + 1, "export coupé"},
        {"its last line damaged", whole.substr(0, lastLine) + "; fin de l'expor\n", lines + 1, "export coupé"},
        {"its last line without its count", whole.substr(0, lastLine) + "; fin de l'export\n", lines, "a perdu son compte"},
        {"its last line cut in its count", whole.substr(0, lastLine + 27), lines, "export coupé\u00a0: sa dernière ligne est "},
        {"a value line taken out", withoutLine("\"LogFile\""), lines - 1,
         "la dernière ligne de l'export compte 2 clés et 3 valeurs, l'export en a 2 et 2 depuis la ligne 1"},
        {"a key line taken out", withoutLine("[HKEY_CURRENT_USER"), lines - 1,
         "compte 2 clés et 3 valeurs, l'export en a 1 et 3"},
        {"its first half with its last line", upTo("j.log\"\n") + whole.substr(lastLine), 6, "l'export en a 1 et 1"},
        {"a value line added", upTo("j.log\"\n") + "\"More\"=dword:00000001\n" + whole.substr(whole.find("j.log\"\n") + 7),
         lines + 1, "l'export en a 2 et 4"},
        {"a value after its last line", whole + "\"After\"=dword:00000001\n", lines + 1,
         "ligne après la dernière ligne de l'export (ligne " + std::to_string(lines) + ")"},
        {"a key after its last line", whole + "\n[HKEY_LOCAL_MACHINE\\After]\n", lines + 2, "ligne après la dernière ligne"},
        {"a cut export joined to a whole one", whole.substr(0, lastLine) + whole, lines, "export coupé avant cette ligne"},
        {"a whole export joined to a cut one", machinePart + userPart.substr(0, userPart.find("Profile]\n") + 9),
         machineLines + 5, "export coupé"},
        {"an export joined to itself", whole + whole, lines + 4, "clé déjà donnée ligne 4"},
    };
    for (const cut& c : cuts) {
        SCOPED_TRACE(c.what);
        registryParseError error;
        EXPECT_EQ(EINVAL, registryImportText(c.text, error));
        EXPECT_EQ(c.line, error.line);
        EXPECT_NE(std::string::npos, error.reason.find(c.says)) << error.reason;
        // The store holds the whole export's settings throughout, so a single line taken from a
        // cut text would show here.
        EXPECT_EQ(whole, exported());
    }
    // Wherever it is cut, short of its last line's end.
    for (size_t size = 0; size + 1 < whole.size(); ++size) {
        registryNode m, u;
        registryParseError error;
        ASSERT_FALSE(parseRegistryExport(whole.substr(0, size), m, u, error)) << "cut after " << size << " bytes";
    }

    std::string crlf;
    // Turns each LF into CR LF and copies the other bytes as they are.
    for (char ch : whole)
        crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    // An export without its first and last lines, as an earlier version wrote it.
    const auto olderOf = [](const std::string& text) {
        // Finds the start of the last line as above, then keeps what lies between the first line's
        // end and that point.
        const size_t last = text.rfind('\n', text.size() - 2) + 1;
        return text.substr(text.find('\n') + 1, last - text.find('\n') - 1);
    };
    const std::string older = olderOf(whole);
    // An earlier version's export: its first line did not promise a count, its last had none.
    const auto olderWholeOf = [&](const std::string& text) {
        return "; Réglages de M.O.R.V.I.K. exportés par morvik --export-settings, jusqu'à la ligne "
               "«\u00a0; fin de l'export\u00a0»\n" +
               olderOf(text) + "; fin de l'export\n";
    };
    const std::string olderWhole = olderWholeOf(whole);
    struct taken {
        const char* what;
        std::string text;
        // Expected to be true only where each joined part ends in a counted last line; one older
        // part among them makes it false for the whole text.
        bool exported;
    } texts[] = {
        {"whole", whole, true},
        {"without the last line's end", whole.substr(0, whole.size() - 1), true},
        {"with CR LF line ends", crlf, true},
        {"two exports joined", machinePart + userPart, true},
        {"an earlier version's export without its first and last lines", older, false},
        {"an earlier version's export", olderWhole, false},
        {"an export joined to an earlier version's", machinePart + olderOf(userPart), false},
        {"an export joined to an earlier version's whole one", olderWholeOf(machinePart) + userPart, false},
    };
    for (const taken& t : texts) {
        SCOPED_TRACE(t.what);
        // Makes the store differ from the export, so that the equality below proves the import put
        // the settings back.
        ASSERT_EQ(0, registryDeleteKey(machine, "Settings"));
        registryParseError error;
        registryTextSummary summary;
        ASSERT_EQ(0, registryImportText(t.text, error, {}, &summary)) << error.line << ": " << error.reason;
        EXPECT_EQ(whole, exported());
        EXPECT_EQ(t.exported, summary.exported);
        EXPECT_EQ(2u, summary.keys);
        EXPECT_EQ(3u, summary.values);
    }

    // Edited by hand: a value changed needs nothing more, a line added its count corrected.
    std::string edited = whole;
    // Both texts are 14 characters long and no line is added, so the count in the last line still
    // holds.
    edited.replace(edited.find("dword:00000007"), 14, "dword:00000009");
    registryParseError error;
    registryTextSummary summary;
    ASSERT_EQ(0, registryImportText(edited, error, {}, &summary)) << error.line << ": " << error.reason;
    EXPECT_TRUE(summary.exported);
    EXPECT_EQ(9, number(user, "Profile", "Left"));
    // The text now has four values while its last line still says three: it is refused until the
    // count is corrected, as the next step does.
    edited.insert(edited.find("\"Left\""), "\"Top\"=dword:00000003\n");
    EXPECT_EQ(EINVAL, registryImportText(edited, error));
    edited.replace(edited.find("3 valeurs"), 9, "4 valeurs");
    ASSERT_EQ(0, registryImportText(edited, error, {}, &summary)) << error.line << ": " << error.reason;
    EXPECT_TRUE(summary.exported);
    EXPECT_EQ(3, number(user, "Profile", "Top"));
}

namespace {
void stopAtExportedPart(const char* step)
{
    // A process stopped here is still alive and keeps its temporary file open, as an export at
    // work does. Killing it afterwards gives the leftover of a killed one.
    if (std::string(step) == "exported part")
        raise(SIGSTOP);
}
}

// An export killed while it writes leaves its first part beside the file: the next export to
// the file removes it, and nothing else of a like name.
TEST_F(registryStore, WhatAKilledExportLeftIsRemovedByTheNextExport)
{
    // Fifty values of 2,000 letters, 100,000 in all, make the export longer than its first part,
    // so the stop comes with only a piece written.
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(0,
                  registrySetValue(machine, "K\\R" + std::to_string(i), registryValue::string("Name", std::string(2000, 'x'))));
    const std::string file = env.dir().file("settings.reg");
    // An export stopped after its first part, the temporary file in hand.
    auto stoppedExport = [&] {
        pid_t child = fork();
        if (child == 0) {
            // Set in the child alone, so that the parent's own exports run to their end.
            setRegistryWriteStepHook(stopAtExportedPart);
            _exit(registryExportFile(file));
        }
        int status = 0;
        // WUNTRACED lets waitpid return for a child that has stopped; without it the parent would
        // wait for an end that does not come.
        EXPECT_EQ(child, waitpid(child, &status, WUNTRACED));
        EXPECT_TRUE(WIFSTOPPED(status));
        return child;
    };
    auto beside = [&] {
        std::set<std::string> names;
        // Collects the target and whatever carries its name as a beginning, which is how a
        // temporary file shows.
        for (const auto& entry : std::filesystem::directory_iterator(env.dir().path()))
            if (entry.path().filename().string().starts_with("settings.reg"))
                names.insert(entry.path().filename().string());
        return names;
    };
    auto end = [](pid_t child) {
        // SIGKILL also ends a stopped process. The wait after it makes sure the process is gone
        // before the next export looks at its file.
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
    };

    end(stoppedExport());
    const std::set<std::string> left = beside();
    ASSERT_EQ(1u, left.size());
    const std::string leftover = *left.begin();
    EXPECT_TRUE(leftover.starts_with("settings.reg.morvik-export-")) << leftover;
    const std::string part = tempDir::read(env.dir().file(leftover));
    EXPECT_TRUE(part.starts_with(registryExportStart())) << "the export's first part";
    // Shorter than a full export, so it really is a piece and not a finished file under a
    // temporary name.
    EXPECT_LT(part.size(), exported().size());

    // A person's copy of an export, what is not an export, a link, a file of two names, another
    // file's leftover, and an export at work stay.
    const std::string someExport = env.dir().write("copy", exported());
    // Each name is kept for its own reason: backup lacks the temporary ending; by0hand holds no
    // export's first line; link01 is a symbolic link; 2names shares its contents with another
    // name; long001 holds a real first part, but its ending is a character longer than that of
    // link01 or 2names.
    const std::set<std::string> others = {"settings.reg.backup", "settings.reg.morvik-export-by0hand",
                                          "settings.reg.morvik-export-link01", "settings.reg.morvik-export-2names",
                                          "settings.reg.morvik-export-long001"};
    env.dir().write("settings.reg.backup", exported());
    env.dir().write("settings.reg.morvik-export-by0hand", "M.O.R.V.I.K. Registry Version 1\n");
    ASSERT_EQ(0, symlink(someExport.c_str(), env.dir().file("settings.reg.morvik-export-link01").c_str()));
    ASSERT_EQ(0, link(someExport.c_str(), env.dir().file("settings.reg.morvik-export-2names").c_str()));
    env.dir().write("settings.reg.morvik-export-long001", part);
    // Like a true leftover in name and contents, but of an export to other.reg, so exporting to
    // settings.reg must leave it.
    env.dir().write("other.reg.morvik-export-abc123", part);
    const pid_t working = stoppedExport();
    std::set<std::string> atWork = beside();
    // erase does nothing for a name that is not there, so it does not matter whether the stopped
    // export has already removed the old leftover.
    atWork.erase(leftover);
    for (const std::string& name : others)
        atWork.erase(name);
    ASSERT_EQ(1u, atWork.size());

    ASSERT_EQ(0, registryExportFile(file));
    // The first leftover is not on the list: this export has to have removed it. The file of the
    // stopped export is, because its process is still alive.
    std::set<std::string> expected = others;
    expected.insert("settings.reg");
    expected.insert(*atWork.begin());
    EXPECT_EQ(expected, beside());
    EXPECT_EQ(exported(), tempDir::read(file));
    EXPECT_TRUE(std::filesystem::exists(env.dir().file("other.reg.morvik-export-abc123")));

    // Killed in its turn, the one that was at work is removed by the next export.
    end(working);
    ASSERT_EQ(0, registryExportFile(file));
    // With its process killed, the same file turns from one in use into a leftover, and is the
    // only name that goes.
    expected.erase(*atWork.begin());
    EXPECT_EQ(expected, beside());
}

TEST_F(registryStore, AnImportKeepsTheValuesItIsToldToKeep)
{
    const std::string head = "M.O.R.V.I.K. Registry Version 1\n";
    // Names the value that stays whatever the text says. A row below spells it "security" and
    // "SALT" and still must not replace it.
    const std::vector<registryValuePlace> kept = {{machine, "Security", "Salt"}};
    struct row {
        const char* what;
        std::string text;
        int64_t salt;
    } rows[] = {
        {"a text without it", head + "[HKEY_LOCAL_MACHINE\\Security]\n\"Users\"=hex:01\n", 1234},
        {"a text without its key", head + "[HKEY_LOCAL_MACHINE\\Other]\n\"A\"=dword:00000001\n", 1234},
        {"a text with another one", head + "[HKEY_LOCAL_MACHINE\\security]\n\"SALT\"=dword:00000007\n", 1234},
        {"a text with another kind", head + "[HKEY_LOCAL_MACHINE\\Security]\n\"Salt\"=\"text\"\n", 1234},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // Puts 1234 back before each row, as the import before it replaced the rest of the store.
        ASSERT_EQ(0, registrySetValue(machine, "Security", registryValue::dword("Salt", 1234)));
        registryParseError error;
        ASSERT_EQ(0, registryImportText(r.text, error, kept));
        EXPECT_EQ(r.salt, number(machine, "Security", "Salt"));
        registryClose();
        // The kept value must be in the database too, not just in the memory of the process that
        // imported.
        EXPECT_EQ(r.salt, number(machine, "Security", "Salt"));
    }
    // Nothing of the text is lost beside it; a store without one takes the text's.
    registryParseError error;
    ASSERT_EQ(0, registryImportText(head + "[HKEY_LOCAL_MACHINE\\Security]\n\"Users\"=hex:01\n", error, kept));
    // Users comes from the text and stands first; the kept Salt is added behind it.
    EXPECT_EQ((std::vector<std::string>{"Users", "Salt"}), valueNames(machine, "Security"));
    // With nothing stored there is nothing to keep, so the text's own 7 is taken even though the
    // place is listed.
    ASSERT_EQ(0, registryDeleteValue(machine, "Security", "Salt"));
    ASSERT_EQ(0, registryImportText(head + "[HKEY_LOCAL_MACHINE\\Security]\n\"Salt\"=dword:00000007\n", error, kept));
    EXPECT_EQ(7, number(machine, "Security", "Salt"));
}

TEST_F(registryStore, ImportIsRefusedWhileAnotherProcessHasTheStoreOpen)
{
    ASSERT_EQ(0, registrySetValue(machine, "K", registryValue::dword("A", 1)));
    std::string text = exported();
    // One pipe for each direction: the child says on ready that it has the store open, and waits
    // on finish until it may end.
    int ready[2], finish[2];
    ASSERT_EQ(0, pipe(ready));
    ASSERT_EQ(0, pipe(finish));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char c = 0;
        // Reading the value opens the store in the child. The read on finish then blocks, which
        // holds the store open while the parent tries its import.
        bool ok = number(machine, "K", "A") == 1 && write(ready[1], &c, 1) == 1 && read(finish[0], &c, 1) == 1;
        _exit(ok ? 0 : 1);
    }
    char c;
    ASSERT_EQ(1, read(ready[0], &c, 1));
    registryParseError error;
    // An import replaces the whole store, so it is refused while another process is connected,
    // even one that writes nothing.
    EXPECT_EQ(EBUSY, registryImportText(text, error));
    ASSERT_EQ(1, write(finish[1], &c, 1));
    int status = 0;
    // Waiting for the child's end, not just telling it to finish, makes sure its connection is
    // gone before the second import.
    waitpid(child, &status, 0);
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_EQ(0, registryImportText(text, error));
    EXPECT_EQ(1, number(machine, "K", "A"));
    for (int fd : {ready[0], ready[1], finish[0], finish[1]})
        close(fd);
}

TEST_F(registryStore, DamagedDatabasesAreReportedAndSetAside)
{
    struct damage {
        const char* what;
        // Receives the database's path once the store is closed, and damages the file there.
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"garbage in the middle",
         [](const std::string& file) {
             std::string bytes = tempDir::read(file);
             // Overwrites the middle third with a repeating pattern: of 9,000 bytes, those from
             // 3,000 to 5,999. The file's start and its length stay as they were.
             for (size_t i = bytes.size() / 3; i < bytes.size() * 2 / 3; ++i)
                 bytes[i] = static_cast<char>(i * 131);
             std::filesystem::remove(file);
             std::FILE* f = std::fopen(file.c_str(), "wb");
             std::fwrite(bytes.data(), 1, bytes.size(), f);
             std::fclose(f);
         }},
        {"cut short", [](const std::string& file) { std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2); }},
        {"a text file in its place",
         [](const std::string& file) {
             std::filesystem::remove(file);
             std::FILE* f = std::fopen(file.c_str(), "wb");
             std::fputs("[HKEY_LOCAL_MACHINE\\K]\n\"A\"=dword:00000001\n", f);
             std::fclose(f);
         }},
        {"another program's database",
         [](const std::string& file) {
             // A sound SQLite file, but without the store's tables: that SQLite can open it is not
             // enough.
             std::filesystem::remove(file);
             sqlite3* db = nullptr;
             sqlite3_open(file.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES(1);", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
        // What a bad copy or a full disk leaves: the file is there, the database is not.
        {"emptied to nothing", [](const std::string& file) { std::filesystem::resize_file(file, 0); }},
        {"a database without tables",
         [](const std::string& file) {
             std::filesystem::remove(file);
             sqlite3* db = nullptr;
             sqlite3_open(file.c_str(), &db);
             // Leaves a valid database file that holds no table.
             sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        registryClose();
        std::filesystem::remove_all(config());
        ASSERT_EQ(0, registrySetValue(machine, "K", registryValue::dword("A", 9)));
        storeSomething();
        c.make(database());
        // Read before the store looks at the file, to compare with what is set aside later.
        std::string damaged = tempDir::read(database());

        damageLog log;
        // A plain read finds the damage. It answers as if the value were missing, and the report
        // alone tells the difference.
        EXPECT_EQ(-1, number(machine, "K", "A"));
        EXPECT_EQ("<missing>", text(machine, "K\\R1", "Name"));
        // Two reads have met the damage by now, yet there is one report.
        ASSERT_EQ(1u, log.reports.size());
        EXPECT_EQ(database(), log.reports[0].file);
        EXPECT_FALSE(log.reports[0].reason.empty());
        ASSERT_FALSE(log.reports[0].keptAs.empty());
        EXPECT_TRUE(damaged == tempDir::read(log.reports[0].keptAs)) << "the damaged database is kept as it was";
        EXPECT_NE(std::string::npos, log.reports[0].keptAs.find("/settings.db.damaged-"));

        // The store has started anew beside the file set aside, and takes changes again without
        // further help.
        ASSERT_EQ(0, registrySetValue(machine, "K", registryValue::dword("A", 7)));
        registryClose();
        EXPECT_EQ(7, number(machine, "K", "A"));
        EXPECT_EQ(1u, log.reports.size()) << "reported once";
    }
}

TEST_F(registryStore, EmptyLogFilesBesideASoundDatabaseAreHarmless)
{
    // The third text names both files; strstr below picks each ending that occurs in it, so the
    // rows leave an empty log, an empty index, or both.
    for (const char* logs : {"-wal", "-shm", "-wal -shm"}) {
        SCOPED_TRACE(logs);
        registryClose();
        std::filesystem::remove_all(config());
        ASSERT_EQ(0, registrySetValue(machine, "K", registryValue::dword("A", 9)));
        // Also closes the store, which removes the real log files, so that the empty ones can take
        // their places.
        storeSomething();
        for (const char* log : {"-wal", "-shm"})
            if (std::strstr(logs, log))
                env.dir().write(std::string("config/settings.db") + log, "");

        damageLog log;
        EXPECT_EQ(9, number(machine, "K", "A"));
        EXPECT_EQ(std::string(200, 'x'), text(machine, "K\\R39", "Name"));
        ASSERT_EQ(0, registrySetValue(machine, "K", registryValue::dword("A", 10)));
        registryClose();
        EXPECT_EQ(10, number(machine, "K", "A"));
        // Empty files of this kind must not pass for damage: no report and nothing set aside.
        EXPECT_TRUE(log.reports.empty());
    }
}

TEST_F(registryStore, ConsolesStartingTogetherMakeOneStoreWithoutDamage)
{
    // Each makes the missing database at the same moment; none may take another's half-made
    // file for an emptied one.
    const int consoles = 6;
    // The pipe is a starting gate. Nobody writes to it; each child blocks in read until the last
    // writing end is closed, and read then answers 0.
    int go[2];
    ASSERT_EQ(0, pipe(go));
    std::vector<pid_t> children;
    for (int c = 0; c < consoles; ++c) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A child that kept its copy of the writing end would hold the gate shut for itself
            // and the others.
            close(go[1]);
            char byte;
            if (read(go[0], &byte, 1) != 0)
                _exit(100);
            damageLog log;
            int failures =
                stored([&] { return registrySetValue(machine, "K", registryValue::dword("C" + std::to_string(c), 1)); });
            // Packs two counts into one exit status: units for the failed write and tens for
            // damage reports, so 20 would mean two reports and no failure.
            _exit(failures + static_cast<int>(log.reports.size()) * 10);
        }
        children.push_back(child);
    }
    close(go[0]);
    close(go[1]); // all start now
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(0, WEXITSTATUS(status));
    }
    // One value per child, C0 to C5. A child that made a database over another's would have lost
    // some of them.
    EXPECT_EQ(static_cast<size_t>(consoles), valueNames(machine, "K").size());
    for (const auto& e : std::filesystem::directory_iterator(config()))
        EXPECT_EQ(std::string::npos, e.path().filename().string().find("damaged")) << e.path();
}

TEST_F(registryStore, AnImportOverAnEmptiedDatabaseSetsItAsideAndRestores)
{
    // The way back after a bad copy: import the last export.
    env.dir().write("config/settings.db", "");
    damageLog log;
    registryParseError error;
    // The import finds the empty file before it stores anything, sets it aside like other damage,
    // and goes on into a new database.
    ASSERT_EQ(0, registryImportText("M.O.R.V.I.K. Registry Version 1\n[HKEY_LOCAL_MACHINE\\K]\n\"A\"=dword:00000005\n", error));
    EXPECT_EQ(5, number(machine, "K", "A"));
    ASSERT_EQ(1u, log.reports.size());
    EXPECT_EQ("le fichier est vide", log.reports[0].reason);
    ASSERT_FALSE(log.reports[0].keptAs.empty());
    // The file set aside is as empty as the one that was found.
    EXPECT_EQ("", tempDir::read(log.reports[0].keptAs));
    registryClose();
    EXPECT_EQ(5, number(machine, "K", "A"));
}

TEST_F(registryStore, DamageFoundByAWriteKeepsTheWriteAndTheOldFile)
{
    env.dir().write("config/settings.db", "garbage\n");
    damageLog log;
    // The write itself meets the damage, and has to answer 0 with its value in the new database
    // instead of failing for the old one.
    ASSERT_EQ(0, registrySetValue(machine, "K", registryValue::dword("A", 1)));
    ASSERT_EQ(1u, log.reports.size());
    EXPECT_EQ("garbage\n", tempDir::read(log.reports[0].keptAs));
    EXPECT_EQ(1, number(machine, "K", "A"));

    // A second damaged database in the same second gets its own name.
    registryClose();
    std::filesystem::remove(database());
    // No time passes between the two damages on purpose: names made from the time alone would
    // collide, and the second file would replace the first.
    env.dir().write("config/settings.db", "garbage again\n");
    EXPECT_EQ(-1, number(machine, "K", "A"));
    ASSERT_EQ(2u, log.reports.size());
    EXPECT_NE(log.reports[0].keptAs, log.reports[1].keptAs);
    EXPECT_EQ("garbage\n", tempDir::read(log.reports[0].keptAs));
    EXPECT_EQ("garbage again\n", tempDir::read(log.reports[1].keptAs));
}

namespace {
// Runs body in a child for which the configuration folder and its files cannot be written:
// as the super-user the child becomes "nobody", who owns none of them.
int withReadOnlyFolder(const std::string& root, const std::string& folder, const std::function<int()>& body)
{
    // The child then opens the store itself, under its own rights, instead of going on with a
    // connection that this process opened for writing.
    registryClose();
    for (const auto& e : std::filesystem::directory_iterator(folder))
        chmod(e.path().c_str(), 0644);
    // The child, as another user, has to pass through the root folder to reach the configuration
    // folder. Without this it would fail to read, and the test would show the wrong refusal.
    chmod(root.c_str(), 0755);
    // Without the write permission no file can be made, renamed or deleted in the folder.
    chmod(folder.c_str(), 0555);
    int rc = inChild([&] {
        // The group goes first, because after giving up the super-user's identity the process
        // could no longer change it. 100 keeps a failed change of user apart from the failures
        // that the bodies count.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            return 100;
        return body();
    });
    // The owner needs the write permission back, for the store's later changes and for removing
    // the folder.
    chmod(folder.c_str(), 0700);
    return rc;
}
}

TEST_F(registryStore, AReadOnlyFolderRefusesChangesAndNeverReportsThemDone)
{
    ASSERT_EQ(0, registrySetValue(machine, "K", registryValue::dword("A", 1)));
    ASSERT_EQ(0, registrySetValue(machine, "K\\Sub", registryValue::dword("B", 2)));
    EXPECT_EQ(0, withReadOnlyFolder(env.dir().path(), config(), [] {
                  int failures = 0;
                  // Counts 1 for anything but "no permission" or "read-only file system", so a
                  // change reported as done counts as a failure too.
                  auto refused = [&](int rc) { failures += rc != EACCES && rc != EROFS; };
                  refused(registrySetValue(machine, "K", registryValue::dword("A", 2)));
                  refused(registryDeleteValue(machine, "K", "A"));
                  refused(registryDeleteKey(machine, "K\\Sub"));
                  refused(registryCreateKey(machine, "New"));
                  refused(registryKeyWritable(machine, "K"));
                  refused(registryEditKey(machine, "K", false, [](registryKeyContents& key) { return key.remove("A"); }));
                  // What is not there is still not there.
                  failures += registryDeleteValue(machine, "K", "Missing") != ENOENT;
                  // Reads have to go on giving the old values after the refusals.
                  failures += number(machine, "K", "A") != 1 || number(machine, "K\\Sub", "B") != 2;
                  return failures;
              }));
    EXPECT_EQ(1, number(machine, "K", "A"));
    EXPECT_EQ(2, number(machine, "K\\Sub", "B"));
}

TEST_F(registryStore, ADamagedDatabaseInAReadOnlyFolderStaysUntilItCanBeMoved)
{
    env.dir().write("config/settings.db", "garbage\n");
    EXPECT_EQ(0, withReadOnlyFolder(env.dir().path(), config(), [this] {
                  damageLog log;
                  int failures = number(machine, "K", "A") != -1;
                  // The file cannot be renamed here, so the report comes with an empty keptAs:
                  // damage found, nothing set aside.
                  failures += log.reports.size() != 1 || !log.reports[0].keptAs.empty();
                  int rc = registrySetValue(machine, "K", registryValue::dword("A", 3));
                  // The change must fail, and not with ENOENT, which callers read as "not there"
                  // while a damaged file is in fact in the way.
                  failures += rc == 0 || rc == ENOENT;
                  failures += tempDir::read(database()) != "garbage\n";
                  failures += log.reports.size() != 1;
                  return failures;
              }));

    // Once the folder allows it, the next change sets the database aside and is stored.
    damageLog log;
    EXPECT_EQ(-1, number(machine, "K", "A"));
    ASSERT_EQ(1u, log.reports.size());
    ASSERT_FALSE(log.reports[0].keptAs.empty());
    EXPECT_EQ("garbage\n", tempDir::read(log.reports[0].keptAs));
    ASSERT_EQ(0, registrySetValue(machine, "K", registryValue::dword("A", 4)));
    EXPECT_EQ(4, number(machine, "K", "A"));
}

TEST_F(registryStore, ADamagedDatabaseIsNotMovedWithoutTheLock)
{
    // A lock file that cannot be opened (a link to nowhere) in a writable folder.
    env.dir().write("config/settings.db", "garbage\n");
    // The link's target lies in a folder that does not exist, so opening the lock fails even for
    // the super-user, for whom a permission would not be enough.
    ASSERT_EQ(0, symlink("/nonexistent/morvik.lock", (config() + "/settings.lock").c_str()));
    damageLog log;
    EXPECT_EQ(-1, number(machine, "K", "A"));
    ASSERT_EQ(1u, log.reports.size());
    // The folder could be written, but moving the file without the lock might take away a database
    // that another console has just made. So the damage is reported and the file stays.
    EXPECT_TRUE(log.reports[0].keptAs.empty());
    EXPECT_EQ("garbage\n", tempDir::read(database()));
    int rc = registrySetValue(machine, "K", registryValue::dword("A", 1));
    EXPECT_TRUE(rc != 0 && rc != ENOENT) << rc;
    EXPECT_EQ("garbage\n", tempDir::read(database()));
    EXPECT_EQ(1u, log.reports.size()) << "reported once";
}

TEST_F(registryStore, WithoutAReporterDamageGoesToStandardErrorAndIsKept)
{
    // Empties what earlier tests may have left, so that the count of one below belongs to this
    // test.
    takeRegistryDamageBacklog();
    env.dir().write("config/settings.db", "garbage\n");
    testing::internal::CaptureStderr();
    // No damageLog is alive here, so the report takes the other way: printed, and held until
    // someone asks for it.
    EXPECT_EQ(-1, number(machine, "K", "A"));
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, printed.find(database() + " est endommagée (")) << printed;
    std::vector<registryDamage> kept = takeRegistryDamageBacklog();
    ASSERT_EQ(1u, kept.size());
    EXPECT_EQ(database(), kept[0].file);
    EXPECT_NE(std::string::npos, printed.find(kept[0].keptAs));
    // Taking the reports also empties the list, so each is handed out once.
    EXPECT_TRUE(takeRegistryDamageBacklog().empty());

    // Reports that a reporter took are not kept for later.
    env.dir().write("config/settings.db", "garbage again\n");
    {
        // The inner block ends this log before the list is looked at, so the check runs with the
        // earlier reporter back in place.
        damageLog log;
        EXPECT_EQ(-1, number(machine, "K", "A"));
        EXPECT_EQ(1u, log.reports.size());
    }
    EXPECT_TRUE(takeRegistryDamageBacklog().empty());
}

TEST_F(registryStore, TheFolderIsMadeWhenMissingAndRefusesChangesWhenItCannotBe)
{
    // The configuration folder cannot be made below a plain file, whoever runs the test.
    env.dir().write("plain", "x");
    // "plain" is a file, so a path through it gives ENOTDIR. A lack of permission would not stop
    // the super-user.
    setenv("MORVIK_CONFIG_DIR", env.dir().file("plain/config").c_str(), 1);
    EXPECT_EQ(ENOTDIR, registrySetValue(machine, "K", registryValue::dword("A", 1)));
    EXPECT_EQ(ENOTDIR, registryCreateKey(machine, "K"));
    // Reads treat a folder that cannot exist like an empty store; the error belongs to changes.
    EXPECT_FALSE(registryKeyExists(machine, "K"));
    EXPECT_EQ(-1, number(machine, "K", "A"));

    // A folder that is missing is made, with the folders above it, by the first change only.
    std::string deep = env.dir().file("missing/one/config");
    setenv("MORVIK_CONFIG_DIR", deep.c_str(), 1);
    // The store looks in the new folder at once, without a registryClose in between, and a read
    // leaves the disk as it was.
    EXPECT_EQ(-1, number(machine, "K", "A"));
    EXPECT_FALSE(std::filesystem::exists(env.dir().file("missing")));
    EXPECT_EQ(0, registrySetValue(machine, "K", registryValue::dword("A", 1)));
    EXPECT_TRUE(std::filesystem::exists(deep + "/settings.db"));
    // Back to a folder in which this test has stored nothing: the value written under the deep
    // folder must not show through from memory.
    setenv("MORVIK_CONFIG_DIR", config().c_str(), 1);
    EXPECT_EQ(-1, number(machine, "K", "A")) << "the store follows the folder";
}

TEST_F(registryStore, AFullDiskFailsClearlyAndTheStoreWorksAgainWithRoom)
{
    ASSERT_EQ(0, registrySetValue(machine, "K", registryValue::dword("A", 1)));
    EXPECT_EQ(0, inChild([] {
                  // The signal sent for a write beyond the limit would kill the child; ignored, it
                  // leaves the write to fail with EFBIG, which the store can answer.
                  signal(SIGXFSZ, SIG_IGN);
                  // No file may grow past 1 MiB, while the value below has 2 MiB, so its write
                  // must break off partway.
                  struct rlimit room = {1 << 20, RLIM_INFINITY};
                  setrlimit(RLIMIT_FSIZE, &room);
                  int failures = 0;
                  int rc = registrySetValue(machine, "K", registryValue::string("Big", std::string(2 << 20, 'x')));
                  failures += rc != EFBIG && rc != ENOSPC;
                  // A write that broke off leaves the earlier value and no trace of the new one.
                  failures += number(machine, "K", "A") != 1 || text(machine, "K", "Big") != "<missing>";
                  // Small changes still fit; deletes of what is not there stay "not there".
                  failures += registrySetValue(machine, "K", registryValue::dword("A", 2)) != 0;
                  failures += registryDeleteValue(machine, "K", "Big") != ENOENT;
                  // Lifting the limit stands for room made on the disk; the same process has to
                  // store the large value without reopening.
                  room.rlim_cur = RLIM_INFINITY;
                  setrlimit(RLIMIT_FSIZE, &room);
                  failures += registrySetValue(machine, "K", registryValue::string("Big", std::string(2 << 20, 'y'))) != 0;
                  return failures;
              }));
    // Makes the parent read what the child left in the files, the letters y and not the x of the
    // failed try.
    registryClose();
    EXPECT_EQ(2, number(machine, "K", "A"));
    EXPECT_EQ(std::string(2 << 20, 'y'), text(machine, "K", "Big"));
}

namespace {
mode_t modeOf(const std::string& path)
{
    struct stat st {};
    // Keeps the permission bits and drops the file's kind. A missing file gives 0 and so fails a
    // comparison with 0600 or 0700.
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class scopedUmask {
public:
    // umask sets the new mask and returns the earlier one. It holds for the whole process, so it
    // must be put back for the tests that follow.
    explicit scopedUmask(mode_t mask) : before(umask(mask)) {}
    ~scopedUmask() { umask(before); }
    scopedUmask(const scopedUmask&) = delete;
    scopedUmask& operator=(const scopedUmask&) = delete;

private:
    mode_t before;
};
}

TEST_F(registryStore, FilesOfTheStoreAreTheOwnersAloneWhateverTheUmask)
{
    // Under 022 a file made with the usual 0666 would be 0644, and under 0 it would stay 0666.
    // Finding 0600 under both shows that the modes do not lean on the mask.
    for (mode_t mask : {mode_t(022), mode_t(0)}) {
        SCOPED_TRACE(mask ? "umask 022" : "umask 0");
        registryClose();
        std::filesystem::remove_all(config());
        scopedUmask permissive(mask);
        ASSERT_EQ(0, registrySetValue(machine, "K", registryValue::dword("A", 1)));
        std::string exportFile = env.dir().file("settings.reg");
        // Without an old file, the mode checked below is the one the export itself gave.
        std::filesystem::remove(exportFile);
        EXPECT_EQ(0, registryExportFile(exportFile));
        EXPECT_EQ(exported(), tempDir::read(exportFile));
        EXPECT_EQ(0700u, modeOf(config()));
        // The log and its index exist while the store is open, so they are checked before
        // registryClose takes them away.
        for (const char* file : {"settings.db", "settings.db-wal", "settings.db-shm", "settings.lock"})
            EXPECT_EQ(0600u, modeOf(config() + "/" + file)) << file;
        EXPECT_EQ(0600u, modeOf(exportFile));

        // A damaged database that someone left readable by all is set aside for its owner alone.
        registryClose();
        env.dir().write("config/settings.db", "garbage\n");
        // The rename alone would carry 0644 along to the file set aside; the check below asks for
        // 0600.
        chmod(database().c_str(), 0644);
        damageLog log;
        EXPECT_EQ(-1, number(machine, "K", "A"));
        ASSERT_EQ(1u, log.reports.size());
        EXPECT_EQ(0600u, modeOf(log.reports[0].keptAs));
    }
}

TEST_F(registryStore, AnExportReplacesTheFileWholeOrSaysWhyNot)
{
    ASSERT_EQ(0, registrySetValue(machine, "K", registryValue::dword("A", 1)));
    // Far longer than the new export: writing over it in place without cutting it would leave
    // letters at the end.
    std::string file = env.dir().write("settings.reg", std::string(100000, 'o'));
    ASSERT_EQ(0, chmod(file.c_str(), 0644));
    ASSERT_EQ(0, registryExportFile(file));
    EXPECT_EQ(exported(), tempDir::read(file)) << "nothing of the longer old file is left";
    EXPECT_EQ(0600u, modeOf(file)) << "the security settings are the owner's alone";
    EXPECT_EQ(ENOENT, registryExportFile(env.dir().file("missing/settings.reg")));
    EXPECT_EQ(EISDIR, registryExportFile(config()));

    // A disk that fills during the export leaves the earlier export whole, and no part beside.
    std::string earlier = tempDir::read(file);
    // 200,000 bytes become still more characters as a hex list, well past the 64 KiB that the
    // child may write to one file.
    ASSERT_EQ(0, registrySetValue(machine, "K", registryValue::binary("Big", std::string(200000, 'b'))));
    EXPECT_EQ(0, inChild([&] {
                  signal(SIGXFSZ, SIG_IGN);
                  struct rlimit room = {64 << 10, RLIM_INFINITY};
                  setrlimit(RLIMIT_FSIZE, &room);
                  // The full disk has to come back as an error, since the caller would otherwise
                  // take the old file for the new export.
                  return registryExportFile(file) == EFBIG ? 0 : 1;
              }));
    EXPECT_EQ(earlier, tempDir::read(file));
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(env.dir().path()))
        files += entry.path().filename().string().starts_with("settings.reg");
    EXPECT_EQ(1u, files);
}

namespace {
// Kept outside the class because the hook is a plain function, which cannot carry an object along.
int folded = 0, foldsWaited = 0;
void countFolds(const char* step)
{
    folded += std::string(step) == "folded";
    foldsWaited += std::string(step) == "fold waited";
}

// The folds of the log while it lives.
class foldCount {
public:
    foldCount()
    {
        // Set to zero before the hook goes in, so the counts cover this object's life alone.
        folded = foldsWaited = 0;
        setRegistryWriteStepHook(countFolds);
    }
    ~foldCount() { setRegistryWriteStepHook(nullptr); }
};
}

// The log is folded at the change that makes it hold the fold's length, and written from its
// start again: with one console its file never holds much more than that.
TEST_F(registryStore, TheLogIsFoldedOnceItHoldsTheFoldLengthAndWrittenAgainFromItsStart)
{
    // 64 KiB of slack: the change that reaches the fold's length is written first and folded
    // after, so the file may end a little above it.
    const off_t change = 64 << 10; // well above what one change of 2 KB writes to the log
    off_t longest = 0;
    {
        foldCount folds;
        // 2,000 changes of a good 2,000 bytes each write over 4,000,000 bytes to the log, spread
        // over 100 keys that are written again and again.
        for (int i = 0; i < 2000; ++i) {
            ASSERT_EQ(0, registrySetValue(machine, "Register Data\\R" + std::to_string(i % 100),
                                          registryValue::string("Limit", std::string(2000, 'x') + std::to_string(i))));
            longest = std::max(longest, logLength());
        }
        EXPECT_GE(folded, 2);
        // With one console nobody is in the way, so no fold has to wait.
        EXPECT_EQ(0, foldsWaited);
    }
    // Guards the upper bound from passing for the wrong reason, such as a log that is hardly used.
    EXPECT_GT(longest, registryLogFoldBytes / 2);
    EXPECT_LE(longest, registryLogFoldBytes + change);
    // The last change, i = 1999, went to R99, as 1999 % 100 is 99.
    EXPECT_EQ(std::string(2000, 'x') + "1999", text(machine, "Register Data\\R99", "Limit"));
}

// Another console in the middle of a read keeps the log from being folded: the fold waits for
// it, gives up, and is tried again at each change until it lets go; then the log is folded and
// its file cut back.
TEST_F(registryStore, AFoldThatAnotherReaderHeldUpIsDoneOnceItLetsGo)
{
    ASSERT_EQ(0, registrySetValue(machine, "K", registryValue::dword("A", 1)));
    sqlite3* reader = nullptr;
    // A second SQLite connection, opened past the store's own calls, plays the other console.
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(database().c_str(), &reader, SQLITE_OPEN_READWRITE, nullptr));
    // BEGIN alone holds nothing in SQLite; the SELECT starts the read, and its view of the data
    // keeps the log from being started over.
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM vals;", nullptr, nullptr, nullptr));
    foldCount folds;
    const std::string big(1 << 20, 'b');
    // Five changes of 1 MiB carry the log past the fold's length while the reader still holds it,
    // and each must be stored all the same.
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(0, registrySetValue(machine, "K", registryValue::binary("Big" + std::to_string(i), big)));
    EXPECT_EQ(0, folded);
    EXPECT_GE(foldsWaited, 1) << "the change that passed the fold's length tried";
    // The log has outgrown the bound that holds for one console: the price of letting the reader
    // finish.
    EXPECT_GT(logLength(), registryLogFoldBytes);

    ASSERT_EQ(SQLITE_OK, sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr));
    sqlite3_close(reader);
    ASSERT_EQ(0, registrySetValue(machine, "K", registryValue::dword("A", 2)));
    // The first change after the reader let go does the overdue fold.
    EXPECT_EQ(1, folded);
    // One more change, written from the log's start, comes before the file's length is checked.
    ASSERT_EQ(0, registrySetValue(machine, "K", registryValue::dword("A", 3)));
    EXPECT_LE(logLength(), registryLogKeptBytes);
    EXPECT_EQ(3, number(machine, "K", "A"));
    registryValue v;
    ASSERT_EQ(0, registryQueryValue(machine, "K", "Big4", v));
    // A value stored while the fold was held up has come through the fold whole.
    EXPECT_EQ(big, v.data);
}

// Consoles changing settings at a high rate at once lose none of their changes, and once they
// stop the next fold leaves the log's file within its bound. (How long the log grows while
// they write depends on how the machine runs them: bench/settings.cpp measures it.)
TEST_F(registryStore, ChangesFromSeveralProcessesAtOnceAreKeptAndTheLogFoldedAfter)
{
    // Each writer has its own key S0, S1 or S2, so a missing value means a lost write, not one
    // replaced by a neighbour. Its 600 changes go to 50 keys, 12 times each.
    auto writeMany = [](int writer) {
        for (int i = 0; i < 600; ++i) {
            std::string path = "Register Data\\S" + std::to_string(writer) + "\\R" + std::to_string(i % 50);
            if (stored([&] {
                    return registrySetValue(machine, path,
                                            registryValue::string("Limit", std::string(900, 'x') + std::to_string(i)));
                }))
                return 1;
        }
        return 0;
    };
    ASSERT_EQ(0, registryCreateKey(machine, "Register Data"));
    std::vector<pid_t> children;
    for (int c = 1; c <= 2; ++c) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            _exit(writeMany(c));
        children.push_back(child);
    }
    // The parent writes at the same time as its two children, as writer 0.
    EXPECT_EQ(0, writeMany(0));
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int writer = 0; writer < 3; ++writer)
        EXPECT_EQ(std::string(900, 'x') + "599", text(machine, "Register Data\\S" + std::to_string(writer) + "\\R49", "Limit"));

    foldCount folds;
    // How full the log is after the race is not known, so this writes until a fold happens; the
    // 10,000 only keeps a failing test from running on.
    for (int i = 0; folded == 0 && i < 10000; ++i)
        ASSERT_EQ(0, registrySetValue(machine, "Register Data\\S0\\R0",
                                      registryValue::string("Limit", std::string(2000, 'y') + std::to_string(i))));
    // The loop ends at the first fold, so exactly one is counted.
    EXPECT_EQ(1, folded);
    EXPECT_EQ(0, foldsWaited);
    ASSERT_EQ(0, registrySetValue(machine, "Register Data\\S0\\R0", registryValue::string("Limit", "z")));
    EXPECT_LE(logLength(), registryLogKeptBytes);
}

TEST_F(registryStore, ConfigurationFolderFollowsTheEnvironment)
{
    // had tells a variable that was not set from one that was set to nothing, which the restoring
    // at the end must treat differently.
    struct saved {
        const char* name;
        std::string value;
        bool had;
    } vars[] = {{"MORVIK_CONFIG_DIR", {}, false}, {"XDG_CONFIG_HOME", {}, false}, {"HOME", {}, false}};
    // The values are copied, because the text that getenv points to may change once setenv is
    // called.
    for (auto& v : vars)
        if (const char* s = getenv(v.name))
            v.value = s, v.had = true;

    setenv("HOME", "/home/op", 1);
    setenv("XDG_CONFIG_HOME", "/xdg", 1);
    setenv("MORVIK_CONFIG_DIR", "/conf", 1);
    // The program's own variable comes before XDG_CONFIG_HOME, which comes before HOME. The first
    // is used as it is, the others get a folder below them.
    EXPECT_EQ("/conf", registryConfigFolder());
    EXPECT_EQ("/conf/settings.db", registryHiveFile(machine));
    // Both hives live in the same file.
    EXPECT_EQ("/conf/settings.db", registryHiveFile(user));
    unsetenv("MORVIK_CONFIG_DIR");
    EXPECT_EQ("/xdg/morvik", registryConfigFolder());
    setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_EQ("/home/op/.config/morvik", registryConfigFolder()) << "a relative XDG_CONFIG_HOME is ignored";
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ("/home/op/.config/morvik", registryConfigFolder());

    // The environment belongs to the whole process: a later test would otherwise look for its
    // store under /home/op.
    for (auto& v : vars) {
        if (v.had)
            setenv(v.name, v.value.c_str(), 1);
        else
            unsetenv(v.name);
    }
}

TEST_F(registryStore, ThreadsDoNotLoseEachOthersWrites)
{
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        // t is captured by value, because the loop changes it while the threads are starting.
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 25; ++i) {
                std::string name = "T" + std::to_string(t) + "-" + std::to_string(i);
                if (registrySetValue(machine, "Shared", registryValue::dword(name, static_cast<uint32_t>(i))) != 0)
                    ++failures;
                registryValue v;
                // A thread has to see its own write at once, whatever the other threads store in
                // between.
                if (registryQueryValue(machine, "Shared", name, v) != 0)
                    ++failures;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(0, failures.load());
    registryClose();
    // 4 threads with 25 names each make 100. A write that put back an older copy of the key would
    // have dropped some.
    EXPECT_EQ(100u, valueNames(machine, "Shared").size());
}

TEST_F(registryStore, ProcessesDoNotLoseEachOthersWrites)
{
    const int perWriter = 50;
    ASSERT_EQ(0, registryCreateKey(machine, "Shared"));
    std::vector<pid_t> children;
    // Three children and the parent write to the same key, so each change has to build on the
    // latest state of the others.
    for (int c = 0; c < 3; ++c) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int failures = 0;
            for (int i = 0; i < perWriter; ++i) {
                std::string name = "P" + std::to_string(c) + "-" + std::to_string(i);
                failures += stored([&] { return registrySetValue(machine, "Shared", registryValue::dword(name, 1)); });
                // Each name also becomes a subkey. Deleting the value of that name later must not
                // touch the key.
                failures += stored([&] { return registrySetValue(machine, "Shared\\" + name, registryValue::dword("Mine", 1)); });
                // Each writer deletes one of its own values again; the others' stay.
                if (i % 10 == 9)
                    failures += stored([&] { return registryDeleteValue(machine, "Shared", name); });
            }
            _exit(failures);
        }
        children.push_back(child);
    }
    for (int i = 0; i < perWriter; ++i)
        EXPECT_EQ(0, stored([&] {
                      return registrySetValue(machine, "Shared", registryValue::dword("Parent-" + std::to_string(i), 1));
                  }));
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        // A child that was killed has no exit status, so that is ruled out before the count of
        // failures is read.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(0, WEXITSTATUS(status));
    }
    registryKeyContents key;
    ASSERT_EQ(0, registryReadKey(machine, "Shared", key));
    // Four writers times 50 make 200. Each child deletes the five with i = 9, 19, 29, 39 and 49,
    // which takes off 150 / 10 = 15 and leaves 185. The parent makes no subkeys, hence 150 below.
    EXPECT_EQ(4u * perWriter - 3 * perWriter / 10, key.values.size());
    EXPECT_EQ(3u * perWriter, key.subkeys.size());
    // Taken before closing, from what this process has gathered of the others' changes, and
    // compared with a fresh read.
    std::string seen = exported();
    registryClose();
    EXPECT_EQ(seen, exported()) << "the cache holds what the database holds";
}

TEST_F(registryStore, KillingAWriterAtRandomKeepsEveryChangeReportedDone)
{
    // The child stores generation after generation and tells the parent each one that was
    // answered 0; the parent kills it at a random moment. The store must open and hold the
    // last reported generation, or the one after it (stored, not yet reported).
    damageLog log;
    // A fixed seed draws the same targets in each run, though the exact moment of the kill still
    // varies.
    std::mt19937 random(12345);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        int progress[2];
        ASSERT_EQ(0, pipe(progress));
        // Closed before the fork, so that the child opens its own connection and does not share
        // one with the parent.
        registryClose();
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(progress[0]);
            for (uint32_t g = 1;; ++g) {
                // The key does not exist in a round's first change, so the edit is told to create
                // it.
                int rc = registryEditKey(machine, "Generations", true, [&](registryKeyContents& key) {
                    key.set(registryValue::dword("Generation", g));
                    // The padding follows from the generation: g = 8 gives 1000 + 1 * 3000 = 4,000
                    // letters i. Number and padding are set in one edit, so a half-stored change
                    // would show as a mismatch.
                    key.set(registryValue::string("Padding", std::string(1000 + g % 7 * 3000, static_cast<char>('a' + g % 26))));
                    return true;
                });
                // The number is sent only after the store answered 0; sent earlier, it would
                // promise a change that may not be stored.
                if (rc != 0 || write(progress[1], &g, sizeof g) != sizeof g)
                    _exit(1);
            }
        }
        // With a writing end still open in the parent, the reads below would never meet the pipe's
        // end and would block.
        close(progress[1]);
        // The kill lands somewhere in the change after a random number of them.
        uint32_t target = 1 + random() % 60, reported = 0, g;
        while (reported < target && read(progress[0], &g, sizeof g) == sizeof g)
            reported = g;
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // Empties the pipe of reports sent before the kill but not read yet; without them reported
        // would be too low and a correct store would seem to be ahead.
        while (read(progress[0], &g, sizeof g) == sizeof g)
            reported = g;
        close(progress[0]);
        // The child must have died of the kill; leaving by itself would mean that a change or a
        // report had failed.
        ASSERT_TRUE(WIFSIGNALED(status));

        int64_t found = number(machine, "Generations", "Generation");
        // The one ahead is a change stored just before the child could report it. Anything lower
        // is a change lost after it was reported.
        EXPECT_TRUE(found == reported || found == reported + 1) << "found " << found << ", reported " << reported;
        if (found > 0) {
            EXPECT_EQ(std::string(1000 + found % 7 * 3000, static_cast<char>('a' + found % 26)),
                      text(machine, "Generations", "Padding"));
        }
        registryClose();
        // Each round starts from an empty folder, so the child's first generation is 1 again.
        std::filesystem::remove_all(config());
    }
    EXPECT_TRUE(log.reports.empty());
}

namespace {
const char* stopAt = nullptr;
void killAtStep(const char* step)
{
    // SIGKILL cannot be caught: no destructor runs, no transaction is rolled back and nothing is
    // closed, much as in a crash at that step.
    if (std::string(step) == stopAt)
        kill(getpid(), SIGKILL);
}
}

TEST_F(registryStore, KilledAtEachStepOfAChangeTheStoreHoldsTheOldOrTheNew)
{
    struct step {
        const char* name;
        // Whether the new text must be found afterwards. Before "committed" the old one has to
        // stand, from then on the new.
        bool stored;
    } steps[] = {{"began", false}, {"written", false}, {"committed", true}};
    damageLog log;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        // Puts the old text back, as the round before may have left the new one.
        ASSERT_EQ(0, registrySetValue(machine, "K", registryValue::string("Text", "old")));
        // -1 means killed by a signal. Had the step never come, the body would return 0 and the
        // test would fail instead of passing unnoticed.
        EXPECT_EQ(-1, inChild([&] {
            stopAt = s.name;
            setRegistryWriteStepHook(killAtStep);
            registrySetValue(machine, "K", registryValue::string("Text", std::string(100000, 'n')));
            return 0;
        }));
        EXPECT_EQ(s.stored ? std::string(100000, 'n') : "old", text(machine, "K", "Text"));
        registryClose();
        // Looked at twice: as the running process sees it right after the kill, and again when the
        // store is opened anew.
        EXPECT_EQ(s.stored ? std::string(100000, 'n') : "old", text(machine, "K", "Text"));
    }
    EXPECT_TRUE(log.reports.empty());
}

namespace {
void stopAtBegan(const char* step)
{
    // At this step the child has begun its write and holds the lock; stopped, it neither finishes
    // nor lets go.
    if (std::string(step) == "began")
        raise(SIGSTOP);
}
}

TEST_F(registryStore, AStoppedConsoleHoldingTheStoreDelaysChangesOnlyBriefly)
{
    ASSERT_EQ(0, registrySetValue(machine, "K", registryValue::dword("A", 1)));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setRegistryWriteStepHook(stopAtBegan);
        registrySetValue(machine, "K", registryValue::dword("A", 2));
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, WUNTRACED));
    ASSERT_TRUE(WIFSTOPPED(status)) << "the child holds the write lock, stopped";

    // The change waits for the other console (a bound on the real time, whatever the load),
    // then gives up: EBUSY, not a wait for ever nor a failure at once.
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(EBUSY, registrySetValue(machine, "K", registryValue::dword("A", 3)));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500))
        << "it waited for the other console first";
    // The child's 2 was never committed, so the value is still 1, and with a write-ahead log
    // readers need not wait for a writer.
    EXPECT_EQ(1, number(machine, "K", "A")) << "reads go on";

    // The system frees a dead process's locks, and its unfinished change is dropped with it, so
    // the next write goes through.
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    EXPECT_EQ(0, registrySetValue(machine, "K", registryValue::dword("A", 4)));
    EXPECT_EQ(4, number(machine, "K", "A"));
}
