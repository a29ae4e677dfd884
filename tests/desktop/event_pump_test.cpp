// Event delivery and main-thread hand-over, driven by a plain GLib loop (no display needed).

#include "shell/desktop/event_pump.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "shell/desktop/main_thread.hpp"

namespace brisvane::shell::desktop {
namespace {

// Turns the default main context until `done` holds; false after `limit`.
bool spin_until(const std::function<bool()>& done,
                std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    g_main_context_iteration(nullptr, FALSE);
  }
  return true;
}

// Stands in for the page: records each script and holds its completion until `finish`.
struct FakePage {
  std::vector<std::string> scripts;
  std::vector<std::function<void(bool)>> unfinished;
  int max_in_flight = 0;

  EventPump::Evaluate evaluate() {
    return [this](const std::string& script, std::function<void(bool)> done) {
      scripts.push_back(script);
      unfinished.push_back(std::move(done));
      max_in_flight = std::max(max_in_flight, static_cast<int>(unfinished.size()));
    };
  }
  void finish(bool delivered) {
    auto done = std::move(unfinished.front());
    unfinished.erase(unfinished.begin());
    done(delivered);
  }
};

std::string event(int n) {
  return R"({"event":"e","payload":)" + std::to_string(n) + "}";
}

// Which event numbers a script carries, in order.
std::vector<int> numbers_in(const std::string& script) {
  std::vector<int> numbers;
  const std::string key = "\"payload\":";
  for (auto at = script.find(key); at != std::string::npos; at = script.find(key, at + 1)) {
    numbers.push_back(std::stoi(script.substr(at + key.size())));
  }
  return numbers;
}

TEST(EventPump, ABurstFromManyThreadsArrivesCompleteInBatchesWithOneEvaluationInFlight) {
  auto main = MainThread::create();
  FakePage page;
  auto pump = EventPump::create(main, page.evaluate());
  constexpr int kThreads = 4;
  constexpr int kPerThread = 500;
  std::vector<std::thread> emitters;
  for (int t = 0; t < kThreads; ++t) {
    emitters.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) pump->push(event(t * kPerThread + i));
    });
  }
  for (auto& emitter : emitters) emitter.join();

  std::vector<int> delivered;
  std::vector<int> per_thread_last(kThreads, -1);
  while (static_cast<int>(delivered.size()) < kThreads * kPerThread) {
    ASSERT_TRUE(spin_until([&] { return !page.unfinished.empty(); }));
    const auto numbers = numbers_in(page.scripts.back());
    EXPECT_LE(numbers.size(), EventPump::kMaxBatch);
    for (int n : numbers) {
      // Each emitter's events keep their order.
      EXPECT_GT(n, per_thread_last[n / kPerThread]);
      per_thread_last[n / kPerThread] = n;
      delivered.push_back(n);
    }
    page.finish(true);
  }
  EXPECT_EQ(page.max_in_flight, 1);
  // 2000 events in batches: far fewer evaluations than events.
  EXPECT_LT(page.scripts.size(), 20u);
  std::sort(delivered.begin(), delivered.end());
  EXPECT_EQ(std::adjacent_find(delivered.begin(), delivered.end()), delivered.end());
  main->stop();
}

TEST(EventPump, AnUndeliveredBatchIsSentAgainAheadOfLaterEvents) {
  auto main = MainThread::create();
  FakePage page;
  auto pump = EventPump::create(main, page.evaluate());
  pump->push(event(1));
  pump->push(event(2));
  ASSERT_TRUE(spin_until([&] { return page.unfinished.size() == 1; }));
  pump->push(event(3));
  page.finish(false);  // the page had no receiver yet
  ASSERT_TRUE(spin_until([&] { return page.unfinished.size() == 1; }));
  EXPECT_EQ(numbers_in(page.scripts.back()), (std::vector<int>{1, 2, 3}));
  page.finish(true);
  main->stop();
}

TEST(EventPump, NothingIsEvaluatedAfterStop) {
  auto main = MainThread::create();
  FakePage page;
  auto pump = EventPump::create(main, page.evaluate());
  pump->push(event(1));
  pump->stop();
  pump->push(event(2));
  spin_until([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_TRUE(page.scripts.empty());
  main->stop();
}

TEST(MainThread, WorkFromOtherThreadsRunsOnTheLoopInOrder) {
  auto main = MainThread::create();
  std::vector<int> order;
  std::thread::id ran_on;
  std::thread poster([&] {
    for (int i = 0; i < 100; ++i) main->post([&, i] { order.push_back(i); });
    main->run_and_wait([&] { ran_on = std::this_thread::get_id(); });
  });
  ASSERT_TRUE(spin_until([&] { return ran_on != std::thread::id(); }));
  poster.join();
  EXPECT_EQ(ran_on, std::this_thread::get_id());
  ASSERT_EQ(order.size(), 100u);
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  main->stop();
}

TEST(MainThread, AWaitingCallerIsReleasedWhenTheLoopStops) {
  auto main = MainThread::create();
  std::atomic<int> outcome{-1};
  bool ran = false;
  std::thread caller([&] { outcome = main->run_and_wait([&] { ran = true; }) ? 1 : 0; });
  // The task is queued but the loop is not turned before it stops.
  while (true) {
    // Let the caller enqueue; stop() then releases it whether or not it got there first.
    std::this_thread::yield();
    if (g_main_context_pending(nullptr)) break;
  }
  main->stop();
  caller.join();
  EXPECT_EQ(outcome, 0);
  EXPECT_FALSE(ran);
  // After stop a call from another thread returns at once.
  std::thread late([&] { EXPECT_FALSE(main->run_and_wait([] {})); });
  late.join();
  spin_until([] { return false; }, std::chrono::milliseconds(20));
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace brisvane::shell::desktop
