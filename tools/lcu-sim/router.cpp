/*
 * Takes a request through the steps common to all of them and then to its handler. handle_request
 * logs it, checks authorization, applies at most one injected fault, looks for a canned answer and
 * finally asks the Router; the first step that settles the answer ends the walk. Control paths
 * skip the log, faults and canned answers but still need authorization. The state lock is held
 * only in short blocks and is released before the handler runs, because handlers take it
 * themselves.
 */
#include "router.hpp"

#include <openssl/evp.h>

namespace brisvane::lcusim {
namespace {

// Skips the first character as the leading slash. A trailing slash yields an empty last segment:
// /a/b gives two segments and /a/b/ three, so they match different patterns.
std::vector<std::string> split_path(const std::string& path) {
  std::vector<std::string> out;
  std::size_t start = 1;
  while (start <= path.size()) {
    const std::size_t end = path.find('/', start);
    out.push_back(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

std::string base64(const std::string& text) {
  // EVP_EncodeBlock writes a terminating NUL beyond the length it returns, hence the extra byte.
  // Five input bytes need 4 * 2 + 1 = 9, and the resize cuts the string back to 8.
  std::string out(4 * ((text.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

bool is_control(const std::string& path) {
  return path.rfind("/sim/", 0) == 0;
}

}  // namespace

Reply json_reply(int status, Json body) {
  return Reply{status, std::move(body), nullptr};
}

Reply no_content() {
  return Reply{204, std::nullopt, nullptr};
}

Reply error_reply(int status, const std::string& message, const std::string& code) {
  return json_reply(status, Json{{"errorCode", code},
                                 {"httpStatus", status},
                                 {"implementationDetails", Json::object()},
                                 {"message", message}});
}

void Router::add(const std::string& method, const std::string& pattern, Handler handler) {
  routes_.push_back(Route{method, split_path(pattern), std::move(handler)});
}

// Routes are tried in the order they were added and the first match wins. The call's captures are
// set only on a match, from left to right.
std::optional<Reply> Router::route(Sim& sim, Call& call) const {
  const std::vector<std::string> segments = split_path(call.path);
  for (const Route& r : routes_) {
    if (r.method != call.method || r.segments.size() != segments.size()) continue;
    std::vector<std::string> captures;
    bool match = true;
    for (std::size_t i = 0; i < segments.size() && match; ++i) {
      if (r.segments[i] == "{}") {
        captures.push_back(segments[i]);
      } else {
        match = r.segments[i] == segments[i];
      }
    }
    if (!match) continue;
    call.captures = std::move(captures);
    return r.handler(sim, call);
  }
  return std::nullopt;
}

Answer handle_request(Sim& sim, const Router& router, Call& call) {
  const bool control = is_control(call.path);
  std::string expected;
  {
    std::lock_guard lock(sim.mutex);
    if (!control) {
      const std::int64_t us = sim.now_us();
      // Logged before the authorization check, so refused requests show up in the log too.
      sim.state.log.push_back(LoggedRequest{us / 1000, us, call.method, call.target,
                                            call.body_is_json ? call.json : Json(nullptr)});
    }
    expected = "Basic " + base64("riot:" + sim.state.token);
  }
  if (call.authorization != expected) {
    Answer a{error_reply(401, "Unauthorized: Basic authentication with riot:<token> required",
                         "UNAUTHORIZED")};
    return a;
  }

  Answer answer;
  if (!control) {
    std::lock_guard lock(sim.mutex);
    auto& faults = sim.state.faults;
    for (auto it = faults.begin(); it != faults.end(); ++it) {
      // Only the first fault whose prefix fits is used, and each use costs one of its count.
      if (call.path.rfind(it->path_prefix, 0) != 0) continue;
      answer.delay = it->delay;
      answer.drop = it->drop;
      // Status 0 means no forced error: the delay is kept and the request goes on to be answered
      // normally.
      if (it->status != 0) {
        answer.reply = error_reply(it->status, "Injected fault");
        if (--it->remaining <= 0) faults.erase(it);
        return answer;
      }
      if (--it->remaining <= 0) faults.erase(it);
      break;
    }
    if (answer.drop) return answer;
    for (const Override& o : sim.state.overrides) {
      // Compared with the target, so an override has to spell out the query string if the request
      // has one.
      if (o.method == call.method && o.path == call.target) {
        answer.reply.status = o.status;
        if (!o.body.is_null()) answer.reply.body = o.body;
        return answer;
      }
    }
  }
  if (auto reply = router.route(sim, call)) {
    answer.reply = std::move(*reply);
  } else {
    answer.reply = error_reply(404, "Resource not found: " + call.path);
  }
  return answer;
}

}  // namespace brisvane::lcusim
