#pragma once
// SOURCE PING of a bistate register: the register follows a host that answers echo requests.
// ADDRESS (one dotted IPv4 address, once), INTERVAL (seconds between probes, at least 1 s,
// once), TIMEOUT (seconds to wait for an echo, not 0, once; 0.5 s when not given), RETRIES (a
// count above 0, once; 1 when not given) and ERROR_AS_ALARM (YES or NO; NO when not given). The block
// is complete with ADDRESS and INTERVAL when the interval is longer than a whole probe may take
// (TIMEOUT times RETRIES, plus 500 ms), so that probes never overlap.
//
// Each source keeps a timer of its INTERVAL; the station open enters the timers of every PING
// source in the timer service (allowHostProbes), which asks the host prober for a probe at each
// firing, the first at once. The prober runs the probe and applies its outcome to the register
// through a request. An unmasked register has no valid state until the next probe: the unmask
// puts it in error without a journal line and asks for a probe at once. A mask changes nothing.
#include <cstdint>

#include "base/gintervalTimer.h"
#include "base/gqueue.h"
#include "base/gyesNo.h"
#include "registers/gvalueField.h"

class gpingSource;
class gregisterBistateSupplement;

// What probes hosts. Asked on the timer service's thread, with the service's list held: it must
// only start the probe (its thread or request) and return.
class ghostProber {
public:
    virtual ~ghostProber() = default;
    virtual void probeDue(gpingSource& source) = 0;

    // The prober in force (the thread prober of ghostProbe.h unless a test installed another),
    // null for none (then nothing is probed); returns the previous one.
    static ghostProber* install(ghostProber* prober);
};

class gpingSource : public gvalueField<gregisterBistateSupplement> {
public:
    static constexpr int32_t defaultTimeout = 500; // ms
    static constexpr int32_t probeMargin = 500;    // ms beyond the probe's own waits

    explicit gpingSource(gregisterBistateSupplement& owner) : gvalueField(owner), timer(*this) {}
    // Leaves the list of PING sources.
    ~gpingSource() override;

    uint32_t address = 0; // first byte lowest in memory
    int32_t hasAddress = 0;
    int32_t interval = -1; // ms; -1 until INTERVAL
    int32_t timeout = -1;  // ms; -1 until TIMEOUT
    int32_t retries = 0;   // 0 until RETRIES
    gyesNo errorAsAlarm = gyesNo::notGiven;

    int setAttribute(int32_t token, const gstr& value) override;
    // The defaults above; the source joins the list of PING sources.
    void setDefaults() override;
    int isComplete() override;
    // Unmasked (0): error flag, probe at once. Masked: nothing.
    void setMasked(int32_t masked) override;

    gregisterBistateSupplement& supplement() { return owner; }

private:
    class probeTimer : public gintervalTimer {
    public:
        explicit probeTimer(gpingSource& source) : source(source) {}
        void fire() override;
        gpingSource& source;
    };

    friend int allowHostProbes();
    probeTimer timer;
    gqueueObject link{this};
};

// Station open: probes are allowed and every PING source's timer joins the timer service, due
// at its first pass; the number that joined.
int allowHostProbes();
