#include "shell/desktop/event_pump.hpp"

#include <glib.h>

#include <algorithm>

#include "shell/desktop/page_scripts.hpp"

namespace brisvane::shell::desktop {

namespace {
// While the page is still loading it has no receiver; look again this often.
constexpr guint kRetryMilliseconds = 20;
}  // namespace

std::shared_ptr<EventPump> EventPump::create(std::shared_ptr<MainThread> main, Evaluate evaluate) {
  return std::shared_ptr<EventPump>(new EventPump(std::move(main), std::move(evaluate)));
}

void EventPump::push(std::string event_message) {
  std::lock_guard guard(lock_);
  pending_.push_back(std::move(event_message));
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
    pending_.insert(pending_.begin(), std::make_move_iterator(batch.begin()),
                    std::make_move_iterator(batch.end()));
  }
  if (delivered) {
    send_next();
  } else {
    retry_later();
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
        self->send_next();
        return G_SOURCE_REMOVE;
      },
      keep, [](gpointer data) { delete static_cast<std::shared_ptr<EventPump>*>(data); });
}

void EventPump::stop() {
  stopped_ = true;
  std::lock_guard guard(lock_);
  pending_.clear();
}

}  // namespace brisvane::shell::desktop
