// Browser sign-in through the loopback listener, with an HTTP client playing the browser, against
// the identity and document store emulators and the companion service stand-in.
#include "account/browser_sign_in.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "account/account_bridge.hpp"
#include "account/companion_peer.hpp"
#include "account/typed_values.hpp"
#include "account/user_record.hpp"
#include "util/percent_encoding.hpp"

namespace brisvane::account {
namespace {

using namespace std::chrono_literals;
using util::Json;
using util::OrderedJson;

// Queues emitted events in order of arrival. The listener answers while the test thread is blocked
// in `visit`, so events come from another thread and the queue needs its own lock and a wait.
class RecordingSink : public util::EventSink {
 public:
  // The next event, waiting at most `limit` (a failure, not a pause, when it runs out).
  std::optional<std::pair<std::string, OrderedJson>> next(std::chrono::milliseconds limit = 20s) {
    // The predicate is checked before sleeping, so an event emitted before this call is returned
    // at once, and spurious wake-ups are ignored. An empty optional means the limit ran out.
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, limit, [&] { return !events_.empty(); })) return std::nullopt;
    // The oldest event is copied out before it is erased. Taking it away lets a test run several
    // flows on one sink and match each flow with its own event.
    auto event = events_.front();
    events_.erase(events_.begin());
    return event;
  }
  // Counts events not yet taken by `next`, not all that were ever emitted.
  std::size_t count() {
    std::lock_guard lock(mutex_);
    return events_.size();
  }

 protected:
  // Both name and payload are copied because the caller's references may end with the call. Since
  // this is noexcept, an exception while copying would end the process.
  void do_emit(std::string_view event, const OrderedJson& payload) noexcept override {
    std::lock_guard lock(mutex_);
    events_.emplace_back(std::string(event), payload);
    arrived_.notify_all();
  }

 private:
  // Guards `events_`; `arrived_` is notified after each append.
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::pair<std::string, OrderedJson>> events_;
};

GoogleSignInConfig test_config() {
  GoogleSignInConfig config;
  config.authorize_url = testing::companion_base_url() + "/o/oauth2/v2/auth";
  config.client_id = "brisvane-test-client.apps.googleusercontent.com";
  config.redirect_port = 0;  // any free port: runs beside each other never meet
  return config;
}

// The value of a query parameter in an address ("" when absent).
std::string parameter(const std::string& url, const std::string& name) {
  // Matching on "&name=" keeps "state" from matching inside a longer name, but it also means the
  // first parameter, the one after "?", is not found. The value comes back still percent-encoded.
  const auto at = url.find("&" + name + "=");
  if (at == std::string::npos) return "";
  const auto start = at + name.size() + 2;
  // For the last parameter `find` returns npos, and npos minus `start` is still larger than the
  // rest of the string, so `substr` stops at the end.
  return url.substr(start, url.find('&', start) - start);
}

// What a test needs to play the browser: the full provider address, the state issued by this
// start, and the decoded callback to which queries are appended.
struct Flow {
  std::string url;
  std::string state;
  std::string callback;  // http://127.0.0.1:<port>/oauth/callback
};

// Starts a sign-in with an opener that reports success without launching anything, noting the
// address if `opened` is given. A failed start throws, because gtest's ASSERT macros cannot be
// used in a function that returns a value.
Flow start(BrowserSignIn& sign_in, std::vector<std::string>* opened = nullptr) {
  auto url = sign_in.start([opened](const std::string& address) {
    if (opened) opened->push_back(address);
    return util::Result<std::monostate, std::string>(std::monostate{});
  });
  if (!url) throw std::runtime_error("start failed: " + url.error());
  std::string redirect = parameter(url.value(), "redirect_uri");
  std::string decoded;
  for (std::size_t i = 0; i < redirect.size(); ++i) {
    if (redirect.compare(i, 3, "%3A") == 0)
      decoded += ':', i += 2;
    else if (redirect.compare(i, 3, "%2F") == 0)
      decoded += '/', i += 2;
    else
      decoded += redirect[i];
  }
  return {url.value(), parameter(url.value(), "state"), decoded};
}

// The browser arriving at the listener: the page it is shown.
std::string visit(const std::string& url) {
  auto client = net::HttpClient::create({});
  auto outcome = client->get(url);
  if (!outcome) throw std::runtime_error("listener unreachable: " + outcome.error().description);
  EXPECT_EQ(outcome.value().status, 200);
  return outcome.value().body;
}

// Strangers and failed sign-ins both get this page, so it cannot tell them apart; tests look at
// the events for that.
bool is_closing_page(const std::string& page) {
  return page.find("window.close()") != std::string::npos &&
         page.find("Signed in to Brisvane!") == std::string::npos;
}

// Beyond the message, a failure must carry no token or uid and null settings, so nothing from a
// half-finished sign-in reaches the receiver.
void expect_failure(const OrderedJson& result, const std::string& message) {
  EXPECT_EQ(result["success"], false);
  EXPECT_EQ(result["message"], message);
  EXPECT_EQ(result["id_token"], "");
  EXPECT_EQ(result["uid"], "");
  EXPECT_TRUE(result["settings"].is_null());
}

// A socket listening on 127.0.0.1:`port` (0: any), as another program would hold it.
int listen_on(std::uint16_t port, bool reuse_address) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  const int on = 1;
  if (reuse_address) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 8) != 0) {
    ::close(fd);
    throw std::runtime_error("cannot listen on " + std::to_string(port));
  }
  return fd;
}

std::uint16_t port_of(int fd) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  return ntohs(address.sin_port);
}

// A port nobody listens on at the moment, for the tests that configure a fixed one.
std::uint16_t free_port() {
  const int probe = listen_on(0, false);
  const std::uint16_t port = port_of(probe);
  ::close(probe);
  return port;
}

// Reads the stored document with owner rights, bypassing the code under test. A failed read gives
// a null value, which makes the caller's comparison fail instead of throwing.
Json raw_fields(const std::string& uid) {
  auto read = testing::owner_read(document_path("users", uid));
  return read ? read.value()["fields"] : Json();
}

// Compares the entire string, so parameter order and escaping are both fixed. `client_id` must
// stay first: `parameter` can find the others only because each follows an "&".
TEST(BrowserSignIn, AuthorizationAddressEncodesTheRedirectAndCarriesTheState) {
  GoogleSignInConfig config;
  config.authorize_url = "https://accounts.example.com/o/oauth2/v2/auth";
  config.client_id = "client-1";
  EXPECT_EQ(authorization_url(config, 9876, "abc123"),
            "https://accounts.example.com/o/oauth2/v2/auth?client_id=client-1"
            "&redirect_uri=http%3A%2F%2F127.0.0.1%3A9876%2Foauth%2Fcallback&state=abc123"
            "&response_type=code&scope=email%20profile%20openid&access_type=offline"
            "&prompt=select_account");
  EXPECT_EQ(redirect_uri(9876), "http://127.0.0.1:9876/oauth/callback");
  EXPECT_EQ(redirect_uri(9876).size(), 36u);
}

TEST(BrowserSignIn, AuthorizationAddressEncodesEveryParameter) {
  struct Case {
    std::string authorize_url, client_id, expected_start;
  };
  const Case cases[] = {
      {"https://accounts.example.com/auth", "id with space&x=y+z/#",
       "https://accounts.example.com/auth?client_id=id%20with%20space%26x%3Dy%2Bz%2F%23"
       "&redirect_uri="},
      {"https://accounts.example.com/auth?hd=example.com", "caf\xc3\xa9",
       "https://accounts.example.com/auth?hd=example.com&client_id=caf%C3%A9&redirect_uri="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.client_id);
    GoogleSignInConfig config;
    config.authorize_url = c.authorize_url;
    config.client_id = c.client_id;
    const std::string url = authorization_url(config, 9876, "abc123");
    EXPECT_EQ(url.substr(0, c.expected_start.size()), c.expected_start) << url;
    EXPECT_EQ(parameter(url, "state"), "abc123") << url;
  }
}

TEST(BrowserSignIn, RequestLineParsing) {
  struct Case {
    std::string request;
    std::optional<std::string> state, code, error;
  };
  // Absent parameters must be nullopt rather than empty. Escapes are decoded ("4%2F0Ab-x" gives
  // "4/0Ab-x"), a malformed one such as "%zz" stays as written, and the first of two equal names
  // wins. Empty or shapeless requests yield nothing instead of failing.
  const Case cases[] = {
      {"GET /oauth/callback?state=s1&code=4%2F0Ab-x&scope=email%20profile HTTP/1.1\r\nHost: x\r\n",
       "s1", "4/0Ab-x", std::nullopt},
      {"GET /oauth/callback?code=abc HTTP/1.1\r\n", std::nullopt, "abc", std::nullopt},
      {"GET /oauth/callback?error=access_denied&state=s2 HTTP/1.1\r\n", "s2", std::nullopt,
       "access_denied"},
      {"GET /favicon.ico HTTP/1.1\r\n", std::nullopt, std::nullopt, std::nullopt},
      {"GET /oauth/callback?state=a&state=b&code=%zz HTTP/1.1\r\n", "a", "%zz", std::nullopt},
      {"", std::nullopt, std::nullopt, std::nullopt},
      {"GARBAGE", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    auto parsed = parse_callback_request(c.request);
    EXPECT_EQ(parsed.state, c.state);
    EXPECT_EQ(parsed.code, c.code);
    EXPECT_EQ(parsed.error, c.error);
  }
}

// Runs the full path on one listener: unrelated requests, then the real redirect, then the event
// and the stored record. The later sign-ins call `complete_google_sign_in` directly, since only
// the exchange and record handling matter there.
TEST(BrowserSignIn, WholeSignInIgnoringStrangersFirst) {
  RecordingSink events;
  BrowserSignIn sign_in(testing::companion_cloud(), test_config(), events);
  std::vector<std::string> opened;
  const Flow flow = start(sign_in, &opened);
  ASSERT_EQ(opened, std::vector<std::string>{flow.url});
  ASSERT_EQ(flow.state.size(), 32u);

  const std::string email = testing::unique_email("google");
  const std::string code = testing::google_code(email, flow.callback);
  // Without a slash in the code, the request would pass even if the listener failed to decode %2F
  // before the exchange.
  ASSERT_NE(code.find('/'), std::string::npos)
      << "the stand-in's codes hold a slash, like Google's";
  const std::string encoded = util::percent_encode_segment(code);

  // A prefetch, another page guessing, a code without any state: the listener waits on.
  const std::string strangers[] = {
      flow.callback.substr(0, flow.callback.rfind('/')) + "/favicon.ico",
      flow.callback + "?state=0123456789abcdef0123456789abcdef&code=" + encoded,
      flow.callback + "?code=" + encoded,
  };
  // The first address cuts the callback at its last slash, giving "/oauth/favicon.ico". The other
  // two carry a real code, so only the wrong or absent state can be the reason they are ignored.
  for (const auto& url : strangers) EXPECT_TRUE(is_closing_page(visit(url))) << url;
  // An event emitted late by a stranger would still be caught: `next` takes the oldest event, and
  // the first one must be the success.
  EXPECT_EQ(events.count(), 0u);

  const std::string page =
      visit(flow.callback + "?state=" + flow.state + "&code=" + encoded + "&scope=email%20profile");
  EXPECT_NE(page.find("Signed in to Brisvane!"), std::string::npos);
  EXPECT_NE(page.find("You can close this tab and return to the app."), std::string::npos);

  auto event = events.next();
  ASSERT_TRUE(event);
  EXPECT_EQ(event->first, "google-auth-result");
  const OrderedJson& result = event->second;
  EXPECT_EQ(result["success"], true) << result;
  EXPECT_EQ(result["message"], "Google sign-in successful.");
  EXPECT_EQ(result["needs_username"], true);
  EXPECT_EQ(result["settings"], settings_json(default_user_settings()));
  const std::string uid = result["uid"];
  // The stored fields must equal the expected new-user record exactly, so an extra or missing
  // field fails too.
  EXPECT_EQ(raw_fields(uid), browser_sign_in_record(email));

  // Signing in again reads the record; a banned record ends it.
  Json banned = browser_sign_in_record(email);
  // Changing the stored name shows that a repeat sign-in returns what is stored and does not write
  // the new-user record over it.
  banned["username"] = text_value("Rook");
  ASSERT_TRUE(testing::owner_write(document_path("users", uid), banned));
  auto again = complete_google_sign_in(testing::companion_cloud(), "google.com",
                                       testing::google_code(email, flow.callback), flow.callback);
  EXPECT_EQ(again["success"], true);
  EXPECT_EQ(again["username"], "Rook");
  banned["is_banned"] = bool_value(true);
  ASSERT_TRUE(testing::owner_write(document_path("users", uid), banned));
  auto refused = complete_google_sign_in(testing::companion_cloud(), "google.com",
                                         testing::google_code(email, flow.callback), flow.callback);
  // The ban is found after Google and the identity service have accepted the user, yet the result
  // must still hold no token or uid.
  expect_failure(refused, "Account banned.");
  EXPECT_EQ(refused["is_banned"], true);
}

// One `BrowserSignIn` serves both cases, so this also checks that a failed flow leaves it able to
// start again. A matching state ends the wait even when no code came with it.
TEST(BrowserSignIn, IssuedStateWithoutACodeEndsWithAFailure) {
  RecordingSink events;
  BrowserSignIn sign_in(testing::companion_cloud(), test_config(), events);
  const std::pair<std::string, std::string> cases[] = {
      {"&error=access_denied", "Google sign-in was cancelled."},
      {"", "Google sign-in did not complete. Please try again."},
  };
  for (const auto& [extra, message] : cases) {
    SCOPED_TRACE(message);
    const Flow flow = start(sign_in);
    EXPECT_TRUE(is_closing_page(visit(flow.callback + "?state=" + flow.state + extra)));
    // Waiting here ends this flow before the next `start`, which could otherwise join a listener
    // still waiting.
    auto event = events.next();
    ASSERT_TRUE(event);
    expect_failure(event->second, message);
  }
}

TEST(BrowserSignIn, ASecondStartJoinsTheWaitingListener) {
  RecordingSink events;
  BrowserSignIn sign_in(testing::companion_cloud(), test_config(), events);
  const Flow first = start(sign_in);
  // The callback, and so the port, stays the same while the state is new. The sign-in below is
  // completed with the newer state.
  const Flow second = start(sign_in);
  EXPECT_EQ(second.callback, first.callback) << "the same listener serves both";
  EXPECT_NE(second.state, first.state);
  const std::string email = testing::unique_email("second");
  visit(second.callback + "?state=" + second.state +
        "&code=" + util::percent_encode_segment(testing::google_code(email, second.callback)));
  auto event = events.next();
  ASSERT_TRUE(event);
  EXPECT_EQ(event->second["success"], true) << event->second;
}

TEST(BrowserSignIn, AnAbandonedSignInEndsAndASilentConnectionDoesNotHoldTheListener) {
  RecordingSink events;
  GoogleSignInConfig config = test_config();
  // Kept short so that the silent connection below delays the browser's request by little.
  config.read_limit = 200ms;
  BrowserSignIn sign_in(testing::companion_cloud(), config, events);
  const Flow flow = start(sign_in);

  // A local process connects and sends nothing; the browser's redirect is still served.
  const auto port = static_cast<std::uint16_t>(
      std::stoi(flow.callback.substr(std::string("http://127.0.0.1:").size())));
  // This socket connects before the browser does and stays open, without sending a byte, until the
  // browser has its page. Closing it earlier would let the listener move on without needing its
  // read limit.
  const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_TRUE(is_closing_page(visit(flow.callback + "?state=" + flow.state + "&error=x")));
  ::close(silent);
  // Both sign-ins share one sink, so this event must be taken before the timeout's event is
  // awaited.
  ASSERT_TRUE(events.next());

  // Nobody comes back from the provider.
  config.listen_limit = 300ms;
  BrowserSignIn abandoned(testing::companion_cloud(), config, events);
  // The returned flow is dropped because nobody visits; only the 300 ms listen limit can end it,
  // well within the 20 s that `next` waits.
  start(abandoned);
  auto event = events.next();
  ASSERT_TRUE(event);
  expect_failure(event->second, "Google sign-in timed out. Please try again.");
}

// A retry right after a cancelled attempt, as a player does it, on the configured fixed port: the
// last flow's connection still waits out TIME_WAIT on that port.
TEST(BrowserSignIn, SignInsOneAfterAnotherShareTheConfiguredPort) {
  RecordingSink events;
  GoogleSignInConfig config = test_config();
  config.redirect_port = free_port();
  const std::string callback = redirect_uri(config.redirect_port);
  {
    BrowserSignIn sign_in(testing::companion_cloud(), config, events);
    const Flow cancelled = start(sign_in);
    ASSERT_EQ(cancelled.callback, callback);
    EXPECT_TRUE(is_closing_page(visit(callback + "?state=" + cancelled.state + "&error=x")));
    auto event = events.next();
    ASSERT_TRUE(event);
    expect_failure(event->second, "Google sign-in was cancelled.");

    const Flow retried = start(sign_in);
    ASSERT_EQ(retried.callback, callback);
    const std::string email = testing::unique_email("retry");
    visit(callback + "?state=" + retried.state +
          "&code=" + util::percent_encode_segment(testing::google_code(email, callback)));
    event = events.next();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->second["success"], true) << event->second;

    // The program closes while a third attempt waits: no event, and the port is let go.
    start(sign_in);
  }
  EXPECT_EQ(events.count(), 0u);
  BrowserSignIn next(testing::companion_cloud(), config, events);
  EXPECT_EQ(start(next).callback, callback);
}

TEST(BrowserSignIn, APortAnotherProgramListensOnRefusesTheStart) {
  for (const bool holder_reuses_address : {false, true}) {
    SCOPED_TRACE(holder_reuses_address);
    RecordingSink events;
    const int holder = listen_on(0, holder_reuses_address);
    GoogleSignInConfig config = test_config();
    config.redirect_port = port_of(holder);
    BrowserSignIn sign_in(testing::companion_cloud(), config, events);
    std::vector<std::string> opened;
    auto refused = sign_in.start([&opened](const std::string& address) {
      opened.push_back(address);
      return util::Result<std::monostate, std::string>(std::monostate{});
    });
    ::close(holder);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Google sign-in could not start: port " +
                                   std::to_string(config.redirect_port) + " is in use.");
    EXPECT_TRUE(opened.empty()) << "the browser is never sent to a port nobody serves";

    // Once the other program lets go, the next attempt listens there.
    EXPECT_EQ(start(sign_in).callback, redirect_uri(config.redirect_port));
    EXPECT_EQ(events.count(), 0u);
  }
}

TEST(BrowserSignIn, ExchangeFailureTexts) {
  const std::string callback = redirect_uri(9876);
  auto cloud = testing::companion_cloud();
  struct Case {
    std::string mode;
    std::string code;
    std::string message;
  };
  // In order: a well-formed refusal from the provider, a JSON error from the companion service,
  // and a reply that is not JSON. Each must produce its own text.
  const Case cases[] = {
      {"normal", "4/never-issued", "Google error: invalid_grant \u2014 Bad Request"},
      {"json500", "4/any", "The companion service failed (stand-in)."},
      {"html502", "4/any", "Failed to parse Google token response."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // The mode lives in the companion service and outlasts this loop. The checks inside are
    // non-fatal, so a mismatch still reaches the reset to "normal", which the later cases need.
    testing::set_companion_mode(c.mode);
    expect_failure(complete_google_sign_in(cloud, "google.com", c.code, callback), c.message);
  }
  testing::set_companion_mode("normal");

  // A code issued for another redirect address is refused by the exchange.
  expect_failure(
      complete_google_sign_in(cloud, "google.com", testing::google_code("x@example.com", callback),
                              redirect_uri(9877)),
      "Google error: invalid_grant \u2014 Bad Request");

  auto nowhere = cloud;
  nowhere.companion_base_url = "http://127.0.0.1:1";
  auto offline = complete_google_sign_in(nowhere, "google.com", "4/any", callback);
  // `rfind` with position 0 is a starts-with test; the rest of the message is the transport's own
  // text and may vary.
  EXPECT_EQ(offline["message"].get<std::string>().rfind("Google token exchange failed: ", 0), 0u)
      << offline;

  auto no_identity = cloud;
  // Only the identity address is changed, so the code exchange succeeds and the failure falls in
  // the following step, with a different prefix.
  no_identity.identity.identity_base_url = "http://127.0.0.1:1";
  auto unreachable = complete_google_sign_in(
      no_identity, "google.com", testing::google_code("y@example.com", callback), callback);
  EXPECT_EQ(unreachable["message"].get<std::string>().rfind("Firebase sign-in failed: ", 0), 0u)
      << unreachable;

  // A disabled account: the identity service refuses the sign-in.
  const std::string disabled_email = testing::unique_email("disabled");
  auto first = complete_google_sign_in(cloud, "google.com",
                                       testing::google_code(disabled_email, callback), callback);
  // Fatal, because the uid of this first sign-in names the account to disable.
  ASSERT_EQ(first["success"], true) << first;
  testing::identity_admin_call("accounts:update",
                               {{"localId", first["uid"]}, {"disableUser", true}});
  expect_failure(complete_google_sign_in(cloud, "google.com",
                                         testing::google_code(disabled_email, callback), callback),
                 "Google sign-in failed: USER_DISABLED");
}

// The command through the bridge, with a stand-in for xdg-open first on PATH.
TEST(BrowserSignIn, StartCommandThroughTheBridge) {
  // The process id in the name keeps runs beside each other from sharing or deleting one another's
  // folder.
  const auto folder =
      std::filesystem::temp_directory_path() / ("brisvane-opener-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  {
    // The inner scope closes the stream, so the script is fully written before it is run.
    std::ofstream opener(folder / "xdg-open");
    opener << "#!/bin/sh\nexit 0\n";
  }
  std::filesystem::permissions(folder / "xdg-open", std::filesystem::perms::owner_all);
  // Copied into a string, because the `setenv` calls below may invalidate the pointer from
  // `getenv`.
  const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";

  testing::AccountBridge bridge(testing::companion_cloud(), test_config());
  RecordingSink events;
  // The bridge delivers each event as JSON text; parsing it and emitting it again lets the same
  // `next` wait work here.
  const auto listener = bridge.events().add_listener([&events](const std::string& message) {
    auto parsed = OrderedJson::parse(message);
    events.emit(parsed["event"].get<std::string>(), parsed["payload"]);
  });

  // No opener at all: the command fails and nothing listens.
  ::setenv("PATH", (folder / "none").c_str(), 1);
  // PATH holds only a folder that does not exist, so no opener can be found. `answer` is used
  // because it gives the whole reply, including a failed one.
  auto refused = bridge.answer("start_google_signin", Json::object());
  EXPECT_EQ(refused["ok"], false) << refused;

  ::setenv("PATH", (folder.string() + ":" + path).c_str(), 1);
  const std::string url = bridge.value("start_google_signin", Json::object());
  ::setenv("PATH", path.c_str(), 1);
  std::filesystem::remove_all(folder);
  EXPECT_EQ(url.rfind(test_config().authorize_url + "?client_id=", 0), 0u) << url;

  std::string callback = parameter(url, "redirect_uri");
  for (const auto& [encoded, plain] : {std::pair{"%3A", ":"}, std::pair{"%2F", "/"}}) {
    // Each replacement removes one escape and the plain character cannot form a new one, so the
    // loop ends.
    for (auto at = callback.find(encoded); at != std::string::npos; at = callback.find(encoded))
      callback.replace(at, 3, plain);
  }
  const std::string email = testing::unique_email("bridge");
  visit(callback + "?state=" + parameter(url, "state") +
        "&code=" + util::percent_encode_segment(testing::google_code(email, callback)));
  auto event = events.next();
  ASSERT_TRUE(event);
  EXPECT_EQ(event->first, "google-auth-result");
  EXPECT_EQ(event->second["success"], true) << event->second;
  EXPECT_FALSE(event->second["id_token"].get<std::string>().empty());
  // `events` is declared after `bridge` and so destroyed first; the listener holds a reference to
  // it and must be gone by then.
  bridge.events().remove_listener(listener);
}

}  // namespace
}  // namespace brisvane::account
