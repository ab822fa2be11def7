/*
 * Passes the outcome of a command's runs to the references that read it, and remembers which
 * parameter combinations are switched off. Subscribers are picked by comparing their fixed values
 * with those of the run, while the enable flags are found by a key built from the declared
 * parameters. One mutex guards both collections.
 */
#include "stationobjects/g2deviceCommand.h"

#include <cstring>

#include "stationobjects/g2command.h"
#include "stationobjects/g2device.h"
#include "stationobjects/g2driverObjectSubscription.h"
#include "stationobjects/gdriver.h"

g2deviceCommand::~g2deviceCommand() = default;

// The fixed values are copied, so the caller's table may go away; the node is held by pointer and
// must outlive its use here. An earlier run is not replayed to a new subscriber.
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
        const gparameterDeclarationList* declarations = definition ? &definition->parameters : nullptr;
        for (const std::unique_ptr<subscriber>& s : list)
            if (runValues.matchesFixedValues(s->fixedValues, declarations))
                told.push_back(s->node);
    }
    for (g2driverObjectSubscription* node : told)
        node->commandRun(runValues, run);
}

// The key follows declaration order, not the order of the given values. With parameters A and B
// and a default of 0 for B, giving A=3 and giving B=0, A=3 yield the same key and so the same
// flag.
std::string g2deviceCommand::selectionOf(const g2driverParameterValueHashtable& values) const
{
    std::string key;
    if (!definition)
        return key;
    // INTERNAL_PARAM values are the command's own: they select nothing.
    for (const gparameterDeclaration* d = definition->parameters.first; d; d = d->nextInList) {
        if (d->flag == 1 || d->type < gtypedValue::bistate || d->type > gtypedValue::string)
            continue;
        const gtypedValue* v = values.valueFor(*d);
        g2driverParameterValueHashtable::appendSelectionKey(key, v ? *v : defaultTypedValue(d->type));
    }
    return key;
}

int32_t g2deviceCommand::isEnabledFor(const g2driverParameterValueHashtable& values)
{
    std::string key = selectionOf(values);
    gmutexLock lock(mutex);
    return disabledRuns.count(key) ? 0 : 1;
}

// Only disabled combinations are stored, so enabling one that was not disabled, or disabling one
// twice, changes nothing.
void g2deviceCommand::setEnabledFor(const g2driverParameterValueHashtable& values, int32_t flag)
{
    std::string key = selectionOf(values);
    gmutexLock lock(mutex);
    if (flag)
        disabledRuns.erase(key);
    else
        disabledRuns.insert(std::move(key));
}
