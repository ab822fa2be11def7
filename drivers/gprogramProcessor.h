#pragma once
// SOURCE PROCESSOR: the field's text is handed to a script (the PROGRAM block) that computes
// the object's value, of whatever kind the object is. A run that gives no result leaves the
// object as it was.
#include <cstdint>
#include <memory>

#include "drivers/gprocessorProgram.h"
#include "drivers/gvalueSource.h"

class gprogramProcessor : public gvalueSource {
public:
    std::unique_ptr<gprocessorProgram> program; // from PROGRAM
    int32_t length = 0;                         // LENGTH; kept, the computation does not use it

    int acceptsKind(valueKind kind) const override { return isValueKind(kind); }
    void setDriver(gdriver* driver) override;

protected:
    // LENGTH (a count above 0, once) and PROGRAM (no value: opens the program's block, once).
    int setOwnAttribute(int32_t token, const gstr& value) override;
    int isOwnComplete() override { return program != nullptr; }
    void onText(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters, const char* bytes,
                int32_t length) override;

private:
    gdriver* driver = nullptr;
};
