/*
 * Runs a script program statement by statement and holds what the run needs: variables, files, a
 * port hold and the dialog being built. run indexes the source, resets the cursor and the
 * instruction count, and hands over to execute, which loops until the program ends, returns from a
 * subroutine or is stopped. Errors travel as exceptions up to run or runSubroutine, where they are
 * reported or journaled and go no further. Derived kinds of task supply the user dialogue, the
 * waiting and the trigger data. What is remembered about errors for the journal is kept in the
 * program source, so it outlasts the task.
 */
#include "script/sclTask.h"

#include <exception>
#include <new>

#include "base/garray.h"
#include "base/gexception.h"
#include "base/gjournalSink.h"
#include "base/grequest.h"
#include "base/gsync.h"
#include "drivers/gportTable.h"
#include "drivers/jserialPort.h"
#include "stationobjects/g2device.h"
#include "script/gargument.h"
#include "script/sclDialog.h"
#include "script/sclErrorReport.h"
#include "script/sclFile.h"
#include "script/sclKeyword.h"
#include "script/sclLinkSession.h"
#include "script/sclKeywordTable.h"
#include "script/sclSource.h"

using enum sclCategory;

// Turns the call's arguments into variables of the new task. With sharedMemory the task draws on
// that account instead of its own.
sclTask::sclTask(sclSource& program, const gptrArray<gargument>* arguments, sclMemoryAccount* sharedMemory)
    : programSource(program), memoryAccount(sharedMemory ? *sharedMemory : ownMemory)
{
    // Set before the first argument enters the table, so that the table has its account from the
    // start.
    variableTable.account = &memoryAccount;
    pollInfo.programName = &program.getName();
    if (!arguments)
        return;
    for (int32_t i = arguments->count - 1; i >= 0; --i) {
        const gargument& argument = *arguments->data[i];
        // An argument named like a keyword is left out, as a variable of that name could not be
        // told from the keyword.
        if (sclKeywordTable::instance().find(argument.name))
            continue;
        sclVariable* variable = nullptr;
        switch (argument.value.kindOf()) {
        case sclValue::stringKind: variable = new sclStringVariable(argument.name); break;
        case sclValue::numberKind: variable = new sclNumericalVariable(argument.name); break;
        case sclValue::booleanKind: variable = new sclBooleanVariable(argument.name); break;
        default: throw gtextException("illegal argument value type in sclTask::sclTask()");
        }
        if (!variable->setValue(argument.value)) {
            // The table has not taken the variable yet, so it must be deleted before the throw;
            // the same goes for a failed enter below.
            delete variable;
            throw gtextException("argument type mismatch in sclTask::sclTask()");
        }
        if (!variableTable.enter(variable)) {
            delete variable;
            throw gtextException("entering argument variable failed in sclTask::sclTask()");
        }
    }
}

sclTask::~sclTask() { closeFiles(); }

void sclTask::closeFiles() { files.closeAll(); }

gstr sclTask::getProgramName() { return programSource.getName(); }

gportHold& sclTask::startPortHold()
{
    // The new hold is constructed before any previous one is destroyed. The reference returned is
    // valid until the next startPortHold or endPortHold.
    portHold = std::make_unique<gportHold>();
    return *portHold;
}

// False tells the caller that no hold was active.
bool sclTask::endPortHold()
{
    if (!portHold)
        return false;
    portHold.reset();
    return true;
}

sclDialog& sclTask::dialogToBuild()
{
    if (!dialog)
        dialog = std::make_unique<sclDialog>(*this);
    return *dialog;
}

// Leaves the task without a dialog, so the next dialogToBuild starts an empty one.
std::unique_ptr<sclDialog> sclTask::takeDialog() { return std::move(dialog); }

// This and the other base versions that only throw, down to getRtsParameter, must be overridden by
// each kind of task whose programs can reach them. During a run the exception lands in the last
// handler of run or runSubroutine and ends up in the journal.
int sclTask::doPrint(int32_t kind, const gstr& text)
{
    (void)kind;
    (void)text;
    throw gtextException("sclTask::doPrint() was called");
}

int sclTask::doConfirm(int32_t kind, const gstr& text)
{
    (void)kind;
    (void)text;
    throw gtextException("sclTask::doConfirm() was called");
}

int sclTask::doInput(const gstr& prompt, gstr& text)
{
    (void)prompt;
    (void)text;
    throw gtextException("sclTask::doInput() was called");
}

int32_t sclTask::doDialog(sclDialog& dialog)
{
    (void)dialog;
    throw gtextException("sclTask::doDialog() was called");
}

int sclTask::wait(gtimeout timeout)
{
    (void)timeout;
    throw gtextException("sclTask::wait() was called");
}

int sclTask::writeQlbusData(int32_t kind, const gstr& data)
{
    (void)kind;
    (void)data;
    throw gtextException("sclTask::writeQlbusData() was called");
}

int sclTask::doRtsMessage(const gstr& text, int32_t error)
{
    (void)text;
    (void)error;
    throw gtextException("sclTask::doRtsMessage() was called");
}

const gstr& sclTask::getBuffer() { throw gtextException("sclTask::getBuffer() was called"); }

gstr sclTask::getTriggerName() { throw gtextException("sclTask::getTriggerName() was called"); }

gstr sclTask::getTriggerDriverName() { throw gtextException("sclTask::getTriggerDriverName() was called"); }

gstr sclTask::getTriggerMessageName() { throw gtextException("sclTask::getTriggerMessageName() was called"); }

gparameterDeclaration* sclTask::findTriggerParameter(const gstr& name)
{
    (void)name;
    throw gtextException("sclTask::findTriggerParameter() was called");
}

gtypedValue* sclTask::findTriggerParameterValue(const gstr& name)
{
    (void)name;
    throw gtextException("sclTask::findTriggerParameterValue() was called");
}

gstr sclTask::getRtsParameter(int32_t index)
{
    (void)index;
    throw gtextException("sclTask::getRtsParameter() was called");
}

int sclTask::isAllowedInDriverProgram(sclCategory category, sclInterpreterKey) const
{
    // Only a program owned by a driver is restricted, and only for the two register categories.
    return ownerDriver && (category == registerValueCategory || category == registerStatementCategory) ? 0 : 1;
}

jserialPort* sclTask::findPort(const gstr& name) const
{
    // A driver's own program reaches just its own port, by the empty name; any other name gives
    // null even if such a port exists.
    if (ownerDriver)
        return name.isEmpty() ? ownerDriver->port : nullptr;
    return gportTable.findElement(name);
}

g2device* sclTask::findDriver(jserialPort* port, const gstr& name) const
{
    if (ownerDriver)
        return name.isEmpty() ? ownerDriver : nullptr;
    // A null port gives null, so the result of findPort can be passed on unchecked.
    return port ? port->structuredDevices.findElement(name) : nullptr;
}

gtextDevice* sclTask::findPortDriver(jserialPort* port, const gstr& name) const
{
    // No name leads to a text device from a driver's own program, not even the empty one.
    if (ownerDriver)
        return nullptr;
    return port ? port->devices.findElement(name) : nullptr;
}

// A LIMIT of 0 means none was given. run and runSubroutine both call this, so a subroutine started
// from outside begins with a full count.
void sclTask::prepareRun() { instructionsLeft = programSource.limit != 0 ? programSource.limit : defaultInstructionLimit(); }

void sclTask::journalInternalFault(const gstr& what)
{
    // An internal fault is no script error: the operator learns of it from the journal, and the
    // task ends as after a script error instead of taking its thread (or its caller) down.
    gstr pattern;
    pattern.loadString(59290);
    gstr message("");
    message.appendFormat(pattern, getProgramName(), what);
    writeForwardedJournalEntry(message, journalFaultKind);
}

void sclTask::reportScriptError(const sclError& error, sclSource& erring)
{
    // The journal comes first because it sets errorBeganASpell, which is then current when the
    // virtual reportError runs.
    errorBeganASpell = journalFaultOncePerSpell(sclErrorJournalLine(erring, error, rootTask().program()));
    reportError(error, erring);
}

// Frees the variables early when the report may stay open until the user reacts, so their memory
// is not held all that time.
void sclTask::releaseVariablesBeforeReport()
{
    // A called program's caller still uses its own variables (its arguments name them), and
    // the kinds whose report does not wait read results after the run.
    if (&rootTask() != this || !reportWaitsForTheUser())
        return;
    // The kept forms name the variables: they go first.
    tokenMemo.clear();
    variableTable.deleteAllEntries();
}

bool sclTask::journalFaultOncePerSpell(const gstr& line)
{
    // Why a program stopped is the station's news, as its LOG lines are: the followers get it.
    if (!rootTask().program().errorSpellBegins())
        return false;
    writeForwardedJournalEntry(line, journalFaultKind);
    return true;
}

void sclTask::journalMissingKeyword(const char* word)
{
    if (!programSource.firstMeetingOfMissingKeyword(word))
        return;
    gstr pattern;
    pattern.loadString(59293);
    gstr message("");
    message.appendFormat(pattern, programSource.getName(), gstr(word));
    writeForwardedJournalEntry(message, journalFaultKind);
}

// Returns 1 only if the program came to its end; a stop, a script error, a missing keyword and an
// internal fault all give 0.
int sclTask::run()
{
    // However the run ends (its end, an error, the tasks told to stop), its files close.
    struct filesCloser {
        // Declared outside the try block, so the files close after the handlers have finished
        // their reports.
        sclTask& task;
        ~filesCloser() { task.closeFiles(); }
    } closer{*this};
    try {
        // Must come first: it replaces a null text by an empty one and sets the start position
        // used below. The line number errors it throws are reported like those of a statement.
        programSource.indexLineNumbers();
        // The text is fixed once indexed; a new run still starts afresh, as after a reload.
        tokenMemo.clear();
        tokenMemo.attach(programSource.code.data, static_cast<size_t>(programSource.code.length));
        readPosition = programSource.startPosition;
        tokenStart = readPosition;
        prepareRun();
        if (execute(lineStart) == stopped)
            return 0;
        // A called program that ends well does not end the spell, since the root program may still
        // fail. A stopped run does not reach this line.
        if (&rootTask() == this)
            programSource.endErrorSpell();
        return 1;
    } catch (const sclError& error) {
        releaseVariablesBeforeReport();
        reportScriptError(error, programSource);
    } catch (const std::bad_alloc&) {
        // The machine refused memory (an address-space limit, say) before the accounts' bounds
        // were reached: the program ends as at its bound, where it stood.
        releaseVariablesBeforeReport();
        reportScriptError(sclError(tokenStart, sclError::outOfMemory), programSource);
    } catch (const sclMissingKeyword& missing) {
        journalMissingKeyword(missing.word);
    } catch (...) {
        journalInternalFault(describeCurrentException());
    }
    return 0;
}

// Each statement returns a state that is handed to the next one, and three states end the loop. A
// statement runs from its compiled form if the memo has one, otherwise through its keyword.
int32_t sclTask::execute(int32_t state)
{
    int32_t counter = 0;
    // The form run last, while the memo that keeps it has not been cleared since.
    const sclStatementForm* previous = nullptr;
    // Clearing the memo invalidates its forms. A changed generation shows that this happened
    // during a statement, and previous is dropped before it can be followed.
    uint32_t generation = tokenMemo.generation();
    while (state != programEnded && state != stopped && state != subroutineReturned) {
        // Asked before each statement without waiting, so a stop takes effect between statements
        // and never in the middle of one.
        if (isStopRequested(gtimeout(0)))
            return stopped;
        // With a count of 3, three statements run and bring it to 0, and the error is raised
        // before a fourth. A negative count is never lowered, so it sets no bound.
        if (instructionsLeft == 0)
            raiseAt(readPosition, sclError::instructionLimitExceeded);
        if (generation != tokenMemo.generation()) {
            previous = nullptr;
            generation = tokenMemo.generation();
        }
        // A statement kept in compiled form runs without its token's dispatch.
        const char* at = readPosition;
        const sclStatementForm* form = nullptr;
        // Each form remembers which form ran after it and where. In a loop the second pass thus
        // skips the memo lookup; after a branch to another place the positions differ, and the
        // lookup below renews the link.
        if (previous && previous->followingAt == at) {
            form = previous->following;
        } else if (const sclTokenMemo::entry* known = tokenMemo.find(at); known && known->statement) {
            form = known->statement;
            if (previous) {
                previous->followingAt = at;
                previous->following = form;
            }
        }
        int32_t ran = 0;
        if (form) {
            // No token is read on this path, so the place for error reports has to be set by hand.
            tokenStart = at;
            ran = runStatementForm(*form, {});
        }
        // A result of 0 means that the form did not run the statement, which then takes the
        // ordinary path.
        if (ran) {
            state = ran;
            previous = form;
        } else {
            // The form may have moved the cursor before giving up, so reading starts again at the
            // statement.
            readPosition = at;
            state = parseKeyword(sclNameToken::variable)->execute(*this, state);
            // Only a statement run from its form can carry a link to the next.
            previous = nullptr;
        }
        // Tested after the statement, so one statement may pass the bound before the program ends;
        // the error points to where that statement began.
        if (memoryAccount.isOverdrawn())
            raiseAt(at, sclError::outOfMemory);
        if (instructionsLeft > 0)
            --instructionsLeft;
        // CPU time is accounted on every tenth statement: a stretch of 25 does it after the 10th
        // and the 20th.
        if (++counter == 10) {
            accountCpuTime();
            counter = 0;
        }
    }
    return state;
}

// Runs a subroutine of this program from outside the normal statement flow. Returns the state in
// which execute ended, or stopped after any error, which has been reported by then. Unlike run, it
// leaves the files open and the variables in place.
int32_t sclTask::runSubroutine(const char* position)
{
    const char* saved = readPosition;
    try {
        // A return point without a position has no statement to go back to: the return ends
        // execute instead of jumping.
        gosubStack.push_back({nullptr});
        tokenMemo.attach(programSource.code.data, static_cast<size_t>(programSource.code.length));
        readPosition = position;
        prepareRun();
        int32_t state = execute(lineStart);
        // Puts the cursor back where the surrounding run left it.
        readPosition = saved;
        return state;
    } catch (const sclError& error) {
        reportScriptError(error, programSource);
    } catch (const std::bad_alloc&) {
        reportScriptError(sclError(tokenStart, sclError::outOfMemory), programSource);
    } catch (const sclMissingKeyword& missing) {
        journalMissingKeyword(missing.word);
    } catch (...) {
        journalInternalFault(describeCurrentException());
    }
    return stopped;
}

sclVariable* sclTask::findVariable(const char* name, int32_t length) const { return variableTable.find(name, length); }

namespace {

// Kinds 1 and 4 are string and boolean, and any other gives a number. The caller owns the result
// until a table takes it.
sclVariable* makeVariable(int32_t kind, const gstr& name)
{
    switch (kind) {
    case 1: return new sclStringVariable(name);
    case 4: return new sclBooleanVariable(name);
    default: return new sclNumericalVariable(name);
    }
}

}

// Never returns null: a variable met for the first time is created with the kind its name implies.
sclVariable* sclTask::getVariable(const gstr& name)
{
    if (sclVariable* v = variableTable.find(name.data, name.length))
        return v;
    sclVariable* v = makeVariable(sclNameKind(name.data, name.length), name);
    if (!variableTable.enter(v)) {
        delete v;
        throw gtextException("entering variable failed in sclTask::getVariable()");
    }
    return v;
}

namespace {

// The variable of that name, made of the kind given when there is none; null for a keyword.
sclVariable* setterTarget(sclTask& task, const gstr& name, int32_t kind)
{
    if (sclKeywordTable::instance().find(name))
        return nullptr;
    // An existing variable is returned whatever its kind; the kind passed in matters only for a
    // new one.
    if (sclVariable* v = task.variables().find(name.data, name.length))
        return v;
    sclVariable* v = makeVariable(kind, name);
    if (!task.variables().enter(v)) {
        delete v;
        throw gtextException("entering variable failed in sclTask::setVariable()");
    }
    return v;
}

}

// A name that is a keyword is passed over silently, here and in the other setters.
void sclTask::setNumericalVariable(const gstr& name, double value)
{
    if (sclVariable* v = setterTarget(*this, name, 2))
        v->setNumber(value);
}

void sclTask::setBooleanVariable(const gstr& name, int32_t value)
{
    if (sclVariable* v = setterTarget(*this, name, 4))
        v->setBoolean(value);
}

void sclTask::setStringVariable(const gstr& name, const gstr& value)
{
    if (sclVariable* v = setterTarget(*this, name, 1))
        v->setString(value.data, value.length);
}

// The variable may take over the text itself, so the caller should not count on value afterwards.
// For a keyword name value stays untouched.
void sclTask::adoptStringVariable(const gstr& name, gstr& value)
{
    if (sclVariable* v = setterTarget(*this, name, 1))
        v->adoptString(value);
}

// True means only that the wait was not abandoned; whether the request succeeded must be learned
// from the request.
bool sclTask::queueAndWait(grequest* request)
{
    // A forced end must not hang on a queue that is busy or stopping: the task leaves the wait
    // and the request goes on without it (it owns what it needs).
    return request->queueWaiting(getForceEvent()) != grequestResult::abandoned;
}
