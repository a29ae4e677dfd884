#pragma once

// Routing of client and control requests to handlers, and the common front of every request:
// the request log, Basic auth, injected faults and canned answers.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "state.hpp"

namespace brisvane::lcusim {

struct Call {
  std::string method;  // upper case
  std::string path;    // without the query string
  std::string target;  // with it, as received
  std::map<std::string, std::string> params;
  std::optional<std::string> authorization;
  std::string body;
  Json json;                          // the parsed body, or null (empty or not JSON)
  bool body_is_json = false;          // false for an empty body too
  std::vector<std::string> captures;  // the {} segments of the matched route
};

struct Reply {
  int status = 200;
  std::optional<Json> body;  // absent: no body
  // Run once the answer has been written (or failed to be); used to retire a listener.
  std::function<void()> after_sent;
};

Reply json_reply(int status, Json body);
Reply no_content();
// The client's error object: {"errorCode", "httpStatus", "implementationDetails", "message"}.
Reply error_reply(int status, const std::string& message, const std::string& code = "RPC_ERROR");

using Handler = std::function<Reply(Sim&, const Call&)>;

class Router {
 public:
  // `pattern` is a path whose segments written {} match any one segment.
  void add(const std::string& method, const std::string& pattern, Handler handler);
  // Absent when no route matches; fills the call's captures.
  std::optional<Reply> route(Sim& sim, Call& call) const;

 private:
  struct Route {
    std::string method;
    std::vector<std::string> segments;
    Handler handler;
  };
  std::vector<Route> routes_;
};

// What the server does with a request after the common front and the route.
struct Answer {
  Reply reply;
  Ms delay{0};
  bool drop = false;
};

Answer handle_request(Sim& sim, const Router& router, Call& call);

// Each area of the client registers its own routes.
void add_gameflow_routes(Router& router);
void add_lobby_routes(Router& router);
void add_champ_select_routes(Router& router);
void add_game_data_routes(Router& router);
void add_summoner_routes(Router& router);
void add_ranked_routes(Router& router);
void add_region_routes(Router& router);
void add_match_history_routes(Router& router);
void add_game_queues_routes(Router& router);
void add_notifications_routes(Router& router);
void add_control_routes(Router& router);
void add_player_control_routes(Router& router);

inline Router make_router() {
  Router router;
  add_gameflow_routes(router);
  add_lobby_routes(router);
  add_champ_select_routes(router);
  add_game_data_routes(router);
  add_summoner_routes(router);
  add_ranked_routes(router);
  add_region_routes(router);
  add_match_history_routes(router);
  add_game_queues_routes(router);
  add_notifications_routes(router);
  add_control_routes(router);
  add_player_control_routes(router);
  return router;
}

}  // namespace brisvane::lcusim
