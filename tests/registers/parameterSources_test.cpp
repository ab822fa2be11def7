/*
 * Checks how the text of a station parameter reaches the registers that follow it, and how a
 * changed text is kept between openings of a station. Setting a text queues news for the
 * parameter's followers, which read the text when that news runs; the tests therefore look at
 * registers from a request queued later, or run the queue first. A text that differs from the
 * default is stored under the station's file name and wins over the default at the next opening,
 * while going back to the default deletes it. Other tests cover the keywords and a store that
 * refuses to be written.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "base/gregistryKey.h"
#include "base/grequest.h"
#include "base/gstationPath.h"
#include "definition/gkeywordTokens.h"
#include "registerFixture.h"
#include "registers/gregisterAnalogSupplement.h"
#include "registers/gregisterBistateSupplement.h"
#include "registers/gregisterDigitalSupplement.h"
#include "registers/gregisterStringSupplement.h"
#include "registers/gregisterTable.h"
#include "registers/gstationParameter.h"
#include "registers/gstationParameterTable.h"
#include "registers/stationParameterStore.h"
#include "station/gstationReader.h"
#include "station/gstationSequence.h"
#include "support/testJournal.h"
#include "support/unprivileged.h"

namespace {

// One parameter, followed by a register of each kind; two of them are read before the
// parameter's block and two after it.
const char* const followingStation = R"(DIGITAL_REG Compteur
    LEVEL NONE
    SOURCE PARAMETER
        PARAMETER Consigne
    END
END
ANALOG_REG Niveau
    LEVEL NONE
    SOURCE PARAMETER
        PARAMETER Consigne
    END
END
PARAMETER Consigne
    TITLE "Consigne de l'opérateur"
    DEFAULT "12"
END
STRING_REG Texte
    LEVEL NONE
    SOURCE PARAMETER
        PARAMETER Consigne
    END
END
BISTATE_REG Marche
    SOURCE PARAMETER
        PARAMETER Consigne
    END
END
)";

// What the four registers hold, read on the request-queue thread; "error" for one in error.
struct followers {
    // Numbers are kept as text, so that one comparison covers both the values and the word
    // "error".
    std::string bistate, digital, analog, string;
    bool operator==(const followers&) const = default;
};

// GoogleTest finds this operator and prints the four values when a comparison fails, instead of
// raw bytes.
std::ostream& operator<<(std::ostream& out, const followers& f)
{
    return out << "{" << f.bistate << ", " << f.digital << ", " << f.analog << ", \"" << f.string << "\"}";
}

// Built from the length and not up to the first zero byte, so a text that holds zero bytes is
// compared in full.
std::string text(const gstr& s) { return std::string(s.c_str(), static_cast<size_t>(s.length)); }

// Opens real station files in an isolated environment. The station is closed in TearDown, which
// runs before the members are destroyed, so the environment and the journal still exist during the
// close.
class parameterSources : public ::testing::Test {
protected:
    void TearDown() override { closeStation(); }

    // The file name is the same at every call, so a text stored by one opening is found by the
    // next one in the same test. A failed ASSERT_EQ leaves only this function; the calling test
    // goes on.
    void open(const std::string& station)
    {
        const std::string path = env.dir().write("Usine.stn", station);
        ASSERT_EQ(stationResult::opened, openStationFile(gstr(path.c_str())))
            << "line " << lastStationReadFault().line << ", " << lastStationReadFault().text.c_str();
    }

    // The name must be in the table already: the result of findElement is dereferenced without a
    // check.
    static gstationParameter& parameter(const char* name) { return *parameterTable.findElement(gstr(name)); }

    // Queued after whatever the parameter queued, so it reads what the registers made of it.
    followers read()
    {
        // Keeps a reference to the caller's followers and fills it in execute, so the caller's
        // object must live until the request has run.
        struct reading : grequest {
            explicit reading(followers& out) : out(out) {}
            followers& out;
            static gregister& reg(const char* name) { return *gregisterTable.findElement(gstr(name)); }
            // The value is worked out by the caller even for a register in error, and is then
            // replaced by the word.
            static std::string orError(const gregister& r, std::string value) { return r.error ? "error" : value; }
            void execute() override
            {
                gregister& b = reg("Marche");
                gregister& d = reg("Compteur");
                gregister& a = reg("Niveau");
                gregister& s = reg("Texte");
                std::vector<double> values;
                std::vector<int8_t> statuses;
                // Values and statuses are copied out together; only the first element is looked
                // at, as the register has no ELEMENTS line.
                a.getAnalogSupplement()->copyValues(values, statuses);
                char number[32];
                // %g keeps six significant digits, which is why 4294967295 and 4294967296 both
                // read 4.29497e+09 in the analog column.
                std::snprintf(number, sizeof number, "%g", values.at(0));
                out = {orError(b, b.state ? "on" : "off"), orError(d, std::to_string(d.getDigitalSupplement()->value)),
                       orError(a, number), orError(s, text(s.getStringSupplement()->getText()))};
            }
        };
        followers out;
        // senderWaits holds this thread until execute has filled out. Without the wait, the
        // function could return an empty result while the request still wrote to a local variable
        // that is gone.
        EXPECT_EQ(grequestResult::ran, (new reading(out))->queue(grequestWait::senderWaits));
        return out;
    }

    isolatedEnvironment env;
    testJournal journal;
};

TEST_F(parameterSources, EveryRegisterFollowsTheTextOfItsParameter)
{
    open(followingStation);
    EXPECT_EQ((followers{"error", "12", "12", "12"}), read()) << "the default, also to registers read before the block";

    // One text is judged differently by each kind. The bistate takes on and off in either case.
    // The digital takes whole numbers from 0 to 4294967295, also as $ hexadecimal, % binary or &
    // octal: $1F is 16 + 15 = 31, %101 is 4 + 1 = 5, &17 is 8 + 7 = 15. It accepts 2.5e1 because
    // that is the whole number 25, but not 1.5. The analog takes decimal numbers with sign and
    // fraction but no prefixes, and the string takes the text as it is, even empty.
    struct row {
        const char* text;
        followers expected;
    } rows[] = {
        {"on", {"on", "error", "error", "on"}},
        {"OFF", {"off", "error", "error", "OFF"}},
        {"42", {"error", "42", "42", "42"}},
        {"$1F", {"error", "31", "error", "$1F"}},
        {"%101", {"error", "5", "error", "%101"}},
        {"&17", {"error", "15", "error", "&17"}},
        {"2.5e1", {"error", "25", "25", "2.5e1"}},
        {"4294967295", {"error", "4294967295", "4.29497e+09", "4294967295"}},
        {"4294967296", {"error", "error", "4.29497e+09", "4294967296"}},
        {"1.5", {"error", "error", "1.5", "1.5"}},
        {"-3", {"error", "error", "-3", "-3"}},
        {"12 V", {"error", "error", "error", "12 V"}},
        {"", {"error", "error", "error", ""}},
    };
    gstationParameter& consigne = parameter("Consigne");
    for (const row& r : rows) {
        // The register errors need no reset between rows: a text that fits clears the error left
        // by the row before, as 42 does for the digital after OFF.
        consigne.setValue(gstr(r.text));
        EXPECT_EQ(r.expected, read()) << "text \"" << r.text << "\"";
    }
}

TEST_F(parameterSources, AChangedTextOutlivesTheStationUntilItIsTheDefaultAgain)
{
    open(followingStation);
    parameter("Consigne").setValue(gstr("7"));
    gstr stored;
    // The answer 1 means that a stored text was found and 0 that there is none, which keeps an
    // empty stored text distinct from a missing one.
    ASSERT_EQ(1, readStationParameter(stored, gstr("Consigne")));
    EXPECT_EQ("7", text(stored));
    closeStation();

    open(followingStation);
    EXPECT_EQ("7", read().digital) << "the stored text, not the default";
    // 12 is the DEFAULT of this station, so setting it deletes the stored 7 instead of storing 12.
    parameter("Consigne").setValue(gstr("12"));
    EXPECT_EQ(0, readStationParameter(stored, gstr("Consigne"))) << "the default is not stored";
    closeStation();

    // With nothing stored a new DEFAULT takes effect.
    std::string changed = followingStation;
    // The search includes the quotes, and the four characters "12" with their quotes give way to
    // four others, so the rest of the station text is unchanged.
    changed.replace(changed.find("\"12\""), 4, "\"99\"");
    open(changed);
    EXPECT_EQ("99", read().digital);

    // An empty text is stored as such, not taken for "nothing stored".
    parameter("Consigne").setValue(gstr(""));
    EXPECT_EQ(1, readStationParameter(stored, gstr("Consigne")));
    EXPECT_EQ(0, stored.length);
    closeStation();
    open(changed);
    // Had the empty text been taken for a missing one, the string register would show the default
    // 99 here.
    EXPECT_EQ("", read().string);
}

TEST_F(parameterSources, AParameterThatNoBlockDefinesFailsTheStation)
{
    // The register names Absent, which makes an entry that no PARAMETER block ever defines; the
    // reader notices this when the file is finished.
    const std::string path =
        env.dir().write("Usine.stn", "STRING_REG Texte\nLEVEL NONE\nSOURCE PARAMETER\nPARAMETER Absent\nEND\nEND\n");
    EXPECT_EQ(stationResult::undefinedReferences, readStationFile(gstr(path.c_str())));
    // The file was read without being opened as a station, so the test itself destroys what the
    // reading built.
    EXPECT_TRUE(destroyStationModel());
}

// Stands for a source: notes when it is told.
class recordingListener : public gstationParameterListener {
public:
    // Several listeners share one list, which shows the order among them; the list must outlive
    // them because only a reference is kept.
    recordingListener(const char* name, std::vector<std::string>& told) : name(name), told(told) {}
    void parameterChanged() override
    {
        gstr value;
        // The text is fetched at the moment of the call, so a listener told late sees the newest
        // text and not the one that caused the news.
        followed->getValue(value);
        told.push_back(name + "=" + text(value));
    }
    std::string name;
    std::vector<std::string>& told;
};

using stationParameter = registerTest;

TEST_F(stationParameter, ListenersAreToldOfEveryChangeNewestFirst)
{
    std::vector<std::string> told;
    recordingListener first("first", told), second("second", told);
    // Named before the block: the block defines the entry they made.
    const int32_t undefinedBefore = undefinedReferenceCount;
    // Following a name that is not in the table yet makes an undefined entry, and the second
    // listener joins that same entry.
    ASSERT_EQ(setter::accepted, first.follow(gstr("P")));
    ASSERT_EQ(setter::accepted, second.follow(gstr("P")));
    gstationParameter* p = parameterTable.findElement(gstr("P"));
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(p, second.followed);
    // The block takes over the existing entry, so its listeners stay attached, and the count of
    // undefined references drops back to where it was.
    EXPECT_EQ(p, parameterType.createObject(gstr("P")));
    EXPECT_EQ(undefinedBefore, undefinedReferenceCount);
    EXPECT_EQ(setter::complete, p->parseAttribute(kwEND, gstr()));

    p->setValue(gstr("A"));
    p->setValue(gstr("A")); // the same text again is still news
    // Nothing is told before this call. By then the text is A, so the news of the block's end
    // reports A as well: three pieces of news for two listeners make six notes, the later follower
    // first in each pair.
    runQueuedRequests();
    EXPECT_EQ((std::vector<std::string>{"second=A", "first=A", "second=A", "first=A", "second=A", "first=A"}), told)
        << "once for the block's end (the text is read when told), twice for the changes";
}

TEST_F(stationParameter, KeywordsOfTheBlockAndOfTheSources)
{
    struct blockCase {
        const char* what;
        std::vector<std::pair<int32_t, const char*>> lines;
        int expected; // the answer to the last line
    } blocks[] = {
        {"default of one item", {{kwDEFAULT, "\"a, b\""}, {kwEND, ""}}, setter::complete},
        {"default twice", {{kwDEFAULT, "A"}, {kwDEFAULT, "B"}}, setter::givenTwice},
        {"default of two items", {{kwDEFAULT, "A, B"}}, setter::badValue},
        {"default without a value", {{kwDEFAULT, ""}}, setter::badValue},
        {"title", {{kwTITLE, "\"Seuil\""}, {kwEND, ""}}, setter::complete},
        {"another keyword", {{kwMASK, "1"}}, setter::unknown},
    };
    int n = 0;
    for (const blockCase& c : blocks) {
        // A fresh name for each case, so that "given twice" can only come from the lines of the
        // case itself.
        gdefinitionObject* p = parameterType.createObject(gstr(("B" + std::to_string(n++)).c_str()));
        int answer = -1;
        for (auto [token, value] : c.lines)
            answer = p->parseAttribute(token, gstr(value));
        EXPECT_EQ(c.expected, answer) << c.what;
    }

    // The second item is put before the source lines. The bistate register needs no LEVEL line
    // here, while the other three kinds get LEVEL NONE.
    const std::pair<gdatabaseTableType*, const char*> kinds[] = {{&bistateRegisterType, ""},
                                                                 {&digitalRegisterType, "LEVEL NONE\n"},
                                                                 {&analogRegisterType, "LEVEL NONE\n"},
                                                                 {&stringRegisterType, "LEVEL NONE\n"}};
    struct sourceCase {
        const char* what;
        const char* lines;
        int expected;
    } sources[] = {
        {"followed", "SOURCE PARAMETER\nPARAMETER P\nEND\nEND\n", setter::complete},
        {"quoted name", "SOURCE PARAMETER\nPARAMETER \"P 2\"\nEND\nEND\n", setter::complete},
        {"no parameter", "SOURCE PARAMETER\nEND\n", setter::incomplete},
        {"parameter twice", "SOURCE PARAMETER\nPARAMETER P\nPARAMETER Q\n", setter::givenTwice},
        {"empty name", "SOURCE PARAMETER\nPARAMETER\n", setter::badValue},
        {"two names", "SOURCE PARAMETER\nPARAMETER P, Q\n", setter::badValue},
        {"unknown keyword", "SOURCE PARAMETER\nMASK 1\n", setter::unknown},
        {"source twice", "SOURCE PARAMETER\nPARAMETER P\nEND\nSOURCE PARAMETER\n", setter::givenTwice},
        {"not a source word", "SOURCE CONSIGNE\n", setter::badValue},
    };
    for (auto [type, head] : kinds) {
        for (const sourceCase& c : sources) {
            // The counter runs on through all kinds and cases, so no register is defined a second
            // time.
            const std::string name = "R" + std::to_string(n++);
            EXPECT_EQ(c.expected, define(*type, name.c_str(), head + std::string(c.lines)))
                << type->name.c_str() << ": " << c.what;
        }
    }
    // A parameter's value sets every element at once: the register's own count would clash.
    EXPECT_EQ(setter::incomplete,
              define(analogRegisterType, "E", "LEVEL NONE\nELEMENTS 3\nSOURCE PARAMETER\nPARAMETER P\nEND\nEND\n"));
}

TEST_F(stationParameter, TheStoreKeepsExactBytesPerStationFileName)
{
    EXPECT_EQ("Parameters\\Nord.stn", text(parametersKeyPath()));
    gstationPath::set("Nord.stn");
    EXPECT_EQ("Parameters\\Nord.stn", text(parametersKeyPath())) << "a path without folders is the whole name";

    // The length is given because the text holds a zero byte; the store has to return the four
    // bytes a, 0, b and 0xFF unchanged.
    const gstr bytes("a\0b\xff", 4);
    writeStationParameter(bytes, gstr("P"));
    gstr out;
    ASSERT_EQ(1, readStationParameter(out, gstr("P")));
    EXPECT_EQ(bytes, out);
    // Only the last part of the path enters the key, so the text written under the bare name
    // Nord.stn is found again from another folder.
    gstationPath::set("/autre/dossier/Nord.stn");
    EXPECT_EQ(1, readStationParameter(out, gstr("P"))) << "one key for station files of one name";

    // Only a byte string is a stored text.
    const std::string key = std::string(gregistryKey::programKey) + "\\" + text(parametersKeyPath());
    // Written straight to the registry, past writeStationParameter, to place a value of another
    // type under the parameter's key.
    ASSERT_EQ(0, registrySetValue(registryHive::machine, key, registryValue::string("Q", "texte")));
    // A known text beforehand shows that a failed read leaves its output alone.
    out = gstr("unchanged");
    EXPECT_EQ(0, readStationParameter(out, gstr("Q")));
    EXPECT_EQ("unchanged", text(out));

    deleteStationParameter(gstr("P"));
    deleteStationParameter(gstr("P")); // nothing left to delete
    EXPECT_EQ(0, readStationParameter(out, gstr("P")));
}

TEST_F(stationParameter, AStoreThatRefusesIsJournaledOncePerStationSession)
{
    gstationParameter& p = *static_cast<gstationParameter*>(parameterType.createObject(gstr("P")));
    ASSERT_EQ(setter::accepted, p.parseAttribute(kwDEFAULT, gstr("D")));
    ASSERT_EQ(setter::complete, p.parseAttribute(kwEND, gstr()));
    p.setValue(gstr("B")); // stored while the folder can be written: the delete below must fail
    gstr stored;
    ASSERT_EQ(1, readStationParameter(stored, gstr("P")));
    registryClose();

    // A settings folder that cannot be written, as the settings tests make it.
    const std::string config = env.dir().file("config");
    // The files and the outer folder stay readable for the unprivileged user, and mode 0555 lets
    // that user enter the settings folder but not create, replace or remove files in it. Reads
    // still work and writes fail.
    for (const auto& e : std::filesystem::directory_iterator(config))
        chmod(e.path().c_str(), 0644);
    chmod(env.dir().path().c_str(), 0755);
    chmod(config.c_str(), 0555);
    // Permission bits do not stop root, so the refusal can only be seen from a process without
    // those rights.
    EXPECT_TRUE(runAsUnprivileged(
        [&] {
            const size_t before = journal.lines().size();
            p.setValue(gstr("A"));
            gstr value;
            p.getValue(value);
            EXPECT_EQ("A", text(value)) << "in force all the same";
            ASSERT_EQ(before + 1, journal.lines().size()) << "the refused write is journaled";
            EXPECT_NE(std::string::npos, journal.lines().back().find("«\u00a0P\u00a0»"));
            // D is the default, so this asks for the stored B to be deleted. The refusal adds no
            // line, because the refused write of A was journaled already.
            p.setValue(gstr("D")); // a refused delete
            p.getValue(value);
            EXPECT_EQ("D", text(value));
            EXPECT_EQ(before + 1, journal.lines().size()) << "once per station session";
            forgetParameterStoreFailures(); // the station's model is destroyed
            // The first refusal after the reset is journaled again and the delete that follows is
            // not: before + 1 becomes before + 2.
            EXPECT_FALSE(writeStationParameter(gstr("E"), gstr("P")));
            EXPECT_FALSE(deleteStationParameter(gstr("P")));
            EXPECT_EQ(before + 2, journal.lines().size()) << "the next session is told again";
            forgetParameterStoreFailures();
        },
        {journal.folder().path()}));
    // Write access comes back before the last check and before the environment is taken down,
    // which has to remove the folder.
    chmod(config.c_str(), 0700);
    EXPECT_EQ(1, readStationParameter(stored, gstr("P")));
    EXPECT_EQ("B", text(stored)) << "nothing was changed behind the refusal";
}

} // namespace
