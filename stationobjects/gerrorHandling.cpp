/*
 * Decides what an error reply leads to: ignoring it, reinitialising or retrying. The block's
 * opening line binds one error code of the driver, and three selectors then say which of its
 * values lead to which action. isComplete makes sure that exactly one selector is the default, so
 * evaluate has an answer for every value. evaluate keeps no state: the caller counts the retries
 * and passes the number in.
 */
#include "stationobjects/gerrorHandling.h"

#include "base/plog.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "drivers/g2serialTransaction.h"
#include "stationobjects/gdriver.h"

namespace {
constexpr int stringRetriesExhausted = 59330;

gstr valueText(const g2transactionValue& value)
{
    gstr text;
    text.setLength(0);
    if (value.form == fieldForm::number)
        text.appendUnsigned(value.integer);
    else
        text.appendEscaped(value.text, false);
    return text;
}
}

int gerrorHandling::declareErrorCode(const gstr& value)
{
    gstr name;
    const char* next = nullptr;
    if (name.interpretItem(value.c_str(), next) != 2 || name.isEmpty())
        return 0;
    int32_t word = -1;
    int read = parseKeywordItem(next, next, word);
    fieldForm form = fieldFormOfKeyword(word);
    if (read == 0 || form == fieldForm::none)
        return 0;
    // Checked before anything is entered, so a kind that contradicts an earlier use leaves the
    // driver's table as it was.
    g2errorCode* code = owner.errorCodes.findElement(name);
    if (code && code->form != fieldForm::none && code->form != form)
        return 0;
    // A comma after the kind gives 2, which is handed back with nothing bound. Only a result of 1
    // means that errorCode is set.
    if (read != 1)
        return read;
    // A reference until the driver's ERROR_CODE line defines the code.
    code = owner.errorCodes.crossReferenceElement(name, undefinedReferenceCount);
    code->form = form;
    errorCode = code;
    return 1;
}

int gerrorHandling::setSelector(gerrorValueSelector& selector, const gstr& value)
{
    if (selector.kind != gerrorValueSelector::notGiven)
        return setter::givenTwice;
    const char* next = nullptr;
    // The bound code's kind tells the parser what sort of values to expect; without a code the
    // kind is none.
    fieldForm codeForm = errorCode ? errorCode->form : fieldForm::none;
    if (selector.parse(value.c_str(), next, codeForm) != 1) {
        // Cleared so that values read before the failure do not stay behind in the selector.
        selector.clear();
        return setter::badValue;
    }
    return setter::accepted;
}

int gerrorHandling::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwDELAY: return parseDelayOnce(value, delay);
    case kwRETRIES:
        // One retry would be no retry at all: the first attempt is not counted.
        return parseIntegerOnce(value, retries, 0, 2);
    case kwIGNORE_ERRORS: return setSelector(ignoreErrors, value);
    case kwREINIT_ERRORS: return setSelector(reinitErrors, value);
    case kwRETRY_ERRORS: return setSelector(retryErrors, value);
    default: return gparseObject::setAttribute(token, value);
    }
}

void gerrorHandling::setDefaults()
{
    // A delay is filled in only where retries can happen. With no retries it has to stay forever,
    // because isComplete takes any other value as a DELAY that does not belong there.
    bool mayRetry = retryErrors.kind == gerrorValueSelector::byDefault || retryErrors.kind == gerrorValueSelector::listed;
    if (mayRetry && delay.isForever())
        delay = gtimeout(0);
    gparseObject::setDefaults();
}

int gerrorHandling::isComplete()
{
    const gerrorValueSelector* all[] = {&ignoreErrors, &reinitErrors, &retryErrors};
    int defaults = 0;
    for (const gerrorValueSelector* s : all) {
        if (s->kind == gerrorValueSelector::notGiven)
            return 0;
        if (s->kind == gerrorValueSelector::byDefault)
            ++defaults;
    }
    // Without a default some values would have no action, and with two the choice would be
    // ambiguous.
    if (defaults != 1)
        return 0;
    if (retryErrors.kind == gerrorValueSelector::none) {
        // A block that never retries must give neither DELAY nor RETRIES; one that can retry must
        // give RETRIES, which has no default here.
        if (!delay.isForever() || retries != 0)
            return 0;
    } else if (retries == 0) {
        return 0;
    }
    return gparseObject::isComplete();
}

int gerrorHandling::evaluate(int32_t retriesDone, const g2serialTransaction& reply, const gstr& deviceName) const
{
    if (!errorCode)
        return ignore;
    const g2transactionValue* received = reply.findErrorCode(errorCode->name);
    if (!received)
        return ignore;
    // This start value also serves the case where ignoring is the default, which is why the chain
    // below has no branch for it.
    int action = ignore;
    // Matching values are tried before any default, in the order retry, reinitialise, ignore. If 5
    // is listed for retrying and ignoring is the default, a received 5 is retried and a 6 is
    // ignored.
    if (retryErrors.matches(*received))
        action = retry;
    else if (reinitErrors.matches(*received))
        action = reinitialise;
    else if (ignoreErrors.matches(*received))
        action = ignore;
    else if (retryErrors.kind == gerrorValueSelector::byDefault)
        action = retry;
    else if (reinitErrors.kind == gerrorValueSelector::byDefault)
        action = reinitialise;
    // With RETRIES 3, calls with retriesDone 0, 1 and 2 answer retry. At 3 the error is journaled
    // and ignored, and above 3 it is ignored without another line.
    if (action != retry || retriesDone < retries)
        return action;
    // The error stays ignored as the requests expect; the journal hears of it once per series
    // (the requests count again from 0 once an error was ignored).
    if (retriesDone == retries) {
        gstr pattern, text, count;
        pattern.loadString(stringRetriesExhausted);
        count.setLength(0);
        count.appendInteger(retriesDone);
        text.appendFormat(pattern, deviceName, errorCode->name, valueText(*received), count);
        plog::write(text, plogKind::ordinary, plogWindow::shown, plogReach::forwarded);
    }
    return ignore;
}
