#pragma once
// One running instance of a script program. The task keeps a read position in the program's
// text and runs it statement by statement: the interpreter loop reads the next token and lets
// it execute itself. The task kinds (who runs it, what it may do, how it reports) derive from
// it and override its virtual operations.
//
// A task runs on one thread; nothing in it is locked. Script errors (sclError) unwind to run
// or runSubroutine, which hand them to reportScriptError. The machine refusing memory ends the
// run there with script error 148, as the bound of the task's account does. An internal failure
// (a text exception or any other) also ends the run there: it is journaled with the program's
// name, as a fault entry, and never leaves the task, so neither a task thread nor a synchronous
// caller falls.
//
// The built-in statements and functions are free functions of the script library (scriptlib/,
// a header per topic), bound to their keywords in scriptlib/sclKeywordBindings.cpp; a new
// keyword changes nothing here. They work on the task through its public part: the argument
// readers, the errors, the variables, what the task kind provides, and the records that
// statements keep for the run (the print line, files, the dialog, the ports held). The read
// cursor, the tokens read, the nesting and the flow-control records are the interpreter's
// (script/sclRunState.h): a statement reads its arguments, it never moves the cursor itself.
//
// Interpreter states (sclInterpreter::state_t): the program ended, stopped (or a subroutine
// failed), start of a line, after ":", the single statement after THEN or DO, after a jump,
// return from runSubroutine. The first two and the last end the loop.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/gstr.h"
#include "base/gsyncObjects.h"
#include "base/gtimeout.h"
#include "script/sclCategory.h"
#include "script/sclError.h"
#include "script/sclMemoryAccount.h"
#include "script/sclOpenFiles.h"
#include "script/sclRemoteMailbox.h"
#include "script/sclRunState.h"
#include "script/sclTokenMemo.h"
#include "definition/sclValue.h"
#include "script/sclVariable.h"
#include "drivers/gcustomPollInfo.h"

class g2device;
class gargument;
class gbyteStream;
class gparameterDeclaration;
class grequest;
class gportHold;
class gtypedValue;
class sclLinkSession;
class sclDialog;
class gtextDevice;
class jserialPort;
class sclArgumentList;
class sclKeyword;
class sclSource;
template <class objectType>
class gptrArray;

// What PRINT and its kin have put on the line so far. Bytes beyond what its window may show
// (platform/shownText.h) are counted in leftOut, for the mark the line ends with when shown,
// and never copied (see sclTask::parsePrintList).
struct sclPrintLine {
    gstr text;
    int64_t leftOut = 0;
    bool open = true; // the line ends with a separator: the next list goes on it
};

// Thrown by a keyword that the console does not build yet. It ends the run like an internal
// fault, but is journaled once per program and keyword (sclSource::firstMeetingOfMissingKeyword).
struct sclMissingKeyword {
    const char* word; // the keyword table's text
};

class sclTask : private sclRunState {
public:
    using enum sclInterpreter::state_t;

    // The program and the arguments of its call; one variable per argument, of the kind of
    // its value. An argument named like a keyword makes none. The variables are charged to
    // the account given (a caller's), else to the task's own.
    explicit sclTask(sclSource& program, const gptrArray<gargument>* arguments = nullptr,
                     sclMemoryAccount* sharedMemory = nullptr);
    virtual ~sclTask();
    sclTask(const sclTask&) = delete;
    sclTask& operator=(const sclTask&) = delete;

    // Runs the program from its start: 1 when it ended (END, end of text), 0 when it was
    // stopped or failed.
    int run();
    // Runs from a text position as a subroutine that ends with RETURN (state 7); the read
    // position is restored unless an error ended it (state 2).
    int32_t runSubroutine(const char* position);

    // What the task kinds decide.
    virtual int allows(sclCategory category) = 0;
    virtual gstr getProgramName();
    virtual int32_t defaultInstructionLimit() = 0;
    virtual int isStopRequested(gtimeout timeout) = 0;
    // How the kind tells of a script error raised in program (this task's, or one it CALLed);
    // reportScriptError calls it, after the journal.
    virtual void reportError(const sclError& error, sclSource& program) = 0;

protected:
    // (The kinds' own operations stay in their place among the others: their order is the
    // table of virtual functions.) Whether the kind's report waits for the user: such a task
    // gives its variables back before it reports, as nothing reads them once the run is over.
    virtual bool reportWaitsForTheUser() const { return false; }

public:
    // The task whose run this one is part of: itself, or for a CALLed program its caller's.
    virtual sclTask& rootTask() { return *this; }
    // The user: kind 0 information, 1 plain, 2 error; a Yes/No question (kind 1) or OK/Cancel
    // (kind 0), 1 for Yes or OK; a text input, 1 and the edited text when confirmed. The base
    // has no user: each throws.
    virtual int doPrint(int32_t kind, const gstr& text);
    virtual int doConfirm(int32_t kind, const gstr& text);
    // The kinds given to doPrint (INFO, PRINT, ERRMSG) and doConfirm (CONFIRM, ASK); the link
    // carries them as numbers.
    enum messageKind_t : int32_t { informationMessage = 0, plainMessage = 1, errorMessage = 2 };
    enum questionKind_t : int32_t { okCancelQuestion = 0, yesNoQuestion = 1 };
    virtual int doInput(const gstr& prompt, gstr& text);
    // Shows the dialog that DIALOG runs and waits for its result: a button's number, 0
    // cancelled, -1 the program ends, -2 an error was reported.
    virtual int32_t doDialog(sclDialog& dialog);

protected:
    virtual void accountCpuTime() {}

public:
    // What a kind provides for the statements of the categories it allows. The base has none
    // of them: each throws its "() was called" text, which the run journals as an internal
    // fault (the category table keeps scripts from reaching them).
    // A sleep of the program: 1 when the whole time passed, 0 when the tasks were told to end.
    virtual int wait(gtimeout timeout);
    // The computer-link session the task works for; none here.
    virtual sclLinkSession* getLinkSession() { return nullptr; }
    // The answer to the serial-bus master: kind 1 a reply, 0 an error.
    virtual int writeQlbusData(int32_t kind, const gstr& data);
    // Whether the serial-bus master has been answered.
    virtual int hasReplied() { return replied; }
    // A text for the computer that asked for the program; error 1 for an error text.
    virtual int doRtsMessage(const gstr& text, int32_t error);
    virtual const gstr& getBuffer();
    virtual gstr getTriggerName();
    virtual gstr getTriggerDriverName();
    virtual gstr getTriggerMessageName();
    virtual gparameterDeclaration* findTriggerParameter(const gstr& name);
    virtual gtypedValue* findTriggerParameterValue(const gstr& name);
    // The parameter text of a remote request at that index, counted from 0.
    virtual gstr getRtsParameter(int32_t index);
    // The event that tells the task to stop at once; none for a task that has no thread.
    virtual gevent* getForceEvent() { return nullptr; }

    // The one way of every script error raised in erring during a run of this task: journaled
    // as a fault, and sent to the followers, once per spell of the root task's program
    // (sclSource::errorSpellBegins),
    // then handed to the kind's reportError. The journal comes first because a report may wait
    // for a person who is not there, or go where this computer keeps nothing of it.
    void reportScriptError(const sclError& error, sclSource& erring);
    // Whether the error reportScriptError hands to reportError began a spell of errors of the
    // root task's program (and was journaled): a kind may tell only those.
    bool reportedErrorBeganASpell() const { return errorBeganASpell; }
    // Waits for an event on behalf of a statement: true once it is signalled, false when the
    // task was told to stop first (the statement then releases what it holds and answers
    // state 2).
    bool waitForStatementEvent(gevent& event);
    // Queues a request for the request-queue thread and waits until it has run, or until the
    // closing station dropped it (the statement goes on without its effect): true. False when
    // the task was told to stop first; the statement then answers state 2.
    bool queueAndWait(grequest* request);

    // The link's services while the task waits in a remote call. serveRemoteVariable answers
    // one read (83) or write (84) request for a variable of this task on the link's stream;
    // any other code does nothing. A name that is no script name throws fsocketError::badData
    // before anything is written. The mailbox is where the link hands the task what the remote
    // program sends and the call's outcome.
    void serveRemoteVariable(gbyteStream& stream, int32_t code);
    sclRemoteMailbox& remoteMailbox() { return mailbox; }
    // The remote-call statement's side of the mailbox (sclRemoteMailbox::receive): 1 when the
    // remote program ended well, 0 when the connection ended otherwise, -1 when the task was
    // told to stop.
    int32_t receiveRemoteEvents() { return mailbox.receive(*this); }

    // Ports and drivers by name, or null. A driver program reaches only its own driver and
    // port, named by the empty name; the others reach every port of the station, the G2DEVICE
    // drivers (findDriver) and the DEVICE drivers (findPortDriver) of a port.
    jserialPort* findPort(const gstr& name) const;
    g2device* findDriver(jserialPort* port, const gstr& name) const;
    gtextDevice* findPortDriver(jserialPort* port, const gstr& name) const;

    // The tokenizer. parseKeyword reads the next token at readPosition; names says what a name
    // that is no keyword gives.
    sclKeyword* parseKeyword(sclNameToken names)
    {
        const bool create = names == sclNameToken::variable;
        const char* at = readPosition;
        if (const sclTokenMemo::entry* known = tokenMemo.find(at)) {
            if (sclKeyword* token = create ? known->created : known->plain) {
                tokenStart = at;
                readPosition = known->next;
                return token;
            }
        }
        return readAndRemember(create);
    }
    // Blanks and tabs, and a line continuation ("\" and a line feed).
    void skipBlanks();

    // Variables by name (letter case ignored). getVariable makes a plain variable of the
    // name's kind when there is none. The setters do nothing for a keyword name and make a
    // variable of their own kind when there is none; a variable of another kind is left as is.
    sclVariable* findVariable(const char* name, int32_t length) const;
    sclVariable* getVariable(const gstr& name);
    void setNumericalVariable(const gstr& name, double value);
    void setBooleanVariable(const gstr& name, int32_t value);
    void setStringVariable(const gstr& name, const gstr& value);

    // Argument readers. The argument's place says how it must end: before more (with ","),
    // as the last (with the statement's end), or either. A kind mask is a set of sclValue
    // flags; a value is accepted when it shares one.
    enum class argumentPlace : int32_t { beforeMore, last, either };
    // A whole expression at the read position into value (what parseKeyword(sclNameToken::variable) and the
    // token's parseExpression at level 0 give); answers the token after it. An expression read
    // again runs its compiled form, when it has one.
    sclKeyword* readExpression(sclValue& value);
    // Whether tasks compile what they read (expressions, assignments, IF, WHILE, FOR, NEXT);
    // off, every line is read from its text each time. For comparing the two in tests; set it
    // before any task runs.
    static inline bool compileLines = true;
    sclKeyword* parseExpression(int32_t mask, sclValue& value, argumentPlace place);
    sclKeyword* parseVariableReference(int32_t kind, sclVariableReference& reference, argumentPlace place, bool wholeArray);
    // A line number (GOTO, GOSUB, ON): position out is the line's statement position; with
    // list, the number may also end with ",".
    sclKeyword* parseLineNumber(const char*& position, bool list);
    // A print list into text. With usePrintLine the task's print line is continued (and kept
    // in it); newlineMode allows a trailing separator and, without the print line, ends the
    // text with a line feed; printableOnly refuses control characters in texts (115) and
    // separates with blanks instead of tabs.
    sclKeyword* parsePrintList(gstr& text, bool usePrintLine, bool newlineMode, bool printableOnly);

    // SETPVAR and PVAR, PVAR$, PVAR%: the variables of the program that called this one (the
    // built-ins in scriptlib/sclProgramCalls.cpp call these).
    virtual int32_t setParentVariable();
    virtual void getParentVariableValue(int32_t kind, sclValue& result, sclArgumentList& arguments, const char* position);

protected:
    // The caller's variable of that name, for SETPVAR and PVAR.
    virtual sclVariable* getParentVariable(const gstr& name);

public:
    // The outcome of the task's last exchange with a device (SENDSTR, SENDBIN, SENDCMD,
    // SENDREPLY), which the driver status functions read.
    virtual gcustomPollInfo& getCustomPollInfo() { return pollInfo; }
    // The ports that GRAB holds for this task; null without GRAB.
    virtual gportHold* getPortHold() const { return portHold.get(); }
    // GRAB's hold, kept in the task at once: an error before it holds its ports leaves it
    // unstarted, and the task's end frees it. endPortHold lets this task's own hold go (RELEASE,
    // or GRAB when it could not hold); false when it has none.
    gportHold& startPortHold();
    bool endPortHold();

    // The records that statements keep for the run.
    sclPrintLine& printLine() { return printed; }
    sclOpenFiles& openFiles() { return files; }
    // The dialog that the item statements build, made by the first of them, until DIALOG takes
    // it to run; the task deletes one it never ran.
    sclDialog& dialogToBuild();
    sclDialog* dialogBeingBuilt() const { return dialog.get(); }
    std::unique_ptr<sclDialog> takeDialog();
    // The dialog whose subroutine runs (the line statements and DLGERROR work on it); null
    // otherwise. sclDialog sets it around the subroutine it runs; not owned.
    sclDialog* dialogInSubroutine() const { return currentDialogEvent; }
    void setDialogInSubroutine(sclDialog* running) { currentDialogEvent = running; }

    // Reads the token after a statement, which must end it; answers its state (3 or 4).
    int32_t endStatement();
    // The statement's end when no argument follows (read then); null when one does, which is
    // left to be read.
    sclKeyword* endWithoutArguments();
    // Where the next argument begins, for an error about it (raiseAt); reading it moves on.
    const char* argumentStart() const { return readPosition; }
    // Where the last token read began: the statement's keyword until it reads an argument.
    const char* lastTokenStart() const { return tokenStart; }
    // Reads again from the start of an argument that the statement read (argumentStart): the
    // same text taken as another kind of argument.
    void rereadArgument(const char* start) { readPosition = start; }
    // Raises 147 at the place when a program called now would pass the nesting bound.
    void checkRoomForCall(const char* position) const
    {
        if (nesting > maximumNesting - callNesting)
            raiseAt(position, sclError::nestingTooDeep);
    }

    [[noreturn]] void raise(int32_t number) const { throw sclError(tokenStart, number); }
    [[noreturn]] static void raiseAt(const char* position, int32_t number) { throw sclError(position, number); }

    // The interpreter's own face: its parts alone hold the key (script/sclRunState.h).
    // Runs the compiled form of the statement whose first token was just read (tokenStart at
    // it); answers the next state, or 0 when the form gave up: nothing changed then, and the
    // statement is to be read from its text.
    int32_t runStatementForm(const sclStatementForm& form, sclInterpreterKey key);
    // Reads tokens without creation, offering each to its matchBlock, until one answers a
    // block end (the answer) or the text ends (none).
    sclBlockEnd skipToBlockEnd(sclSkipKind skipKind, sclInterpreterKey key);
    // The compiled form of the expression read from start, when it ended at the token given
    // and gives a value of the kind wanted; null otherwise.
    const sclCompiledExpression* expressionFormAt(const char* start, sclKeyword* end, bool truthValue, sclInterpreterKey key);
    // The memo entry of the statement that starts at the place, the first time its form is
    // offered while tasks compile; null after that.
    sclTokenMemo::entry* offerStatementForm(const char* statement, sclInterpreterKey key);
    // 0 when the task runs a driver program and the category is one of the registers'.
    int isAllowedInDriverProgram(sclCategory category, sclInterpreterKey key) const;

    // What the task kinds, the library and the link share of the run. The program: its name
    // (PRGNAME$) and its own decoders and encoders (DECODE).
    sclSource& program() const { return programSource; }
    // The driver that owns a driver program; null for the others.
    g2device* driver() const { return ownerDriver; }
    // What the variables hold, against the bound of sclMemoryAccount: past it after a statement,
    // the program ends with script error 148 at that statement. The task's own account, or the
    // caller's for a program called by CALL.
    sclMemoryAccount& memory() const { return memoryAccount; }
    sclVariableTable& variables() { return variableTable; }
    // How deep the interpreter's own recursion may go on this thread (sclRunState::nesting
    // counts it): an expression inside an expression (parentheses, NOT, operands, function
    // arguments, array subscripts), a block skipped inside a skipped block, the statement after
    // THEN or DO inside another, and a program called by CALL, which starts where its caller
    // stands and counts callNesting more than it. Deeper than maximumNesting the program ends
    // with script error 147 (nesting too deep) instead of overrunning the thread's stack. At
    // the limit the costliest recursion (function calls as arguments) takes under 2 MB of stack
    // with the sanitizers, far less without, against the 8 MB of a thread; no program that
    // people write comes near it.
    static constexpr int32_t maximumNesting = 1000;
    static constexpr int32_t callNesting = 10;
    // GOSUB return points kept at once: past it, 147 as well. A subroutine that calls itself
    // without end would otherwise take the machine's memory within seconds; a million leaves
    // room for any recursion, and for years of a program that leaves a subroutine by GOTO
    // now and then. (FOR, WHILE and REPEAT records are not bounded: leaving a loop by GOTO
    // is common, and each time leaves its record.)
    static constexpr size_t maximumGosubDepth = 1000000;
    // The longest text a value may hold (32 MiB); a text that would grow beyond it ends the
    // program with script error 148 (out of memory) before the bytes are asked for.
    static constexpr int32_t maximumTextLength = 32 * 1024 * 1024;
    // Raises 148 at position when a text of length bytes would be too long.
    static void checkTextLength(int64_t length, const char* position)
    {
        if (length > maximumTextLength)
            raiseAt(position, sclError::outOfMemory);
    }

protected:
    // A fault line for a run that a statement had to end without a script error, journaled on
    // the same terms as reportScriptError: once per spell of the root task's program. True when
    // it was journaled.
    bool journalFaultOncePerSpell(const gstr& line);
    // The task kinds of a driver's program set its driver before it runs.
    void setDriver(g2device* device) { ownerDriver = device; }
    // SETPVAR's two arguments, read and the name checked (illegal value at it): every task
    // kind reads them so, then writes where its caller's variables are.
    struct parentAssignment {
        gstr name;
        sclValue value;
        const char* nameStart;
        const char* valueStart;
        sclKeyword* end; // ends the statement
    };
    parentAssignment readParentAssignment();
    // Set once the serial-bus master has been answered (QLBUSREPLY, QLBUSERROR, an error).
    int32_t replied = 0;

private:
    friend sclRunState& sclRunStateOf(sclTask& task, sclInterpreterKey);
    friend const sclRunState& sclRunStateOf(const sclTask& task, sclInterpreterKey);
    // The interpreter loop, entered in the state given; answers the final state.
    int32_t execute(int32_t state);
    void adoptStringVariable(const gstr& name, gstr& value);
    sclSource& programSource;
    g2device* ownerDriver = nullptr;
    // Declared before the variables, which give their bytes back as they go.
    sclMemoryAccount ownMemory;
    sclMemoryAccount& memoryAccount; // ownMemory, or the caller's
    sclVariableTable variableTable;
    // The statements' records, declared after the variables and the memory account, so that
    // they go first (a dialog names variables).
    sclPrintLine printed;
    sclOpenFiles files; // closed when the run ends
    std::unique_ptr<sclDialog> dialog;
    sclDialog* currentDialogEvent = nullptr;
    gcustomPollInfo pollInfo;
    // Made by GRAB, ended by RELEASE or with the task (its destructor lets the ports go).
    std::unique_ptr<gportHold> portHold;
    int32_t instructionsLeft = -1; // negative: unlimited
    bool errorBeganASpell = false;
    // The deepest nesting that the skips being run have reached (see skipToBlockEnd).
    int32_t skipDeepest = 0;
    sclRemoteMailbox mailbox;
    void closeFiles();
    // Before a run's error is reported: the variables of a task that no caller goes on from,
    // whose report waits for the user, are given back, so that what they held does not count
    // against the bound of all programs while the report shows.
    void releaseVariablesBeforeReport();
    // The tokenizer proper, for a place not read before: name tells that the token is a name
    // that no keyword has (unknown or a variable).
    sclKeyword* readToken(bool create, bool& name);
    // parseKeyword for a place not read before, or a name not yet read with creation.
    sclKeyword* readAndRemember(bool create);
    void prepareRun();
    void journalInternalFault(const gstr& what);
    void journalMissingKeyword(const char* word);
};

inline sclRunState& sclRunStateOf(sclTask& task, sclInterpreterKey) { return task; }
inline const sclRunState& sclRunStateOf(const sclTask& task, sclInterpreterKey) { return task; }

// One level of the interpreter's recursion for as long as it lives: raises 147 at the task's
// last token when the level would pass sclTask::maximumNesting.
class sclNestingGuard {
public:
    explicit sclNestingGuard(sclTask& task, int32_t levels = 1)
        : task(task), nesting(sclRunStateOf(task, {}).nesting), levels(levels)
    {
        if (nesting > sclTask::maximumNesting - levels)
            task.raise(sclError::nestingTooDeep);
        nesting += levels;
    }
    ~sclNestingGuard() { nesting -= levels; }
    sclNestingGuard(const sclNestingGuard&) = delete;
    sclNestingGuard& operator=(const sclNestingGuard&) = delete;

private:
    sclTask& task;
    int32_t& nesting;
    const int32_t levels;
};
