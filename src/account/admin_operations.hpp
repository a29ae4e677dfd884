#pragma once

// Operator actions on user records, device records and the two configuration documents. Each one
// first confirms that the caller is an operator and touches no document otherwise; the document
// store's rules refuse the same requests from anyone else, so skipping this check gains nothing.
// Results are command results ({success, message}) or, for the listings, arrays (empty when
// refused or failed).

#include <string>
#include <string_view>
#include <vector>

#include "account/identity_client.hpp"
#include "util/json_read.hpp"

namespace brisvane::account {

util::OrderedJson list_users(const CloudConfig& config, std::string_view id_token);
util::OrderedJson ban_user(const CloudConfig& config, std::string_view uid, bool banned,
                           std::string_view id_token);
util::OrderedJson delete_user(const CloudConfig& config, std::string_view uid,
                              std::string_view id_token);

// Writes one line to standard error when the listing fails.
util::OrderedJson list_devices(const CloudConfig& config, std::string_view id_token);
util::OrderedJson ban_device(const CloudConfig& config, std::string_view device_id, bool banned,
                             std::string_view reason, std::string_view id_token);
// Every device whose record names `uid`, one after the other; a failed step does not stop the
// others and the message counts them.
util::OrderedJson ban_user_devices(const CloudConfig& config, std::string_view uid, bool banned,
                                   std::string_view reason, std::string_view id_token);
util::OrderedJson set_device_label(const CloudConfig& config, std::string_view device_id,
                                   std::string_view label, std::string_view id_token);
// A record already gone counts as removed.
util::OrderedJson cleanup_old_device_records(const CloudConfig& config,
                                             const std::vector<std::string>& device_ids,
                                             std::string_view id_token);

util::OrderedJson set_announcement(const CloudConfig& config, std::string_view message,
                                   std::string_view audience,
                                   const std::vector<std::string>& target_uids,
                                   std::string_view id_token);
util::OrderedJson set_min_version(const CloudConfig& config, std::string_view version,
                                  std::string_view id_token);

// config/app as read without a token (the page checks it before sign-in); null when it cannot be
// read. No operator check: anyone may read it.
util::OrderedJson get_app_config(const DocstoreConfig& config);

}  // namespace brisvane::account
