// The tokenizer: the program text is read in place, one token at a time, at the task's read
// position. Punctuation, operators and literals are shared token objects; names are keywords
// or the task's variables.
#include <algorithm>

#include "base/gexception.h"
#include "platform/charclass.h"
#include "script/sclKeywordTable.h"
#include "script/sclTask.h"
#include "script/sclTokens.h"
#include "script/sclArray.h"

namespace {

bool isNameCharacter(unsigned char c) { return asciiIsAlpha(c) || asciiIsDigit(c) || c == '_'; }

bool mayFollowName(unsigned char c) { return sclMayFollow(c); }

}

// Passes blanks and at most one line continuation. Given a blank, a backslash, a line feed and "
// 20", it stops at the 2.
void sclTask::skipBlanks()
{
    const char* p = readPosition;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p == '\\') {
        const char* backslash = p;
        ++p;
        while (*p == ' ' || *p == '\t')
            ++p;
        // Only blanks may stand between the backslash and the line feed; the error is placed on
        // the backslash, not on the character that broke the rule.
        if (*p != '\n')
            raiseAt(backslash, sclError::misplacedLineContinuation);
        ++p;
        // A continuation line has no line number: its digits are the statement's.
        while (*p == ' ' || *p == '\t')
            ++p;
    }
    readPosition = p;
}

sclKeyword* sclTask::readAndRemember(bool create)
{
    const char* at = readPosition;
    bool name = false;
    sclKeyword* token = readToken(create, name);
    if (sclTokenMemo::entry* e = tokenMemo.make(at)) {
        // A name is kept as unknown even when this reading created its variable, so that a later
        // reading without creation gets the answer a first one would.
        e->plain = name ? &sclTokens().unknown : token;
        // If a reading without creation meets COUNT first, created stays null until a reading with
        // creation fills in the variable.
        if (create || !name)
            e->created = token;
        e->next = readPosition;
    }
    return token;
}

// Leaves tokenStart on the token's first character. Operators, punctuation and names also pass the
// blanks behind them; a literal's token is returned with its text still unread. The flag name is
// set only for a name that is no keyword.
sclKeyword* sclTask::readToken(bool create, bool& name)
{
    sclTokenSet& tokens = sclTokens();
    tokenStart = readPosition;
    const char* p = readPosition;
    unsigned char c = static_cast<unsigned char>(*p++);
    readPosition = p;
    switch (c) {
    // The position goes back onto the closing null, so a further read answers end of text again
    // instead of running past the buffer.
    case 0: readPosition = p - 1; return &tokens.endOfText;
    case '\n':
        // The next line's number was indexed before the run: pass over it.
        while (asciiIsDigit(static_cast<unsigned char>(*p)) || *p == ' ' || *p == '\t')
            ++p;
        readPosition = p;
        return &tokens.endOfLine;
    case '"': return &tokens.stringLiteral;
    case '$': return &tokens.hexadecimal;
    case '&': return &tokens.octal;
    case '%': return &tokens.binary;
    case '(': skipBlanks(); return &tokens.openParenthesis;
    case ')': skipBlanks(); return &tokens.closeParenthesis;
    case '*': skipBlanks(); return &tokens.times;
    case '+': skipBlanks(); return &tokens.plus;
    case ',': skipBlanks(); return &tokens.comma;
    case '-': skipBlanks(); return &tokens.minus;
    case '/': skipBlanks(); return &tokens.divide;
    case ':': skipBlanks(); return &tokens.separator;
    case ';': skipBlanks(); return &tokens.semicolon;
    case '[': skipBlanks(); return &tokens.openBracket;
    case ']': skipBlanks(); return &tokens.closeBracket;
    case '^': skipBlanks(); return &tokens.power;
    case '<':
    case '=':
    case '>': {
        // The two characters may come in either order: "=<" gives the same token as "<=", and "><"
        // the same as "<>". They must touch, so "< =" reads as less, then equal.
        sclKeyword* token = nullptr;
        char n = *p;
        if (c == '<')
            token = n == '=' ? &tokens.lessOrEqual : n == '>' ? &tokens.notEqual : nullptr;
        else if (c == '=')
            token = n == '<' ? &tokens.lessOrEqual : n == '>' ? &tokens.greaterOrEqual : nullptr;
        else
            token = n == '<' ? &tokens.notEqual : n == '=' ? &tokens.greaterOrEqual : nullptr;
        if (token)
            readPosition = p + 1;
        else
            token = c == '<'   ? static_cast<sclKeyword*>(&tokens.less)
                    : c == '=' ? static_cast<sclKeyword*>(&tokens.equal)
                               : &tokens.greater;
        skipBlanks();
        return token;
    }
    default: break;
    }

    readPosition = tokenStart;
    if (asciiIsDigit(c) || c == '.')
        return &tokens.decimal;
    if (!asciiIsAlpha(c) && c != '_')
        raise(sclError::illegalCharacter);
    const char* start = tokenStart;
    const char* end = start + 1;
    while (isNameCharacter(static_cast<unsigned char>(*end)))
        ++end;
    if (*end == '$' || *end == '%' || *end == '#')
        ++end;
    if (!mayFollowName(static_cast<unsigned char>(*end)))
        raise(sclError::illegalCharacter);
    int32_t length = static_cast<int32_t>(end - start);
    readPosition = end;
    // Blanks go before the test for "[" below, so "A [1]" and "A[1]" make their variable the same
    // way.
    skipBlanks();

    uint32_t hash = sclNameTable::hashOf(start, length);
    if (sclKeyword* keyword = sclKeywordTable::instance().find(start, length, hash))
        return keyword;
    name = true;
    if (!create)
        return &tokens.unknown;
    // A name ending in # can only be a keyword; it never becomes a variable.
    if (end[-1] == '#')
        raiseAt(end - 1, sclError::illegalCharacter);
    if (sclVariable* known = variableTable.find(start, length, hash))
        return known;
    sclVariable* variable = makeScriptVariable(gstr(start, length), *readPosition == '[');
    // A variable the table did not take has no other owner, so it is deleted before the throw.
    if (!variableTable.enter(variable)) {
        delete variable;
        throw gtextException("entering variable failed in sclTask::parseKeyword()");
    }
    return variable;
}

sclBlockEnd sclTask::skipToBlockEnd(sclSkipKind skipKind, sclInterpreterKey)
{
    // A skip reads the text only: from the same place for the same kind it ends the same way,
    // unless the nesting it takes would now pass the bound.
    const char* from = readPosition;
    const int32_t entered = nesting;
    const auto kind = static_cast<uint8_t>(skipKind);
    // The kept depth is relative to the level of entry. A skip entered at 3 that reached 5 keeps
    // 2; entered again at maximumNesting - 1 it would pass the bound, so it is read again.
    if (const sclTokenMemo::entry* known = tokenMemo.find(from);
        known && known->skipEnd && known->skipKind == kind && entered + known->skipDepth <= maximumNesting) {
        readPosition = known->skipEnd;
        tokenStart = known->skipLastToken;
        // An outer skip may be measuring its own depth, so an answer from the memo must count as
        // if the text had been read.
        skipDeepest = std::max(skipDeepest, entered + known->skipDepth);
        return static_cast<sclBlockEnd>(known->skipAnswer);
    }
    // A block skipped inside a skipped block is skipped by a call from the token's matchBlock.
    sclNestingGuard nested(*this);
    // Each skip measures from its own level; the outer skip's figure is set aside here and merged
    // back at the end.
    const int32_t outerDeepest = skipDeepest;
    skipDeepest = nesting;
    sclSkipState state = sclSkipState::statementStart;
    sclBlockEnd answer = sclBlockEnd::none;
    for (;;) {
        // Asking for unknown names keeps skipped text from creating variables.
        sclKeyword* token = parseKeyword(sclNameToken::unknown);
        if (token == &sclTokens().endOfText)
            break;
        answer = token->matchBlock(*this, skipKind, state);
        if (answer != sclBlockEnd::none)
            break;
    }
    // The entry is looked up afresh, because reading tokens may have grown the memo and moved its
    // entries. Without one, the skip is simply read again next time.
    if (sclTokenMemo::entry* e = tokenMemo.find(from)) {
        e->skipEnd = readPosition;
        e->skipLastToken = tokenStart;
        e->skipDepth = skipDeepest - entered;
        e->skipKind = kind;
        e->skipAnswer = static_cast<uint8_t>(answer);
    }
    skipDeepest = std::max(outerDeepest, skipDeepest);
    return answer;
}
