/*
 * Builds each request to the companion service as a plain value and sends it through one shared
 * function. The builders fix the path, JSON body and time limits without touching the network.
 * send_companion_call then joins a call to the base address, serialises the body and returns
 * either a status with its parsed JSON or a transport error. A status the client hands back is
 * passed on as an answer whatever its value, so callers must check is_2xx() as well as the
 * outcome.
 */
#include "account/companion_service.hpp"

namespace brisvane::account {
namespace {

using namespace std::chrono_literals;

CompanionCall post(std::string path, util::Json body, std::chrono::milliseconds connect,
                   std::chrono::milliseconds total) {
  // The values follow the field order of CompanionCall; the two limits share a type, so swapping
  // them would still compile.
  return {net::Method::post, std::move(path), std::move(body), {}, connect, total};
}

}  // namespace

CompanionCall wake_up_call() {
  return {net::Method::get, "/status", std::nullopt, {}, 45s, 45s};
}

CompanionCall request_verification_code_call(std::string_view id_token) {
  return post("/email-verification/request", {{"idToken", id_token}}, 15s, 60s);
}

CompanionCall confirm_verification_code_call(std::string_view id_token, std::string_view code) {
  return post("/email-verification/confirm", {{"code", code}, {"idToken", id_token}}, 15s, 60s);
}

CompanionCall exchange_google_code_call(std::string_view code, std::string_view redirect_uri) {
  // Both limits are zero, so the call itself puts no bound on the wait for an answer.
  return post("/google-oauth/exchange", {{"code", code}, {"redirectUri", redirect_uri}}, 0ms, 0ms);
}

CompanionCall smart_ban_event_call(std::string_view uid, std::string_view anonymous_id,
                                   std::string_view event_type, bool analytics_enabled,
                                   const util::Json& payload, std::string_view id_token) {
  CompanionCall call = post("/smart-bans/events",
                            {{"analyticsEnabled", analytics_enabled},
                             {"anonymousId", anonymous_id},
                             {"eventType", event_type},
                             {"payload", payload},
                             {"uid", uid}},
                            8s, 20s);
  // An empty token leaves the header out instead of sending a bearer scheme with nothing after it.
  if (!id_token.empty())
    call.headers.push_back({"Authorization", "Bearer " + std::string(id_token)});
  return call;
}

CompanionOutcome send_companion_call(std::string_view base_url, const CompanionCall& call) {
  net::ClientOptions options;
  options.connect_timeout = call.connect_timeout;
  options.total_timeout = call.total_timeout;
  auto client = net::HttpClient::create(options);
  if (!client) {
    return CompanionOutcome::failure(
        {net::TransportErrorKind::other, "could not create an HTTP client"});
  }
  // The headers are copied, so adding Content-Type below leaves `call` unchanged and it can be
  // sent again.
  net::Request request{call.method, std::string(base_url) + call.path, call.headers, std::nullopt};
  if (call.body) {
    request.body = call.body->dump();
    request.headers.push_back({"Content-Type", "application/json"});
  }
  auto outcome = client->send(request);
  if (!outcome) return CompanionOutcome::failure(outcome.error());
  // A body that does not parse is no failure: a 502 with an HTML page comes back as status 502
  // without JSON.
  return CompanionAnswer{outcome.value().status, util::parse_json(outcome.value().body)};
}

}  // namespace brisvane::account
