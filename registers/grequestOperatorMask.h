#pragma once
// The operator's mask or unmask of a register, carried to the request-queue thread, which owns
// every register change. Queued without waiting by the operator's commands; when it runs the
// register takes the mask through gregister::setOperatorMask (a register whose mask does not
// change is left alone). A request that the closing station disposes of does nothing.
#include <cstdint>

#include "base/grequest.h"

class gregister;

class grequestOperatorMask : public grequest {
public:
    // mask 1 masks, 0 unmasks; quiet 0 journals the change and starts the register's
    // MASK_CONTROL or UNMASK_CONTROL program.
    grequestOperatorMask(gregister& reg, int32_t mask, int32_t quiet) : reg(reg), mask(mask), quiet(quiet) {}

    void execute() override;

    gregister& reg;
    const int32_t mask;
    const int32_t quiet;
};
