#include "drivers/gparameterProcessor.h"

#include <cmath>

#include "base/gsyncObjects.h"
#include "definition/g2serialObject.h"
#include "definition/gkeywordTokens.h"

namespace {

// The instances of one data object on one device, as its readers' list makes them.
class parameterInstances : public gobserver {
public:
    explicit parameterInstances(gparameterProcessor& processor);
    ~parameterInstances() override;

    gparameterProcessor& processor;
    parameterInstances* next = nullptr;  // the process-wide chain, newest first
    gobserverGroup* list = nullptr;
    int32_t position = -1;
    bool started = false;
    std::vector<std::unique_ptr<g2driverParameterValueHashtable>> known;

    void attach(gobserverGroup& owningList, int32_t at) override
    {
        list = &owningList;
        position = at;
    }
    void notify(const g2driverParameterValueHashtable& parameters) override;
    void deliver(const g2driverParameterValueHashtable& parameters);
};

gmutex& chainMutex()
{
    static gmutex mutex;
    return mutex;
}

parameterInstances*& chainHead()
{
    static parameterInstances* head = nullptr;
    return head;
}

parameterInstances::parameterInstances(gparameterProcessor& processor) : processor(processor)
{
    gmutexLock lock(chainMutex());
    next = chainHead();
    chainHead() = this;
}

// The lists go with the model, after the request-queue thread has stopped.
parameterInstances::~parameterInstances()
{
    gmutexLock lock(chainMutex());
    parameterInstances** link = &chainHead();
    while (*link && *link != this)
        link = &(*link)->next;
    if (*link)
        *link = next;
}

void parameterInstances::notify(const g2driverParameterValueHashtable& parameters)
{
    known.push_back(std::make_unique<g2driverParameterValueHashtable>(parameters));
    if (started)
        deliver(parameters);
}

void parameterInstances::deliver(const g2driverParameterValueHashtable& parameters)
{
    if (!list)
        return;
    if (g2serialObjectSourceData* record = list->memberRecord(position, parameters))
        processor.deliverDefault(*record, parameters);
}

}

int gparameterProcessor::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwDEFAULT: {
        if (defaultGiven)
            return setter::givenTwice;
        const g2serialObject* object = descriptor();
        valueKind kind = object ? object->valueType : valueKind::none;
        const char* next = nullptr;
        switch (kind) {
        case valueKind::bistate: {
            int32_t word = -1;
            if (parseKeyword(value.c_str(), word) != 1 || (word != kwON && word != kwOFF))
                return setter::badValue;
            defaultInteger = word == kwON ? 1 : 0;
            break;
        }
        case valueKind::digital:
            if (parseUnsigned(value.c_str(), defaultInteger) != 1)
                return setter::badValue;
            break;
        case valueKind::analog:
            if (parseDouble(value.c_str(), defaultReal) != 1 || !std::isfinite(defaultReal))
                return setter::badValue;
            break;
        case valueKind::string: {
            gstr text;
            if (text.interpretItem(value.c_str(), next) != 1)
                return setter::badValue;
            defaultText.adopt(text);
            break;
        }
        default:
            return setter::badValue;
        }
        defaultGiven = 1;
        return setter::accepted;
    }
    case kwPERSISTENT:
        return parseYesNo(value, persistent);
    default:
        return gparseObject::setAttribute(token, value);
    }
}

void gparameterProcessor::setDefaults()
{
    settleYesNo(persistent, gyesNo::no);
    gparseObject::setDefaults();
}

void gparameterProcessor::subscribe(gobserverGroup& list, g2device&)
{
    list.add(new parameterInstances(*this));
}

void gparameterProcessor::deliverDefault(g2serialObjectSourceData& record, const g2driverParameterValueHashtable& parameters)
{
    const g2serialObject* object = descriptor();
    if (!defaultGiven || !object || !owner)
        return;
    switch (object->valueType) {
    case valueKind::bistate: owner->setBistate(record, parameters, static_cast<int32_t>(defaultInteger)); break;
    case valueKind::digital: owner->setDigital(record, parameters, defaultInteger); break;
    case valueKind::analog: {
        garray<double> values;
        garray<int8_t> states;
        for (int32_t i = 0; i < object->elements; ++i) {
            values.append(defaultReal);
            states.append(0);
        }
        owner->setValueArrays(record, parameters, values, states);
        break;
    }
    case valueKind::string: owner->setString(record, parameters, defaultText); break;
    default: break;
    }
}

bool hasParameterProcessors()
{
    gmutexLock lock(chainMutex());
    return chainHead() != nullptr;
}

void startParameterProcessors()
{
    std::vector<parameterInstances*> chain;
    {
        gmutexLock lock(chainMutex());
        for (parameterInstances* p = chainHead(); p; p = p->next)
            chain.push_back(p);
    }
    for (parameterInstances* p : chain) {
        if (p->started)
            continue;
        p->started = true;
        // A delivery may make a new instance, which takes its default as it comes.
        size_t count = p->known.size();
        for (size_t i = 0; i < count; ++i)
            p->deliver(*p->known[i]);
    }
}
