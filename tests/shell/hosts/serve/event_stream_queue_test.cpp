#include "shell/hosts/serve/event_stream_queue.hpp"

#include <gtest/gtest.h>

namespace brisvane::shell {
namespace {

std::string status(const char* message) {
  return std::string(R"({"event":"auto-status","payload":{"message":")") + message + "\"}}";
}
std::string data(const std::string& message) {
  return "data: " + message + "\n\n";
}

TEST(EventStreamQueue, MergesOnlyIdenticalConsecutiveStatuses) {
  EventStreamQueue queue(1 << 20);
  const std::string other = R"({"event":"art-progress","payload":{"n":1}})";
  struct Step {
    std::string message;
    bool wakes;
  };
  const Step steps[] = {
      {status("A"), true},  {status("A"), false}, {status("B"), false}, {status("A"), false},
      {status("A"), false}, {other, false},       {other, false},       {status("A"), false},
  };
  for (const auto& step : steps) EXPECT_EQ(queue.push(step.message), step.wakes) << step.message;
  const auto batch = queue.take();
  EXPECT_FALSE(batch.overflowed);
  // Every distinct status in order, the last one kept; other events are never merged.
  EXPECT_EQ(batch.text, data(status("A")) + data(status("B")) + data(status("A")) + data(other) +
                            data(other) + data(status("A")));
  EXPECT_EQ(queue.take().text, "");
  EXPECT_TRUE(queue.push(status("A")));  // empty again: a status equal to one already sent goes
  EXPECT_EQ(queue.take().text, data(status("A")));
}

TEST(EventStreamQueue, ASlowClientsQueueOverflowsAtItsByteBound) {
  const auto message = status("Phase: Lobby");
  const auto framed = data(message).size();
  EventStreamQueue queue(framed * 3);
  EXPECT_TRUE(queue.push(status("1")));
  EXPECT_FALSE(queue.push(status("2")));
  EXPECT_FALSE(queue.push(status("3")));
  // Identical ones cost nothing, however many.
  for (int i = 0; i < 1000; ++i) EXPECT_FALSE(queue.push(status("3")));
  EXPECT_TRUE(queue.push(std::string(framed, 'x')));  // past the bound: wake to end the stream
  EXPECT_FALSE(queue.push(status("4")));              // nothing more is taken in
  const auto batch = queue.take();
  EXPECT_TRUE(batch.overflowed);
  EXPECT_EQ(batch.text, "");
}

}  // namespace
}  // namespace brisvane::shell
