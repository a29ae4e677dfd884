#include "shell/hosts/serve/serve_server.hpp"

#include <array>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdio>
#include <iostream>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "shell/hosts/art_files.hpp"
#include "shell/hosts/serve/event_stream_queue.hpp"
#include "shell/hosts/serve/serve_route.hpp"
#include "util/percent_encoding.hpp"

namespace brisvane::shell {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using boost::system::error_code;
using Response = http::response<http::string_body>;

constexpr std::size_t kMaxHeaderBytes = 16 * 1024;
// How long a refused request's unread body may keep arriving after the answer, so closing the
// socket does not reset the connection before the client has read why.
constexpr std::chrono::milliseconds kLinger{1'000};

std::string with_config(std::string_view html, const std::string& config_script) {
  const std::string element = "<script>" + config_script + "</script>";
  std::string page(html);
  auto at = page.find("<script");
  if (at == std::string::npos) at = page.find("</head>");
  if (at == std::string::npos) at = 0;
  page.insert(at, element);
  return page;
}

std::string_view view(beast::string_view text) {
  return {text.data(), text.size()};
}

std::optional<std::string_view> header(const http::request_header<>& req, http::field name) {
  const auto it = req.find(name);
  if (it == req.end()) return std::nullopt;
  return view(it->value());
}

std::optional<std::string_view> header(const http::request_header<>& req, const char* name) {
  const auto it = req.find(name);
  if (it == req.end()) return std::nullopt;
  return view(it->value());
}

// `text` as one chunk of a chunked answer; the empty text is the last chunk.
std::string chunk(std::string_view text) {
  char size[24];
  std::snprintf(size, sizeof size, "%zx\r\n", text.size());
  std::string framed = size;
  framed += text;
  framed += "\r\n";
  if (text.empty()) framed = "0\r\n\r\n";
  return framed;
}

const char* refusal_text(int status) {
  switch (status) {
    case 400:
      return "bad request";
    case 403:
      return "forbidden";
    case 413:
      return "payload too large";
    case 431:
      return "request header fields too large";
    case 503:
      return "too many event streams";
    default:
      return "not found";
  }
}

void log_failure(const char* where, const char* what) {
  std::cerr << "brisvane: serve: " << where << ": " << what << "\n";
}

}  // namespace

struct ServeServer::Impl {
  class Connection;

  // Lets threads outside the server (command answers, event emitters) hand work to a connection
  // only while the server can still run it: once the server is going, their work is dropped.
  struct Lifeline {
    std::mutex mutex;
    bool alive = true;
    template <typename Work>
    void post(const std::weak_ptr<Connection>& target, Work work);
  };

  Impl(Bridge& bridge, const ServeWindowControl& window, ServeOptions options)
      : bridge(bridge),
        window(window),
        options(std::move(options)),
        io(std::in_place, static_cast<int>(std::max<std::size_t>(1, this->options.threads))) {
    acceptor.emplace(net::make_strand(*io));
  }
  ~Impl();

  void accept();
  void on_accept(error_code ec, tcp::socket socket);
  void shutdown();
  std::vector<std::shared_ptr<Connection>> open_connections();

  Bridge& bridge;
  const ServeWindowControl& window;
  ServeOptions options;
  std::string index_html;
  int port = 0;
  std::atomic<bool> stopping{false};
  std::shared_ptr<Lifeline> lifeline = std::make_shared<Lifeline>();
  std::mutex connections_mutex;
  std::unordered_map<const Connection*, std::weak_ptr<Connection>> connections;
  std::atomic<std::size_t> event_streams{0};
  // Last, so every connection still in a pending handler goes while the members it uses remain.
  std::optional<net::io_context> io;
  std::optional<tcp::acceptor> acceptor;
  std::optional<net::steady_timer> accept_retry;
};

// One client connection: requests one after another (keep-alive), or one event stream. Every
// member is used on the connection's strand only, except where said.
class ServeServer::Impl::Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(Impl& server, tcp::socket socket) : server_(server), stream_(std::move(socket)) {}
  ~Connection() {
    std::lock_guard lock(server_.connections_mutex);
    server_.connections.erase(this);
  }

  net::any_io_executor executor() { return stream_.get_executor(); }
  // Only before start().
  tcp::socket& socket() { return stream_.socket(); }

  void start() { read_head(); }

  // Runs `work`; a failure in it is logged and ends the connection, never the server.
  template <typename Work>
  void guarded(const char* where, Work&& work) {
    try {
      work();
    } catch (const std::exception& e) {
      log_failure(where, e.what());
      close();
    } catch (...) {
      log_failure(where, "unknown failure");
      close();
    }
  }

  void close() {
    if (closed_) return;
    closed_ = true;
    end_stream_listener();
    if (heartbeat_) heartbeat_->cancel();
    if (linger_) linger_->cancel();
    error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.close();
    waiting_self_.reset();  // the caller holds its own reference
  }

  // For the server's end, when none of its threads runs any more: drops what keeps the
  // connection alive from outside its handlers.
  void abandon() {
    end_stream_listener();
    waiting_self_.reset();
  }

 private:
  template <typename Handler>
  auto bind(const char* where, Handler handler) {
    return [self = shared_from_this(), where, handler](auto&&... args) mutable {
      self->guarded(where, [&] { handler(*self, std::forward<decltype(args)>(args)...); });
    };
  }

  void read_head() {
    parser_.emplace();
    parser_->header_limit(kMaxHeaderBytes);
    // No body limit yet: the route decides, after the token check, whether a body is read at all.
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    stream_.expires_after(server_.options.header_limit);
    http::async_read_header(stream_, buffer_, *parser_,
                            bind("reading a request",
                                 [](Connection& c, error_code ec, std::size_t) { c.on_head(ec); }));
  }

  void on_head(error_code ec) {
    if (closed_) return;
    if (ec == http::error::header_limit) return refuse(431, false);
    if (ec && ec.category() == http::make_error_code(http::error::bad_method).category() &&
        ec != http::error::end_of_stream && ec != http::error::partial_message) {
      return refuse(400, false);
    }
    if (ec) return close();  // the client went, or sent nothing in time

    const auto& req = parser_->get();
    RequestHead head;
    head.method = view(req.method_string());
    head.target = view(req.target());
    head.host = header(req, http::field::host);
    head.origin = header(req, http::field::origin);
    head.token_header = header(req, "X-Brisvane-Token");
    if (const auto length = parser_->content_length()) head.content_length = *length;
    head.chunked = parser_->chunked();
    const auto route =
        serve_route(head, {server_.options.token, server_.port, server_.options.max_body_bytes});

    version_ = req.version();
    head_only_ = req.method() == http::verb::head;
    // Only the bridge reads a body. After any other answer the rest of the request would have to
    // be read through to keep the connection, so the connection ends instead.
    keep_alive_ = req.keep_alive() && parser_->is_done();

    switch (route.kind) {
      case RouteKind::refuse:
        return refuse(route.status, keep_alive_);
      case RouteKind::bridge_call:
        return read_body();
      case RouteKind::window_calls:
        return send(answer(200, "application/json", nlohmann::json(server_.window.calls()).dump(),
                           "no-store"));
      case RouteKind::events:
        return open_stream();
      case RouteKind::art: {
        auto file = read_art_file(server_.options.data_dir, route.path);
        if (!file) return refuse(404, keep_alive_);
        // The files of one version folder never change, and the token keeps them private.
        auto res =
            answer(200, file->content_type, std::move(file->bytes), "private, max-age=86400");
        res.set("X-Content-Type-Options", "nosniff");
        return send(std::move(res));
      }
      case RouteKind::page:
        if (server_.index_html.empty()) return refuse(404, keep_alive_);
        return send(answer(200, "text/html; charset=utf-8", server_.index_html, "no-store"));
      case RouteKind::asset: {
        // Static files go out as they are, uncompressed: they only cross loopback.
        const auto asset =
            server_.options.assets ? server_.options.assets(route.path) : std::nullopt;
        if (!asset) return refuse(404, keep_alive_);
        return send(answer(200, std::string(asset->content_type), std::string(asset->bytes), ""));
      }
    }
  }

  Response answer(int status, std::string_view content_type, std::string body,
                  std::string_view cache_control) {
    Response res{static_cast<http::status>(status), version_};
    res.set(http::field::content_type,
            beast::string_view(content_type.data(), content_type.size()));
    if (!cache_control.empty()) {
      res.set(http::field::cache_control,
              beast::string_view(cache_control.data(), cache_control.size()));
    }
    res.body() = std::move(body);
    return res;
  }

  void refuse(int status, bool keep_alive) {
    keep_alive_ = keep_alive;
    send(answer(status, "text/plain; charset=utf-8", refusal_text(status), ""));
  }

  void send(Response res) {
    res.keep_alive(keep_alive_);
    res.prepare_payload();
    if (head_only_) {
      // The header of the GET answer, Content-Length included, and no body.
      const auto length = res.body().size();
      res.body().clear();
      res.content_length(length);
    }
    response_.emplace(std::move(res));
    stream_.expires_after(server_.options.write_limit);
    http::async_write(
        stream_, *response_,
        bind("answering", [](Connection& c, error_code ec, std::size_t) { c.on_sent(ec); }));
  }

  void on_sent(error_code ec) {
    response_.reset();
    if (closed_) return;
    if (ec) return close();
    if (keep_alive_) return read_head();
    if (parser_ && !parser_->is_done()) return linger();
    close();
  }

  // Ends a connection whose request body was never read: the answer is out, the sending side
  // is closed, and whatever still arrives is discarded until the client hangs up or a short
  // time passes.
  void linger() {
    error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    linger_.emplace(executor());
    linger_->expires_after(kLinger);
    linger_->async_wait(bind("closing", [](Connection& c, error_code) { c.close(); }));
    discard();
  }

  void discard() {
    stream_.socket().async_read_some(net::buffer(scratch_),
                                     bind("closing", [](Connection& c, error_code ec, std::size_t) {
                                       if (ec) return c.close();
                                       if (!c.closed_) c.discard();
                                     }));
  }

  void read_body() {
    parser_->body_limit(server_.options.max_body_bytes);
    if (parser_->is_done()) return call_bridge();
    const auto expect = parser_->get()[http::field::expect];
    if (beast::iequals(expect, "100-continue")) {
      static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      stream_.expires_after(server_.options.write_limit);
      return net::async_write(stream_, net::buffer(kContinue.data(), kContinue.size()),
                              bind("answering", [](Connection& c, error_code ec, std::size_t) {
                                if (ec) return c.close();
                                c.read_rest_of_body();
                              }));
    }
    read_rest_of_body();
  }

  void read_rest_of_body() {
    stream_.expires_after(server_.options.body_limit);
    http::async_read(stream_, buffer_, *parser_,
                     bind("reading a request", [](Connection& c, error_code ec, std::size_t) {
                       if (c.closed_) return;
                       if (ec == http::error::body_limit) return c.refuse(413, false);
                       if (ec) return c.close();
                       c.call_bridge();
                     }));
  }

  // The command runs on the bridge's threads; its answer is posted back here. Nothing of the
  // server waits for it, and the connection keeps itself alive until it comes.
  void call_bridge() {
    keep_alive_ = parser_->get().keep_alive();
    const std::string body = std::move(parser_->get().body());
    parser_.reset();
    stream_.expires_never();
    waiting_self_ = shared_from_this();
    std::weak_ptr<Connection> weak = waiting_self_;
    server_.bridge.handle(body, [weak, lifeline = server_.lifeline](std::string message) {
      lifeline->post(weak, [message = std::move(message)](Connection& c) mutable {
        c.on_answer(std::move(message));
      });
    });
  }

  void on_answer(std::string message) {
    waiting_self_.reset();
    if (closed_) return;
    send(answer(200, "application/json", std::move(message), "no-store"));
  }

  // The connection turns into an event stream until the client hangs up, is too slow, or the
  // server stops.
  void open_stream() {
    if (server_.event_streams.fetch_add(1) >= server_.options.max_event_streams) {
      server_.event_streams.fetch_sub(1);
      return refuse(503, false);
    }
    counted_stream_ = true;
    queue_ = std::make_shared<EventStreamQueue>(server_.options.max_queued_bytes);
    std::weak_ptr<Connection> weak = shared_from_this();
    // Called on the emitting thread: it only appends, and wakes the writer when it must.
    listener_ = server_.bridge.add_listener(
        [queue = queue_, weak, lifeline = server_.lifeline](const std::string& message) {
          if (queue->push(message)) lifeline->post(weak, [](Connection& c) { c.flush(); });
        });
    // The first bytes tell the client the stream, and its listener, are in place.
    std::string head =
        "HTTP/1.1 200 OK\r\n"
        "Content-Type: text/event-stream\r\n"
        "Cache-Control: no-store\r\n"
        "X-Accel-Buffering: no\r\n"
        "Transfer-Encoding: chunked\r\n\r\n";
    head += chunk(": connected\n\n");
    write_stream(std::move(head));
    heartbeat_.emplace(executor());
    arm_heartbeat();
    watch_for_hang_up();
  }

  void flush() {
    if (closed_ || writing_ || ending_) return;
    auto batch = queue_->take();
    if (batch.overflowed) {
      log_failure("event stream", "client too slow, stream ended; it reconnects");
      ending_ = true;
      return write_stream(chunk(""));
    }
    if (!batch.text.empty()) write_stream(chunk(batch.text));
  }

  void write_stream(std::string bytes) {
    writing_ = true;
    stream_out_ = std::move(bytes);
    stream_.expires_after(server_.options.write_limit);
    net::async_write(stream_, net::buffer(stream_out_),
                     bind("writing events", [](Connection& c, error_code ec, std::size_t) {
                       c.writing_ = false;
                       if (ec || c.ending_) return c.close();
                       c.flush();
                     }));
  }

  void arm_heartbeat() {
    heartbeat_->expires_after(server_.options.heartbeat);
    heartbeat_->async_wait(bind("event stream heartbeat", [](Connection& c, error_code ec) {
      if (ec || c.closed_) return;
      if (!c.writing_ && !c.ending_) c.write_stream(chunk(": keep-alive\n\n"));
      c.arm_heartbeat();
    }));
  }

  // A stream's client sends nothing; a read that ends tells the server it hung up.
  void watch_for_hang_up() {
    stream_.socket().async_read_some(
        net::buffer(scratch_), bind("event stream", [](Connection& c, error_code ec, std::size_t) {
          if (ec) return c.close();
          if (!c.closed_) c.watch_for_hang_up();
        }));
  }

  void end_stream_listener() {
    if (listener_) {
      server_.bridge.remove_listener(*listener_);
      listener_.reset();
    }
    if (counted_stream_) {
      server_.event_streams.fetch_sub(1);
      counted_stream_ = false;
    }
  }

  Impl& server_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::optional<Response> response_;
  unsigned version_ = 11;
  bool head_only_ = false;
  bool keep_alive_ = false;
  bool closed_ = false;
  std::shared_ptr<Connection> waiting_self_;
  std::optional<net::steady_timer> linger_;
  std::array<char, 512> scratch_{};

  bool counted_stream_ = false;
  std::optional<std::uint64_t> listener_;
  std::shared_ptr<EventStreamQueue> queue_;
  std::optional<net::steady_timer> heartbeat_;
  std::string stream_out_;
  bool writing_ = false;
  bool ending_ = false;
};

template <typename Work>
void ServeServer::Impl::Lifeline::post(const std::weak_ptr<Connection>& target, Work work) {
  std::lock_guard lock(mutex);
  if (!alive) return;
  if (auto connection = target.lock()) {
    net::post(connection->executor(), [connection, work = std::move(work)]() mutable {
      connection->guarded("handing work to a connection", [&] { work(*connection); });
    });
  }
}

void ServeServer::Impl::accept() {
  acceptor->async_accept(net::make_strand(*io), [this](error_code ec, tcp::socket socket) {
    try {
      on_accept(ec, std::move(socket));
    } catch (const std::exception& e) {
      log_failure("accepting", e.what());
    }
  });
}

void ServeServer::Impl::on_accept(error_code ec, tcp::socket socket) {
  if (stopping.load() || !acceptor->is_open()) return;
  if (ec) {
    // Out of descriptors, most likely: try again shortly instead of spinning.
    accept_retry.emplace(acceptor->get_executor());
    accept_retry->expires_after(std::chrono::milliseconds(100));
    accept_retry->async_wait([this](error_code wait_ec) {
      try {
        if (!wait_ec) accept();
      } catch (const std::exception& e) {
        log_failure("accepting", e.what());
      }
    });
    return;
  }
  std::shared_ptr<Connection> connection;
  {
    std::lock_guard lock(connections_mutex);
    if (connections.size() < options.max_connections) {
      connection = std::make_shared<Connection>(*this, std::move(socket));
      connections.emplace(connection.get(), connection);
    }
  }
  if (connection) {
    error_code ignored;
    // Small writes (an answer, a few events) go out at once instead of waiting for an ACK.
    connection->socket().set_option(tcp::no_delay(true), ignored);
    net::post(connection->executor(), [connection] {
      connection->guarded("starting a connection", [&] { connection->start(); });
    });
  }
  accept();
}

std::vector<std::shared_ptr<ServeServer::Impl::Connection>> ServeServer::Impl::open_connections() {
  std::vector<std::shared_ptr<Connection>> open;
  std::lock_guard lock(connections_mutex);
  for (const auto& [key, weak] : connections) {
    if (auto connection = weak.lock()) open.push_back(std::move(connection));
  }
  return open;
}

void ServeServer::Impl::shutdown() {
  error_code ignored;
  acceptor->close(ignored);
  if (accept_retry) accept_retry->cancel();
  for (auto& connection : open_connections()) {
    net::post(connection->executor(), [connection] { connection->close(); });
  }
}

ServeServer::Impl::~Impl() {
  {
    std::lock_guard lock(lifeline->mutex);
    lifeline->alive = false;
  }
  for (auto& connection : open_connections()) connection->abandon();
  acceptor.reset();
  io.reset();
}

ServeServer::ServeServer(Bridge& bridge, const ServeWindowControl& window, ServeOptions options)
    : impl_(std::make_unique<Impl>(bridge, window, std::move(options))) {
  if (impl_->options.assets) {
    if (const auto index = impl_->options.assets("/index.html")) {
      impl_->index_html = with_config(index->bytes, impl_->options.page_config_script);
    }
  }
}

ServeServer::~ServeServer() {
  stop();
}

std::string ServeServer::art_url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) +
         "/art?path=" + util::percent_encode_segment(path) +
         "&token=" + util::percent_encode_segment(impl_->options.token);
}

util::Result<int, std::string> ServeServer::bind(int port) {
  using Out = util::Result<int, std::string>;
  if (impl_->options.token.empty()) return Out::failure("serve mode needs a token");
  const std::string host = "127.0.0.1";
  const auto failed = [&] {
    return Out::failure(port == 0 ? "could not bind an ephemeral port on " + host
                                  : "could not bind " + host + ":" + std::to_string(port));
  };
  error_code ec;
  auto& acceptor = *impl_->acceptor;
  const tcp::endpoint endpoint(net::ip::make_address_v4(host), static_cast<unsigned short>(port));
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec) {
    acceptor.close(ec);
    return failed();
  }
  impl_->port = acceptor.local_endpoint().port();
  return impl_->port;
}

void ServeServer::run() {
  if (impl_->stopping.load() || !impl_->acceptor->is_open()) return;
  net::post(impl_->acceptor->get_executor(), [impl = impl_.get()] { impl->accept(); });
  const auto serve = [impl = impl_.get()] {
    for (;;) {
      try {
        impl->io->run();
        return;
      } catch (const std::exception& e) {
        log_failure("server thread", e.what());
      }
    }
  };
  std::vector<std::thread> helpers;
  for (std::size_t i = 1; i < impl_->options.threads; ++i) helpers.emplace_back(serve);
  serve();
  for (auto& helper : helpers) helper.join();
}

void ServeServer::stop() {
  if (impl_->stopping.exchange(true)) return;
  net::post(impl_->acceptor->get_executor(), [impl = impl_.get()] { impl->shutdown(); });
}

}  // namespace brisvane::shell
