#include "registers/gremoteRegisterSource.h"

#include "base/grequest.h"

namespace {
class remoteAnswerRequest : public grequest {
public:
    remoteAnswerRequest(gregister& reg, int32_t code) : reg(reg), code(code) {}
    void execute() override
    {
        if (code == linkCode::operatorMask) {
            reg.setAutoMasked(maskState::masked);
            return;
        }
        // The error first, so that the unmask does not announce a value that is no more.
        if (code == linkCode::registerError)
            reg.setError(registerError::raised, registerNews::told);
        reg.setAutoMasked(maskState::unmasked);
    }
    gregister& reg;
    int32_t code;
};
}

void queueRemoteAnswer(gregister& reg, int32_t code) { (new remoteAnswerRequest(reg, code))->queue(false); }
