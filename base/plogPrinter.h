#pragma once
// The journal printer (the log port) behind the journal: the printed entries, in the order the
// journal wrote them, printed by a thread of its own, so that a printer that stops taking bytes
// (XOFF, out of paper) holds no writer of the journal and none of its locks.
//
// What waits for the printer is bounded: lineBound lines, the one being printed included, and
// byteBound bytes. A line beyond is not printed but counted; the first one of a spell is
// journaled, and once the printer takes a line again one line says how many it did not print,
// on paper where they are missing and in the journal. A printer that fails (gone, hung up)
// loses its lines the same way. What a close leaves unprinted is journaled.
//
// Threads: queueLine and keepAlive return at once, from any thread and under the journal's
// locks: they take the printer's lock alone, which is a leaf. The printer's thread alone writes
// to the device, holding no lock, in slices of sliceMs so that a close never waits longer on a
// printer that takes nothing; it writes its journal lines holding no lock. open, armGate, close
// and setDevice are the start-up's, the station's opening and the exit's.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/gdateTime.h"
#include "base/gstr.h"
#include "base/plog.h"

class plogPrinter {
public:
    static constexpr size_t lineBound = 1000;
    static constexpr size_t byteBound = 256 * 1024;
    static constexpr int32_t sliceMs = 100;
    // A close first prints what waits while the printer takes every slice, for this long at most.
    static constexpr uint32_t closingDrainMs = 200;

    // Closes the device in use (and the printing) and keeps the new one, closed.
    static void setDevice(std::unique_ptr<plogPortDevice> device);
    enum class opening {
        printing,
        deviceFailed,  // nothing said: the caller tells the operator
        threadRefused, // journaled; the device is closed again
    };
    // The line terminator by kind (1 CR, 2 LF, 3 CR LF, others keep the current one), then the
    // device, then the printer's thread. Nothing is printed unless printing.
    static opening open(const gstr& devicePath, int32_t baudRate, int32_t dataBits, int32_t parity, int32_t stopBits,
                        int32_t flowControl, int32_t lineTermKind, int32_t loadDelay);
    // Entries are not printed for the load delay from now on.
    static void armGate(const gdateTime& universalNow);
    // An entry's printed text (without its terminator), written at universal time: queued when
    // printing and past the gate.
    static void queueLine(const gdateTime& universal, const gstr& text);
    // The keep-alive's text, queued only while nothing waits for the printer: a printer busy
    // with lines needs none.
    static void keepAlive(const gstr& text);
    // Stops the thread (what it holds is printed while the printer keeps pace, within
    // closingDrainMs), journals what was not printed, and closes the device.
    static void close();
    // Lines waiting for the printer, the one it prints included (tests).
    static size_t waiting();
    // Everything closed and forgotten, nothing journaled (tests).
    static void reset();
};

// The text of an entry written now, as the journal shows it with its date and time in the
// fixed form: the printer's own lines. Defined by the journal.
gstr journalEntryTextNow(const gstr& message);
