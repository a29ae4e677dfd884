#include <fcntl.h>
#include <sys/random.h>

#include <cerrno>

#include "account/browser_sign_in_system.hpp"

namespace brisvane::account::detail {

using boost::system::error_code;

error_code prepare_listening_socket(boost::asio::ip::tcp::acceptor& acceptor) {
  error_code ec = keep_from_child_processes(acceptor.native_handle());
  // Linux still refuses the bind while any other socket listens on the port: the option only
  // lets it pass the finished connections in TIME_WAIT.
  if (!ec) acceptor.set_option(boost::asio::socket_base::reuse_address(true), ec);
  return ec;
}

error_code keep_from_child_processes(boost::asio::ip::tcp::socket::native_handle_type socket) {
  const int flags = ::fcntl(socket, F_GETFD);
  if (flags < 0 || ::fcntl(socket, F_SETFD, flags | FD_CLOEXEC) != 0) {
    return {errno, boost::system::system_category()};
  }
  return {};
}

bool fill_random(unsigned char* bytes, std::size_t size) {
  std::size_t filled = 0;
  while (filled < size) {
    const ssize_t got = ::getrandom(bytes + filled, size - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    filled += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace brisvane::account::detail
