#pragma once
// The supplement of a bistate register: a state that is on or off. It turns the on/off results
// of its source into the register's state changes: it applies the polarity, holds a change back
// for the reaction delay (gbistateDelayTimer), and keeps the operator's polarity and delay in
// the register's settings ("Inverted", "ResponseTime").
//
// SOURCE names where the state comes from; the source is made and opened, so that the lines up
// to its END describe it. The supplement owns it. Kinds not built here are refused as a bad
// value.
#include <atomic>
#include <memory>
#include <vector>

#include "base/gyesNo.h"

#include "base/gqueue.h"
#include "registers/gregisterSupplement.h"
#include "registers/gvalueField.h"

class gstationParameter;
class sclProcessorTask;

class gregisterBistateSupplement : public gregisterSupplement {
public:
    explicit gregisterBistateSupplement(gregister& owner) : gregisterSupplement(owner) {}
    // Leaves the pending list first, so that the timer never sees a deleted supplement.
    ~gregisterBistateSupplement() override;

    gregisterKind kind() const override { return gregisterKind::bistate; }
    // DELAY (seconds), SET_DELAY, SET_POLARITY and SOURCE.
    int setAttribute(int32_t token, const gstr& value) override;
    // Unset values become 0; the stored polarity (with SET_POLARITY and SET_TITLE) and the
    // stored delay replace the file's.
    void setDefaults(const gregisterStoredSettings& stored) override;
    int isComplete() override { return 1; }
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

    int canSetPolarity() override { return isYes(setPolarityAllowed) ? 1 : 0; }
    // SET_DELAY YES: the operator may change the reaction delay.
    int canSetDelay() const { return isYes(setDelayAllowed) ? 1 : 0; }
    // The polarity the operator chose (the caller holds the register's data mutex).
    int32_t getPolarity() override { return userPolarity; }
    // Notes a new choice for updateChangedUserData (the caller holds the data mutex).
    void setPolarity(int32_t polarity) override;
    // Stores a changed polarity as "Inverted" and queues the request that applies it.
    void updateChangedUserData() override;

    void writeRemoteValue(gbyteStream& stream) override;
    std::unique_ptr<grequest> readRemoteValue(gbyteStream& stream) override;
    // The state travels in the register's own bytes.
    void writeLinkValue(gbyteStream&) override {}
    void readLinkValue(gbyteStream&) override {}

    // Every new on/off value, on the request-queue thread. Unless forced, the polarity inverts
    // it and a reaction delay holds it back; forced values (the timer's, a restored value) go
    // straight to the register. notifySource tells the source that the state was applied.
    void setState(int32_t state, int32_t forced, int32_t notifySource);
    // The operator's reaction delay in milliseconds; stored as "ResponseTime" unless it is the
    // file's DELAY, which deletes the setting. False when the setting could not be stored (the
    // delay is in force all the same).
    bool setDelay(int32_t milliseconds);
    // The polarity request: makes the operator's polarity the effective one and inverts the
    // register's state accordingly.
    void applyPolarity();

    // A summary's registers: one that is active (on or latched, neither masked nor in error)
    // sets this register on (with setOn; else nothing changes); with none such it goes off, or
    // into error when every register was masked or in error (or none). The counts form takes
    // how many are usable (neither masked nor in error) and how many of them are active.
    void applySummary(const std::vector<gregister*>& registers, int32_t setOn);
    void applySummary(size_t usable, size_t active, int32_t setOn);
    // A PROCESSOR program's result: "MASKRESULT%" not 0 masks the register automatically;
    // else "RESULT%" is the state, and a result that cannot be read is an error.
    void applyProcessorResult(sclProcessorTask& task);
    // A station parameter's text: "ON" or "OFF" in any letter case; anything else is an error.
    void applyParameterText(gstationParameter& parameter);

    int32_t getEffectiveDelay() const { return effectiveDelay; }
    // The station file's DELAY in milliseconds (0 without one), fixed once the block ended.
    int32_t getFileDelay() const { return delay; }
    int32_t getEffectivePolarity() const { return effectivePolarity; }

    // Membership in the pending list, and what the timer reads under the list's mutex.
    gqueueObject pending{this};
    std::unique_ptr<gvalueField<gregisterBistateSupplement>> source;
    uint32_t dueTime = 0; // tick count at which the pending state falls due
    int32_t pendingState = -1;

private:
    void applyNow(int32_t state, int32_t notifySource);
    int setSource(const gstr& value);

    // Milliseconds; -1 until the block's defaults. Changed on the request-queue thread while the
    // reaction delays dialog reads it.
    std::atomic<int32_t> effectiveDelay{-1};
    int32_t delay = -1; // DELAY; -1 until given
    int32_t effectivePolarity = 0;
    int32_t userPolarity = 0;                     // guarded by the register's data mutex
    gyesNo setDelayAllowed = gyesNo::notGiven;    // SET_DELAY; NO after END
    gyesNo setPolarityAllowed = gyesNo::notGiven; // SET_POLARITY; NO after END
    int32_t polarityChanged = 0;                  // guarded by the register's data mutex
};
