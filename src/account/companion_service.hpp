#pragma once

// The maker's companion service: the five calls the program makes to it, with their paths,
// bodies and time limits in one place. The service itself lies outside the program; callers turn
// every failure into their own messages.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "net/http_client.hpp"
#include "util/json_read.hpp"
#include "util/result.hpp"

namespace brisvane::account {

struct CompanionCall {
  net::Method method = net::Method::get;
  std::string path;                // after the base address, e.g. "/status"
  std::optional<util::Json> body;  // a JSON object, or none for GET
  net::Headers headers;
  // Zero: no limit of our own.
  std::chrono::milliseconds connect_timeout{0};
  std::chrono::milliseconds total_timeout{0};
};

// Sent before each verification request to wake a sleeping service; its outcome is ignored.
CompanionCall wake_up_call();
CompanionCall request_verification_code_call(std::string_view id_token);
// `code` as the player typed it.
CompanionCall confirm_verification_code_call(std::string_view id_token, std::string_view code);
CompanionCall exchange_google_code_call(std::string_view code, std::string_view redirect_uri);
// The bearer header only when an ID token is known (not empty).
CompanionCall smart_ban_event_call(std::string_view uid, std::string_view anonymous_id,
                                   std::string_view event_type, bool analytics_enabled,
                                   const util::Json& payload, std::string_view id_token);

struct CompanionAnswer {
  long status = 0;
  std::optional<util::Json> json;  // absent when the body is not JSON
  bool is_2xx() const { return status >= 200 && status < 300; }
};

using CompanionOutcome = util::Result<CompanionAnswer, net::TransportError>;

// Sends `call` to base_url + path with a fresh client of the call's time limits.
CompanionOutcome send_companion_call(std::string_view base_url, const CompanionCall& call);

}  // namespace brisvane::account
