// get_ban_suggestions over 50 ranked games against the Riot stand-in answering each request
// after 30 ms: the total time of one invocation and the connections it opens. The key document
// comes from a one-route loopback stand-in for the document store, so no emulator is needed.
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "riot/ban_suggestions.hpp"
#include "riot_sim.hpp"

namespace {

using Json = nlohmann::json;
using namespace brisvane;

Json participant(const std::string& puuid, const std::string& champion, int team,
                 const std::string& position, bool win) {
  return {{"puuid", puuid},
          {"championName", champion},
          {"teamId", team},
          {"teamPosition", position},
          {"win", win}};
}

// Builds 80 matches, more than the 50 that the benchmark expects to be analysed. The match ids run
// from NA1_5000 to NA1_5079 and are also listed under the player.
Json sim_data() {
  static const char* kOpponents[] = {"Zed", "Yasuo", "Syndra", "Akali", "Fizz", "Orianna"};
  // The valid key has to equal the one the document store's reply carries in main().
  Json data = {{"keys", {{"valid", {"K"}}}},
               {"players",
                {{{"puuid", "me"},
                  {"gameName", "Zephyrix"},
                  {"tagLine", "NA1"},
                  {"platform", "na1"},
                  {"leagues", Json::array()}}}},
               {"matches", Json::object()}};
  Json ids = Json::array();
  for (int i = 0; i < 80; ++i) {
    const std::string id = "NA1_" + std::to_string(5000 + i);
    // Wins fall on every third match and opponents repeat every six, so the two are tied: the
    // player always beats Zed (i % 6 is 0) and Akali (3), and always loses to the other four.
    const bool won = i % 3 == 0;
    Json parts = Json::array();
    for (const char* position : {"TOP", "JUNGLE", "MIDDLE", "BOTTOM", "UTILITY"}) {
      const bool mid = std::string(position) == "MIDDLE";
      parts.push_back(participant(mid ? "me" : "ally-" + std::string(position),
                                  mid ? "Ahri" : "Garen", 100, position, won));
      parts.push_back(participant("enemy-" + std::string(position),
                                  mid ? kOpponents[i % 6] : "Darius", 200, position, !won));
    }
    data["matches"][id] = {{"metadata", {{"matchId", id}}},
                           {"info", {{"queueId", 420}, {"participants", parts}}}};
    ids.push_back(id);
  }
  data["players"][0]["matchIds"] = ids;
  return data;
}

}  // namespace

int main() {
  constexpr int kTrials = 5;
  httplib::Server docstore;
  docstore.Get(".*", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"fields": {"key": {"stringValue": "K"}}})", "application/json");
  });
  // Binding comes before the thread starts, so the port is known when the configuration is built.
  // Listening blocks, hence the separate thread.
  const int docstore_port = docstore.bind_to_any_port("127.0.0.1");
  std::thread docstore_thread([&] { docstore.listen_after_bind(); });

  const Json data = sim_data();
  std::vector<double> seconds;
  std::vector<std::size_t> connections;
  for (int trial = 0; trial < kTrials; ++trial) {
    // A new simulator for each trial starts its request and connection counts afresh, and no
    // connection can carry over from the trial before.
    riotsim::RiotSim sim(data, {false, std::chrono::milliseconds(30), 0});
    sim.start();
    riot::RiotConfig config;
    config.url_template = sim.url_template();
    config.docstore = {"http://127.0.0.1:" + std::to_string(docstore_port), "bench", "k"};
    // The clock starts after the simulator and configuration are ready, so only the call itself is
    // timed.
    const auto start = std::chrono::steady_clock::now();
    auto result =
        riot::get_ban_suggestions(config, {"Zephyrix", "NA1", "na1", "Ahri", "", "token"});
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    connections.push_back(sim.connections_seen());
    if (result["games_analyzed"] != 50) {
      std::fprintf(stderr, "unexpected result: %s\n", result.dump().c_str());
      return 1;
    }
    std::printf("trial %d: %.3f s, %zu requests, %zu connections\n", trial + 1, seconds.back(),
                sim.requests().size(), connections.back());
  }
  // The two lists are sorted separately, so the medians may come from different trials. With five
  // trials, index 2 is the middle one.
  std::sort(seconds.begin(), seconds.end());
  std::sort(connections.begin(), connections.end());
  // The floor is 1.560 s plus 3.000 s. It is fixed text, so a change to the delay or the number of
  // matches has to be made here too.
  std::printf(
      "get_ban_suggestions, 50 matches, 30 ms per answer: median %.3f s "
      "(floor 52 x 30 ms + 50 x 60 ms = 4.560 s), median connections to Riot %zu\n",
      seconds[kTrials / 2], connections[kTrials / 2]);
  // Stopping the server makes the listening call return. Joining first would wait forever, and a
  // thread destroyed without a join would end the program.
  docstore.stop();
  docstore_thread.join();
  return 0;
}
