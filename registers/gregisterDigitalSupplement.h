#pragma once
// The supplement of a digital register: one unsigned 32-bit value. A value listed in
// ALARM_VALUES sets the register; every new value may be journaled (the value log), starts the
// program given for that value (VALUE_CONTROL value) or else the register's own, and travels
// to the linked computers with the last alarm value.
//
// Values reach it only through setValue, on the request-queue thread; other threads queue a
// request. The value is an atomic because screens read it while they draw.
//
// SOURCE names where values come from; the source is made and opened, so that the lines up to
// its END describe it. The supplement owns it. A word that names no digital source is a bad value.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/garray.h"
#include "registers/gdigitalValueLogDefinition.h"
#include "registers/gregisterSupplement.h"
#include "registers/gvalueField.h"

class gargumentList;
class sclProcessorTask;

class gregisterDigitalSupplement : public gregisterSupplement {
public:
    // The first peer version that receives the last alarm value with the value.
    static constexpr int32_t alarmValueVersion = 512;
    // The first peer version whose station image carries the value names.
    static constexpr int32_t valueNamesVersion = 600;

    explicit gregisterDigitalSupplement(gregister& owner);
    ~gregisterDigitalSupplement() override;

    gregisterKind kind() const override { return gregisterKind::digital; }
    // ALARM_VALUES, SOURCE, VALUE_CONTROL (with a value), VALUE_LOG_INFO, VALUE_LOG_STR, VALUE_NAME.
    int setAttribute(int32_t token, const gstr& value) override;
    // VALUE_LOG_STR texts without a VALUE_LOG_INFO block are dropped: they journal nothing.
    void setDefaults(const gregisterStoredSettings& stored) override;
    // Some ALARM_VALUES, or LEVEL NONE.
    int isComplete() override;
    // The kind byte; to peers of version 600 and later the value names.
    void writeImage(gbyteStream& stream) override;
    size_t footprint() override;
    // The value names; a value named twice or a null name is fsocketError::badData.
    void readImage(gbyteStream& stream) override;
    void getValueLogText(gstr& text, plogKind& kind) override;
    void startValueControl() override;
    int sourceNeedsRefresh() override { return source ? source->needsRefresh() : 0; }
    void setSourceMasked(int32_t masked) override
    {
        if (source)
            source->setMasked(masked);
    }
    void writeRemoteValue(gbyteStream& stream) override;
    // Queues the value's application; returns at once.
    std::unique_ptr<grequest> readRemoteValue(gbyteStream& stream) override;
    void writeLinkValue(gbyteStream& stream) override;
    // Straight into the mirror: no journal line, no state change.
    void readLinkValue(gbyteStream& stream) override;

    // A new value, on the request-queue thread. The same value again changes nothing unless
    // the register was in error, which a value always clears.
    void setValue(uint32_t newValue, valueChange change);
    // A summary's registers: the number of those in alarm (active or latched) among those
    // neither masked nor in error; with none such the register is in error. The counts form
    // takes how many are usable (neither masked nor in error) and how many of them are active.
    void applySummary(const std::vector<gregister*>& registers);
    void applySummary(size_t usable, size_t active);
    // A program's result: "MASKRESULT%" not 0 masks the register automatically; else "RESULT"
    // is the value, and a result that cannot be read is an error.
    void applyProcessorResult(sclProcessorTask& task);
    // A station parameter's text: a whole number from 0 to 4294967295, decimal or after "$"
    // (hexadecimal), "%" (binary) or "&" (octal); anything else is an error.
    void applyText(const gstr& text);
    // The value of a name: the register's VALUE_NAME entries when it has some, else the
    // source's. 1 when found.
    int findValueByName(const gstr& name, uint32_t& found);
    // The name of a value, from the same places; null when it has none.
    gstr getValueName(uint32_t of);
    bool isAlarmValue(uint32_t v) const { return alarmValues.find(v) >= 0; }
    // The journal text of a value (on: it is an alarm value in force); null or empty for no
    // line. A value with its own VALUE_LOG_STR text is journaled here at once and gives none.
    void composeValueText(uint32_t v, bool on, gstr& out);

    // The digits of a value in a base (2, 8, 10 or 16), with "0"s before them up to width
    // (at most maxDigits).
    static constexpr int32_t maxDigits = 400;
    static void appendDigits(gstr& out, uint32_t v, int32_t base, int32_t width);

    std::atomic<uint32_t> value{0};
    std::atomic<uint32_t> lastAlarmValue{0}; // the latest value that was an alarm value
    gvector<uint32_t> alarmValues;
    gdigitalValueLogDefinition valueLog;
    gindexedPtrArray<gargumentList> valueControls; // VALUE_CONTROL value, by value
    gindexedPtrArray<gstr> valueNames;             // VALUE_NAME, by value
    std::unique_ptr<gvalueField<gregisterDigitalSupplement>> source;

private:
    int addAlarmValues(const gstr& value);
    int setSource(const gstr& value);
    int setValueControl(const gstr& value);
    int setValueName(const gstr& value);
};
