#include "platform/network.h"

#ifdef _WIN32

#include <boost/asio/ip/host_name.hpp>

namespace qx {

std::vector<asio::ip::address> local_addresses() {
    using resolver = asio::ip::udp::resolver;
    asio::io_context io;
    std::vector<asio::ip::address> addresses;
    for (const auto& entry : resolver(io).resolve(asio::ip::host_name(), "", resolver::flags())) {
        addresses.push_back(entry.endpoint().address());
    }
    return addresses;
}

}  // namespace qx

#else

#include <ifaddrs.h>
#include <net/if.h>

#include <bit>
#include <memory>
#include <set>
#include <system_error>

namespace qx {

// Here the host's name usually resolves to a loopback address, so the interfaces are asked.
std::vector<asio::ip::address> local_addresses() {
    ifaddrs* first = nullptr;
    if (getifaddrs(&first) != 0) throw std::system_error(errno, std::generic_category());
    const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> list(first, freeifaddrs);

    constexpr unsigned kUsable = IFF_UP | IFF_MULTICAST;
    std::vector<asio::ip::address> addresses;
    std::set<unsigned> ipv6_interfaces;
    for (const ifaddrs* entry = first; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || (entry->ifa_flags & kUsable) != kUsable) continue;
        if (entry->ifa_addr->sa_family == AF_INET) {
            const in_addr address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr;
            addresses.emplace_back(asio::ip::address_v4(ntohl(address.s_addr)));
        } else if (entry->ifa_addr->sa_family == AF_INET6) {
            // IPv6 multicast goes by interface: a second address would only repeat the datagram.
            const unsigned index = if_nametoindex(entry->ifa_name);
            if (!ipv6_interfaces.insert(index).second) continue;
            const auto bytes = std::bit_cast<asio::ip::address_v6::bytes_type>(
                reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr)->sin6_addr);
            addresses.emplace_back(asio::ip::address_v6(bytes, index));
        }
    }
    return addresses;
}

}  // namespace qx

#endif
