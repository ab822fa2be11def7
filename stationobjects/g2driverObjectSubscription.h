#pragma once
// A reference's subscription on one device: a member of the reading object's list (which
// finds the record that a notice concerns) and a dependent of what the reference reads (a data
// object's leaves, or a command's runs). Each notice merges the values that selected the
// source's value with the reference's own, finds the reader's record for them and hands it to
// the reference.
#include <cstdint>

#include "definition/gobserver.h"
#include "stationobjects/g2driverParameterValueHashtable.h"

class g2deviceDataObject;
class g2driverObjectRefCore;
class g2serialObjectParameterValueTreeLeaf;
class g2serialTransaction;

class g2driverObjectSubscription : public gobserver {
public:
    // observed: the data object the reference reads; null for a command's subscriber.
    g2driverObjectSubscription(g2driverObjectRefCore& reference, g2deviceDataObject* observed);

    g2driverObjectRefCore& reference;
    g2deviceDataObject* observed;
    gobserverGroup* list = nullptr; // not owned: the list owns the node
    int32_t position = -1;

    void attach(gobserverGroup& owningList, int32_t at) override;
    // The reader has a new combination of values: when that combination gives a value to a
    // parameter of the observed object that the reference leaves open, the value it selects
    // is delivered.
    void notify(const g2driverParameterValueHashtable& parameters) override;

    // The notices, one per kind of change of what is read.
    void valueChanged(const g2driverParameterValueHashtable& sourceValues, const g2serialObjectParameterValueTreeLeaf& leaf);
    void maskChanged(const g2driverParameterValueHashtable& sourceValues, int32_t flag);
    void refresh(const g2driverParameterValueHashtable& sourceValues);
    // A run of the command: after a valid reply with the run, else with null.
    void commandRun(const g2driverParameterValueHashtable& runValues, const g2serialTransaction* run);

private:
    bool findingRecord = false;

    template <class tellType>
    void tell(const g2driverParameterValueHashtable& sourceValues, tellType what);
};
