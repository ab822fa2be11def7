#pragma once
// A data object of a structured driver as one device runs it: one value (a leaf) per
// combination of the object's parameter values, kept by that combination. Register bindings
// attach to the leaf their parameter values select; references that read the object subscribe
// and become dependents of every leaf whose values they do not fix otherwise. What the object's
// own SOURCE reads is subscribed into `readers`, whose members find this object's records.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/glockOrder.h"
#include "base/gobject.h"
#include "base/gsyncObjects.h"
#include "definition/gobserver.h"
#include "stationobjects/g2driverParameterValueHashtable.h"
#include "stationobjects/g2serialObjectParameterValueTreeLeaf.h"

class g2device;
class g2deviceDataObject;
class g2driverObjectSubscription;
class g2serialObject;
class gdeviceObjectBinding;

// Told of every value that a source delivers to the object (not of values that only pass).
class g2dataObjectListener {
public:
    virtual ~g2dataObjectListener() = default;
    virtual void valueChanged(g2serialObjectParameterValueTreeLeaf& leaf, const g2driverParameterValueHashtable& parameters) = 0;
};

// The list into which the object's SOURCE subscribes: its members' records are the records of
// this object's leaves.
class g2dataObjectReaders : public gobserverGroup {
public:
    explicit g2dataObjectReaders(g2deviceDataObject& reader) : reader(reader) {}
    g2serialObjectSourceData* memberRecord(int32_t at, const g2driverParameterValueHashtable& parameters) override;
    const gparameterDeclarationList* readerParameters() const override;

private:
    g2deviceDataObject& reader;
};

class g2deviceDataObject : public gobject {
public:
    g2device* device = nullptr;
    g2serialObject* definition = nullptr;       // the driver's data object of that name; not owned
    gmutex mutex{glockRank::deviceLeaves};      // guards the leaves' table
    g2dataObjectListener* listener = nullptr;   // not owned
    std::vector<g2dataObjectListener*> keepers; // the stored-value watchers, told after the listener; not owned
    // Non-zero while register bindings are to hear of changes.
    int32_t observersEnabled = 0;
    gdeviceObjectBinding* firstBinding = nullptr; // chained through their next binding
    g2dataObjectReaders readers{*this};

    g2deviceDataObject() = default;
    ~g2deviceDataObject() override;

    // The leaf of the combination that the values select, made when new: a value that is
    // missing or of another type stands for the parameter's default. A new leaf is attached to
    // the dependents that its values match, and the readers of the object are told of it.
    g2serialObjectParameterValueTreeLeaf& leafFor(const g2driverParameterValueHashtable& parameters);
    // The leaf of that combination when it exists.
    g2serialObjectParameterValueTreeLeaf* findLeaf(const g2driverParameterValueHashtable& parameters);
    int32_t leafCount();
    // The leaves whose values equal every value given (a parameter not given selects them all),
    // in no particular order. Request-queue thread: the table does not change meanwhile.
    std::vector<g2serialObjectParameterValueTreeLeaf*> leavesSelectedBy(const g2driverParameterValueHashtable& given);

    // Once every data object of the device exists: attaches the bindings to their leaves,
    // lets the SOURCE subscribe to what it reads on the device, and makes the first leaf.
    void start();

    // A reference that reads this object: a dependent of every leaf that its fixed values
    // match, now and later. Its current value (when valid) is delivered at once.
    void addDependent(g2driverObjectSubscription& node, const g2driverParameterValueHashtable& fixedValues);
    // The value that the selection picks, handed to one subscription as a value change; nothing
    // while the leaf holds no valid value.
    void deliver(g2driverObjectSubscription& node, const g2driverParameterValueHashtable& selection);

    // The device was disabled (1): the register sources of every leaf learn that its value is
    // missing; or enabled (0): they are unmasked, should an automatic mask be left. Request-queue
    // thread.
    void notifyActivity(int32_t flag);

    // The leaf's call when a source delivered to it.
    void valueChanged(g2serialObjectParameterValueTreeLeaf& leaf, const g2driverParameterValueHashtable& parameters);

private:
    struct dependent {
        g2driverObjectSubscription* node;
        g2driverParameterValueHashtable fixedValues;
    };
    std::unordered_map<std::string, std::unique_ptr<g2serialObjectParameterValueTreeLeaf>> leaves;
    std::vector<std::unique_ptr<dependent>> dependents;

    // The combination's key, and the values it consists of (in declaration order).
    std::string selectionOf(const g2driverParameterValueHashtable& parameters, g2driverParameterValueHashtable* values) const;
    bool matches(const dependent& d, const g2serialObjectParameterValueTreeLeaf& leaf) const;
};

// The device's entry for the data object of that name, made (and recorded as the device's)
// when it has none. Run-time entries are never undefined references.
g2deviceDataObject& enterDataObject(g2device& device, const gstr& name);
