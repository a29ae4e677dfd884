#include "lcu/event_stream.hpp"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <map>
#include <thread>

#include "util/json_read.hpp"
#include "util/text.hpp"

namespace brisvane::lcu {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

constexpr const char* kLoopback = "127.0.0.1";
constexpr std::string_view kSubscribeAll = R"([5,"OnJsonApiEvent"])";
constexpr int kEventOpcode = 8;

struct WatchedUri {
  Watched what;
  std::string_view uri;
  std::string_view quoted;  // as it stands in a frame
  bool ticks;               // sent again every second with only its clocks moved
};

constexpr WatchedUri kWatched[] = {
    {Watched::gameflow_phase, "/lol-gameflow/v1/gameflow-phase",
     R"("/lol-gameflow/v1/gameflow-phase")", false},
    {Watched::search, "/lol-matchmaking/v1/search", R"("/lol-matchmaking/v1/search")", true},
    {Watched::ready_check, "/lol-matchmaking/v1/ready-check",
     R"("/lol-matchmaking/v1/ready-check")", true},
    {Watched::champ_select_session, "/lol-champ-select/v1/session",
     R"("/lol-champ-select/v1/session")", false},
};

using Stream = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

// A name that says time ("timer", "timeInQueue", "estimatedQueueTime", "penaltyTimeRemaining").
bool names_a_clock(std::string_view key) {
  return util::to_lower(key).find("time") != std::string::npos;
}

void drop_clocks(util::Json& value) {
  if (value.is_array()) {
    for (util::Json& element : value) drop_clocks(element);
    return;
  }
  if (!value.is_object()) return;
  for (auto it = value.begin(); it != value.end();) {
    if (it.value().is_number() && names_a_clock(it.key())) {
      it = value.erase(it);
    } else {
      drop_clocks(it.value());
      ++it;
    }
  }
}

}  // namespace

std::optional<RoutedEvent> route_event(std::string_view frame) {
  // The stream carries every resource of the client, some of them megabytes long, many times a
  // second; a search for the quoted uri is far cheaper than a parse and rules out nearly all.
  bool candidate = false;
  for (const WatchedUri& w : kWatched) {
    if (frame.find(w.quoted) != std::string_view::npos) {
      candidate = true;
      break;
    }
  }
  if (!candidate) return std::nullopt;
  const util::Json message = util::Json::parse(frame, nullptr, /*allow_exceptions=*/false);
  if (!message.is_array() || message.size() < 3) return std::nullopt;
  if (util::read_int(&message[0]) != kEventOpcode) return std::nullopt;
  // Routed by the event's own uri, not by the topic; the data may be null or missing (Delete).
  const auto uri = util::read_text(util::field(message[2], "uri"));
  if (!uri) return std::nullopt;
  for (const WatchedUri& w : kWatched) {
    if (*uri != w.uri) continue;
    if (!w.ticks) return RoutedEvent{w.what, std::nullopt};
    // A Delete without data settles as null: gone is a change from anything.
    const util::Json* data = util::field(message[2], "data");
    util::Json settled = data ? *data : util::Json();
    drop_clocks(settled);
    return RoutedEvent{w.what, settled.dump()};
  }
  return std::nullopt;
}

struct ClientEventStream::Impl {
  Impl(std::string root_pem, Listener on_event, EventStreamOptions opts)
      : listener(std::move(on_event)), options(opts), tls(asio::ssl::context::tls_client) {
    // The pinned root is the only trust anchor: no default paths, no system store.
    tls.set_verify_mode(asio::ssl::verify_peer);
    beast::error_code ec;
    tls.add_certificate_authority(asio::buffer(root_pem), ec);
    asio::co_spawn(io, run(), asio::detached);
    thread = std::thread([this] { io.run(); });
  }

  ~Impl() {
    asio::post(io, [this] {
      stopping = true;
      retry.cancel();
      close_current();
    });
    thread.join();
  }

  void follow(const LcuCredentials& next) {
    asio::post(io, [this, next] {
      if (credentials == next) return;
      credentials = next;
      ++generation;
      close_current();
      retry.cancel();
    });
  }

  // On the io thread only.
  void close_current() {
    if (current == nullptr) return;
    beast::error_code ec;
    beast::get_lowest_layer(*current).socket().close(ec);
  }

  asio::awaitable<void> run() {
    auto backoff = options.first_retry;
    while (!stopping) {
      if (!credentials) {
        retry.expires_at(asio::steady_timer::time_point::max());
        co_await wait();
        continue;
      }
      const std::uint64_t attempt = generation;
      const bool subscribed = co_await connection(*credentials);
      if (stopping) break;
      if (attempt != generation) {
        backoff = options.first_retry;  // new credentials: connect at once
        continue;
      }
      if (subscribed) backoff = options.first_retry;
      retry.expires_after(backoff);
      co_await wait();
      backoff = std::min(backoff * 2, options.last_retry);
    }
  }

  asio::awaitable<void> wait() {
    beast::error_code ec;
    co_await retry.async_wait(asio::redirect_error(asio::use_awaitable, ec));
  }

  // One connection, until it fails or closes. True when it got as far as the subscription.
  asio::awaitable<bool> connection(LcuCredentials at) {
    Stream ws(io, tls);
    current = &ws;
    bool subscribed = false;
    beast::error_code ec;
    const auto on = [&ec] { return asio::redirect_error(asio::use_awaitable, ec); };
    do {
      auto& tcp_stream = beast::get_lowest_layer(ws);
      tcp_stream.expires_after(options.handshake_timeout);
      co_await tcp_stream.async_connect(tcp::endpoint(asio::ip::make_address(kLoopback), at.port),
                                        on());
      if (ec) break;
      tcp_stream.socket().set_option(tcp::no_delay(true), ec);
      // The name check the HTTPS side makes: the certificate must name 127.0.0.1.
      SSL* ssl = ws.next_layer().native_handle();
      X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), kLoopback);
      co_await ws.next_layer().async_handshake(asio::ssl::stream_base::client, on());
      if (ec) break;

      tcp_stream.expires_never();
      websocket::stream_base::timeout timeouts{};
      timeouts.handshake_timeout = options.handshake_timeout;
      timeouts.idle_timeout = websocket::stream_base::none();
      timeouts.keep_alive_pings = false;
      ws.set_option(timeouts);
      ws.set_option(websocket::stream_base::decorator([auth = at.auth](websocket::request_type& r) {
        r.set(beast::http::field::authorization, "Basic " + auth);
      }));
      ws.read_message_max(options.max_message_bytes);
      // A wrong token shows only as the upgrade's status: the handshake fails, polling goes on.
      co_await ws.async_handshake(std::string(kLoopback) + ":" + std::to_string(at.port), "/",
                                  on());
      if (ec) break;
      ws.text(true);
      co_await ws.async_write(asio::buffer(kSubscribeAll), on());
      if (ec) break;
      subscribed = true;
      ++subscriptions;
      live = true;
      // Whatever changed while there was no subscription went unannounced.
      listener(Watched::connection);

      // What each ticking resource last settled as on this connection.
      std::map<Watched, std::string> settled;
      beast::flat_buffer buffer;
      while (!stopping) {
        buffer.clear();
        co_await ws.async_read(buffer, on());
        if (ec) break;
        // The first frame after a subscribe is empty; route_event passes over it unparsed.
        const auto data = buffer.cdata();
        const std::string_view frame(static_cast<const char*>(data.data()), data.size());
        auto event = route_event(frame);
        if (!event) continue;
        if (event->settled) {
          auto [at, first] = settled.try_emplace(event->what, *event->settled);
          if (!first && at->second == *event->settled) continue;  // only its clocks moved
          at->second = std::move(*event->settled);
        }
        listener(event->what);
      }
    } while (false);
    live = false;
    current = nullptr;
    // From now on nothing is announced: a listener waiting on announcements must look itself.
    if (subscribed && !stopping) listener(Watched::connection);
    co_return subscribed;
  }

  Listener listener;
  EventStreamOptions options;
  asio::io_context io;
  asio::ssl::context tls;
  asio::steady_timer retry{io};
  std::thread thread;

  // Touched on the io thread only.
  std::optional<LcuCredentials> credentials;
  std::uint64_t generation = 0;
  Stream* current = nullptr;
  bool stopping = false;

  std::atomic<bool> live{false};
  std::atomic<int> subscriptions{0};
};

ClientEventStream::ClientEventStream(std::string root_certificate_pem, Listener listener,
                                     EventStreamOptions options)
    : impl_(std::make_unique<Impl>(std::move(root_certificate_pem), std::move(listener), options)) {
}

ClientEventStream::~ClientEventStream() = default;

int ClientEventStream::subscriptions() const {
  return impl_->subscriptions.load();
}

void ClientEventStream::do_follow(const LcuCredentials& credentials) {
  impl_->follow(credentials);
}

bool ClientEventStream::is_live() const {
  return impl_->live.load();
}

EventSourceFactory client_event_stream() {
  return [](const std::string& root_certificate_pem,
            EventSource::Listener listener) -> std::unique_ptr<EventSource> {
    return std::make_unique<ClientEventStream>(root_certificate_pem, std::move(listener));
  };
}

}  // namespace brisvane::lcu
