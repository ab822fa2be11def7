#include <gtest/gtest.h>

#include "platform/registry.h"
#include "platform/registryfile.h"
#include "support/tempdir.h"
#include "support/unprivileged.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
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
        old = setRegistryDamageReporter([this](const registryDamage& d) { reports.push_back(d); });
    }
    ~damageLog() { setRegistryDamageReporter(old); }
    std::vector<registryDamage> reports;

private:
    registryDamageReporter old;
};

class registryStore : public ::testing::Test {
protected:
    void SetUp() override { registryClose(); }
    void TearDown() override { registryClose(); }

    std::string config() const { return env.dir().file("config"); }
    std::string machineFile() const { return config() + "/machine.reg"; }

    static std::string text(registryHive hive, const std::string& path, const std::string& name)
    {
        registryValue v;
        std::string s;
        if (registryQueryValue(hive, path, name, v) != 0 || !v.asString(s))
            return "<missing>";
        return s;
    }
    static int64_t number(registryHive hive, const std::string& path, const std::string& name)
    {
        registryValue v;
        uint32_t n = 0;
        if (registryQueryValue(hive, path, name, v) != 0 || !v.asDword(n))
            return -1;
        return n;
    }
    static std::vector<std::string> valueNames(registryHive hive, const std::string& path)
    {
        registryKeyContents key;
        registryReadKey(hive, path, key);
        std::vector<std::string> names;
        for (const auto& v : key.values)
            names.push_back(v.name);
        return names;
    }

    isolatedEnvironment env;
};
}

TEST_F(registryStore, ValuesSurviveReopeningInTheirTypes)
{
    std::string awkward = std::string("quote \" backslash \\ tab\t newline\n nul", 36) + '\0' + "end \xE9t\xE9 \x81\x80";
    std::string bytes;
    for (int i = 0; i < 200; ++i)
        bytes += static_cast<char>(i * 7);
    registryValue multi;
    multi.name = "Multi";
    multi.type = 7;
    multi.data = std::string("a\0b\0\0", 5);
    registryValue shortDword;
    shortDword.name = "Short";
    shortDword.type = registryDword;
    shortDword.data = "\x01\x02";

    ASSERT_EQ(0, registrySetValue(machine, settingsKey, registryValue::dword("LogFileSize", 2048)));
    ASSERT_EQ(0, registrySetValue(machine, settingsKey, registryValue::string("Awkward \"name\" \\", awkward)));
    ASSERT_EQ(0, registrySetValue(machine, settingsKey, registryValue::binary("Salt", bytes)));
    ASSERT_EQ(0, registrySetValue(machine, settingsKey, multi));
    ASSERT_EQ(0, registrySetValue(machine, settingsKey, shortDword));
    ASSERT_EQ(0, registrySetValue(machine, settingsKey, registryValue::string("", "unnamed")));
    ASSERT_EQ(0, registrySetValue(user, "Software\\Remote Stations\\Nord", registryValue::dword("ConnectNow", 1)));
    registryClose();

    std::string file = tempDir::read(machineFile());
    EXPECT_NE(std::string::npos, file.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\MORVIK Communications Inc.\\M.O.R.V.I.K.\\Settings]\n"));
    EXPECT_NE(std::string::npos, file.find("\"LogFileSize\"=dword:00000800\n"));
    EXPECT_NE(std::string::npos, file.find("@=\"unnamed\"\n"));
    EXPECT_NE(std::string::npos, file.find("\u00e9t\u00e9")) << "non-ASCII text is UTF-8 in the file";
    EXPECT_NE(std::string::npos, tempDir::read(config() + "/user.reg").find("[HKEY_CURRENT_USER\\Software\\Remote Stations\\Nord]"));

    registryKeyContents key;
    ASSERT_EQ(0, registryReadKey(machine, settingsKey, key));
    ASSERT_EQ(6u, key.values.size());
    EXPECT_EQ(2048, number(machine, settingsKey, "LogFileSize"));
    EXPECT_EQ(awkward, text(machine, settingsKey, "Awkward \"name\" \\"));
    EXPECT_EQ(bytes, key.find("Salt")->data);
    EXPECT_EQ(registryBinary, key.find("Salt")->type);
    EXPECT_EQ(multi.data, key.find("Multi")->data);
    EXPECT_EQ(7u, key.find("Multi")->type);
    EXPECT_EQ(shortDword.data, key.find("Short")->data);
    EXPECT_EQ(-1, number(machine, settingsKey, "Short")) << "a dword of two bytes is not a number";
    EXPECT_EQ("unnamed", text(machine, settingsKey, ""));
    EXPECT_EQ(1, number(user, "SOFTWARE\\REMOTE STATIONS\\nord", "connectnow"));
}

TEST_F(registryStore, NamesIgnoreAsciiCaseOnly)
{
    ASSERT_EQ(0, registrySetValue(machine, "Settings", registryValue::dword("Value", 1)));
    ASSERT_EQ(0, registrySetValue(machine, "SETTINGS", registryValue::dword("VALUE", 2)));
    ASSERT_EQ(0, registrySetValue(machine, "settings", registryValue::dword("\xC9t\xE9", 3)));
    ASSERT_EQ(0, registrySetValue(machine, "settings", registryValue::dword("\xE9t\xE9", 4)));

    registryKeyContents root;
    ASSERT_EQ(0, registryReadKey(machine, "", root));
    EXPECT_EQ(std::vector<std::string>{"Settings"}, root.subkeys) << "the key keeps its first spelling";
    EXPECT_EQ((std::vector<std::string>{"VALUE", "\xC9t\xE9", "\xE9t\xE9"}), valueNames(machine, "Settings"))
        << "a value takes the spelling of its last writer; letters beyond ASCII are not folded";
    EXPECT_EQ(2, number(machine, "Settings", "value"));
}

TEST_F(registryStore, EnumerationFollowsCreationOrder)
{
    for (const char* name : {"Zeta", "alpha", "Mid", "beta"}) {
        ASSERT_EQ(0, registrySetValue(machine, "Order", registryValue::dword(name, 0)));
        ASSERT_EQ(0, registryCreateKey(machine, std::string("Order\\") + name));
    }
    ASSERT_EQ(0, registrySetValue(machine, "Order", registryValue::dword("alpha", 5)));
    ASSERT_EQ(0, registryDeleteValue(machine, "Order", "Mid"));
    ASSERT_EQ(0, registrySetValue(machine, "Order", registryValue::dword("Mid", 1)));
    ASSERT_EQ(0, registryDeleteKey(machine, "Order\\alpha"));
    ASSERT_EQ(0, registryCreateKey(machine, "Order\\alpha\\deep"));
    registryClose();

    registryKeyContents key;
    ASSERT_EQ(0, registryReadKey(machine, "Order", key));
    EXPECT_EQ((std::vector<std::string>{"Zeta", "alpha", "beta", "Mid"}), valueNames(machine, "Order"));
    EXPECT_EQ((std::vector<std::string>{"Zeta", "Mid", "beta", "alpha"}), key.subkeys);
    EXPECT_TRUE(registryKeyExists(machine, "order\\ALPHA\\Deep"));
}

TEST_F(registryStore, MissingThingsAndBadNames)
{
    registryValue v;
    EXPECT_EQ(ENOENT, registryQueryValue(machine, "Nothing", "x", v));
    EXPECT_EQ(ENOENT, registryDeleteValue(machine, "Nothing", "x"));
    EXPECT_EQ(ENOENT, registryDeleteKey(machine, "Nothing"));
    EXPECT_FALSE(std::filesystem::exists(machineFile())) << "deleting what is not there writes nothing";

    ASSERT_EQ(0, registryCreateKey(machine, "Empty"));
    EXPECT_EQ(ENOENT, registryDeleteValue(machine, "Empty", "x"));
    EXPECT_EQ(EINVAL, registryCreateKey(machine, "a\\\\b"));
    EXPECT_EQ(EINVAL, registryCreateKey(machine, "line\nbreak"));
    EXPECT_EQ(EINVAL, registryDeleteKey(machine, ""));
    EXPECT_EQ(0, registryKeyWritable(machine, "Empty"));
    EXPECT_EQ(ENOENT, registryKeyWritable(machine, "Nothing"));
}

TEST_F(registryStore, LongNamesAndTextsAreKeptWhole)
{
    std::string longName(1000, 'n');
    std::string longText;
    for (int i = 0; i < 100000; ++i)
        longText += static_cast<char>('a' + i % 26);
    std::string longKey = std::string(300, 'k') + "\\" + std::string(300, 'K');
    ASSERT_EQ(0, registrySetValue(machine, longKey, registryValue::string(longName, longText)));
    registryClose();
    EXPECT_EQ(longText, text(machine, longKey, longName));
}

TEST_F(registryStore, HandWrittenFilesAreRead)
{
    env.dir().write("config/machine.reg",
                    "\xEF\xBB\xBF; written by hand\r\n"
                    "M.O.R.V.I.K. Registry Version 1\r\n"
                    "\r\n"
                    "[hkey_local_machine\\Settings]   \r\n"
                    "  \"LogFile\" = \"/var/log/caf\u00e9.log\"\r\n"
                    "\"Latin1\"=\"caf\xE9\"\n"
                    "\"Escapes\"=\"a\\tb\\x41\\n\"\n"
                    "\"Count\"=dword:2A\n"
                    "\"Count\"=DWORD:0000002b\n"
                    "\"Data\"=hex:01,02,\\\n"
                    "   03 , 04\n"
                    "\"Empty\"=hex:\n"
                    "[HKEY_LOCAL_MACHINE\\Settings\\Sub]\n");
    EXPECT_EQ("/var/log/caf\xE9.log", text(machine, "Settings", "LogFile"));
    EXPECT_EQ("caf\xE9", text(machine, "Settings", "Latin1"));
    EXPECT_EQ("a\tbA\n", text(machine, "Settings", "Escapes"));
    EXPECT_EQ(43, number(machine, "Settings", "Count"));
    registryValue v;
    ASSERT_EQ(0, registryQueryValue(machine, "Settings", "Data", v));
    EXPECT_EQ(std::string("\x01\x02\x03\x04"), v.data);
    ASSERT_EQ(0, registryQueryValue(machine, "Settings", "Empty", v));
    EXPECT_EQ("", v.data);
    EXPECT_TRUE(registryKeyExists(machine, "Settings\\Sub"));
    EXPECT_EQ((std::vector<std::string>{"LogFile", "Latin1", "Escapes", "Count", "Data", "Empty"}),
              valueNames(machine, "Settings"));
}

TEST_F(registryStore, ChangesOfOtherWritersAreSeen)
{
    ASSERT_EQ(0, registrySetValue(machine, "K", registryValue::dword("N", 1)));
    EXPECT_EQ(1, number(machine, "K", "N"));
    // Another program replaces the file; one of the same size edits it in place.
    env.dir().write("config/machine.reg.new", "[HKEY_LOCAL_MACHINE\\K]\n\"N\"=dword:00000002\n");
    std::filesystem::rename(env.dir().file("config/machine.reg.new"), machineFile());
    EXPECT_EQ(2, number(machine, "K", "N"));
    env.dir().write("config/machine.reg", "[HKEY_LOCAL_MACHINE\\K]\n\"N\"=dword:00000003\n");
    EXPECT_EQ(3, number(machine, "K", "N"));
    ASSERT_EQ(0, registrySetValue(machine, "K", registryValue::dword("M", 4)));
    EXPECT_EQ(3, number(machine, "K", "N")) << "a write starts from what is in the file";
}

TEST_F(registryStore, DamagedFilesAreReportedAndSetAside)
{
    struct damaged {
        const char* text;
        int line;
    } cases[] = {
        {"[HKEY_LOCAL_MACHINE\\K]\n\"A\"=dword:1\n\"B\"=\"unterminated\n", 3},
        {"\"A\"=dword:1\n", 1},
        {"[HKEY_CURRENT_USER\\K]\n", 1},
        {"[HKEY_LOCAL_MACHINE\\K\n", 1},
        {"[HKEY_LOCAL_MACHINE\\K]\n\"A\"=dword:123456789\n", 2},
        {"[HKEY_LOCAL_MACHINE\\K]\n\"A\"=hex:1,2\n", 2},
        {"[HKEY_LOCAL_MACHINE\\K]\n\"A\"=hex:01,\n", 2},
        {"[HKEY_LOCAL_MACHINE\\K]\n\"A\"=hex:01,\\\n", 2},
        {"[HKEY_LOCAL_MACHINE\\K]\n\"A\"=\"bad \\q escape\"\n", 2},
        {"[HKEY_LOCAL_MACHINE\\K]\n\"A\"=\"x\" trailing\n", 2},
        {"[HKEY_LOCAL_MACHINE\\K]\nA=dword:1\n", 2},
        {"[HKEY_LOCAL_MACHINE\\K\\\\L]\n", 1},
        {"M.O.R.V.I.K. Registry Version 2\n", 1},
        {"[HKEY_LOCAL_MACHINE\\K]\n\"A\"=sz:x\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        registryClose();
        std::filesystem::remove_all(config());
        env.dir().write("config/machine.reg", c.text);
        damageLog log;
        EXPECT_EQ(-1, number(machine, "K", "A"));
        ASSERT_EQ(1u, log.reports.size());
        EXPECT_EQ(machineFile(), log.reports[0].file);
        EXPECT_EQ(c.line, log.reports[0].line);
        EXPECT_FALSE(log.reports[0].reason.empty());
        ASSERT_FALSE(log.reports[0].keptAs.empty());
        EXPECT_EQ(c.text, tempDir::read(log.reports[0].keptAs)) << "the damaged file is kept whole";
        EXPECT_FALSE(std::filesystem::exists(machineFile()));

        ASSERT_EQ(0, registrySetValue(machine, "K", registryValue::dword("A", 7)));
        EXPECT_EQ(7, number(machine, "K", "A"));
        EXPECT_EQ(1u, log.reports.size()) << "reported once";
        EXPECT_EQ(c.text, tempDir::read(log.reports[0].keptAs));
    }
}

TEST_F(registryStore, DamageFoundByAWriteKeepsTheWriteAndTheOldFile)
{
    env.dir().write("config/machine.reg", "garbage\n");
    damageLog log;
    ASSERT_EQ(0, registrySetValue(machine, "K", registryValue::dword("A", 1)));
    ASSERT_EQ(1u, log.reports.size());
    EXPECT_EQ("garbage\n", tempDir::read(log.reports[0].keptAs));
    EXPECT_EQ(1, number(machine, "K", "A"));

    // A second damaged file in the same second gets its own name.
    env.dir().write("config/machine.reg", "garbage again\n");
    EXPECT_EQ(-1, number(machine, "K", "A"));
    ASSERT_EQ(2u, log.reports.size());
    EXPECT_NE(log.reports[0].keptAs, log.reports[1].keptAs);
    EXPECT_EQ("garbage\n", tempDir::read(log.reports[0].keptAs));
    EXPECT_EQ("garbage again\n", tempDir::read(log.reports[1].keptAs));
}

TEST_F(registryStore, ReadOnlyFolderRefusesWritesAndKeepsADamagedFile)
{
    // Folder modes bind ordinary users only.
    EXPECT_TRUE(runAsUnprivileged(
        [&] {
            ASSERT_EQ(0, registrySetValue(machine, "K", registryValue::dword("A", 1)));
            chmod(config().c_str(), 0500);
            EXPECT_EQ(EACCES, registrySetValue(machine, "K", registryValue::dword("A", 2)));
            EXPECT_EQ(EACCES, registryKeyWritable(machine, "K"));
            EXPECT_EQ(1, number(machine, "K", "A"));

            chmod(config().c_str(), 0700);
            env.dir().write("config/machine.reg", "garbage\n");
            chmod(config().c_str(), 0500);
            damageLog log;
            EXPECT_EQ(-1, number(machine, "K", "A"));
            ASSERT_EQ(1u, log.reports.size());
            EXPECT_TRUE(log.reports[0].keptAs.empty());
            EXPECT_EQ(EACCES, registrySetValue(machine, "K", registryValue::dword("A", 3))) << "a damaged file in place is never replaced";
            EXPECT_EQ("garbage\n", tempDir::read(machineFile()));
            EXPECT_EQ(1u, log.reports.size());

            // Once the folder allows it, the next write sets the file aside and is stored.
            chmod(config().c_str(), 0700);
            ASSERT_EQ(0, registrySetValue(machine, "K", registryValue::dword("A", 4)));
            EXPECT_EQ(4, number(machine, "K", "A"));
            ASSERT_EQ(2u, log.reports.size());
            EXPECT_EQ(log.reports[0].line, log.reports[1].line);
            ASSERT_FALSE(log.reports[1].keptAs.empty());
            EXPECT_EQ("garbage\n", tempDir::read(log.reports[1].keptAs));
        },
        {env.dir().path()}));
}

TEST_F(registryStore, ADamagedFileIsNotMovedWithoutTheLock)
{
    // A lock file that cannot be opened (a link to nowhere) in a writable folder.
    env.dir().write("config/machine.reg", "garbage\n");
    ASSERT_EQ(0, symlink("/nonexistent/morvik.lock", (machineFile() + ".lock").c_str()));
    damageLog log;
    EXPECT_EQ(-1, number(machine, "K", "A"));
    ASSERT_EQ(1u, log.reports.size());
    EXPECT_TRUE(log.reports[0].keptAs.empty());
    EXPECT_EQ("garbage\n", tempDir::read(machineFile()));
    EXPECT_NE(0, registrySetValue(machine, "K", registryValue::dword("A", 1)));
    EXPECT_EQ("garbage\n", tempDir::read(machineFile()));
    EXPECT_EQ(1u, log.reports.size()) << "reported once";
}

TEST_F(registryStore, WithoutAReporterDamageGoesToStandardErrorAndIsKept)
{
    takeRegistryDamageBacklog();
    env.dir().write("config/machine.reg", "garbage\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(-1, number(machine, "K", "A"));
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, printed.find(machineFile() + " is damaged (line 1: ")) << printed;
    std::vector<registryDamage> kept = takeRegistryDamageBacklog();
    ASSERT_EQ(1u, kept.size());
    EXPECT_EQ(machineFile(), kept[0].file);
    EXPECT_NE(std::string::npos, printed.find(kept[0].keptAs));
    EXPECT_TRUE(takeRegistryDamageBacklog().empty());

    // Reports that a reporter took are not kept for later.
    env.dir().write("config/machine.reg", "garbage again\n");
    {
        damageLog log;
        EXPECT_EQ(-1, number(machine, "K", "A"));
        EXPECT_EQ(1u, log.reports.size());
    }
    EXPECT_TRUE(takeRegistryDamageBacklog().empty());
}

TEST_F(registryStore, WritesThatCannotBeStoredFail)
{
    // The configuration folder cannot be made below a plain file, whoever runs the test.
    env.dir().write("plain", "x");
    setenv("MORVIK_CONFIG_DIR", env.dir().file("plain/config").c_str(), 1);
    EXPECT_EQ(ENOTDIR, registrySetValue(machine, "K", registryValue::dword("A", 1)));
    EXPECT_EQ(ENOTDIR, registryCreateKey(machine, "K"));
    EXPECT_FALSE(registryKeyExists(machine, "K"));
    setenv("MORVIK_CONFIG_DIR", config().c_str(), 1);

    // A write that runs out of room leaves the old file and the old values.
    ASSERT_EQ(0, registrySetValue(machine, "K", registryValue::dword("A", 1)));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        int rc = registrySetValue(machine, "K", registryValue::string("Big", std::string(100000, 'x')));
        bool oldKept = number(machine, "K", "A") == 1 && text(machine, "K", "Big") == "<missing>";
        _exit(rc == EFBIG && oldKept ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    registryClose();
    EXPECT_EQ(1, number(machine, "K", "A"));
    EXPECT_EQ("<missing>", text(machine, "K", "Big"));
    for (const auto& e : std::filesystem::directory_iterator(config()))
        EXPECT_EQ(std::string::npos, e.path().filename().string().find(".tmp-")) << "no temporary file is left";
}

TEST_F(registryStore, TemporariesOfDeadWritersAreRemoved)
{
    env.dir().write("config/machine.reg.tmp-AbC123", "[HKEY_LOCAL_MACHINE\\half");
    env.dir().write("config/user.reg.tmp-XyZ789", "other hive");
    ASSERT_EQ(0, registrySetValue(machine, "K", registryValue::dword("A", 1)));
    EXPECT_FALSE(std::filesystem::exists(config() + "/machine.reg.tmp-AbC123"));
    EXPECT_TRUE(std::filesystem::exists(config() + "/user.reg.tmp-XyZ789"));
}

TEST_F(registryStore, ConfigurationFolderFollowsTheEnvironment)
{
    struct saved {
        const char* name;
        std::string value;
        bool had;
    } vars[] = {{"MORVIK_CONFIG_DIR", {}, false}, {"XDG_CONFIG_HOME", {}, false}, {"HOME", {}, false}};
    for (auto& v : vars)
        if (const char* s = getenv(v.name))
            v.value = s, v.had = true;

    setenv("HOME", "/home/op", 1);
    setenv("XDG_CONFIG_HOME", "/xdg", 1);
    setenv("MORVIK_CONFIG_DIR", "/conf", 1);
    EXPECT_EQ("/conf", registryConfigFolder());
    EXPECT_EQ("/conf/machine.reg", registryHiveFile(machine));
    EXPECT_EQ("/conf/user.reg", registryHiveFile(user));
    unsetenv("MORVIK_CONFIG_DIR");
    EXPECT_EQ("/xdg/morvik", registryConfigFolder());
    setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_EQ("/home/op/.config/morvik", registryConfigFolder()) << "a relative XDG_CONFIG_HOME is ignored";
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ("/home/op/.config/morvik", registryConfigFolder());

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
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 25; ++i) {
                std::string name = "T" + std::to_string(t) + "-" + std::to_string(i);
                if (registrySetValue(machine, "Shared", registryValue::dword(name, static_cast<uint32_t>(i))) != 0)
                    ++failures;
                registryValue v;
                if (registryQueryValue(machine, "Shared", name, v) != 0)
                    ++failures;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(0, failures.load());
    registryClose();
    EXPECT_EQ(100u, valueNames(machine, "Shared").size());
}

TEST_F(registryStore, ProcessesDoNotLoseEachOthersWrites)
{
    const int perWriter = 30;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            int failures = 0;
            for (int i = 0; i < perWriter; ++i) {
                std::string name = "P" + std::to_string(c) + "-" + std::to_string(i);
                failures += registrySetValue(machine, "Shared", registryValue::dword(name, 1)) != 0;
            }
            _exit(failures);
        }
    }
    for (int i = 0; i < perWriter; ++i)
        EXPECT_EQ(0, registrySetValue(machine, "Shared", registryValue::dword("Parent-" + std::to_string(i), 1)));
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(0, WEXITSTATUS(status));
    }
    EXPECT_EQ(3u * perWriter, valueNames(machine, "Shared").size());
}

TEST_F(registryStore, KillingAWriterLeavesTheOldOrTheNewFile)
{
    // The child writes generation after generation of a large key and tells the parent which
    // one it starts; the parent kills it while it writes. The file must hold a whole
    // generation: the one started last or the one before.
    auto padding = [](uint32_t generation) { return std::string(1 << 18, static_cast<char>('a' + generation % 26)); };
    damageLog log;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        int progress[2];
        ASSERT_EQ(0, pipe(progress));
        uint32_t first = static_cast<uint32_t>(round * 1000);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(progress[0]);
            for (uint32_t g = first;; ++g) {
                if (write(progress[1], &g, sizeof g) != sizeof g)
                    _exit(1);
                registryEditKey(machine, "Generations", true, [&](registryKeyContents& key) {
                    key.set(registryValue::dword("Generation", g));
                    key.set(registryValue::string("Padding", padding(g)));
                    return true;
                });
            }
        }
        close(progress[1]);
        uint32_t started = 0;
        // Let it finish a few generations (round by round a little further), then kill it.
        while (read(progress[0], &started, sizeof started) == sizeof started && started < first + 2 + round)
            ;
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        uint32_t g;
        while (read(progress[0], &g, sizeof g) == sizeof g)
            started = g;
        close(progress[0]);
        ASSERT_TRUE(WIFSIGNALED(status));

        registryClose();
        int64_t found = number(machine, "Generations", "Generation");
        EXPECT_TRUE(found == started || found + 1 == started) << "found " << found << ", started " << started;
        EXPECT_EQ(padding(static_cast<uint32_t>(found)), text(machine, "Generations", "Padding"));
    }
    EXPECT_TRUE(log.reports.empty());
}

namespace {
const char* stopAt = nullptr;
void killAtStep(const char* step)
{
    if (std::string(step) == stopAt)
        kill(getpid(), SIGKILL);
}
}

TEST_F(registryStore, KilledAtEachStepOfAWriteTheFileIsWhole)
{
    struct step {
        const char* name;
        bool newFile;
    } steps[] = {{"half written", false}, {"synced", false}, {"renamed", true}};
    damageLog log;
    ASSERT_EQ(0, registrySetValue(machine, "K", registryValue::string("Text", "old")));
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        ASSERT_EQ(0, registrySetValue(machine, "K", registryValue::string("Text", "old")));
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            stopAt = s.name;
            setRegistryWriteStepHook(killAtStep);
            registrySetValue(machine, "K", registryValue::string("Text", std::string(100000, 'n')));
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        registryClose();
        EXPECT_EQ(s.newFile ? std::string(100000, 'n') : "old", text(machine, "K", "Text"));
    }
    EXPECT_TRUE(log.reports.empty());
}
