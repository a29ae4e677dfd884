#pragma once

// Device records devices/<device ID>: which account last used the machine, with which version
// and when, and the machine's ban. Registration writes only its own fields, so a ban an operator
// sets survives every later registration, even one running at the same moment.

#include <cstdint>
#include <string>
#include <string_view>

#include "account/identity_client.hpp"
#include "util/json_read.hpp"

namespace brisvane::account {

// Whole seconds since 1970 by the system clock, 0 for an earlier clock, as decimal text.
std::string unix_seconds_text();

// The machine's name as found in the environment, for the record: COMPUTERNAME, else HOSTNAME,
// else "Unknown PC".
std::string device_name();

struct DeviceRegistration {
  std::string device_id;
  std::string id_token;
  std::string uid;
  std::string app_version;
};

// Creates the record on a 404, else updates the registration fields; false (nothing written) when
// the record cannot be read for another reason, and when the write fails.
bool register_device(const DocstoreConfig& config, const DeviceRegistration& registration);

// {"banned", "message"}; a record that cannot be read counts as not banned. The token is sent
// only when not empty.
util::OrderedJson check_device_ban(const DocstoreConfig& config, std::string_view device_id,
                                   std::string_view id_token);

bool update_device_user(const DocstoreConfig& config, std::string_view device_id,
                        std::string_view id_token, std::string_view username);

}  // namespace brisvane::account
