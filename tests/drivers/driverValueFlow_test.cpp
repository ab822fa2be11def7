/*
 * Runs a small station text against a simulated serial device and checks how the reply's word ends
 * up as the state and error flag of a register. Opening the station starts the polling. Each poll
 * sends "S?" for channel 2, the template cuts the word out of the reply, and the data object turns
 * it into on or off for EN_MARCHE. The tests change the simulator's answer or the device's enabled
 * flag, then read the register through the request queue, where such reads must run.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "base/grequest.h"
#include "drivers/gportTable.h"
#include "drivers/jserialPort.h"
#include "registers/gregister.h"
#include "registers/gregisterTable.h"
#include "station/gstationReader.h"
#include "station/gstationSequence.h"
#include "support/deviceSimulator.h"
#include "support/testJournal.h"
#include "support/waitUntil.h"

namespace {

// A pump answers "S?" with "ST=", its state as a word and ";". The console polls channel 2 of
// the data object MARCHE, which the register EN_MARCHE follows.
std::string pumpStation(const std::string& devicePath)
{
    // The object declares CH as 0, but the poll and the register both give 2. The two must stay
    // equal, since the register follows the runs made for its own channel.
    return R"(G2DRIVER AUTOMATE
    CR_TEMPLATE ETAT
        COMMAND_ELEMENT FIXED STRING
            STRING "S?\r"
        END
        RESPONSE_ELEMENT REGEXP
            PATTERN "ST="
        END
        RESPONSE_ELEMENT DATA
            NAME MOT
            PATTERN @+
        END
        RESPONSE_ELEMENT REGEXP
            PATTERN ";"
        END
        BUFFER_SIZE 32
        DELAY 1
    END
    COMMAND LIRE_ETAT
        CR_TEMPLATE ETAT
        PARAMETER CH, DIGITAL
    END
    OBJECT MARCHE, BISTATE
        PARAMETER CH, DIGITAL 0
        SOURCE BISTATE
            DATA LIRE_ETAT, MOT
            ON_STRING "MARCHE"
            OFF_STRING "ARRET"
        END
    END
END
PORT LIGNE
    DEVICE_PATH ")" +
           devicePath + R"("
    SETTINGS 9600,8,NONE,1
    LINE_TERM CR
    G2DEVICE POMPE
        DRIVER AUTOMATE
    END
    POLLING_SEQUENCE
        COMMAND POMPE, AUTOMATE, LIRE_ETAT
            PARAMETER CH, DIGITAL 2
        END
    END
END
BISTATE_REG EN_MARCHE
    TITLE "Pompe en marche"
    SOURCE BISTATE
        DEVICE LIGNE, POMPE
        DRIVER AUTOMATE
            OBJECT MARCHE
            PARAMETER CH, DIGITAL 2
        END
    END
END
)";
}

class driverValueFlow : public ::testing::Test {
protected:
    void TearDown() override { closeStation(); }

    // The register's state and error flag, read on the request-queue thread.
    std::pair<int32_t, int32_t> registerState()
    {
        // A missing register reads as -1, -1, a pair that no test expects, so it shows up as a
        // failed comparison and not as a null access.
        struct reading : grequest {
            explicit reading(std::pair<int32_t, int32_t>& out) : out(out) {}
            std::pair<int32_t, int32_t>& out;
            void execute() override
            {
                gregister* r = gregisterTable.findElement(gstr("EN_MARCHE"));
                out = r ? std::make_pair(r->state.load(), r->error.load()) : std::make_pair(-1, -1);
            }
        };
        // The request holds a reference to this local, so the sender has to wait: returning
        // earlier would leave execute() writing to a dead variable.
        std::pair<int32_t, int32_t> out{-1, -1};
        (new reading(out))->queue(grequestWait::senderWaits);
        return out;
    }
    bool reaches(int32_t state, int32_t error)
    {
        // Replies arrive in their own time, so the pair is read again until it matches or the wait
        // gives up.
        return waitUntil([&] { return registerState() == std::make_pair(state, error); });
    }

    isolatedEnvironment env;
    testJournal journal;
    deviceSimulator pump;
};

TEST_F(driverValueFlow, APolledReplyFieldReachesTheRegisterThroughItsProcessorAndDataObject)
{
    pump.respond("S?\r", "ST=MARCHE;");
    const std::string path = journal.folder().write("pompe.stn", pumpStation(pump.devicePath()));
    ASSERT_EQ(stationResult::opened, openStationFile(gstr(path.c_str()))) << lastStationReadFault().line;
    EXPECT_TRUE(reaches(1, 0));
    pump.respond("S?\r", "ST=ARRET;");
    EXPECT_TRUE(reaches(0, 0));
    // A word that is neither: the value is lost and the register in error until the next one.
    pump.respond("S?\r", "ST=PANNE;");
    // State 0 is left over from ARRET; PANNE changes the error flag alone.
    EXPECT_TRUE(reaches(0, 1));
    pump.respond("S?\r", "ST=MARCHE;");
    EXPECT_TRUE(reaches(1, 0));
}

TEST_F(driverValueFlow, ADisabledDevicesRegisterReadsAsUnknownNotMaskedUntilItAnswersAgain)
{
    pump.respond("S?\r", "ST=MARCHE;");
    const std::string path = journal.folder().write("pompe.stn", pumpStation(pump.devicePath()));
    ASSERT_EQ(stationResult::opened, openStationFile(gstr(path.c_str()))) << lastStationReadFault().line;
    ASSERT_TRUE(reaches(1, 0));
    g2device& device = *gportTable.findElement(gstr("LIGNE"))->structuredDevices.findElement(gstr("POMPE"));
    ASSERT_EQ(grequestResult::ran, (new gdeviceEnableRequest(device, 0, 0))->queue(grequestWait::senderWaits));
    // Read once, without waiting: the request has already run, so the register must show the error
    // by now, with the state still 1 from before.
    EXPECT_EQ(std::make_pair(1, 1), registerState());
    EXPECT_EQ(0, gregisterTable.findElement(gstr("EN_MARCHE"))->isMasked() ? 1 : 0) << "a mask would show nothing";
    ASSERT_EQ(grequestResult::ran, (new gdeviceEnableRequest(device, 1, 0))->queue(grequestWait::senderWaits));
    EXPECT_TRUE(reaches(1, 0));
}

}
