/*
 * Checks how the settings of a bus port are turned into text and back, and how they are kept in
 * the registry. A port has a key of its own beside a shared key of defaults: writing fills both,
 * and reading takes the port's own key first and falls back to the defaults only when its last
 * argument allows it. The tests also cover values that make a stored port unusable and the list of
 * serial ports, which ends with the extra ones from the settings. Each test runs on an isolated
 * store.
 */
#include <gtest/gtest.h>

#include "base/gregistryKey.h"
#include "drivers/gbusPortSettings.h"
#include "platform/registry.h"
#include "support/tempdir.h"

namespace {

class busPortSettings : public ::testing::Test {
protected:
    // The member env already exists when this body runs and still exists when the destructor's
    // body runs, so the registry is closed once inside the isolated environment at each end and no
    // open store passes from one test to the next.
    busPortSettings() { registryClose(); }
    ~busPortSettings() override { registryClose(); }

    static gregistryKey portKey(const char* name) { return gregistryKey(busPortKeyPath(gstr(name))); }

    isolatedEnvironment env;
};

}

TEST_F(busPortSettings, CommSettingsTexts)
{
    struct row {
        const char* name;
        const char* text;
        bool usable;
        // Baud rate, data bits, parity (N 0, E 1, O 2), stop bits, flow control (none 0, RTS/CTS
        // 1, XON/XOFF 2, DTR/DSR 3). The last two values are not part of the text and keep their
        // defaults.
        gbusPortSettings expected;
    };
    const row rows[] = {
        {"rts/cts even two stop bits", "9600, 7E2, RTS/CTS", true, {9600, 7, 1, 2, 1, 1, '0'}},
        {"the default text", "19200, 8N1, no flow control", true, {19200, 8, 0, 1, 0, 1, '0'}},
        {"odd, xon/xoff", "115200, 5O1, XON/XOFF", true, {115200, 5, 2, 1, 2, 1, '0'}},
        {"dtr/dsr", "300, 6N2, DTR/DSR", true, {300, 6, 0, 2, 3, 1, '0'}},
        {"no blank after the first comma", "9600,7E2, RTS/CTS", false, {}},
        {"no blank after the second comma", "9600, 7E2,RTS/CTS", false, {}},
        {"two blanks", "9600,  7E2, RTS/CTS", false, {}},
        {"stop bits 3", "9600, 7E3, RTS/CTS", false, {}},
        {"flow named none", "9600, 7E2, none", false, {}},
        {"flow in another case", "9600, 7E2, rts/cts", false, {}},
        {"something after the flow", "9600, 7E2, RTS/CTS ", false, {}},
        {"parity letter in lower case", "9600, 7e2, RTS/CTS", false, {}},
        {"no parity letter", "9600, 72, RTS/CTS", false, {}},
        {"data bits 4", "9600, 4N1, RTS/CTS", false, {}},
        {"data bits 9", "9600, 9N1, RTS/CTS", false, {}},
        {"a rate the line cannot take", "9601, 8N1, RTS/CTS", false, {}},
        {"a rate past 32 bits", "99999999999, 8N1, RTS/CTS", false, {}},
        {"a signed rate", "-9600, 8N1, RTS/CTS", false, {}},
        {"empty", "", false, {}},
        {"cut short", "9600, 8N", false, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // A new object for each row, so that an unusable text can be shown to leave the defaults
        // untouched, even where its first parts were readable, as in "9600, 8N".
        gbusPortSettings s;
        EXPECT_EQ(parseCommSettings(gstr(r.text), s), r.usable);
        if (r.usable) {
            EXPECT_EQ(s, r.expected);
            EXPECT_STREQ(formatCommSettings(s).c_str(), r.text) << "written back as read";
        } else {
            EXPECT_EQ(s, gbusPortSettings()) << "an unusable text changes nothing";
        }
    }
}

TEST_F(busPortSettings, PortKeysAndDefaults)
{
    // The store is still empty, so even with the defaults allowed there is nothing to read.
    gbusPortSettings s;
    EXPECT_EQ(readBusPortSettings(gstr("/dev/ttyS4"), s, true), 0) << "neither the port's key nor the defaults";

    // Written for one port: both keys, "Open" only in the port's.
    const gbusPortSettings written{9600, 7, 1, 2, 1, 3, 'Q'};
    writeBusPortSettings(gstr("/dev/ttyS4"), written, 1);
    EXPECT_EQ(portKey("/dev/ttyS4").readInt(gstr("Open"), -1), 1);
    EXPECT_STREQ(portKey("/dev/ttyS4").readString(gstr("CommSettings"), gstr()).c_str(), "9600, 7E2, RTS/CTS");
    EXPECT_EQ(portKey("*Defaults").readInt(gstr("Address"), -1), 'Q');
    EXPECT_EQ(portKey("*Defaults").valueExists(gstr("Open")), 0);

    ASSERT_EQ(readBusPortSettings(gstr("/dev/ttyS4"), s, false), 1);
    EXPECT_EQ(s, written);
    // A port with no key of its own takes the defaults, with or without "Open" 0 of its own.
    gbusPortSettings other;
    ASSERT_EQ(readBusPortSettings(gstr("/dev/ttyS5"), other, true), 1);
    EXPECT_EQ(other, written);
    EXPECT_EQ(readBusPortSettings(gstr("/dev/ttyS5"), other, false), 0) << "not for the bus at start-up";

    // Closing changes "Open" and keeps the rest of the key: the start-up read skips the port,
    // while the dialog's read still finds 9600, 7E2 and address 'Q'.
    markBusPortClosed(gstr("/dev/ttyS4"));
    EXPECT_EQ(readBusPortSettings(gstr("/dev/ttyS4"), s, false), 0) << "closed: skipped at start-up";
    ASSERT_EQ(readBusPortSettings(gstr("/dev/ttyS4"), s, true), 1) << "its own key is still read for the dialog";
    EXPECT_EQ(s, written);

    writeBusPortSettings(gstr("/dev/ttyS4"), written, 0);
    EXPECT_EQ(portKey("/dev/ttyS4").readInt(gstr("Open"), -1), 0);
}

TEST_F(busPortSettings, ValuesThatMakeAPortUnusable)
{
    struct row {
        const char* name;
        const char* value;
        int32_t number; // for the numbers
        const char* text;
        int usable;
    };
    const row rows[] = {
        {"absent values take their defaults", nullptr, 0, nullptr, 1},
        {"address 7, a control character", "Address", 7, nullptr, 0},
        {"address 127", "Address", 127, nullptr, 0},
        {"only the low byte of the address", "Address", 0x141, nullptr, 1},
        {"a damaged text", "CommSettings", 0, "9600 8N1", 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // The old key goes first, or the value of the row before would stay in it. It is created
        // again empty because a read without the defaults needs the port's own key to exist.
        portKey("/dev/ttyS6").deleteKey();
        portKey("/dev/ttyS6").createKey();
        if (r.value && r.text)
            portKey("/dev/ttyS6").writeString(gstr(r.value), gstr(r.text));
        else if (r.value)
            portKey("/dev/ttyS6").writeInt(gstr(r.value), r.number);
        gbusPortSettings s;
        EXPECT_EQ(readBusPortSettings(gstr("/dev/ttyS6"), s, false), r.usable);
    }
    gbusPortSettings s;
    portKey("/dev/ttyS6").deleteKey();
    portKey("/dev/ttyS6").createKey();
    ASSERT_EQ(readBusPortSettings(gstr("/dev/ttyS6"), s, false), 1);
    // A blank comes from reading a key without "Address"; settings that were never read start with
    // '0' instead.
    EXPECT_EQ(s, (gbusPortSettings{19200, 8, 0, 1, 0, 1, ' '})) << "a missing address is a blank";
}

TEST_F(busPortSettings, TheExtraPortsFollowTheSystemsOnce)
{
    // Blanks around a name are cut, the empty entry between the two semicolons is skipped and the
    // second /tmp/bus-a is dropped, so exactly two names are added, in the order given.
    gregistryKey(gstr("Settings")).writeString(gstr("ExtraSerialPorts"), gstr(" /tmp/bus-a ;/tmp/bus-b;;/tmp/bus-a"));
    std::vector<gstr> ports;
    enumerateSerialPorts(ports);
    ASSERT_GE(ports.size(), 2u);
    EXPECT_STREQ(ports[ports.size() - 2].c_str(), "/tmp/bus-a");
    EXPECT_STREQ(ports.back().c_str(), "/tmp/bus-b");
    // Written as i + 2 < size, not i < size - 2, so that a short list cannot wrap the unsigned
    // count.
    for (size_t i = 0; i + 2 < ports.size(); ++i)
        EXPECT_EQ(std::string(ports[i].c_str()).rfind("/dev/", 0), 0u) << ports[i].c_str();
}
