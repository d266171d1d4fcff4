// Boost.Asio, and this host's addresses. On Windows this brings in <windows.h> and its macros, so
// include it after the generated messages.
#pragma once

#include <utility>  // older Asio uses std::exchange without it

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/multicast.hpp>
#include <boost/asio/ip/udp.hpp>
#include <vector>

namespace qx {

namespace asio = boost::asio;

// The addresses from which this host can multicast. An IPv6 one names its interface by its scope
// id. Throws when the system will not tell.
std::vector<asio::ip::address> local_addresses();

}  // namespace qx
