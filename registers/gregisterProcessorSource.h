#pragma once
// SOURCE PROCESSOR of a register: a PROGRAM computes the register's value from a field of a
// device's reply. The program runs on the request-queue thread, where the reply is delivered;
// the kind's supplement (ownerType) reads its result from the finished task with its
// applyProcessorResult. A reply that lacks the field puts the register in error; a response
// that stops being live masks it automatically.
#include "registers/gregister.h"
#include "registers/gvalueField.h"
#include "script/gprogramField.h"
#include "script/sclProcessorTask.h"

template <typename ownerType>
class gregisterProcessorSource : public gvalueField<ownerType>, public gprogramField {
public:
    explicit gregisterProcessorSource(ownerType& owner) : gvalueField<ownerType>(owner) {}

    int setAttribute(int32_t token, const gstr& value) override
    {
        int result = gprogramField::setAttribute(token, value);
        return result == setter::unknown ? gparseObject::setAttribute(token, value) : result;
    }
    void setDefaults() override
    {
        if (offset == offsetNotGiven)
            offset = 0;
    }
    // Without a RESPONSE no reply would ever reach the program.
    int isComplete() override { return gprogramField::isComplete() && hasResponse(); }
    int needsRefresh() override { return 1; }

    void fieldFound(const char* bytes, int32_t count) override { runProgram(bytes, count); }
    void fieldMissing() override { this->owner.owner.setError(registerError::raised, registerNews::told); }
    void setResponseActivity(int32_t flag) override { this->owner.owner.setAutoMasked(maskStateOf(flag)); }

protected:
    const gstr& getTriggerName() override { return this->owner.owner.name; }
    void applyProcessorResult(sclProcessorTask& task) override { this->owner.applyProcessorResult(task); }
    void setOpenChild(gparseObject& child) override { this->openChild = &child; }
};
