// One station file, read by the reader and started: a device on a pseudo-terminal answers the
// console's poll, each kind of reply-field processor whose objects a register can follow turns
// its field into a data object's value, and a register follows each object through its source,
// as far as a linked computer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "base/grequest.h"
#include "registerFixture.h"
#include "registers/gregister.h"
#include "registers/gregisterAnalogSupplement.h"
#include "registers/gregisterTable.h"
#include "station/gstationReader.h"
#include "station/gstationSequence.h"
#include "support/deviceSimulator.h"
#include "support/testJournal.h"
#include "support/waitUntil.h"

namespace {

// A register of this kind following a data object of the device.
std::string follower(const char* kind, const char* name, const char* source, const char* object)
{
    // Only ANALOG_REG gets LEVEL NONE; the other kind used here gets STATUS, the level EN_MARCHE
    // also has in the station text.
    const char* level = std::string(kind) == "ANALOG_REG" ? "NONE" : "STATUS";
    // source is pasted in as it stands, so it can carry further keyword lines: R_NIVEAU passes
    // ANALOG followed by FACTOR and OFFSET lines, which land inside the SOURCE block ahead of
    // DEVICE.
    return std::string(kind) + " " + name + "\n    LEVEL " + level + "\n    SOURCE " + source +
           "\n        DEVICE LIGNE, AUTO1\n        DRIVER AUTOMATE\n            OBJECT " + object +
           "\n        END\n    END\nEND\n";
}

// The device answers "V?" with "V:", its fields as KEY=value separated by "|", and "!". Each
// data object reads one field by its KEY; a register follows each object.
std::string plantStation(const std::string& devicePath)
{
    // The raw string keeps \r as a backslash and a letter for the station reader to interpret,
    // while plant.respond gets a real carriage return from its ordinary literal. The text is cut
    // in two to put devicePath between the quotes of DEVICE_PATH.
    return R"(G2DRIVER AUTOMATE
    CR_TEMPLATE VALEURS
        COMMAND_ELEMENT FIXED STRING
            STRING "V?\r"
        END
        RESPONSE_ELEMENT REGEXP
            PATTERN "V:"
        END
        RESPONSE_ELEMENT DATA
            NAME BLOC
            PATTERN .+
        END
        RESPONSE_ELEMENT REGEXP
            PATTERN "!"
        END
        BUFFER_SIZE 128
        DELAY 1
    END
    COMMAND LIRE
        CR_TEMPLATE VALEURS
    END
    OBJECT MARCHE, BISTATE
        SOURCE BISTATE
            DATA LIRE, BLOC
            KEY "A="
            ON_STRING "MARCHE"
            OFF_STRING "ARRET"
        END
    END
    OBJECT DEFAUT, BISTATE
        SOURCE BIT MASK
            DATA LIRE, BLOC
            KEY "B="
            TYPE DECIMAL
            MASK 4
        END
    END
    OBJECT ALERTE, BISTATE
        SOURCE SEARCH STRING
            DATA LIRE, BLOC
            KEY "K="
            SEARCH_STRING "AL"
            LENGTH 4
        END
    END
    OBJECT NIVEAU, ANALOG
        ELEMENTS 1
        SOURCE ANALOG NUMBER
            DATA LIRE, BLOC
            KEY "N="
            TYPE DECIMAL
            SYMBOLS +, -, NONE, .
            GREATER_LESS >, <
        END
    END
    OBJECT COMPTE, DIGITAL
        SOURCE DIGITAL NUMBER
            DATA LIRE, BLOC
            KEY "C="
            TYPE DECIMAL
        END
    END
    OBJECT MODE, DIGITAL
        SOURCE DIGITAL STRINGS
            DATA LIRE, BLOC
            KEY "M="
            VALUE_STRING 1, "AUTO"
            VALUE_STRING 2, "MANU"
        END
    END
    OBJECT PALIER, DIGITAL
        SOURCE THRESHOLDS
            DATA LIRE, BLOC
            KEY "T="
            TYPE DECIMAL
            SYMBOLS +, -, NONE, .
            BOTTOM 0
            THRESHOLD 10, 1
            THRESHOLD 20, 2
        END
    END
    OBJECT LONGUEUR, DIGITAL
        SOURCE PROCESSOR
            DATA LIRE, BLOC
            KEY "P="
            PROGRAM
                CODE "10 RESULT = VAL(LEFT$(BUFFER$, 2)) * 2"
            END
        END
    END
END
PORT LIGNE
    DEVICE_PATH ")" +
           devicePath + R"("
    SETTINGS 9600,8,NONE,1
    LINE_TERM CR
    G2DEVICE AUTO1
        DRIVER AUTOMATE
    END
    POLLING_SEQUENCE
        COMMAND AUTO1, AUTOMATE, LIRE
        END
    END
END
BISTATE_REG EN_MARCHE
    LEVEL STATUS
    SOURCE BISTATE
        DEVICE LIGNE, AUTO1
        DRIVER AUTOMATE
            OBJECT MARCHE
        END
    END
END
)" + follower("BISTATE_REG", "R_DEFAUT", "BISTATE", "DEFAUT") +
           follower("BISTATE_REG", "R_ALERTE", "BISTATE", "ALERTE") +
           follower("ANALOG_REG", "R_NIVEAU", "ANALOG\n        FACTOR -2\n        OFFSET 10", "NIVEAU") +
           follower("ANALOG_REG", "R_COMPTE", "ANALOG", "COMPTE") + follower("ANALOG_REG", "R_MODE", "ANALOG", "MODE") +
           follower("ANALOG_REG", "R_PALIER", "ANALOG", "PALIER") + follower("ANALOG_REG", "R_LONGUEUR", "ANALOG", "LONGUEUR");
}

// These names must match the registers of plantStation and the keys of the expected maps: read()
// makes one entry a name and the maps are compared whole, so a name added here alone makes
// reaches() fail.
const char* const followers[] = {"EN_MARCHE", "R_DEFAUT", "R_ALERTE", "R_NIVEAU", "R_COMPTE", "R_MODE", "R_PALIER", "R_LONGUEUR"};

// Every follower as it reads: "on", "off", "error", or an analog register's value/status.
using readings = std::map<std::string, std::string>;

readings read()
{
    readings out;
    // The registers are read inside a request, so one run on the request queue's thread sees all
    // eight, instead of the test's thread reading them while replies are being processed.
    struct reading : grequest {
        explicit reading(readings& out) : out(out) {}
        readings& out;
        void execute() override
        {
            for (const char* name : followers) {
                // Looked up by name at each read, with no pointer kept. A register not found reads
                // "missing", which matches no expected value, so reaches() keeps waiting.
                gregister* r = gregisterTable.findElement(gstr(name));
                if (!r) {
                    out[name] = "missing";
                } else if (r->error) {
                    // Tested before the values: a register in error reads "error" whatever number
                    // it still holds.
                    out[name] = "error";
                } else if (gregisterAnalogSupplement* a = r->getAnalogSupplement()) {
                    // at(0) below throws on an empty vector, so an analog register that is not in
                    // error must hold at least one value and one status.
                    std::vector<double> values;
                    std::vector<int8_t> statuses;
                    a->copyValues(values, statuses);
                    // A status is a signed byte. Through uint8_t a status of -1 prints as 255, not
                    // as 4294967295, so the value 4 with status -1 reads "4/255".
                    char text[48];
                    std::snprintf(text, sizeof text, "%g/%u", values.at(0),
                                  static_cast<unsigned>(static_cast<uint8_t>(statuses.at(0))));
                    out[name] = text;
                } else {
                    out[name] = r->state ? "on" : "off";
                }
            }
        }
    };
    (new reading(out))->queue(grequestWait::senderWaits);
    // The request refers to this local map, so returning here relies on senderWaits holding the
    // thread until execute has filled it.
    return out;
}

std::string print(const readings& r)
{
    std::string out;
    for (const auto& [name, value] : r)
        out += name + "=" + value + " ";
    return out;
}

class valueFieldsEndToEnd : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The station closes while the peer is still installed, and the peer is uninstalled before
        // the member itself is destroyed, so no pointer to it is left behind.
        closeStation();
        gregisterLinkSessions::install(nullptr);
    }
    bool reaches(const readings& wanted)
    {
        // Kept outside the lambda so that a failure can show what the registers held in place of
        // the wanted values.
        readings last;
        const bool ok = waitUntil([&] {
            last = read();
            return last == wanted;
        });
        if (!ok)
            ADD_FAILURE() << "last seen: " << print(last);
        return ok;
    }

    // The link messages the peer received so far, read on the request-queue thread that writes them.
    std::vector<std::string> received()
    {
        std::vector<std::string> out;
        struct copying : grequest {
            copying(registerCalls& peer, std::vector<std::string>& out) : peer(peer), out(out) {}
            registerCalls& peer;
            std::vector<std::string>& out;
            void execute() override
            {
                // rfind from position 0 tests for a prefix, so the peer's other recorded calls are
                // left out.
                for (const std::string& c : peer.calls)
                    if (c.rfind("link ", 0) == 0)
                        out.push_back(c);
            }
        };
        (new copying(peer, out))->queue(grequestWait::senderWaits);
        return out;
    }
    // Whole messages are compared, so "link 8 R_MODE" does not count a message with more text
    // after the name.
    size_t countOf(const std::string& message)
    {
        const std::vector<std::string> all = received();
        return static_cast<size_t>(std::count(all.begin(), all.end(), message));
    }
    // Until the device has been polled `more` times again.
    bool pollsMore(size_t more)
    {
        const auto polls = [&] {
            const std::string r = plant.received();
            size_t n = 0;
            for (size_t at = r.find("V?\r"); at != std::string::npos; at = r.find("V?\r", at + 1))
                ++n;
            return n;
        };
        // The count covers all that received() returns, so the target is relative to now: with 5
        // polls seen, pollsMore(3) waits for 8.
        const size_t target = polls() + more;
        return waitUntil([&] { return polls() >= target; });
    }

    // Members are destroyed in reverse order and after TearDown, so the station is closed before
    // the peer, the device and the journal's folder go away.
    isolatedEnvironment env;
    testJournal journal;
    deviceSimulator plant;
    registerCalls peer; // the linked computer, logged on
};

TEST_F(valueFieldsEndToEnd, EveryProcessorKindFeedsItsObjectAndItsRegister)
{
    // Installed before the station opens, so the counts below also cover messages sent while it
    // starts.
    gregisterLinkSessions::install(&peer);
    // The reply is set before the station opens, so the first poll finds an answer. For the
    // bistates, 5 has the bit of MASK 4 set, and "AL" lies within the first 4 characters of
    // "xALx".
    plant.respond("V?\r", "V:A=MARCHE|B=5|K=xALx|N=>3|C=42|M=MANUEL|T=15|P=12|!");
    const std::string path = journal.folder().write("usine.stn", plantStation(plant.devicePath()));
    ASSERT_EQ(stationResult::opened, openStationFile(gstr(path.c_str())))
        << lastStationReadFault().line << " " << lastStationReadFault().text.c_str();
    // N is ">3": 3 * -2 + 10 = 4, and the negative factor turns "more than" into "less than",
    // status -1 shown as 255. "MANUEL" matches the value string "MANU", 15 has passed threshold 10
    // but not 20, and the program doubles 12.
    EXPECT_TRUE(reaches({{"EN_MARCHE", "on"},
                         {"R_DEFAUT", "on"},
                         {"R_ALERTE", "on"},
                         {"R_NIVEAU", "4/255"},
                         {"R_COMPTE", "42/0"},
                         {"R_MODE", "2/0"},
                         {"R_PALIER", "1/0"},
                         {"R_LONGUEUR", "24/0"}}));

    // The pump stops: the linked computer hears the bistate change as a value message.
    const size_t stopsBefore = countOf("link 6 EN_MARCHE");
    // Each field now crosses to its other case: 1 lacks bit 4, "AL" starts after the 4 characters
    // searched, "<7" gives 7 * -2 + 10 = -4 with status 1, 25 passes the second threshold, and
    // "05" doubles to 10.
    plant.respond("V?\r", "V:A=ARRET|B=1|K=xxxxAL|N=<7|C=7|M=AUTO|T=25|P=05|!");
    EXPECT_TRUE(reaches({{"EN_MARCHE", "off"},
                         {"R_DEFAUT", "off"},
                         {"R_ALERTE", "off"},
                         {"R_NIVEAU", "-4/1"},
                         {"R_COMPTE", "7/0"},
                         {"R_MODE", "1/0"},
                         {"R_PALIER", "2/0"},
                         {"R_LONGUEUR", "10/0"}}));
    // Compared with the count taken before the change, as an earlier message may already have
    // reported the register off. One more is allowed, however many polls repeat the same reply.
    EXPECT_EQ(stopsBefore + 1, countOf("link 6 EN_MARCHE"));

    // Replies without the analog and digital fields: each of their registers goes into error
    // once, however many replies lack the field.
    plant.respond("V?\r", "V:A=ARRET|B=1|K=xxxxAL|!");
    // The three bistate fields are still in the reply, so only the five analog registers may
    // change.
    EXPECT_TRUE(reaches({{"EN_MARCHE", "off"},
                         {"R_DEFAUT", "off"},
                         {"R_ALERTE", "off"},
                         {"R_NIVEAU", "error"},
                         {"R_COMPTE", "error"},
                         {"R_MODE", "error"},
                         {"R_PALIER", "error"},
                         {"R_LONGUEUR", "error"}}));
    // Further replies without the fields must arrive before counting, or a report repeated at each
    // reply would go unnoticed.
    ASSERT_TRUE(pollsMore(3));
    // The count runs from the start of the test, so 1 also shows that no error was reported before
    // the first loss.
    for (const char* name : {"R_NIVEAU", "R_COMPTE", "R_MODE", "R_PALIER", "R_LONGUEUR"})
        EXPECT_EQ(1u, countOf(std::string("link 8 ") + name)) << name;

    // The fields come back (a value clears the error without a message), and go again: a
    // second loss, a second report.
    plant.respond("V?\r", "V:A=ARRET|B=1|K=xxxxAL|N=<7|C=7|M=AUTO|T=25|P=05|!");
    // This wait is needed: unless the values are seen to return before the next respond, the two
    // losses could merge into one.
    EXPECT_TRUE(reaches({{"EN_MARCHE", "off"},
                         {"R_DEFAUT", "off"},
                         {"R_ALERTE", "off"},
                         {"R_NIVEAU", "-4/1"},
                         {"R_COMPTE", "7/0"},
                         {"R_MODE", "1/0"},
                         {"R_PALIER", "2/0"},
                         {"R_LONGUEUR", "10/0"}}));
    plant.respond("V?\r", "V:A=ARRET|B=1|K=xxxxAL|!");
    EXPECT_TRUE(reaches({{"EN_MARCHE", "off"},
                         {"R_DEFAUT", "off"},
                         {"R_ALERTE", "off"},
                         {"R_NIVEAU", "error"},
                         {"R_COMPTE", "error"},
                         {"R_MODE", "error"},
                         {"R_PALIER", "error"},
                         {"R_LONGUEUR", "error"}}));
    ASSERT_TRUE(pollsMore(3));
    // The total since the start: one report from the first loss and one from the second.
    for (const char* name : {"R_NIVEAU", "R_COMPTE", "R_MODE", "R_PALIER", "R_LONGUEUR"})
        EXPECT_EQ(2u, countOf(std::string("link 8 ") + name)) << name << ": one report per loss";
}

} // namespace
