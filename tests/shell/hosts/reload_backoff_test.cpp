#include "shell/hosts/reload_backoff.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace brisvane::shell {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

struct Death {
  milliseconds after_load;  // how long the page had lived since its (re)load
  milliseconds wait;        // the expected wait before the next reload
};

struct Case {
  const char* name;
  std::vector<Death> deaths;
};

TEST(ReloadBackoff, QuickDeathsWaitLongerEachTimeAndALongLifeStartsOver) {
  const Case cases[] = {
      {"one death after a long life reloads at once", {{seconds(300), milliseconds(0)}}},
      {"a page dying at start waits twice as long each round",
       {{seconds(300), milliseconds(0)},
        {milliseconds(50), seconds(1)},
        {milliseconds(50), seconds(2)},
        {milliseconds(50), seconds(4)}}},
      {"the wait stops growing at its longest",
       {{seconds(300), milliseconds(0)},
        {milliseconds(1), seconds(1)},
        {milliseconds(1), seconds(2)},
        {milliseconds(1), seconds(4)},
        {milliseconds(1), seconds(8)},
        {milliseconds(1), seconds(16)},
        {milliseconds(1), seconds(32)},
        {milliseconds(1), seconds(60)},
        {milliseconds(1), seconds(60)}}},
      {"a page that lived past the settling time starts over",
       {{seconds(300), milliseconds(0)},
        {milliseconds(10), seconds(1)},
        {milliseconds(10), seconds(2)},
        {ReloadBackoff::kSettled, milliseconds(0)},
        {milliseconds(10), seconds(1)}}},
      {"just short of the settling time still counts as quick",
       {{seconds(300), milliseconds(0)}, {ReloadBackoff::kSettled - milliseconds(1), seconds(1)}}},
  };
  for (const auto& c : cases) {
    ReloadBackoff backoff;
    // The first death has no earlier reload to count from; each later reload happens when its
    // wait is over.
    auto loaded = ReloadBackoff::Clock::time_point{} + seconds(1000);
    for (const auto& death : c.deaths) {
      const auto now = loaded + death.after_load;
      const auto wait = backoff.died(now);
      EXPECT_EQ(wait, death.wait) << c.name << " (death after " << death.after_load.count()
                                  << " ms)";
      loaded = now + wait;
    }
  }
}

}  // namespace
}  // namespace brisvane::shell
