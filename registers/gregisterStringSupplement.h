#pragma once
// The supplement of a string register: a text. A text that one of the TRIGGER (or TRIGGER2)
// patterns matches whole sets the register; every new text may be journaled (the value log),
// starts the VALUE_CONTROL program and travels to the linked computers.
//
// Texts reach it only through setValue, on the request-queue thread; other threads queue a
// request. The supplement's mutex guards the text, which screens and link threads read; it is
// held only while the text is compared, replaced or read, never while the register tells the
// journal, the links or its indicators (whose threads take their own locks first).
//
// SOURCE names where texts come from; the source is made and opened, so that the lines up to
// its END describe it. The supplement owns it. Kinds not built here are refused as a bad value.
#include <memory>
#include <vector>

#include "base/gbytePattern.h"
#include "base/glockOrder.h"
#include "base/gsyncObjects.h"
#include "registers/gstringValueLog.h"
#include "registers/gregisterSupplement.h"
#include "registers/gvalueField.h"

class gstationParameter;
class sclProcessorTask;

class gregisterStringSupplement : public gregisterSupplement {
public:
    explicit gregisterStringSupplement(gregister& owner);
    ~gregisterStringSupplement() override;

    gregisterKind kind() const override { return gregisterKind::string; }
    // SOURCE, TRIGGER, TRIGGER2 (both may be repeated) and VALUE_LOG_INFO.
    int setAttribute(int32_t token, const gstr& value) override;
    // No VALUES in the value log is NONE.
    void setDefaults(const gregisterStoredSettings& stored) override;
    // Some alarm pattern, or LEVEL NONE.
    int isComplete() override;
    void writeImage(gbyteStream& stream) override;
    size_t footprint() override;
    void getValueLogText(gstr& text, plogKind& kind) override;
    void startValueControl() override { startValueControlProgram(); }
    int sourceNeedsRefresh() override { return source ? source->needsRefresh() : 0; }
    void setSourceMasked(int32_t masked) override
    {
        if (source)
            source->setMasked(masked);
    }
    void writeRemoteValue(gbyteStream& stream) override;
    // Queues the text's application; returns at once.
    std::unique_ptr<grequest> readRemoteValue(gbyteStream& stream) override;
    void writeLinkValue(gbyteStream& stream) override;
    // Straight into the mirror: no journal line, no state change.
    void readLinkValue(gbyteStream& stream) override;

    // A new text, on the request-queue thread. The same text again changes nothing unless
    // the register was in error, which a text always clears.
    void setValue(gstr newText, valueChange change);
    // The display names of a summary's active registers (neither masked nor in error), sorted
    // regardless of letter case in the same order on every machine (gstr::compareNoCase, not
    // the user's collation: the text is a value, journaled and sent), one carriage return
    // between them; with no register neither
    // masked nor in error the register is in error. The counts form takes how many are usable
    // and the active ones, the last of the summary first (which orders names equal but for
    // their letter case).
    void applySummary(const std::vector<gregister*>& registers);
    void applySummary(size_t usable, const std::vector<gregister*>& activeLastFirst);
    // A program's result: "MASKRESULT%" not 0 masks the register automatically; else "RESULT$"
    // is the text, and a result that cannot be read is an error.
    void applyProcessorResult(sclProcessorTask& task);
    // A station parameter's text, as it is.
    void applyParameterText(gstationParameter& parameter);
    // A copy of the current text (null when a source delivered none).
    gstr getText();
    // 1 when an alarm pattern matches the whole text, trying the last pattern first.
    int matchesAlarm(const gstr& candidate);

    gmutex mutex{glockRank::registerSupplement};
    std::vector<std::unique_ptr<gbytePatternList>> alarmPatterns;
    gstringValueLog valueLog;
    std::unique_ptr<gvalueField<gregisterStringSupplement>> source;

private:
    int setSource(const gstr& value);
    int addAlarmPattern(const gstr& value, bool bracesLiteral);

    gstr text;           // guarded by mutex; empty at first
    gpatternMatch match; // used under mutex
};
