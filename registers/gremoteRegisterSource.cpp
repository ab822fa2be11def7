#include "registers/gremoteRegisterSource.h"

#include "base/grequest.h"

namespace {
class remoteAnswerRequest : public grequest {
public:
    remoteAnswerRequest(gregister& reg, int32_t code) : reg(reg), code(code) {}
    void execute() override
    {
        if (code == gregister::operatorMaskCode) {
            reg.setAutoMasked(1);
            return;
        }
        reg.setAutoMasked(0);
        if (code == gregister::errorCode)
            reg.setError(1, 0);
    }
    gregister& reg;
    int32_t code;
};
}

void queueRemoteAnswer(gregister& reg, int32_t code)
{
    (new remoteAnswerRequest(reg, code))->queue(false);
}
