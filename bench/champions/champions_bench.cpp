// Figures for the champion icon cache and the player profile:
//   1. prepare_champion_art_cache for 173 champions, all cached: answer time p50/p95;
//   2. downloading 173 icons from a loopback Data Dragon that adds 20 ms per answer: total time
//      against 173 x 20 ms, and the connections opened;
//   3. the same 173 icons with Data Dragon unreachable (a refused port): time until the task
//      ends, and the connection attempts it made;
//   4. get_riot_profile against the League client simulator: time p50/p95 and requests per call.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "champions/art_cache.hpp"
#include "champions/connect_counter.hpp"
#include "champions/fake_ddragon.hpp"
#include "champions/recording_sink.hpp"
#include "lcu/lcu_client.hpp"
#include "lcu/player_data.hpp"
#include "support/lcu_sim_process.hpp"

namespace {

namespace fs = std::filesystem;
using namespace brisvane;
using Clock = std::chrono::steady_clock;
using DataDir = util::Result<fs::path, std::string>;

// Sets the list size in the three art measurements and, times 20 ms, the floor in slow_download,
// so a change here moves both.
constexpr int kChampions = 173;

// Takes the samples by value, so sorting leaves the caller's vector alone. The rank is cut down to
// a whole index, without interpolation: for 300 samples and p 0.95, 0.95 * 299 = 284.05 reads
// index 284. There must be at least one sample, since size() - 1 is unsigned.
double percentile(std::vector<double> samples, double p) {
  std::sort(samples.begin(), samples.end());
  return samples[static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1))];
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Keys run from Key0 to Key172 with no duplicates, so the list stands for 173 separate icons.
std::vector<champions::ChampionArt> champion_list() {
  std::vector<champions::ChampionArt> list;
  for (int i = 0; i < kChampions; ++i) {
    list.push_back({"Champion " + std::to_string(i), "Key" + std::to_string(i)});
  }
  return list;
}

// The random suffix keeps a run from finding icons left by an earlier one, which would turn a
// download measurement into a cached one. The caller removes the folder.
fs::path fresh_folder(const char* name) {
  std::random_device random;
  const auto path = fs::temp_directory_path() / (std::string(name) + std::to_string(random()));
  fs::create_directories(path);
  return path;
}

void cached_answer() {
  const fs::path data = fresh_folder("brisvane-bench-cached-");
  const auto list = champion_list();
  const fs::path folder = champions::champion_cache_folder(data, "16.11.1");
  fs::create_directories(folder);
  // Each stream is a temporary that closes at the end of its statement, so the icons are on disk
  // before the first timed call.
  for (const auto& champion : list)
    std::ofstream(champions::icon_file(folder, champion.key)) << "x";

  champions::testing::RecordingSink sink;
  champions::ArtDownloads downloads({"http://127.0.0.1:9"}, sink);
  std::vector<double> samples;
  for (int i = 0; i < 300; ++i) {
    const auto start = Clock::now();
    const auto answer =
        champions::prepare_champion_art_cache("16.11.1", list, DataDir(data), downloads);
    // The sample is taken before the answer is checked, so the check costs nothing in the figures.
    // An answer shorter than the list ends the measurement, as its time would not be that of a
    // full cache.
    samples.push_back(ms_since(start));
    if (!answer.ok() || answer.value().size() != list.size()) {
      std::printf("cached answer incomplete\n");
      return;
    }
  }
  std::printf("art cache, %d cached: p50 %.3f ms, p95 %.3f ms (goal p50 < 5 ms)\n", kChampions,
              percentile(samples, 0.5), percentile(samples, 0.95));
  fs::remove_all(data);
}

void slow_download() {
  const fs::path data = fresh_folder("brisvane-bench-download-");
  // The server and the sink are declared before downloads and so are destroyed after it, which
  // keeps both alive for as long as downloads exists.
  champions::testing::FakeDataDragon ddragon(std::chrono::milliseconds(20));
  champions::testing::RecordingSink sink;
  champions::ArtDownloads downloads({ddragon.base_url()}, sink);
  const auto start = Clock::now();
  const auto answer =
      champions::prepare_champion_art_cache("16.11.1", champion_list(), DataDir(data), downloads);
  // Read before wait(), so this is the time the caller is held up, while total also covers the
  // downloads behind it.
  const double answered = ms_since(start);
  downloads.wait();
  const double total = ms_since(start);
  const auto events = sink.events();
  // The image count comes from the last event alone, read after wait(). With no events it is 0,
  // because back() needs a non-empty vector.
  const std::size_t images = events.empty() ? 0 : events.back().payload.at("images").size();
  // The time the delays alone take when the icons are fetched one after another: 173 * 20 = 3460
  // ms. A total of 3633 ms would print as 5.0% over.
  const double floor = kChampions * 20.0;
  std::printf(
      "download, %d icons at +20 ms: answered in %.2f ms, all done in %.0f ms = %.1f%% over "
      "%.0f ms; %zu images, %zu events, %zu connection(s) (goals: 1 connection, within 10%%)\n",
      kChampions, answered, total, (total / floor - 1) * 100, floor, images, events.size(),
      ddragon.connections());
  if (!answer.ok()) std::printf("answer failed: %s\n", answer.error().c_str());
  fs::remove_all(data);
}

void offline_download() {
  const fs::path data = fresh_folder("brisvane-bench-offline-");
  const int port = brisvane::testing::closed_loopback_port();
  champions::testing::RecordingSink sink;
  champions::ArtDownloads downloads({"http://127.0.0.1:" + std::to_string(port)}, sink);
  // Counting is set up before the call that starts the downloads, and the count is read after
  // wait(), so attempts made early or late in the task are both in the figure.
  champions::testing::count_connects_to(port);
  const auto start = Clock::now();
  const auto answer =
      champions::prepare_champion_art_cache("16.11.1", champion_list(), DataDir(data), downloads);
  downloads.wait();
  std::printf(
      "offline (refused port), %d icons missing: task ended after %.2f ms, %zu connection "
      "attempts, %zu events\n",
      kChampions, ms_since(start), champions::testing::connects_counted(), sink.events().size());
  if (!answer.ok()) std::printf("answer failed: %s\n", answer.error().c_str());
  fs::remove_all(data);
}

void profile() {
  using util::Json;
  testsupport::LcuSimProcess sim;
  // The same id appears in the summoner answer, the match history path and each game's player
  // entry, so the three must change together.
  const std::string puuid = "5c3f2a9e-8d41-5b7c-a0f2-3e9d1c4b7a60";
  sim.put_override("GET", lcu::paths::kCurrentSummoner, 200,
                   Json{{"gameName", "Vanelle"},
                        {"tagLine", "EUW"},
                        {"displayName", ""},
                        {"puuid", puuid},
                        {"summonerLevel", 287},
                        {"profileIconId", 4568},
                        {"summonerId", 9007199254740993}});
  // One queue with a full rank and one with an empty tier and no points, wins or losses, so both
  // shapes are read in each call.
  sim.put_override("GET", lcu::paths::kRankedStats, 200,
                   Json{{"queues",
                         {{{"queueType", "RANKED_SOLO_5x5"},
                           {"tier", "PLATINUM"},
                           {"division", "III"},
                           {"leaguePoints", 57},
                           {"wins", 61},
                           {"losses", 54}},
                          {{"queueType", "RANKED_FLEX_SR"}, {"tier", ""}, {"division", "NA"}}}}});
  sim.put_override("GET", lcu::paths::kRegionLocale, 200,
                   Json{{"locale", "en_GB"}, {"region", "EUW"}, {"webRegion", "euw"}});
  // A full page of 20 games, as the client answers it.
  Json games = Json::array();
  const std::int64_t champions[] = {103, 17, 222, 238, 1};
  // Each game is dated one hour (3600000 ms) before the previous one, so the list runs newest
  // first. The five champions come up four times each, and every third game from the first is a
  // loss: 7 losses and 13 wins.
  for (int i = 0; i < 20; ++i) {
    games.push_back(
        {{"gameId", 7012345678 - i},
         {"gameCreation", 1718043200000 - i * 3600000},
         {"queueId", 420},
         {"gameMode", "CLASSIC"},
         {"participantIdentities",
          {{{"participantId", 0}, {"player", {{"puuid", puuid}, {"gameName", "Vanelle"}}}}}},
         {"participants",
          {{{"participantId", 0},
            {"championId", champions[i % 5]},
            {"stats", {{"win", i % 3 != 0}, {"kills", 5}, {"deaths", 4}, {"assists", 11}}}}}}});
  }
  sim.put_override("GET", lcu::paths::match_history(puuid), 200,
                   Json{{"games", {{"gameCount", 20}, {"games", games}}}});

  const lcu::LcuConnector connector(sim.command_line_source(), sim.ca_pem());
  constexpr int kCalls = 100;
  // Drops what was recorded during the setup above, so the count below starts with the first timed
  // call.
  sim.clear_requests();
  std::vector<double> samples;
  for (int i = 0; i < kCalls; ++i) {
    const auto start = Clock::now();
    const auto answer = lcu::get_riot_profile(connector);
    samples.push_back(ms_since(start));
    if (!answer.ok()) {
      std::printf("profile failed: %s\n", answer.error().c_str());
      return;
    }
  }
  std::size_t client_requests = 0;
  for (const Json& request : sim.requests()) {
    // rfind with position 0 matches only at the start of the path: a result of 0 means the path
    // begins with /sim/, and the request is left out as the simulator's own. Anything else counts,
    // and 400 such requests over 100 calls would print as 4.0.
    if (request.at("path").get<std::string>().rfind("/sim/", 0) != 0) ++client_requests;
  }
  std::printf("get_riot_profile: p50 %.2f ms, p95 %.2f ms, %.1f client requests per call\n",
              percentile(samples, 0.5), percentile(samples, 0.95),
              static_cast<double>(client_requests) / kCalls);
}

}  // namespace

// The parts run one after another, so none is timed while another is using the machine.
int main() {
  cached_answer();
  slow_download();
  offline_download();
  profile();
}
