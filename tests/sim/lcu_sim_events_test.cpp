// The simulator's event stream, frame by frame, through a plain WebSocket client.

#include <gtest/gtest.h>

#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <optional>
#include <string>

#include "support/shared_sim_test.hpp"

namespace brisvane::testsupport {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using namespace std::chrono_literals;

std::string basic(const std::string& token) {
  const std::string text = "riot:" + token;
  // Base64 turns each started group of three bytes into four characters, and encode writes into
  // space that must already be there. For "riot:wrong", 10 bytes, this is 4 * ((10 + 2) / 3) = 16
  // characters, padding included.
  std::string out(4 * ((text.size() + 2) / 3), '\0');
  beast::detail::base64::encode(out.data(), text.data(), text.size());
  return "Basic " + out;
}

// One connection, driven on the test's thread with a time limit on every step.
class Subscriber {
 public:
  Subscriber(const LcuSimProcess& sim, const std::string& token)
      : tls_(asio::ssl::context::tls_client) {
    tls_.set_verify_mode(asio::ssl::verify_peer);
    tls_.add_certificate_authority(asio::buffer(sim.ca_pem()));
    // Built only now, which is why the member is optional: the stream takes its verify mode from
    // the context when it is created, so the context has to be set up first.
    ws_.emplace(io_, tls_);
    beast::get_lowest_layer(*ws_).connect(
        asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), sim.port()));
    ws_->next_layer().handshake(asio::ssl::stream_base::client);
    // Must be set before the WebSocket handshake, since it adds the header to that one request.
    // The token is captured by value because the stream keeps the function.
    ws_->set_option(websocket::stream_base::decorator([token](websocket::request_type& r) {
      r.set(beast::http::field::authorization, basic(token));
    }));
    // This overload stores a refusal in upgrade_ and does not throw, so a test can look at it.
    // Connecting and the TLS handshake above do throw.
    ws_->handshake("127.0.0.1", "/", upgrade_);
    ws_->text(true);
  }

  // Empty when the upgrade went through.
  beast::error_code upgrade_error() const { return upgrade_; }

  void send(const std::string& text) { ws_->write(asio::buffer(text)); }

  // The next frame's text; absent when none came within `limit` or the connection ended. A read
  // that did not finish stays under way for the next call: cancelling would end the stream.
  std::optional<std::string> next(std::chrono::milliseconds limit = 5s) {
    if (!reading_) {
      reading_ = true;
      // Cleared only when a new read starts. After a timeout the old read still writes into
      // buffer_, so the buffer must be left alone.
      read_end_.reset();
      buffer_.clear();
      ws_->async_read(buffer_, [this](beast::error_code ec, std::size_t) { read_end_ = ec; });
    }
    // An io_context that ran out of work stays stopped, and without the restart run_for would
    // return at once.
    io_.restart();
    io_.run_for(limit);
    // Still unset means the time ran out. reading_ stays true, so the next call waits for the same
    // read.
    if (!read_end_) return std::nullopt;
    reading_ = false;
    if (*read_end_) return std::nullopt;
    return beast::buffers_to_string(buffer_.data());
  }

  // True when the server ends the connection within `limit` (frames before that are passed over).
  bool closed_within(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (next(left)) continue;
      // An absent frame can mean a timeout or an ended connection. Only in the second case does
      // read_end_ hold an error.
      if (read_end_ && *read_end_) return true;
    }
    return false;
  }

  // The next event of `uri`, passing over the others.
  std::optional<Json> next_event(const std::string& uri, std::chrono::milliseconds limit = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      // Each wait gets only the time left, so a stream of other events cannot stretch the total
      // beyond `limit`.
      const auto frame = next(std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now()));
      if (!frame) return std::nullopt;
      // The answer to a subscription is an empty frame, which would not parse as JSON.
      if (frame->empty()) continue;
      Json message = Json::parse(*frame);
      if (message[2]["uri"] == uri) return message;
    }
    return std::nullopt;
  }

 private:
  asio::io_context io_;
  asio::ssl::context tls_;
  beast::flat_buffer buffer_;
  // Unset while a read is under way, a success code after a frame, an error code once the
  // connection has ended.
  std::optional<beast::error_code> read_end_;
  bool reading_ = false;
  beast::error_code upgrade_;
  // Declared last so that it is destroyed first, while the io_context and TLS context it was built
  // on still exist.
  std::optional<websocket::stream<beast::ssl_stream<beast::tcp_stream>>> ws_;
};

class SimEvents : public SharedSimTest {
 protected:
  void SetUp() override {
    SharedSimTest::SetUp();
    // Events are switched on before each test, so one that stopped while withholding them does not
    // silence the next.
    sim_->withhold_events(false);
  }
};

TEST_F(SimEvents, AWrongTokenShowsOnlyAsTheUpgradeStatus) {
  // Beast gives this error when the server answers the upgrade with a status other than 101. The
  // TLS part has succeeded by then, as a failure there would have thrown in the constructor.
  EXPECT_EQ(Subscriber(*sim_, "wrong").upgrade_error(), websocket::error::upgrade_declined);
  EXPECT_FALSE(Subscriber(*sim_, sim_->token()).upgrade_error());
}

TEST_F(SimEvents, EmptyFrameAfterSubscribeThenEventsRoutedByUri) {
  Subscriber s(*sim_, sim_->token());
  s.send(R"([5,"OnJsonApiEvent"])");
  EXPECT_EQ(s.next(), "");
  // An event published before the subscription is registered would be lost, so the test waits for
  // the simulator to count this subscriber.
  ASSERT_TRUE(sim_->wait_for_subscribers(1));

  sim_->phase("ReadyCheck");
  const auto phase = s.next_event("/lol-gameflow/v1/gameflow-phase");
  ASSERT_TRUE(phase);
  EXPECT_EQ((*phase)[0], 8);
  EXPECT_EQ((*phase)[1], "OnJsonApiEvent");
  EXPECT_EQ((*phase)[2]["data"], "ReadyCheck");
  EXPECT_EQ((*phase)[2]["eventType"], "Update");

  sim_->put_session(Json{{"localPlayerCellId", 0}, {"actions", Json::array()}});
  const auto created = s.next_event("/lol-champ-select/v1/session");
  ASSERT_TRUE(created);
  EXPECT_EQ((*created)[2]["eventType"], "Create");
  EXPECT_EQ((*created)[2]["data"]["localPlayerCellId"], 0);
  // The timer moves: the whole session again, unchanged otherwise.
  const auto resent = s.next_event("/lol-champ-select/v1/session");
  ASSERT_TRUE(resent);
  EXPECT_EQ((*resent)[2]["eventType"], "Update");
  EXPECT_EQ((*resent)[2]["data"]["localPlayerCellId"], 0);

  // Moving to a phase after champion select removes the session. next_event passes over the phase
  // event that the same change causes.
  sim_->phase("InProgress");
  const auto deleted = s.next_event("/lol-champ-select/v1/session");
  ASSERT_TRUE(deleted);
  EXPECT_EQ((*deleted)[2]["eventType"], "Delete");
  EXPECT_TRUE((*deleted)[2]["data"].is_null());
}

TEST_F(SimEvents, AResourceTopicGetsOnlyItsResourceAndWithheldGetsNothing) {
  Subscriber s(*sim_, sim_->token());
  s.send(R"([5,"OnJsonApiEvent_lol-gameflow_v1_gameflow-phase"])");
  EXPECT_EQ(s.next(), "");
  ASSERT_TRUE(sim_->wait_for_subscribers(1));

  sim_->withhold_events(true);
  sim_->phase("Lobby");
  // This wait times out with its read still under way, and the call to next() further down
  // finishes that same read. The "Lobby" event must be dropped and not held back, or it would
  // arrive there in place of "Matchmaking".
  EXPECT_EQ(s.next(300ms), std::nullopt);
  sim_->withhold_events(false);

  // Published before the phase change, so if the topic filter let it through it would be the first
  // frame. That is why next() is used below and not next_event, which would pass over it
  // unnoticed.
  sim_->publish_event({{"uri", "/lol-chat/v1/me"}, {"data", {{"x", 1}}}});
  sim_->phase("Matchmaking");
  const auto frame = s.next();
  ASSERT_TRUE(frame);
  const Json message = Json::parse(*frame);
  // The frame names the topic that was subscribed to, not the general "OnJsonApiEvent".
  EXPECT_EQ(message[1], "OnJsonApiEvent_lol-gameflow_v1_gameflow-phase");
  EXPECT_EQ(message[2]["data"], "Matchmaking");
}

TEST_F(SimEvents, ARestartClosesTheStream) {
  // A simulator of its own, so the restart does not disturb the one the other tests share.
  LcuSimProcess sim;
  Subscriber s(sim, sim.token());
  s.send(R"([5,"OnJsonApiEvent"])");
  EXPECT_EQ(s.next(), "");
  sim.restart();
  EXPECT_TRUE(s.closed_within(5s));
}

}  // namespace
}  // namespace brisvane::testsupport
