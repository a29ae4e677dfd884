#include "lcu/event_stream.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "lcu/event_stream_transport.hpp"
#include "util/json_read.hpp"
#include "util/text.hpp"

namespace brisvane::lcu {

namespace {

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

// The stream's own thread connects, reads until the connection ends, waits its back-off and
// connects again, for as long as there are credentials to follow.
struct ClientEventStream::Impl {
  Impl(const std::string& root_pem, Listener on_event, EventStreamOptions opts)
      : listener(std::move(on_event)),
        options(opts),
        transport(detail::make_stream_transport(root_pem, opts)) {
    thread = std::thread([this] { run(); });
  }

  ~Impl() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
      transport->cancel();
    }
    changed.notify_all();
    thread.join();
  }

  void follow(const LcuCredentials& next) {
    {
      std::lock_guard lock(mutex);
      if (credentials == next) return;
      credentials = next;
      ++generation;
      transport->cancel();
    }
    changed.notify_all();
  }

  void run() {
    // What each ticking resource last settled as on the current connection.
    std::map<Watched, std::string> settled;
    const detail::ConnectionCallbacks callbacks{[this] {
                                                  ++subscriptions;
                                                  live = true;
                                                  // Whatever changed while there was no
                                                  // subscription went unannounced.
                                                  listener(Watched::connection);
                                                },
                                                [this, &settled](std::string_view frame) {
                                                  // The first frame after a subscribe is empty;
                                                  // route_event passes over it unparsed.
                                                  auto event = route_event(frame);
                                                  if (!event) return;
                                                  if (event->settled) {
                                                    auto [at, first] = settled.try_emplace(
                                                        event->what, *event->settled);
                                                    if (!first && at->second == *event->settled)
                                                      return;  // only its clocks moved
                                                    at->second = std::move(*event->settled);
                                                  }
                                                  listener(event->what);
                                                }};
    auto backoff = options.first_retry;
    std::unique_lock lock(mutex);
    while (!stopping) {
      if (!credentials) {
        changed.wait(lock, [&] { return stopping || credentials.has_value(); });
        continue;
      }
      const std::uint64_t attempt = generation;
      const LcuCredentials at = *credentials;
      transport->arm();
      lock.unlock();
      settled.clear();
      const bool subscribed = transport->connect_and_read(at, callbacks);
      live = false;
      lock.lock();
      if (stopping) break;
      if (subscribed) {
        // From now on nothing is announced: a listener waiting on announcements must look itself.
        lock.unlock();
        listener(Watched::connection);
        lock.lock();
        if (stopping) break;
      }
      if (attempt != generation) {
        backoff = options.first_retry;  // new credentials: connect at once
        continue;
      }
      if (subscribed) backoff = options.first_retry;
      changed.wait_for(lock, backoff, [&] { return stopping || attempt != generation; });
      backoff =
          attempt != generation ? options.first_retry : std::min(backoff * 2, options.last_retry);
    }
  }

  Listener listener;
  EventStreamOptions options;
  std::unique_ptr<detail::StreamTransport> transport;

  std::mutex mutex;
  std::condition_variable changed;
  // Guarded by `mutex`.
  std::optional<LcuCredentials> credentials;
  std::uint64_t generation = 0;
  bool stopping = false;

  std::atomic<bool> live{false};
  std::atomic<int> subscriptions{0};
  std::thread thread;
};

ClientEventStream::ClientEventStream(std::string root_certificate_pem, Listener listener,
                                     EventStreamOptions options)
    : impl_(std::make_unique<Impl>(root_certificate_pem, std::move(listener), options)) {}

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
