#include "shell/hosts/serve/event_stream_queue.hpp"

#include <string_view>

namespace brisvane::shell {
namespace {

constexpr std::string_view kDataPrefix = "data: ";
constexpr std::string_view kBlockEnd = "\n\n";
constexpr std::string_view kStatusPrefix = R"({"event":"auto-status",)";

}  // namespace

bool EventStreamQueue::push(const std::string& message) {
  std::lock_guard lock(mutex_);
  if (overflowed_) return false;
  if (!messages_.empty() && message.starts_with(kStatusPrefix) && messages_.back() == message) {
    return false;
  }
  const auto size = kDataPrefix.size() + message.size() + kBlockEnd.size();
  if (bytes_ + size > max_bytes_) {
    overflowed_ = true;
    messages_.clear();
    bytes_ = 0;
    return true;
  }
  const bool was_empty = messages_.empty();
  messages_.push_back(message);
  bytes_ += size;
  return was_empty;
}

EventStreamQueue::Batch EventStreamQueue::take() {
  std::deque<std::string> messages;
  Batch batch;
  {
    std::lock_guard lock(mutex_);
    messages.swap(messages_);
    batch.text.reserve(bytes_);
    bytes_ = 0;
    batch.overflowed = overflowed_;
  }
  for (const auto& message : messages) {
    batch.text += kDataPrefix;
    batch.text += message;
    batch.text += kBlockEnd;
  }
  return batch;
}

}  // namespace brisvane::shell
