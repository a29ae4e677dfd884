// Serve mode's bridge over loopback: the round trip of a trivial command (app.version) on one
// keep-alive connection, and how many events per second reach one Server-Sent Events client.

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "shell/attached_window.hpp"
#include "shell/dispatcher.hpp"
#include "shell/serve/serve_server.hpp"
#include "shell/shell_operations.hpp"

namespace {

using namespace brisvane::shell;
using Clock = std::chrono::steady_clock;

constexpr const char* kToken = "0123456789abcdef0123456789abcdef";
constexpr long kEvents = 200'000;

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

}  // namespace

int main() {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  EventHub hub;
  AttachedWindow window;
  Dispatcher dispatcher(CommandTable{}, shell_operations(window), hub);
  ServeWindowControl window_calls;
  ServeOptions options;
  options.token = kToken;
  // Room for the whole burst, so the figure is delivery speed rather than the overflow rule.
  options.max_queued_events = 1'000'000;
  ServeServer server(dispatcher, window_calls, std::move(options));
  const auto port = server.bind(0);
  if (!port) return 1;
  std::thread serving([&] { server.run(); });

  // Round trip.
  httplib::Client client("127.0.0.1", port.value());
  client.set_keep_alive(true);
  const httplib::Headers headers = {{"X-Brisvane-Token", kToken}};
  const std::string message = R"({"id":1,"kind":"shell","name":"app.version"})";
  for (int i = 0; i < 200; ++i) client.Post("/bridge", headers, message, "application/json");
  std::vector<double> micros;
  constexpr int kCalls = 5000;
  for (int i = 0; i < kCalls; ++i) {
    const auto start = Clock::now();
    const auto answer = client.Post("/bridge", headers, message, "application/json");
    const auto took = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    if (!answer || answer->status != 200) return 1;
    micros.push_back(took);
  }
  std::printf("round trip app.version: p50 %.1f us, p95 %.1f us (%d calls)\n",
              percentile(micros, 0.5), percentile(micros, 0.95), kCalls);

  // Event throughput.
  std::atomic<long> received{0};
  std::atomic<bool> connected{false};
  Clock::time_point last_received;
  std::thread reader([&] {
    httplib::Client stream("127.0.0.1", port.value());
    std::string pending;
    stream.Get(std::string("/bridge/events?token=") + kToken, [&](const char* data, size_t len) {
      pending.append(data, len);
      connected = true;
      std::size_t at = 0;
      long count = 0;
      while ((at = pending.find("\n\n")) != std::string::npos) {
        if (pending.starts_with("data: ")) ++count;
        pending.erase(0, at + 2);
      }
      received += count;
      if (received.load() >= kEvents) {
        last_received = Clock::now();
        return false;
      }
      return true;
    });
  });
  while (!connected.load()) std::this_thread::yield();
  const auto start = Clock::now();
  for (long i = 0; i < kEvents; ++i) {
    dispatcher.events().emit("auto-status",
                             {{"running", true}, {"message", "Phase → Lobby"}, {"phase", "lobby"}});
  }
  const auto emitted = Clock::now();
  reader.join();
  const double seconds = std::chrono::duration<double>(last_received - start).count();
  const double emit_seconds = std::chrono::duration<double>(emitted - start).count();
  std::printf(
      "events: %ld delivered in %.3f s = %.0f events/s (emitter busy %.3f s, %.2f us/emit)\n",
      received.load(), seconds, static_cast<double>(received.load()) / seconds, emit_seconds,
      emit_seconds * 1e6 / kEvents);

  server.stop();
  serving.join();
  return 0;
}
