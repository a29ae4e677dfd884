#include "account/browser_sign_in.hpp"

#include <array>
#include <boost/asio/buffer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <iostream>
#include <list>
#include <utility>

#include "account/browser_sign_in_system.hpp"
#include "account/companion_service.hpp"
#include "account/user_record.hpp"
#include "util/percent_encoding.hpp"
#include "util/text.hpp"

namespace brisvane::account {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using boost::system::error_code;

using util::Json;
using util::OrderedJson;
using Clock = std::chrono::steady_clock;

// Both the buffer size and the most that is read from one connection, so a receive fits the
// buffer.
constexpr std::size_t kMaxRequest = 4096;
constexpr std::string_view kRecordUnreadable =
    "Could not load your account data. Please try again.";

// The answer to a request without an issued state or without a code; its script asks the browser
// to close the tab.
const char kClosingPage[] =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Brisvane</title></head>"
    "<body><script>window.close();</script></body></html>";

// The answer to a request with an issued state and a code. It goes out before the code is
// exchanged, so the outcome of the sign-in reaches the app through the event and not through this
// page.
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

// Returns -1 for a character that is no hex digit, which tells percent_decode to keep the "%". 'B'
// gives 1 + 10 = 11.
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
    // The bound keeps both digits inside the text: "%2F" has size 3 and passes at i = 0, while
    // "%2" does not and is copied as it stands.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        // For "%2F" this is 2 * 16 + 15 = 47, a slash. Two steps here and one in the loop header
        // move past the three characters.
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// 128 random bits as hex, or nothing when the system gives no random numbers.
std::optional<std::string> random_state() {
  unsigned char bytes[16];
  if (!detail::fill_random(bytes, sizeof bytes)) return std::nullopt;
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

std::string http_page(std::string_view page) {
  std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n";
  reply += page;
  return reply;
}

}  // namespace

// OAuth requires the same redirect address in the authorization request and in the code exchange,
// so both take it from here.
std::string redirect_uri(std::uint16_t port) {
  return "http://127.0.0.1:" + std::to_string(port) + "/oauth/callback";
}

std::string authorization_url(const GoogleSignInConfig& config, std::uint16_t port,
                              std::string_view state) {
  const std::pair<std::string_view, std::string> parameters[] = {
      {"client_id", config.client_id},   {"redirect_uri", redirect_uri(port)},
      {"state", std::string(state)},     {"response_type", "code"},
      {"scope", "email profile openid"}, {"access_type", "offline"},
      {"prompt", "select_account"},
  };
  // A configured endpoint may carry a query of its own.
  std::string url = config.authorize_url;
  char separator = url.find('?') == std::string::npos ? '?' : '&';
  for (const auto& [name, value] : parameters) {
    url += separator;
    url += name;
    url += '=';
    url += util::percent_encode_segment(value);
    separator = '&';
  }
  return url;
}

// "GET /oauth/callback?state=ab&code=x%2Fy HTTP/1.1" gives state "ab" and code "x/y" and leaves
// error unset. A line without a target or without a "?" leaves the three unset.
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
    // Without a "=" the whole pair is the name, and the value becomes empty text rather than
    // staying unset.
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

// One flow's listener, with an io_context of its own that the flow's thread runs. Apart from
// posting to `io`, only that thread touches it. Once `ended` is set no handler takes the owner's
// mutex again, so a start holding the mutex may wait for the thread.
struct BrowserSignIn::Listener {
  struct Connection {
    explicit Connection(asio::io_context& io) : socket(io), read_end(io) {}
    tcp::socket socket;
    asio::steady_timer read_end;
    std::array<char, kMaxRequest> buffer{};
    std::string request;
    std::string reply;
  };
  using Link = std::shared_ptr<Connection>;

  explicit Listener(BrowserSignIn& owner) : owner(owner) {}

  // Binds 127.0.0.1:`wanted` (0: any free port) and listens.
  bool listen(std::uint16_t wanted) {
    const tcp::endpoint at(asio::ip::address_v4::loopback(), wanted);
    error_code ec;
    acceptor.open(at.protocol(), ec);
    if (!ec) ec = detail::prepare_listening_socket(acceptor);
    if (!ec) acceptor.bind(at, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (!ec) port = acceptor.local_endpoint(ec).port();
    return !ec;
  }

  // Called before the thread runs `io`, with the owner's mutex held.
  void begin(Clock::time_point deadline) {
    accept();
    watch_end(deadline);
  }

  void accept() {
    auto link = std::make_shared<Connection>(io);
    acceptor.async_accept(link->socket, [this, link](error_code ec) {
      if (ended) return;
      if (ec) {
        // Out of descriptors or memory: try again shortly rather than spin or give up.
        accept_pause.expires_after(std::chrono::milliseconds(100));
        accept_pause.async_wait([this](error_code waited) {
          if (!waited && !ended) accept();
        });
        return;
      }
      // A connection inherited by a started program would only stay open past its answer.
      [[maybe_unused]] const auto kept =
          detail::keep_from_child_processes(link->socket.native_handle());
      open.push_back(link);
      link->read_end.expires_after(owner.config_.read_limit);
      link->read_end.async_wait([link](error_code waited) {
        // The answer goes to whatever arrived in time.
        if (!waited) link->socket.cancel(waited);
      });
      read(link);
      accept();
    });
  }

  // Reads until the request line is complete, kMaxRequest bytes, the end of the stream or the
  // read limit.
  void read(const Link& link) {
    link->socket.async_read_some(
        asio::buffer(link->buffer.data(), kMaxRequest - link->request.size()),
        [this, link](error_code ec, std::size_t got) {
          if (ended) return;
          link->request.append(link->buffer.data(), got);
          if (!ec && link->request.size() < kMaxRequest &&
              link->request.find('\n') == std::string::npos) {
            read(link);
            return;
          }
          link->read_end.cancel();
          answer(link);
        });
  }

  void answer(const Link& link) {
    const auto request = parse_callback_request(util::sanitize_utf8(link->request));
    bool ours = false;
    {
      std::lock_guard lock(owner.mutex_);
      ours = request.state && owner.states_.count(*request.state) != 0;
      if (ours) {
        // This request ends the flow; a start from now on gets a listener of its own.
        owner.listening_ = false;
        owner.states_.clear();
      }
    }
    if (!ours) {
      reply(link, kClosingPage);
      return;
    }
    if (!request.code) {
      finish(sign_in_failure(request.error ? "Google sign-in was cancelled."
                                           : "Google sign-in did not complete. Please try again."),
             link);
      reply(link, kClosingPage);
      return;
    }
    finish(*request.code, link);
    reply(link, kSuccessPage);
  }

  void reply(const Link& link, std::string_view page) {
    link->reply = http_page(page);
    asio::async_write(link->socket, asio::buffer(link->reply),
                      [this, link](error_code, std::size_t) {
                        // A browser that went away needs nothing more.
                        close(link);
                      });
  }

  void close(const Link& link) {
    error_code ignored;
    link->socket.shutdown(tcp::socket::shutdown_both, ignored);
    link->socket.close(ignored);
    link->read_end.cancel();
    open.remove(link);
  }

  // Each attempt has the whole time from its own start: when the end comes, a later start may
  // have moved it.
  void watch_end(Clock::time_point deadline) {
    end.expires_at(deadline);
    end.async_wait([this](error_code ec) {
      if (ec || ended) return;
      Clock::time_point moved;
      bool due = false;
      {
        std::lock_guard lock(owner.mutex_);
        moved = owner.deadline_;
        due = Clock::now() >= moved;
        if (due) {
          owner.listening_ = false;
          owner.states_.clear();
        }
      }
      if (!due) {
        watch_end(moved);
      } else {
        finish(sign_in_failure("Google sign-in timed out. Please try again."));
      }
    });
  }

  // Ends listening. The port is closed before the code exchange, so that a new attempt can have
  // it meanwhile; only `keep`, the connection the flow's page goes to, stays until it is sent.
  void finish(Answered outcome, const Link& keep = nullptr) {
    ended = true;
    answered = std::move(outcome);
    error_code ignored;
    acceptor.close(ignored);
    end.cancel();
    accept_pause.cancel();
    for (const auto& link : std::list<Link>(open)) {
      if (link != keep) close(link);
    }
  }

  // The owner is going: ends the flow without an outcome.
  void stop() {
    if (ended) return;
    {
      std::lock_guard lock(owner.mutex_);
      owner.listening_ = false;
      owner.states_.clear();
    }
    finish(std::monostate{});
  }

  BrowserSignIn& owner;
  asio::io_context io;
  tcp::acceptor acceptor{io};
  asio::steady_timer end{io};
  asio::steady_timer accept_pause{io};
  std::list<Link> open;
  std::uint16_t port = 0;
  bool ended = false;
  Answered answered;
};

BrowserSignIn::BrowserSignIn(CloudConfig cloud, GoogleSignInConfig config, util::EventSink& events)
    : cloud_(std::move(cloud)), config_(std::move(config)), events_(events) {}

BrowserSignIn::~BrowserSignIn() {
  if (listener_) asio::post(listener_->io, [listener = listener_.get()] { listener->stop(); });
  if (thread_.joinable()) thread_.join();
}

util::Result<std::string, std::string> BrowserSignIn::start(const BrowserOpener& open) {
  using Started = util::Result<std::string, std::string>;
  const auto state = random_state();
  if (!state) return Started::failure("Google sign-in could not start: no random numbers.");
  std::lock_guard lock(mutex_);
  std::unique_ptr<Listener> fresh;
  std::uint16_t port = 0;
  if (listening_) {
    port = listener_->port;
  } else {
    if (thread_.joinable()) thread_.join();  // the last flow has ended; its exchange may still run
    listener_.reset();
    fresh = std::make_unique<Listener>(*this);
    if (!fresh->listen(config_.redirect_port)) {
      return Started::failure("Google sign-in could not start: port " +
                              std::to_string(config_.redirect_port) + " is in use.");
    }
    port = fresh->port;
  }
  const std::string url = authorization_url(config_, port, *state);
  std::cout << "Google OAuth URL: " << url << std::endl;
  auto opened = open(url);
  if (!opened) return Started::failure(opened.error());
  states_.insert(*state);
  deadline_ = Clock::now() + config_.listen_limit;
  if (fresh) {
    listening_ = true;
    listener_ = std::move(fresh);
    listener_->begin(deadline_);
    thread_ = std::thread([this, listener = listener_.get()] { run(*listener); });
  }
  return url;
}

void BrowserSignIn::run(Listener& listener) {
  OrderedJson outcome;
  try {
    listener.io.run();
    if (auto* code = std::get_if<std::string>(&listener.answered)) {
      outcome =
          complete_google_sign_in(cloud_, config_.provider_id, *code, redirect_uri(listener.port));
    } else if (auto* failure = std::get_if<OrderedJson>(&listener.answered)) {
      outcome = std::move(*failure);
    } else {
      return;
    }
  } catch (const std::exception&) {
    // Out of memory and the like: the flow still ends, and no later start waits on it. Once it
    // has ended a start may hold the mutex while it waits for this thread.
    if (!listener.ended) {
      std::lock_guard lock(mutex_);
      listening_ = false;
      states_.clear();
    }
    outcome = sign_in_failure("Google sign-in did not complete. Please try again.");
  }
  events_.emit(kGoogleAuthResultEvent, outcome);
}

}  // namespace brisvane::account
