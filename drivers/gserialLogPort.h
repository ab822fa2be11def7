#pragma once
// The journal printer's device: the journal's log port over a serial device. The start-up
// installs it with plog::setLogPortDevice before it opens the log port.
#include "base/plog.h"
#include "drivers/gserialDevice.h"

class gserialLogPort : public plogPortDevice {
public:
    bool open(const gstr& devicePath, int32_t baudRate, int32_t dataBits, int32_t parity, int32_t stopBits,
              int32_t flowControl) override;
    int32_t write(const char* bytes, int32_t count, int32_t timeLimitMs) override;
    void close() override;

private:
    gserialDevice device;
};

// Start-up: when "Settings\LogPort" has "Enable" set, installs a serial device as the journal
// printer and opens it with the key's settings (a device that cannot be opened is reported to
// the user). Returns the keep-alive period in milliseconds ("DummyInterval"), -1 for none or
// when the printer is not enabled.
int32_t openJournalPrinterPort();
