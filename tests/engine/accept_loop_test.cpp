// The stand-alone accept loop against the simulator: one kept connection, woken by the stream.

#include "engine/accept_loop.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/quiet_phases.hpp"
#include "support/shared_sim_test.hpp"

namespace brisvane::engine {
namespace {

using namespace std::chrono_literals;

// Counts discoveries: each one is a process listing on a real machine.
class CountingSource final : public platform::CommandLineSource {
 public:
  explicit CountingSource(std::shared_ptr<const platform::CommandLineSource> inner)
      : inner_(std::move(inner)) {}
  int reads() const { return reads_; }

 protected:
  std::optional<std::string> do_read() const override {
    ++reads_;
    return inner_->read();
  }

 private:
  std::shared_ptr<const platform::CommandLineSource> inner_;
  mutable std::atomic<int> reads_ = 0;
};

class AcceptLoop : public testsupport::SharedSimTest {
 protected:
  void SetUp() override {
    SharedSimTest::SetUp();
    sim_->withhold_events(false);
    source_ = std::make_shared<CountingSource>(sim_->command_line_source());
  }
  void TearDown() override { stop(); }

  void start(std::chrono::milliseconds pass) {
    connector_ = std::make_unique<lcu::LcuConnector>(source_, sim_->ca_pem(), lcu::LcuTimeouts{},
                                                     lcu::client_event_stream());
    enabled_.set(true);
    thread_ = std::jthread([this, pass](std::stop_token stop) {
      accept_loop(*connector_, enabled_, std::move(stop), pass, [this] { ++accepted_; });
    });
  }
  void stop() {
    enabled_.set(false);
    if (thread_.joinable()) thread_.join();
  }
  bool wait_for_accept(std::chrono::milliseconds limit = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (accepted_ == 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(5ms);
    }
    return accepted_ > 0;
  }

  std::shared_ptr<CountingSource> source_;
  std::unique_ptr<lcu::LcuConnector> connector_;
  RunFlag enabled_;
  std::atomic<int> accepted_ = 0;
  std::jthread thread_;
};

TEST_F(AcceptLoop, TheReadyCheckAnnouncementWakesItLongBeforeItsPass) {
  // A pass far longer than the test: only an announcement can bring the accept.
  start(1h);
  ASSERT_TRUE(sim_->wait_for_subscribers(1));
  sim_->phase("ReadyCheck");
  EXPECT_TRUE(wait_for_accept());
  EXPECT_EQ(source_->reads(), 1);
  // A stop ends the long wait at once.
  stop();
}

TEST_F(AcceptLoop, InTheGameItWaitsOnTheStreamAndStillAcceptsTheNextReadyCheck) {
  sim_->phase("InProgress");
  start(20ms);
  ASSERT_TRUE(sim_->wait_for_subscribers(1));
  std::this_thread::sleep_for(200ms);  // its first read is done
  sim_->clear_requests();
  // Some seventy passes' time: polling would have read the phase on each.
  std::this_thread::sleep_for(1500ms);
  EXPECT_LE(sim_->requests().size(), 1u);
  sim_->phase("ReadyCheck");
  EXPECT_TRUE(
      wait_for_accept(std::chrono::duration_cast<std::chrono::milliseconds>(kSafetyRead) / 2));
}

TEST_F(AcceptLoop, KeepsOneConnectionAndFindsTheClientAgainAfterARestart) {
  start(20ms);
  ASSERT_TRUE(sim_->wait_for_subscribers(1));
  std::this_thread::sleep_for(200ms);  // some ten passes
  EXPECT_EQ(source_->reads(), 1);
  EXPECT_GE(sim_->requests().size(), 5u);

  sim_->restart();
  sim_->phase("ReadyCheck");
  EXPECT_TRUE(wait_for_accept());
  EXPECT_GE(source_->reads(), 2);
  EXPECT_TRUE(sim_->wait_for_subscribers(1));
}

}  // namespace
}  // namespace brisvane::engine
