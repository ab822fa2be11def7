#pragma once
// The computer's serial ports, and the settings under which the console answers as a device
// on a serial bus on each of them.
//
// Stored in the machine settings below "QLBus\<device path>", one key per port: "Open" (1:
// opened at start-up), "UserLevel" (the level of the port's sign-on), "Address" (the console's
// bus address: the low byte, a printable character) and "CommSettings" (text, "19200, 8N1, no
// flow control"). "QLBus\*Defaults" holds the same values, but "Open", as last written for any
// port: a port with no key of its own takes them.
//
// Nothing here is journaled: settings that cannot be read are simply unusable (the readers
// answer 0), and a write that cannot be stored is lost.
#include <cstdint>
#include <vector>

#include "base/gstr.h"

// The settings record the bus service and the uplink dialogs hand each other. A new record holds
// the fallback of a port whose settings are unusable.
struct gbusPortSettings {
    int32_t baud = 19200;
    int32_t dataBits = 8;
    int32_t parity = 0;   // serialParity's codes: 0 none, 1 even, 2 odd
    int32_t stopBits = 1; // 1 or 2
    int32_t flow = 0;     // serialFlowControl's codes, 0 to 3
    int32_t userLevel = 1;
    uint8_t address = '0';

    bool operator==(const gbusPortSettings&) const = default;
};

// The key of the port's settings, and of the defaults.
gstr busPortKeyPath(const gstr& portName);
extern const char busPortDefaultsName[];

// Appends the device paths of the computer's serial ports: the serial lines under /dev, then the
// paths the setting "Settings\ExtraSerialPorts" names (separated by ';'), each once, in that
// order.
void enumerateSerialPorts(std::vector<gstr>& out);

// 1 and the record filled when the port's settings are usable, else 0 (the record may be
// changed). Without a key of its own the port takes the defaults' key when defaultsAllowed;
// with defaults not allowed a port whose "Open" is 0 is not for the bus (0).
int readBusPortSettings(const gstr& portName, gbusPortSettings& out, bool defaultsAllowed);
// Writes the settings to the port's key and the defaults' key, and "Open" (opened 1 or 0) to
// the port's key alone.
void writeBusPortSettings(const gstr& portName, const gbusPortSettings& settings, int opened);
// "Open" = 0 in the port's key.
void markBusPortClosed(const gstr& portName);

// The "CommSettings" text: "<baud>, <data bits><N|E|O><stop bits>, <flow control name>", with
// exactly one blank after each comma; the rate must be one the line takes, data bits 5 to 8,
// stop bits 1 or 2, and the flow control one of "no flow control", "RTS/CTS", "XON/XOFF",
// "DTR/DSR". Reading fills the record's line part only when the whole text is usable.
bool parseCommSettings(const gstr& text, gbusPortSettings& out);
gstr formatCommSettings(const gbusPortSettings& settings);
