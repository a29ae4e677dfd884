#include "engine/run_automation.hpp"

#include <chrono>
#include <optional>
#include <string>

#include "engine/champ_select.hpp"
#include "engine/champ_select_client.hpp"
#include "engine/champion_resolution.hpp"
#include "engine/quiet_phases.hpp"
#include "engine/status_reporter.hpp"
#include "engine/wakeup.hpp"
#include "lcu/lcu_client.hpp"
#include "util/text.hpp"

namespace brisvane::engine {

namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

constexpr milliseconds kClientRetry = 3s;
constexpr milliseconds kChampSelectSettle = 1'500ms;  // paced mode, on entering champion select
constexpr milliseconds kAfterQueueChange = 800ms;
constexpr milliseconds kCyclePaced = 500ms;
constexpr milliseconds kCycleInstant = 50ms;
constexpr milliseconds kChampSelectCyclePaced = 200ms;
constexpr milliseconds kChampSelectCycleInstant = 16ms;
constexpr milliseconds kSessionRetry = 200ms;
constexpr milliseconds kSlowAccept = 9s;
constexpr milliseconds kBeforePlayAgain = 3s;
constexpr milliseconds kAfterPlayAgain = 500ms;

// A client that was closed or restarted refuses every phase read; after this many transport
// failures in a row the run looks for the client again.
constexpr int kTransportFailuresBeforeRediscovery = 3;

std::string choices_text(const ResolvedChoices& resolved) {
  return "pick=" + format_resolved(resolved.pick) +
         " backup=" + format_resolved(resolved.pick_backup) +
         " ban=" + format_resolved(resolved.ban) +
         " ban_backup=" + format_resolved(resolved.ban_backup);
}

class Run {
 public:
  Run(const lcu::LcuConnector& connector, util::EventSink& events, AutomationConfig config,
      std::shared_ptr<RunFlag> running, std::shared_ptr<const SharedChoices> shared_choices)
      : connector_(connector),
        status_(events),
        config_(std::move(config)),
        running_(std::move(running)),
        shared_choices_(std::move(shared_choices)) {}

  void run() {
    // The wake-up outlives whoever may still announce: the stream's thread and a stop's caller.
    stop_watch_ = running_->watch([wakeup = wakeup_] { wakeup->announce(); });
    choices_watch_ = shared_choices_->watch([wakeup = wakeup_] { wakeup->announce(); });
    events_ = connector_.open_events([wakeup = wakeup_](lcu::Watched) { wakeup->announce(); });
    status_.emit("Connecting to League client...", "connecting");
    if (!wait_for_client()) {
      finish();
      status_.stopped();
      return;
    }
    start();
    // A cycle answers the wait before the next one, or nothing when it saw a stop. The wait ends
    // early when the client announces a change; the next cycle then runs as any other.
    for (;;) {
      if (!running_->is_set()) break;
      const std::optional<milliseconds> pause = cycle();
      if (!pause) break;
      wakeup_->wait(*pause, [this] { return !running_->is_set(); });
      if (!running_->is_set()) break;
    }
    client_->cancel_search();
    finish();
    status_.stopped();
  }

 private:
  bool wait_for_client() {
    for (;;) {
      if (!running_->is_set()) return false;
      if (auto client = connect()) {
        client_ = std::move(client);
        return true;
      }
      status_.emit("Waiting for League client...", "waiting");
      if (!running_->sleep_while_set(kClientRetry)) return false;
    }
  }

  // Discovery and a new connection; absent when the client is not found. The event stream
  // follows whatever client was found.
  std::optional<lcu::LcuClient> connect() const {
    const auto credentials = connector_.discover();
    if (!credentials) return std::nullopt;
    if (events_) events_->follow(*credentials);
    return connector_.connect(*credentials);
  }

  void finish() {
    events_.reset();
    choices_watch_.reset();
    stop_watch_.reset();
  }

  void start() {
    status_.emit("Connected! Resolving champions...", "connected");
    resolve();
    status_.emit("IDs — " + choices_text(resolved_), "connected");
    if (!resolved_.ban && !config_.choices.ban.empty()) {
      status_.emit(
          "WARNING: could not resolve ban champ '" + config_.choices.ban + "' — check spelling",
          "error");
    }
    progress_.reset();
    last_phase_.clear();
  }

  void resolve() {
    LcuChampSelectClient client(*client_, &summary_);
    resolved_ = resolve_choices(client, config_.choices);
  }

  milliseconds cycle_pause() const { return config_.paced() ? kCyclePaced : kCycleInstant; }

  // In a phase where only the client moves next, a live stream says when it does; the run then
  // waits for that (or a stop, or a new plan) and reads the client only as a safety net. Without
  // the stream, or with it down, the usual cadence. A stream that goes down meanwhile ends the
  // wait at once (its listener is told), so the cadence takes over without delay.
  milliseconds pause_after(const std::string& phase) const {
    const bool quiet = is_quiet_phase(phase) && !(phase == "EndOfGame" && config_.play_again);
    return quiet && events_ && events_->live() ? kSafetyRead : cycle_pause();
  }

  std::optional<milliseconds> cycle() {
    const std::string phase = read_phase();
    pick_up_live_choices();
    if (phase != last_phase_) {
      status_.emit("Phase → " + phase, util::to_lower(phase));
      last_phase_ = phase;
      if (phase == "ChampSelect" && !enter_champ_select()) return std::nullopt;
    }
    return act(phase);
  }

  std::string read_phase() {
    auto outcome = client_->fetch_json(lcu::paths::kGameflowPhase);
    if (!outcome.ok()) {
      after_transport_failure();
      return "None";
    }
    transport_failures_ = 0;
    const std::optional<util::Json>& phase = outcome.value();
    return phase && phase->is_string() ? phase->get<std::string>() : "None";
  }

  void after_transport_failure() {
    if (++transport_failures_ < kTransportFailuresBeforeRediscovery) return;
    transport_failures_ = 0;
    if (auto client = connect()) client_ = std::move(client);
  }

  void pick_up_live_choices() {
    ChampionChoices latest = shared_choices_->read();
    if (latest == config_.choices) return;
    config_.choices = std::move(latest);
    resolve();
    progress_.hovered_pick_action = -1;
    progress_.hovered_ban_action = -1;
    status_.emit("Live choices updated - " + choices_text(resolved_), "connected");
  }

  // False when a stop came during the settling pause.
  bool enter_champ_select() {
    progress_.reset();
    summary_.reset();  // read again once per champion select
    if (auto client = connect()) {
      client_ = std::move(client);
      transport_failures_ = 0;
      status_.emit("LCU client refreshed for champ select", kChampSelectTag);
    }
    // Read now, while nothing is due, rather than in the cycle that locks the pick: it is the
    // largest answer the run reads. The lists of what the player may pick and ban are read here
    // once for the same reason.
    if (resolved_ != ResolvedChoices{}) {
      LcuChampSelectClient client(*client_, &summary_);
      client.champion_summary();
      read_champion_lists(client, progress_);
    }
    return !config_.paced() || running_->sleep_while_set(kChampSelectSettle);
  }

  std::optional<milliseconds> act(const std::string& phase) {
    if (phase == "None" || phase == "PreEndOfGame" || phase == "WaitingForStats" ||
        phase == "TerminatedInError") {
      status_.emit("Waiting...", "idle");
    } else if (phase == "Lobby") {
      if (!start_queue()) return std::nullopt;
    } else if (phase == "Matchmaking") {
      status_.emit("Searching for match...", "queue");
    } else if (phase == "ReadyCheck") {
      if (!ready_check()) return std::nullopt;
    } else if (phase == "ChampSelect") {
      return champ_select();
    } else if (phase == "GameStart" || phase == "InProgress") {
      status_.emit("Game in progress — gl hf!", "ingame");
      progress_.reset();
    } else if (phase == "EndOfGame") {
      if (!end_of_game()) return std::nullopt;
    } else {
      status_.emit("Phase: " + phase, "idle");
    }
    return pause_after(phase);
  }

  // Each of these answers false when it saw a stop; nothing is sent after that.
  bool start_queue() {
    status_.emit("In lobby — starting queue...", "lobby");
    const auto lobby = client_->get_lobby();
    const std::int64_t queue =
        lobby
            ? util::read_int(util::field(util::field(*lobby, "gameConfig"), "queueId")).value_or(-1)
            : -1;
    if (queue != config_.queue_id) {
      if (!running_->is_set()) return false;
      client_->create_lobby(config_.queue_id);
      if (!running_->sleep_while_set(kAfterQueueChange)) return false;
    }
    if (!running_->is_set()) return false;
    client_->start_search();
    progress_.reset();
    return true;
  }

  bool ready_check() {
    if (!config_.auto_accept) {
      status_.emit("Match found — waiting for you to accept...", "readycheck");
      return true;
    }
    if (config_.accept_mode == "slow") {
      status_.emit("Match found! Accepting in 9 seconds...", "readycheck");
      if (!running_->sleep_while_set(kSlowAccept)) return false;
      // The player may have declined meanwhile; this read leaves last_phase alone.
      const auto again = client_->get_gameflow_phase();
      if (!again || !again->is_string() || again->get<std::string>() != "ReadyCheck") return true;
      if (!running_->is_set()) return false;
      status_.emit("Accepting match...", "readycheck");
    } else {
      status_.emit("Match found! Accepting...", "readycheck");
      if (!running_->is_set()) return false;
    }
    client_->accept_ready_check();
    return true;
  }

  std::optional<milliseconds> champ_select() {
    const auto session = client_->get_champ_select_session();
    if (!session) {
      status_.emit("Waiting for session...", kChampSelectTag);
      return kSessionRetry;
    }
    LcuChampSelectClient client(*client_, &summary_);
    champ_select_step(client, config_, resolved_, progress_, *session, status_, *running_);
    return config_.paced() ? kChampSelectCyclePaced : kChampSelectCycleInstant;
  }

  bool end_of_game() {
    if (!config_.play_again) {
      status_.emit("Game over.", "endofgame");
      return true;
    }
    status_.emit("Game over — queuing again...", "endofgame");
    if (!running_->sleep_while_set(kBeforePlayAgain)) return false;
    client_->play_again();
    if (!running_->sleep_while_set(kAfterPlayAgain)) return false;
    client_->start_search();
    progress_.reset();
    return true;
  }

  const lcu::LcuConnector& connector_;
  StatusReporter status_;
  AutomationConfig config_;  // its choices are the run's current choices
  std::shared_ptr<RunFlag> running_;
  std::shared_ptr<const SharedChoices> shared_choices_;

  std::optional<lcu::LcuClient> client_;
  ResolvedChoices resolved_;
  ChampSelectProgress progress_;
  std::string last_phase_;
  int transport_failures_ = 0;
  // The champion summary as last read: kept for a champion select, read again at the next.
  std::optional<std::vector<util::Json>> summary_;

  std::shared_ptr<Wakeup> wakeup_ = std::make_shared<Wakeup>();
  Watchers::Handle stop_watch_;
  Watchers::Handle choices_watch_;
  std::unique_ptr<lcu::EventSource> events_;
};

}  // namespace

void run_automation(const lcu::LcuConnector& connector, util::EventSink& events,
                    AutomationConfig config, std::shared_ptr<RunFlag> running,
                    std::shared_ptr<const SharedChoices> choices) {
  Run(connector, events, std::move(config), std::move(running), std::move(choices)).run();
}

}  // namespace brisvane::engine
