// The run in the phases where only the client moves next (the search, the game, the stats): with
// the event stream live it waits on the client's announcements and reads the client only now and
// then; without the stream, it polls as always.

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "engine/quiet_phases.hpp"
#include "engine/run_automation.hpp"
#include "lcu/lcu_client.hpp"
#include "run_harness.hpp"
#include "support/shared_sim_test.hpp"

namespace brisvane::engine {
namespace {

using testing::instant_config;
using testing::RunHarness;
using testsupport::Json;
using namespace std::chrono_literals;

// Well inside the safety read: a reaction within it came from an announcement, not from the read.
constexpr auto kWoken = kSafetyRead / 2;
// A window of quiet phase; an instant run polling as always makes some thirty requests in it.
constexpr auto kWindow = 1500ms;

class QuietRun : public testsupport::SharedSimTest {
 protected:
  // Without the stream (`streamed` false) as when the client's stream cannot be reached: then
  // nothing would say when the phase ends.
  std::unique_ptr<RunHarness> start(bool streamed = true) {
    auto run = std::make_unique<RunHarness>(
        sim_->command_line_source(), sim_->ca_pem(), instant_config(),
        streamed ? lcu::client_event_stream() : lcu::EventSourceFactory{});
    if (streamed) EXPECT_TRUE(sim_->wait_for_subscribers(1));
    return run;
  }

  // The client's re-sends of the running search, one a second on the real client: only its
  // clocks move.
  static void search_ticks(int count) {
    for (int second = 1; second <= count; ++second) {
      sim_->publish_event({{"uri", "/lol-matchmaking/v1/search"},
                           {"data",
                            {{"errors", Json::array()},
                             {"estimatedQueueTime", 93.5},
                             {"searchState", "Searching"},
                             {"timeInQueue", second}}}});
    }
  }
};

TEST_F(QuietRun, AQuietPhaseAsksTheClientOnlyAsASafetyNetWhileTheStreamIsLive) {
  struct Case {
    const char* phase;
    const char* status;
    bool streamed;
    std::size_t at_least, at_most;  // requests in the window
  };
  const Case cases[] = {
      {"Matchmaking", "Searching for match...", true, 0, 1},
      {"GameStart", "Game in progress — gl hf!", true, 0, 1},
      {"InProgress", "Game in progress — gl hf!", true, 0, 1},
      {"WaitingForStats", "Waiting...", true, 0, 1},
      {"PreEndOfGame", "Waiting...", true, 0, 1},
      {"EndOfGame", "Game over.", true, 0, 1},
      // Without the stream the run polls as it always has.
      {"InProgress", "Game in progress — gl hf!", false, 5, 1000},
      {"Matchmaking", "Searching for match...", false, 5, 1000},
  };
  for (const Case& c : cases) {
    sim_->reset();
    sim_->phase(c.phase);
    auto run = start(c.streamed);
    ASSERT_GE(run->sink().wait_for_message(c.status), 0) << c.phase;
    // The status of the phase came: its wait is under way.
    std::this_thread::sleep_for(100ms);
    sim_->clear_requests();
    if (std::string_view(c.phase) == "Matchmaking") search_ticks(10);
    std::this_thread::sleep_for(kWindow);
    const std::size_t requests = sim_->requests().size();
    EXPECT_GE(requests, c.at_least) << c.phase << (c.streamed ? " stream on" : " no stream");
    EXPECT_LE(requests, c.at_most) << c.phase << (c.streamed ? " stream on" : " no stream");
    run->stop();
  }
}

TEST_F(QuietRun, WhatTheClientAnnouncesInAQuietPhaseIsActedOnAtOnce) {
  struct Case {
    const char* what;
    const char* phase;
    const char* status;  // of the quiet phase
    std::function<void(RunHarness&)> change;
    const char* answer;  // how the status that shows the run acted begins
  };
  const Case cases[] = {
      {"a match found", "Matchmaking", "Searching for match...",
       [](RunHarness&) { sim_->phase("ReadyCheck"); }, "Match found! Accepting..."},
      {"the game over", "InProgress", "Game in progress — gl hf!",
       [](RunHarness&) { sim_->phase("EndOfGame"); }, "Game over."},
      {"the stats in", "WaitingForStats", "Waiting...",
       [](RunHarness&) { sim_->phase("EndOfGame"); }, "Game over."},
      // Not the client's doing, but the player's: a new plan shows at once too.
      {"a new plan", "InProgress", "Game in progress — gl hf!",
       [](RunHarness& run) {
         run.update_choices({"Lux", "", "", "", "", ""});
       },
       "Live choices updated - "},
  };
  for (const Case& c : cases) {
    sim_->reset();
    sim_->phase(c.phase);
    auto run = start();
    ASSERT_GE(run->sink().wait_for_message(c.status), 0) << c.what;
    std::this_thread::sleep_for(100ms);  // into the wait
    const std::size_t seen = run->sink().size();
    c.change(*run);
    EXPECT_GE(run->sink().wait_for_prefix(c.answer, seen, kWoken), 0) << c.what;
    run->stop();
  }
}

TEST_F(QuietRun, AStreamLostInAQuietPhaseBringsThePollingBack) {
  sim_->phase("InProgress");
  auto run = start();
  ASSERT_GE(run->sink().wait_for_message("Game in progress — gl hf!"), 0);
  std::this_thread::sleep_for(100ms);
  // The client goes away and comes back on a new port: nothing more will be announced on the old
  // stream, and the run must not sit out its safety read before it looks.
  sim_->restart();
  sim_->phase("ReadyCheck");
  const auto lost = std::chrono::steady_clock::now();
  ASSERT_GE(run->sink().wait_for_message("Match found! Accepting..."), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - lost, kWoken);
  run->stop();
}

}  // namespace
}  // namespace brisvane::engine
