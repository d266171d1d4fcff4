// Windows resolves the host's name to link-local addresses that name their interface by a scope id.
// Wine asks the C library, whose /etc/hosts cannot hold one, so scripts/with-wine preloads this.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>

static void add_scope_id(struct sockaddr_in6* address) {
    struct ifaddrs* first;
    if (getifaddrs(&first) != 0) return;
    for (const struct ifaddrs* entry = first; entry; entry = entry->ifa_next) {
        const struct sockaddr_in6* own = (const struct sockaddr_in6*)entry->ifa_addr;
        if (own && own->sin6_family == AF_INET6 &&
            IN6_ARE_ADDR_EQUAL(&own->sin6_addr, &address->sin6_addr)) {
            address->sin6_scope_id = own->sin6_scope_id;
        }
    }
    freeifaddrs(first);
}

int getaddrinfo(const char* name, const char* service, const struct addrinfo* hints,
                struct addrinfo** found) {
    __typeof__(getaddrinfo)* resolve = dlsym(RTLD_NEXT, "getaddrinfo");
    const int error = resolve(name, service, hints, found);
    if (error) return error;
    for (const struct addrinfo* entry = *found; entry; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET6) add_scope_id((struct sockaddr_in6*)entry->ai_addr);
    }
    return 0;
}
