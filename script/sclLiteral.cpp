/*
 * Reads text and number literals out of the program text at the run's read position and answers
 * the keyword after them; it also raises the errors of tokens that cannot stand where they were
 * met. parseValue evaluates a literal when its statement runs, while matchBlock only moves past it
 * when a block is skipped. The run's token memo keeps, under the literal's first character, where
 * it ends and a number's value, so that a loop need not scan the same characters again. Each
 * reader leaves the read position after the literal and its blanks.
 */
#include "script/sclLiteral.h"

#include "base/gexception.h"
#include "script/sclTask.h"
#include "script/sclTokens.h"

sclKeyword* sclStringLiteral::parseValue(sclTask& task, sclValue& value, bool signAllowed)
{
    sclRunState& run = sclRunStateOf(task, interpreterKey());
    (void)signAllowed;
    const char* quote = run.tokenStart;
    // Null when the memo has no entry for this place: the literal is then scanned on each
    // evaluation and nothing is kept.
    sclTokenMemo::entry* known = run.tokenMemo.find(quote);
    const char* p = known ? known->literalEnd : nullptr; // the closing quote, once found
    if (!p) {
        p = run.readPosition;
        // A text cannot run over a line end. The error points at the opening quote, because the
        // place where the scan stopped says little about which text was left open.
        while (*p != '"') {
            if (*p == '\n' || *p == 0)
                sclTask::raiseAt(quote, sclError::unmatchedStringDelimiter);
            ++p;
        }
        if (known)
            known->literalEnd = p;
    }
    // The read position stands just after the opening quote, so "ab" gives length 2 and "" gives
    // length 0. The memo holds the closing quote itself, which is why one more character is passed
    // below.
    value.setString(run.readPosition, static_cast<int32_t>(p - run.readPosition));
    run.readPosition = p + 1;
    task.skipBlanks();
    return task.parseKeyword(sclNameToken::unknown);
}

// An unclosed text is no error in a skipped branch. The scan then stops at the line end or the
// final zero without passing it, so that the skip still meets it.
sclBlockEnd sclStringLiteral::matchBlock(sclTask& task, sclSkipKind skipKind, sclSkipState& state)
{
    (void)skipKind;
    const char* p = sclRunStateOf(task, interpreterKey()).readPosition;
    while (*p != '"' && *p != '\n' && *p != 0)
        ++p;
    sclRunStateOf(task, interpreterKey()).readPosition = *p == '"' ? p + 1 : p;
    task.skipBlanks();
    state = sclSkipState::insideStatement;
    return sclBlockEnd::none;
}

sclNumberLiteral::sclNumberLiteral(int32_t base) : format(base, '.', gnumFormat::scriptTerminators) {}

namespace {

// Must be asked only about a failed parse: the default would turn a valid status into
// digitExpected too.
int32_t errorOfStatus(int status)
{
    switch (status) {
    case gnumFormat::badTerminator: return sclError::illegalCharacter;
    case gnumFormat::secondSeparator:
    case gnumFormat::separatorInExponent:
    case gnumFormat::separatorInBase: return sclError::misplacedDecimalPoint;
    case gnumFormat::secondExponent:
    case gnumFormat::exponentInBase: return sclError::misplacedExponent;
    case gnumFormat::digitNotInBase: return sclError::illegalBinaryDigit;
    case gnumFormat::overflow: return sclError::overflow;
    default: return sclError::digitExpected;
    }
}

}

namespace {

// Keeps a number literal's value and the read position after it (its blanks passed), once
// both were read without error.
void remember(sclTask& task, const char* start, double x, sclInterpreterKey key)
{
    // Has to run after skipBlanks, since the recall in parseValue goes straight to the next
    // keyword from the position kept here.
    if (sclTokenMemo::entry* known = sclRunStateOf(task, key).tokenMemo.find(start)) {
        known->number = x;
        known->literalEnd = sclRunStateOf(task, key).readPosition;
    }
}

}

sclKeyword* sclNumberLiteral::parseValue(sclTask& task, sclValue& value, bool signAllowed)
{
    sclRunState& run = sclRunStateOf(task, interpreterKey());
    (void)signAllowed;
    const char* start = run.tokenStart;
    // A null literalEnd marks an entry whose number was not read yet; the number cannot tell, as 0
    // is a valid value. Unlike a text's entry, which holds the closing quote, this end lies beyond
    // the blanks.
    if (sclTokenMemo::entry* known = run.tokenMemo.find(start); known && known->literalEnd) {
        value.setNumber(known->number);
        run.readPosition = known->literalEnd;
        return task.parseKeyword(sclNameToken::unknown);
    }
    const char* end = run.readPosition;
    double x = 0;
    if (format.base == 10) {
        // Most literals are small whole numbers: read them without the general parser.
        const char* p = run.readPosition;
        int64_t n = 0;
        // At most 15 digits: 999999999999999 is below 2^53, so the conversion to double is exact.
        // With a 16th digit the loop stops early, the test below finds a digit in c, and the
        // general parser reads the whole literal again.
        while (*p >= '0' && *p <= '9' && p - run.readPosition < 15)
            n = n * 10 + (*p++ - '0');
        unsigned char c = static_cast<unsigned char>(*p);
        // Takes 12 followed by a blank, but leaves 1.5, 1e3, a literal without a leading digit and
        // one with a forbidden follower to the general parser, which also finds the status for the
        // error. The read position has not moved yet, so that parser starts afresh.
        if (p > run.readPosition && !(c >= '0' && c <= '9') && c != '.' && c != 'e' && c != 'E' && sclMayFollow(c)) {
            value.setNumber(static_cast<double>(n));
            run.readPosition = p;
            task.skipBlanks();
            remember(task, start, value.number, interpreterKey());
            return task.parseKeyword(sclNameToken::unknown);
        }
    }
    int status = format.parse(run.readPosition, end, x, false);
    // An overflow concerns the whole number and is reported at its start; the other errors point
    // to where the parser left end.
    if (status != gnumFormat::valid)
        sclTask::raiseAt(status == gnumFormat::overflow ? start : end, errorOfStatus(status));
    value.setNumber(x);
    run.readPosition = end;
    task.skipBlanks();
    remember(task, start, x, interpreterKey());
    return task.parseKeyword(sclNameToken::unknown);
}

sclBlockEnd sclNumberLiteral::matchBlock(sclTask& task, sclSkipKind skipKind, sclSkipState& state)
{
    sclRunState& run = sclRunStateOf(task, interpreterKey());
    (void)skipKind;
    const char* end = run.readPosition;
    // This form of parse gives no value, so an overflowing number in a skipped branch passes. Only
    // a bad terminator is raised here. At the final zero the position stays put, which keeps the
    // skip inside the program text.
    int status = format.parse(run.readPosition, end, false);
    if (status == gnumFormat::badTerminator)
        sclTask::raiseAt(end, sclError::illegalCharacter);
    // Whatever else went wrong is the branch's business only when it runs; pass at least one
    // character so that the skip moves on.
    run.readPosition = end > run.readPosition ? end : run.readPosition + (*run.readPosition ? 1 : 0);
    task.skipBlanks();
    state = sclSkipState::insideStatement;
    return sclBlockEnd::none;
}

int32_t sclSubscriptStart::execute(sclTask& task, int32_t state)
{
    (void)state;
    task.raise(sclError::missingArrayName);
}

sclKeyword* sclSubscriptStart::parseValue(sclTask& task, sclValue& value, bool signAllowed)
{
    (void)value;
    (void)signAllowed;
    task.raise(sclError::missingArrayName);
}

sclKeyword* sclSubscriptStart::parseReference(sclTask& task, sclVariableReference& reference, bool arrayWanted)
{
    (void)reference;
    task.raise(arrayWanted ? sclError::misplacedArraySubscript : sclError::missingArrayName);
}

sclKeyword* sclSubscriptStart::evaluateBinaryOperator(sclTask& task, sclValue& value)
{
    (void)value;
    task.raise(sclError::missingArrayName);
}

void sclSubscriptStart::generateReferenceTermError(sclTask& task, bool assignmentWanted, bool arrayWanted)
{
    (void)assignmentWanted;
    task.raise(arrayWanted ? sclError::superfluousArraySubscript : sclError::misplacedArraySubscript);
}

void sclSubscriptStart::generateStatementTermError(sclTask& task) { task.raise(sclError::misplacedArraySubscript); }

// A reader must replace this token by reading the name again before it runs anything. Getting here
// is a mistake of the interpreter and not of the script, hence an exception instead of a script
// error with a position.
int32_t sclUnknownKeyword::execute(sclTask& task, int32_t state)
{
    (void)task;
    (void)state;
    throw gtextException("sclUnknownKeyword::execute() was called");
}

sclKeyword* sclUnknownKeyword::parseValue(sclTask& task, sclValue& value, bool signAllowed)
{
    (void)task;
    (void)value;
    (void)signAllowed;
    throw gtextException("sclUnknownKeyword::parseValue() was called");
}

sclKeyword* sclUnknownKeyword::parseReference(sclTask& task, sclVariableReference& reference, bool arrayWanted)
{
    (void)task;
    (void)reference;
    (void)arrayWanted;
    throw gtextException("sclUnknownKeyword::parseReference() was called");
}

namespace {

// One flag per byte value, so that the test after each short number is a single look-up.
struct followSet {
    bool allowed[256] = {};
    followSet()
    {
        for (const char* p = gnumFormat::scriptTerminators; *p; ++p)
            allowed[static_cast<unsigned char>(*p)] = true;
        // The loop above ends at the terminating zero and cannot add it, yet a number may be the
        // last thing in the program text.
        allowed[0] = true;
        // A number before a carriage return therefore leaves the short path of parseValue, and the
        // general parser decides about it.
        allowed[static_cast<unsigned char>('\r')] = false;
    }
};

const followSet follow;

}

bool sclMayFollow(unsigned char c) { return follow.allowed[c]; }
