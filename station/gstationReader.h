#pragma once
// The station file reader. A station file is a sequence of blocks: a head line with a block
// word and the object's name, keyword lines that the object takes one at a time (sub-blocks are
// routed by the objects themselves), and "END". Blank lines and comments ("#" in the first
// word) may stand anywhere; an empty file is an empty station. The first fault ends the read
// with its result; the objects made so far stay until destroyStationModel. A file that is valid
// UTF-8 and holds non-ASCII characters is taken in the system's code page (Windows-1252); any
// other file is read as the bytes it holds. A file of more than largestStationFile() bytes is
// refused from its size before it is read (badValue, line 0, bound fileSize), and one that grows
// past it is refused at the line where the read passes it: nothing past the bound is read. A
// path that names no regular file (a folder, a device, a named pipe, a socket) is refused for
// what it is before it is opened or read (badValue, line 0, its kind): a device may never end,
// and a named pipe waits for a writer. A file whose read fails is refused for that (badValue,
// line 0, the reason), whatever was read before the failure.
#include <cstdint>
#include <optional>

#include "base/gstr.h"
#include "definition/gstationBounds.h"
#include "platform/file.h"

namespace stationResult {
constexpr int opened = 0;               // read, checked and started
constexpr int cannotOpen = 1;           // the user has seen why; nothing was built
constexpr int notABlockWord = 2;        // a head line's first word is no block word
constexpr int unknownKeyword = 3;       // not a keyword, or one the object does not take; internal faults too
constexpr int badName = 4;              // the name is not one value, or is empty
constexpr int badValue = 5;             // a value was refused
constexpr int noName = 6;               // a head line with its block word only
constexpr int missingValue = 7;         // a keyword that needs a value was given none
constexpr int endInsideBlock = 8;       // the file ends before a block's "END"
constexpr int alreadyDefined = 9;       // a second block for one object
constexpr int givenTwice = 10;          // a keyword repeated in one object
constexpr int incomplete = 11;          // "END" while something required is missing
constexpr int otherClass = 12;          // a register already tied to another class
constexpr int undefinedReferences = 13; // something named was never defined
constexpr int incompletePorts = 14;     // a serial port cannot complete its devices
}

// Where and on what the last read stopped: the line (from 1; the block's head line when the
// file ended inside it, 0 for the checks after the last block) and the word, name or value
// concerned. The result is 0 after a good read. A value refused for passing one of the
// reader's bounds (badValue, or incomplete for a picture) names the bound; a path refused for
// what it names (badValue) names its kind.
struct gstationReadFault {
    int result = 0;
    int32_t line = 0;
    gstr text;
    std::optional<gstationBound> bound;
    fileKind kind = fileKind::regular;
    // Why a file did not open (cannotOpen), as the system said: "permission refusée", a link
    // that leads nowhere...; or why its read failed (badValue, line 0).
    gstr reason;

    // Whether the fault is the file's as a whole (what it is, its size, a failed read), not one
    // of its lines'.
    bool concernsTheWholeFile() const
    {
        return kind != fileKind::regular || bound == gstationBound::fileSize ||
               (result != stationResult::cannotOpen && !reason.isEmpty());
    }
};
const gstationReadFault& lastStationReadFault();

// What a result means, in French (Windows-1252), for the line that tells the file's author why
// the file was refused; empty for 0 and for a number that is no result.
gstr stationResultMeaning(int result);
// The same for a fault: what the path named when it was no file, the bound it passed when it
// names one, else its result's meaning.
gstr stationFaultMeaning(const gstationReadFault& fault);

// The loading window's progress bar, published while that window exists.
class gstationLoadProgress {
public:
    virtual ~gstationLoadProgress() = default;
    virtual void setLoadingProgressRange(uint32_t length) = 0;
    virtual void setLoadingProgressPos(uint32_t position) = 0;
};
// Null: no loading window.
void publishStationLoadProgress(gstationLoadProgress* progress);

// What a file that does not open leads to: the user is asked (Retry/Cancel), or, for a station
// asked for unattended (the command line, the command socket), nobody: the fault's reason says
// why, for whoever asked.
enum class unreadableFile { askTheUser, report };

// Opens the station: the station path of the settings store becomes path, the file is read and
// checked, and on success the station's services start (0). A failed open of the file answers 1
// (cannotOpen); 2 to 14 leave a half-built model for destroyStationModel. Runs on the
// user-interface thread, with no station open.
int openStationFile(const gstr& path, unreadableFile unreadable = unreadableFile::askTheUser);

// Looks at the file's lines without building anything, so that a file that is no station is
// refused while the running one is still open: 0 when every line is a comment, a block word
// with its name or a keyword line (the first a block word) and the last one is an END, else the
// result of the first fault (notABlockWord, unknownKeyword, noName, badName) with its line and
// word, as the read would give it, or endInsideBlock at the last line (a file cut short). A file
// that does not open answers cannotOpen. What only the read can tell (values, references,
// nesting) is left to it. blocks, when given, receives the number of blocks seen (0 for a file
// that defines nothing).
int checkStationFile(const gstr& path, int32_t* blocks = nullptr, unreadableFile unreadable = unreadableFile::askTheUser);

// Reads and checks the file into the model without starting anything and without asking the
// user: 0, or the result of the first fault. The caller destroys the model afterwards. Safe on
// any bytes, for tests and fuzzing.
int readStationFile(const gstr& path);
