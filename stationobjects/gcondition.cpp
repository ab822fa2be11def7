/*
 * Reads a condition on a named reply value and tests it during a run. parse checks the whole text
 * first, then ties the condition to an entry of the list's named values and fixes that entry's
 * form as number or text. evaluate looks the value up in the run by the entry's name and applies
 * the operator, so parse must have succeeded before a condition can hold.
 */
#include "stationobjects/gcondition.h"

#include "base/gstr.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "stationobjects/gmessageElementList.h"
#include "drivers/g2serialTransaction.h"

namespace {
int32_t operatorOf(int32_t token)
{
    switch (token) {
    case kwEQ: return gcondition::equal;
    case kwNE: return gcondition::notEqual;
    case kwLT: return gcondition::less;
    case kwGT: return gcondition::greater;
    case kwLE: return gcondition::lessOrEqual;
    case kwGE: return gcondition::greaterOrEqual;
    case kwIS: return gcondition::is;
    case kwIS_NOT: return gcondition::isNot;
    case kwCONTAINS: return gcondition::contains;
    case kwDOES_NOT_CONTAIN: return gcondition::doesNotContain;
    default: return -1;
    }
}
}

int gcondition::parse(const char* text, const char*& next, gmessageElementList& list)
{
    gstr valueName;
    const char* p = nullptr;
    // An empty name could never be defined by an element: refused here rather than left
    // counted as undefined until the end of the file.
    if (valueName.interpretItem(text, p) != 2 || valueName.length == 0)
        return 0;
    int32_t token = -1;
    // The result 2 means that more items follow; an operator with no operand after it is refused.
    if (parseKeywordItem(p, p, token) != 2)
        return 0;
    int32_t code = operatorOf(token);
    if (code < 0)
        return 0;
    // The operator alone decides the form, relying on the code order: 0 to 5 make the value a
    // number, 6 to 9 a text.
    fieldForm form = code >= is ? fieldForm::text : fieldForm::number;
    g2namedValue* existing = list.namedValues.findElement(valueName);
    // An entry whose form is still none takes either kind; one already used as a number cannot be
    // searched as text, nor the reverse.
    if (existing && existing->form != fieldForm::none && existing->form != form)
        return 0;

    // The operand is read before anything is stored, so a refused condition leaves no trace.
    gbytePatternList compiled;
    uint32_t number = 0;
    const char* after = nullptr;
    int result = code >= is ? compiled.parseItem(p, after, false) : parseUnsignedItem(p, after, number);
    if (result == 0)
        return 0;

    g2namedValue* entry = list.namedValues.crossReferenceElement(valueName, undefinedReferenceCount);
    if (entry->form == fieldForm::none)
        entry->form = form;
    valueEntry = entry;
    op = code;
    constant = number;
    pattern.swapPattern(compiled);
    next = after;
    return result;
}

int gcondition::evaluate(const g2serialTransaction& run)
{
    if (!valueEntry)
        return 0;
    const g2transactionValue* value = run.findValue(valueEntry->name);
    // A missing value fails the negative operators too: "<>" and DOES_NOT_CONTAIN give 0 here, not
    // 1.
    if (!value)
        return 0;
    if (op < is) {
        if (value->form != fieldForm::number)
            return 0;
        uint32_t v = value->integer;
        switch (op) {
        case equal: return v == constant;
        case notEqual: return v != constant;
        case less: return v < constant;
        case greater: return v > constant;
        case lessOrEqual: return v <= constant;
        default: return v >= constant;
        }
    }
    if (value->form != fieldForm::text)
        return 0;
    gbytePatternList* parts[1] = {&pattern};
    gbyteSpan span{value->text.c_str(), static_cast<uint32_t>(value->text.length)};
    gpatternMatch match;
    // IS and CONTAINS differ only in the last two arguments of find: 1, 1 ties the match to both
    // ends of the text, 0, 0 lets it lie anywhere.
    if (op == is || op == isNot) {
        int found = match.find(parts, 1, span, 1, 1);
        return op == is ? found : !found;
    }
    int found = match.find(parts, 1, span, 0, 0);
    return op == contains ? found : !found;
}
