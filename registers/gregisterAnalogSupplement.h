#pragma once
// The supplement of an analog register: one or more values (ELEMENTS), each with a status (0
// valid, 1 over range, -1 under range). Raw values pass through the active calibration; the
// calibrated values are what is shown, journaled, compared with the limits and sent. A value
// below the low limit or above the high one sets the register (a value equal to a limit is
// inside). With one element a new value may be journaled (the value log) and start the
// VALUE_CONTROL program, each only once it moved far enough from the last one that did.
//
// Values reach it only through setValues and setValue, on the request-queue thread; other
// threads queue a request. The supplement's mutex guards the arrays and the active calibration,
// which screens and link threads read; it is held only while values are calibrated, compared,
// stored or read, never while the register tells the journal, the links or its indicators.
// Units and decimals are guarded by the register's data mutex.
//
// SOURCE names where values come from; the source is made and opened, so that the lines up to
// its END describe it. The supplement owns it. Kinds not built here are refused as a bad value.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/glockOrder.h"
#include "base/gsyncObjects.h"
#include "base/gyesNo.h"
#include "registers/gcalibration.h"
#include "registers/gregisterSupplement.h"
#include "registers/gvalueField.h"
#include "registers/gvalueLogDefinition.h"

class sclProcessorTask;

class gregisterAnalogSupplement : public gregisterSupplement {
public:
    // Peer versions from which the formats grew.
    static constexpr int32_t unitsVersion = 516;    // units and decimals with the full state
    static constexpr int32_t elementsVersion = 600; // every element with its status; ranges
    // The most elements a register holds (ELEMENTS and the station image are held to it).
    static constexpr int32_t maxElements = 65536;

    explicit gregisterAnalogSupplement(gregister& owner);
    ~gregisterAnalogSupplement() override;

    gregisterKind kind() const override { return gregisterKind::analog; }
    // CALIBRATE, CALIBRATION, ELEMENTS, MAXIMUM, MINIMUM, MIN_CHANGE, MIN_CHANGE_DB,
    // SET_DECIMALS, SET_LIMITS, SET_UNITS, SOURCE, VALUE_LOG_INFO.
    int setAttribute(int32_t token, const gstr& value) override;
    // The element count (one without ELEMENTS), the calibration in force (the stored points
    // with CALIBRATE), the limits (stored ones with SET_LIMITS), the stored units and decimals
    // (with SET_UNITS, SET_DECIMALS and SET_TITLE).
    void setDefaults(const gregisterStoredSettings& stored) override;
    // Some elements, and a limit unless LEVEL NONE.
    int isComplete() override;
    // The kind byte; to peers of version 600 and later the element count.
    void writeImage(gbyteStream& stream) override;
    size_t footprint() override;
    // A count outside 0 to maxElements is fsocketError::badData.
    void readImage(gbyteStream& stream) override;
    void getValueLogText(gstr& text, plogKind& kind) override;
    void valueJournaled(const gstr& text) override;
    void startValueControl() override;
    int sourceNeedsRefresh() override { return source ? source->needsRefresh() : 0; }
    void setSourceMasked(int32_t masked) override;
    void forgetLastValues() override;

    int canSetUnits() override { return isYes(unitsAllowed) ? 1 : 0; }
    int canSetDecimals() override { return isYes(decimalsAllowed) ? 1 : 0; }
    // The next four: the caller holds the register's data mutex.
    gstr getUnits() override { return units; }
    // A null text deletes the units; a change is noted for updateChangedUserData.
    void setUnits(const gstr& newUnits) override;
    void deleteUnits() override;
    int32_t getDecimals() override { return decimals; }
    void setDecimals(int32_t newDecimals) override;
    // Stores changed units ("Units") and decimals ("Decimals"), tells the linked computers
    // (79, 80) and redraws the indicators.
    void updateChangedUserData() override;

    void writeRemoteRequest(gbyteStream& stream) override;
    void writeRemoteValue(gbyteStream& stream) override;
    // Reads a value per element and applies them through a request, waiting until it ran.
    std::unique_ptr<grequest> readRemoteValue(gbyteStream& stream) override;
    // To peers below version 600 the last element's calibrated value only.
    void writeLinkValue(gbyteStream& stream) override;
    // Straight into the mirror: no calibration, no journal line, no state change.
    void readLinkValue(gbyteStream& stream) override;
    void transmitState(gbyteStream& stream, int32_t opcode) override;
    void receiveState(gbyteStream& stream, int32_t opcode) override;
    void writeLinkState(gbyteStream& stream) override;
    void readLinkState(gbyteStream& stream) override;

    // New raw values and statuses, one per element. The same calibrated values and statuses
    // again change nothing unless the register was in error, which a value always clears.
    void setValues(const std::vector<double>& rawValues, const std::vector<int8_t>& newStatuses, valueChange change);
    // The same raw value and status for every element.
    void setValue(double rawValue, int8_t status, valueChange change);
    // One element (an operator's input field); only that element is compared. An index
    // outside the elements changes nothing.
    void setElementValue(int32_t index, double rawValue, int8_t status, valueChange change);
    // The elements as a window of the latest values: the oldest leaves, the new one comes
    // last. On a register in error every element takes it (setValue).
    void appendValue(double rawValue, int8_t status, valueChange change);
    // A limit in force from now on, kept across runs ("LowLimit", "HighLimit") unless it is
    // the station file's MINIMUM or MAXIMUM; the register's state follows at once. A limit
    // that is not a finite number is refused (false) and changes nothing; DBL_MAX (-DBL_MAX)
    // stands for no limit. stored, when given, learns whether the store now holds it.
    bool setLowLimit(double limit, bool* stored = nullptr);
    bool setHighLimit(double limit, bool* stored = nullptr);
    // The operator's calibration (from the calibration window's thread): in force for the next
    // values, stored, or its stored points deleted when it is the station file's. The present
    // values wait for recalibrate, which the caller queues. True when the store now holds it.
    bool setCalibration(const gcalibration& calibration);
    // The calibrated values again from the raw ones; a register in error is left alone.
    void recalibrate();
    // The part of a summary's registers in alarm (active or latched), over all of them, masked
    // and in error included; when every one is masked or in error the register is in error.
    // The counts form takes how many there are, how many are usable (neither masked nor in
    // error) and how many of them are active.
    void setSummaryFraction(const std::vector<gregister*>& registers);
    void setSummaryFraction(size_t members, size_t usable, size_t active);
    // A program's result: "MASKRESULT%" not 0 masks the register automatically; else "RESULT"
    // (one number, or an array of one per element) with "GLRESULT"'s range bytes gives the
    // values, and a result that cannot be read is an error.
    void setValueFromObject(sclProcessorTask& task);
    void applyProcessorResult(sclProcessorTask& task) { setValueFromObject(task); }
    // A station parameter's text: a decimal number with "." (an exponent allowed) sets every
    // element, valid; anything else is an error.
    void setValueFromText(const gstr& text);
    // -1 below the low limit, 1 above the high one, else 0; over-range elements count as above
    // every limit, under-range ones as below.
    int32_t getLimitState();
    // What follows every applied change: the source, the subscribers, the value line, the
    // register's state, the links, the indicators and the VALUE_CONTROL program.
    void updateState(int32_t errorBefore, int8_t firstStatusBefore, valueChange change);

    // A copy of the calibrated values and their statuses, taken together.
    void copyValues(std::vector<double>& values, std::vector<int8_t>& valueStatuses);

    gmutex mutex{glockRank::registerSupplement};
    std::vector<double> raw;        // guarded by mutex
    std::vector<double> calibrated; // guarded by mutex
    std::vector<int8_t> statuses;   // guarded by mutex
    gcalibration active;            // guarded by mutex
    gcalibration fileCalibration;   // CALIBRATION
    int32_t elementCount = 0;       // ELEMENTS; -1 when each delivery brings its count
    double lowLimit, highLimit;     // in force
    double minimum, maximum;        // MINIMUM, MAXIMUM
    double minChange = 0;           // MIN_CHANGE, or -ratio from MIN_CHANGE_DB
    gvalueLogDefinition valueLog;
    double lastControlled; // the value that last started VALUE_CONTROL
    double lastLogged;     // the value last journaled
    gstr units;            // guarded by the register's data mutex
    int32_t decimals = -1; // guarded by the register's data mutex; -1 not set
    // NO after END when not given.
    gyesNo calibrationAllowed = gyesNo::notGiven;  // CALIBRATE
    gyesNo limitsAllowed = gyesNo::notGiven;       // SET_LIMITS
    gyesNo unitsAllowed = gyesNo::notGiven;        // SET_UNITS
    gyesNo decimalsAllowed = gyesNo::notGiven;     // SET_DECIMALS
    int32_t unitsChanged = 0, decimalsChanged = 0; // guarded by the register's data mutex
    // The range a script gave the register's indicators (opcode 86), while hasRange.
    bool hasRange = false;
    double rangeLow = 0, rangeHigh = 0;
    std::unique_ptr<gvalueField<gregisterAnalogSupplement>> source;

private:
    int setSource(const gstr& value);
    int setLimitOnce(const gstr& value, double& field, double notGiven);
    bool setLimit(int high, double limit, bool* stored);
    // The calibration in force applied to a raw value; the caller holds mutex.
    double calibrate(double rawValue) const;
    // The arrays take the element count's size.
    void sizeArrays(int32_t count);
    // Each element's value and status byte, as the link and the remote connections carry them.
    void writeElements(gbyteStream& stream);
    // What writeElements wrote, for as many elements as the register has now.
    void readElements(gbyteStream& stream, std::vector<double>& values, std::vector<int8_t>& valueStatuses);
};
