/*
 * Reads and changes user, device and configuration documents for an operator, and reads the app
 * configuration for anyone. The changing functions hand a lambda to as_operator, which checks the
 * token, opens a store and then runs it; the two listings make these checks themselves, because
 * they answer with an empty array instead of a command result. Both listings go through list_all,
 * which follows page tokens, and ban_user_devices combines the device listing with the
 * single-device ban. No state is kept between calls.
 */
#include "account/admin_operations.hpp"

#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "account/device_registry.hpp"
#include "account/operator_check.hpp"
#include "account/typed_values.hpp"
#include "account/user_record.hpp"
#include "util/text.hpp"

namespace brisvane::account {
namespace {

// list_all and cleanup_old_device_records work on raw answers, where an HTTP error still counts as
// an answer, so they need this test on top of the one for a transport failure.
bool is_2xx(long status) {
  return status >= 200 && status < 300;
}

// Runs `act` on a document store opened with the operator's token, or answers with the refusal
// (not an operator) or `failure` (no client) without any request to the document store.
template <class Act>
util::OrderedJson as_operator(const CloudConfig& config, std::string_view id_token,
                              std::string_view failure, Act act) {
  // The order matters: a caller who is no operator gets kNotOperator rather than `failure`, and
  // `act` can rely on both the check and an open store.
  if (!is_operator(config, id_token)) return command_result(false, kNotOperator);
  auto store = DocumentStore::open(config.docstore, std::string(id_token));
  if (!store) return command_result(false, failure);
  return act(store.value());
}

// A document is named by its full path, and the part after the last slash is its id:
// "x/devices/abc" gives "abc". A name without a slash is returned whole, a missing one as empty
// text.
std::string last_segment(const util::Json& document) {
  const std::string name = util::text_field(document, "name").value_or("");
  const auto slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Returns a reference into `document`, or to a static empty object when there is no `fields`
// member, which spares the readers a null check. The document must outlive the reference.
const util::Json& fields_of(const util::Json& document) {
  static const util::Json kNoFields = util::Json::object();
  const util::Json* fields = util::field(document, "fields");
  return fields != nullptr ? *fields : kNoFields;
}

// The `documents` of a listing answer; empty when the body is not JSON or has none.
// The documents of one page of a listing, and the token of the next page (empty on the last).
struct ListedPage {
  std::vector<util::Json> documents;
  std::string next_page_token;
};

// Accepts a body of any shape: what is missing or of the wrong type stays empty. A body that is
// not JSON therefore looks like a last page without documents, and list_all stops there.
ListedPage listed_page(const std::string& body) {
  ListedPage page;
  auto parsed = util::parse_json(body);
  if (!parsed) return page;
  if (const util::Json* documents = util::field(*parsed, "documents");
      documents != nullptr && documents->is_array()) {
    page.documents.assign(documents->begin(), documents->end());
  }
  if (const util::Json* next = util::field(*parsed, "nextPageToken");
      next != nullptr && next->is_string()) {
    page.next_page_token = next->get<std::string>();
  }
  return page;
}

// A bound on pages, so a store that kept handing out tokens could not hold a command for ever.
constexpr int kMaxListPages = 1000;

// Every document of a collection. The store cuts long collections into pages, and an operator
// banning a player's devices must see all of them, not only the first page. The first answer
// that is a transport failure or not 2xx ends the listing and is handed to `on_failure`; the
// documents gathered until then are dropped, as a failed listing lists nothing.
std::vector<util::Json> list_all(DocumentStore& store, std::string_view collection,
                                 const std::function<void(const net::Outcome&)>& on_failure) {
  std::vector<util::Json> documents;
  std::string page_token;
  // The first request carries an empty token, and each answer's token asks for the page after it.
  // Answers with the tokens "a", "b" and none make three requests.
  for (int page = 0; page < kMaxListPages; ++page) {
    auto answer = store.list_answer(collection, page_token);
    if (!answer || !is_2xx(answer.value().status)) {
      // The caller gets the same empty list as for an empty collection, so `on_failure` is its one
      // chance to learn the reason.
      on_failure(answer);
      return {};
    }
    auto listed = listed_page(answer.value().body);
    std::move(listed.documents.begin(), listed.documents.end(), std::back_inserter(documents));
    // Without this test the empty token of the last page would ask for the first page again.
    if (listed.next_page_token.empty()) break;
    page_token = std::move(listed.next_page_token);
  }
  return documents;
}

// Keys in alphabetical order, as the page's device table expects them.
util::OrderedJson device_entry(const util::Json& document) {
  // `device_id` comes from the document's path and the rest from its fields. ban_user_devices
  // depends on that, since it builds the path of its update from this id.
  const auto& f = fields_of(document);
  return {
      {"admin_label", read_text_field(f, "admin_label")},
      {"app_version", read_text_field(f, "app_version")},
      {"banned", read_bool_field(f, "banned", false)},
      {"created", read_text_field(f, "created")},
      {"device_id", last_segment(document)},
      {"device_name", read_text_field(f, "device_name")},
      {"email", read_text_field(f, "email")},
      {"last_seen", read_text_field(f, "last_seen")},
      {"legacy_device_id", read_text_field(f, "legacy_device_id")},
      {"reason", read_text_field(f, "reason")},
      {"uid", read_text_field(f, "uid")},
      {"username", read_text_field(f, "username")},
  };
}

// Turns the device documents into entries for the page. list_devices and ban_user_devices share
// it, so a failed listing is logged for both.
util::OrderedJson read_devices(DocumentStore& store) {
  util::OrderedJson devices = util::OrderedJson::array();
  const auto report = [](const net::Outcome& answer) {
    // A transport failure has no status or body to print, so it is told apart first.
    if (!answer) {
      std::cerr << "[list_devices] network error: " << answer.error().description << "\n";
      return;
    }
    // A JSON body is dumped again to bring it onto one line; another body is printed as received.
    auto body = util::parse_json(answer.value().body);
    std::cerr << "[list_devices] Firestore error " << answer.value().status << ": "
              << (body ? body->dump() : answer.value().body) << "\n";
  };
  for (const auto& document : list_all(store, "devices", report)) {
    devices.push_back(device_entry(document));
  }
  return devices;
}

// Writes the flag and the reason together, so an unban also replaces the stored reason with the
// one passed in.
bool set_ban(DocumentStore& store, std::string_view device_id, bool banned,
             std::string_view reason) {
  return store.update(document_path("devices", device_id), {"banned", "reason"},
                      {{"banned", bool_value(banned)}, {"reason", text_value(reason)}});
}

}  // namespace

// A refusal, a missing client and a failed listing give the same empty array, so an empty result
// does not prove that there are no users.
util::OrderedJson list_users(const CloudConfig& config, std::string_view id_token) {
  util::OrderedJson users = util::OrderedJson::array();
  if (!is_operator(config, id_token)) return users;
  auto store = DocumentStore::open(config.docstore, std::string(id_token));
  if (!store) return users;
  // A failed page lists nobody; the status is not reported for users.
  for (const auto& document : list_all(store.value(), "users", [](const net::Outcome&) {})) {
    const auto& f = fields_of(document);
    // The flags default to false: a record without `is_banned` is listed as not banned.
    users.push_back({{"uid", last_segment(document)},
                     {"email", read_text_field(f, "email")},
                     {"username", read_text_field(f, "username")},
                     {"is_admin", read_bool_field(f, "is_admin", false)},
                     {"is_banned", read_bool_field(f, "is_banned", false)}});
  }
  return users;
}

// Serves ban and unban alike, with `banned` choosing both the stored value and the message. The
// lambda can capture by reference because as_operator runs it before returning.
util::OrderedJson ban_user(const CloudConfig& config, std::string_view uid, bool banned,
                           std::string_view id_token) {
  constexpr std::string_view kFailed = "Failed to update user.";
  return as_operator(config, id_token, kFailed, [&](DocumentStore& store) {
    if (!store.update(document_path("users", uid), {"is_banned"},
                      {{"is_banned", bool_value(banned)}})) {
      return command_result(false, kFailed);
    }
    return command_result(true, banned ? "User banned." : "User unbanned.");
  });
}

// Removes the document under `users`; the player's device records and the identity service's
// account are not touched here.
util::OrderedJson delete_user(const CloudConfig& config, std::string_view uid,
                              std::string_view id_token) {
  constexpr std::string_view kFailed = "Failed to delete user.";
  return as_operator(config, id_token, kFailed, [&](DocumentStore& store) {
    if (!store.remove(document_path("users", uid))) return command_result(false, kFailed);
    return command_result(true, "User deleted.");
  });
}

util::OrderedJson list_devices(const CloudConfig& config, std::string_view id_token) {
  if (!is_operator(config, id_token)) return util::OrderedJson::array();
  auto store = DocumentStore::open(config.docstore, std::string(id_token));
  if (!store) return util::OrderedJson::array();
  return read_devices(store.value());
}

util::OrderedJson ban_device(const CloudConfig& config, std::string_view device_id, bool banned,
                             std::string_view reason, std::string_view id_token) {
  constexpr std::string_view kFailed = "Failed to update device.";
  return as_operator(config, id_token, kFailed, [&](DocumentStore& store) {
    if (!set_ban(store, device_id, banned, reason)) return command_result(false, kFailed);
    return command_result(true, banned ? "Device banned." : "Device unbanned.");
  });
}

// Lists first, then updates the matches one by one, so the whole is not atomic. With three linked
// devices and one failed update, two stay banned and the answer is "Banned 2/3 linked device(s)."
// with success false.
util::OrderedJson ban_user_devices(const CloudConfig& config, std::string_view uid, bool banned,
                                   std::string_view reason, std::string_view id_token) {
  return as_operator(config, id_token, "Failed to update device.", [&](DocumentStore& store) {
    std::vector<std::string> linked;
    for (const auto& device : read_devices(store)) {
      // The match is made here on the full device listing, not by a query to the store, so the
      // cost grows with the number of devices and not with those of this user.
      if (device["uid"] == uid) linked.push_back(device["device_id"].get<std::string>());
    }
    // Without this return, 0 of 0 would pass the `done == linked.size()` test below and be
    // reported as a success.
    if (linked.empty()) return command_result(false, "No linked devices found for this user yet.");
    std::size_t done = 0;
    for (const auto& device_id : linked) {
      if (set_ban(store, device_id, banned, reason)) ++done;
    }
    const std::string counts = std::to_string(done) + "/" + std::to_string(linked.size());
    return command_result(done == linked.size(),
                          (banned ? "Banned " : "Unbanned ") + counts + " linked device(s).");
  });
}

// The label is trimmed before it is stored, so a blank one is saved as empty text.
util::OrderedJson set_device_label(const CloudConfig& config, std::string_view device_id,
                                   std::string_view label, std::string_view id_token) {
  constexpr std::string_view kFailed = "Failed to save device label.";
  return as_operator(config, id_token, kFailed, [&](DocumentStore& store) {
    if (!store.update(document_path("devices", device_id), {"admin_label"},
                      {{"admin_label", text_value(util::trim(label))}})) {
      return command_result(false, kFailed);
    }
    return command_result(true, "Device label saved.");
  });
}

// Deletes the given records one at a time and counts the successes. It uses remove_answer because
// the status is needed to tell a record already gone from a real failure.
util::OrderedJson cleanup_old_device_records(const CloudConfig& config,
                                             const std::vector<std::string>& device_ids,
                                             std::string_view id_token) {
  return as_operator(
      config, id_token, "Failed to remove old device records.", [&](DocumentStore& store) {
        std::vector<std::string> selected;
        for (const auto& id : device_ids) {
          // Blank ids are dropped, as they name no document, and do not enter the counts: " a "
          // and "" leave one id, "a", and at best "Removed 1/1".
          std::string trimmed = util::trim(id);
          if (!trimmed.empty()) selected.push_back(std::move(trimmed));
        }
        if (selected.empty()) return command_result(false, "No old device IDs selected.");
        std::size_t removed = 0;
        for (const auto& id : selected) {
          auto answer = store.remove_answer(document_path("devices", id));
          // An id given twice still ends at 2/2, whether the store answers the second delete with
          // success or with 404.
          if (answer && (is_2xx(answer.value().status) || answer.value().status == 404)) ++removed;
        }
        return command_result(removed == selected.size(), "Removed " + std::to_string(removed) +
                                                              "/" +
                                                              std::to_string(selected.size()) +
                                                              " old duplicate device record(s).");
      });
}

// Writes to one fixed document, config/announcement, so there is a single current announcement.
util::OrderedJson set_announcement(const CloudConfig& config, std::string_view message,
                                   std::string_view audience,
                                   const std::vector<std::string>& target_uids,
                                   std::string_view id_token) {
  constexpr std::string_view kFailed = "Failed to publish announcement.";
  return as_operator(config, id_token, kFailed, [&](DocumentStore& store) {
    // An audience other than "admin" and "users", including an empty one, is stored as "all", so
    // the document holds one of three values.
    const std::string kept =
        audience == "admin" || audience == "users" ? std::string(audience) : "all";
    std::vector<std::string> targets;
    for (const auto& uid : target_uids) targets.push_back(util::trim(uid));
    // The id joins the time text and the audience, as in "1700000000-all", so the same message
    // published in a later second gets a different id.
    const util::Json fields = {{"message", text_value(message)},
                               {"audience", text_value(kept)},
                               {"target_uids", text_list_value(targets)},
                               {"id", text_value(unix_seconds_text() + "-" + kept)}};
    if (!store.write("config/announcement", fields)) return command_result(false, kFailed);
    // Clearing is a write of a blank message, not a removal of the document; the trimmed text
    // merely picks the reply, while the message is stored as given.
    return command_result(
        true, util::trim(message).empty() ? "Announcement cleared." : "Announcement published.");
  });
}

// Stores the version text as given, in the document that get_app_config reads.
util::OrderedJson set_min_version(const CloudConfig& config, std::string_view version,
                                  std::string_view id_token) {
  return as_operator(config, id_token, "Failed.", [&](DocumentStore& store) {
    if (!store.write("config/app", {{"min_version", text_value(version)}})) {
      return command_result(false, "Failed.");
    }
    return command_result(true, "Min version set.");
  });
}

util::OrderedJson get_app_config(const DocstoreConfig& config) {
  // The reader may not be signed in, so the store is opened with an empty token and the read below
  // asks for the API key instead.
  auto store = DocumentStore::open(config, "");
  // nullptr converts to a JSON null, which the page can tell from a configuration object.
  if (!store) return nullptr;
  auto document = store.value().read("config/app", KeyQuery::api_key);
  if (!document) return nullptr;
  // Converts from one JSON type to the other by way of text; parsing what dump() has just written
  // does not fail.
  return util::OrderedJson::parse(document.value().dump());
}

}  // namespace brisvane::account
