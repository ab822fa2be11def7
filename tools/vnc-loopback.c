// Loaded into the console (LD_PRELOAD) by tools/run-console when it serves the window over VNC.
// Qt's VNC platform listens on every address of the machine and has no option to choose one:
// here the bind of its listening socket (the wildcard address, on port MORVIK_VNC_BIND_PORT)
// becomes a bind to MORVIK_VNC_BIND_ADDRESS. Every other bind passes unchanged. An address
// that cannot be honoured makes that bind fail: the window is then not served at all rather
// than served to every network.
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <dlfcn.h>
#include <errno.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>

typedef int (*bindFunction)(int, const struct sockaddr*, socklen_t);

static int refuse(void)
{
    errno = EADDRNOTAVAIL;
    return -1;
}

int bind(int fd, const struct sockaddr* address, socklen_t length)
{
    static bindFunction systemBind;
    if (!systemBind)
        systemBind = (bindFunction)dlsym(RTLD_NEXT, "bind");
    if (!systemBind)
        return refuse();
    const char* portText = getenv("MORVIK_VNC_BIND_PORT");
    const char* wanted = getenv("MORVIK_VNC_BIND_ADDRESS");
    if (!portText || !wanted || !address)
        return systemBind(fd, address, length);
    const in_port_t port = htons((in_port_t)atoi(portText));

    struct in_addr v4;
    struct in6_addr v6;
    const int isV4 = inet_pton(AF_INET, wanted, &v4) == 1;
    const int isV6 = !isV4 && inet_pton(AF_INET6, wanted, &v6) == 1;

    if (address->sa_family == AF_INET6 && length >= sizeof(struct sockaddr_in6)) {
        struct sockaddr_in6 given;
        memcpy(&given, address, sizeof given);
        if (given.sin6_port != port || memcmp(&given.sin6_addr, &in6addr_any, sizeof in6addr_any) != 0)
            return systemBind(fd, address, length);
        if (isV4) {
            // A socket for both families (Qt's "any") takes an IPv4 address in its mapped form.
            memset(&given.sin6_addr, 0, sizeof given.sin6_addr);
            given.sin6_addr.s6_addr[10] = 0xff;
            given.sin6_addr.s6_addr[11] = 0xff;
            memcpy(&given.sin6_addr.s6_addr[12], &v4, 4);
        } else if (isV6) {
            given.sin6_addr = v6;
        } else {
            return refuse();
        }
        return systemBind(fd, (const struct sockaddr*)&given, sizeof given);
    }
    if (address->sa_family == AF_INET && length >= sizeof(struct sockaddr_in)) {
        struct sockaddr_in given;
        memcpy(&given, address, sizeof given);
        if (given.sin_port != port || given.sin_addr.s_addr != htonl(INADDR_ANY))
            return systemBind(fd, address, length);
        if (!isV4)
            return refuse();
        given.sin_addr = v4;
        return systemBind(fd, (const struct sockaddr*)&given, sizeof given);
    }
    return systemBind(fd, address, length);
}
