#include "shell/hosts/gtk/event_pump.hpp"

#include <glib.h>

#include <algorithm>

#include "shell/hosts/gtk/guarded.hpp"
#include "shell/hosts/gtk/page_scripts.hpp"

namespace brisvane::shell::desktop {

namespace {
// While the page is still loading it has no receiver; look again this often.
constexpr guint kRetryMilliseconds = 20;

// The event hub writes the event name first, so a status is known without parsing.
bool is_status(const std::string& message) {
  return message.starts_with(R"({"event":"auto-status",)");
}
}  // namespace

std::shared_ptr<EventPump> EventPump::create(std::shared_ptr<MainThread> main, Evaluate evaluate,
                                             std::size_t max_pending_bytes) {
  return std::shared_ptr<EventPump>(
      new EventPump(std::move(main), std::move(evaluate), max_pending_bytes));
}

void EventPump::push(std::string event_message) {
  std::lock_guard guard(lock_);
  pending_bytes_ += event_message.size();
  pending_.push_back(std::move(event_message));
  shed_locked();
  if (send_posted_) return;
  send_posted_ = true;
  main_->post([self = shared_from_this()] {
    {
      std::lock_guard guard(self->lock_);
      self->send_posted_ = false;
    }
    self->send_next();
  });
}

void EventPump::send_next() {
  if (stopped_ || in_flight_ || retry_armed_) return;
  std::vector<std::string> batch;
  {
    std::lock_guard guard(lock_);
    if (pending_.empty()) return;
    const std::size_t count = std::min(pending_.size(), kMaxBatch);
    batch.assign(std::make_move_iterator(pending_.begin()),
                 std::make_move_iterator(pending_.begin() + count));
    pending_.erase(pending_.begin(), pending_.begin() + count);
    for (const auto& message : batch) pending_bytes_ -= message.size();
  }
  in_flight_ = true;
  const std::string script = event_delivery_script(batch);
  evaluate_(script, [self = shared_from_this(), batch = std::move(batch)](bool delivered) mutable {
    self->finished(delivered, std::move(batch));
  });
}

void EventPump::finished(bool delivered, std::vector<std::string> batch) {
  in_flight_ = false;
  if (stopped_) return;
  if (!delivered) {
    // Back to the front, in order, ahead of anything that arrived meanwhile.
    std::lock_guard guard(lock_);
    for (const auto& message : batch) pending_bytes_ += message.size();
    pending_.insert(pending_.begin(), std::make_move_iterator(batch.begin()),
                    std::make_move_iterator(batch.end()));
    shed_locked();
  }
  if (delivered) {
    send_next();
  } else {
    retry_later();
  }
}

void EventPump::shed_locked() {
  if (pending_bytes_ <= max_pending_bytes_) return;
  // A repeated status says nothing the page has not been told just before.
  std::vector<std::string> kept;
  kept.reserve(pending_.size());
  for (auto& message : pending_) {
    if (!kept.empty() && is_status(message) && message == kept.back()) {
      pending_bytes_ -= message.size();
    } else {
      kept.push_back(std::move(message));
    }
  }
  // Then the oldest of the rest, never the newest message: a page that has been away needs the
  // latest state more than the history.
  std::vector<bool> drop(kept.size(), false);
  for (std::size_t i = 0; i + 1 < kept.size() && pending_bytes_ > max_pending_bytes_; ++i) {
    if (is_status(kept[i])) continue;
    drop[i] = true;
    pending_bytes_ -= kept[i].size();
  }
  pending_.clear();
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (!drop[i]) pending_.push_back(std::move(kept[i]));
  }
}

void EventPump::retry_later() {
  if (retry_armed_) return;
  retry_armed_ = true;
  auto* keep = new std::shared_ptr<EventPump>(shared_from_this());
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, kRetryMilliseconds,
      [](gpointer data) -> gboolean {
        auto& self = *static_cast<std::shared_ptr<EventPump>*>(data);
        self->retry_armed_ = false;
        guarded("delivering events to the page", [&] { self->send_next(); });
        return G_SOURCE_REMOVE;
      },
      keep, [](gpointer data) { delete static_cast<std::shared_ptr<EventPump>*>(data); });
}

void EventPump::stop() {
  stopped_ = true;
  std::lock_guard guard(lock_);
  pending_.clear();
  pending_bytes_ = 0;
}

}  // namespace brisvane::shell::desktop
