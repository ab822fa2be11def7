#pragma once
// SOURCE PARAMETER: a data object whose value no reply gives. DEFAULT (of the object's kind)
// is the value every instance of the object starts with once the station has started; scripts
// and other computers set it later through the object. PERSISTENT says whether a value set at
// run time is to be kept for the next start.
//
// Each device's entry of the object that has a value to keep or to impose subscribes a
// gstoredValueWatcher, which loads the stored values and hands DEFAULT to the instances at the
// station's start and writes back the changes that follow.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/gstr.h"
#include "base/gyesNo.h"
#include "drivers/gvalueProcessor.h"
#include "stationobjects/g2driverParameterValueHashtable.h"

class gparameterProcessor : public gvalueProcessor {
public:
    int32_t defaultGiven = 0;
    uint32_t defaultInteger = 0;          // a bistate (0 OFF, 1 ON) or digital DEFAULT
    double defaultReal = 0;               // an analog DEFAULT
    gstr defaultText;                     // a string DEFAULT
    gyesNo persistent = gyesNo::notGiven; // PERSISTENT

    // DEFAULT (ON or OFF, an unsigned number, a number or one text, by the owner's kind; once)
    // and PERSISTENT (YES or NO, once); END.
    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    int acceptsKind(valueKind kind) const override { return isValueKind(kind); }
    void subscribe(gobserverGroup& list, g2device& device) override;

    // Hands DEFAULT, when given, to the owner for the instance that the record belongs to.
    void deliverDefault(g2serialObjectSourceData& record, const g2driverParameterValueHashtable& parameters);
};

// Whether a device has subscribed a watcher of an object fed by PARAMETER.
bool hasParameterProcessors();
// The start walk of the station's watchers, newest first, each once: on the request-queue
// thread, in the station's start request.
void startParameterProcessors();
