// Detaching the window while another thread is calling it.

#include "shell/bridge/attached_window.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <thread>

namespace brisvane::shell {
namespace {

// A window whose minimize() holds until the test lets it go; every other call does nothing.
class HeldWindow final : public WindowControl {
 public:
  std::latch entered{1};
  std::latch release{1};
  int calls = 0;

  void minimize() override {
    entered.count_down();
    release.wait();
    ++calls;  // touches the object after the hold: a use after free if it was destroyed
  }
  void maximize() override {}
  void unmaximize() override {}
  void toggle_maximize() override {}
  bool is_maximized() override { return false; }
  void close() override {}
  void start_dragging() override {}
  WindowResult hide() override { return Done{}; }
  void show() override {}
  void exit_process(int) override {}
  void restart_process() override {}
};

TEST(AttachedWindow, DetachingWaitsForTheCallInFlightAndLaterCallsFindNoWindow) {
  AttachedWindow attached;
  auto window = std::make_unique<HeldWindow>();
  HeldWindow* held = window.get();
  attached.attach(held);

  std::atomic<bool> detach_returned{false};
  bool returned_during_call = true;
  std::thread caller([&] {
    attached.with_window(
        [&](WindowControl& w) {
          w.minimize();
          returned_during_call = detach_returned.load();
          return true;
        },
        false);
  });
  held->entered.wait();

  std::latch detaching{1};
  std::thread owner([&] {
    detaching.count_down();
    attached.attach(nullptr);
    detach_returned = true;
    // The owner destroys its window as soon as it is detached.
    window.reset();
  });
  detaching.wait();
  held->release.count_down();
  caller.join();
  owner.join();

  EXPECT_FALSE(returned_during_call);
  EXPECT_FALSE(attached.with_window([](WindowControl&) { return true; }, false));
}

TEST(AttachedWindow, CallsOverlapEachOther) {
  AttachedWindow attached;
  HeldWindow window;
  attached.attach(&window);
  std::thread first([&] {
    attached.with_window(
        [](WindowControl& w) {
          w.minimize();
          return 0;
        },
        0);
  });
  window.entered.wait();
  // A second call gets through while the first still holds the window.
  EXPECT_TRUE(attached.with_window([](WindowControl& w) { return !w.is_maximized(); }, false));
  window.release.count_down();
  first.join();
  EXPECT_EQ(window.calls, 1);
  attached.attach(nullptr);
}

}  // namespace
}  // namespace brisvane::shell
