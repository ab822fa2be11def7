/*
 * Reads the settings of a PORT block, checks them as a whole, and readies the port's devices and
 * polling requests for its thread. setAttribute takes one setting at a time and stores a value
 * only once it has parsed completely, so a refused one leaves the field as it was. setDefaults
 * must come before isComplete, which relies on the settled WAIT_FOR_DATA mode and on the head of
 * the polling chain that setDefaults fills in. prepare then follows one of two paths, since a port
 * either listens for messages or polls, not both.
 */
#include "drivers/jserialPort.h"

#include <algorithm>

#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "definition/gstationFeatures.h"
#include "drivers/g2portRequest.h"
#include "drivers/gportTable.h"
#include "drivers/jserialPortTable.h"
#include "stationobjects/gcommandList.h"
#include "stationobjects/gdriverDefinition.h"
#include "stationobjects/gdriverDefinitionTable.h"

namespace {
// The baud rates a PORT block may name.
constexpr uint32_t portBaudRates[] = {300, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};

// The device's codes, which the port keeps as numbers.
constexpr int32_t parityCodes[][2] = {{kwNONE, static_cast<int32_t>(serialParity::none)},
                                      {kwEVEN, static_cast<int32_t>(serialParity::even)},
                                      {kwODD, static_cast<int32_t>(serialParity::odd)}};
constexpr int32_t flowCodes[][2] = {{kwRTS_CTS, static_cast<int32_t>(serialFlowControl::rtsCts)},
                                    {kwXON_XOFF, static_cast<int32_t>(serialFlowControl::xonXoff)},
                                    {kwDTR_DSR, static_cast<int32_t>(serialFlowControl::dtrDsr)}};
constexpr int32_t lineTermCodes[][2] = {
    {kwCR, jserialPort::lineTermCR}, {kwLF, jserialPort::lineTermLF}, {kwCR_LF, jserialPort::lineTermCRLF}};

// A value that is one non-empty item and nothing else.
bool wholeItem(const gstr& value, gstr& item)
{
    // A result of 1 means that the item ended the value; where more items follow, the parsers give
    // 2, as the SETTINGS case relies on.
    const char* next = nullptr;
    return item.interpretItem(value.c_str(), next) == 1 && item.length > 0;
}

// Writes code only on a match, so a caller may pass the live field directly and keep its old value
// on a miss.
int codeOf(int32_t token, const int32_t (*table)[2], size_t count, int32_t& code)
{
    for (size_t i = 0; i < count; ++i)
        if (table[i][0] == token) {
            code = table[i][1];
            return 1;
        }
    return 0;
}
}

jserialPort::~jserialPort() = default;

gdatabaseTableType* jserialPort::getClass() const { return &portType; }

// The keyword must be the whole value. The field is touched last, by codeOf, and only when the
// keyword is in the table.
int jserialPort::setKeywordCode(const gstr& value, int32_t& field, const int32_t (*table)[2], size_t count)
{
    int32_t token = -1;
    if (parseKeyword(value.c_str(), token) != 1 || !codeOf(token, table, count, field))
        return setter::badValue;
    return setter::accepted;
}

int jserialPort::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwDEVICE_PATH: {
        if (!devicePath.isNull())
            return setter::givenTwice;
        gstr path;
        if (!wholeItem(value, path))
            return setter::badValue;
        devicePath = std::move(path);
        return setter::accepted;
    }
    case kwSETTINGS: {
        // No entry of portBaudRates is 0, so a zero baudRate means that SETTINGS has not been
        // accepted yet.
        if (baudRate != 0)
            return setter::givenTwice;
        const char* at = value.c_str();
        const char* next = nullptr;
        // The four items go into locals first: with 9600, 8, NONE, 3 the first three parse, the
        // stop bits fail, and none of the port's fields changes.
        uint32_t baud = 0;
        int32_t bits = 0, parityToken = -1, parityCode = 0, stop = 0;
        if (parseUnsignedItem(at, next, baud) != 2 ||
            std::find(std::begin(portBaudRates), std::end(portBaudRates), baud) == std::end(portBaudRates))
            return setter::badValue;
        at = next;
        if (parseIntegerItem(at, next, bits) != 2 || (bits != 7 && bits != 8))
            return setter::badValue;
        at = next;
        if (parseKeywordItem(at, next, parityToken) != 2 || !codeOf(parityToken, parityCodes, 3, parityCode))
            return setter::badValue;
        at = next;
        if (parseIntegerItem(at, next, stop) != 1 || (stop != 1 && stop != 2))
            return setter::badValue;
        baudRate = baud;
        dataBits = bits;
        parity = parityCode;
        stopBits = stop;
        return setter::accepted;
    }
    case kwFLOW_CONTROL: {
        if (flowControlGiven)
            return setter::givenTwice;
        int result = setKeywordCode(value, flowControl, flowCodes, 3);
        // Set only on success: a refused keyword does not make a later FLOW_CONTROL count as given
        // twice.
        flowControlGiven = result == setter::accepted;
        return result;
    }
    case kwLINE_TERM:
        // The line terminator codes run from 1 to 3, which leaves 0 to mean not given.
        if (lineTerm != 0)
            return setter::givenTwice;
        return setKeywordCode(value, lineTerm, lineTermCodes, 3);
    case kwDELAY: {
        // The unset mark is -1 rather than 0, because a DELAY of 0 is a value that may be given.
        if (delay != -1)
            return setter::givenTwice;
        gtimeout t;
        if (t.parse(value.c_str()) != 1)
            return setter::badValue;
        // Without the limit a large time would turn negative in the cast: 4294967295 ms would
        // become -1, the mark for not given, instead of 2147483647.
        delay = static_cast<int32_t>(std::min<uint32_t>(t.milliseconds, INT32_MAX));
        return setter::accepted;
    }
    case kwWAIT_FOR_DATA: return parseYesNo(value, waitForDataMode);
    case kwDEVICE:
    case kwG2DEVICE: {
        gstr deviceName;
        if (!wholeItem(value, deviceName))
            return setter::badValue;
        gdevice* made;
        if (token == kwDEVICE) {
            gtextDevice* d = devices.defineElement(deviceName, undefinedReferenceCount);
            if (!d)
                return setter::badValue;
            // The driver is looked up under the device's own name, as a cross-reference; prepare
            // binds it later through bindDriver.
            d->driver = driverTable.crossReferenceElement(deviceName, undefinedReferenceCount);
            made = d;
        } else {
            g2device* d = structuredDevices.defineElement(deviceName, undefinedReferenceCount);
            if (!d)
                return setter::badValue;
            made = d;
        }
        made->port = this;
        // Only devices defined by a block of this port enter deviceList, in the order of the file;
        // prepare walks that list.
        deviceList.push_back(made);
        openChild = made;
        return setter::accepted;
    }
    case kwPOLLING_SEQUENCE:
        if (pollingList)
            return setter::givenTwice;
        if (value.length != 0)
            return setter::badValue;
        pollingList = std::make_unique<gcommandList>(gcommandList::portMode, this);
        openChild = pollingList.get();
        return setter::accepted;
    case kwMESSAGE_CONTROL: return messageControl.openAsChild(*this, value);
    case kwPORT: {
        if (portReference)
            return setter::givenTwice;
        gstr portName;
        if (!wholeItem(value, portName))
            return setter::badValue;
        portReference = gportTable.crossReferenceElement(portName, undefinedReferenceCount);
        return setter::accepted;
    }
    default: return jport::setAttribute(token, value);
    }
}

void jserialPort::setDefaults()
{
    if (delay == -1)
        delay = 0;
    settleYesNo(waitForDataMode, gyesNo::no);
    // An empty POLLING_SEQUENCE leaves the head null, so isComplete treats it like a port without
    // polling.
    if (pollingList)
        pollingSequence = pollingList->first;
    jport::setDefaults();
}

int jserialPort::isComplete()
{
    if (devicePath.isNull() || baudRate == 0 || lineTerm == 0)
        return 0;
    // Listening and polling exclude each other.
    if (isYes(waitForDataMode) && pollingSequence)
        return 0;
    // Only a port that waits for data hears messages: a message program elsewhere never runs.
    const auto hasMessageProgram = [](const gdevice* d) { return d->messageControl.program != nullptr; };
    if (waitForDataMode == gyesNo::no &&
        (messageControl.program || std::any_of(deviceList.begin(), deviceList.end(), hasMessageProgram)))
        return 0;
    return jport::isComplete();
}

gtextDevice* jserialPort::getDevice(const gstr& deviceName)
{
    // A device reached this way gets its port at once but does not join deviceList, which only its
    // own block in setAttribute does.
    gtextDevice* d = devices.crossReferenceElement(deviceName, undefinedReferenceCount);
    d->port = this;
    return d;
}

g2device* jserialPort::getG2Device(const gstr& deviceName)
{
    g2device* d = structuredDevices.crossReferenceElement(deviceName, undefinedReferenceCount);
    d->port = this;
    return d;
}

void jserialPort::noteMessageNeeds(int32_t byteTimeoutMs, int32_t bufferSize)
{
    // Compares by the sign of the difference. With 200 held, 500 gives 300 and is taken; a later
    // 100 gives -400 and is ignored.
    if (static_cast<int32_t>(static_cast<uint32_t>(byteTimeoutMs) - static_cast<uint32_t>(messageByteTimeout)) > 0)
        messageByteTimeout = byteTimeoutMs;
    receiveBufferSize = std::max(receiveBufferSize, bufferSize);
}

int jserialPort::prepare()
{
    gstationHasSerialPorts = 1;
    // All drivers are bound before any device prepares its initialisation; the first failure ends
    // the preparation.
    for (gdevice* d : deviceList)
        if (!d->bindDriver())
            return 0;
    // Every device of a port, DEVICE or G2DEVICE, is one the operator may switch on and off.
    if (!deviceList.empty())
        gstationHasDrivers = 1;
    // Both counters start at 0 for each port, and the same two are handed to its devices in
    // definition order.
    int32_t firstCounter = 0, reinitCounter = 0;
    for (gdevice* d : deviceList)
        d->prepareInitialisation(firstCounter, reinitCounter);
    if (isYes(waitForDataMode)) {
        // G2DEVICEs fail the cast and are passed over. The list is only appended to, so a second
        // prepare would enter each receiver twice.
        for (gdevice* d : deviceList)
            if (auto* text = dynamic_cast<gtextDevice*>(d); text && text->hasMessages)
                receivers.push_back(text);
        makeReceiveBuffer();
        receiveLength = 0;
    } else {
        for (g2portRequest* r = pollingSequence; r; r = r->next)
            r->prepare();
    }
    return 1;
}

// Replaces every CR, not just the last one, so the text must hold bare CRs: on a CR_LF port "A\r"
// becomes "A\r\n", but "A\r\n" would become "A\r\n\n". A CR port needs no change.
void jserialPort::applyLineTerm(gstr& text) const
{
    if (text.isNull())
        return;
    if (lineTerm == lineTermLF)
        text.replaceCharacter('\r', gstr("\n"));
    else if (lineTerm != lineTermCR)
        text.replaceCharacter('\r', gstr("\r\n"));
}

bool jserialPort::isShownInDialog() const { return getSelectedPort() == this; }
