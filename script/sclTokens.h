#pragma once
// The shared token objects that the tokenizer hands out for punctuation, operators and
// literals. Built on first use (thread-safely), read-only afterwards, shared by every task.
#include "script/sclLiteral.h"
#include "script/sclOperator.h"
#include "script/sclTermination.h"

struct sclTokenSet {
    sclEndOfLine endOfText{sclEndOfLine::end_t::text};
    sclEndOfLine endOfLine{sclEndOfLine::end_t::line};
    sclCommandSeparator separator;
    sclTermination comma{46, 46};
    sclTermination semicolon{47, 47};
    sclTermination closeParenthesis{96, 73};
    sclTermination closeBracket{73, 73};
    sclSubscriptStart openBracket;
    sclPrefixOperator openParenthesis{sclBinaryOperator::parenthesis, parenthesisPriority};
    sclSignOperator plus{sclBinaryOperator::plus, sumPriority};
    sclSignOperator minus{sclBinaryOperator::minus, sumPriority};
    sclBinaryOperator times{sclBinaryOperator::times, productPriority};
    sclBinaryOperator divide{sclBinaryOperator::divide, productPriority};
    sclBinaryOperator power{sclBinaryOperator::power, powerPriority};
    sclBinaryOperator equal{sclBinaryOperator::equal, comparisonPriority};
    sclBinaryOperator notEqual{sclBinaryOperator::notEqual, comparisonPriority};
    sclBinaryOperator greater{sclBinaryOperator::greater, comparisonPriority};
    sclBinaryOperator less{sclBinaryOperator::less, comparisonPriority};
    sclBinaryOperator greaterOrEqual{sclBinaryOperator::greaterOrEqual, comparisonPriority};
    sclBinaryOperator lessOrEqual{sclBinaryOperator::lessOrEqual, comparisonPriority};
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
