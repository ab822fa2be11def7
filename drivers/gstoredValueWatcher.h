#pragma once
// Keeps the run-time values of a data object fed by SOURCE PARAMETER across station starts,
// and hands the object's DEFAULT to its instances once the station has started.
//
// One watcher per device's entry of such an object whose PARAMETER says PERSISTENT YES or
// gives a DEFAULT; each new watcher goes to the front of `storedValueWatchers`. The station's
// start request (on the request-queue thread) loads each watcher once, newest first: the values
// stored under the entry's "Serial Object Data" key, one per combination of the object's
// parameter values, go to their instances first; then DEFAULT goes to every instance that got
// none, and later to each instance as it is made.
//
// After the start, every change of an instance is written back (PERSISTENT YES only), on the
// thread that made it: a value equal to DEFAULT deletes the stored one, so that the next start
// gives DEFAULT again. A value that cannot be stored stays in force for the station session;
// the first such failure of a session is journaled, the others are not.
//
// The watcher belongs to the entry's list of readers and goes with the station's model; a
// watcher of a station that never started leaves neither registry values nor list links.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/glockOrder.h"
#include "base/gregistryKey.h"
#include "base/gsyncObjects.h"
#include "definition/gobserver.h"
#include "stationobjects/g2deviceDataObject.h"

class gparameterProcessor;

class gstoredValueWatcher : public gobserver, public g2dataObjectListener, public gserialStoredObject {
public:
    gstoredValueWatcher(gparameterProcessor& processor, g2deviceDataObject& entry);
    ~gstoredValueWatcher() override;

    // The next older watcher (storedValueWatchers' chain).
    gstoredValueWatcher* next() const { return older; }
    bool isStarted() const { return started; }

    // The start of this watcher: stored values, then DEFAULT. Once; later calls do nothing.
    void load();

    // A new instance of the object: it takes DEFAULT when the station has started.
    void notify(const g2driverParameterValueHashtable& parameters) override;
    void attach(gobserverGroup& list, int32_t at) override;
    // The write-back of an instance's new value.
    void valueChanged(g2serialObjectParameterValueTreeLeaf& leaf, const g2driverParameterValueHashtable& parameters) override;

    // The store's names: the port, the device and the object; the object's parameters.
    gstr storedName() const override;
    gstr storedOwnerName() const override;
    gstr storedOwnerOwnerName() const override;
    int32_t storedParameterCount() const override;
    gstr storedParameterName(int32_t index) const override;
    int32_t storedParameterKind(int32_t index) const override;

private:
    // Adds the value name of each instance given a stored value.
    void loadStored(std::unordered_set<std::string>& loaded);
    // The store's name of an instance ("Value" for an object without parameters).
    std::string valueName(const g2driverParameterValueHashtable& parameters) const;
    // The instance's record, made when new; null outside a reader's list.
    g2serialObjectSourceData* recordOf(const g2driverParameterValueHashtable& parameters);
    void deliverDefault(const g2driverParameterValueHashtable& parameters);
    bool equalsDefault(const g2serialObjectParameterValueTreeLeaf& leaf) const;
    bool store(const g2serialObjectParameterValueTreeLeaf& leaf, const g2driverParameterValueHashtable& parameters);
    const gparameterDeclaration* declaration(int32_t index) const;

    gparameterProcessor& processor;
    g2deviceDataObject& entry;
    gstoredValueWatcher* older = nullptr;
    gobserverGroup* list = nullptr;
    int32_t position = -1;
    // Set once by the start walk; instances may be made on other threads meanwhile.
    std::atomic<bool> started{false};
    std::atomic<bool> loading{false}; // values being loaded (or DEFAULT imposed) are not written back
    gmutex knownMutex{glockRank::storedValueKnown};
    std::vector<std::unique_ptr<g2driverParameterValueHashtable>> known; // guarded by knownMutex
};

// The newest watcher, or null.
gstoredValueWatcher* storedValueWatchers();

// The first value of a station session that could not be stored is journaled with this text
// (the value's name, the object's); forgetStoredValueFailures (the station's model is
// destroyed) lets the next one be journaled again.
constexpr int storedValueNotStoredText = 59280;
void forgetStoredValueFailures();
