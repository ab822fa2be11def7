// What a program changes in the station's registers. Values, limits, delays, masks, the hidden
// mark and the indicators' range are changed by a request on the request-queue thread, which
// the statement waits for; names and log texts are changed directly, under the register's own
// lock. Every argument is checked before anything is queued or changed, and the register is
// looked up as soon as its name is read, so that an unknown one is reported first.
#include "scriptlib/sclRegisterStatements.h"

#include <cfloat>
#include <cmath>
#include <vector>

#include "registers/gregister.h"
#include "registers/gregisterAnalogSupplement.h"
#include "registers/gregisterBistateSupplement.h"
#include "registers/gregisterDigitalSupplement.h"
#include "registers/gregisterRequests.h"
#include "registers/gregisterStringSupplement.h"
#include "script/sclKeyword.h"
#include "script/sclTask.h"
#include "script/sclTokens.h"
#include "scriptlib/sclDriverArguments.h"
#include "scriptlib/sclRegisterArguments.h"

namespace {

using place = sclTask::argumentPlace;

sclValueArgument readNumber(sclTask& task, place where) { return readValueArgument(task, sclValue::numberKind, where); }

// The lock ends with the return, so the count is a snapshot: it serves to check and size arguments
// before the request is queued, not as a promise about the moment the request runs.
size_t elementCount(gregisterAnalogSupplement& analog)
{
    gmutexLock lock(analog.mutex);
    return analog.calibrated.size();
}

// Last step of the statements that work through a request. The request is handed over by pointer
// and not touched or deleted here afterwards. If the wait is broken off, the answer is stopped;
// otherwise the token after the last argument decides the next interpreter state, so callers must
// pass the end of the argument they read last.
int32_t queued(sclTask& task, grequest* request, sclKeyword* end)
{
    if (!task.queueAndWait(request))
        return sclTask::stopped;
    return end->isStatementEnd();
}

int32_t setLimit(sclTask& task, grequestAnalogLimit::which_t which, bool clear)
{
    // When clearing, the name is the last argument and a number after it is not accepted; when
    // setting, more must follow.
    sclNameArgument name = readNameArgument(task, clear ? place::last : place::beforeMore);
    gregisterAnalogSupplement& analog = analogRegisterArgument(name.text, name.start);
    // Clearing sends the widest finite bound, DBL_MAX for the high limit and -DBL_MAX for the low
    // one, through the same request that sets a limit.
    double value = which == grequestAnalogLimit::highLimit ? DBL_MAX : -DBL_MAX;
    sclKeyword* end = name.end;
    if (!clear) {
        sclValueArgument limit = readNumber(task, place::last);
        value = limit.value.number;
        end = limit.end;
    }
    return queued(task, new grequestAnalogLimit(analog, which, value), end);
}

// SETANAVAL and SETANAVALGL: [index,] value [, mark].
int32_t setAnalogValue(sclTask& task, bool withMark)
{
    sclNameArgument name = readNameArgument(task, place::beforeMore);
    gregisterAnalogSupplement& analog = analogRegisterArgument(name.text, name.start);
    int32_t index = grequestAnalogValue::noIndex;
    // The role of this number is known only once the next token is seen: it is an index if a
    // further value follows, else the value itself. With a mark at least one more number must
    // come, hence beforeMore; without one the statement may end here, hence either.
    sclValueArgument first = readNumber(task, withMark ? place::beforeMore : place::either);
    sclValueArgument value = first;
    if (withMark) {
        sclValueArgument second = readNumber(task, place::either);
        // With the numbers 2, 7.5, -1 a comma follows the second, so 2 becomes index 1, 7.5 the
        // value and -1 the mark. With 7.5, -1 there is none: first stays the value, second is the
        // mark and index stays noIndex.
        if (followedByComma(second)) {
            // The index is checked before the mark is read, so a wrong index is reported ahead of
            // an error in the mark.
            index = elementIndexArgument(first, elementCount(analog));
            value = second;
            sclValueArgument mark = readNumber(task, place::last);
            return queued(task, new grequestAnalogValue(analog, index, value.value.number, markOfNumber(mark.value.number)),
                          mark.end);
        }
        return queued(task, new grequestAnalogValue(analog, index, value.value.number, markOfNumber(second.value.number)),
                      second.end);
    }
    // The numbers 2, 7.5 set index 1 to 7.5; a lone 7.5 is sent with noIndex. The mark is 0 either
    // way.
    if (followedByComma(first)) {
        index = elementIndexArgument(first, elementCount(analog));
        value = readNumber(task, place::last);
    }
    return queued(task, new grequestAnalogValue(analog, index, value.value.number, 0), value.end);
}

int32_t setAnalogValues(sclTask& task, bool withMarks)
{
    sclNameArgument name = readNameArgument(task, place::beforeMore);
    gregisterAnalogSupplement& analog = analogRegisterArgument(name.text, name.start);
    // The count is taken once and sizes the values, the marks and the loop alike. Asking again for
    // the second array could give another length if the register changed in between, and the loop
    // would then run past signs.elements.
    const size_t count = elementCount(analog);
    sclArrayArgument values = readArrayArgument(task, count, withMarks ? place::beforeMore : place::last);
    // Starts as zeros, so the form without marks sends a mark of 0 for each value.
    std::vector<int8_t> marks(count, 0);
    sclKeyword* end = values.end;
    if (withMarks) {
        sclArrayArgument signs = readArrayArgument(task, count, place::last);
        // A marks array of 4, 0, -0.5 becomes 1, 0, -1: the sign counts, not the size.
        for (size_t i = 0; i < count; ++i)
            marks[i] = markOfNumber(signs.elements[i]);
        end = signs.end;
    }
    return queued(task, new grequestAnalogValues(analog, std::move(values.elements), std::move(marks)), end);
}

// Serves four statements: interrupt chooses which of the two masks the request changes, and masked
// is 1 to set it or 0 to lift it.
int32_t setMask(sclTask& task, bool interrupt, int32_t masked)
{
    sclNameArgument name = readNameArgument(task, place::last);
    gregister& reg = findRegisterArgument(name.text, name.start);
    if (interrupt)
        return queued(task, new grequestInterruptMask(reg, maskStateOf(masked)), name.end);
    return queued(task, new grequestRegisterMask(reg, maskStateOf(masked), registerNews::told), name.end);
}

int32_t setHidden(sclTask& task, int32_t hidden)
{
    sclNameArgument name = readNameArgument(task, place::last);
    gregister& reg = findRegisterArgument(name.text, name.start);
    return queued(task, new grequestRegisterHidden(reg, hidden), name.end);
}

// Chooses the text for both setText and revertText. Their switches have no default, so a new
// enumerator needs a case in each; without it the statement would end normally and change nothing.
enum class registerText { name, onLog, offLog };

int32_t setText(sclTask& task, registerText which)
{
    sclNameArgument name = readNameArgument(task, place::beforeMore);
    gregister& reg = findRegisterArgument(name.text, name.start);
    // The new text is read in full before the switch, so an error in this argument leaves the
    // register as it was.
    sclNameArgument text = readNameArgument(task, place::last);
    switch (which) {
    case registerText::name: reg.rename(std::move(text.text)); break;
    case registerText::onLog: reg.setOnLogText(std::move(text.text)); break;
    case registerText::offLog: reg.setOffLogText(std::move(text.text)); break;
    }
    // Nothing was queued, so there is no wait that could be broken off, and the next state comes
    // straight from the closing token.
    return text.end->isStatementEnd();
}

int32_t revertText(sclTask& task, registerText which)
{
    sclNameArgument name = readNameArgument(task, place::last);
    gregister& reg = findRegisterArgument(name.text, name.start);
    // Takes back what setText gave; the name is the sole argument, so no text is read.
    switch (which) {
    case registerText::name: reg.clearRename(); break;
    case registerText::onLog: reg.clearOnLogText(); break;
    case registerText::offLog: reg.clearOffLogText(); break;
    }
    return name.end->isStatementEnd();
}

// The delay is kept as a signed count of milliseconds: from 2^31 on it would turn negative
// (the reaction delays dialog stops below it too).
constexpr double delayBound = 2147483648.0;

} // namespace

// These wrappers give the shared helpers the signature a keyword is bound to. The closing flag
// differs by helper: for setLimit it means clear, for setAnalogValue and setAnalogValues it means
// that marks are given, and for setMask and setHidden it is the new state.
int32_t statementClearAnalogMaximum(sclTask& task) { return setLimit(task, grequestAnalogLimit::highLimit, true); }
int32_t statementClearAnalogMinimum(sclTask& task) { return setLimit(task, grequestAnalogLimit::lowLimit, true); }
int32_t statementSetAnalogMaximum(sclTask& task) { return setLimit(task, grequestAnalogLimit::highLimit, false); }
int32_t statementSetAnalogMinimum(sclTask& task) { return setLimit(task, grequestAnalogLimit::lowLimit, false); }
int32_t statementSetAnalogValue(sclTask& task) { return setAnalogValue(task, false); }
int32_t statementSetAnalogValueMark(sclTask& task) { return setAnalogValue(task, true); }
int32_t statementSetAnalogValues(sclTask& task) { return setAnalogValues(task, false); }
int32_t statementSetAnalogValuesMarks(sclTask& task) { return setAnalogValues(task, true); }
int32_t statementMask(sclTask& task) { return setMask(task, false, 1); }
int32_t statementUnmask(sclTask& task) { return setMask(task, false, 0); }
int32_t statementInterruptMask(sclTask& task) { return setMask(task, true, 1); }
int32_t statementInterruptUnmask(sclTask& task) { return setMask(task, true, 0); }
int32_t statementHide(sclTask& task) { return setHidden(task, 1); }
int32_t statementUnhide(sclTask& task) { return setHidden(task, 0); }
int32_t statementSetRegisterName(sclTask& task) { return setText(task, registerText::name); }
int32_t statementSetOnLogString(sclTask& task) { return setText(task, registerText::onLog); }
int32_t statementSetOffLogString(sclTask& task) { return setText(task, registerText::offLog); }
int32_t statementRevertRegisterName(sclTask& task) { return revertText(task, registerText::name); }
int32_t statementRevertOnLogString(sclTask& task) { return revertText(task, registerText::onLog); }
int32_t statementRevertOffLogString(sclTask& task) { return revertText(task, registerText::offLog); }

int32_t statementSetBistateDelay(sclTask& task)
{
    sclNameArgument name = readNameArgument(task, sclTask::argumentPlace::beforeMore);
    gregisterBistateSupplement& bistate = bistateRegisterArgument(name.text, name.start);
    sclValueArgument seconds = readNumber(task, sclTask::argumentPlace::last);
    // Written as a negated comparison so that a NaN, which fails every comparison, is refused
    // along with negative numbers. The bound below is tested in the same way.
    if (!(seconds.value.number >= 0))
        sclTask::raiseAt(seconds.start, sclError::illegalValue);
    const double milliseconds = millisecondsOf(seconds.value.number);
    // Must come before the cast, since converting a double outside the range of int32_t is
    // undefined. A count of 2147483647 milliseconds passes and 2147483648 raises.
    if (!(milliseconds < delayBound))
        sclTask::raiseAt(seconds.start, sclError::illegalValue);
    return queued(task, new grequestBistateDelay(bistate, static_cast<int32_t>(milliseconds)), seconds.end);
}

int32_t statementSetBistateValue(sclTask& task)
{
    sclNameArgument name = readNameArgument(task, sclTask::argumentPlace::beforeMore);
    gregisterBistateSupplement& bistate = bistateRegisterArgument(name.text, name.start);
    // Takes a boolean expression and no number, unlike the digital statement below; the truth is
    // passed on as 1 or 0.
    sclValueArgument state = readValueArgument(task, sclValue::booleanKind, sclTask::argumentPlace::last);
    return queued(task, new grequestBistateState(bistate, state.value.truth ? 1 : 0), state.end);
}

int32_t statementSetDigitalValue(sclTask& task)
{
    sclNameArgument name = readNameArgument(task, sclTask::argumentPlace::beforeMore);
    gregisterDigitalSupplement& digital = digitalRegisterArgument(name.text, name.start);
    // Three kinds are accepted, and the kind found decides how the value is obtained: a text is
    // looked up among the register's value names, while a number or boolean goes through
    // getUnsigned.
    sclValueArgument given = readValueArgument(task, sclValue::stringKind | sclValue::numberKind | sclValue::booleanKind,
                                               sclTask::argumentPlace::last);
    uint32_t value = 0;
    if (given.value.kindOf() == sclValue::stringKind) {
        // A text is treated purely as a value name, so one made of digits is looked up like the
        // rest and not converted to a number. An unknown name raises the same error, at the same
        // place, as a number getUnsigned refuses.
        if (!digital.findValueByName(given.value.text, value))
            sclTask::raiseAt(given.start, sclError::illegalValue);
    } else if (!given.value.getUnsigned(value)) {
        sclTask::raiseAt(given.start, sclError::illegalValue);
    }
    return queued(task, new grequestDigitalValue(digital, value), given.end);
}

int32_t statementSetStringValue(sclTask& task)
{
    sclNameArgument name = readNameArgument(task, sclTask::argumentPlace::beforeMore);
    gregisterStringSupplement& text = stringRegisterArgument(name.text, name.start);
    // readNameArgument serves for the new text as well; the text is moved into the request, so
    // value.text must not be used after this statement queues it, while value.end still can be.
    sclNameArgument value = readNameArgument(task, sclTask::argumentPlace::last);
    return queued(task, new grequestStringValue(text, std::move(value.text)), value.end);
}

int32_t statementSetIndicatorRange(sclTask& task)
{
    sclNameArgument name = readNameArgument(task, sclTask::argumentPlace::beforeMore);
    gregisterAnalogSupplement& analog = analogRegisterArgument(name.text, name.start);
    // Both bounds are required: the low one must be followed by more and the high one must close
    // the statement. They go into one request, so the range is not changed in two separate steps.
    sclValueArgument low = readNumber(task, sclTask::argumentPlace::beforeMore);
    sclValueArgument high = readNumber(task, sclTask::argumentPlace::last);
    return queued(task, new grequestIndicatorRange(analog, low.value.number, high.value.number), high.end);
}

int32_t statementRevertIndicatorRange(sclTask& task)
{
    sclNameArgument name = readNameArgument(task, sclTask::argumentPlace::last);
    // The analog supplement is still looked up although no number is read, so a register of
    // another kind raises its error before a request is made.
    gregisterAnalogSupplement& analog = analogRegisterArgument(name.text, name.start);
    return queued(task, new grequestRevertIndicatorRange(analog), name.end);
}
