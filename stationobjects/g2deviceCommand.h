#pragma once
// A command of a structured driver as one device runs it. References that read the command's
// replies subscribe here with the parameter values they fix; each completed run of the command
// notifies the subscribers whose fixed values the run's values match.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/glockOrder.h"
#include "base/gobject.h"
#include "base/gsyncObjects.h"
#include "stationobjects/g2driverParameterValueHashtable.h"

class g2command;
class g2device;
class g2driverObjectSubscription;
class g2serialTransaction;

class g2deviceCommand : public gobject {
public:
    g2device* device = nullptr;
    g2command* definition = nullptr; // the driver's command of that name; not owned
    int32_t subscribers = 0;
    gmutex mutex{glockRank::deviceCommand}; // guards the subscriber list and the enable flags

    g2deviceCommand() = default;
    ~g2deviceCommand() override;

    void addSubscriber(g2driverObjectSubscription& node, const g2driverParameterValueHashtable& fixedValues);
    // A run with these parameter values ended: with the run after a valid reply, with null
    // after any other outcome (the subscribers lose their value).
    void notifySubscribers(const g2driverParameterValueHashtable& runValues, const g2serialTransaction* run);

    // Whether runs with these parameter values are sent: 1 until a script disables them. The
    // values select by the command's declared parameters (a missing one stands for its
    // default), so runs that differ only in other names share their flag.
    int32_t isEnabledFor(const g2driverParameterValueHashtable& values);
    void setEnabledFor(const g2driverParameterValueHashtable& values, int32_t flag);

private:
    struct subscriber {
        g2driverObjectSubscription* node;
        g2driverParameterValueHashtable fixedValues;
    };
    std::vector<std::unique_ptr<subscriber>> list;
    std::set<std::string> disabledRuns; // selections, as selectionOf makes them

    std::string selectionOf(const g2driverParameterValueHashtable& values) const;
};

// The device's entry for the command of that name, made when it has none.
g2deviceCommand& enterDeviceCommand(g2device& device, const gstr& name);
