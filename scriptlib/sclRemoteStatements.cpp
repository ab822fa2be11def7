// CALLRMT and RUNRMT run a program on another console; STARTNET and STOPNET start and stop the
// link server, and NETUP% says whether it runs. All go through the link's installed service.
#include "scriptlib/sclRemoteStatements.h"

#include "base/gjournalSink.h"
#include "script/gargument.h"
#include "script/sclArgumentList.h"
#include "script/sclRemoteCommands.h"
#include "script/sclTask.h"
#include "script/sclTokens.h"
#include "scriptlib/sclProgramArguments.h"
#include "stationobjects/gargumentList.h"

namespace {

// Number of the journal text for a failed start. Its placeholders are filled with this program's
// name, the remote program's name and the address, so a changed text must keep that order.
constexpr int remoteStartFailedText = 59467;

// Writes the four bytes in the order they lie in memory, so the host's byte order plays no part.
gstr dottedAddress(uint32_t address)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&address);
    gstr text("");
    for (int i = 0; i < 4; ++i) {
        if (i)
            text.append(".");
        text.appendUnsigned(bytes[i]);
    }
    return text;
}

// Reads the address, the program name, then name and value pairs and an optional result variable.
// Everything is read before the service is asked, so an error in the arguments starts nothing.
int32_t runRemoteProgram(sclTask& task, bool waiting)
{
    task.skipBlanks();
    // Remembered before parsing, so that an error points at the argument and not behind it.
    const char* addressStart = task.argumentStart();
    sclValue addressText;
    task.parseExpression(sclValue::stringKind, addressText, sclTask::argumentPlace::beforeMore);
    uint32_t address = 0;
    if (!parseIpAddress(addressText.text.c_str(), address, true))
        sclTask::raiseAt(addressStart, sclError::illegalValue);
    task.skipBlanks();
    const char* nameStart = task.argumentStart();
    sclValue nameValue;
    sclKeyword* end = task.parseExpression(sclValue::stringKind, nameValue, sclTask::argumentPlace::either);
    gstr name;
    nameValue.getString(name);
    gargumentList arguments;
    sclVariableReference result;
    bool withResult = false;
    // A truth value where a name would stand is the result variable, the last argument.
    while (end == &sclTokens().comma) {
        task.skipBlanks();
        const char* argumentStart = task.argumentStart();
        sclValue first;
        // Both kinds are accepted because only the value shows whether this is an argument's name
        // or the result variable.
        end = task.parseExpression(sclValue::stringKind | sclValue::booleanKind, first, sclTask::argumentPlace::either);
        if (first.kindOf() == sclValue::booleanKind) {
            // The expression gave only a value, but the answer needs a variable to be stored in,
            // so the same text is read again as a reference.
            task.rereadArgument(argumentStart);
            end = task.parseVariableReference(sclValue::booleanKind, result, sclTask::argumentPlace::last, false);
            withResult = true;
            break;
        }
        // A name must be followed by its value; a list that ends after the name is an error.
        if (end != &sclTokens().comma)
            task.raise(sclError::tooFewArguments);
        // The value's end decides whether another pair follows.
        end = readArgumentValue(task, first, argumentStart, arguments);
    }
    // A new call knows nothing of the last one's end.
    task.remoteMailbox().forgetResult();
    // With no service installed the call counts as a failed start and takes the same path below.
    sclRemoteCommands* service = sclRemoteCommands::installed();
    sclRemoteCommands::startAnswer answer =
        service ? service->startRemoteProgram(address, name, arguments.arguments,
                                              task.allows(sclCategory::userDialogueCategory) != 0, waiting ? &task : nullptr)
                : sclRemoteCommands::failed;
    // An unknown program is an error in the script even when a result variable is given; other
    // failures go to that variable.
    if (answer == sclRemoteCommands::unknownProgram)
        sclTask::raiseAt(nameStart, sclError::unknownSclProgram);
    bool started = answer == sclRemoteCommands::started;
    // A wait that ends with anything but 1 stops this program, and the result variable stays
    // unwritten.
    if (started && waiting && task.receiveRemoteEvents() != 1)
        return sclTask::stopped;
    if (withResult) {
        sclValue value;
        // True says that the remote program was started, not how it ended.
        value.setBoolean(started ? 1 : 0);
        result.variable->setValue(result.indices, value);
    } else if (!started) {
        // Nothing tells the program: the journal says why it ended.
        gstr message("");
        message.appendFormat(gstr::loaded(remoteStartFailedText), task.getProgramName(), name, dottedAddress(address));
        writeForwardedJournalEntry(message, journalFaultKind);
        return sclTask::programEnded;
    }
    return end->isStatementEnd();
}

}

int32_t statementCallRemote(sclTask& task) { return runRemoteProgram(task, true); }

int32_t statementRunRemote(sclTask& task) { return runRemoteProgram(task, false); }

int32_t statementStartNet(sclTask& task)
{
    // The end of the statement is read first, before the server is touched.
    int32_t state = task.endStatement();
    if (sclRemoteCommands* service = sclRemoteCommands::installed())
        service->startServer();
    return state;
}

int32_t statementStopNet(sclTask& task)
{
    int32_t state = task.endStatement();
    if (sclRemoteCommands* service = sclRemoteCommands::installed())
        service->stopServer();
    return state;
}

void functionNetUp(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)arguments;
    (void)position;
    sclRemoteCommands* service = sclRemoteCommands::installed();
    // Without an installed service the answer is false, not an error.
    result.setBoolean(service && service->isServerRunning() ? 1 : 0);
}
