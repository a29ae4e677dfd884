#pragma once

// A cpp-httplib server on an ephemeral 127.0.0.1 port, plain or TLS, run on its own thread and
// stopped and joined on destruction. Register handlers on server() before start().

#include <httplib.h>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace brisvane::testing {

class LoopbackServer {
 public:
  LoopbackServer() : server_(std::make_unique<httplib::Server>()) {}

  // TLS with the given leaf certificate and key (PEM).
  LoopbackServer(const std::string& cert_pem, const std::string& key_pem) {
    X509* cert = read_pem<X509>(cert_pem, PEM_read_bio_X509);
    EVP_PKEY* key = read_pem<EVP_PKEY>(key_pem, PEM_read_bio_PrivateKey);
    if (cert == nullptr || key == nullptr) throw std::runtime_error("bad test certificate");
    server_ = std::make_unique<httplib::SSLServer>(cert, key);
    X509_free(cert);
    EVP_PKEY_free(key);
    if (!server_->is_valid()) throw std::runtime_error("TLS server could not be set up");
  }

  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  ~LoopbackServer() { stop(); }

  httplib::Server& server() { return *server_; }

  // Binds and serves. The socket listens once bind returns, so clients may connect at once.
  void start() {
    server_->set_tcp_nodelay(true);
    server_->set_keep_alive_max_count(100000);
    server_->set_keep_alive_timeout(30);
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("could not bind a loopback port");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
  }

  void stop() {
    if (!thread_.joinable()) return;
    // stop() is ignored until the serving loop runs, so wait for it (bounded) first.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_->is_running() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::yield();
    }
    server_->stop();
    thread_.join();
  }

  int port() const { return port_; }
  std::string base_url(const char* scheme = "http") const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_);
  }

 private:
  template <typename T, typename F>
  static T* read_pem(const std::string& pem, F reader) {
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (bio == nullptr) return nullptr;
    T* value = reader(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return value;
  }

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
};

// Opens a socket into `fd`, bound to an ephemeral 127.0.0.1 port and listening with `backlog`;
// the address it is bound to.
inline sockaddr_in listen_on_loopback(int& fd, int backlog) {
  fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(fd, backlog) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("could not open a loopback listener");
  }
  return address;
}

// A listening socket that completes TCP handshakes (through the kernel's backlog) and never
// reads or answers: a server that hangs.
class SilentListener {
 public:
  SilentListener() {
    const sockaddr_in address = listen_on_loopback(fd_, 16);
    port_ = ntohs(address.sin_port);
  }
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;
  ~SilentListener() { close(); }

  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A listener whose accept queue is full and never drained: the kernel drops every further
// connection attempt without an answer, the way a black-holed network does, so a client waits
// out its connect limit.
class DroppingListener {
 public:
  DroppingListener() {
    // A backlog of 0 leaves room for one waiting connection; the filler takes it.
    sockaddr_in address = listen_on_loopback(fd_, 0);
    filler_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (filler_ < 0 ||
        ::connect(filler_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
      throw std::runtime_error("could not fill the listener's queue");
    }
    port_ = ntohs(address.sin_port);
  }
  DroppingListener(const DroppingListener&) = delete;
  DroppingListener& operator=(const DroppingListener&) = delete;
  ~DroppingListener() {
    if (filler_ >= 0) ::close(filler_);
    if (fd_ >= 0) ::close(fd_);
  }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int filler_ = -1;
  int port_ = 0;
};

// A loopback port nothing listens on: bound once to learn a free number, then released.
inline int closed_loopback_port() {
  SilentListener listener;
  const int port = listener.port();
  listener.close();
  return port;
}

}  // namespace brisvane::testing
