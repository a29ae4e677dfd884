// The event stream's connection over Boost.Beast and OpenSSL: each connection runs as a coroutine
// on an io_context of its own, driven by the stream's thread, so a cancel from another thread is
// a post that closes the socket.

// <utility> first: this Boost's coroutine support uses std::exchange without including it.
#include <utility>
// Then the rest.
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <mutex>

#include "lcu/event_stream_transport.hpp"

namespace brisvane::lcu::detail {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Stream = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

class BeastTransport final : public StreamTransport {
 public:
  BeastTransport(const std::string& root_pem, const EventStreamOptions& options)
      : options_(options), tls_(asio::ssl::context::tls_client) {
    // The pinned root is the only trust anchor: no default paths, no system store.
    tls_.set_verify_mode(asio::ssl::verify_peer);
    beast::error_code ec;
    tls_.add_certificate_authority(asio::buffer(root_pem), ec);
  }

  bool connect_and_read(const LcuCredentials& at, const ConnectionCallbacks& callbacks) override {
    {
      std::lock_guard lock(mutex_);
      if (cancelled_) return false;
      running_ = true;
    }
    bool subscribed = false;
    io_.restart();
    asio::co_spawn(io_, connection(at, callbacks, subscribed), asio::detached);
    io_.run();
    std::lock_guard lock(mutex_);
    running_ = false;
    return subscribed;
  }

  void arm() override {
    std::lock_guard lock(mutex_);
    cancelled_ = false;
  }

  void cancel() override {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    if (running_) asio::post(io_, [this] { close_current(); });
  }

 private:
  // On the io thread only.
  void close_current() {
    if (current_ == nullptr) return;
    beast::error_code ec;
    beast::get_lowest_layer(*current_).socket().close(ec);
  }

  bool cancelled() {
    std::lock_guard lock(mutex_);
    return cancelled_;
  }

  asio::awaitable<void> connection(LcuCredentials at, const ConnectionCallbacks& callbacks,
                                   bool& subscribed) {
    Stream ws(io_, tls_);
    current_ = &ws;
    // A cancel that arrives after the last step must not find a stream that is gone.
    struct Forget {
      Stream*& current;
      ~Forget() { current = nullptr; }
    } forget{current_};
    // A cancel posted before the stream existed closed nothing: look again now that it does.
    if (cancelled()) co_return;
    beast::error_code ec;
    const auto on = [&ec] { return asio::redirect_error(asio::use_awaitable, ec); };
    auto& tcp_stream = beast::get_lowest_layer(ws);
    tcp_stream.expires_after(options_.handshake_timeout);
    co_await tcp_stream.async_connect(tcp::endpoint(asio::ip::make_address(kLoopback), at.port),
                                      on());
    if (ec) co_return;
    tcp_stream.socket().set_option(tcp::no_delay(true), ec);
    // The name check the HTTPS side makes: the certificate must name 127.0.0.1.
    SSL* ssl = ws.next_layer().native_handle();
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), kLoopback);
    co_await ws.next_layer().async_handshake(asio::ssl::stream_base::client, on());
    if (ec) co_return;

    tcp_stream.expires_never();
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = options_.handshake_timeout;
    timeouts.idle_timeout = websocket::stream_base::none();
    timeouts.keep_alive_pings = false;
    ws.set_option(timeouts);
    ws.set_option(websocket::stream_base::decorator([auth = at.auth](websocket::request_type& r) {
      r.set(beast::http::field::authorization, "Basic " + auth);
    }));
    ws.read_message_max(options_.max_message_bytes);
    // A wrong token shows only as the upgrade's status: the handshake fails, polling goes on.
    co_await ws.async_handshake(std::string(kLoopback) + ":" + std::to_string(at.port), "/", on());
    if (ec) co_return;
    ws.text(true);
    co_await ws.async_write(asio::buffer(kSubscribeAll), on());
    if (ec) co_return;
    subscribed = true;
    callbacks.subscribed();

    beast::flat_buffer buffer;
    for (;;) {
      buffer.clear();
      co_await ws.async_read(buffer, on());
      if (ec) co_return;
      const auto data = buffer.cdata();
      callbacks.message(std::string_view(static_cast<const char*>(data.data()), data.size()));
    }
  }

  EventStreamOptions options_;
  asio::io_context io_;
  asio::ssl::context tls_;
  Stream* current_ = nullptr;  // on the io thread only

  std::mutex mutex_;
  bool cancelled_ = false;  // guarded by mutex_
  bool running_ = false;    // guarded by mutex_
};

}  // namespace

std::unique_ptr<StreamTransport> make_stream_transport(const std::string& root_certificate_pem,
                                                       const EventStreamOptions& options) {
  return std::make_unique<BeastTransport>(root_certificate_pem, options);
}

}  // namespace brisvane::lcu::detail
