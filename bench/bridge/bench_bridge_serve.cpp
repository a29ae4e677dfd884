// Serve mode's bridge over loopback: the round trip of a trivial command (app.version) on one
// keep-alive connection, alone and with 200 idle connections and 20 event streams open, and how
// many events per second reach one Server-Sent Events client.

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

#include "shell/bridge/attached_window.hpp"
#include "shell/bridge/dispatcher.hpp"
#include "shell/commands/shell_operations.hpp"
#include "shell/hosts/serve/serve_server.hpp"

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
  options.max_queued_bytes = std::size_t{1} << 30;
  ServeServer server(dispatcher, window_calls, std::move(options));
  const auto port = server.bind(0);
  if (!port) return 1;
  std::thread serving([&] { server.run(); });

  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port.value()));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const auto connect_to_server = [&]() -> int {
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(sock);
      return -1;
    }
    return sock;
  };

  // Round trip, on one kept-alive connection as a browser holds it. Plain sockets: the bench
  // measures the server, not a client library.
  const std::string body = R"({"id":1,"kind":"shell","name":"app.version"})";
  const std::string request =
      "POST /bridge HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port.value()) +
      "\r\nX-Brisvane-Token: " + kToken +
      "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
      "\r\n\r\n" + body;
  constexpr int kCalls = 20'000;
  // The round trips' p50 and p95 in microseconds, or absent when a call failed.
  const auto measure_round_trips = [&]() -> std::optional<std::pair<double, double>> {
    const int sock = connect_to_server();
    if (sock < 0) return std::nullopt;
    const int on = 1;
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const auto round_trip = [&]() -> bool {
      if (send(sock, request.data(), request.size(), 0) != static_cast<ssize_t>(request.size())) {
        return false;
      }
      std::string response;
      char buffer[4096];
      for (;;) {
        const auto header_end = response.find("\r\n\r\n");
        if (header_end != std::string::npos) {
          const auto length_at = response.find("Content-Length: ");
          if (length_at == std::string::npos) return false;
          const auto length = std::stoul(response.substr(length_at + 16));
          if (response.size() >= header_end + 4 + length) return true;
        }
        const auto got = recv(sock, buffer, sizeof buffer, 0);
        if (got <= 0) return false;
        response.append(buffer, static_cast<std::size_t>(got));
      }
    };
    std::vector<double> micros;
    bool ok = true;
    for (int i = 0; i < 500 && ok; ++i) ok = round_trip();
    for (int i = 0; i < kCalls && ok; ++i) {
      const auto start = Clock::now();
      ok = round_trip();
      micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    close(sock);
    if (!ok) return std::nullopt;
    return std::pair{percentile(micros, 0.5), percentile(micros, 0.95)};
  };

  const auto alone = measure_round_trips();
  if (!alone) return 1;
  std::printf("round trip app.version: p50 %.1f us, p95 %.1f us (%d calls, one connection)\n",
              alone->first, alone->second, kCalls);

  // The same with the load any local process can put on the port: connections that send
  // nothing, and event streams (read, so they stay healthy) that hear every event.
  std::vector<int> idle;
  for (int i = 0; i < 200; ++i) {
    const int sock = connect_to_server();
    if (sock < 0) return 1;
    idle.push_back(sock);
  }
  std::atomic<int> streams_open{0};
  std::atomic<bool> streams_stop{false};
  std::vector<std::thread> streams;
  for (int i = 0; i < 20; ++i) {
    streams.emplace_back([&] {
      httplib::Client stream("127.0.0.1", port.value());
      bool counted = false;
      stream.Get(std::string("/bridge/events?token=") + kToken, [&](const char*, size_t) {
        if (!counted) ++streams_open;
        counted = true;
        return !streams_stop.load();
      });
    });
  }
  while (streams_open.load() < 20) std::this_thread::yield();
  const auto loaded = measure_round_trips();
  if (!loaded) return 1;
  std::printf(
      "round trip app.version under load: p50 %.1f us, p95 %.1f us (%d calls, with 200 idle "
      "connections and 20 event streams open)\n",
      loaded->first, loaded->second, kCalls);
  streams_stop = true;
  // Each stream's reader hangs up at its next chunk.
  dispatcher.events().emit("auto-status", {{"running", false}, {"message", "done"}});
  for (auto& stream : streams) stream.join();
  for (const int sock : idle) close(sock);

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
  // Two statuses in turn: identical consecutive ones would be merged and never cross the wire.
  for (long i = 0; i < kEvents; ++i) {
    if (i % 2 == 0) {
      dispatcher.events().emit(
          "auto-status", {{"running", true}, {"message", "Phase → Lobby"}, {"phase", "lobby"}});
    } else {
      dispatcher.events().emit(
          "auto-status",
          {{"running", true}, {"message", "Phase → Matchmaking"}, {"phase", "matchmaking"}});
    }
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
