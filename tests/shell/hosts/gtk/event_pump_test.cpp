// Event delivery and main-thread hand-over, driven by a plain GLib loop (no display needed).

#include "shell/hosts/gtk/event_pump.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "shell/hosts/gtk/main_thread.hpp"
#include "util/json_read.hpp"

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

// Messages of one size, so a bound reads as room for so many messages: "s:<text>" is an
// auto-status with that text, "e:<n>" another event.
constexpr std::size_t kMessageSize = 100;

std::string message(const std::string& label) {
  const bool status = label.starts_with("s:");
  std::string text = status ? R"({"event":"auto-status","payload":{"message":")" + label + "\""
                            : R"({"event":"e","payload":{"label":")" + label + "\"";
  text += R"(,"pad":")";
  const std::string end = "\"}}";
  text += std::string(kMessageSize - text.size() - end.size(), '.') + end;
  return text;
}

// The labels a delivery script carries, in order.
std::vector<std::string> labels_in(const std::string& script) {
  const std::string start = "for (const message of ";
  const auto from = script.find(start) + start.size();
  const auto array = util::parse_json(script.substr(from, script.find(") { try", from) - from));
  std::vector<std::string> labels;
  for (const auto& m : array.value())
    labels.push_back(m["payload"].value("message", m["payload"].value("label", "")));
  return labels;
}

TEST(EventPump, WaitingMessagesAreShedAtTheBoundKeepingEveryDistinctStatusAndTheNewest) {
  struct Case {
    const char* name;
    std::string first;     // in flight while the rest is pushed
    bool first_delivered;  // how that evaluation ends
    std::size_t bound;
    std::vector<std::string> pushed;
    std::vector<std::string> then;  // what the next evaluations carry
  };
  const Case cases[] = {
      // clang-format off
      {"under the bound repeated statuses all go out", "e:0", true, 10 * kMessageSize,
       {"s:a", "s:a", "s:a", "e:1"}, {"s:a", "s:a", "s:a", "e:1"}},
      {"at the bound identical consecutive statuses become one", "e:0", true, 3 * kMessageSize,
       {"s:a", "s:a", "s:a", "s:a", "s:b"}, {"s:a", "s:b"}},
      {"distinct statuses are all kept, in order, past the bound", "e:0", true, 2 * kMessageSize,
       {"s:a", "s:b", "s:a", "s:b"}, {"s:a", "s:b", "s:a", "s:b"}},
      {"the oldest other events go first and statuses stay", "e:0", true, 3 * kMessageSize,
       {"e:1", "s:a", "e:2", "e:3", "e:4"}, {"s:a", "e:3", "e:4"}},
      {"the newest message stays even when it alone is over the bound", "e:0", true,
       kMessageSize / 2, {"e:1", "e:2"}, {"e:2"}},
      {"an undelivered batch counts when it goes back to the front", "e:0", false,
       2 * kMessageSize, {"e:1", "e:2"}, {"e:1", "e:2"}},
      {"a status sent back merges with the same one that came after it", "s:x", false,
       2 * kMessageSize, {"s:x", "e:1"}, {"s:x", "e:1"}},
      // clang-format on
  };
  for (const auto& c : cases) {
    auto main = MainThread::create();
    FakePage page;
    auto pump = EventPump::create(main, page.evaluate(), c.bound);
    pump->push(message(c.first));
    ASSERT_TRUE(spin_until([&] { return page.unfinished.size() == 1; })) << c.name;
    for (const auto& label : c.pushed) pump->push(message(label));
    page.finish(c.first_delivered);
    std::vector<std::string> then;
    while (spin_until([&] { return !page.unfinished.empty(); }, std::chrono::milliseconds(200))) {
      for (auto& label : labels_in(page.scripts.back())) then.push_back(label);
      page.finish(true);
    }
    EXPECT_EQ(then, c.then) << c.name;
    main->stop();
  }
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
  // One waiting for the end of the loop, as an exit asked for off the main thread does.
  std::atomic<int> end_seen{-1};
  std::thread ender([&] { end_seen = main->wait_stopped(std::chrono::minutes(1)) ? 1 : 0; });
  EXPECT_FALSE(main->wait_stopped(std::chrono::milliseconds(0)));
  // The task is queued but the loop is not turned before it stops.
  while (true) {
    // Let the caller enqueue; stop() then releases it whether or not it got there first.
    std::this_thread::yield();
    if (g_main_context_pending(nullptr)) break;
  }
  main->stop();
  caller.join();
  ender.join();
  EXPECT_EQ(outcome, 0);
  EXPECT_FALSE(ran);
  EXPECT_EQ(end_seen, 1);
  // After stop a call from another thread returns at once.
  std::thread late([&] { EXPECT_FALSE(main->run_and_wait([] {})); });
  late.join();
  spin_until([] { return false; }, std::chrono::milliseconds(20));
  EXPECT_FALSE(ran);
}

TEST(MainThread, AThrowingTaskIsLoggedAndTheTasksAfterItStillRun) {
  auto main = MainThread::create();
  std::vector<int> ran;
  std::atomic<int> outcome{-1};
  ::testing::internal::CaptureStderr();
  std::thread poster([&] {
    main->post([] { throw std::runtime_error("not for the log"); });
    main->post([&] { ran.push_back(1); });
    // A task that throws counts as not run for the caller waiting on it.
    outcome = main->run_and_wait([] { throw std::logic_error("nor this"); }) ? 1 : 0;
    main->post([&] { ran.push_back(2); });
  });
  ASSERT_TRUE(spin_until([&] { return ran.size() == 2; }));
  poster.join();
  const std::string logged = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_EQ(outcome, 0);
  EXPECT_NE(logged.find("a task on the main loop failed with std::runtime_error"),
            std::string::npos)
      << logged;
  EXPECT_EQ(logged.find("not for the log"), std::string::npos) << logged;
  main->stop();
}

}  // namespace
}  // namespace brisvane::shell::desktop
