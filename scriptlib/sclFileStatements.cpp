// OPEN, CONNECT, CLOSE, PRINT#, INPUT#, SETFPOS, LIMITFLEN, FLEN and FPOS work on the files a program
// opened under numbers of its own; LOG and FILELOG, with their colours, write journal entries.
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

constexpr int openFailedText = 59465;
constexpr int fileFaultText = 59466;
constexpr int connectFailedText = 59468;
constexpr uint32_t defaultConnectTimeout = 250; // ms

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
    if (file.faultJournaled)
        return;
    file.faultJournaled = true;
    gstr message("");
    message.appendFormat(gstr::loaded(fileFaultText), task.getProgramName(), file.describe());
    writeJournalEntry(message, journalFaultKind);
}

// FLEN's and FPOS's file: a number that is no file number names no file.
sclFile& fileOfArgument(sclTask& task, sclArgumentList& arguments)
{
    uint32_t number = 0;
    if (!arguments.values[0].getUnsigned(number))
        sclTask::raiseAt(arguments.starts[0], sclError::fileNotOpen);
    return task.findFile(number, arguments.starts[0]);
}

int32_t writeJournal(sclTask& task, plogKind kind, bool logOnly)
{
    gstr text;
    sclKeyword* end = task.parsePrintList(text, false, false, false);
    if (text.length > 0)
        plog::write(text, kind, logOnly, true);
    return end->isStatementEnd();
}

}

int32_t sclTask::statementOpen()
{
    skipBlanks();
    const char* numberStart = readPosition;
    sclKeyword* end = nullptr;
    uint32_t number = readUnsigned(*this, argumentPlace::beforeMore, end);
    sclValue pathValue;
    parseExpression(sclValue::stringKind, pathValue, argumentPlace::beforeMore);
    skipBlanks();
    const char* modeStart = readPosition;
    sclValue modeValue;
    parseExpression(sclValue::integerRange, modeValue, argumentPlace::beforeMore);
    int32_t mode = 0;
    modeValue.getInteger(mode);
    if (mode < 1 || mode > 3)
        raiseAt(modeStart, sclError::illegalValue);
    skipBlanks();
    const char* typeStart = readPosition;
    sclValue typeValue;
    end = parseExpression(sclValue::integerRange, typeValue, argumentPlace::either);
    int32_t type = 0;
    typeValue.getInteger(type);
    if (type < 1 || type > 2)
        raiseAt(typeStart, sclError::illegalValue);
    sclVariableReference status;
    bool withStatus = end == &sclTokens().comma;
    if (withStatus)
        end = parseVariableReference(sclValue::booleanKind, status, argumentPlace::last, false);
    if (openFiles.count(number))
        raiseAt(numberStart, sclError::duplicateFileNumber);
    auto file = std::make_unique<sclDiskFile>(number, static_cast<sclDiskFile::accessMode>(mode - 1),
                                              static_cast<sclDiskFile::lineType>(type - 1));
    gstr path;
    pathValue.getString(path);
    bool opened = file->open(path);
    if (opened)
        openFiles.emplace(number, std::move(file));
    if (withStatus) {
        sclValue answer;
        answer.setBoolean(opened ? 1 : 0);
        status.variable->setValue(status.indices, answer);
    } else if (!opened) {
        // The program ends as with END; the journal says which file stopped it.
        gstr message("");
        message.appendFormat(gstr::loaded(openFailedText), getProgramName(), path);
        writeJournalEntry(message, journalFaultKind);
        return programEnded;
    }
    return end->isStatementEnd();
}

int32_t sclTask::statementConnect()
{
    skipBlanks();
    const char* numberStart = readPosition;
    sclKeyword* end = nullptr;
    uint32_t number = readUnsigned(*this, argumentPlace::beforeMore, end);
    skipBlanks();
    const char* addressStart = readPosition;
    sclValue addressValue;
    parseExpression(sclValue::stringKind, addressValue, argumentPlace::beforeMore);
    gstr addressText;
    addressValue.getString(addressText);
    uint32_t address = 0;
    if (parseIpAddress(addressText.c_str(), address, true) != 1)
        raiseAt(addressStart, sclError::illegalValue);
    skipBlanks();
    const char* portStart = readPosition;
    sclValue portValue;
    end = parseExpression(sclValue::numberKind, portValue, argumentPlace::either);
    double portNumber = 0;
    portValue.getNumber(portNumber);
    portNumber = std::round(portNumber);
    if (!(portNumber >= 1 && portNumber <= 65535))
        raiseAt(portStart, sclError::illegalValue);
    sclVariableReference status;
    bool withStatus = end == &sclTokens().comma;
    uint32_t timeout = defaultConnectTimeout;
    if (withStatus) {
        end = parseVariableReference(sclValue::booleanKind, status, argumentPlace::either, false);
        if (end == &sclTokens().comma) {
            skipBlanks();
            const char* timeoutStart = readPosition;
            timeout = readUnsigned(*this, argumentPlace::last, end);
            // Also a receive time-out, which the system holds in a signed count of ms.
            if (timeout == 0 || timeout > INT32_MAX)
                raiseAt(timeoutStart, sclError::illegalValue);
        }
    }
    if (openFiles.count(number))
        raiseAt(numberStart, sclError::duplicateFileNumber);
    auto file = std::make_unique<sclSocketFile>(number, address, static_cast<uint16_t>(portNumber));
    bool connected = file->connect(static_cast<int32_t>(timeout));
    gstr peer = file->describe();
    if (connected)
        openFiles.emplace(number, std::move(file));
    if (withStatus) {
        sclValue answer;
        answer.setBoolean(connected ? 1 : 0);
        status.variable->setValue(status.indices, answer);
    } else if (!connected) {
        gstr message("");
        message.appendFormat(gstr::loaded(connectFailedText), getProgramName(), peer);
        writeJournalEntry(message, journalFaultKind);
        return programEnded;
    }
    return end->isStatementEnd();
}

int32_t sclTask::statementClose()
{
    skipBlanks();
    const char* at = readPosition;
    sclKeyword* end = nullptr;
    uint32_t number = readUnsigned(*this, argumentPlace::last, end);
    findFile(number, at).close();
    openFiles.erase(number);
    return end->isStatementEnd();
}

int32_t sclTask::statementPrintFile()
{
    skipBlanks();
    const char* at = readPosition;
    sclKeyword* end = nullptr;
    uint32_t number = readUnsigned(*this, argumentPlace::either, end);
    sclFile& file = findFile(number, at);
    gstr text;
    if (end == &sclTokens().comma)
        end = parsePrintList(text, false, true, false);
    else
        text = "\n";
    settle(*this, file, file.write(text), at);
    return end->isStatementEnd();
}

int32_t sclTask::statementInputFile()
{
    skipBlanks();
    const char* at = readPosition;
    sclKeyword* end = nullptr;
    uint32_t number = readUnsigned(*this, argumentPlace::beforeMore, end);
    sclFile& file = findFile(number, at);
    sclVariableReference target;
    end = parseVariableReference(sclValue::stringKind, target, argumentPlace::either, false);
    uint32_t length = 0;
    uint32_t count = 0;
    if (end == &sclTokens().comma) {
        sclValue lengthValue;
        end = parseExpression(sclValue::positiveRange, lengthValue, argumentPlace::either);
        lengthValue.getPositive(length);
        if (end == &sclTokens().comma)
            count = readUnsigned(*this, argumentPlace::last, end);
    }
    gstr text;
    settle(*this, file, file.read(*this, text, length, count), at);
    sclValue value;
    value.adoptString(text);
    target.variable->setValue(target.indices, value);
    return end->isStatementEnd();
}

int32_t sclTask::statementSetFilePosition()
{
    skipBlanks();
    const char* at = readPosition;
    sclKeyword* end = nullptr;
    uint32_t number = readUnsigned(*this, argumentPlace::beforeMore, end);
    sclFile& file = findFile(number, at);
    uint32_t position = readUnsigned(*this, argumentPlace::last, end);
    settle(*this, file, file.setPosition(position), at);
    return end->isStatementEnd();
}

int32_t sclTask::statementLimitFileLength()
{
    skipBlanks();
    const char* at = readPosition;
    sclKeyword* end = nullptr;
    uint32_t number = readUnsigned(*this, argumentPlace::beforeMore, end);
    sclFile& file = findFile(number, at);
    sclValue limitValue;
    end = parseExpression(sclValue::positiveRange, limitValue, argumentPlace::last);
    uint32_t limit = 0;
    limitValue.getPositive(limit);
    settle(*this, file, file.limitLength(limit), at);
    return end->isStatementEnd();
}

void sclTask::functionFileLength(sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    sclFile& file = fileOfArgument(*this, arguments);
    uint32_t length = 0;
    settle(*this, file, file.getLength(length), arguments.starts[0]);
    result.setNumber(length);
}

void sclTask::functionFilePosition(sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    sclFile& file = fileOfArgument(*this, arguments);
    uint32_t at = 0;
    settle(*this, file, file.getPosition(at), arguments.starts[0]);
    result.setNumber(at);
}

int32_t sclTask::statementLog() { return writeJournal(*this, plogKind::ordinary, false); }
int32_t sclTask::statementLogRed() { return writeJournal(*this, plogKind::registerError, false); }
int32_t sclTask::statementLogGreen() { return writeJournal(*this, plogKind::green, false); }
int32_t sclTask::statementLogBlue() { return writeJournal(*this, plogKind::blue, false); }
int32_t sclTask::statementLogCyan() { return writeJournal(*this, plogKind::cyan, false); }
int32_t sclTask::statementLogMagenta() { return writeJournal(*this, plogKind::magenta, false); }
int32_t sclTask::statementLogYellow() { return writeJournal(*this, plogKind::yellow, false); }
int32_t sclTask::statementFileLog() { return writeJournal(*this, plogKind::ordinary, true); }
int32_t sclTask::statementFileLogRed() { return writeJournal(*this, plogKind::registerError, true); }
int32_t sclTask::statementFileLogGreen() { return writeJournal(*this, plogKind::green, true); }
int32_t sclTask::statementFileLogBlue() { return writeJournal(*this, plogKind::blue, true); }
int32_t sclTask::statementFileLogCyan() { return writeJournal(*this, plogKind::cyan, true); }
int32_t sclTask::statementFileLogMagenta() { return writeJournal(*this, plogKind::magenta, true); }
int32_t sclTask::statementFileLogYellow() { return writeJournal(*this, plogKind::yellow, true); }
