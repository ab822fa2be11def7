#pragma once
// Many registers masked or unmasked in one request: the mask data dialog fills one slot per
// entry of its list and queues it without waiting, so that every change is made on the
// request-queue thread at once, in slot order. The filling thread owns the request until it
// queues it; then only the request-queue thread touches it.
#include <cstdint>
#include <memory>

#include "base/grequest.h"
#include "base/gstr.h"
#include "registers/gregisterFlags.h"

class gregister;

class grequestBulkMask : public grequest {
public:
    // Every slot empty (no register). who: the operator the journal names (empty: nobody).
    grequestBulkMask(int32_t slotCount, gstr who);

    // Throws the text exception "index out of range in grequestBulkMask::set()" for an index
    // outside the slots; nothing changes then.
    void set(int32_t index, gregister* reg, maskState state);
    // gregister::setOperatorMask (state, told) for every slot that has a register.
    void execute() override;

private:
    std::unique_ptr<gregister*[]> registers;
    std::unique_ptr<maskState[]> maskStates;
    const int32_t slotCount;
    const gstr who;
};
