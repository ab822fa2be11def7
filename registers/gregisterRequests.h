#pragma once
// The changes that other threads make to registers, carried to the request-queue thread, which
// owns every register change: script statements queue them and wait, operator windows and the
// supplements themselves queue them without waiting. Each makes one call on its target when it
// runs; one that the closing station disposes of does nothing.
//
// A request owns every value it carries (texts, value lists), so that a sender that stops
// waiting (grequest::queueWaiting) leaves nothing behind that the worker could reach; its
// targets are registers and supplements of the open station, which outlive the queue's run.
#include <cstdint>
#include <vector>

#include "base/grequest.h"
#include "base/gstr.h"
#include "registers/gregisterFlags.h"

class gregister;
class gregisterAnalogSupplement;
class gregisterBistateSupplement;
class gregisterDigitalSupplement;
class gregisterStringSupplement;

// A limit of an analog register (DBL_MAX, or its negative for the low one, for none). A sender
// that waits may learn whether the store holds it (stored, its own).
class grequestAnalogLimit : public grequest {
public:
    enum which_t : int32_t { lowLimit = 1, highLimit = 2 };
    grequestAnalogLimit(gregisterAnalogSupplement& supplement, which_t which, double value, bool* stored = nullptr)
        : supplement(supplement), which(which), value(value), stored(stored)
    {}
    void execute() override;

private:
    gregisterAnalogSupplement& supplement;
    which_t which;
    double value;
    bool* stored;
};

// One value of an analog register with its greater/less mark (-1, 0, +1): at index noIndex
// appended as the newest (the oldest leaves), else the value at the zero-based index replaced.
class grequestAnalogValue : public grequest {
public:
    static constexpr int32_t noIndex = -1;
    grequestAnalogValue(gregisterAnalogSupplement& supplement, int32_t index, double value, int32_t mark)
        : supplement(supplement), index(index), value(value), mark(mark)
    {}
    void execute() override;

private:
    gregisterAnalogSupplement& supplement;
    int32_t index;
    double value;
    int32_t mark;
};

// Every value of an analog register with its mark, one per element.
class grequestAnalogValues : public grequest {
public:
    grequestAnalogValues(gregisterAnalogSupplement& supplement, std::vector<double> values, std::vector<int8_t> marks)
        : supplement(supplement), values(std::move(values)), marks(std::move(marks))
    {}
    void execute() override;

private:
    gregisterAnalogSupplement& supplement;
    std::vector<double> values;
    std::vector<int8_t> marks;
};

// The operator mask (gregister::setOperatorMask: only where MASK allows it, and a register
// whose mask does not change is left alone). A change told is journaled, naming who (the operator signed on; empty names nobody), and starts the register's
// MASK_CONTROL or UNMASK_CONTROL program.
class grequestRegisterMask : public grequest {
public:
    grequestRegisterMask(gregister& reg, maskState mask, registerNews news, gstr who = gstr())
        : reg(reg), mask(mask), news(news), who(std::move(who))
    {}
    void execute() override;

    gregister& reg;
    const maskState mask;
    const registerNews news;
    const gstr who;
};

// The scripts' interrupt mask, always allowed.
class grequestInterruptMask : public grequest {
public:
    grequestInterruptMask(gregister& reg, maskState mask) : reg(reg), mask(mask) {}
    void execute() override;

private:
    gregister& reg;
    maskState mask;
};

class grequestRegisterHidden : public grequest {
public:
    grequestRegisterHidden(gregister& reg, int32_t hidden) : reg(reg), hidden(hidden ? 1 : 0) {}
    void execute() override;

private:
    gregister& reg;
    int32_t hidden;
};

// The register's error, journaled.
class grequestSetRegisterError : public grequest {
public:
    explicit grequestSetRegisterError(gregister& reg) : reg(reg) {}
    void execute() override;

private:
    gregister& reg;
};

// A bistate register's reaction delay in milliseconds (kept as "ResponseTime"). A sender that
// waits may learn whether the store holds it (stored, its own).
class grequestBistateDelay : public grequest {
public:
    grequestBistateDelay(gregisterBistateSupplement& supplement, int32_t milliseconds, bool* stored = nullptr)
        : supplement(supplement), milliseconds(milliseconds), stored(stored)
    {}
    void execute() override;

private:
    gregisterBistateSupplement& supplement;
    int32_t milliseconds;
    bool* stored;
};

// A new reading of a bistate register: its polarity and reaction delay apply.
class grequestBistateState : public grequest {
public:
    grequestBistateState(gregisterBistateSupplement& supplement, int32_t state) : supplement(supplement), state(state ? 1 : 0) {}
    void execute() override;

private:
    gregisterBistateSupplement& supplement;
    int32_t state;
};

class grequestDigitalValue : public grequest {
public:
    grequestDigitalValue(gregisterDigitalSupplement& supplement, uint32_t value) : supplement(supplement), value(value) {}
    void execute() override;

private:
    gregisterDigitalSupplement& supplement;
    uint32_t value;
};

class grequestStringValue : public grequest {
public:
    grequestStringValue(gregisterStringSupplement& supplement, gstr text) : supplement(supplement), text(std::move(text)) {}
    void execute() override;

private:
    gregisterStringSupplement& supplement;
    gstr text;
};

// The range that the register's indicators show: stored in the supplement, told to every
// indicator attached to the register, and sent (state 86) to linked computers of version 600
// and later. No check of the order of the ends.
class grequestIndicatorRange : public grequest {
public:
    grequestIndicatorRange(gregisterAnalogSupplement& supplement, double low, double high)
        : supplement(supplement), low(low), high(high)
    {}
    void execute() override;

private:
    gregisterAnalogSupplement& supplement;
    double low;
    double high;
};

// The calibrated values again from the raw ones, after the operator's calibration took effect.
class grequestRecalibrate : public grequest {
public:
    explicit grequestRecalibrate(gregisterAnalogSupplement& supplement) : supplement(supplement) {}
    void execute() override;

private:
    gregisterAnalogSupplement& supplement;
};

// The indicators back to their own range; state 87 to linked computers of version 600 and later.
class grequestRevertIndicatorRange : public grequest {
public:
    explicit grequestRevertIndicatorRange(gregisterAnalogSupplement& supplement) : supplement(supplement) {}
    void execute() override;

private:
    gregisterAnalogSupplement& supplement;
};
