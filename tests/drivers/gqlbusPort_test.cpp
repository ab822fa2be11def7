/*
 * Checks the bus port from the bytes on the line up to the running station. A frame reader picks
 * the frames for the console's own address out of the byte stream; the port answers the built-in
 * functions for sign-on and acknowledgement itself and passes other opcodes to the requests of the
 * open station. The tests play the bus master on a pseudo-terminal: they send a frame, wait for as
 * many bytes as the expected reply has and compare. One fixture opens a single port under a manual
 * clock, the other sets up ports from stored settings and opens a station file beside them.
 * Sign-on, registry and ports are shared by the process, so both fixtures reset them at the end.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/gregistryKey.h"
#include "base/grequest.h"
#include "definition/gsignOnState.h"
#include "drivers/gbusPortSettings.h"
#include "drivers/gqlbusFrameReader.h"
#include "drivers/gqlbusPort.h"
#include "drivers/gqlbusPorts.h"
#include "network/gsignOn.h"
#include "network/guser.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/serialport.h"
#include "registers/gregister.h"
#include "registers/gregisterBistateSupplement.h"
#include "registers/gregisterTable.h"
#include "station/gstationReader.h"
#include "station/gstationSequence.h"
#include "support/deviceSimulator.h"
#include "support/testJournal.h"
#include "support/waitUntil.h"

namespace {

// The checksum is the exclusive or of the bytes before it, start and end byte included. For
// address '0' and payload U it is 02 ^ 30 ^ 55 ^ 03 = 64 in hexadecimal, the value written out in
// the tests that spell a frame byte by byte.
std::string withSum(std::string frame)
{
    uint8_t sum = 0;
    for (char c : frame)
        sum ^= static_cast<uint8_t>(c);
    return frame + static_cast<char>(sum);
}

// A request frame of the bus master.
std::string request(char address, const std::string& payload)
{
    return withSum(std::string("\x02") + address + payload + "\x03");
}

std::string ack(const std::string& opcodeAndText, char address = '0')
{
    return withSum(std::string("\x06") + address + opcodeAndText + "\x03");
}

std::string nak(const std::string& opcodeAndText, char address = '0')
{
    return withSum(std::string("\x15") + address + opcodeAndText + "\x03");
}

// A bus master on a pseudo-terminal, in an isolated settings store and journal.
class busMasterTest : public ::testing::Test {
protected:
    // Sends the bytes and returns what the console answered, once as much as expected came.
    std::string exchange(const std::string& bytes, const std::string& expected)
    {
        // Earlier bytes are dropped first, so the result is the answer to these bytes alone. The
        // wait ends after 5 seconds at the latest and returns what came, so a missing or short
        // reply fails the caller's comparison instead of blocking.
        master.clearReceived();
        master.send(bytes);
        master.waitForReceived(expected.size(), 5000);
        return master.received();
    }

    // Comes first, so it is destroyed last, after the journal and the simulator that were made
    // inside it.
    isolatedEnvironment env;
    testJournal journal;
    deviceSimulator master;
};

class busPort : public busMasterTest {
protected:
    busPort()
    {
        registryClose();
        // Installed before a test opens its port, so that the gap between two bytes is measured on
        // a clock which only the test moves.
        previousClock = gclock::install(&clock);
    }
    ~busPort() override
    {
        // The port goes first, while the clock it ran under is still installed; closing it also
        // signs its user off.
        port.reset();
        resetSignOn();
        gclock::install(previousClock);
        registryClose();
    }

    void open(int32_t userLevel = 2)
    {
        gbusPortSettings s;
        s.userLevel = userLevel;
        port = std::make_unique<gqlbusPort>(gstr(master.devicePath().c_str()));
        // The 0 keeps the settings out of the registry; the test of storing opens with 1 instead.
        ASSERT_EQ(port->open(s, 0), 1);
    }

    gmanualClock clock;
    gclock* previousClock = nullptr;
    std::unique_ptr<gqlbusPort> port;
};

}

TEST(busFrameReader, FramesForTheConsoleOnly)
{
    struct row {
        const char* name;
        std::string bytes;
        int frames;          // complete frames for the console
        const char* payload; // of the last one
    };
    // As long as a payload may be: with one more byte the frame is dropped, and the reader must
    // then find the next start again.
    const std::string big(gqlbusFrameReader::maxPayload, 'x');
    // The literals are split after some hexadecimal escapes because an escape takes in each
    // hexadecimal digit that follows: "\x020U" would read 020 as one number. In the last row the
    // 02 stands in the checksum's place, so it ends a bad frame and does not start a new one; the
    // bytes 0U 03 64 after it are noise.
    const row rows[] = {
        {"a frame", request('0', "U"), 1, "U"},
        {"an empty payload", request('0', ""), 1, ""},
        {"another address", request('1', "U"), 0, ""},
        {"a wrong checksum",
         std::string("\x02"
                     "0U\x03\x65"),
         0, ""},
        {"a control byte",
         request('0', "U\x07"
                      "A"),
         0, ""},
        {"noise before the start", "xyz\x03" + request('0', "AB"), 1, "AB"},
        {"a new start inside a frame",
         std::string("\x02"
                     "0UR") +
             request('0', "A"),
         1, "A"},
        {"the longest payload", request('0', big), 1, big.c_str()},
        {"one byte more, then the next frame", request('0', big + "y") + request('0', "U"), 1, "U"},
        {"the checksum byte is taken whatever it is",
         std::string("\x02"
                     "0U\x03\x02") +
             "0U\x03\x64",
         0, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        gqlbusFrameReader reader('0');
        int frames = 0;
        for (char c : r.bytes)
            frames += reader.take(static_cast<uint8_t>(c)) ? 1 : 0;
        EXPECT_EQ(frames, r.frames);
        if (r.frames) {
            EXPECT_STREQ(reader.payload().c_str(), r.payload);
        }
    }
    gqlbusFrameReader reader('0');
    for (char c : std::string("\x02"
                              "0U"))
        reader.take(static_cast<uint8_t>(c));
    EXPECT_TRUE(reader.insideFrame());
    // Drops the part already read: the end byte that follows belongs to no frame.
    reader.timedOut();
    EXPECT_FALSE(reader.insideFrame());
    EXPECT_FALSE(reader.take(0x03));
}

TEST_F(busPort, AnswersTheUserAndAcknowledgeFunctions)
{
    open();
    // Spelled out in bytes, so this exchange does not lean on the helpers that build the other
    // frames: the reply's checksum is 06 ^ 30 ^ 55 ^ 2D ^ 03 = 4D.
    EXPECT_EQ(exchange("\x02\x30\x55\x03\x64", "\x06\x30\x55\x2D\x03\x4D"), "\x06\x30\x55\x2D\x03\x4D") << "nobody signed on";
    struct row {
        const char* name;
        const char* payload;
        std::string reply;
    };
    // The rows share one port and run in this order: the refusals need nobody signed on, then the
    // sign-on makes the query and the acknowledgement succeed, and the sign-off brings back the
    // first state. A reply starts with the request's opcode, or with '?' when the payload was
    // empty and there is none.
    const row rows[] = {
        {"acknowledge without a sign-on", "A", nak("AUSR")},
        {"acknowledge with more", "AB", nak("APRM##")},
        {"sign-off of nobody", "U-", nak("UUSR")},
        {"sign-off with more", "U-x", nak("UPRM##")},
        {"sign-on without a name", "UR", nak("UPRM02")},
        {"another user function", "UX", nak("UPRM01")},
        {"an empty payload", "", nak("?OPC")},
        {"a station request without a station", "Q12", nak("QOPC")},
        {"sign-on", "URPupitre", ack("U")},
        {"who is on: this port", "U", ack("URPupitre")},
        {"acknowledge at the port's level", "A", ack("A")},
        {"sign-off", "U-", ack("U")},
        {"nobody again", "U", ack("U-")},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(exchange(request('0', r.payload), r.reply), r.reply);
    }
    // Three actions were accepted, a sign-on, an acknowledgement and a sign-off, yet just two
    // lines are written for the whole run.
    EXPECT_EQ(journal.lines().size(), 2u);
}

TEST_F(busPort, ALevelBelowTheAcknowledgeLevelIsRefused)
{
    open(userLevelNone);
    // The sign-on itself is accepted at this level; only the acknowledgement behind it is refused.
    ASSERT_EQ(exchange(request('0', "URPupitre"), ack("U")), ack("U"));
    EXPECT_EQ(exchange(request('0', "A"), nak("AUSR")), nak("AUSR"));
}

TEST_F(busPort, TellsWhoElseIsSignedOn)
{
    open();
    gbusSignOnPort other(gstr("COM:9"), 3);
    ASSERT_TRUE(signOnSerialBus(gstr("Relève"), other));
    // After the echoed opcode, R marks a user of this port, U one signed on elsewhere and '-'
    // nobody. A colon divides place from name, so the one in COM:9 becomes a hyphen, and the è of
    // Relève is left out.
    EXPECT_EQ(exchange(request('0', "U"), ack("UUCOM-9:Relve")), ack("UUCOM-9:Relve"))
        << "colons of the place replaced, the name made printable";
    // The other port signed on at level 3 and this one has level 2, so it cannot take over.
    EXPECT_EQ(exchange(request('0', "URPupitre"), nak("UUSR")), nak("UUSR")) << "outranked";
    EXPECT_FALSE(signOnSerialBus(gstr(builtInUserName), port->session)) << "no password on the bus";
    EXPECT_FALSE(signOnSerialBus(gstr("ADMINISTRATEUR DU SYST\xC8ME"), port->session));
}

TEST_F(busPort, DropsWhatIsNotAFrameForTheConsole)
{
    open();
    const std::string answer = ack("U-");
    struct row {
        const char* name;
        std::string before;
    };
    const row rows[] = {
        {"another address, right checksum", request('1', "U")},
        {"a control byte", request('0', "U\x07")},
        {"a wrong checksum", std::string("\x02"
                                         "0U\x03\x65")},
        {"a payload past the cap", request('0', std::string(gqlbusFrameReader::maxPayload + 1, 'U'))},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // A reply to the bad bytes would come before the good frame's answer and spoil the
        // comparison.
        EXPECT_EQ(exchange(r.before + request('0', "U"), answer), answer) << "only the good frame is answered";
    }

    // A gap of more than a second between two bytes of a frame.
    master.clearReceived();
    const uint32_t before = port->bytesTaken();
    master.send("\x02"
                "0U");
    // The clock may move only after the port has taken all three bytes; otherwise the gap could
    // fall before the frame instead of inside it.
    ASSERT_TRUE(waitUntil([&] { return port->bytesTaken() == before + 3; }));
    clock.advance(gqlbusFrameReader::byteGapMs + 1);
    // The bytes 03 64 would have completed the frame begun above. After the gap they are noise, so
    // one answer comes and not two.
    EXPECT_EQ(exchange("\x03\x64" + request('0', "U"), answer), answer);
}

TEST_F(busPort, OpensStoresAndCloses)
{
    gbusPortSettings s;
    s.baud = 9600;
    s.address = 'K';
    s.userLevel = 3;
    port = std::make_unique<gqlbusPort>(gstr(master.devicePath().c_str()));
    ASSERT_EQ(port->open(s, 1), 1);
    gbusPortSettings stored;
    ASSERT_EQ(readBusPortSettings(port->name, stored, false), 1);
    EXPECT_EQ(stored, s);
    // Opening also stores the settings as defaults. Their key has no "Open", and a missing one
    // does not count as closed.
    ASSERT_EQ(readBusPortSettings(gstr(busPortDefaultsName), stored, false), 1);
    EXPECT_EQ(stored, s);
    EXPECT_EQ(master.lineSettings().baudRate, 9600);
    EXPECT_EQ(exchange(request('K', "URPupitre"), ack("U", 'K')), ack("U", 'K'));

    // A second console's port on the same device cannot have it: nothing is stored for it.
    gqlbusPort second(port->name);
    gbusPortSettings other = s;
    other.baud = 4800;
    EXPECT_EQ(second.open(other, 1), 0);
    ASSERT_EQ(readBusPortSettings(port->name, stored, false), 1);
    EXPECT_EQ(stored, s) << "stored only after a successful open";

    // A reopen that fails keeps the port running on its previous settings, and stores nothing.
    gbusPortSettings bad = s;
    bad.baud = 12345;
    EXPECT_EQ(port->open(bad, 1), 0);
    EXPECT_TRUE(port->isRunning());
    EXPECT_EQ(port->settings(), s);
    // The reply shows that the address and the sign-on both outlived the failed reopen.
    EXPECT_EQ(exchange(request('K', "U"), ack("URPupitre", 'K')), ack("URPupitre", 'K'));
    ASSERT_EQ(readBusPortSettings(port->name, stored, false), 1);
    EXPECT_EQ(stored, s);

    port->close();
    EXPECT_FALSE(port->isRunning());
    EXPECT_FALSE(isSignedOn()) << "the port's user signed off";
    // The start-up read now skips the port, while the next read, which passes true, finds its
    // settings unchanged.
    EXPECT_EQ(readBusPortSettings(port->name, stored, false), 0) << "Open 0";
    ASSERT_EQ(readBusPortSettings(port->name, stored, true), 1);
    EXPECT_EQ(stored, s);
}

namespace {

// A station whose own line is the given device, with two queries and a command. LECTURE and AUTRE
// share the opcode L and differ in their fixed texts, so the port has to try both. ORDRE has the
// opcode C and a program without SHOW_ALWAYS, so it needs a sign-on.
std::string busStation(const std::string& linePath)
{
    return R"(
PORT LIGNE
    TITLE "Ligne"
    DEVICE_PATH ")" +
           linePath + R"("
    SETTINGS 9600,8,NONE,1
    LINE_TERM CR
END
REQUEST LECTURE
    OPCODE L
    PARAMETERS AB, C
    TYPE QUERY
        DATA FIXED STRING
            STRING "12"
        END
        DATA FIXED STRING
            STRING ON
        END
    END
END
PROGRAM P
    CODE "10 QLBUSREPLY \"OK\""
END
REQUEST ORDRE
    OPCODE C
    TYPE COMMAND
        PROGRAM P
    END
END
REQUEST AUTRE
    OPCODE L
    PARAMETERS X
    TYPE QUERY
        DATA FIXED STRING
            STRING "X"
        END
    END
END
BISTATE_REG DEFAUT
    TITLE "Défaut ligne"
    LEVEL ALARM
END
)";
}

class busService : public busMasterTest {
protected:
    busService() { registryClose(); }
    ~busService() override
    {
        // The station gives up its line before the bus ports close, and the sign-on is cleared
        // once no port is left to use it.
        closeStation();
        closeAllBusPorts();
        resetSignOn();
        registryClose();
    }
    // The bus master's port is open for the bus, at address B for operators; the station's own
    // line is listed, not opened.
    void setUpMasterAndLine()
    {
        // Pseudo-terminals have to be named here as extra ports, or findBusPort would have nothing
        // to find for them. The settings and the closed mark are written before setUpBusPorts,
        // which decides from them which ports to open.
        gregistryKey(gstr("Settings"))
            .writeString(gstr("ExtraSerialPorts"), gstr((master.devicePath() + ";" + line.devicePath()).c_str()));
        gbusPortSettings s;
        s.address = 'B';
        s.userLevel = userLevelOperator;
        writeBusPortSettings(gstr(master.devicePath().c_str()), s, 1);
        markBusPortClosed(gstr(line.devicePath().c_str()));
        setUpBusPorts();
    }

    deviceSimulator line;
};

}

TEST_F(busService, AnswersTheStationsRequestsWhileItIsOpen)
{
    setUpMasterAndLine();
    gqlbusPort* bus = findBusPort(gstr(master.devicePath().c_str()));
    gqlbusPort* station = findBusPort(gstr(line.devicePath().c_str()));
    ASSERT_TRUE(bus && station);
    ASSERT_TRUE(bus->isRunning());
    EXPECT_FALSE(station->isRunning()) << "its own key says Open 0";

    EXPECT_EQ(exchange(request('B', "LABC"), nak("LOPC", 'B')), nak("LOPC", 'B')) << "no station";

    const std::string path = journal.folder().write("bus.stn", busStation(line.devicePath()));
    ASSERT_EQ(stationResult::opened, openStationFile(gstr(path.c_str()))) << lastStationReadFault().line;
    // The station has taken its line from the list of ports; the bus port's flag stays 0.
    EXPECT_EQ(station->usedByStation.load(), 1);
    EXPECT_EQ(bus->usedByStation.load(), 0);
    struct row {
        const char* name;
        const char* payload;
        std::string reply;
    };
    // The rows run in order: the command C is refused before the sign-on and answered after it.
    // When several requests share the opcode, the one that got furthest names the failing part:
    // LABD matches AB in LECTURE and fails at its second text, giving PRM02, although AUTRE fails
    // at its first. LQ fails at the first text of both, giving PRM01.
    const row rows[] = {
        {"the items' texts in order", "LABC", ack("L12ON", 'B')},
        {"the other request of the opcode", "LX", ack("LX", 'B')},
        {"the second part fails", "LABD", nak("LPRM02", 'B')},
        {"the first part fails everywhere", "LQ", nak("LPRM01", 'B')},
        {"longer than the items read", "LABCD", nak("LPRM##", 'B')},
        {"an unknown opcode", "Z", nak("ZOPC", 'B')},
        {"a command nobody on this port may give", "C", nak("CUSR", 'B')},
        {"a sign-on at the port's level", "URPupitre", ack("U", 'B')},
        {"the command's program answers", "C", ack("COK", 'B')},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(exchange(request('B', r.payload), r.reply), r.reply);
    }

    closeStation();
    // Closing the station frees its line, and its opcodes become unknown again while the bus port
    // keeps answering.
    EXPECT_EQ(station->usedByStation.load(), 0);
    EXPECT_EQ(exchange(request('B', "LABC"), nak("LOPC", 'B')), nak("LOPC", 'B')) << "closed";
}

// The bus master's acknowledgement names, in the journal, the user signed on through it and its
// port.
TEST_F(busService, AnAcknowledgementNamesTheBussUserAndPort)
{
    setUpMasterAndLine();
    const std::string path = journal.folder().write("bus.stn", busStation(line.devicePath()));
    ASSERT_EQ(stationResult::opened, openStationFile(gstr(path.c_str()))) << lastStationReadFault().line;
    // Sets the alarm through a request that is queued with the sender waiting, so the alarm stands
    // before the master signs on and acknowledges it.
    struct raise : grequest {
        void execute() override { gregisterTable.findElement(gstr("DEFAUT"))->getBistateSupplement()->setState(1, 0, 1); }
    };
    (new raise())->queue(grequestWait::senderWaits);
    ASSERT_EQ(exchange(request('B', "URPupitre"), ack("U", 'B')), ack("U", 'B'));
    EXPECT_EQ(exchange(request('B', "A"), ack("A", 'B')), ack("A", 'B'));
    const std::string expected = "Alarme Défaut ligne acquittée par Pupitre (à partir du port série " + master.devicePath() + ")";
    // The reply does not prove that the journal line is written yet, so the text is polled; on a
    // failure the whole journal is shown.
    EXPECT_TRUE(waitUntil([&] { return journal.text().find(expected) != std::string::npos; })) << journal.text();
}

// A master that stops taking bytes (XOFF, as a printer out of paper) holds its own port alone:
// another port's master is answered while the first one's reply still waits for its line.
TEST_F(busService, AMasterThatTakesNothingHoldsItsOwnPortAlone)
{
    deviceSimulator held;
    gregistryKey(gstr("Settings"))
        .writeString(gstr("ExtraSerialPorts"),
                     gstr((master.devicePath() + ";" + held.devicePath() + ";" + line.devicePath()).c_str()));
    gbusPortSettings s;
    s.address = 'B';
    s.userLevel = userLevelOperator;
    writeBusPortSettings(gstr(master.devicePath().c_str()), s, 1);
    // Changed only after the first port was written, so flow control by XON/XOFF applies to the
    // held port alone.
    s.flow = static_cast<int32_t>(serialFlowControl::xonXoff);
    writeBusPortSettings(gstr(held.devicePath().c_str()), s, 1);
    markBusPortClosed(gstr(line.devicePath().c_str()));
    setUpBusPorts();
    // A reply long enough that its write's own bound (200 ms a byte) outlasts the test.
    const std::string text(120, 'x');
    // The program writes to the journal before it replies, which gives the test a sign that the
    // request is being answered while nothing can be seen on the line.
    const std::string path = journal.folder().write("bus.stn", busStation(line.devicePath()) + R"(
PROGRAM REPONSE
    CODE "10 LOG \"Réponse longue\""
    CODE "20 QLBUSREPLY \")" + text + R"(\""
END
REQUEST LONGUE
    OPCODE S
    TYPE COMMAND
        PROGRAM REPONSE
    END
END
)");
    ASSERT_EQ(stationResult::opened, openStationFile(gstr(path.c_str()))) << lastStationReadFault().line;

    // The command needs a sign-on, and its answer has to arrive before the line is held.
    held.send(request('B', "URPupitre"));
    ASSERT_TRUE(held.waitForReceived(ack("U", 'B').size(), 5000));
    // Emptied so that a later check for no bytes speaks of the long reply alone. The frame sent
    // next has the checksum 02 ^ 42 ^ 53 ^ 03 = 10, neither XON (11) nor XOFF (13), so flow
    // control does not swallow it.
    held.clearReceived();
    // (Of a frame whose checksum is no flow-control byte.)
    held.send("\x13" + request('B', "S"));
    // The program runs inside the answer: from here its reply waits for the held line.
    ASSERT_TRUE(waitUntil([&] { return journal.text().find("Réponse longue") != std::string::npos; })) << journal.text();

    // A query needs no sign-on, so this exchange does not depend on the user of the held port.
    EXPECT_EQ(exchange(request('B', "LABC"), ack("L12ON", 'B')), ack("L12ON", 'B')) << "answered beside the held port";
    EXPECT_EQ(held.received(), "") << "the held port's reply is still waiting";
    // XON: the line takes bytes again, and the waiting reply must now come out complete and just
    // once.
    held.send("\x11");
    const std::string reply = ack("S" + text, 'B');
    EXPECT_TRUE(held.waitForReceived(reply.size(), 5000));
    EXPECT_EQ(held.received(), reply) << "written whole once the line took bytes again";
}
