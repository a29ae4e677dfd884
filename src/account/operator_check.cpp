/*
 * Decides whether a caller is an operator by going from ID token to user ID to user record,
 * answering no as soon as a step fails.
 */
#include "account/operator_check.hpp"

#include "account/user_record.hpp"

namespace brisvane::account {

bool is_operator(const CloudConfig& config, std::string_view id_token) {
  auto uid = lookup_uid(config.identity, id_token);
  if (!uid) return false;
  auto store = DocumentStore::open(config.docstore, std::string(id_token));
  if (!store) return false;
  auto record = store.value().read(document_path("users", *uid));
  return record && decode_user_record(record.value()).is_admin;
}

}  // namespace brisvane::account
