#include "event_stream.hpp"

#include <openssl/evp.h>
#include <openssl/sha.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <deque>

#include "draft.hpp"
#include "flow.hpp"

namespace brisvane::lcusim {

namespace {

constexpr const char* kGameflowUri = "/lol-gameflow/v1/gameflow-phase";
constexpr const char* kReadyCheckUri = "/lol-matchmaking/v1/ready-check";
constexpr const char* kSessionUri = "/lol-champ-select/v1/session";
constexpr const char* kWholeStream = "OnJsonApiEvent";

// The real client re-sends the whole session several times a second while its timer runs.
constexpr auto kSessionResend = std::chrono::milliseconds(250);
// A client sends small frames only; anything larger is not a subscriber we serve.
constexpr std::uint64_t kMaxIncomingFrame = 1 << 20;

// Proves to the client that its handshake was understood: SHA-1 over the key followed by the
// WebSocket protocol's fixed GUID, then Base64.
std::string accept_key(const std::string& key) {
  const std::string text = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  // A 20-byte digest encodes to 4 * 7 = 28 characters; the extra byte takes the NUL that
  // EVP_EncodeBlock appends, and the resize below cuts it off again.
  std::string out(4 * ((sizeof digest + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), digest,
                                static_cast<int>(sizeof digest));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// A server frame: never masked, always final.
std::string frame(std::uint8_t opcode, const std::string& payload) {
  std::string out;
  out.push_back(static_cast<char>(0x80 | opcode));
  const std::uint64_t size = payload.size();
  // The length takes the shortest of three forms, big-endian: 125 is one byte, 300 is 126 then 01
  // 2C, and 70,000 is 127 then eight bytes.
  if (size < 126) {
    out.push_back(static_cast<char>(size));
  } else if (size <= 0xFFFF) {
    out.push_back(static_cast<char>(126));
    out.push_back(static_cast<char>(size >> 8));
    out.push_back(static_cast<char>(size & 0xFF));
  } else {
    out.push_back(static_cast<char>(127));
    for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<char>(size >> shift));
  }
  out += payload;
  return out;
}

// Returns true only when every byte was accepted. A WANT result retries the same bytes, as OpenSSL
// expects of a repeated write. An empty string succeeds without touching the connection, which
// `stop_all` relies on.
bool write_all(SSL* ssl, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const int n = SSL_write(ssl, bytes.data() + done, static_cast<int>(bytes.size() - done));
    if (n <= 0) {
      const int error = SSL_get_error(ssl, n);
      if (error == SSL_ERROR_WANT_WRITE || error == SSL_ERROR_WANT_READ) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The topic a per-resource subscription names: the URI with "/" turned into "_".
std::string resource_topic(const std::string& uri) {
  // "/lol-gameflow/v1/gameflow-phase" becomes "OnJsonApiEvent_lol-gameflow_v1_gameflow-phase".
  std::string topic = kWholeStream;
  for (char c : uri) topic.push_back(c == '/' ? '_' : c);
  return topic;
}

// Makes the text `check` compares. The timer differs on each rendering, so leaving it in would
// turn every check into an Update.
std::optional<std::string> without_timer(Json document) {
  if (document.is_object()) document.erase("timer");
  return document.dump();
}

}  // namespace

// Held by shared_ptr because a sender may still use its copy of the list after `serve` has removed
// the connection. The eventfd therefore closes with the last holder, not when the serving loop
// ends.
struct EventHub::Connection {
  std::mutex mutex;
  std::deque<std::string> outgoing;  // whole frames
  std::set<std::string> topics;
  int wake_fd = -1;
  int socket_fd = -1;
  bool closing = false;

  ~Connection() {
    if (wake_fd >= 0) ::close(wake_fd);
  }
  void push(std::string bytes) {
    {
      // The frame is queued before the wake-up is written. The other way round, `serve` could
      // consume the wake-up, find nothing and sleep in poll with the frame waiting.
      std::lock_guard lock(mutex);
      outgoing.push_back(std::move(bytes));
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(wake_fd, &one, sizeof one);
  }
  bool wants(const std::string& uri) {
    std::lock_guard lock(mutex);
    return topics.contains(kWholeStream) || topics.contains(resource_topic(uri));
  }
};

void EventHub::serve(SSL* ssl, const std::string& key, bool wamp) {
  auto connection = std::make_shared<Connection>();
  connection->wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  connection->socket_fd = SSL_get_fd(ssl);
  if (connection->wake_fd < 0) return;
  std::string upgrade =
      "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Accept: " +
      accept_key(key) + "\r\n";
  if (wamp) upgrade += "Sec-WebSocket-Protocol: wamp\r\n";
  upgrade += "\r\n";
  if (!write_all(ssl, upgrade)) return;
  {
    // Registered only once the 101 is out, so the early returns above have nothing to remove.
    std::lock_guard lock(mutex_);
    connections_.push_back(connection);
  }

  std::string incoming;
  bool open = true;
  while (open) {
    std::deque<std::string> batch;
    {
      std::lock_guard lock(connection->mutex);
      // Taking the whole queue at once keeps the lock short: a slow client holds up this thread,
      // not those that push. Frames taken together with the closing flag are still attempted
      // before the loop ends.
      batch.swap(connection->outgoing);
      if (connection->closing) open = false;
    }
    for (const std::string& bytes : batch) {
      if (!write_all(ssl, bytes)) open = false;
    }
    if (!open) break;

    // OpenSSL may already hold decrypted bytes that poll cannot see on the socket; waiting then
    // would leave a received frame unread.
    if (SSL_pending(ssl) == 0) {
      pollfd fds[2] = {{connection->socket_fd, POLLIN, 0}, {connection->wake_fd, POLLIN, 0}};
      if (::poll(fds, 2, 1000) < 0) continue;
      if (fds[1].revents & POLLIN) {
        // One read resets the eventfd counter however many pushes raised it, which suffices
        // because the next round takes the entire queue.
        std::uint64_t count = 0;
        [[maybe_unused]] const auto n = ::read(connection->wake_fd, &count, sizeof count);
      }
      if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    }
    char buffer[16 * 1024];
    const int n = SSL_read(ssl, buffer, sizeof buffer);
    if (n <= 0) {
      const int error = SSL_get_error(ssl, n);
      if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) continue;
      break;
    }
    incoming.append(buffer, static_cast<std::size_t>(n));

    // Client frames: masked, possibly several in one read, possibly cut between reads.
    for (;;) {
      // Every break for lack of bytes leaves `incoming` untouched, so the frame is parsed again
      // from its start after the next read.
      if (incoming.size() < 2) break;
      const auto b0 = static_cast<unsigned char>(incoming[0]);
      const auto b1 = static_cast<unsigned char>(incoming[1]);
      const std::uint8_t opcode = b0 & 0x0F;
      const bool masked = (b1 & 0x80) != 0;
      std::uint64_t size = b1 & 0x7F;
      std::size_t at = 2;
      if (size == 126) {
        if (incoming.size() < 4) break;
        size = (static_cast<unsigned char>(incoming[2]) << 8) |
               static_cast<unsigned char>(incoming[3]);
        at = 4;
      } else if (size == 127) {
        if (incoming.size() < 10) break;
        size = 0;
        for (int i = 0; i < 8; ++i)
          size = (size << 8) | static_cast<unsigned char>(incoming[2 + i]);
        at = 10;
      }
      // Tested before the payload has arrived, so a huge announced length ends the connection
      // instead of being buffered, and the sum below cannot overflow.
      if (size > kMaxIncomingFrame || !masked) {
        open = false;
        break;
      }
      // Header, four mask bytes and payload must all be present: a 5-byte payload with the short
      // header needs 2 + 4 + 5 = 11 bytes.
      if (incoming.size() < at + 4 + size) break;
      const std::string mask = incoming.substr(at, 4);
      std::string payload = incoming.substr(at + 4, size);
      for (std::size_t i = 0; i < payload.size(); ++i) payload[i] ^= mask[i % 4];
      // Removed before it is handled, so each `continue` below goes on with the following frame.
      incoming.erase(0, at + 4 + size);

      if (opcode == 0x8) {
        // The first two payload bytes are the close status; they are echoed without the reason
        // text.
        write_all(ssl, frame(0x8, payload.substr(0, 2)));
        open = false;
        break;
      }
      if (opcode == 0x9) {
        write_all(ssl, frame(0xA, payload));
        continue;
      }
      if (opcode != 0x1) continue;
      // With exceptions off, malformed text yields a discarded value, which is no array and is
      // skipped below without closing the connection.
      const Json message = Json::parse(payload, nullptr, false);
      if (!message.is_array() || message.size() < 2 || !message[0].is_number_integer() ||
          !message[1].is_string()) {
        continue;
      }
      const int code = message[0].get<int>();
      const std::string topic = message[1].get<std::string>();
      // In WAMP 1.0, 5 subscribes and 6 unsubscribes. Topics form a set, so a repeated subscribe
      // is undone by a single unsubscribe.
      if (code == 5) {
        {
          // The topic is live before the empty frame is written, yet no event for it can overtake
          // that frame: pushes only queue, and this thread sends the queue on a later round.
          std::lock_guard lock(connection->mutex);
          connection->topics.insert(topic);
        }
        // The real client answers a subscribe with an empty frame before any event.
        if (!write_all(ssl, frame(0x1, ""))) open = false;
      } else if (code == 6) {
        std::lock_guard lock(connection->mutex);
        connection->topics.erase(topic);
      }
    }
  }

  {
    std::lock_guard lock(mutex_);
    std::erase(connections_, connection);
  }
  ::shutdown(connection->socket_fd, SHUT_RDWR);
}

void EventHub::send_event(const std::string& uri, const std::string& event_type, const Json* data) {
  std::vector<std::shared_ptr<Connection>> targets;
  {
    // The list is copied so that serializing and pushing happen without `mutex_`. Events met while
    // withheld are dropped, not kept for later.
    std::lock_guard lock(mutex_);
    if (withheld_) return;
    targets = connections_;
  }
  if (targets.empty()) return;
  // The client writes data first and the uri last, which is why a reader cannot stop early.
  std::string body = "{\"data\":" + (data ? data->dump() : std::string("null")) +
                     ",\"eventType\":" + Json(event_type).dump() + ",\"uri\":" + Json(uri).dump() +
                     "}";
  for (const auto& connection : targets) {
    if (!connection->wants(uri)) continue;
    // A subscriber to both the whole stream and this resource gets one event, under the
    // whole-stream topic.
    const std::string topic = [&] {
      std::lock_guard lock(connection->mutex);
      return connection->topics.contains(kWholeStream) ? std::string(kWholeStream)
                                                       : resource_topic(uri);
    }();
    connection->push(frame(0x1, "[8," + Json(topic).dump() + "," + body + "]"));
  }
}

void EventHub::publish(const std::string& uri, const std::string& event_type, const Json& data) {
  send_event(uri, event_type, data.is_null() ? nullptr : &data);
}

void EventHub::check(const State& state, Clock::time_point now) {
  const auto announce = [this, now](std::optional<std::string>& told,
                                    std::optional<std::string> now_key, const char* uri,
                                    const Json* document) {
    if (told == now_key) return;
    const char* type = !now_key ? "Delete" : told ? "Update" : "Create";
    told = std::move(now_key);
    {
      std::lock_guard lock(mutex_);
      if (announced_.size() >= 10'000) announced_.erase(announced_.begin());
      const auto us = std::chrono::duration_cast<std::chrono::microseconds>(now - epoch_).count();
      announced_.push_back(Json{{"t_us", us}, {"uri", uri}, {"eventType", type}});
    }
    send_event(uri, type, document);
  };

  const Json phase = state.phase;
  announce(phase_, phase.dump(), kGameflowUri, &phase);

  std::optional<Json> ready_check;
  if (state.searching) ready_check = ready_check_document(state);
  announce(ready_check_, ready_check ? without_timer(*ready_check) : std::nullopt, kReadyCheckUri,
           ready_check ? &*ready_check : nullptr);

  std::optional<Json> session;
  if (state.phase == "ChampSelect" && state.session) {
    session = render_session(*state.session, state.draft ? &*state.draft : nullptr);
  }
  const auto before = session_;
  announce(session_, session ? without_timer(*session) : std::nullopt, kSessionUri,
           session ? &*session : nullptr);
  if (before != session_) last_resend_ = now;
  session_document_ = std::move(session);
}

void EventHub::tick(const State& state, Clock::time_point now) {
  check(state, now);
  if (!session_document_ || now - last_resend_ < kSessionResend) return;
  last_resend_ = now;
  // The timer moved: the whole document again, and the rest of the client chatters meanwhile.
  Json session = render_session(*state.session, state.draft ? &*state.draft : nullptr);
  send_event(kSessionUri, "Update", &session);
  const Json chat = {{"id", "conversation"}, {"unreadMessageCount", 0}, {"type", "championSelect"}};
  send_event("/lol-chat/v1/conversations/conversation", "Update", &chat);
  const Json timer = {{"adjustedTimeLeftInPhase", 30000}};
  send_event("/lol-champ-select/v1/session/timer", "Update", &timer);
}

Json EventHub::announced() const {
  std::lock_guard lock(mutex_);
  return Json(announced_);
}

void EventHub::clear_announced() {
  std::lock_guard lock(mutex_);
  announced_.clear();
}

void EventHub::set_withheld(bool withheld) {
  // Frames already queued still go out; only later events are affected.
  std::lock_guard lock(mutex_);
  withheld_ = withheld;
}

bool EventHub::withheld() const {
  std::lock_guard lock(mutex_);
  return withheld_;
}

// A connection that has not subscribed yet, or has dropped its last topic, is not counted.
int EventHub::subscribers() const {
  std::lock_guard lock(mutex_);
  int count = 0;
  for (const auto& connection : connections_) {
    std::lock_guard inner(connection->mutex);
    if (!connection->topics.empty()) ++count;
  }
  return count;
}

void EventHub::stop_all() {
  std::vector<std::shared_ptr<Connection>> targets;
  {
    std::lock_guard lock(mutex_);
    targets = connections_;
  }
  for (const auto& connection : targets) {
    {
      // The flag is set before the wake-up so that the woken round sees it. The empty push adds
      // nothing to the wire. This does not wait: each `serve` removes its own connection as it
      // ends.
      std::lock_guard lock(connection->mutex);
      connection->closing = true;
    }
    ::shutdown(connection->socket_fd, SHUT_RDWR);
    connection->push({});
  }
}

}  // namespace brisvane::lcusim
