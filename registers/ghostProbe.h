#pragma once
// The probes of the PING sources: at each expiry of a source's timer a plain worker thread
// sends the host up to RETRIES echoes of TIMEOUT each and hands the outcome to the register
// through a request, so that every register change happens on the request-queue thread:
// - an answer: state 0 (a reply count other than 1: state 1);
// - RETRIES silent echoes: state 1;
// - no ICMP here (-1): with ERROR_AS_ALARM YES as a silent echo, with NO the register is put
//   in error (with its journal entry) at each expiry.
// A masked register is not probed.
//
// Probes run between allowHostProbes at the station open and stopHostProbes at its close. The
// switch and the count of running probes change together under one mutex, so that once
// stopHostProbes cleared the switch no probe starts and it waits for those that passed: a probe
// that is running finishes its echo (at most TIMEOUT) and then ends, queuing its outcome only
// when that echo decided it.
#include <cstdint>

#include "registers/gpingSource.h"

// What sends one echo: pingHost unless a test installed another.
class ghostPinger {
public:
    virtual ~ghostPinger() = default;
    // 1 answered, 0 silent within timeoutMs, -1 no ICMP service.
    virtual int ping(uint32_t address, uint32_t timeoutMs) = 0;

    // The pinger in force (null restores pingHost); returns the previous one.
    static ghostPinger* install(ghostPinger* pinger);
};

// The prober that the PING sources' timers use unless a test installed another.
class gthreadHostProber : public ghostProber {
public:
    void probeDue(gpingSource& source) override;
    static gthreadHostProber& instance();
};

// Station open: probes may start. Station close: no new one starts, and the running ones end.
void enableHostProbes();
void stopHostProbes();
// For tests: the probes running now.
int32_t runningHostProbes();
