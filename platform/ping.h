#pragma once
// One ICMP echo to an IPv4 host: 1 when the host answered within timeoutMs, 0 when it did not
// (an answer after the time-out counts as none), -1 when no ICMP socket can be opened here.
//
// The echo carries the 8 bytes "Squeek!" and its NUL. The socket is a datagram ICMP socket
// where the system lets this user open one (net.ipv4.ping_group_range), else a raw one (the
// super-user or CAP_NET_RAW). It is opened on a thread's first echo and kept until the thread
// ends, so that a probe thread that retries opens it once. The wait follows the clock in
// force, in steps no longer than its blind wait, so that a test's manual clock decides.
#include <cstdint>

// address: network order.
int pingHost(uint32_t address, uint32_t timeoutMs);
