#pragma once
// The journal: the program's one log. Every entry becomes a line of the journal file (UTF-8 on
// disk), is shown in the log window, goes to the linked computers and, for the alarm kinds, to
// the journal printer (the log port). The file is kept within its size limit by cutting it to
// its newest lines within half the limit, from a line start. An entry's line holds at most a
// quarter of the limit: the rest of a longer one is left out, and the line ends with how many
// bytes it left out (" … [texte coupé, N octets]"). The log window and the printer get what a
// person reads of a long message (platform/shownText.h).
//
// The journal reaches what lies above the base library through three small interfaces that the
// program installs at start-up: the windows (plogDisplay), the computer link (plogLinks) and the
// printer's serial device (plogPortDevice). Missing ones are skipped.
//
// No writer waits for the printer: its lines go to a queue of their own, printed by a thread of
// its own (base/plogPrinter.h). The file is written by a thread of its own too once the start-up
// started it (startJournalWriter): an entry is in the file when plog::write returns, as a crash
// would keep it, unless the disk did not take it within writeWaitMs (a frozen file system).
// Then the entry waits in the writer's queue, and nobody waits for the disk until the writer has
// caught up: a stalled disk costs a writer (the model's thread among them) that bound once, not
// once per entry. Past writeQueueLines lines or writeQueueBytes bytes an entry is lost and
// counted, as a full disk's are. Without the thread each writer writes the file itself.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/gdateTime.h"
#include "base/gfileName.h"
#include "base/gstr.h"
#include "base/plogKind.h"

class gbyteStream;

// The windows, as the journal sees them. Both calls post and return at once, from any thread.
class plogDisplay {
public:
    virtual ~plogDisplay() = default;
    // An entry for the log window: the text with its date and time in the regional form, and its kind.
    virtual void postLogWindowText(const gstr& text, plogKind kind) = 0;
    // The information box that says the journal is nearly full, shown by the main window.
    virtual void postInformationBox(const gstr& text) = 0;
};

// The linked computers signed on to this one. Called without the journal's lock held.
class plogLinks {
public:
    virtual ~plogLinks() = default;
    // Sends the entry (plog::sendEntry and a flush) to every signed-on computer; a computer whose
    // stream fails is dropped, the others still get it.
    virtual void forwardEntry(const gdateTime& universalTime, const gstr& message, plogKind kind, plogWindow window) = 0;
};

// The journal printer's device (a serial port). Opened and closed by the start-up and the exit,
// written by the printer's thread alone.
class plogPortDevice {
public:
    virtual ~plogPortDevice() = default;
    // Parity 0 none, 1 even, 2 odd; stop bits 1 or 2; flow control 0 none, 1 RTS/CTS, 2 XON/XOFF,
    // 3 DTR/DSR; other codes keep the device's own.
    virtual bool open(const gstr& devicePath, int32_t baudRate, int32_t dataBits, int32_t parity, int32_t stopBits,
                      int32_t flowControl) = 0;
    // Waits at most timeLimitMs for the device to take the bytes: how many it took (fewer than
    // count when it held them back meanwhile), -1 when it failed (gone, hung up).
    virtual int32_t write(const char* bytes, int32_t count, int32_t timeLimitMs) = 0;
    virtual void close() = 0;
};

// Decides whether a linked computer's entry, read whole, is written (plog::receiveEntry). Asked
// without the journal's lock held: it may write entries of its own first.
class plogEntryGate {
public:
    virtual ~plogEntryGate() = default;
    virtual bool admits(const gstr& message) = 0;
};

class plog {
public:
    static constexpr uint32_t defaultSizeLimit = 2048u * 1024u;
    // How long a writer waits for the disk to take its entry, on the one clock.
    static constexpr uint32_t writeWaitMs = 500;
    static constexpr size_t writeQueueLines = 4096;
    static constexpr size_t writeQueueBytes = 4 * 1024 * 1024;

    // Opens the journal file (created when missing, appended to). A failed open asks the user,
    // who may try again. Throws when a journal is already open.
    static int open(const gfileName& file);
    // Moves the journal to another file; the old one stays in use when the new one cannot be
    // opened. Throws when no journal is open.
    static int change(const gfileName& file);
    // Closes the journal, once its writer's thread wrote what waits (within writeWaitMs; a
    // writer still held by its disk then is left to it, and the file with it).
    static void close();
    // The open journal's full path; empty when none is open.
    static void getFileName(gstr& out);
    // Any thread, without waiting for the journal's lock.
    static bool isOpen();
    // Entries that the journal file could not take (a full disk, a disk that did not answer
    // while the writer's queue was full) and that the file does not count yet: 0 while writing
    // works. Any thread, without waiting for the journal's lock.
    static uint32_t lostEntries();
    // Waits until every entry handed over so far is written, or the time passed (ms on the one
    // clock): true when written. At once without the writer's thread.
    static bool flush(uint32_t timeoutMs);
    // Entries that the writer's thread took and is writing (tests).
    static size_t entriesBeingWritten();

    // 0: no limit.
    static void setSizeLimit(uint32_t bytes);
    static uint32_t getSizeLimit();
    static void setSizeWarning(bool warn);
    static bool getSizeWarning();
    // Applies the size limit to the open journal; the caller holds the journal's lock (the size
    // setters do). Throws when no journal is open.
    static void adjustSize();

    // Adds an entry made on this computer. hidden: not shown in the log window. forwarded: also
    // printed (the alarm kinds, acknowledgements and mask changes) and sent to the linked
    // computers. A kind outside the known ones is written as an ordinary entry. Without an open
    // journal the file is skipped and the rest still happens.
    static void write(const gstr& message, plogKind kind, plogWindow window, plogReach reach);
    // Reads one entry from a linked computer (its message code already read) and adds it under
    // the remote station's name, unless the gate refuses it; it is neither printed nor sent on.
    // A stream fault is written to the journal and thrown on, so that the link stops reading.
    static void receiveEntry(gbyteStream& stream, const gstr& remoteStation, plogEntryGate* gate = nullptr);
    // Writes one entry in its link form (without flushing).
    static void sendEntry(gbyteStream& stream, const gdateTime& universalTime, const gstr& message, plogKind kind,
                          plogWindow window);
    // The letter that starts the journal line of an entry kind.
    static char kindLetter(plogKind kind);

    // The outside world; null: none. The journal does not own the display and the links.
    static void setDisplay(plogDisplay* display);
    static void setLinks(plogLinks* links);
    // The journal owns its printer's device and closes it with the printer (closeLogPort).
    static void setLogPortDevice(std::unique_ptr<plogPortDevice> device);
    // Closes the journal and the printer, ends their threads and forgets every setting (tests).
    static void reset();
};

// Start-up, once the journal is open: starts the thread that writes the journal file. False
// when the system refused it (journaled): writers then write the file themselves.
bool startJournalWriter();

// What the windows show, for as long as it lasts, while the journal file takes no entries: why,
// and how many entries were lost ("Le journal ne peut pas être écrit (le disque est plein) ;
// entrées perdues : 3", "(le disque ne répond pas)"). Empty while writing works; any thread,
// without waiting.
gstr journalWriteNotice();

// Start-up settings of the journal under the program's "Settings" key.
// The journal file that "LogFile" names; the null string when none is set.
gstr journalFileSetting();
// Applies "LogFileSize" (kilobytes, default 2048; 0 no limit) and "LogSizeWarning" (default 0).
void applyJournalSizeSettings();
// Asks the operator for a journal file (an existing one or a new one), offering file's path
// first: 1 for a choice other than the open journal; the open journal again, or giving up,
// answers 0. Nothing is stored: the caller remembers the file once the journal opened on it.
int askForJournalFile(gfileName& file);
// Stores the file as "LogFile", the journal of the next start.
bool rememberJournalFile(const gfileName& file);
// Start-up: opens the journal that "LogFile" names; while none opens the operator is asked for
// another file (with a word of explanation when none was ever set). 0 when the operator gave up:
// the program does not run without its journal. A "LogFile" that the settings store could not
// give asks nothing: the journal is opened beside the settings, not remembered, or, where it does
// not open, the console runs without one; either is said (1).
int openJournal();

// Opens the journal printer: the line terminator by kind (1 CR, 2 LF, 3 CR LF, others keep the
// current one), then the device, then the printer's thread. A device that cannot be opened is
// reported to the user at once and the journal goes on without a printer; a thread the system
// refuses is journaled. 1 printing, 0 not.
int openLogPort(const gstr& devicePath, int32_t baudRate, int32_t dataBits, int32_t parity, int32_t stopBits, int32_t flowControl,
                int32_t lineTermKind, int32_t loadDelay);
// A station starts to open: entries are not printed for the printer's load delay.
void armLogPortGate();
// Prints the current date and time, so that the printer line stays alive, when nothing else
// waits for the printer.
void writeLogPortKeepAlive();
// Exit: stops the printer's thread (within plogPrinter::closingDrainMs and one slice), journals
// how many lines it did not print, and closes its device.
void closeLogPort();
