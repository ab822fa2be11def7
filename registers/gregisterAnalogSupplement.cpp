/*
 * Keeps the values of an analog register: one or more elements, each with a raw number, a
 * calibrated number and a status that is negative below the range, positive above it and 0 within
 * it. Keywords are parsed first, then setDefaults settles them against the stored settings and
 * sizes the arrays. A new value is calibrated and compared with the old ones under the
 * supplement's mutex, and updateState then tells the journal, alarms, links, indicators and value
 * program with the mutex released. Units and decimals lie under the register's dataMutex instead.
 * Link readers fill the calibrated values directly, without passing through updateState.
 */
#include "registers/gregisterAnalogSupplement.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "base/gnumFormat.h"
#include "base/grequest.h"
#include "definition/gkeywordTokens.h"
#include "definition/gstationFeatures.h"
#include "registers/gregister.h"
#include "registers/gregisterRequests.h"
#include "registers/gregisterIndicator.h"
#include "registers/ganalogDriverSource.h"
#include "registers/gdefaultValueField.h"
#include "registers/gregisterLevelSource.h"
#include "registers/gregisterParameterSource.h"
#include "registers/gremoteRegisterSource.h"
#include "registers/gregisterProcessorSource.h"
#include "registers/gregisterSummarySource.h"
#include "script/sclProcessorTask.h"
#include "registers/registerData.h"

namespace {
// Same count and the same bytes: a NaN equals itself, -0 differs from 0.
template <typename valueType>
bool sameBytes(const std::vector<valueType>& a, const std::vector<valueType>& b)
{
    // Two empty arrays are equal without a call to memcmp, since data() of an empty vector may be
    // null.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(valueType)) == 0);
}

// Whether v moved far enough from w: t >= 0 a step, t < 0 the ratio -t; nothing remembered yet
// (HUGE_VAL) always counts.
bool changeCounts(double v, double w, double t)
{
    if (w == HUGE_VAL)
        return true;
    // With t = 0 an unchanged number counts too, as a difference of 0 reaches the step;
    // updateState uses this to let a change of status through.
    if (t >= 0)
        return std::fabs(v - w) >= t;
    // A ratio to or from zero says nothing, so zero on either side counts as a change.
    if (v == 0 || w == 0)
        return true;
    double r = v / w;
    // Opposite signs count however small the two numbers are.
    if (r < 0)
        return true;
    // Turned over so that a fall is measured like a rise: from 100 to 50 gives 0.5, then 2, which
    // counts for t = -2 just as 100 to 200 does.
    if (r < 1)
        r = 1 / r;
    return r >= -t;
}

int parseFlag(const gstr& value, gyesNo& flag) { return parseYesNo(value, flag); }
}

// The widest finite numbers stand for "no limit", and HUGE_VAL for "nothing logged or controlled
// yet", which changeCounts lets through whatever the threshold.
gregisterAnalogSupplement::gregisterAnalogSupplement(gregister& owner)
    : gregisterSupplement(owner), lowLimit(-DBL_MAX), highLimit(DBL_MAX), minimum(-DBL_MAX), maximum(DBL_MAX),
      lastControlled(HUGE_VAL), lastLogged(HUGE_VAL)
{}

gregisterAnalogSupplement::~gregisterAnalogSupplement() = default;

// ---- keyword block ----

int gregisterAnalogSupplement::setLimitOnce(const gstr& value, double& field, double notGiven)
{
    // The field itself records whether the keyword was seen: anything but its starting value means
    // it was.
    if (field != notGiven)
        return setter::givenTwice;
    double d = 0;
    // A number equal to the starting value is refused, because the field would still look as if it
    // had not been given.
    if (parseDouble(value.c_str(), d) != 1 || !std::isfinite(d) || d == notGiven)
        return setter::badValue;
    field = d;
    return setter::accepted;
}

int gregisterAnalogSupplement::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwMAXIMUM: return setLimitOnce(value, maximum, DBL_MAX);
    case kwMINIMUM: return setLimitOnce(value, minimum, -DBL_MAX);
    case kwMIN_CHANGE:
    case kwMIN_CHANGE_DB: return parseMinChangeOnce(token, value, minChange);
    case kwELEMENTS: {
        // Zero means that ELEMENTS was not given, which is why a count below 1 is refused further
        // down.
        if (elementCount != 0)
            return setter::givenTwice;
        int32_t n = 0;
        if (parseInteger(value.c_str(), n) != 1 || n < 1 || n > maxElements)
            return setter::badValue;
        elementCount = n;
        return setter::accepted;
    }
    case kwCALIBRATE: return parseFlag(value, calibrationAllowed);
    case kwSET_LIMITS: return parseFlag(value, limitsAllowed);
    case kwSET_UNITS: return parseFlag(value, unitsAllowed);
    case kwSET_DECIMALS: return parseFlag(value, decimalsAllowed);
    case kwCALIBRATION:
        // What marks the block as given is its points, so a block that brought none does not make
        // a second one a duplicate.
        if (fileCalibration.pointCount() > 0)
            return setter::givenTwice;
        if (!value.isEmpty())
            return setter::badValue;
        // The keyword takes no value of its own; the calibration is handed to the register as its
        // open child block.
        owner.openChild = &fileCalibration;
        return setter::accepted;
    case kwVALUE_LOG_INFO:
        if (valueLog.values != gvalueLogDefinition::notGiven)
            return setter::givenTwice;
        if (!value.isEmpty())
            return setter::badValue;
        owner.openChild = &valueLog;
        return setter::accepted;
    case kwSOURCE: return setSource(value);
    default: return setter::unknown;
    }
}

int gregisterAnalogSupplement::setSource(const gstr& value)
{
    // The other kinds come with their own work.
    return setValueFieldOnce(value, source, owner, [this](int32_t word) {
        using made = std::unique_ptr<gvalueField<gregisterAnalogSupplement>>;
        // A word outside this list yields an empty pointer, which is how setValueFieldOnce learns
        // that no source was made.
        switch (word) {
        case kwANALOG: return made(std::make_unique<ganalogDriverSource>(*this));
        case kwG2_PARAMETER: return made(std::make_unique<gdefaultValueField<gregisterAnalogSupplement>>(*this));
        case kwLEVEL: return made(std::make_unique<gregisterLevelSource>(*this));
        case kwNETWORK2: return made(std::make_unique<gremoteRegisterSource<gregisterAnalogSupplement>>(*this));
        case kwPARAMETER: return made(std::make_unique<gregisterParameterSource<gregisterAnalogSupplement>>(*this));
        case kwPROCESSOR: return made(std::make_unique<gregisterProcessorSource<gregisterAnalogSupplement>>(*this));
        case kwSUMMARY: return made(std::make_unique<gregisterSummarySource<gregisterAnalogSupplement>>(*this));
        default: return made();
        }
    });
}

// Drops the values held so far. The three arrays keep one length, on which the loops over
// calibrated rely when they index statuses; callers that share the object hold the mutex.
void gregisterAnalogSupplement::sizeArrays(int32_t count)
{
    const auto n = static_cast<size_t>(count);
    raw.assign(n, 0.0);
    calibrated.assign(n, 0.0);
    statuses.assign(n, 0);
}

// Runs after the keywords are parsed, since it replaces the "not given" markers that setAttribute
// uses to find duplicates. A stored setting overrides the file only where the matching SET_ or
// CALIBRATE flag allows it.
void gregisterAnalogSupplement::setDefaults(const gregisterStoredSettings&)
{
    if (source) {
        const int count = source->getElementCount();
        // A source with its own element count excludes ELEMENTS: with ELEMENTS 4 and a source of 8
        // the count becomes 0, which isComplete refuses; without ELEMENTS it becomes 8.
        if (count != 0)
            elementCount = elementCount != 0 ? 0 : count;
        else if (elementCount == 0)
            elementCount = 1;
    } else if (elementCount == 0) {
        elementCount = 1;
    }
    if (elementCount > 0)
        sizeArrays(elementCount);
    for (gyesNo* flag : {&calibrationAllowed, &limitsAllowed, &unitsAllowed, &decimalsAllowed})
        settleYesNo(*flag, gyesNo::no);

    // The settings are copied before the stored points are loaded. If loading is not allowed or
    // fails, the whole file calibration replaces whatever is in active.
    active.copySettings(fileCalibration);
    if (!isYes(calibrationAllowed) || !active.loadFromRegistry(owner.name))
        active = fileCalibration;

    // The file's limits come first, so a limit missing from the store keeps its file value, each
    // side on its own.
    highLimit = maximum;
    lowLimit = minimum;
    if (isYes(limitsAllowed)) {
        double stored = 0;
        if (getRegisterLimit(1, stored, owner.name))
            highLimit = stored;
        if (getRegisterLimit(0, stored, owner.name))
            lowLimit = stored;
    }
    if (isYes(owner.keepSettings)) {
        if (isYes(unitsAllowed)) {
            gstr stored;
            if (getRegisterUnits(stored, owner.name))
                units = std::move(stored);
        }
        if (isYes(decimalsAllowed))
            decimals = getRegisterDecimals(owner.name);
    } else {
        // Without SET_TITLE neither units nor decimals can be changed, even where their own flags
        // said YES.
        unitsAllowed = gyesNo::no;
        decimalsAllowed = gyesNo::no;
    }
    // These station-wide flags are only raised here, never lowered, so one register is enough to
    // set them.
    if (isYes(calibrationAllowed))
        gstationHasCalibratable = 1;
    if (isYes(limitsAllowed))
        gstationHasLimits = 1;
    if (valueLog.values == gvalueLogDefinition::notGiven)
        valueLog.values = gvalueLogDefinition::none;
}

int gregisterAnalogSupplement::isComplete()
{
    if (elementCount == 0)
        return 0;
    // At least one limit is needed unless the level is NONE. The limits in force are tested, so
    // one from the store satisfies this as well as one from the file.
    return lowLimit > -DBL_MAX || highLimit < DBL_MAX || owner.level == gregister::levelNone;
}

// ---- station image ----

void gregisterAnalogSupplement::writeImage(gbyteStream& stream)
{
    stream.writeByte(static_cast<uint8_t>(gregisterKind::analog));
    // An older peer gets the kind byte alone and takes the register as having a single element, as
    // readImage does for such a stream.
    if (stream.version >= elementsVersion) {
        // The count is that of the array rather than elementCount, because writeElements sends as
        // many elements as the array holds.
        size_t count = 0;
        {
            gmutexLock lock(mutex);
            count = calibrated.size();
        }
        stream.writeInt32(static_cast<int32_t>(count));
    }
}

size_t gregisterAnalogSupplement::footprint()
{
    // Counts capacity rather than size, as that is the memory the vectors occupy. What the source
    // and the calibrations hold elsewhere is not included.
    gmutexLock lock(mutex);
    return sizeof *this + raw.capacity() * sizeof(double) + calibrated.capacity() * sizeof(double) +
           statuses.capacity() * sizeof(int8_t);
}

void gregisterAnalogSupplement::readImage(gbyteStream& stream)
{
    int32_t count = 1;
    if (stream.version >= elementsVersion) {
        // The count comes from another computer and sets the size of three arrays, so it is
        // checked before anything is stored. Zero passes and leaves the arrays empty.
        count = stream.readInt32();
        if (count < 0 || count > maxElements)
            throw fsocketError::badData;
    }
    gmutexLock lock(mutex);
    elementCount = count;
    sizeArrays(count);
}

// ---- values ----

double gregisterAnalogSupplement::calibrate(double rawValue) const
{
    // The caller holds the mutex, since setCalibration replaces active under it. Without points
    // the raw value passes unchanged.
    return active.pointCount() > 0 ? active.apply(rawValue) : rawValue;
}

void gregisterAnalogSupplement::copyValues(std::vector<double>& values, std::vector<int8_t>& valueStatuses)
{
    // Both arrays are copied under one lock, so that values and statuses belong to the same
    // change.
    gmutexLock lock(mutex);
    values = calibrated;
    valueStatuses = statuses;
}

void gregisterAnalogSupplement::setValues(const std::vector<double>& rawValues, const std::vector<int8_t>& newStatuses,
                                          valueChange change)
{
    // Read before setError clears it: leaving the error is news even when the numbers are the same
    // as before.
    const int32_t wasInError = owner.error;
    owner.setError(registerError::cleared, registerNews::quiet);
    int8_t firstStatusBefore = 0;
    {
        gmutexLock lock(mutex);
        std::vector<double> newCalibrated(rawValues.size());
        for (size_t i = 0; i < rawValues.size(); ++i)
            newCalibrated[i] = calibrate(rawValues[i]);
        std::vector<int8_t> statusesGiven(newStatuses);
        // Missing statuses become 0 and surplus ones are dropped, which keeps the arrays equally
        // long.
        statusesGiven.resize(rawValues.size(), 0);
        if (!wasInError && sameBytes(newCalibrated, calibrated) && sameBytes(statusesGiven, statuses))
            return;
        firstStatusBefore = statuses.empty() ? 0 : statuses[0];
        calibrated = std::move(newCalibrated);
        raw = rawValues;
        statuses = std::move(statusesGiven);
    }
    updateState(wasInError, firstStatusBefore, change);
}

void gregisterAnalogSupplement::setValueFromText(const gstr& text)
{
    // The whole text must be the number, written with "." whatever the user's locale.
    static const gnumFormat format(10, '.', "");
    const char* end = nullptr;
    double v = 0;
    // A text that is no finite number raises the error and leaves the old values in place; the
    // next good value clears it.
    if (format.parse(text.c_str(), end, v, true) != gnumFormat::valid || !std::isfinite(v)) {
        owner.setError(registerError::raised, registerNews::told);
        return;
    }
    setValue(v, 0, valueChange::fresh);
}

void gregisterAnalogSupplement::setValue(double rawValue, int8_t status, valueChange change)
{
    const int32_t wasInError = owner.error;
    owner.setError(registerError::cleared, registerNews::quiet);
    int8_t firstStatusBefore = 0;
    {
        gmutexLock lock(mutex);
        const double value = calibrate(rawValue);
        // One value fills all elements, and the array length stays as it was.
        const std::vector<double> newCalibrated(calibrated.size(), value);
        const std::vector<int8_t> newStatuses(statuses.size(), status);
        if (!wasInError && sameBytes(newCalibrated, calibrated) && sameBytes(newStatuses, statuses))
            return;
        firstStatusBefore = statuses.empty() ? 0 : statuses[0];
        calibrated = newCalibrated;
        raw.assign(calibrated.size(), rawValue);
        statuses = newStatuses;
    }
    updateState(wasInError, firstStatusBefore, change);
}

void gregisterAnalogSupplement::setElementValue(int32_t index, double rawValue, int8_t status, valueChange change)
{
    const int32_t wasInError = owner.error;
    int8_t firstStatusBefore = 0;
    {
        gmutexLock lock(mutex);
        // An index outside the array is dropped before the error flag is touched, so it cannot
        // make a register in error look valid.
        if (index < 0 || static_cast<size_t>(index) >= calibrated.size())
            return;
        const auto i = static_cast<size_t>(index);
        const double value = calibrate(rawValue);
        if (!wasInError && std::memcmp(&value, &calibrated[i], sizeof value) == 0 && statuses[i] == status)
            return;
        firstStatusBefore = statuses[0];
        calibrated[i] = value;
        raw[i] = rawValue;
        statuses[i] = status;
    }
    // Cleared only once the element is stored. The flag belongs to the whole register, so one good
    // element ends the error for all.
    owner.setError(registerError::cleared, registerNews::quiet);
    updateState(wasInError, firstStatusBefore, change);
}

void gregisterAnalogSupplement::appendValue(double rawValue, int8_t status, valueChange change)
{
    // After an error the old elements are no history to continue, so the new value fills the whole
    // array instead of shifting it.
    if (owner.error) {
        setValue(rawValue, status, change);
        return;
    }
    int8_t firstStatusBefore = 0;
    {
        gmutexLock lock(mutex);
        if (calibrated.empty())
            return;
        const double value = calibrate(rawValue);
        const std::vector<double> same(calibrated.size(), value);
        const std::vector<int8_t> sameStatuses(statuses.size(), status);
        // If each element already equals the new one, shifting would change nothing and nobody is
        // told.
        if (sameBytes(same, calibrated) && sameBytes(sameStatuses, statuses))
            return;
        firstStatusBefore = statuses[0];
        // The oldest element leaves at the front and the newest enters at the back: 1, 2, 3 with 4
        // appended becomes 2, 3, 4.
        raw.erase(raw.begin());
        raw.push_back(rawValue);
        calibrated.erase(calibrated.begin());
        calibrated.push_back(value);
        statuses.erase(statuses.begin());
        statuses.push_back(status);
    }
    updateState(0, firstStatusBefore, change);
}

bool gregisterAnalogSupplement::setLimit(int high, double limit, bool* stored)
{
    // No limit is DBL_MAX (or -DBL_MAX), which the store keeps as "<none>"; an infinity would
    // not come back from it.
    if (!std::isfinite(limit))
        return false;
    const double fileLimit = high ? maximum : minimum;
    {
        gmutexLock lock(mutex);
        (high ? highLimit : lowLimit) = limit;
    }
    // A limit equal to the file's is not stored but its entry deleted: with MAXIMUM 100, setting
    // 80 stores 80 and setting 100 removes it, so a later change of the file takes effect.
    const bool written = limit != fileLimit ? setRegisterLimit(high, limit, owner.name) : deleteRegisterLimit(high, owner.name);
    if (!written && limit != fileLimit)
        noteRegisterSettingNotStored(owner.name, high ? "HighLimit" : "LowLimit");
    // Tells whether the store took the change; the limit is in force either way, and the return
    // value is false only for a number that is not finite.
    if (stored)
        *stored = written;
    // The values have not moved, but they may now lie on the other side of a limit, so the state
    // is worked out again.
    owner.setState(getLimitState(), 0, 0);
    sendValueToLinks();
    return true;
}

bool gregisterAnalogSupplement::setLowLimit(double limit, bool* stored) { return setLimit(0, limit, stored); }

bool gregisterAnalogSupplement::setHighLimit(double limit, bool* stored) { return setLimit(1, limit, stored); }

bool gregisterAnalogSupplement::setCalibration(const gcalibration& calibration)
{
    bool fileOne = false;
    {
        gmutexLock lock(mutex);
        active = calibration;
        // The file's own points are not worth storing: their entry is deleted, and setDefaults
        // then falls back to the file. Values already held keep their old calibration until
        // recalibrate runs.
        fileOne = active.samePoints(fileCalibration) != 0;
    }
    // The store is written outside the mutex from the caller's copy, the same points: value
    // changes need not wait for the disk.
    const bool stored = fileOne ? gcalibration::deletePoints(owner.name) : calibration.savePoints(owner.name);
    if (!stored && !fileOne)
        noteRegisterSettingNotStored(owner.name, "CalPoint");
    return stored;
}

void gregisterAnalogSupplement::recalibrate()
{
    if (owner.error)
        return;
    int8_t firstStatus = 0;
    {
        gmutexLock lock(mutex);
        std::vector<double> newCalibrated(raw.size());
        // Starts from the raw values, since calibrating the calibrated ones again would apply the
        // curve twice.
        for (size_t i = 0; i < raw.size(); ++i)
            newCalibrated[i] = calibrate(raw[i]);
        if (sameBytes(newCalibrated, calibrated))
            return;
        calibrated = std::move(newCalibrated);
        firstStatus = statuses.empty() ? 0 : statuses[0];
    }
    // The journal, the links and the indicators are told without the mutex, as after every
    // other change.
    updateState(0, firstStatus, valueChange::fresh);
}

// Gives -1 below the low limit, 1 above the high one and 0 within both; updateState takes any
// non-zero result as the set state. With limits 10 and 50, elements 20 and 60 give 1, while 5 and
// 60 give -1, as the low side is tested first.
int32_t gregisterAnalogSupplement::getLimitState()
{
    gmutexLock lock(mutex);
    if (calibrated.empty())
        return 0;
    // Start values reversed, so that the first element with status 0 replaces both.
    double least = DBL_MAX, most = -DBL_MAX;
    for (size_t i = 0; i < calibrated.size(); ++i) {
        if (statuses[i] < 0) {
            // An element below its range counts as the lowest number there is. That trips a low
            // limit if one is set, but not the -DBL_MAX that stands for none.
            least = -DBL_MAX;
        } else if (statuses[i] > 0) {
            most = DBL_MAX;
        } else {
            least = std::fmin(least, calibrated[i]);
            most = std::fmax(most, calibrated[i]);
        }
    }
    if (lowLimit > least)
        return -1;
    if (!(highLimit >= most))
        return 1;
    return 0;
}

// Follows a change already stored, and is called without the mutex, which it takes again for short
// reads. errorBefore and firstStatusBefore describe the register before the change, as both have
// been overwritten by now.
void gregisterAnalogSupplement::updateState(int32_t errorBefore, int8_t firstStatusBefore, valueChange change)
{
    if (change == valueChange::fresh && source)
        source->storeValue();
    owner.notifySubscribers();
    const int32_t limitState = getLimitState();
    double first = 0;
    int8_t firstStatus = 0;
    bool single = false;
    {
        gmutexLock lock(mutex);
        // The journal line and the value program concern registers with exactly one element.
        single = calibrated.size() == 1;
        if (single) {
            first = calibrated[0];
            firstStatus = statuses[0];
        }
    }
    // A new status lowers the threshold to 0, so a value that goes out of range is logged and
    // controlled even if it hardly moved.
    const bool sameStatus = firstStatus == firstStatusBefore;
    if (single && !owner.isMasked() && changeCounts(first, lastLogged, sameStatus ? valueLog.minChange : 0)) {
        gstr text;
        valueLog.formatValue(*this, first, firstStatus, limitState != 0, text);
        if (text.isNull()) {
            // No text means nothing was logged, so the next value is compared with nothing and
            // counts. Otherwise lastLogged moves only when a line is written, so slow drift adds
            // up: with a step of 5 after 100, the values 102 and 104 are silent and 105 is logged.
            lastLogged = HUGE_VAL;
        } else {
            lastLogged = first;
            owner.writeJournal(text, owner.journalKindFor(limitState != 0));
        }
    }
    // When setState finds no news, the summaries are still told with 2 that the value moved.
    if (!owner.setState(limitState, errorBefore, 0))
        owner.notifySummaries(2);
    sendValueToLinks();
    owner.refreshIndicators();
    if (single && !owner.isMasked() && owner.valueControl.program &&
        changeCounts(first, lastControlled, sameStatus ? minChange : 0)) {
        lastControlled = first;
        owner.startTask(owner.valueControl);
    }
}

void gregisterAnalogSupplement::getValueLogText(gstr& text, plogKind& kind)
{
    text = gstr();
    double first = 0;
    int8_t firstStatus = 0;
    {
        gmutexLock lock(mutex);
        // With no element or several, the text stays null and kind is left untouched, so the
        // caller must look at the text first.
        if (calibrated.size() != 1)
            return;
        first = calibrated[0];
        firstStatus = statuses[0];
    }
    const bool alarm = !owner.isMasked() && !owner.error && owner.state;
    valueLog.formatValue(*this, first, firstStatus, alarm, text);
    kind = owner.journalKindFor(alarm);
}

void gregisterAnalogSupplement::valueJournaled(const gstr& text)
{
    double first = HUGE_VAL;
    {
        gmutexLock lock(mutex);
        if (calibrated.size() != 1)
            return;
        first = calibrated[0];
    }
    // For a line written elsewhere from getValueLogText: the value becomes the one that
    // updateState measures the next change from.
    lastLogged = text.isNull() ? HUGE_VAL : first;
}

void gregisterAnalogSupplement::startValueControl()
{
    if (!owner.valueControl.program)
        return;
    {
        gmutexLock lock(mutex);
        // Starts the program without asking for a minimum change. Several elements rule it out; an
        // empty array does not.
        if (calibrated.size() >= 2)
            return;
        if (!calibrated.empty())
            lastControlled = calibrated[0];
    }
    owner.startTask(owner.valueControl);
}

void gregisterAnalogSupplement::setSourceMasked(int32_t masked)
{
    if (source)
        source->setMasked(masked);
    // Nothing is logged or controlled while masked, so the old comparison values would be stale;
    // the next value after the mask counts as a first one.
    forgetLastValues();
}

void gregisterAnalogSupplement::forgetLastValues()
{
    lastLogged = HUGE_VAL;
    lastControlled = HUGE_VAL;
}

// ---- operator settings ----

void gregisterAnalogSupplement::setUnits(const gstr& newUnits)
{
    if (newUnits.isNull()) {
        deleteUnits();
        return;
    }
    // Null means no units, while an empty text is a value of its own; the null test keeps the two
    // apart. The caller holds the register's dataMutex, as for the other setters.
    if (!units.isNull() && units == newUnits)
        return;
    units = newUnits;
    owner.supplementChanged = 1;
    unitsChanged = 1;
}

void gregisterAnalogSupplement::deleteUnits()
{
    if (units.isNull())
        return;
    units = gstr();
    owner.supplementChanged = 1;
    unitsChanged = 1;
}

void gregisterAnalogSupplement::setDecimals(int32_t newDecimals)
{
    if (newDecimals == decimals)
        return;
    decimals = newDecimals;
    owner.supplementChanged = 1;
    decimalsChanged = 1;
}

void gregisterAnalogSupplement::updateChangedUserData()
{
    bool newUnits = false, newDecimals = false;
    gstr unitsNow;
    int32_t decimalsNow = -1;
    {
        // Takes the mutex itself, so the setters' caller must have released it. Flags and texts
        // are taken together: a change made after this block raises its flag again and is handled
        // by the next call.
        gmutexLock lock(owner.dataMutex);
        newUnits = unitsChanged != 0;
        newDecimals = decimalsChanged != 0;
        unitsChanged = decimalsChanged = 0;
        unitsNow = units;
        decimalsNow = decimals;
    }
    if (newUnits) {
        const bool stored = unitsNow.isNull() ? deleteRegisterUnits(owner.name) : setRegisterUnits(unitsNow, owner.name);
        if (!stored)
            noteRegisterSettingNotStored(owner.name, "Units");
        owner.broadcastChange(linkCode::analogUnits, unitsVersion);
    }
    if (newDecimals) {
        // -1 stands for no choice of decimals, and is kept by deleting the entry.
        const bool stored = decimalsNow == -1 ? deleteRegisterDecimals(owner.name) : setRegisterDecimals(decimalsNow, owner.name);
        if (!stored)
            noteRegisterSettingNotStored(owner.name, "Decimals");
        owner.broadcastChange(linkCode::analogDecimals, unitsVersion);
    }
    if (newUnits || newDecimals)
        owner.refreshIndicators();
}

// ---- the computer link ----

void gregisterAnalogSupplement::writeRemoteRequest(gbyteStream& stream) { stream.writeInt32(elementCount); }

void gregisterAnalogSupplement::writeElements(gbyteStream& stream)
{
    std::vector<double> values;
    std::vector<int8_t> valueStatuses;
    copyValues(values, valueStatuses);
    for (size_t i = 0; i < values.size(); ++i) {
        stream.writeDouble(values[i]);
        stream.writeByte(static_cast<uint8_t>(valueStatuses[i]));
    }
}

void gregisterAnalogSupplement::readElements(gbyteStream& stream, std::vector<double>& values, std::vector<int8_t>& valueStatuses)
{
    size_t count = 0;
    {
        gmutexLock lock(mutex);
        // The stream carries no count, so both ends must hold equally many elements. The number is
        // fetched under the mutex, which is then free while the stream is read.
        count = calibrated.size();
    }
    values.assign(count, 0.0);
    valueStatuses.assign(count, 0);
    for (size_t i = 0; i < count; ++i) {
        values[i] = stream.readDouble();
        valueStatuses[i] = static_cast<int8_t>(stream.readByte());
    }
}

void gregisterAnalogSupplement::writeRemoteValue(gbyteStream& stream) { writeElements(stream); }

std::unique_ptr<grequest> gregisterAnalogSupplement::readRemoteValue(gbyteStream& stream)
{
    std::vector<double> values;
    std::vector<int8_t> valueStatuses;
    readElements(stream, values, valueStatuses);
    // Nothing is stored here: the values travel in a request, so that they are applied in turn
    // with the other changes.
    return std::make_unique<grequestAnalogValues>(*this, std::move(values), std::move(valueStatuses));
}

void gregisterAnalogSupplement::writeLinkValue(gbyteStream& stream)
{
    if (stream.version >= elementsVersion) {
        writeElements(stream);
        return;
    }
    std::vector<double> values;
    std::vector<int8_t> valueStatuses;
    copyValues(values, valueStatuses);
    // An older peer knows one number, so it gets the last element, the newest where values are
    // appended. An empty array sends 0, since the peer reads a number in any case.
    stream.writeDouble(values.empty() ? 0.0 : values.back());
}

void gregisterAnalogSupplement::readLinkValue(gbyteStream& stream)
{
    if (stream.version < elementsVersion) {
        // An older peer sends no status, so it is taken as 0. The number is already calibrated, as
        // are those of newer peers, and goes into calibrated without conversion.
        const double v = stream.readDouble();
        gmutexLock lock(mutex);
        if (calibrated.empty())
            sizeArrays(1);
        calibrated[0] = v;
        statuses[0] = 0;
        return;
    }
    std::vector<double> values;
    std::vector<int8_t> valueStatuses;
    // All elements are read into local arrays first, so a read that fails halfway leaves the old
    // values whole.
    readElements(stream, values, valueStatuses);
    gmutexLock lock(mutex);
    calibrated = std::move(values);
    statuses = std::move(valueStatuses);
}

void gregisterAnalogSupplement::writeLinkState(gbyteStream& stream)
{
    if (stream.version >= unitsVersion) {
        gstr shownUnits;
        int32_t shownDecimals = 0;
        {
            gmutexLock lock(owner.dataMutex);
            shownUnits = units;
            shownDecimals = decimals;
        }
        shownUnits.writeTo(stream);
        stream.writeInt32(shownDecimals);
    }
    writeLinkValue(stream);
}

void gregisterAnalogSupplement::readLinkState(gbyteStream& stream)
{
    // The version test and the order, units before decimals before the value, must match
    // writeLinkState, or the rest of the stream is misread.
    if (stream.version >= unitsVersion) {
        gstr newUnits;
        newUnits.readFrom(stream, gbadData::throws);
        const int32_t newDecimals = stream.readInt32();
        gmutexLock lock(owner.dataMutex);
        units = std::move(newUnits);
        decimals = newDecimals;
    }
    readLinkValue(stream);
}

void gregisterAnalogSupplement::transmitState(gbyteStream& stream, int32_t opcode)
{
    switch (opcode) {
    case linkCode::analogUnits: {
        gstr shownUnits;
        {
            gmutexLock lock(owner.dataMutex);
            shownUnits = units;
        }
        shownUnits.writeTo(stream);
        return;
    }
    case linkCode::analogDecimals: {
        int32_t shownDecimals = 0;
        {
            gmutexLock lock(owner.dataMutex);
            shownDecimals = decimals;
        }
        stream.writeInt32(shownDecimals);
        return;
    }
    case linkCode::analogRange:
        stream.writeDouble(rangeLow);
        stream.writeDouble(rangeHigh);
        return;
    // The code alone says it all; receiveState reads nothing further for it either.
    case linkCode::analogRangeCleared: return;
    default: gregisterSupplement::transmitState(stream, opcode);
    }
}

void gregisterAnalogSupplement::receiveState(gbyteStream& stream, int32_t opcode)
{
    switch (opcode) {
    case linkCode::analogUnits: {
        gstr newUnits;
        newUnits.readFrom(stream, gbadData::throws);
        {
            gmutexLock lock(owner.dataMutex);
            units = std::move(newUnits);
        }
        owner.refreshIndicators();
        return;
    }
    case linkCode::analogDecimals: {
        const int32_t newDecimals = stream.readInt32();
        {
            gmutexLock lock(owner.dataMutex);
            decimals = newDecimals;
        }
        owner.refreshIndicators();
        return;
    }
    case linkCode::analogRange: {
        const double low = stream.readDouble();
        const double high = stream.readDouble();
        // Stored after both numbers were read, so a failed read cannot leave a new low end with an
        // old high one.
        rangeLow = low;
        rangeHigh = high;
        hasRange = true;
        for (gregisterIndicator* indicator : owner.indicators)
            indicator->setRange(&owner, low, high);
        return;
    }
    case linkCode::analogRangeCleared:
        hasRange = false;
        for (gregisterIndicator* indicator : owner.indicators)
            indicator->resetRange(&owner);
        return;
    default: gregisterSupplement::receiveState(stream, opcode);
    }
}

void gregisterAnalogSupplement::setSummaryFraction(const std::vector<gregister*>& registers)
{
    size_t usable = 0, active = 0;
    for (const gregister* member : registers) {
        // Masked members and those in error are not usable, but they still count in the size
        // passed on below.
        if (member->isMasked() || member->error)
            continue;
        ++usable;
        if (member->isActive())
            ++active;
    }
    setSummaryFraction(registers.size(), usable, active);
}

void gregisterAnalogSupplement::setSummaryFraction(size_t members, size_t usable, size_t active)
{
    if (usable == 0 || members == 0) {
        owner.setError(registerError::raised, registerNews::told);
        return;
    }
    // The share is taken of all members, not of the usable ones: with 4 members, 1 masked and 1
    // active, the value is 0.25 and not a third. Only when no member is usable is the register put
    // in error.
    setValue(static_cast<double>(active) / static_cast<double>(members), 0, valueChange::fresh);
}

void gregisterAnalogSupplement::setValueFromObject(sclProcessorTask& task)
{
    // A mask result carries no value, so the register is masked and its old values stay.
    if (task.getMaskResult()) {
        owner.setAutoMasked(maskState::masked);
        return;
    }
    if (elementCount <= 0) {
        owner.setError(registerError::raised, registerNews::told);
        return;
    }
    const auto count = static_cast<size_t>(elementCount);
    std::vector<double> values(count, 0.0);
    std::vector<uint8_t> flags(count, 0);
    if (!task.getResultValues(elementCount, values.data(), flags.data())) {
        owner.setError(registerError::raised, registerNews::told);
        return;
    }
    std::vector<int8_t> rangeStatuses(count, 0);
    // The flag bytes become signed statuses: 255 turns into -1, which getLimitState reads as below
    // the range, and 1 stays above it.
    for (size_t i = 0; i < count; ++i)
        rangeStatuses[i] = static_cast<int8_t>(flags[i]);
    setValues(values, rangeStatuses, valueChange::fresh);
}
