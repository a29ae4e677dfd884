/*
 * Tallies IPv4 loopback connects to one watched port, then forwards the call. The port and tally
 * are atomics because connect() can run on several threads at once.
 */
#include "connect_counter.hpp"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>

namespace brisvane::champions::testing {
namespace {

std::atomic<int> watched_port{-1};
std::atomic<std::size_t> counted{0};

}  // namespace

void count_connects_to(int port) {
  // Reset before the port is set, so an early attempt to the new port is not wiped.
  counted = 0;
  watched_port = port;
}

std::size_t connects_counted() {
  return counted.load();
}

}  // namespace brisvane::champions::testing

extern "C" int connect(int fd, const sockaddr* address, socklen_t length) {
  using Connect = int (*)(int, const sockaddr*, socklen_t);
  // RTLD_NEXT skips this definition; calling connect by name would recurse.
  static const auto next = reinterpret_cast<Connect>(dlsym(RTLD_NEXT, "connect"));
  using namespace brisvane::champions::testing;
  if (address != nullptr && address->sa_family == AF_INET && length >= sizeof(sockaddr_in)) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(address);
    if (in->sin_addr.s_addr == htonl(INADDR_LOOPBACK) &&
        ntohs(in->sin_port) == watched_port.load()) {
      ++counted;
    }
  }
  return next(fd, address, length);
}
