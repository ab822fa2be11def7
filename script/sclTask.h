#pragma once
// One running instance of a script program. The task keeps a read position in the program's
// text and runs it statement by statement: the interpreter loop reads the next token and lets
// it execute itself. The task kinds (who runs it, what it may do, how it reports) derive from
// it and override its virtual operations.
//
// A task runs on one thread; nothing in it is locked. Script errors (sclError) unwind to run
// or runSubroutine, which hand them to reportError. An internal failure (a text exception or
// any other) also ends the run there: it is journaled with the program's name, as a fault
// entry, and never leaves the task, so neither a task thread nor a synchronous caller falls.
//
// Interpreter states: 1 the program ended, 2 stopped (or a subroutine failed), 3 start of a
// line, 4 after ":", 5 the single statement after THEN or DO, 6 after a jump, 7 return from
// runSubroutine. 1, 2 and 7 end the loop.
#include <cstdint>
#include <vector>

#include "base/gstr.h"
#include "base/gtimeout.h"
#include "script/sclError.h"
#include "script/sclValue.h"
#include "script/sclVariable.h"

class g2device;
class gargument;
class gtextDevice;
class jserialPort;
class sclArgumentList;
class sclKeyword;
class sclSource;
template <class objectType>
class gptrArray;

class sclTask {
public:
    enum state_t : int32_t {
        programEnded = 1,
        stopped = 2,
        lineStart = 3,
        afterSeparator = 4,
        singleStatement = 5,
        afterJump = 6,
        subroutineReturned = 7,
    };

    // The program and the arguments of its call; one variable per argument, of the kind of
    // its value. An argument named like a keyword makes none.
    explicit sclTask(sclSource& program, const gptrArray<gargument>* arguments = nullptr);
    virtual ~sclTask();
    sclTask(const sclTask&) = delete;
    sclTask& operator=(const sclTask&) = delete;

    // Runs the program from its start: 1 when it ended (END, end of text), 0 when it was
    // stopped or failed.
    int run();
    // The interpreter loop, entered in the state given; answers the final state.
    int32_t execute(int32_t state);
    // Runs from a text position as a subroutine that ends with RETURN (state 7); the read
    // position is restored unless an error ended it (state 2).
    int32_t runSubroutine(const char* position);

    // What the task kinds decide.
    virtual int allows(int32_t category) = 0;
    virtual gstr getProgramName();
    virtual int32_t defaultInstructionLimit() = 0;
    virtual int isStopRequested(gtimeout timeout) = 0;
    virtual void reportError(const sclError& error, sclSource& program) = 0;
    // The user: kind 0 information, 1 plain, 2 error; a Yes/No question (kind 1) or OK/Cancel
    // (kind 0), 1 for Yes or OK; a text input, 1 and the edited text when confirmed. The base
    // has no user: each throws.
    virtual int doPrint(int32_t kind, const gstr& text);
    virtual int doConfirm(int32_t kind, const gstr& text);
    virtual int doInput(const gstr& prompt, gstr& text);
    virtual void accountCpuTime() {}

    // 0 when the task runs a driver program and the category is 2 or 3 (the registers).
    int isAllowedInDriverProgram(int32_t category) const;

    // Ports and drivers by name, or null. A driver program reaches only its own driver and
    // port, named by the empty name; the others reach every port of the station, the G2DEVICE
    // drivers (findDriver) and the DEVICE drivers (findPortDriver) of a port.
    jserialPort* findPort(const gstr& name) const;
    g2device* findDriver(jserialPort* port, const gstr& name) const;
    gtextDevice* findPortDriver(jserialPort* port, const gstr& name) const;

    // The tokenizer. parseKeyword reads the next token at readPosition; with create, a new
    // name becomes a variable, without it gives the unknown-name token.
    sclKeyword* parseKeyword(bool create);
    // Blanks and tabs, and a line continuation ("\" and a line feed).
    void skipBlanks();
    // Reads tokens without creation, offering each to its matchBlock, until one answers
    // non-zero (its answer) or the text ends (0).
    int32_t skipToBlockEnd(int32_t skipKind);

    // Variables by name (letter case ignored). getVariable makes a plain variable of the
    // name's kind when there is none. The setters do nothing for a keyword name and make a
    // variable of their own kind when there is none; a variable of another kind is left as is.
    sclVariable* findVariable(const char* name, int32_t length) const;
    sclVariable* getVariable(const gstr& name);
    void setNumericalVariable(const gstr& name, double value);
    void setBooleanVariable(const gstr& name, int32_t value);
    void setStringVariable(const gstr& name, const gstr& value);
    void adoptStringVariable(const gstr& name, gstr& value);

    // Argument readers. Argument position: 0 more arguments follow (the argument must end with
    // ","), 1 the last argument (it must end the statement), 2 either. A kind mask is a set of
    // sclValue flags; a value is accepted when it shares one.
    sclKeyword* parseExpression(int32_t mask, sclValue& value, int32_t argumentPosition);
    sclKeyword* parseVariableReference(int32_t kind, sclVariableReference& reference, int32_t argumentPosition,
                                       bool wholeArray);
    // A line number (GOTO, GOSUB, ON): position out is the line's statement position; with
    // list, the number may also end with ",".
    sclKeyword* parseLineNumber(const char*& position, bool list);
    // A print list into text. With usePrintLine the task's print line is continued (and kept
    // in it); newlineMode allows a trailing separator and, without the print line, ends the
    // text with a line feed; printableOnly refuses control characters in texts (115) and
    // separates with blanks instead of tabs.
    sclKeyword* parsePrintList(gstr& text, bool usePrintLine, bool newlineMode, bool printableOnly);

    // SETPVAR and PVAR, PVAR$, PVAR%: the variables of the program that called this one.
    virtual int32_t setParentVariable();
    virtual void getParentVariableValue(int32_t kind, sclValue& result, sclArgumentList& arguments,
                                        const char* position);
    virtual sclVariable* getParentVariable(const gstr& name);
    void pvarNumber(sclValue& result, sclArgumentList& arguments, const char* position);
    void pvarString(sclValue& result, sclArgumentList& arguments, const char* position);
    void pvarBoolean(sclValue& result, sclArgumentList& arguments, const char* position);

    // The statements and functions of the script library (scriptlib/), bound to their keywords
    // in sclKeywordBindings.cpp. Statements answer the next interpreter state.
    int32_t statementIf();
    int32_t statementElseIf();
    int32_t statementElse();
    int32_t statementEndIf();
    int32_t statementWhile();
    int32_t statementEndDo();
    int32_t statementRepeat();
    int32_t statementUntil();
    int32_t statementFor();
    int32_t statementNext();
    int32_t statementGoto();
    int32_t statementGosub();
    int32_t statementReturn();
    int32_t statementOn();
    int32_t statementEnd();
    int32_t statementPrint();
    int32_t statementInfo();
    int32_t statementErrMsg();
    int32_t statementPrompt();
    int32_t statementAsk();
    int32_t statementConfirm();
    int32_t statementInput();
    void functionLen(sclValue& result, sclArgumentList& arguments, const char* position);
    void functionLeft(sclValue& result, sclArgumentList& arguments, const char* position);
    void functionRight(sclValue& result, sclArgumentList& arguments, const char* position);
    void functionMid(sclValue& result, sclArgumentList& arguments, const char* position);
    void functionPos(sclValue& result, sclArgumentList& arguments, const char* position);
    void functionTime(sclValue& result, sclArgumentList& arguments, const char* position);

    // Reads the token after a statement, which must end it; answers its state (3 or 4).
    int32_t endStatement();

    [[noreturn]] void raise(int32_t number) const { throw sclError(tokenStart, number); }
    [[noreturn]] static void raiseAt(const char* position, int32_t number) { throw sclError(position, number); }

    sclSource& program;
    g2device* driver = nullptr;    // the driver that owns a driver program; set by its task kinds
    int32_t instructionsLeft = -1; // negative: unlimited
    sclVariableTable variables;
    const char* readPosition = nullptr;
    const char* tokenStart = nullptr;
    gstr printLine;
    int32_t printLineOpen = 1;
    // The flow-control records, newest last. Jumps leave them as they are; the task's end
    // frees what no statement popped.
    struct forLoop {
        const char* body;               // the first statement of the loop
        sclVariableReference variable;
        double limit;                   // rounded to the precision of comparisons
        double step;                    // never 0
    };
    std::vector<forLoop> forStack;
    std::vector<const char*> gosubStack;  // return positions; null for runSubroutine's entry
    std::vector<const char*> doStack;     // the WHILE of every block being run
    std::vector<const char*> repeatStack; // the first statement of every REPEAT loop
    int32_t ifDepth = 0;                  // IF blocks whose part is being run

private:
    void prepareRun();
    void journalInternalFault(const gstr& what);
};
