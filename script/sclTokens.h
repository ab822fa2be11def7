#pragma once
// The shared token objects that the tokenizer hands out for punctuation, operators and
// literals. Built on first use (thread-safely), read-only afterwards, shared by every task.
#include "script/sclLiteral.h"
#include "script/sclOperator.h"
#include "script/sclTermination.h"

struct sclTokenSet {
    sclEndOfLine endOfText{1};
    sclEndOfLine endOfLine{0};
    sclCommandSeparator separator;
    sclTermination comma{46, 46};
    sclTermination semicolon{47, 47};
    sclTermination closeParenthesis{96, 73};
    sclTermination closeBracket{73, 73};
    sclSubscriptStart openBracket;
    sclPrefixOperator openParenthesis{sclBinaryOperator::parenthesis, 1};
    sclSignOperator plus{sclBinaryOperator::plus, 6};
    sclSignOperator minus{sclBinaryOperator::minus, 6};
    sclBinaryOperator times{sclBinaryOperator::times, 7};
    sclBinaryOperator divide{sclBinaryOperator::divide, 7};
    sclBinaryOperator power{sclBinaryOperator::power, 8};
    sclBinaryOperator equal{sclBinaryOperator::equal, 4};
    sclBinaryOperator notEqual{sclBinaryOperator::notEqual, 4};
    sclBinaryOperator greater{sclBinaryOperator::greater, 4};
    sclBinaryOperator less{sclBinaryOperator::less, 4};
    sclBinaryOperator greaterOrEqual{sclBinaryOperator::greaterOrEqual, 4};
    sclBinaryOperator lessOrEqual{sclBinaryOperator::lessOrEqual, 4};
    sclStringLiteral stringLiteral;
    sclNumberLiteral hexadecimal{16};
    sclNumberLiteral octal{8};
    sclNumberLiteral binary{2};
    sclNumberLiteral decimal{10};
    sclUnknownKeyword unknown;
};

inline sclTokenSet& sclTokens()
{
    static sclTokenSet tokens;
    return tokens;
}

// Whether a character may follow a name or a number: the numbers' terminators (blanks, line
// feeds, letters, digits and the language's punctuation) and the end of the text; not a
// carriage return.
bool sclMayFollow(unsigned char c);
