// OPEN, CONNECT, CLOSE, PRINT#, INPUT#, SETFPOS, LIMITFLEN, FLEN and FPOS work on the files a program
// opened under numbers of its own; LOG and FILELOG, with their colours, write journal entries.
#include "scriptlib/sclFileStatements.h"

#include <climits>
#include <cmath>
#include <memory>

#include "base/gjournalSink.h"
#include "base/plog.h"
#include "script/sclArgumentList.h"
#include "script/sclFile.h"
#include "script/sclTask.h"
#include "script/sclTokens.h"

namespace {

// Numbers of journal texts fetched with gstr::loaded. Each is a format filled with the program
// name first and the path or file description second, so a changed text must keep two placeholders
// in that order.
constexpr int openFailedText = 59465;
constexpr int fileFaultText = 59466;
constexpr int connectFailedText = 59468;
// Used by CONNECT when the statement gives no time-out of its own, which is the case whenever the
// status variable is left out.
constexpr uint32_t defaultConnectTimeout = 250; // ms

// Evaluates one unsigned argument and passes the keyword that ended it back through end. Callers
// compare that keyword with the comma to learn whether more arguments follow, and the last one
// gives the statement's answer.
uint32_t readUnsigned(sclTask& task, sclTask::argumentPlace place, sclKeyword*& end)
{
    sclValue value;
    end = task.parseExpression(sclValue::unsignedRange, value, place);
    uint32_t n = 0;
    value.getUnsigned(n);
    return n;
}

// A code other than done: a disk fault is journaled once per file and the program goes on;
// anything else is the script error of the statement.
void settle(sclTask& task, sclFile& file, int32_t code, const char* position)
{
    if (code == sclFile::done)
        return;
    if (code != sclFile::failed)
        sclTask::raiseAt(position, code);
    // The flag sits in the file object and is not cleared here, so a loop of failing PRINT#
    // statements on one open file leaves a single journal entry.
    if (file.faultJournaled)
        return;
    file.faultJournaled = true;
    gstr message("");
    message.appendFormat(gstr::loaded(fileFaultText), task.getProgramName(), file.describe());
    writeForwardedJournalEntry(message, journalFaultKind);
}

// The file of a number, or script error 22 at position.
sclFile& findFile(sclTask& task, uint32_t number, const char* position)
{
    // The dereference below relies on raiseAt not returning.
    sclFile* file = task.openFiles().find(number);
    if (!file)
        sclTask::raiseAt(position, sclError::fileNotOpen);
    return *file;
}

// FLEN's and FPOS's file: a number that is no file number names no file.
sclFile& fileOfArgument(sclTask& task, sclArgumentList& arguments)
{
    uint32_t number = 0;
    if (!arguments.values[0].getUnsigned(number))
        sclTask::raiseAt(arguments.starts[0], sclError::fileNotOpen);
    return findFile(task, number, arguments.starts[0]);
}

// Shared body of the LOG and FILELOG statements, which differ just in the entry's kind and in
// logOnly. An empty print list writes no entry, but the statement still ends normally.
int32_t writeJournal(sclTask& task, plogKind kind, bool logOnly)
{
    gstr text;
    sclKeyword* end = task.parsePrintList(text, false, false, false);
    if (text.length > 0)
        plog::write(text, kind, logOnly ? plogWindow::hidden : plogWindow::shown, plogReach::forwarded);
    return end->isStatementEnd();
}

}

int32_t statementOpen(sclTask& task)
{
    // Blanks are skipped before the position is taken, so that a later error points at the
    // argument itself.
    task.skipBlanks();
    const char* numberStart = task.argumentStart();
    sclKeyword* end = nullptr;
    uint32_t number = readUnsigned(task, sclTask::argumentPlace::beforeMore, end);
    sclValue pathValue;
    task.parseExpression(sclValue::stringKind, pathValue, sclTask::argumentPlace::beforeMore);
    task.skipBlanks();
    const char* modeStart = task.argumentStart();
    sclValue modeValue;
    task.parseExpression(sclValue::integerRange, modeValue, sclTask::argumentPlace::beforeMore);
    int32_t mode = 0;
    modeValue.getInteger(mode);
    // This range keeps mode - 1 within 0 to 2 for the cast to accessMode below; the type check
    // does the same for lineType with 0 to 1.
    if (mode < 1 || mode > 3)
        sclTask::raiseAt(modeStart, sclError::illegalValue);
    task.skipBlanks();
    const char* typeStart = task.argumentStart();
    sclValue typeValue;
    end = task.parseExpression(sclValue::integerRange, typeValue, sclTask::argumentPlace::either);
    int32_t type = 0;
    typeValue.getInteger(type);
    if (type < 1 || type > 2)
        sclTask::raiseAt(typeStart, sclError::illegalValue);
    sclVariableReference status;
    // A comma after the type announces a boolean variable for the outcome. Its presence decides
    // further down whether a failed open is reported to the program or ends it.
    bool withStatus = end == &sclTokens().comma;
    if (withStatus)
        end = task.parseVariableReference(sclValue::booleanKind, status, sclTask::argumentPlace::last, false);
    // Tested before the file is opened, so a number already in use raises its error without
    // touching the disk.
    if (task.openFiles().find(number))
        sclTask::raiseAt(numberStart, sclError::duplicateFileNumber);
    // Script values count from 1 and the enumerations from 0: mode 3 with type 1 becomes
    // accessMode 2 and lineType 0.
    auto file = std::make_unique<sclDiskFile>(number, static_cast<sclDiskFile::accessMode>(mode - 1),
                                              static_cast<sclDiskFile::lineType>(type - 1));
    gstr path;
    pathValue.getString(path);
    // Only a file that opened goes into the task's table. A failed one is destroyed with the
    // unique_ptr when the statement returns, and its number stays free for another OPEN or
    // CONNECT.
    bool opened = file->open(path);
    if (opened)
        task.openFiles().add(number, std::move(file));
    // With a status variable a failure is answered as 0, nothing is journaled and the program
    // continues.
    if (withStatus) {
        sclValue answer;
        answer.setBoolean(opened ? 1 : 0);
        status.variable->setValue(status.indices, answer);
    } else if (!opened) {
        // The program ends as with END; the journal says which file stopped it.
        gstr message("");
        message.appendFormat(gstr::loaded(openFailedText), task.getProgramName(), path);
        writeForwardedJournalEntry(message, journalFaultKind);
        return sclTask::programEnded;
    }
    return end->isStatementEnd();
}

// Follows the order of OPEN: read and check the arguments, refuse a number in use, connect, then
// hand the file to the table. Both kinds of file share that table, so a socket and a disk file
// cannot hold the same number.
int32_t statementConnect(sclTask& task)
{
    task.skipBlanks();
    const char* numberStart = task.argumentStart();
    sclKeyword* end = nullptr;
    uint32_t number = readUnsigned(task, sclTask::argumentPlace::beforeMore, end);
    task.skipBlanks();
    const char* addressStart = task.argumentStart();
    sclValue addressValue;
    task.parseExpression(sclValue::stringKind, addressValue, sclTask::argumentPlace::beforeMore);
    gstr addressText;
    addressValue.getString(addressText);
    uint32_t address = 0;
    // An answer other than 1 is refused at the address, before a connection is tried.
    if (parseIpAddress(addressText.c_str(), address, true) != 1)
        sclTask::raiseAt(addressStart, sclError::illegalValue);
    task.skipBlanks();
    const char* portStart = task.argumentStart();
    sclValue portValue;
    end = task.parseExpression(sclValue::numberKind, portValue, sclTask::argumentPlace::either);
    double portNumber = 0;
    portValue.getNumber(portNumber);
    // Rounding comes before the range check, with halves going away from zero: 0.5 becomes port 1
    // and 65535.4 becomes 65535, while 65535.5 becomes 65536 and is refused. The negated condition
    // also refuses a NaN.
    portNumber = std::round(portNumber);
    if (!(portNumber >= 1 && portNumber <= 65535))
        sclTask::raiseAt(portStart, sclError::illegalValue);
    sclVariableReference status;
    bool withStatus = end == &sclTokens().comma;
    uint32_t timeout = defaultConnectTimeout;
    if (withStatus) {
        end = task.parseVariableReference(sclValue::booleanKind, status, sclTask::argumentPlace::either, false);
        // A time-out can be given only after a status variable, because it is looked for behind
        // that variable's comma.
        if (end == &sclTokens().comma) {
            task.skipBlanks();
            const char* timeoutStart = task.argumentStart();
            timeout = readUnsigned(task, sclTask::argumentPlace::last, end);
            // Also a receive time-out, which the system holds in a signed count of ms.
            if (timeout == 0 || timeout > INT32_MAX)
                sclTask::raiseAt(timeoutStart, sclError::illegalValue);
        }
    }
    if (task.openFiles().find(number))
        sclTask::raiseAt(numberStart, sclError::duplicateFileNumber);
    auto file = std::make_unique<sclSocketFile>(number, address, static_cast<uint16_t>(portNumber));
    bool connected = file->connect(static_cast<int32_t>(timeout));
    // Taken before the move below, after which file is empty. The text is needed only for the
    // journal entry of a failed connection.
    gstr peer = file->describe();
    if (connected)
        task.openFiles().add(number, std::move(file));
    // As in OPEN, the status variable takes the outcome; without one a failure is journaled and
    // ends the program.
    if (withStatus) {
        sclValue answer;
        answer.setBoolean(connected ? 1 : 0);
        status.variable->setValue(status.indices, answer);
    } else if (!connected) {
        gstr message("");
        message.appendFormat(gstr::loaded(connectFailedText), task.getProgramName(), peer);
        writeForwardedJournalEntry(message, journalFaultKind);
        return sclTask::programEnded;
    }
    return end->isStatementEnd();
}

int32_t statementClose(sclTask& task)
{
    task.skipBlanks();
    const char* at = task.argumentStart();
    sclKeyword* end = nullptr;
    uint32_t number = readUnsigned(task, sclTask::argumentPlace::last, end);
    // The file is closed while the table still holds it; remove then frees the number for a new
    // OPEN or CONNECT. A number without a file raises the error at the argument and removes
    // nothing.
    findFile(task, number, at).close();
    task.openFiles().remove(number);
    return end->isStatementEnd();
}

int32_t statementPrintFile(sclTask& task)
{
    task.skipBlanks();
    const char* at = task.argumentStart();
    sclKeyword* end = nullptr;
    uint32_t number = readUnsigned(task, sclTask::argumentPlace::either, end);
    // Looked up before the print list is parsed, so an unopened number is reported ahead of errors
    // in the list.
    sclFile& file = findFile(task, number, at);
    gstr text;
    // PRINT# with nothing but a file number writes a lone line feed.
    if (end == &sclTokens().comma)
        end = task.parsePrintList(text, false, true, false);
    else
        text = "\n";
    settle(task, file, file.write(text), at);
    return end->isStatementEnd();
}

int32_t statementInputFile(sclTask& task)
{
    task.skipBlanks();
    const char* at = task.argumentStart();
    sclKeyword* end = nullptr;
    uint32_t number = readUnsigned(task, sclTask::argumentPlace::beforeMore, end);
    sclFile& file = findFile(task, number, at);
    sclVariableReference target;
    end = task.parseVariableReference(sclValue::stringKind, target, sclTask::argumentPlace::either, false);
    // Both stay 0 when left out, and read receives them like that. A count can follow only a
    // length, and a count written as 0 is the same as none.
    uint32_t length = 0;
    uint32_t count = 0;
    if (end == &sclTokens().comma) {
        sclValue lengthValue;
        end = task.parseExpression(sclValue::positiveRange, lengthValue, sclTask::argumentPlace::either);
        lengthValue.getPositive(length);
        if (end == &sclTokens().comma)
            count = readUnsigned(task, sclTask::argumentPlace::last, end);
    }
    gstr text;
    // After a disk fault settle returns, so the target variable is still assigned, with whatever
    // read left in text. Other error codes raise here and leave the variable as it was.
    settle(task, file, file.read(task, text, length, count), at);
    sclValue value;
    value.adoptString(text);
    target.variable->setValue(target.indices, value);
    return end->isStatementEnd();
}

int32_t statementSetFilePosition(sclTask& task)
{
    task.skipBlanks();
    const char* at = task.argumentStart();
    sclKeyword* end = nullptr;
    uint32_t number = readUnsigned(task, sclTask::argumentPlace::beforeMore, end);
    sclFile& file = findFile(task, number, at);
    // This call replaces end, so the statement's answer comes from the keyword after the position,
    // not from the comma after the file number.
    uint32_t position = readUnsigned(task, sclTask::argumentPlace::last, end);
    settle(task, file, file.setPosition(position), at);
    return end->isStatementEnd();
}

int32_t statementLimitFileLength(sclTask& task)
{
    task.skipBlanks();
    const char* at = task.argumentStart();
    sclKeyword* end = nullptr;
    uint32_t number = readUnsigned(task, sclTask::argumentPlace::beforeMore, end);
    sclFile& file = findFile(task, number, at);
    // Parsed here and not through readUnsigned because the limit must lie in positiveRange, not
    // unsignedRange.
    sclValue limitValue;
    end = task.parseExpression(sclValue::positiveRange, limitValue, sclTask::argumentPlace::last);
    uint32_t limit = 0;
    limitValue.getPositive(limit);
    settle(task, file, file.limitLength(limit), at);
    return end->isStatementEnd();
}

void functionFileLength(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    sclFile& file = fileOfArgument(task, arguments);
    // Starts at 0 because settle returns after a disk fault: if getLength has set nothing, FLEN
    // answers 0 and the program goes on.
    uint32_t length = 0;
    settle(task, file, file.getLength(length), arguments.starts[0]);
    result.setNumber(length);
}

void functionFilePosition(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    sclFile& file = fileOfArgument(task, arguments);
    // Preset for the same reason as in FLEN: a disk fault still gives the expression a number.
    uint32_t at = 0;
    settle(task, file, file.getPosition(at), arguments.starts[0]);
    result.setNumber(at);
}

// The colour statements pass their kind to writeJournal; the red ones use registerError, so their
// entries are of the same kind as register errors.
int32_t statementLog(sclTask& task) { return writeJournal(task, plogKind::ordinary, false); }
int32_t statementLogRed(sclTask& task) { return writeJournal(task, plogKind::registerError, false); }
int32_t statementLogGreen(sclTask& task) { return writeJournal(task, plogKind::green, false); }
int32_t statementLogBlue(sclTask& task) { return writeJournal(task, plogKind::blue, false); }
int32_t statementLogCyan(sclTask& task) { return writeJournal(task, plogKind::cyan, false); }
int32_t statementLogMagenta(sclTask& task) { return writeJournal(task, plogKind::magenta, false); }
int32_t statementLogYellow(sclTask& task) { return writeJournal(task, plogKind::yellow, false); }
// With logOnly true the entry is marked hidden for the journal window, yet it is forwarded just
// like one from LOG.
int32_t statementFileLog(sclTask& task) { return writeJournal(task, plogKind::ordinary, true); }
int32_t statementFileLogRed(sclTask& task) { return writeJournal(task, plogKind::registerError, true); }
int32_t statementFileLogGreen(sclTask& task) { return writeJournal(task, plogKind::green, true); }
int32_t statementFileLogBlue(sclTask& task) { return writeJournal(task, plogKind::blue, true); }
int32_t statementFileLogCyan(sclTask& task) { return writeJournal(task, plogKind::cyan, true); }
int32_t statementFileLogMagenta(sclTask& task) { return writeJournal(task, plogKind::magenta, true); }
int32_t statementFileLogYellow(sclTask& task) { return writeJournal(task, plogKind::yellow, true); }
