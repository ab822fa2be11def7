/*
 * Holds what registers of every class share: their memory, the supplement that their class calls
 * for, their names and log texts, and the links to indicators and followers. Texts change in two
 * ways. rename, clearRename and the log text calls lock, change and store at once; the set calls
 * only mark a change under the caller's lock, and commitUserData carries it out. Either way
 * dataMutex is released before the settings store, the links or the indicators are reached.
 */
#include "registers/gregister.h"

#include <string>
#include <utility>

#include "base/gblockPool.h"
#include "base/gexception.h"
#include "definition/gdatabaseTableType.h"
#include "network/gremoteStation.h"
#include "platform/sanitizers.h"
#include "registers/gregisterAnalogSupplement.h"
#include "registers/gregisterBistateSupplement.h"
#include "registers/gregisterDigitalSupplement.h"
#include "registers/gregisterFollower.h"
#include "registers/gregisterIndicator.h"
#include "registers/gregisterNeighbours.h"
#include "registers/gregisterStringSupplement.h"
#include "registers/gregisterTable.h"
#include "registers/gregisterTexts.h"
#include "registers/grequestPropagateState.h"
#include "registers/registerData.h"

namespace {
// Null and empty are different texts here: an empty saved text silences a line, a null one
// lets the defined text through.
bool sameText(const gstr& a, const gstr& b) { return a.isNull() == b.isNull() && a == b; }
}

namespace {
// Never destroyed: registers of the static tables go after every static of this file.
gblockPool& registerPool()
{
    static gblockPool* const pool = new gblockPool(sizeof(gregister));
    return *pool;
}
}

// Under the sanitizers every register comes from the heap, so that a leaked register, or what
// only a freed one still points to, is reported as it would be without the pool (the pool's
// blocks would be scanned as roots); the pool itself is tested on its own.
constexpr bool registersPooled = !sanitizedBuild;

// Neither is inlined: where the table's createElement inlined one of them, g++ paired what it
// saw of it (the global new or delete of the unpooled branch) with the register's other one and
// refused the build (-Wmismatched-new-delete), though that branch frees only what the global new
// gave. Out of line, the compiler sees the register's own pair.
namespace {
// The innermost run on this thread, or null when there is none; being per thread, its arrays need
// no lock in new and delete.
thread_local gregister::madeByTheRun* runInUse = nullptr;
}

[[gnu::noinline]] void* gregister::operator new(std::size_t size)
{
    // A derived class of another size does not fit the pool's blocks and goes to the heap.
    if (!registersPooled || size != sizeof(gregister))
        return ::operator new(size);
    madeByTheRun* made = runInUse;
    if (!made)
        return registerPool().take();
    // An empty run fetches a whole batch in one call to the pool, so the next registers are served
    // from the array alone.
    if (made->takenCount == 0) {
        registerPool().take(made->taken, madeByTheRun::run);
        made->takenCount = madeByTheRun::run;
    }
    return made->taken[--made->takenCount];
}

[[gnu::noinline]] void gregister::operator delete(void* object, std::size_t size) noexcept
{
    // The same test as in operator new, so that each block goes back to where it came from.
    if (!registersPooled || size != sizeof(gregister)) {
        ::operator delete(object);
        return;
    }
    madeByTheRun* made = runInUse;
    if (!made) {
        registerPool().give(object);
        return;
    }
    made->given[made->givenCount++] = object;
    // Emptied as soon as it is full, so the store above has a free place at the next delete.
    if (made->givenCount == madeByTheRun::run) {
        registerPool().give(made->given, madeByTheRun::run);
        made->givenCount = 0;
    }
}

// Runs may nest: the one in force is remembered here and put back by the destructor, so runs must
// end in reverse order on the thread that began them.
gregister::madeByTheRun::madeByTheRun() : outer(runInUse) { runInUse = this; }

gregister::madeByTheRun::~madeByTheRun()
{
    runInUse = outer;
    if (!registersPooled)
        return;
    // Blocks fetched but not used go back too, along with the freed ones that did not fill a
    // batch.
    registerPool().give(taken, takenCount);
    registerPool().give(given, givenCount);
}

void gregister::keepRoomFor(size_t registers)
{
    if (registersPooled)
        registerPool().keepRoomFor(registers);
}

void gregister::releaseRoomFor(size_t registers)
{
    if (registersPooled)
        registerPool().releaseRoomFor(registers);
}

gregister::gregister() : station(localStation) {}

gregister::~gregister()
{
    // Unlinks the followers while they can still be reached, so that none keeps a pointer into
    // this register's list.
    clearFollowers();
    // The supplement goes before the register's other parts, which it may still look at.
    supplement.reset();
}

namespace {
std::unique_ptr<gregisterSupplement> createSupplement(gdatabaseTableType* type, gregister& owner)
{
    if (type == &bistateRegisterType)
        return std::make_unique<gregisterBistateSupplement>(owner);
    if (type == &digitalRegisterType)
        return std::make_unique<gregisterDigitalSupplement>(owner);
    if (type == &analogRegisterType)
        return std::make_unique<gregisterAnalogSupplement>(owner);
    if (type == &stringRegisterType)
        return std::make_unique<gregisterStringSupplement>(owner);
    // A type that is none of the four gives a register without a supplement, so callers must allow
    // for null.
    return nullptr;
}
}

void gregister::setClass(gdatabaseTableType* type)
{
    // The first class given stays; a later call does nothing, even with another type.
    if (registerClass)
        return;
    registerClass = type;
    if (supplement)
        throw gtextException("supplement not NULL in gregister::setClass()");
    supplement = createSupplement(type, *this);
}

// Fixes the class of a register that has none yet, so asking is not a plain read:
// getDigitalSupplement on a new register makes it digital, and getBistateSupplement then returns
// null. The cast rests on registerClass, which has just been checked against the type that
// supplementType belongs to.
template <class supplementType>
supplementType* gregister::typedSupplement(gdatabaseTableType& type, const char* accessor)
{
    if (!registerClass) {
        if (supplement)
            throw gtextException(std::string("supplement not NULL in gregister::") + accessor + "()");
        registerClass = &type;
        supplement = createSupplement(&type, *this);
    }
    if (registerClass != &type)
        return nullptr;
    return static_cast<supplementType*>(supplement.get());
}

gregisterBistateSupplement* gregister::getBistateSupplement()
{
    return typedSupplement<gregisterBistateSupplement>(bistateRegisterType, "getBistateSupplement");
}

gregisterDigitalSupplement* gregister::getDigitalSupplement()
{
    return typedSupplement<gregisterDigitalSupplement>(digitalRegisterType, "getDigitalSupplement");
}

gregisterAnalogSupplement* gregister::getAnalogSupplement()
{
    return typedSupplement<gregisterAnalogSupplement>(analogRegisterType, "getAnalogSupplement");
}

gregisterStringSupplement* gregister::getStringSupplement()
{
    return typedSupplement<gregisterStringSupplement>(stringRegisterType, "getStringSupplement");
}

bool gregister::isOfLocalStation() const { return station == localStation; }

// ---- names ----

const gstr& gregister::titleOrNameLocked() const { return title.isNull() ? name : title; }

// The order is override, then title, then name. A null text passes the choice on, while an empty
// one is taken as it is. The caller holds dataMutex, which is why the public getters lock and then
// return a copy.
const gstr& gregister::displayNameLocked() const { return nameOverride.isNull() ? titleOrNameLocked() : nameOverride; }

gstr gregister::getTitle()
{
    gmutexLock lock(dataMutex);
    return titleOrNameLocked();
}

void gregister::getDisplayName(gstr& out, const gstr& pattern)
{
    gmutexLock lock(dataMutex);
    // Cleared first because appendFormat adds to what is there.
    out = gstr();
    out.appendFormat(pattern, displayNameLocked());
}

gstr gregister::getDisplayName()
{
    gmutexLock lock(dataMutex);
    return displayNameLocked();
}

// Appends to out without clearing it, with dataMutex held by the caller. A defined text wins, and
// an empty one ends here with nothing written. With a null one the level picks a standard text,
// short or long for alarms.
void gregister::formatDefinedLogString(int32_t on, gstr& out) const
{
    const gstr& given = on ? onLogString : offLogString;
    if (!given.isNull()) {
        if (given.length > 0)
            out.appendFormat(given, displayNameLocked());
        return;
    }
    int id = 0;
    if (level >= levelAlarm)
        id = on ? (isYes(newLogStrings) ? registerTexts::alarmOnShort : registerTexts::alarmOn)
                : (isYes(newLogStrings) ? registerTexts::alarmOffShort : registerTexts::alarmOff);
    else if (level == levelStatus)
        id = on ? registerTexts::statusOn : registerTexts::statusOff;
    // A level that is neither status nor alarm has no standard text, so nothing is written.
    if (!id)
        return;
    gstr pattern;
    pattern.loadString(id);
    out.appendFormat(pattern, displayNameLocked());
}

void gregister::getDefinedLogString(int32_t on, gstr& out)
{
    gmutexLock lock(dataMutex);
    out = gstr();
    formatDefinedLogString(on, out);
}

// ---- immediate run-time changes ----

void gregister::rename(gstr newName)
{
    bool stored = false;
    {
        gmutexLock lock(dataMutex);
        // Nothing changes when the new name is the one already shown by the override, or by the
        // title or name when there is no override.
        if (nameOverride.isNull() ? newName == titleOrNameLocked() : newName == nameOverride)
            return;
        // Going back to the defined name drops the override instead of storing a copy. With title
        // "Pump" and override "P1", renaming to "Pump" leaves the override null and deletes the
        // stored name.
        if (newName == titleOrNameLocked())
            nameOverride = gstr();
        else
            nameOverride = std::move(newName);
        stored = !nameOverride.isNull();
        // Copied out under the lock, since nameOverride may change once it is released.
        newName = nameOverride;
    }
    if (isYes(keepSettings)) {
        // Stored under the defined name, which a rename does not touch, so the entry can be found
        // again.
        if (stored)
            setRegisterName(newName, name);
        else
            deleteRegisterName(name);
    }
    broadcastChange(linkCode::displayName);
    redrawIndicators();
}

void gregister::clearRename()
{
    {
        gmutexLock lock(dataMutex);
        if (nameOverride.isNull())
            return;
        nameOverride = gstr();
    }
    if (isYes(keepSettings))
        deleteRegisterName(name);
    broadcastChange(linkCode::displayName);
    redrawIndicators();
}

namespace {
// Serves both log texts: saved refers to one of the register's own members and store is the
// matching settings call. The text is compared and replaced under the lock, then stored after it
// is released.
void replaceSavedText(gregister& reg, gstr& saved, gstr text, bool (*store)(const gstr&, const gstr&))
{
    {
        gmutexLock lock(reg.dataMutex);
        if (sameText(text, saved))
            return;
        saved = text;
    }
    if (isYes(reg.keepLogStrings))
        store(text, reg.name);
}

void clearSavedText(gregister& reg, gstr& saved, bool (*remove)(const gstr&))
{
    {
        gmutexLock lock(reg.dataMutex);
        // No comparison here: the stored text is removed even when the saved one was null already.
        saved = gstr();
    }
    if (isYes(reg.keepLogStrings))
        remove(reg.name);
}
}

void gregister::setOnLogText(gstr text) { replaceSavedText(*this, savedOnLogString, std::move(text), setRegisterOnLogString); }

void gregister::setOffLogText(gstr text) { replaceSavedText(*this, savedOffLogString, std::move(text), setRegisterOffLogString); }

void gregister::clearOnLogText() { clearSavedText(*this, savedOnLogString, deleteRegisterOnLogString); }
void gregister::clearOffLogText() { clearSavedText(*this, savedOffLogString, deleteRegisterOffLogString); }

// ---- deferred run-time changes ----

void gregister::setNameOverride(const gstr& text)
{
    // Like the two setters below, it takes no lock: the caller holds dataMutex from the first
    // change until commitUserData. The mark stays once raised, so changing a text and changing it
    // back still counts as a change.
    if (sameText(text, nameOverride))
        return;
    nameOverride = text;
    nameChanged = 1;
}

void gregister::setSavedOnLogString(const gstr& text)
{
    if (sameText(text, savedOnLogString))
        return;
    savedOnLogString = text;
    onLogChanged = 1;
}

void gregister::setSavedOffLogString(const gstr& text)
{
    if (sameText(text, savedOffLogString))
        return;
    savedOffLogString = text;
    offLogChanged = 1;
}

// Call it with dataMutex held; it returns with the mutex released, so the caller must not release
// it again.
void gregister::commitUserData()
{
    // Everything is copied under the mutex the caller took, which is then released before the
    // settings store, the supplement and the links are called (the one lock order).
    const bool renamed = nameChanged != 0, on = onLogChanged != 0, off = offLogChanged != 0;
    const bool kind = supplementChanged != 0;
    gstr newName = nameOverride, onText = savedOnLogString, offText = savedOffLogString;
    // Cleared under the same hold as the copies, so a change made after the release raises its
    // mark again and waits for the next commit.
    nameChanged = onLogChanged = offLogChanged = supplementChanged = 0;
    dataMutex.release();

    if (renamed && isYes(keepSettings)) {
        if (newName.isNull())
            deleteRegisterName(name);
        else
            setRegisterName(newName, name);
    }
    if (isYes(keepLogStrings)) {
        // A null text deletes the stored entry, while an empty one is stored, because it has a
        // meaning of its own.
        if (on)
            onText.isNull() ? deleteRegisterOnLogString(name) : setRegisterOnLogString(onText, name);
        if (off)
            offText.isNull() ? deleteRegisterOffLogString(name) : setRegisterOffLogString(offText, name);
    }
    if (renamed)
        broadcastChange(linkCode::displayName);
    if (kind && supplement)
        supplement->updateChangedUserData();
    if (renamed)
        redrawIndicators();
}

// A new display name shows in the labels and captions that carry it.
void gregister::redrawIndicators()
{
    for (gregisterIndicator* indicator : indicators)
        indicator->redraw();
}

// ---- indicators and followers ----

void gregister::attachIndicator(gregisterIndicator* indicator) { indicators.push_back(indicator); }

void gregister::detachIndicator(gregisterIndicator* indicator) { std::erase(indicators, indicator); }

void gregister::addFollower(gregisterFollower* follower)
{
    // Added at the front, so walks meet the newest follower first. The link lies inside the
    // follower, which can therefore be in one register's list at a time.
    follower->nextFollower = followers;
    followers = follower;
    // Written only when it differs: the following register is read meanwhile on the
    // request-queue thread.
    gregister& following = follower->followingRegister();
    if (following.retrigger != retrigger)
        following.retrigger = retrigger;
}

void gregister::clearFollowers()
{
    // Only unlinks: the followers are not deleted here. The next one is read before the link is
    // cleared, or the rest of the list would be lost.
    while (followers) {
        gregisterFollower* next = followers->nextFollower;
        followers->nextFollower = nullptr;
        followers = next;
    }
}

void gregister::propagateToFollowers(std::vector<std::unique_ptr<grequest>>& requests)
{
    // Without followers the caller's list stays as it was, with no empty request added.
    if (!followers)
        return;
    // One request carries all the followers. It is only handed to the caller's list here, and
    // queuing it is left to the caller.
    auto request = std::make_unique<grequestPropagateState>(*this, 1);
    for (gregisterFollower* f = followers; f; f = f->nextFollower)
        request->addFollower(f);
    requests.push_back(std::move(request));
}

void redrawRegisterIndicators(gremoteStation* station)
{
    auto redrawAll = [](const jhashTypedTable<gregister>& table) {
        jhashIterator it(table);
        jhashKeyedObject* element = nullptr;
        while (it.get(element))
            for (gregisterIndicator* indicator : jhashTypedTable<gregister>::elementOf(element)->indicators)
                indicator->redraw();
    };
    // The local station's registers are in the global table; those of another station are reached
    // through withTables, and the redraw runs inside that call.
    if (station == localStation)
        redrawAll(gregisterTable);
    else
        station->withTables([&](const gremoteStation::constTables& tables) { redrawAll(tables.registers); });
}
