#include "stationobjects/g2deviceCommand.h"

#include "definition/g2command.h"
#include "stationobjects/g2device.h"
#include "stationobjects/g2driverObjectSubscription.h"
#include "stationobjects/gdriver.h"

g2deviceCommand::~g2deviceCommand() = default;

void g2deviceCommand::addSubscriber(g2driverObjectSubscription& node, const g2driverParameterValueHashtable& fixedValues)
{
    auto s = std::make_unique<subscriber>(subscriber{&node, g2driverParameterValueHashtable(fixedValues)});
    gmutexLock lock(mutex);
    list.push_back(std::move(s));
    ++subscribers;
}

void g2deviceCommand::notifySubscribers(const g2driverParameterValueHashtable& runValues, const g2serialTransaction* run)
{
    // Chosen under the lock, told without it: a subscriber may subscribe in turn.
    std::vector<g2driverObjectSubscription*> told;
    {
        gmutexLock lock(mutex);
        for (const std::unique_ptr<subscriber>& s : list) {
            bool match = true;
            jhashIterator fixed(s->fixedValues);
            gtypedValue* v = nullptr;
            while (match && fixed.get(v)) {
                const gparameterDeclaration* declared = definition ? definition->parameters.findElement(v->name) : nullptr;
                if (!declared || declared->type != v->kind)
                    continue;
                const gtypedValue* given = runValues.valueFor(*declared);
                match = g2driverParameterValueHashtable::sameValue(given ? *given : gtypedValueDefaults[v->kind], *v);
            }
            if (match)
                told.push_back(s->node);
        }
    }
    for (g2driverObjectSubscription* node : told)
        node->commandRun(runValues, run);
}

g2deviceCommand& enterDeviceCommand(g2device& device, const gstr& name)
{
    g2deviceCommand* entry = device.commands.findElement(name);
    if (!entry) {
        int32_t notCounted = 0;
        entry = device.commands.crossReferenceElement(name, notCounted);
        entry->defined = 1;
    }
    entry->device = &device;
    if (!entry->definition && device.driver)
        entry->definition = device.driver->commands.findElement(name);
    return *entry;
}
