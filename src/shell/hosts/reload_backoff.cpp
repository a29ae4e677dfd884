#include "shell/hosts/reload_backoff.hpp"

#include <algorithm>

namespace brisvane::shell {

std::chrono::milliseconds ReloadBackoff::died(Clock::time_point now) {
  // The page's life is counted from when its reload was due, not from when it died before.
  const bool quick = last_load_ && now - *last_load_ < kSettled;
  if (!quick) {
    last_wait_ = std::chrono::milliseconds(0);
  } else if (last_wait_.count() == 0) {
    last_wait_ = kFirstWait;
  } else {
    last_wait_ = std::min(last_wait_ * 2, kLongestWait);
  }
  last_load_ = now + last_wait_;
  return last_wait_;
}

}  // namespace brisvane::shell
