#pragma once

// What the browser sign-in's loopback listener does differently on each system: the listening
// socket's address options, keeping its sockets out of started programs, and the random source
// for the flow's `state`. One file per system, chosen in CMake.

#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>
#include <cstddef>

namespace brisvane::account::detail {

// Sets the options of an opened, not yet bound listening socket. The port must bind again while
// connections of the last sign-in on it wait out TIME_WAIT, and no other program may bind it
// while this listener holds it.
boost::system::error_code prepare_listening_socket(boost::asio::ip::tcp::acceptor& acceptor);

// Keeps the socket from being inherited by programs started later (the browser among them), which
// would hold the port or a connection open after the listener has closed it.
boost::system::error_code keep_from_child_processes(
    boost::asio::ip::tcp::socket::native_handle_type socket);

// Fills `bytes` from the system's cryptographic random source; false when it gives none.
bool fill_random(unsigned char* bytes, std::size_t size);

}  // namespace brisvane::account::detail
