#pragma once

// The companion service stand-in of the fixture (tools/companion-sim) and its test endpoints:
// the mailbox, the switches, authorization codes as the consent page would give them.

#include <string>
#include <string_view>

#include "account/account_bridge.hpp"
#include "util/json_read.hpp"

namespace brisvane::testing {

// From $BRISVANE_COMPANION_SIM/base-url; the test fails at once without it.
const std::string& companion_base_url();

// The emulators with the stand-in as the companion service.
account::CloudConfig companion_cloud();

// The last verification code the stand-in mailed to `email` ("" when none).
std::string mailed_code(std::string_view email);

// "normal", "slow", "json500" or "html502".
void set_companion_mode(std::string_view mode);

// A one-use Google authorization code for `email`, good with `redirect_uri`.
std::string google_code(std::string_view email, std::string_view redirect_uri);

// One request to a test endpoint; the answer's JSON (null when not JSON).
util::Json companion_test_call(net::Method method, std::string_view path,
                               const util::Json& body = util::Json());

}  // namespace brisvane::testing
