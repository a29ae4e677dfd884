#include "account/browser_sign_in.hpp"

#ifdef _WIN32
// clang-format off
// The other Windows headers need what <windows.h> defines, so it comes first.
#include <winsock2.h>
#include <windows.h>
#include <bcrypt.h>
// clang-format on
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "account/companion_service.hpp"
#include "account/user_record.hpp"
#include "util/text.hpp"

namespace brisvane::account {
namespace {

// The few socket calls the listener makes, on both systems. Windows socket handles fit in an
// int (the system keeps handles 32-bit for 32-bit programs), so the listener's int slots hold
// them as they hold descriptors on Linux.
#ifdef _WIN32
using pollfd = WSAPOLLFD;
using ssize_t = long long;
constexpr int MSG_NOSIGNAL = 0;
constexpr int SOCK_CLOEXEC = 0;

bool sockets_ready() {
  static const bool ready = [] {
    WSADATA data{};
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return ready;
}

int open_socket() {
  if (!sockets_ready()) return -1;
  // Not inherited by the programs this process starts.
  const SOCKET s = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                              WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  return s == INVALID_SOCKET ? -1 : static_cast<int>(s);
}
void close_socket(int fd) {
  ::closesocket(static_cast<SOCKET>(fd));
}
int poll_sockets(pollfd* fds, unsigned long count, int timeout_ms) {
  return ::WSAPoll(fds, count, timeout_ms);
}
int accept_connection(int listener) {
  const SOCKET s = ::accept(static_cast<SOCKET>(listener), nullptr, nullptr);
  return s == INVALID_SOCKET ? -1 : static_cast<int>(s);
}
ssize_t send_bytes(int fd, const char* data, std::size_t size) {
  return ::send(static_cast<SOCKET>(fd), data, static_cast<int>(size), 0);
}
ssize_t receive_bytes(int fd, char* data, std::size_t size) {
  return ::recv(static_cast<SOCKET>(fd), data, static_cast<int>(size), 0);
}
bool fill_random(unsigned char* bytes, std::size_t size) {
  return BCRYPT_SUCCESS(
      BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}
// WSAPoll waits on sockets only, so the stop signal is a connected loopback pair: [0] is polled,
// a byte written to [1] wakes it.
bool open_stop_pair(int (&pair)[2]) {
  const int listener = open_socket();
  if (listener < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof address;
  bool ok = ::bind(static_cast<SOCKET>(listener), reinterpret_cast<sockaddr*>(&address),
                   sizeof address) == 0 &&
            ::listen(static_cast<SOCKET>(listener), 1) == 0 &&
            ::getsockname(static_cast<SOCKET>(listener), reinterpret_cast<sockaddr*>(&address),
                          &size) == 0;
  const int writer = ok ? open_socket() : -1;
  ok = ok && writer >= 0 &&
       ::connect(static_cast<SOCKET>(writer), reinterpret_cast<sockaddr*>(&address),
                 sizeof address) == 0;
  const int reader = ok ? accept_connection(listener) : -1;
  close_socket(listener);
  if (reader < 0) {
    if (writer >= 0) close_socket(writer);
    return false;
  }
  pair[0] = reader;
  pair[1] = writer;
  return true;
}
void signal_stop(int fd) {
  const char byte = 0;
  send_bytes(fd, &byte, 1);
}
#else
int open_socket() {
  return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}
void close_socket(int fd) {
  ::close(fd);
}
int poll_sockets(pollfd* fds, nfds_t count, int timeout_ms) {
  return ::poll(fds, count, timeout_ms);
}
int accept_connection(int listener) {
  return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}
ssize_t send_bytes(int fd, const char* data, std::size_t size) {
  return ::send(fd, data, size, MSG_NOSIGNAL);
}
ssize_t receive_bytes(int fd, char* data, std::size_t size) {
  return ::recv(fd, data, size, 0);
}
bool fill_random(unsigned char* bytes, std::size_t size) {
  std::size_t filled = 0;
  while (filled < size) {
    const ssize_t got = getrandom(bytes + filled, size - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    filled += static_cast<std::size_t>(got);
  }
  return true;
}
bool open_stop_pair(int (&pair)[2]) {
  return ::pipe2(pair, O_CLOEXEC) == 0;
}
void signal_stop(int fd) {
  const char byte = 0;
  [[maybe_unused]] ssize_t ignored = ::write(fd, &byte, 1);
}
#endif

// Waits for `fd` to become readable.
pollfd watch(int fd) {
  pollfd entry{};
  entry.fd = static_cast<decltype(entry.fd)>(fd);
  entry.events = POLLIN;
  return entry;
}

using util::Json;
using util::OrderedJson;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxRequest = 4096;
constexpr std::string_view kRecordUnreadable =
    "Could not load your account data. Please try again.";

const char kClosingPage[] =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Brisvane</title></head>"
    "<body><script>window.close();</script></body></html>";

const char kSuccessPage[] = R"page(<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>Brisvane</title>
<style>
body{margin:0;min-height:100vh;display:flex;align-items:center;justify-content:center;
background:#010A13;color:#F0E6C0;font-family:"Segoe UI",sans-serif;text-align:center}
h1{font-size:22px;font-weight:bold;color:#C89B3C;margin:16px 0 8px}
p{font-size:13px;color:#A09070;margin:0}
</style></head><body><main>
<svg width="64" height="64" viewBox="0 0 64 64" aria-hidden="true">
<defs><linearGradient id="gold" x1="0" y1="0" x2="0" y2="1">
<stop offset="0" stop-color="#F5CB5C"/><stop offset="1" stop-color="#E09A34"/></linearGradient></defs>
<path d="M32 4 L56 16 L56 36 C56 48 45 57 32 60 C19 57 8 48 8 36 L8 16 Z" fill="url(#gold)"/>
<path d="M22 20 H36 C42 20 44 24 44 27 C44 30 42 32 40 32 C43 33 45 35 45 39 C45 43 42 46 36 46 H22 Z
M28 25 V30 H35 C37 30 38 29 38 27.5 C38 26 37 25 35 25 Z M28 35 V41 H36 C38 41 39 40 39 38 C39 36 38 35 36 35 Z"
fill="#010A13"/></svg>
<h1>Signed in to Brisvane!</h1>
<p>You can close this tab and return to the app.</p>
</main></body></html>
)page";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%XX" becomes its byte; a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string random_state() {
  unsigned char bytes[16];
  // No randomness means no safe sign-in; both systems always have it.
  if (!fill_random(bytes, sizeof bytes)) std::abort();
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

void send_page(int connection, std::string_view page) {
  std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n";
  reply += page;
  std::size_t sent = 0;
  while (sent < reply.size()) {
    const ssize_t n = send_bytes(connection, reply.data() + sent, reply.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the browser went away; nothing to tell it
    sent += static_cast<std::size_t>(n);
  }
}

// Reads until the request line is complete, kMaxRequest bytes, `limit` passes or `stop` is
// readable. What was read, as valid UTF-8.
std::string read_request(int connection, int stop, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  std::string bytes;
  char buffer[kMaxRequest];
  while (bytes.size() < kMaxRequest && bytes.find('\n') == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    pollfd fds[2] = {watch(connection), watch(stop)};
    const int ready = poll_sockets(fds, 2, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || fds[1].revents != 0) break;
    const ssize_t n = receive_bytes(connection, buffer, kMaxRequest - bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return util::sanitize_utf8(bytes);
}

// A listening socket on 127.0.0.1:port, or -1.
int bind_listener(std::uint16_t port) {
  const int fd = open_socket();
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 128) != 0) {
    close_socket(fd);
    return -1;
  }
  return fd;
}

std::uint16_t bound_port(int fd) {
  sockaddr_in address{};
#ifdef _WIN32
  int size = sizeof address;
#else
  socklen_t size = sizeof address;
#endif
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return 0;
  return ntohs(address.sin_port);
}

}  // namespace

std::string redirect_uri(std::uint16_t port) {
  return "http://127.0.0.1:" + std::to_string(port) + "/oauth/callback";
}

std::string authorization_url(const GoogleSignInConfig& config, std::uint16_t port,
                              std::string_view state) {
  std::string encoded;
  for (char c : redirect_uri(port)) {
    if (c == ':')
      encoded += "%3A";
    else if (c == '/')
      encoded += "%2F";
    else
      encoded.push_back(c);
  }
  return config.authorize_url + "?client_id=" + config.client_id + "&redirect_uri=" + encoded +
         "&state=" + std::string(state) +
         "&response_type=code&scope=email%20profile%20openid&access_type=offline"
         "&prompt=select_account";
}

CallbackRequest parse_callback_request(std::string_view request) {
  CallbackRequest out;
  const std::string_view line = request.substr(0, request.find_first_of("\r\n"));
  // The second white-space-separated word of the request line is the target.
  const auto method_end = line.find_first_of(" \t");
  if (method_end == std::string_view::npos) return out;
  const auto target_start = line.find_first_not_of(" \t", method_end);
  if (target_start == std::string_view::npos) return out;
  std::string_view target = line.substr(target_start);
  target = target.substr(0, target.find_first_of(" \t"));
  const auto query_start = target.find('?');
  if (query_start == std::string_view::npos) return out;
  std::string_view query = target.substr(query_start + 1);
  while (!query.empty()) {
    const auto end = query.find('&');
    const std::string_view pair = query.substr(0, end);
    const auto equals = pair.find('=');
    const std::string_view name = pair.substr(0, equals);
    const std::string value =
        equals == std::string_view::npos ? "" : percent_decode(pair.substr(equals + 1));
    // The first of a repeated parameter counts.
    if (name == "state" && !out.state) out.state = value;
    if (name == "code" && !out.code) out.code = value;
    if (name == "error" && !out.error) out.error = value;
    query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
  }
  return out;
}

OrderedJson complete_google_sign_in(const CloudConfig& config, std::string_view provider_id,
                                    std::string_view code, std::string_view redirect) {
  auto exchanged =
      send_companion_call(config.companion_base_url, exchange_google_code_call(code, redirect));
  if (!exchanged) {
    return sign_in_failure("Google token exchange failed: " + exchanged.error().description);
  }
  if (!exchanged.value().json) return sign_in_failure("Failed to parse Google token response.");
  const Json& answer = *exchanged.value().json;
  if (auto error = util::text_field(answer, "error")) {
    return sign_in_failure("Google error: " + *error + " \u2014 " +
                           util::text_field(answer, "error_description").value_or(""));
  }
  if (const Json* success = util::field(answer, "success");
      success != nullptr && success->is_boolean() && !success->get<bool>()) {
    return sign_in_failure(
        util::text_field(answer, "message").value_or("Google sign-in is not configured."));
  }
  auto google_token = util::text_field(answer, "idToken");
  if (!google_token) return sign_in_failure("No id_token returned from Google.");

  auto signed_in = call_accounts_method(
      config.identity, "signInWithIdp",
      {{"requestUri", redirect},
       {"postBody", "id_token=" + *google_token + "&providerId=" + std::string(provider_id)},
       {"returnSecureToken", true},
       {"returnIdpCredential", true}});
  if (!signed_in && signed_in.error().transport) {
    return sign_in_failure("Firebase sign-in failed: " + signed_in.error().description);
  }
  const Json identity = signed_in ? signed_in.value() : Json::object();
  if (const Json* error = util::field(identity, "error")) {
    if (auto message = util::text_field(*error, "message")) {
      return sign_in_failure("Google sign-in failed: " + *message);
    }
  }
  const std::string id_token = util::text_field(identity, "idToken").value_or("");
  const std::string refresh_token = util::text_field(identity, "refreshToken").value_or("");
  const std::string uid = util::text_field(identity, "localId").value_or("");
  const std::string email = util::text_field(identity, "email").value_or("");
  if (uid.empty()) return sign_in_failure("Failed to get user info from Google.");

  auto store = DocumentStore::open(config.docstore, id_token);
  if (!store) return sign_in_failure(kRecordUnreadable);
  const auto path = document_path("users", uid);
  UserRecord record;
  RecordSource source = RecordSource::read;
  auto read = store.value().read(path);
  if (read) {
    record = decode_user_record(read.value());
  } else if (read.error().kind == ReadFailureKind::not_found) {
    // Outcome ignored: the next browser sign-in finds no record and writes it again.
    store.value().write(path, browser_sign_in_record(email));
    source = RecordSource::created;
  } else {
    // The record may exist with the player's settings: going on with defaults would let the
    // page's next save write over them.
    return sign_in_failure(kRecordUnreadable);
  }
  if (record.is_banned) return sign_in_failure("Account banned.", true);
  return sign_in_success("Google sign-in successful.", {id_token, refresh_token, uid}, record,
                         source);
}

BrowserSignIn::BrowserSignIn(CloudConfig cloud, GoogleSignInConfig config, util::EventSink& events)
    : cloud_(std::move(cloud)), config_(std::move(config)), events_(events) {
  if (!open_stop_pair(stop_pipe_)) stop_pipe_[0] = stop_pipe_[1] = -1;
}

BrowserSignIn::~BrowserSignIn() {
  if (stop_pipe_[1] >= 0) signal_stop(stop_pipe_[1]);
  if (thread_.joinable()) thread_.join();
#ifdef _WIN32
  for (int fd : stop_pipe_)
    if (fd >= 0) close_socket(fd);
#else
  for (int fd : stop_pipe_)
    if (fd >= 0) ::close(fd);
#endif
}

bool BrowserSignIn::issued(const std::optional<std::string>& state) {
  return state && states_.count(*state) != 0;
}

util::Result<std::string, std::string> BrowserSignIn::start(const BrowserOpener& open) {
  const std::string state = random_state();
  std::unique_lock lock(mutex_);
  int listener = -1;
  std::uint16_t port = config_.redirect_port;
  if (listening_) {
    port = port_;
  } else {
    if (thread_.joinable()) thread_.join();  // the last flow has ended
    listener = stop_pipe_[0] >= 0 ? bind_listener(config_.redirect_port) : -1;
    if (listener >= 0) port = bound_port(listener);
  }
  const std::string url = authorization_url(config_, port, state);
  std::cout << "Google OAuth URL: " << url << std::endl;
  auto opened = open(url);
  if (!opened) {
    if (listener >= 0) close_socket(listener);
    return util::Result<std::string, std::string>::failure(opened.error());
  }
  if (listening_ || listener >= 0) {
    states_.insert(state);
    // Each attempt gets the whole time from its own start.
    deadline_ = Clock::now() + config_.listen_limit;
  }
  if (listener >= 0) {
    listening_ = true;
    port_ = port;
    thread_ = std::thread([this, listener] { serve(listener); });
  }
  return url;
}

BrowserSignIn::Answered BrowserSignIn::answer_connection(int connection) {
  const auto request =
      parse_callback_request(read_request(connection, stop_pipe_[0], config_.read_limit));
  bool ours = false;
  {
    std::lock_guard lock(mutex_);
    ours = issued(request.state);
    if (ours) {
      // This request ends the flow; a start from now on binds a listener of its own.
      listening_ = false;
      states_.clear();
    }
  }
  if (!ours) {
    send_page(connection, kClosingPage);
    return std::monostate{};
  }
  if (!request.code) {
    send_page(connection, kClosingPage);
    return sign_in_failure(request.error ? "Google sign-in was cancelled."
                                         : "Google sign-in did not complete. Please try again.");
  }
  send_page(connection, kSuccessPage);
  return *request.code;
}

void BrowserSignIn::serve(int listener) {
  const std::uint16_t port = bound_port(listener);
  Answered answered;
  for (;;) {
    Clock::time_point deadline;
    {
      std::lock_guard lock(mutex_);
      deadline = deadline_;
      if (Clock::now() >= deadline) {
        listening_ = false;
        states_.clear();
        answered = sign_in_failure("Google sign-in timed out. Please try again.");
        break;
      }
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd fds[2] = {watch(listener), watch(stop_pipe_[0])};
    const int ready = poll_sockets(fds, 2, static_cast<int>(std::max<long long>(left.count(), 1)));
    const bool stopping = ready > 0 && fds[1].revents != 0;
    if ((ready < 0 && errno != EINTR) || stopping) {
      std::lock_guard lock(mutex_);
      listening_ = false;
      states_.clear();
      break;
    }
    if (ready <= 0 || (fds[0].revents & POLLIN) == 0) continue;
    const int connection = accept_connection(listener);
    if (connection < 0) continue;
    answered = answer_connection(connection);
    close_socket(connection);
    if (!std::holds_alternative<std::monostate>(answered)) break;
  }
  // Closed before the exchange, so that a new attempt can bind the port meanwhile.
  close_socket(listener);
  if (auto* code = std::get_if<std::string>(&answered)) {
    events_.emit(kGoogleAuthResultEvent,
                 complete_google_sign_in(cloud_, config_.provider_id, *code, redirect_uri(port)));
  } else if (auto* failure = std::get_if<OrderedJson>(&answered)) {
    events_.emit(kGoogleAuthResultEvent, *failure);
  }
}

}  // namespace brisvane::account
