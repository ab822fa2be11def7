/*
 * Exercises the DEFAULT and PERSISTENT keywords of a PARAMETER source: the value a register starts
 * with, what is kept of it in the registry, and how it comes back at the next start. Tests write a
 * station file into the environment's directory, open it, and read or change registers on the
 * request-queue thread. Closing and reopening the same text within one test plays the part of a
 * restart, as the environment with its registry lives on until the test ends. Restoring goes
 * through a list of deferred objects, which the last test also drives directly, without a station.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/gregistryKey.h"
#include "base/grequest.h"
#include "platform/registry.h"
#include "registers/gdeferredObject.h"
#include "registers/gregister.h"
#include "registers/gregisterAnalogSupplement.h"
#include "registers/gregisterBistateSupplement.h"
#include "registers/gregisterDigitalSupplement.h"
#include "registers/gregisterStringSupplement.h"
#include "registers/gregisterTable.h"
#include "registers/registerData.h"
#include "station/gstationReader.h"
#include "station/gstationSequence.h"
#include "support/testJournal.h"

namespace {

// The length comes from the gstr and not from a search for a terminator, so an embedded zero byte
// would stay in the copy and show up in a comparison.
std::string text(const gstr& s) { return std::string(s.c_str(), static_cast<size_t>(s.length)); }

// A register of each kind with a default, and one of each without: PERSISTENT only where the
// test asks for it (placeholder @).
const char* const defaultsStation = R"(BISTATE_REG Pompe
    DELAY 30
    SOURCE G2 PARAMETER
        DEFAULT ON
        PERSISTENT @
    END
END
DIGITAL_REG Compteur
    LEVEL NONE
    SOURCE G2 PARAMETER
        DEFAULT 12
        PERSISTENT @
    END
END
ANALOG_REG Niveau
    LEVEL NONE
    CALIBRATION
        POINT 0, 0
        POINT 10, 100
    END
    SOURCE G2 PARAMETER
        DEFAULT 2.5
        PERSISTENT @
    END
END
STRING_REG Texte
    LEVEL NONE
    SOURCE G2 PARAMETER
        DEFAULT "Pret"
        PERSISTENT @
    END
END
BISTATE_REG Vanne
    SOURCE G2 PARAMETER
    END
END
DIGITAL_REG Etape
    LEVEL NONE
    SOURCE G2 PARAMETER
    END
END
ANALOG_REG Debit
    LEVEL NONE
    SOURCE G2 PARAMETER
    END
END
STRING_REG Message
    LEVEL NONE
    SOURCE G2 PARAMETER
    END
END
)";

// Builds the station text for one value of PERSISTENT, so that the YES and NO runs differ in
// nothing else. The four registers without a default have no @ and stay as written.
std::string station(const char* persistent)
{
    std::string s = defaultsStation;
    // The search starts again at the front after every replacement, so the loop ends only if
    // persistent holds no @ itself.
    for (size_t at = s.find('@'); at != std::string::npos; at = s.find('@'))
        s.replace(at, 1, persistent);
    return s;
}

// The lookup result is dereferenced at once, so the name has to be that of a register in the
// station now open.
gregister& reg(const char* name) { return *gregisterTable.findElement(gstr(name)); }

// Runs on the request-queue thread, after whatever the station queued.
void onQueue(const std::function<void()>& body)
{
    // The request keeps a reference to the caller's body, not a copy, so the body must live until
    // execute has run. Queueing with senderWaits and expecting ran ties the two together, which is
    // also what lets callers capture their locals by reference.
    struct running : grequest {
        explicit running(const std::function<void()>& body) : body(body) {}
        const std::function<void()>& body;
        void execute() override { body(); }
    };
    EXPECT_EQ(grequestResult::ran, (new running(body))->queue(grequestWait::senderWaits));
}

// "Pompe Compteur Niveau Texte" as their values read ("-" unset, "error" in error), the
// analog one as its calibrated value.
struct held {
    // Text for all four lets a number, an unset string and an error share one field, and one
    // comparison covers the whole set.
    std::string bistate, digital, analog, string;
    bool operator==(const held&) const = default;
};

// gtest finds this operator by the type of its argument and prints both sides of a failed
// comparison with it, instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const held& h)
{
    return out << "{" << h.bistate << ", " << h.digital << ", " << h.analog << ", \"" << h.string << "\"}";
}

class defaultValueFields : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so env and journal are still there while the station
    // closes. It also runs after tests that have already closed or destroyed their station.
    void TearDown() override { closeStation(); }

    // The file name is the same at every opening, which matters because the data keys lie under
    // the station's path: another name would lead to other keys and the kept values would not be
    // found. A failed ASSERT leaves this helper only, and the calling test goes on.
    void open(const std::string& file)
    {
        const std::string path = env.dir().write("Usine.stn", file);
        ASSERT_EQ(stationResult::opened, openStationFile(gstr(path.c_str())))
            << "line " << lastStationReadFault().line << ", " << lastStationReadFault().text.c_str();
    }

    static held read(const char* b, const char* d, const char* a, const char* s)
    {
        // The four registers are read in a single queued body, so no other request can change one
        // of them between two reads, and whatever the station queued at opening has been done by
        // then.
        held out;
        onQueue([&] {
            gregister& rb = reg(b);
            gregister& rd = reg(d);
            gregister& ra = reg(a);
            gregister& rs = reg(s);
            std::vector<double> values;
            std::vector<int8_t> statuses;
            ra.getAnalogSupplement()->copyValues(values, statuses);
            // %g drops trailing zeros, so a calibrated 25.0 reads "25" while 42.5 stays "42.5".
            char number[32];
            std::snprintf(number, sizeof number, "%g", values.at(0));
            const gstr t = rs.getStringSupplement()->getText();
            // The error flag is looked at before the value, so a register in error never shows
            // what it still holds. A null text reads "-", which keeps it apart from an empty one.
            out = {rb.error   ? "error"
                   : rb.state ? "on"
                              : "off",
                   rd.error ? "error" : std::to_string(rd.getDigitalSupplement()->value), ra.error ? "error" : number,
                   rs.error     ? "error"
                   : t.isNull() ? "-"
                                : text(t)};
        });
        return out;
    }
    static held defaults() { return read("Pompe", "Compteur", "Niveau", "Texte"); }

    // New values from outside, as a script or another computer gives them.
    static void change(int32_t state, uint32_t number, double raw, const char* words)
    {
        // The analog value goes in raw: 4 lies on the line from (0, 0) to (10, 100) and reads back
        // as 40. Pompe has DELAY 30, yet the tests read its new state right after this call, so
        // the setState arguments used here must bring the state in at once.
        onQueue([&] {
            reg("Pompe").getBistateSupplement()->setState(state, 1, 1);
            reg("Compteur").getDigitalSupplement()->setValue(number, valueChange::fresh);
            reg("Niveau").getAnalogSupplement()->setValue(raw, 0, valueChange::fresh);
            reg("Texte").getStringSupplement()->setValue(gstr(words), valueChange::fresh);
        });
    }

    // The path depends on the open station, so this and stored() have to be called before
    // closeStation.
    static std::string keyOf(const char* name) { return text(registerDataKeyPath(gstr(name))); }
    static bool stored(const char* name)
    {
        // 0 is the answer of a successful query. Any other answer, be it for a missing key or a
        // missing value, counts as not stored.
        registryValue v;
        return registryQueryValue(registryHive::machine, keyOf(name), "Value", v) == 0;
    }

    // Declared before journal, so it is built first and destroyed last.
    isolatedEnvironment env;
    testJournal journal;
};

TEST_F(defaultValueFields, EachKindStartsAtItsDefaultOnceAndWithoutOneStaysUnset)
{
    open(station("NO"));
    // The bistate default is forced past its 30 s delay; the analog default is raw, calibrated x10.
    EXPECT_EQ((held{"on", "12", "25", "Pret"}), defaults());
    EXPECT_FALSE(hasDeferredObjects()) << "the start request ran every restore";
    EXPECT_EQ((held{"error", "error", "error", "error"}), read("Vanne", "Etape", "Debit", "Message"))
        << "left as they were built";

    change(0, 7, 4, "Arrêt");
    EXPECT_EQ((held{"off", "7", "40", "Arrêt"}), defaults());
    for (const char* name : {"Pompe", "Compteur", "Niveau", "Texte"})
        EXPECT_FALSE(stored(name)) << name << ": nothing is kept without PERSISTENT YES";
    // The second start must show the file's defaults again and none of off, 7, 40, which were gone
    // with the first station.
    closeStation();
    open(station("NO"));
    EXPECT_EQ((held{"on", "12", "25", "Pret"}), defaults());
}

// Three openings of the same text: the first leaves changed values in the registry, the second
// must restore them, and the third must find nothing kept.
TEST_F(defaultValueFields, PersistentValuesComeBackAsTheyWereUntilTheyAreTheDefault)
{
    open(station("YES"));
    EXPECT_EQ((held{"on", "12", "25", "Pret"}), defaults());
    // 4.25 shows which form is kept. Restored raw it calibrates to 42.5, whereas a kept 42.5 would
    // be calibrated a second time.
    change(0, 7, 4.25, "Arrêt");
    for (const char* name : {"Pompe", "Compteur", "Niveau", "Texte"})
        EXPECT_TRUE(stored(name)) << name;
    closeStation();

    // Kept raw: the calibration in force gives back the same calibrated value.
    open(station("YES"));
    EXPECT_EQ((held{"off", "7", "42.5", "Arrêt"}), defaults());
    // Back at the default: nothing kept, so a new DEFAULT would take effect.
    change(1, 12, 2.5, "Pret");
    for (const char* name : {"Pompe", "Compteur", "Niveau", "Texte"})
        EXPECT_FALSE(stored(name)) << name;
    closeStation();
    // These values would look the same whether restored or taken from DEFAULT. The stored() checks
    // above are what show that they come from the file.
    open(station("YES"));
    EXPECT_EQ((held{"on", "12", "25", "Pret"}), defaults());
}

TEST_F(defaultValueFields, ARegisterInErrorForgetsItsKeptValue)
{
    open(station("YES"));
    // The values must differ from the defaults, because a default is not kept and there would be
    // nothing to forget.
    change(0, 7, 4, "Arrêt");
    onQueue([] {
        for (const char* name : {"Pompe", "Compteur", "Niveau", "Texte"})
            reg(name).setError(registerError::raised, registerNews::told);
        // storeValue is called by hand with the error already set, so the outcome does not depend
        // on whether setError stores by itself.
        reg("Pompe").getBistateSupplement()->source->storeValue();
        reg("Compteur").getDigitalSupplement()->source->storeValue();
        reg("Niveau").getAnalogSupplement()->source->storeValue();
        reg("Texte").getStringSupplement()->source->storeValue();
    });
    for (const char* name : {"Pompe", "Compteur", "Niveau", "Texte"})
        EXPECT_FALSE(stored(name)) << name;
}

TEST_F(defaultValueFields, AKeptValueOfTheWrongShapeGivesWayToTheDefault)
{
    // The data keys live under the station's path, known once it is open.
    open(station("YES"));
    // The registers are still at their defaults, which are not kept, so the keys may not exist yet
    // and have to be made before a value can be written.
    for (const char* name : {"Pompe", "Compteur", "Niveau", "Texte"})
        ASSERT_TRUE(gregistryKey::atPath(registerDataKeyPath(gstr(name)), registryHive::machine).createKey());
    // Texts where numbers are kept, a number where a text is, a list of two for one element.
    for (const char* name : {"Pompe", "Compteur"})
        ASSERT_EQ(0, registrySetValue(registryHive::machine, keyOf(name), registryValue::string("Value", "0")));
    ASSERT_EQ(0, registrySetValue(registryHive::machine, keyOf("Niveau"), registryValue::string("Value", "(=1)(=2)")));
    ASSERT_EQ(0, registrySetValue(registryHive::machine, keyOf("Texte"), registryValue::dword("Value", 5)));
    closeStation();
    open(station("YES"));
    // A planted value that was taken would show: "0" would give off and 0, and the first list
    // element, 1, would give a calibrated 10.
    EXPECT_EQ((held{"on", "12", "25", "Pret"}), defaults());
}

TEST_F(defaultValueFields, BadDefinitionsAreRefused)
{
    struct row {
        const char* what;
        const char* block;
        int line; // the line that fails
    } rows[] = {
        {"DEFAULT ON for a digital register", "DIGITAL_REG D\nLEVEL NONE\nSOURCE G2 PARAMETER\nDEFAULT ON\nEND\nEND\n", 4},
        {"a digital DEFAULT followed by more", "DIGITAL_REG D\nLEVEL NONE\nSOURCE G2 PARAMETER\nDEFAULT 3, 4\nEND\nEND\n", 4},
        {"a bistate DEFAULT that is no state", "BISTATE_REG B\nSOURCE G2 PARAMETER\nDEFAULT 1\nEND\nEND\n", 3},
        {"DEFAULT twice", "ANALOG_REG A\nLEVEL NONE\nSOURCE G2 PARAMETER\nDEFAULT 1\nDEFAULT 2\nEND\nEND\n", 5},
        {"an infinite analog DEFAULT", "ANALOG_REG A\nLEVEL NONE\nSOURCE G2 PARAMETER\nDEFAULT 1e999\nEND\nEND\n", 4},
        {"a string DEFAULT of two items", "STRING_REG S\nLEVEL NONE\nSOURCE G2 PARAMETER\nDEFAULT a, b\nEND\nEND\n", 4},
        {"PERSISTENT twice", "STRING_REG S\nLEVEL NONE\nSOURCE G2 PARAMETER\nPERSISTENT YES\nPERSISTENT NO\nEND\nEND\n", 5},
        {"PERSISTENT MAYBE", "STRING_REG S\nLEVEL NONE\nSOURCE G2 PARAMETER\nPERSISTENT MAYBE\nEND\nEND\n", 4},
    };
    for (const row& r : rows) {
        const std::string path = env.dir().write("Usine.stn", r.block);
        EXPECT_NE(stationResult::opened, readStationFile(gstr(path.c_str()))) << r.what;
        EXPECT_EQ(r.line, lastStationReadFault().line) << r.what;
        // What was read before the failing line still exists as a model. It has to go before the
        // next row, since rows use the same register names again.
        EXPECT_TRUE(destroyStationModel());
        EXPECT_FALSE(hasDeferredObjects()) << r.what << ": a station that never started leaves nothing behind";
    }
}

TEST_F(defaultValueFields, AStationDestroyedBeforeItStartedLeavesNothingToRestore)
{
    const std::string path = env.dir().write("Usine.stn", station("YES"));
    ASSERT_EQ(0, readStationFile(gstr(path.c_str())));
    // Reading alone fills the list, before any start. Without this check the EXPECT_FALSE below
    // could pass on a list that was empty all along.
    EXPECT_TRUE(hasDeferredObjects());
    EXPECT_TRUE(destroyStationModel());
    EXPECT_FALSE(hasDeferredObjects());
    runDeferredObjects(); // would reach the destroyed registers
}

// A station's start restores the kept values of its registers newest first: the last block of
// the file first, whatever the registers' kinds, each once.
TEST_F(defaultValueFields, AStationRestoresItsKeptValuesNewestFirst)
{
    const std::string blocks = R"(BISTATE_REG Premier
    LEVEL STATUS
    SOURCE G2 PARAMETER
        DEFAULT OFF
        PERSISTENT YES
    END
END
BISTATE_REG Second
    LEVEL STATUS
    SOURCE G2 PARAMETER
        DEFAULT OFF
        PERSISTENT YES
    END
END
BISTATE_REG Dernier
    LEVEL STATUS
    SOURCE G2 PARAMETER
        DEFAULT OFF
        PERSISTENT YES
    END
END
)";
    open(blocks);
    // The states are set in an order that is neither the file's nor its reverse. A restore that
    // went by the time of storing, newest first, would give Dernier, Premier, Second and fail.
    onQueue([] {
        for (const char* name : {"Second", "Premier", "Dernier"})
            reg(name).getBistateSupplement()->setState(1, 1, 1);
    });
    for (const char* name : {"Premier", "Second", "Dernier"})
        ASSERT_TRUE(stored(name)) << name;
    closeStation();

    // Lines journalled by the first run, such as those of the setState calls, are left out of the
    // search.
    const size_t before = journal.lines().size();
    open(blocks);
    // The empty body is there for the wait: once it has run, so has everything the station queued
    // at opening.
    onQueue([] {});
    std::vector<std::string> restored;
    const std::vector<std::string> lines = journal.lines();
    // A register named in two of the new lines is entered twice, so the comparison checks the
    // count of restores as well as their order.
    for (size_t i = before; i < lines.size(); ++i)
        for (const char* name : {"Premier", "Second", "Dernier"})
            if (lines[i].find(name) != std::string::npos)
                restored.push_back(name);
    EXPECT_EQ((std::vector<std::string>{"Dernier", "Second", "Premier"}), restored);
    for (const char* name : {"Premier", "Second", "Dernier"})
        EXPECT_EQ(1, reg(name).state) << name;
}

// The list runs newest first, each object once, and is empty afterwards.
TEST(deferredObjects, RunNewestFirstOnceEach)
{
    struct noting : gdeferredObject {
        noting(std::string& order, char name) : order(order), name(name) {}
        std::string& order;
        char name;
        void restore() override { order += name; }
    };
    std::string order;
    // Construction is all it takes to get on the list; nothing here registers an object by a
    // separate call.
    noting a(order, 'a'), b(order, 'b');
    {
        // Leaves scope while it is the newest entry. Its destruction must take it off the list, or
        // the run would call restore on a dead object and an x would appear.
        noting gone(order, 'x');
    }
    noting c(order, 'c');
    runDeferredObjects();
    EXPECT_EQ("cba", order);
    EXPECT_FALSE(hasDeferredObjects());
    // A list that was not emptied would make this "cbacba".
    runDeferredObjects();
    EXPECT_EQ("cba", order);
}

} // namespace
