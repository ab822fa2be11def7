// The system's name service. getaddrinfo and getnameinfo cannot be interrupted; resolver.cpp
// bounds every wait on them.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>

#include "platform/resolver.h"

namespace {
// Answers name, address and own-interface queries through the C library, for IPv4 only, with
// addresses kept in network byte order throughout. The class holds no state, so the single
// instance that systemResolver() hands out serves all callers. Each lookup blocks its calling
// thread until the library answers.
class systemNameService : public gresolver {
public:
    bool addressesOf(const std::string& name, std::vector<uint32_t>& addresses) override
    {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        // Without a socket type, getaddrinfo may list the same address once each for stream,
        // datagram and raw.
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* list = nullptr;
        if (::getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0)
            return false;
        for (const addrinfo* a = list; a; a = a->ai_next)
            if (a->ai_family == AF_INET && a->ai_addr)
                addresses.push_back(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
        ::freeaddrinfo(list);
        return !addresses.empty();
    }

    bool nameOf(uint32_t address, std::string& name) override
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = address;
        char host[NI_MAXHOST];
        // NI_NAMEREQD makes an address without a name fail; otherwise its dotted text would come
        // back as the name.
        if (::getnameinfo(reinterpret_cast<const sockaddr*>(&a), sizeof a, host, sizeof host, nullptr, 0, NI_NAMEREQD) != 0)
            return false;
        name = host;
        return true;
    }

    std::vector<uint32_t> addressesOfThisComputer() override
    {
        std::vector<uint32_t> own;
        ifaddrs* list = nullptr;
        if (::getifaddrs(&list) != 0)
            return own;
        for (const ifaddrs* i = list; i; i = i->ifa_next) {
            // An interface may carry no address at all, so the null test must precede the family
            // test. Loopback addresses are kept.
            if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP))
                continue;
            const uint32_t a = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr;
            // An address held by two interfaces is listed once, at its first place.
            if (std::find(own.begin(), own.end(), a) == own.end())
                own.push_back(a);
        }
        ::freeifaddrs(list);
        return own;
    }
};
}

std::shared_ptr<gresolver> systemResolver()
{
    static const std::shared_ptr<gresolver> service = std::make_shared<systemNameService>();
    return service;
}
