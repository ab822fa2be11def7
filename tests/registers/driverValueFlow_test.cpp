/*
 * Reads a small station from text and checks that a word in a device's serial reply ends up as the
 * state of a bistate register. SetUp reads the station, enters the command LIRE_ETAT and then
 * starts the data object MARCHE. run() matches a reply against the template ETAT and hands the
 * transaction, with its channel, to the command's subscribers; from there the word passes through
 * the data object to the register, whose state and error the test reads.
 */
#include <gtest/gtest.h>

#include <string>

#include "definition/g2serialObject.h"
#include "definition/gstationDatabase.h"
#include "definition/gstationReader.h"
#include "definition/gstationSequence.h"
#include "drivers/g2replyMatcher.h"
#include "drivers/g2serialTransaction.h"
#include "drivers/jserialPort.h"
#include "registerFixture.h"
#include "stationobjects/g2device.h"
#include "stationobjects/g2deviceCommand.h"
#include "stationobjects/gdriver.h"
#include "support/tempdir.h"

namespace {

// A pump answers "ST=" and its state as a word; the console reads the word of channel CH into
// the data object MARCHE, and the register EN_MARCHE follows channel 2.
const char* const pumpStation = R"(G2DRIVER AUTOMATE
    CR_TEMPLATE ETAT
        COMMAND_ELEMENT FIXED STRING
            STRING "S?"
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
    DEVICE_PATH "/dev/null"
    SETTINGS 9600,8,NONE,1
    LINE_TERM CR
    G2DEVICE POMPE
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

class driverValueFlow : public registerTest {
protected:
    tempDir dir;
    g2device* device = nullptr;
    gregister* reg = nullptr;

    // A fatal assertion here keeps the test body from running, so the body can use device and reg
    // without checking them.
    void SetUp() override
    {
        ASSERT_EQ(stationResult::opened, readStationFile(gstr(dir.write("pompe.stn", pumpStation).c_str())))
            << lastStationReadFault().line;
        jserialPort* port = gportTable.findElement(gstr("LIGNE"));
        ASSERT_NE(nullptr, port);
        device = port->structuredDevices.findElement(gstr("POMPE"));
        ASSERT_NE(nullptr, device);
        reg = gregisterTable.findElement(gstr("EN_MARCHE"));
        ASSERT_NE(nullptr, reg);
        // What the device's start does at the station open.
        enterDeviceCommand(*device, gstr("LIRE_ETAT"));
        enterDataObject(*device, gstr("MARCHE")).start();
    }
    // The tables searched in SetUp are not members of the fixture, so the station has to be
    // destroyed here before another test reads its own.
    void TearDown() override { EXPECT_TRUE(destroyStationModel()); }

    // A run of LIRE_ETAT for the channel: the reply, or none.
    void run(uint32_t channel, const char* reply)
    {
        g2driverParameterValueHashtable values;
        gtypedValue ch(gtypedValue::digital);
        ch.name = "CH";
        ch.integer = channel;
        values.setValue(ch);
        g2deviceCommand& command = enterDeviceCommand(*device, gstr("LIRE_ETAT"));
        // The null transaction tells the subscribers that the command ran for these values without
        // a reply.
        if (!reply) {
            command.notifySubscribers(values, nullptr);
            return;
        }
        g2serialTransaction transaction;
        g2replyMatcher matcher(transaction, *device->driver->templates.findElement(gstr("ETAT")), 32);
        matcher.reset();
        int outcome = g2replyMatcher::pending;
        // Only the answer to the last character is kept: in "ST=MARCHE;" that is the ';' matched
        // by the template's last element.
        for (const char* c = reply; *c; ++c)
            outcome = matcher.take(*c);
        ASSERT_EQ(g2replyMatcher::validReply, outcome) << reply;
        command.notifySubscribers(values, &transaction);
    }
};

TEST_F(driverValueFlow, AReplyFieldReachesTheRegisterThroughItsProcessorAndDataObject)
{
    // The G2DEVICE block names no driver: POMPE gets AUTOMATE from the DRIVER line in the
    // register's source, and run() needs it to find the template.
    EXPECT_EQ(device->driver, g2driverTable.findElement(gstr("AUTOMATE")));
    run(2, "ST=MARCHE;");
    EXPECT_EQ(1, reg->state);
    EXPECT_EQ(0, reg->error);
    run(1, "ST=ARRET;");
    EXPECT_EQ(1, reg->state) << "channel 1 is another value of MARCHE";
    run(2, "ST=ARRET;");
    EXPECT_EQ(0, reg->state);

    // A word that is neither, or no reply at all: the value is lost and the register in error.
    run(2, "ST=PANNE;");
    // PANNE fits the template, so run() accepts the reply, but it equals neither ON_STRING nor
    // OFF_STRING and the object gets no value from it.
    EXPECT_EQ(1, reg->error);
    run(2, "ST=MARCHE;");
    EXPECT_EQ(0, reg->error);
    EXPECT_EQ(1, reg->state);
    run(2, nullptr);
    EXPECT_EQ(1, reg->error);
}

}
