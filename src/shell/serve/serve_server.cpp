#include "shell/serve/serve_server.hpp"

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "shell/art_files.hpp"
#include "shell/serve/token.hpp"
#include "util/percent_encoding.hpp"

namespace brisvane::shell {
namespace {

constexpr const char* kTokenHeader = "X-Brisvane-Token";
constexpr std::size_t kServerThreads = 16;

// What one event-stream client has not been sent yet.
struct EventQueue {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::string> messages;
  bool overflowed = false;
};

std::string with_config(std::string_view html, const std::string& config_script) {
  const std::string element = "<script>" + config_script + "</script>";
  std::string page(html);
  auto at = page.find("<script");
  if (at == std::string::npos) at = page.find("</head>");
  if (at == std::string::npos) at = 0;
  page.insert(at, element);
  return page;
}

// Static files go out as they are. The library compresses every compressible answer again on
// every request, and brotli takes most of a second for the page's script — only to cross
// loopback. An answer with a length-known content provider is sent uncompressed. `bytes` must
// outlive the answer (the embedded page and the server's own copy of index.html do).
void send_as_is(httplib::Response& res, std::string_view bytes, const std::string& content_type) {
  res.set_content_provider(
      bytes.size(), content_type,
      [bytes](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        return sink.write(bytes.data() + offset, length);
      });
}

void refuse(httplib::Response& res, int status, const char* text) {
  res.status = status;
  res.set_content(text, "text/plain; charset=utf-8");
}

}  // namespace

struct ServeServer::Impl {
  Impl(Bridge& bridge, const ServeWindowControl& window, ServeOptions options)
      : bridge(bridge), window(window), options(std::move(options)) {}

  Bridge& bridge;
  const ServeWindowControl& window;
  ServeOptions options;
  httplib::Server server;
  int port = 0;
  std::string index_html;
  std::atomic<bool> stopping{false};
  std::atomic<bool> run_entered{false};
  std::atomic<bool> run_returned{false};
  std::mutex queues_mutex;
  std::set<std::shared_ptr<EventQueue>> queues;

  bool allowed_origin(const httplib::Request& req) const {
    const auto suffix = ":" + std::to_string(port);
    const auto host = req.get_header_value("Host");
    if (host != "127.0.0.1" + suffix && host != "localhost" + suffix) return false;
    if (!req.has_header("Origin")) return true;
    const auto origin = req.get_header_value("Origin");
    return origin == "http://127.0.0.1" + suffix || origin == "http://localhost" + suffix;
  }

  void routes() {
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(100'000);
    server.set_keep_alive_timeout(30);
    server.new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      if (allowed_origin(req)) return httplib::Server::HandlerResponse::Unhandled;
      refuse(res, 403, "forbidden");
      return httplib::Server::HandlerResponse::Handled;
    });

    server.Post("/bridge", [this](const httplib::Request& req, httplib::Response& res) {
      if (!tokens_equal(options.token, req.get_header_value(kTokenHeader))) {
        return refuse(res, 403, "forbidden");
      }
      auto answer = std::make_shared<std::promise<std::string>>();
      auto answered = answer->get_future();
      bridge.handle(req.body, [answer](std::string message) { answer->set_value(message); });
      res.set_header("Cache-Control", "no-store");
      res.set_content(answered.get(), "application/json");
    });

    server.Get("/bridge/window-calls", [this](const httplib::Request& req, httplib::Response& res) {
      if (!tokens_equal(options.token, req.get_header_value(kTokenHeader))) {
        return refuse(res, 403, "forbidden");
      }
      res.set_header("Cache-Control", "no-store");
      res.set_content(nlohmann::json(window.calls()).dump(), "application/json");
    });

    server.Get("/bridge/events", [this](const httplib::Request& req, httplib::Response& res) {
      if (!tokens_equal(options.token, req.get_param_value("token"))) {
        return refuse(res, 403, "forbidden");
      }
      open_event_stream(res);
    });

    server.Get("/art", [this](const httplib::Request& req, httplib::Response& res) {
      if (!tokens_equal(options.token, req.get_param_value("token"))) {
        return refuse(res, 403, "forbidden");
      }
      auto file = read_art_file(options.data_dir, req.get_param_value("path"));
      if (!file) return refuse(res, 404, "not found");
      // The files of one version folder never change, and the token keeps them private.
      res.set_header("Cache-Control", "private, max-age=86400");
      res.set_header("X-Content-Type-Options", "nosniff");
      res.set_content(std::move(file->bytes), file->content_type);
    });

    server.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      if (req.path == "/" || req.path == "/index.html") {
        if (index_html.empty()) return refuse(res, 404, "not found");
        res.set_header("Cache-Control", "no-store");
        return send_as_is(res, index_html, "text/html; charset=utf-8");
      }
      const auto asset = options.assets ? options.assets(req.path) : std::nullopt;
      if (!asset) return refuse(res, 404, "not found");
      send_as_is(res, asset->bytes, std::string(asset->content_type));
    });
  }

  void open_event_stream(httplib::Response& res) {
    auto queue = std::make_shared<EventQueue>();
    const std::size_t limit = options.max_queued_events;
    // Called on the emitting thread: it only appends, never waits for the client.
    const auto listener = bridge.add_listener([queue, limit](const std::string& message) {
      {
        std::lock_guard lock(queue->mutex);
        if (queue->overflowed) return;
        if (queue->messages.size() >= limit) {
          queue->overflowed = true;
          queue->messages.clear();
        } else {
          queue->messages.push_back(message);
        }
      }
      queue->changed.notify_one();
    });
    {
      std::lock_guard lock(queues_mutex);
      queues.insert(queue);
    }
    res.set_header("Cache-Control", "no-store");
    res.set_header("X-Accel-Buffering", "no");
    res.set_chunked_content_provider(
        "text/event-stream",
        [this, queue](std::size_t offset, httplib::DataSink& sink) {
          // The first bytes tell the client the stream, and its listener, are in place.
          if (offset == 0) {
            static constexpr std::string_view kOpened = ": connected\n\n";
            return sink.write(kOpened.data(), kOpened.size());
          }
          std::deque<std::string> batch;
          {
            std::unique_lock lock(queue->mutex);
            queue->changed.wait_for(lock, options.heartbeat, [&] {
              return !queue->messages.empty() || queue->overflowed || stopping.load();
            });
            if (queue->overflowed || stopping.load()) {
              lock.unlock();
              sink.done();
              return true;
            }
            batch.swap(queue->messages);
          }
          std::string chunk;
          if (batch.empty()) chunk = ": keep-alive\n\n";
          for (const auto& message : batch) {
            chunk += "data: ";
            chunk += message;
            chunk += "\n\n";
          }
          return sink.write(chunk.data(), chunk.size());
        },
        [this, queue, listener](bool) {
          bridge.remove_listener(listener);
          std::lock_guard lock(queues_mutex);
          queues.erase(queue);
        });
  }

  void wake_streams() {
    std::lock_guard lock(queues_mutex);
    for (const auto& queue : queues) {
      // Taking the queue's lock orders the wake-up after a waiter's check of `stopping`.
      { std::lock_guard queue_lock(queue->mutex); }
      queue->changed.notify_all();
    }
  }
};

ServeServer::ServeServer(Bridge& bridge, const ServeWindowControl& window, ServeOptions options)
    : impl_(std::make_unique<Impl>(bridge, window, std::move(options))) {
  if (impl_->options.assets) {
    if (const auto index = impl_->options.assets("/index.html")) {
      impl_->index_html = with_config(index->bytes, impl_->options.page_config_script);
    }
  }
  impl_->routes();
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
  if (port == 0) {
    impl_->port = impl_->server.bind_to_any_port(host);
    if (impl_->port <= 0) return Out::failure("could not bind an ephemeral port on " + host);
  } else {
    if (!impl_->server.bind_to_port(host, port)) {
      return Out::failure("could not bind " + host + ":" + std::to_string(port));
    }
    impl_->port = port;
  }
  return impl_->port;
}

void ServeServer::run() {
  impl_->run_entered.store(true);
  if (!impl_->stopping.load()) impl_->server.listen_after_bind();
  impl_->run_returned.store(true);
}

void ServeServer::stop() {
  impl_->stopping.store(true);
  impl_->wake_streams();
  // The server ignores a stop that arrives before it is listening, so a stop racing the start of
  // run() waits for one or the other: run() sees `stopping` first, or the server is listening.
  if (impl_->run_entered.load()) {
    while (!impl_->server.is_running() && !impl_->run_returned.load()) std::this_thread::yield();
  }
  impl_->server.stop();
}

}  // namespace brisvane::shell
