// lcu-sim: a stand-in for the League client's local HTTPS interface, for tests and demos.

#include <openssl/rand.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <sstream>
#include <thread>

#include "decoy.hpp"
#include "event_stream.hpp"
#include "flow.hpp"
#include "https_server.hpp"
#include "options.hpp"
#include "player.hpp"
#include "router.hpp"
#include "testcert/test_cert.hpp"

namespace fs = std::filesystem;
using namespace brisvane::lcusim;

namespace {

// Gives nullopt only when the file can't be opened; an empty file comes back as an empty string.
std::optional<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Written to a temporary name and renamed, so a reader never sees half a file.
bool write_atomically(const fs::path& path, const std::string& text, fs::perms perms) {
  // The temporary file sits beside its target, so the rename stays within one filesystem and
  // replaces the old file in one step.
  const fs::path tmp = path.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    // Flushing here brings out a late write error, such as a full disk, while the old file is
    // still untouched.
    if (!out.flush()) return false;
  }
  std::error_code ec;
  fs::permissions(tmp, perms, ec);
  fs::rename(tmp, path, ec);
  return !ec;
}

// The CA is kept in the state folder and reused, so anyone who pinned ca.pem keeps trusting the
// simulator across restarts; the leaf is minted fresh at every start.
std::optional<brisvane::testcert::CertBundle> load_or_create_certs(const fs::path& dir) {
  const auto cert = read_file(dir / "ca.pem");
  const auto key = read_file(dir / "ca-key.pem");
  // Both halves are needed to sign a leaf, so one missing file leads to a new CA just as an
  // unusable pair does.
  if (cert && key) {
    if (auto bundle = brisvane::testcert::mint_leaf_for(*cert, *key)) return bundle;
    std::cerr << "lcu-sim: the CA in " << dir << " is unusable, minting a new one\n";
  }
  auto bundle = brisvane::testcert::mint_loopback_certs();
  // The key is readable by its owner alone, while ca.pem is open to all so that clients can pin
  // it. If either write fails the result is nullopt and main exits with 1.
  if (!write_atomically(dir / "ca-key.pem", bundle.ca_key_pem,
                        fs::perms::owner_read | fs::perms::owner_write) ||
      !write_atomically(dir / "ca.pem", bundle.ca_cert_pem,
                        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_read)) {
    return std::nullopt;
  }
  return bundle;
}

// Draws 22 characters of 6 bits each, 132 bits in all. The alphabet has 64 characters and 256 is a
// multiple of 64, so the remainder favours none of them: byte 200 gives index 8, an I.
std::string random_token() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  unsigned char bytes[22];
  RAND_bytes(bytes, sizeof bytes);
  std::string token;
  for (unsigned char b : bytes) token.push_back(kAlphabet[b % 64]);
  return token;
}

// Work the handler threads hand to the main thread, which owns the listeners and the decoy.
struct MainQueue {
  // Guards both jobs and stopping; cv is signalled when either changes.
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<std::function<void()>> jobs;
  bool stopping = false;

  void post(std::function<void()> job) {
    {
      std::lock_guard lock(mutex);
      jobs.push_back(std::move(job));
    }
    cv.notify_all();
  }
};

}  // namespace

int main(int argc, char** argv) {
  auto parsed = parse_options(argc, argv);
  if (!parsed) {
    std::cerr << "lcu-sim: " << parsed.error() << "\n" << kUsage;
    return 2;
  }
  const Options options = std::move(parsed).value();
  if (options.decoy) run_decoy();

  // Signals are taken by one thread with sigwait; every other thread inherits the mask.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  // A stop signal that arrives during setup stays pending until signal_thread calls sigwait, so it
  // still leads to the ordinary shutdown.
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  // By default, writing to a connection the peer has closed would kill the process; ignored, it is
  // just a failed write.
  signal(SIGPIPE, SIG_IGN);
  if (options.exit_with_parent) {
    // Read before prctl so the check below can notice a parent that died in between. Parent 1
    // means init had already adopted this process, and no death signal would come.
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent may have died before the request was made.
    if (getppid() != parent || parent == 1) return 0;
  }

  const fs::path dir = options.state_dir;
  std::error_code ec;
  fs::create_directories(dir, ec);
  const auto certs = load_or_create_certs(dir);
  if (!certs) {
    std::cerr << "lcu-sim: cannot write the CA to " << dir << "\n";
    return 1;
  }

  Sim sim;
  EventHub events;
  events.set_withheld(options.withhold_events);
  events.set_epoch(sim.epoch);
  sim.events = &events;
  reset_player_data(sim.state);
  sim.state.token = options.token.empty() ? random_token() : options.token;
  if (options.scenario_file) {
    const auto text = read_file(*options.scenario_file);
    if (!text) {
      std::cerr << "lcu-sim: cannot read " << *options.scenario_file << "\n";
      return 2;
    }
    // With exceptions off, malformed JSON becomes a discarded value that goes to parse_scenario
    // instead of ending main with an uncaught exception.
    auto scenario = parse_scenario(Json::parse(*text, nullptr, false));
    if (!scenario) {
      std::cerr << "lcu-sim: " << *options.scenario_file << ": " << scenario.error() << "\n";
      return 2;
    }
    std::string name = scenario.value().name;
    if (name.empty()) name = fs::path(*options.scenario_file).stem().string();
    // No lock is needed yet, because no listener or driver thread exists to share the state.
    start_scenario(sim.state, std::move(scenario).value(), std::move(name), Clock::now());
  }

  const Router router = make_router();
  MainQueue queue;
  Decoy decoy;
  // Handlers keep references to sim and router, so the server is declared after them and destroyed
  // before them on an early return.
  std::unique_ptr<HttpsServer> server = std::make_unique<HttpsServer>(sim, router, *certs);
  const int port = server->start(options.port);
  if (port <= 0) {
    std::cerr << "lcu-sim: cannot listen on 127.0.0.1:" << options.port << "\n";
    return 1;
  }
  {
    std::lock_guard lock(sim.mutex);
    sim.state.port = port;
  }
  if (options.as_client && !decoy.start(port, sim.state.token)) {
    std::cerr << "lcu-sim: cannot start the client look-alike\n";
    return 1;
  }
  // Written only once the listener is bound, so whoever waits for this file can connect to the
  // port it holds.
  if (!write_atomically(dir / "ready", std::to_string(port),
                        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_read)) {
    std::cerr << "lcu-sim: cannot write " << (dir / "ready") << "\n";
    return 1;
  }
  std::cout << "lcu-sim listening on https://127.0.0.1:" << port << " (token " << sim.state.token
            << ")" << std::endl;

  std::vector<std::unique_ptr<HttpsServer>> retiring;
  // A restart runs here, not on the handler's thread: the decoy must be forked by a thread that
  // lives as long as the simulator, and the old listener is stopped only after its last answer.
  sim.restart = [&]() -> std::optional<Restarted> {
    // Shared with the job, because the handler may give up after ten seconds while the job still
    // has to set the value.
    auto done = std::make_shared<std::promise<std::optional<Restarted>>>();
    auto result = done->get_future();
    queue.post([&, done] {
      // The new listener is bound while the old one still serves, so a failed start leaves the old
      // port and token in force.
      auto next = std::make_unique<HttpsServer>(sim, router, *certs);
      const int new_port = next->start(0);
      if (new_port <= 0) {
        done->set_value(std::nullopt);
        return;
      }
      const std::string token = random_token();
      {
        // Port and token change under one lock, so no request sees the new port with the old
        // token.
        std::lock_guard lock(sim.mutex);
        sim.state.port = new_port;
        sim.state.token = token;
      }
      if (options.as_client) decoy.start(new_port, token);
      write_atomically(dir / "ready", std::to_string(new_port),
                       fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                           fs::perms::others_read);
      std::cout << "lcu-sim restarted on https://127.0.0.1:" << new_port << std::endl;
      retiring.push_back(std::move(server));
      HttpsServer* old = retiring.back().get();
      server = std::move(next);
      // Erasing runs the destructor, which joins the listener's thread. That is queued for the
      // main thread, since a handler of the old listener doing it would wait for itself. The
      // pointer is only compared, so a second call finds nothing to erase.
      auto retire = [&queue, &retiring, old] {
        queue.post([&retiring, old] {
          std::erase_if(retiring, [old](const auto& s) { return s.get() == old; });
        });
      };
      done->set_value(Restarted{Json{{"port", new_port}, {"token", token}}, retire});
    });
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return std::nullopt;
    return result.get();
  };

  std::thread signal_thread([&] {
    int sig = 0;
    sigwait(&stop_signals, &sig);
    // Setting the flag under the queue's mutex keeps the wake-up from falling between the main
    // loop's check and its wait.
    std::lock_guard lock(queue.mutex);
    queue.stopping = true;
    queue.cv.notify_all();
  });

  std::atomic<bool> driving{true};
  std::thread driver([&] {
    while (driving) {
      {
        // One lock covers both calls, so the hub sees the state right after the step that advance
        // made.
        std::lock_guard lock(sim.mutex);
        const auto now = Clock::now();
        advance(sim.state, now);
        events.tick(sim.state, now);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });

  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(queue.mutex);
      queue.cv.wait(lock, [&] { return queue.stopping || !queue.jobs.empty(); });
      // Stopping wins over waiting jobs, which are then dropped.
      if (queue.stopping) break;
      job = std::move(queue.jobs.front());
      queue.jobs.pop_front();
    }
    // Runs with the queue unlocked, so handlers can post during a slow restart.
    job();
  }

  driving = false;
  driver.join();
  // A restart handler may still wait for the main thread; it gives up on its own time limit.
  events.stop_all();
  // Event subscribers each hold a worker of the listener, so their streams are ended before the
  // listener is joined.
  server->stop();
  retiring.clear();
  decoy.stop();
  signal_thread.join();
  // Only the ready file goes; the CA files stay for the next start.
  fs::remove(dir / "ready", ec);
  return 0;
}
