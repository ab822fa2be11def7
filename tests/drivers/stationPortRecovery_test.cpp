// A station whose device goes away and comes back: the example's pump, and a second port that
// must not notice.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/grequest.h"
#include "definition/gstationAlarms.h"
#include "drivers/gdevice.h"
#include "drivers/gportTable.h"
#include "drivers/jserialPort.h"
#include "registers/gregister.h"
#include "registers/gregisterErrors.h"
#include "registers/gregisterTable.h"
#include "station/gstationReader.h"
#include "station/gstationSequence.h"
#include "support/deviceSimulator.h"
#include "support/exampleStation.h"
#include "support/testJournal.h"
#include "support/waitUntil.h"

namespace {
// The example station, and a spare pump on a port of its own.
std::string twoPumpStation(const std::string& pumpPath, const std::string& sparePath)
{
    // Both ports have a device named POMPE, so it takes the port's name to tell them apart. The
    // spare is polled for ETAT alone, so its simulator needs just one answer; with MASK 4, "S=00"
    // keeps DEFAUT_RESERVE at 0.
    return exampleStation(pumpPath) + R"(
PORT RESERVE
    TITLE "Ligne de réserve"
    DEVICE_PATH ")" +
           sparePath + R"("
    SETTINGS 9600,8,NONE,1
    LINE_TERM CR
    DELAY 0.05
    DEVICE POMPE
    END
    POLLING_SEQUENCE
        POLL POMPE, ETAT
    END
END

BISTATE_REG DEFAUT_RESERVE
    TITLE "Défaut réserve"
    LEVEL ALARM
    SOURCE BIT MASK
        RESPONSE RESERVE, POMPE, ETAT
        TYPE HEX
        MASK 4
    END
END
)";
}

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t found = 0;
    // Resumes one character after each hit, so overlapping matches would count as well.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

class stationPortRecovery : public ::testing::Test {
protected:
    // Runs even when an ASSERT cut the test short, and before the members are destroyed, so the
    // journal and its folder still exist while the station closes.
    void TearDown() override { closeStation(); }

    // A register's state and error flag, read on the request-queue thread.
    std::pair<int32_t, int32_t> registerState(const char* name)
    {
        // Writes into a local of the calling method, which is sound only because the sender waits
        // until the request has run.
        struct reading : grequest {
            reading(const char* name, std::pair<int32_t, int32_t>& out) : name(name), out(out) {}
            const char* name;
            std::pair<int32_t, int32_t>& out;
            void execute() override
            {
                gregister* r = gregisterTable.findElement(gstr(name));
                // An unknown name gives -1 for both, which matches nothing the tests wait for, so
                // the wait fails instead of passing by accident.
                out = r ? std::make_pair(r->state.load(), r->error.load()) : std::make_pair(-1, -1);
            }
        };
        std::pair<int32_t, int32_t> out{-1, -1};
        (new reading(name, out))->queue(grequestWait::senderWaits);
        return out;
    }
    bool reaches(const char* name, int32_t state, int32_t error)
    {
        // State and error come from a single request, so the pair belongs to one moment.
        return waitUntil([&] { return registerState(name) == std::make_pair(state, error); });
    }
    bool inError(const char* name)
    {
        return waitUntil([&] { return registerState(name).second == 1; });
    }
    bool journalSays(const std::string& text, size_t times = 1)
    {
        // At least that many, since the journal keeps growing: the second series waits for the
        // second message. Exact counts are left to the end of the test.
        return waitUntil([&] { return occurrences(journal.text(), text) >= times; });
    }

    isolatedEnvironment env;
    testJournal journal;
    // Declared after journal, because its initializer asks the journal for its folder.
    std::string pumpLink = journal.folder().file("pompe");
};

// The escape is a no-break space before the semicolon; an ordinary space here would never match
// the journal.
const char portFault[] = "Le port Ligne de la pompe est en défaut\u00a0; il va être rouvert";
const char pumpFailure[] = "Défaut de communications avec Pompe sur Ligne de la pompe";
const char pumpRecovery[] = "Rétablissement des communications avec Pompe sur Ligne de la pompe";
}

// Takes the pump away and brings it back twice, while the spare port must go on polling and stay
// out of the journal.
TEST_F(stationPortRecovery, APumpThatGoesAwayIsAFailureUntilItIsBackWhileTheOtherPortPollsOn)
{
    // Held by pointer so that the test can destroy it and later make another at the same path, the
    // one written in the station file.
    auto pump = std::make_unique<deviceSimulator>(pumpLink);
    pump->respond("S?\r", "S=04\r");
    pump->respond("N?\r", "N=50.0\r");
    pump->respond("T?\r", "T=En service\r");
    pump->respond("M?\r", "M=2\r");
    deviceSimulator spare;
    spare.respond("S?\r", "S=00\r");
    const std::string path = journal.folder().write("pompes.stn", twoPumpStation(pumpLink, spare.devicePath()));
    ASSERT_EQ(stationResult::opened, openStationFile(gstr(path.c_str()))) << lastStationReadFault().line;
    // Waits for a first good reading on both ports, so that the later errors are changes and not
    // the starting condition.
    ASSERT_TRUE(reaches("DEFAUT_POMPE", 1, 0));
    ASSERT_TRUE(reaches("DEFAUT_RESERVE", 0, 0));

    // The second round shows that a recovered port can fail again and is journaled anew.
    for (int series = 1; series <= 2; ++series) {
        pump.reset();
        // The pump's register loses its value; the failure and the port's fault are journaled.
        EXPECT_TRUE(inError("DEFAUT_POMPE")) << "series " << series;
        ASSERT_TRUE(journalSays(pumpFailure, size_t(series))) << journal.text();
        // Cleared only after the failure is journaled, so the three polls awaited next were all
        // received while the pump was away.
        spare.clearReceived();
        EXPECT_TRUE(spare.waitForText("S?\rS?\rS?\r", 10000)) << "the other port stopped polling";
        EXPECT_EQ(0, registerState("DEFAUT_RESERVE").second);

        // Answers "S=00" where the first pump said "S=04". In the first round the register can
        // therefore reach 0 only through a fresh reading; in the second it was already 0, and the
        // cleared error is the proof.
        pump = std::make_unique<deviceSimulator>(pumpLink);
        pump->respond("S?\r", "S=00\r");
        pump->respond("N?\r", "N=50.0\r");
        pump->respond("T?\r", "T=En service\r");
        pump->respond("M?\r", "M=2\r");
        EXPECT_TRUE(reaches("DEFAUT_POMPE", 0, 0)) << "series " << series;
        ASSERT_TRUE(journalSays(pumpRecovery, size_t(series))) << journal.text();
    }
    // Once per failure series, however many attempts to reopen each series made.
    const std::string text = journal.text();
    // Two rounds, so exactly two of each message.
    EXPECT_EQ(2u, occurrences(text, portFault)) << text;
    EXPECT_EQ(2u, occurrences(text, pumpFailure)) << text;
    EXPECT_EQ(2u, occurrences(text, pumpRecovery)) << text;
    EXPECT_EQ(0u, occurrences(text, "Ligne de réserve")) << text;
}

// Disables the pump's device while its simulator keeps answering, so whatever changes comes from
// the disabling and not from a lost line.
TEST_F(stationPortRecovery, ADisabledPumpsValuesReadAsUnknownUntilItIsEnabledAndAnswersAgain)
{
    auto pump = std::make_unique<deviceSimulator>(pumpLink);
    pump->respond("S?\r", "S=04\r");
    pump->respond("N?\r", "N=50.0\r");
    pump->respond("T?\r", "T=En service\r");
    pump->respond("M?\r", "M=2\r");
    deviceSimulator spare;
    spare.respond("S?\r", "S=00\r");
    const std::string path = journal.folder().write("pompes.stn", twoPumpStation(pumpLink, spare.devicePath()));
    ASSERT_EQ(stationResult::opened, openStationFile(gstr(path.c_str()))) << lastStationReadFault().line;
    const char* const pumpRegisters[] = {"DEFAUT_POMPE", "NIVEAU", "MESSAGE", "MODE"};
    // DEFAUT_POMPE alone is expected at 1, from "S=04"; the other three must be at state 0, free
    // of error.
    for (const char* name : pumpRegisters)
        ASSERT_TRUE(reaches(name, name == std::string("DEFAUT_POMPE") ? 1 : 0, 0)) << name;
    ASSERT_TRUE(reaches("DEFAUT_RESERVE", 0, 0));

    // What the station's console and its status read, on the request-queue thread.
    struct look {
        std::vector<std::string> unknown, masked;
        // Stays -1 if the request never runs, which no expected count equals.
        int32_t alarms = -1;
        bool notCurrent = false;
    };
    // Collects everything in one request, so the registers, the alarm count and the status
    // describe the same moment.
    auto lookNow = [&] {
        struct reading : grequest {
            explicit reading(look& out) : out(out) {}
            look& out;
            void execute() override
            {
                for (const char* name : {"DEFAUT_POMPE", "NIVEAU", "MESSAGE", "MODE", "DEFAUT_RESERVE"}) {
                    // Dereferenced without a check: the test has already waited for all five
                    // registers by name.
                    gregister& r = *gregisterTable.findElement(gstr(name));
                    if (r.error)
                        out.unknown.push_back(name);
                    if (r.isMasked())
                        out.masked.push_back(name);
                }
                out.alarms = gstationAlarmCount;
                out.notCurrent = hasRegisterInError(gregisterTable);
            }
        };
        look out;
        (new reading(out))->queue(grequestWait::senderWaits);
        return out;
    };
    // The starting point for the counts below: DEFAUT_POMPE is the one alarm, so 0 after disabling
    // and 1 after enabling are real changes.
    ASSERT_EQ(1, lookNow().alarms);
    gdevice& device = *gportTable.findElement(gstr("LIGNE"))->devices.findElement(gstr("POMPE"));
    // The sender waits for the request to finish, so the next look can follow at once, without
    // polling for the effect.
    ASSERT_EQ(grequestResult::ran, (new gdeviceEnableRequest(device, 0, 0))->queue(grequestWait::senderWaits));
    const look disabled = lookNow();
    // Unknown (as when it does not answer), never masked, which would show nothing at all; its
    // alarm neither raised nor counted meanwhile; the other port's pump untouched.
    EXPECT_EQ((std::vector<std::string>{"DEFAUT_POMPE", "NIVEAU", "MESSAGE", "MODE"}), disabled.unknown);
    EXPECT_TRUE(disabled.masked.empty());
    EXPECT_EQ(0, disabled.alarms);
    EXPECT_TRUE(disabled.notCurrent) << "the station's status says that its values are not all current";
    pump->clearReceived();
    spare.clearReceived();
    // The spare's two polls serve as the clock: they show that polling time has passed in which an
    // enabled pump would have been asked too.
    EXPECT_TRUE(spare.waitForText("S?\rS?\r", 10000));
    EXPECT_TRUE(pump->received().empty()) << "a disabled device is not polled";

    // The same simulator is still there with its first answers, so the registers must return to
    // the states they had before, the alarm included.
    ASSERT_EQ(grequestResult::ran, (new gdeviceEnableRequest(device, 1, 0))->queue(grequestWait::senderWaits));
    for (const char* name : pumpRegisters)
        EXPECT_TRUE(reaches(name, name == std::string("DEFAUT_POMPE") ? 1 : 0, 0)) << name;
    EXPECT_EQ(1, lookNow().alarms);
    const std::string text = journal.text();
    // The two texts can't be counted for each other, since "pompe activé" does not occur inside
    // "pompe désactivé".
    EXPECT_EQ(1u, occurrences(text, "Contrôle de Pompe sur Ligne de la pompe désactivé")) << text;
    EXPECT_EQ(1u, occurrences(text, "Contrôle de Pompe sur Ligne de la pompe activé")) << text;
    EXPECT_EQ(0u, occurrences(text, pumpFailure)) << "disabled is not a communications failure";
}
