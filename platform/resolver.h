#pragma once
// Host names and IPv4 addresses, both ways, through a name service: the system's, or one a
// test installs. A name server may stay silent for many seconds, so nobody waits on the
// service itself: resolveName and resolveAddress ask it on a thread of their own and wait at
// most timeoutMs, or until the caller's cancel fires. On the user-interface thread that wait
// keeps handling events, so the windows stay responsive while a look-up runs. A look-up given
// up goes on alone; its late answer is dropped.
//
// Only IPv4: the link and the probe carry 32-bit addresses, in network order here too. Text
// that cannot be a host name never reaches the service (nothing is sent for it).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/uithread.h"

enum class glookupResult {
    found,
    notFound,  // the service knows no such name or address, or the text is no host name
    timedOut,  // no answer within the time-out
    cancelled, // the caller's cancel fired first
};

struct gnameLookup {
    glookupResult result = glookupResult::notFound;
    // found: at least one, in the service's order, each once.
    std::vector<uint32_t> addresses;
};

struct gaddressLookup {
    glookupResult result = glookupResult::notFound;
    std::string name; // found: the host name the service gives for the address
};

// A name service. Its questions block as long as the service takes; any thread may ask them,
// several at once.
class gresolver {
public:
    virtual ~gresolver() = default;
    // The addresses of a host name (never asked for text that isNameText refuses); false when
    // the service knows none.
    virtual bool addressesOf(const std::string& name, std::vector<uint32_t>& addresses) = 0;
    // The host name of an address; false when the service gives none.
    virtual bool nameOf(uint32_t address, std::string& name) = 0;
    // This machine's own addresses: those of every interface that is up, loopback included.
    virtual std::vector<uint32_t> addressesOfThisComputer() = 0;

    // The service in force: the one installed, else the system's.
    static std::shared_ptr<gresolver> current();
    // Installs a service (null: the system's again) and returns the one installed before.
    // Look-ups already running keep the service they started with.
    static std::shared_ptr<gresolver> install(std::shared_ptr<gresolver> resolver);
};

// The system's service: getaddrinfo, getnameinfo, getifaddrs.
std::shared_ptr<gresolver> systemResolver();

// Whether the text may be looked up as a host name: labels of ASCII letters, digits, '-' and
// '_' (1 to 63 each, 253 in all) joined by single dots, whose last label is not all digits.
// So an empty text, a dotted address with a part above 255 or without its four parts, a
// trailing dot, spaces and IPv6 text are not names.
bool isNameText(const std::string& text);

// The addresses of a host name, or of a dotted address (found at once, without the service).
gnameLookup resolveName(const std::string& text, int32_t timeoutMs, gcallCancel* cancel = nullptr);
// The host name of an address.
gaddressLookup resolveAddress(uint32_t address, int32_t timeoutMs, gcallCancel* cancel = nullptr);
