#pragma once
// The PROGRAM block of a PROCESSOR or SUMMARY source: a script that a processor task runs for
// each value it computes (CODE, LIMIT, DECODER, ENCODER lines up to its END). It bears the name
// of the data object it computes for and may start the programs of that object's driver.
#include <cstdint>
#include <memory>

#include "base/gstr.h"
#include "definition/gparseObject.h"
#include "script/sclSource.h"

class gdriver;
class g2driverParameterValueHashtable;
class g2serialObject;
class gvalueSink;
class g2serialObjectSourceData;

class gprocessorProgram : public gparseObject, public sclSource {
public:
    gstr name;
    gdriver* driver = nullptr; // not owned

    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;

    const gstr& getName() const override { return name; }
    sclSource* findLocalProgram(const gstr& programName) override;
    int isInternal() const override { return 1; }

    // Runs the program as a processor task for the object's instance (its name as TRIGGER$, the
    // buffer when there is one, the driver's parameters and the instance's values) and delivers
    // the result of the owner's kind to the owner; a result the program did not give delivers
    // nothing.
    void computeFor(gvalueSink& owner, const g2serialObject& object, g2serialObjectSourceData& holder,
                    const g2driverParameterValueHashtable& parameters, const gstr& buffer);
};

// PROGRAM of a source, with no value: the program block of the object the source computes for
// becomes the open child, once. A setter's answer.
int openProcessorProgram(const gstr& value, std::unique_ptr<gprocessorProgram>& program, gdriver* driver,
                         const g2serialObject* object, gparseObject*& openChild);
