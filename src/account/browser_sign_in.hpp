#pragma once

// Sign-in with a Google account in the system browser: the authorization address, a loopback
// listener on 127.0.0.1 for the browser's redirect, the code exchange through the companion
// service, the identity service's signInWithIdp and the user record. The outcome arrives as the
// event `google-auth-result` carrying a LoginResult.
//
// The listener answers only a redirect that carries a `state` it issued: anything else (another
// local page, a prefetch, a port scan) is shown the window-closing page and the listener waits on,
// so no one but the provider can hand it a code. It gives up after `listen_limit`, and a
// connection gets `read_limit` to send its request line. Every flow that started ends in one
// `google-auth-result` event, unless the BrowserSignIn goes first.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

#include "account/identity_client.hpp"
#include "util/event_sink.hpp"
#include "util/result.hpp"

namespace brisvane::account {

inline constexpr std::string_view kGoogleAuthResultEvent = "google-auth-result";

struct GoogleSignInConfig {
  std::string authorize_url;  // the provider's whole authorization endpoint address
  std::string client_id;
  std::string provider_id = "google.com";
  std::uint16_t redirect_port = 9876;  // 0: any free port
  std::chrono::milliseconds listen_limit = std::chrono::minutes(10);
  std::chrono::milliseconds read_limit = std::chrono::seconds(10);
};

// "http://127.0.0.1:<port>/oauth/callback".
std::string redirect_uri(std::uint16_t port);

// The authorization address: client ID, the redirect URI, `state`, and the fixed tail of response
// type, scopes, offline access and account choice, each value percent-encoded.
std::string authorization_url(const GoogleSignInConfig& config, std::uint16_t port,
                              std::string_view state);

// What the listener reads from a redirect's request line: the target's `state`, `code` and
// `error` parameters, percent-decoded.
struct CallbackRequest {
  std::optional<std::string> state;
  std::optional<std::string> code;
  std::optional<std::string> error;
};
CallbackRequest parse_callback_request(std::string_view request);

// The exchange of an authorization code and the sign-in after it: a LoginResult.
util::OrderedJson complete_google_sign_in(const CloudConfig& config, std::string_view provider_id,
                                          std::string_view code, std::string_view redirect);

// Hands an address to the browser; the error text when it cannot.
using BrowserOpener = std::function<util::Result<std::monostate, std::string>(const std::string&)>;

// At most one listener at a time; a start while it waits adds its `state` to it.
class BrowserSignIn {
 public:
  BrowserSignIn(CloudConfig cloud, GoogleSignInConfig config, util::EventSink& events);
  // Ends a waiting listener without an event.
  ~BrowserSignIn();
  BrowserSignIn(const BrowserSignIn&) = delete;
  BrowserSignIn& operator=(const BrowserSignIn&) = delete;

  // Prints and opens the authorization address and returns it. Fails, and then nothing waits for
  // this attempt, with the opener's text, or with "Google sign-in could not start: port {port} is
  // in use." when no listener can be had; the browser is then never sent anywhere.
  util::Result<std::string, std::string> start(const BrowserOpener& open);

 private:
  struct Listener;
  // Nothing (stopped), the failure to report, or the authorization code.
  using Answered = std::variant<std::monostate, util::OrderedJson, std::string>;

  // The flow's thread: runs the listener, then the code exchange, then reports.
  void run(Listener& listener);

  const CloudConfig cloud_;
  const GoogleSignInConfig config_;
  util::EventSink& events_;

  std::mutex mutex_;
  // The current listener takes new attempts' states; false once its flow has ended.
  bool listening_ = false;
  std::set<std::string> states_;
  std::chrono::steady_clock::time_point deadline_;
  std::unique_ptr<Listener> listener_;
  std::thread thread_;
};

}  // namespace brisvane::account
