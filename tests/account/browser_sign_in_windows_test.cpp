// The sign-in listener on Windows sockets: the loopback listener, its exclusive hold on the port
// and its reuse by the next flow, a silent connection that must not hold it, its time limit and its
// end when the owner goes. The paths that reach the cloud
// services are tested on Linux against their emulators.

#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "account/browser_sign_in.hpp"
#include "net/http_client.hpp"

namespace brisvane::account {
namespace {

using namespace std::chrono_literals;
using util::OrderedJson;

class Events : public util::EventSink {
 public:
  std::optional<OrderedJson> next(std::chrono::milliseconds limit = 20s) {
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, limit, [&] { return !events_.empty(); })) return std::nullopt;
    auto event = events_.front();
    events_.erase(events_.begin());
    return event;
  }

 protected:
  void do_emit(std::string_view event, const OrderedJson& payload) noexcept override {
    std::lock_guard lock(mutex_);
    if (event == kGoogleAuthResultEvent) events_.push_back(payload);
    arrived_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<OrderedJson> events_;
};

GoogleSignInConfig config() {
  GoogleSignInConfig c;
  c.authorize_url = "http://127.0.0.1:9/auth";
  c.client_id = "test-client";
  c.redirect_port = 0;
  return c;
}

std::string query_value(const std::string& url, const std::string& name) {
  const auto at = url.find("&" + name + "=");
  if (at == std::string::npos) return "";
  const auto start = at + name.size() + 2;
  return url.substr(start, url.find('&', start) - start);
}

// The listener's port, from the redirect in the authorization address.
int port_of(const std::string& url) {
  const std::string redirect = query_value(url, "redirect_uri");  // http%3A%2F%2F127.0.0.1%3A<port>
  const auto colon = redirect.rfind("%3A");
  return std::stoi(redirect.substr(colon + 3));
}

std::string started(BrowserSignIn& sign_in) {
  auto url = sign_in.start([](const std::string&) {
    return util::Result<std::monostate, std::string>(std::monostate{});
  });
  if (!url) throw std::runtime_error(url.error());
  return url.value();
}

// A port nobody listens on at the moment.
unsigned short free_port() {
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::address_v4::loopback(), 0});
  return probe.local_endpoint().port();
}

std::string callback_of(int port) {
  return "http://127.0.0.1:" + std::to_string(port) + "/oauth/callback";
}

TEST(BrowserSignInListener, FlowsOneAfterAnotherShareTheFixedPortAndNoOneElseMayBindIt) {
  Events events;
  auto c = config();
  c.redirect_port = free_port();
  BrowserSignIn sign_in(CloudConfig{}, c, events);
  auto browser = net::HttpClient::create({});
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    const std::string url = started(sign_in);
    ASSERT_EQ(port_of(url), c.redirect_port);

    // Another program asking to share the port while the listener holds it is refused. Windows
    // would let it share a port held without the exclusive option; Wine keeps Linux's rule there,
    // so under Wine this shows only that the listener holds the port.
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor other(io);
    other.open(boost::asio::ip::tcp::v4());
    other.set_option(boost::asio::socket_base::reuse_address(true));
    boost::system::error_code bound;
    other.bind({boost::asio::ip::address_v4::loopback(), c.redirect_port}, bound);
    EXPECT_TRUE(bound) << "a second program bound the listener's port";

    const auto cancelled = browser->get(callback_of(c.redirect_port) +
                                        "?state=" + query_value(url, "state") + "&error=x");
    ASSERT_TRUE(cancelled.ok()) << cancelled.error().description;
    const auto event = events.next();
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ((*event)["message"], "Google sign-in was cancelled.");
  }
}

TEST(BrowserSignInListener, APortHeldByAnotherListenerRefusesTheStart) {
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor holder(io, {boost::asio::ip::address_v4::loopback(), 0});
  Events events;
  auto c = config();
  c.redirect_port = holder.local_endpoint().port();
  BrowserSignIn sign_in(CloudConfig{}, c, events);
  bool opened = false;
  auto refused = sign_in.start([&opened](const std::string&) {
    opened = true;
    return util::Result<std::monostate, std::string>(std::monostate{});
  });
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "Google sign-in could not start: port " +
                                 std::to_string(c.redirect_port) + " is in use.");
  EXPECT_FALSE(opened);
}

TEST(BrowserSignInListener, AStrangerAndASilentConnectionAreServedAndTheIssuedStateEndsTheFlow) {
  Events events;
  auto c = config();
  c.read_limit = 300ms;
  BrowserSignIn sign_in(CloudConfig{}, c, events);
  const std::string url = started(sign_in);
  const int port = port_of(url);
  const std::string callback = "http://127.0.0.1:" + std::to_string(port) + "/oauth/callback";

  boost::asio::io_context io;
  boost::asio::ip::tcp::socket silent(io);
  silent.connect({boost::asio::ip::address_v4::loopback(), static_cast<unsigned short>(port)});

  auto browser = net::HttpClient::create({});
  const auto stranger = browser->get(callback + "?state=not-ours&code=x");
  ASSERT_TRUE(stranger.ok()) << stranger.error().description;
  EXPECT_NE(stranger.value().body.find("window.close()"), std::string::npos);
  EXPECT_FALSE(events.next(300ms).has_value()) << "a stranger does not end the flow";

  const auto cancelled =
      browser->get(callback + "?state=" + query_value(url, "state") + "&error=access_denied");
  ASSERT_TRUE(cancelled.ok()) << cancelled.error().description;
  const auto event = events.next();
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ((*event)["success"], false);
  EXPECT_EQ((*event)["message"], "Google sign-in was cancelled.");
}

TEST(BrowserSignInListener, NobodyComingBackEndsInTheTimeOutAndDestructionEndsAWaitingListener) {
  Events events;
  auto c = config();
  c.listen_limit = 300ms;
  {
    BrowserSignIn sign_in(CloudConfig{}, c, events);
    started(sign_in);
    const auto event = events.next();
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ((*event)["message"], "Google sign-in timed out. Please try again.");
  }
  c.listen_limit = std::chrono::minutes(10);
  const auto start = std::chrono::steady_clock::now();
  {
    BrowserSignIn waiting(CloudConfig{}, c, events);
    started(waiting);
  }  // destruction cancels the listener's wait
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
}  // namespace brisvane::account
