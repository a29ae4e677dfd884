/*
 * Checks that announcements are kept and merged, that they end a wait on another thread, and that
 * a watcher on the run flag can turn a stop into an announcement. Waits that should end early get
 * an hour, so a lost announcement shows as a hang; those that should run out get 10 ms.
 */
#include "engine/wakeup.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/run_flag.hpp"

namespace brisvane::engine {
namespace {

using namespace std::chrono_literals;

// Stands for "no stop asked for", so a true result can only come from an announcement.
const auto never = [] { return false; };

TEST(Wakeup, AnAnnouncementBetweenWaitsIsKeptAndManyCoalesceIntoOne) {
  Wakeup wakeup;
  // Nobody waits: an announcement made mid-cycle ends the next wait at once.
  wakeup.announce();
  EXPECT_TRUE(wakeup.wait(1h, never));
  // Consumed: the next wait runs its length.
  EXPECT_FALSE(wakeup.wait(10ms, never));

  for (int i = 0; i < 100; ++i) wakeup.announce();
  EXPECT_TRUE(wakeup.wait(1h, never));
  EXPECT_FALSE(wakeup.wait(10ms, never));
}

TEST(Wakeup, EndsAWaitUnderWayFromAnotherThread) {
  Wakeup wakeup;
  std::jthread announcer([&] {
    std::this_thread::sleep_for(20ms);
    wakeup.announce();
  });
  EXPECT_TRUE(wakeup.wait(1h, never));
}

TEST(Wakeup, AStopSeenThroughTheFlagsWatchEndsTheWait) {
  auto wakeup = std::make_shared<Wakeup>();
  RunFlag running;
  running.set(true);
  const auto watch = running.watch([wakeup] { wakeup->announce(); });
  std::jthread stopper([&] {
    std::this_thread::sleep_for(20ms);
    running.set(false);
  });
  EXPECT_TRUE(wakeup->wait(1h, [&] { return !running.is_set(); }));
  EXPECT_FALSE(running.is_set());
}

TEST(RunFlag, WatchersAreCalledOnEverySetUntilTheirHandleGoes) {
  RunFlag flag;
  std::atomic<int> calls = 0;
  auto handle = flag.watch([&] { ++calls; });
  flag.set(true);
  flag.set(false);
  EXPECT_EQ(calls, 2);
  // Dropping the handle ends the watch, so the third set leaves the count at 2.
  handle.reset();
  flag.set(true);
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace brisvane::engine
