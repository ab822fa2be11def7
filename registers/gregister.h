#pragma once
// A register: one data point of a station, of one of four kinds (bistate, digital, analog,
// string). This is its kind-independent half; what depends on the kind lives in its supplement.
// The four register block words share one table, so a name is one register whatever its kind;
// the kind is fixed by the first block word or typed use that names it.
//
// Threads. The keyword setter runs on the thread that reads the station file; every state
// change runs on the request-queue thread. dataMutex guards the texts that other threads read
// (name override, title, log texts and saved texts) and the pending operator changes.
//
// Lock order, everywhere (base/glockOrder.h): a supplement's own mutex, then the register's
// dataMutex, both after the link's locks, under which a session's message reads the texts.
// dataMutex is held only while texts are read or copied: nothing calls into a supplement, the
// journal, an indicator, a summary or a link, nor writes to a stream, while holding it.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/glinkCode.h"
#include "base/glockOrder.h"
#include "base/gqueue.h"
#include "base/gsyncObjects.h"
#include "base/gyesNo.h"
#include "base/plogKind.h"
#include "registers/gregisterFlags.h"
#include "definition/gdefinitionObject.h"
#include "stationobjects/gargumentList.h"

class gbyteStream;
class grequest;
class gregisterAnalogSupplement;
class gregisterBistateSupplement;
class gregisterDigitalSupplement;
class gregisterFollower;
class gregisterIndicator;
class gregisterStringSupplement;
class gregisterSummaryInterface;
class gregisterSupplement;
class gremoteStation;

class gregister : public gdefinitionObject {
public:
    gregister();
    ~gregister() override;
    // Registers come by the thousand with a station: they are made side by side in large blocks.
    static void* operator new(std::size_t size);
    static void operator delete(void* object, std::size_t size) noexcept;
    // Room for that many registers kept in those blocks once they are deleted, for registers
    // made again soon (gblockPool::keepRoomFor), and given back.
    static void keepRoomFor(size_t registers);
    static void releaseRoomFor(size_t registers);
    // While one is in use on a thread, the registers that the thread makes take their rooms
    // from the blocks a run at a time, and those it deletes give theirs back a run at a time:
    // the blocks' lock is taken once a run instead of once a register (a followed station's
    // image, its drop). The rooms it took and did not use, and those it holds, go back with it.
    class madeByTheRun {
    public:
        madeByTheRun();
        ~madeByTheRun();
        madeByTheRun(const madeByTheRun&) = delete;
        madeByTheRun& operator=(const madeByTheRun&) = delete;

    private:
        friend class gregister;
        static constexpr size_t run = 32;
        madeByTheRun* outer;
        void* taken[run];
        size_t takenCount = 0;
        void* given[run];
        size_t givenCount = 0;
    };

    gmutex dataMutex{glockRank::registerData};
    gstr nameOverride;                           // the operator's or a script's name; "Name" when keepSettings
    gremoteStation* station;                     // the mirrored station, or the local-station marker
    gdatabaseTableType* registerClass = nullptr; // null until the first setClass
    // What a station image's record sets lies together, after the name and title: loading a
    // linked station touches a few of the register's cache lines, not all of them.
    std::unique_ptr<gregisterSupplement> supplement;
    // The LEVEL word; LATCHING ALARM is an ALARM with a latch. The number travels in the station
    // image.
    enum alarmLevel : int32_t { levelNotGiven = 0, levelNone = 1, levelStatus = 2, levelAlarm = 3 };
    alarmLevel level = levelNotGiven;
    int32_t logMode = -1;                      // 0 NORMAL, 1 FILE ONLY
    gyesNo local = gyesNo::notGiven;           // never sent to other computers; NO after END
    gyesNo autoMaskAllowed = gyesNo::notGiven; // not given counts as YES
    gyesNo maskAllowed = gyesNo::notGiven;     // not given counts as YES
    int32_t retrigger = 0;                     // every set report raises the alarm again (summaries)
    int32_t countsInTotals = 1;                // takes part in the station's alarm counters
    // The state flags change on the request-queue thread while windows paint from them, so
    // each is read and written whole.
    std::atomic<int32_t> state{0}; // in its set (alarm) state
    std::atomic<int32_t> latch{0}; // 0 not latching, 1 latching, 2 latched until acknowledged
    std::atomic<int32_t> acknowledged{0};
    std::vector<gregisterIndicator*> indicators;        // not owned
    std::vector<gregisterSummaryInterface*> summaries;  // not owned
    int32_t summaryGuard = 0;                           // set while the summaries are told
    gregisterFollower* followers = nullptr;             // chained through their own link
    gqueue subscribers{glockRank::registerSubscribers}; // link sessions following the register
    gstr onLogString, offLogString, ackLogString, maskLogString, unmaskLogString;
    gstr savedOnLogString, savedOffLogString; // "OnLogString", "OffLogString"
    gyesNo newLogStrings = gyesNo::notGiven;  // NO after END
    gargumentList onControl, offControl, ackControl, maskControl, unmaskControl, valueControl;
    gyesNo keepSettings = gyesNo::notGiven;   // SET_TITLE; NO after END
    gyesNo askMask = gyesNo::notGiven;        // default of the stored mask state
    gyesNo keepLogStrings = gyesNo::notGiven; // SET_LOG_STRINGS
    std::atomic<int32_t> operatorMasked{0}, autoMasked{0}, interruptMasked{0};
    // When the state, the value and the operator's mask last changed (100 ns counts since 1601,
    // universal; 0 while they have not): the journal lines sent at a computer's log-on carry
    // the time of what they tell, not the log-on's.
    std::atomic<uint64_t> stateSince{0}, valueSince{0}, maskSince{0};
    std::atomic<int32_t> error{1};                // no valid value yet
    std::atomic<gyesNo> hidden{gyesNo::notGiven}; // NO after END; changes while windows paint
    int32_t nameChanged = 0, onLogChanged = 0, offLogChanged = 0, supplementChanged = 0;

    // ---- class and supplement ----
    // The first call fixes the class and creates its supplement; later calls change nothing.
    void setClass(gdatabaseTableType* type) override;
    gdatabaseTableType* getClass() const override { return registerClass; }
    // The supplement of one kind: a register without a class takes that kind; a register of
    // another kind gives null.
    gregisterBistateSupplement* getBistateSupplement();
    gregisterDigitalSupplement* getDigitalSupplement();
    gregisterAnalogSupplement* getAnalogSupplement();
    gregisterStringSupplement* getStringSupplement();

    bool isOfLocalStation() const;
    bool isMasked() const { return operatorMasked || autoMasked || interruptMasked; }
    bool isActive() const { return !isMasked() && !error && (state || latch == 2); }
    bool isUnacknowledgedAlarm() const { return level >= levelAlarm && isActive() && !acknowledged; }

    // ---- names ----
    // The title, or the name when there is none.
    gstr getTitle();
    // The pattern with ^1 the display name: the override, else the title, else the name.
    void getDisplayName(gstr& out, const gstr& pattern);
    gstr getDisplayName();
    // The ON (on non-zero) or OFF text as the block defines it, ignoring the saved texts.
    void getDefinedLogString(int32_t on, gstr& out);

    // ---- immediate run-time changes (scripts) ----
    void rename(gstr newName);
    void clearRename();
    void setOnLogText(gstr text);
    void setOffLogText(gstr text);
    void clearOnLogText();
    void clearOffLogText();

    // ---- deferred run-time changes (the data-configuration dialog) ----
    // The caller holds dataMutex across the setters (a null text clears) and the supplement's
    // own setters, then calls commitUserData, which releases it.
    void setNameOverride(const gstr& text);
    void setSavedOnLogString(const gstr& text);
    void setSavedOffLogString(const gstr& text);
    void commitUserData();

    // ---- indicators, summaries, followers ----
    void attachIndicator(gregisterIndicator* indicator);
    void detachIndicator(gregisterIndicator* indicator);
    void addSummary(gregisterSummaryInterface* summary) { summaries.push_back(summary); }
    // Puts the follower first and gives its register this register's retrigger flag.
    void addFollower(gregisterFollower* follower);
    void clearFollowers();
    // When there are followers: a propagation request with the value 1 for all of them,
    // appended to the list for the caller to queue.
    void propagateToFollowers(std::vector<std::unique_ptr<grequest>>& requests);

    // ---- keyword block ----
    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    int isComplete() override;

    // ---- state changes and alarms (request-queue thread) ----
    // 1 when the new state was handled, 0 when it was no news.
    int setState(int32_t newState, int32_t force, int32_t reportReset);
    int acknowledge();
    // which: 1 set state, 0 reset, -1 the current state. Kind: the journal entry kind.
    void getOnOffLogString(gstr& out, plogKind& kind, int32_t which);
    void getAckLogString(gstr& out);
    void onUnmasked();
    void onMasked();
    void notifySummaries(int32_t newState);
    // A journal line of the register (nothing for an empty text), with its LOG_MODE.
    void writeJournal(const gstr& text, plogKind kind) const;
    // The kind of a journal entry of the register: what an ALARM register would write, or an
    // ordinary entry below ALARM.
    plogKind journalKindFor(plogKind alarmKind) const { return level >= levelAlarm ? alarmKind : plogKind::ordinary; }
    // Entering (on) or leaving an alarm.
    plogKind journalKindFor(bool on) const { return journalKindFor(on ? plogKind::alarmEntered : plogKind::alarmLeft); }
    // Where the register's journal lines show: LOG_MODE FILE ONLY keeps them out of the log windows.
    plogWindow journalWindow() const { return logMode == 1 ? plogWindow::hidden : plogWindow::shown; }
    // After a new value: every attached indicator redraws and blinks while the register is an
    // unacknowledged alarm (the screens' alarm marks follow the state changes, not the values).
    void refreshIndicators();
    // After a rename: every attached indicator redraws what carries the display name.
    void redrawIndicators();
    // Starts the call's program as a register event task when it names a defined program and
    // script tasks may start.
    void startTask(const gargumentList& call);

    // ---- masks, error flag and hiding (request-queue thread) ----
    // The operator mask (only where MASK allows it); quiet writes no journal line. The new
    // flag is stored as "Masked", or deleted when it equals the register's default (askMask).
    // An automatic or interrupt mask already set keeps the register silent either way.
    void setOperatorMask(maskState mask, registerNews news);
    // The data sources' mask; nothing where AUTO_MASK NO.
    void setAutoMasked(maskState mask);
    // The scripts' mask; always allowed.
    void setInterruptMasked(maskState mask);
    void updateMasks(int32_t automatic, int32_t interrupt);
    // quiet tells nobody (a new value clears the error that way).
    void setError(registerError newError, registerNews news);
    void setHidden(int32_t newHidden);
    void getMaskLogString(gstr& out, int32_t mask);

    // ---- the computer link ----
    // Record kinds of the station image: without the retrigger byte below peer version 509.
    enum : int32_t { oldRecordKind = 1, recordKind = 3 };

    // Neither LOCAL nor without a class: other computers know the register.
    bool isLinked() const;
    // The station-image record (nothing for a register that is not linked).
    void write(gbyteStream& stream);
    // What write reads, fetched toward the cache ahead of it: the register's own fields, and
    // once they are there, its supplement's.
    void prefetchRecord() const;
    void prefetchSupplement() const;
    // The record after its kind and name, into a mirror. Throws fsocketError::badData for a
    // malformed record, before anything of it is stored.
    void read(gbyteStream& stream, int32_t kind);
    // The message to every logged-on computer whose protocol version is at least
    // lowestVersion; only for a linked register of this station. A computer whose stream
    // fails is dropped; the others still get it.
    void broadcastChange(int32_t code, int32_t lowestVersion = 0);
    void writeChange(gbyteStream& stream, int32_t code);
    void writeState(gbyteStream& stream);
    void writeFullState(gbyteStream& stream);
    void writeStateBytes(gbyteStream& stream);
    // Readers on a mirror, after the code and the name; they throw fsocketError::badData for
    // bytes that are no flag, a latch outside 0 to 2 or a kind the mirror is not.
    void receiveChange(gbyteStream& stream, int32_t code);
    void readState(gbyteStream& stream);
    void readFullState(gbyteStream& stream);
    void readStateBytes(gbyteStream& stream);
    // The mirror's computer is no longer linked: what it last said is no value any more, so
    // the mirror is in error and its indicators take their error look (they stop blinking and
    // leave the screens' alarm lists). Its station's counts are reset by whoever calls this.
    void loseMirror();
    // The subscriber message to each session that follows the register: 9 while masked, else
    // 8 while in error, else 6 with the value.
    void notifySubscribers();
    // That message alone, not flushed.
    void writeSubscriberMessage(gbyteStream& stream);

private:
    template <class supplementType>
    supplementType* typedSupplement(gdatabaseTableType& type, const char* accessor);
    // The display name; the caller holds dataMutex.
    const gstr& displayNameLocked() const;
    const gstr& titleOrNameLocked() const;
    void formatDefinedLogString(int32_t on, gstr& out) const;
    // Step 10 of a state change: sound, activation and the ON or OFF program.
    void announceState(int32_t newState);
    void setIndicatorsBlinking(int32_t blinking, bool screenAlarm);
    void updateCounters(int32_t oldActive, int32_t oldUnacknowledged);
    // After a change of masks or error: the linked computers, then the subscribers.
    void tellLinks(int32_t code);
    struct stateBytes;
    static stateBytes readValidStateBytes(gbyteStream& stream);
    void applyStateBytes(const stateBytes& bytes, int32_t oldActive, int32_t oldUnacknowledged);
    // What a mirror does after a change: the indicators blink with its unacknowledged alarm.
    void refreshMirrorIndicators();
};

class glinkConnection;
using gregisterLinkSession = glinkConnection;

// At a computer's log-on: message 11 of every linked register of this station, each under the
// connection's lock while the session stays logged on, and with the journal flag its journal
// texts (with alarmsOnly, only those of active alarms). False when the session was dropped.
bool sendAllRegisters(gregisterLinkSession& session, int32_t withJournal, int32_t alarmsOnly);
// The station-image record of one register of a linked computer's station: its name, then what
// gregister::read reads; the mirror is found or made in the station's table. A record that
// ends early is malformed (fsocketError::badData).
gregister& readRegisterRecord(gremoteStation& station, gbyteStream& stream, int32_t kind);
// A register message of a linked computer after its code: the name, then the rest, applied to
// the mirror of that name. An unknown name or a message that ends early is malformed.
void receiveRegisterMessage(gremoteStation& station, gbyteStream& stream, int32_t code);

// After a station is opened or a linked computer's station is loaded: every register of the
// local station (the local-station marker) or of that station tells its indicators to redraw.
void redrawRegisterIndicators(gremoteStation* station);
