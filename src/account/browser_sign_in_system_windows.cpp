// clang-format off
// The other Windows headers need what <windows.h> defines, so it comes first.
#include <winsock2.h>
#include <windows.h>
#include <bcrypt.h>
// clang-format on

#include "account/browser_sign_in_system.hpp"

namespace brisvane::account::detail {
namespace {

using boost::system::error_code;

// SO_EXCLUSIVEADDRUSE as an Asio socket option.
class ExclusiveAddressUse {
 public:
  template <typename Protocol>
  int level(const Protocol&) const {
    return SOL_SOCKET;
  }
  template <typename Protocol>
  int name(const Protocol&) const {
    return SO_EXCLUSIVEADDRUSE;
  }
  template <typename Protocol>
  const void* data(const Protocol&) const {
    return &enabled_;
  }
  template <typename Protocol>
  std::size_t size(const Protocol&) const {
    return sizeof enabled_;
  }

 private:
  BOOL enabled_ = TRUE;
};

}  // namespace

error_code prepare_listening_socket(boost::asio::ip::tcp::acceptor& acceptor) {
  error_code ec = keep_from_child_processes(acceptor.native_handle());
  // Not SO_REUSEADDR: on Windows it would let another program bind the port this listener holds
  // and take the browser's redirect. An exclusive bind also fails while any socket holds the port.
  if (!ec) acceptor.set_option(ExclusiveAddressUse(), ec);
  return ec;
}

error_code keep_from_child_processes(boost::asio::ip::tcp::socket::native_handle_type socket) {
  if (!::SetHandleInformation(reinterpret_cast<HANDLE>(static_cast<SOCKET>(socket)),
                              HANDLE_FLAG_INHERIT, 0)) {
    return {static_cast<int>(::GetLastError()), boost::system::system_category()};
  }
  return {};
}

bool fill_random(unsigned char* bytes, std::size_t size) {
  return BCRYPT_SUCCESS(
      BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

}  // namespace brisvane::account::detail
