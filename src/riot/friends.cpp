/*
 * Keeps the player's friends as one JSON text in the user record and turns changes into command
 * results. Adding and removing both follow the same path: load the whole list, change it in
 * memory, then write the whole list back through save_friends. The ok flag from load_friends links
 * the steps, because it tells a list that is really empty from one that couldn't be read, and both
 * changes stop on the latter.
 */
#include "riot/friends.hpp"

#include <algorithm>

#include "account/typed_values.hpp"
#include "account/user_record.hpp"
#include "riot/riot_web.hpp"
#include "util/text.hpp"

namespace brisvane::riot {
namespace {

// Accepts both stored shapes: an array of exactly three texts in the order name, tag, region, or
// an object with those keys. Encoding writes objects only, so a list in array form changes shape
// the next time it is saved.
std::optional<Friend> decode_friend(const util::Json& entry) {
  if (entry.is_array()) {
    if (entry.size() != 3 || !entry[0].is_string() || !entry[1].is_string() ||
        !entry[2].is_string()) {
      return std::nullopt;
    }
    return Friend{entry[0].get<std::string>(), entry[1].get<std::string>(),
                  entry[2].get<std::string>()};
  }
  auto name = util::text_field(entry, "name");
  auto tag = util::text_field(entry, "tag");
  auto region = util::text_field(entry, "region");
  if (!name || !tag || !region) return std::nullopt;
  return Friend{std::move(*name), std::move(*tag), std::move(*region)};
}

// The region is left out and case is ignored, so the same name and tag count as one friend even
// when stored under another region.
bool same_riot_id(const Friend& stored, std::string_view name, std::string_view tag) {
  return util::to_lower(stored.name) == util::to_lower(name) &&
         util::to_lower(stored.tag) == util::to_lower(tag);
}

util::OrderedJson friends_result(bool success, std::string_view message,
                                 const std::vector<Friend>& friends) {
  auto result = account::command_result(success, message);
  result["friends"] = friends_json_value(friends);
  return result;
}

constexpr std::string_view kLoadFailed = "Could not load your friends list. Try again.";

}  // namespace

std::optional<std::vector<Friend>> decode_friends_json(std::string_view text) {
  auto list = util::parse_json(text);
  if (!list || !list->is_array()) return std::nullopt;
  std::vector<Friend> out;
  for (const auto& entry : *list) {
    auto decoded = decode_friend(entry);
    if (!decoded) return std::nullopt;
    out.push_back(std::move(*decoded));
  }
  return out;
}

util::OrderedJson friends_json_value(const std::vector<Friend>& friends) {
  util::OrderedJson list = util::OrderedJson::array();
  for (const auto& f : friends) {
    list.push_back({{"name", f.name}, {"tag", f.tag}, {"region", f.region}});
  }
  return list;
}

std::string encode_friends_json(const std::vector<Friend>& friends) {
  return friends_json_value(friends).dump();
}

LoadedFriends load_friends(const account::DocstoreConfig& docstore, const std::string& uid,
                           const std::string& id_token) {
  // A store that can't be opened leaves ok false, as does any read failure other than not_found.
  auto store = account::DocumentStore::open(docstore, id_token, request_limits());
  if (!store) return {};
  auto document =
      store.value().read(account::document_path("users", uid), account::KeyQuery::api_key);
  if (!document) {
    return {{}, document.error().kind == account::ReadFailureKind::not_found};
  }
  // A record without the field (or with no text in it) has no friends yet.
  const util::Json* stored = util::field(util::field(document.value(), "fields"), "friends_json");
  auto text = util::read_text(util::field(stored, "stringValue"));
  if (!text) return {{}, true};
  auto friends = decode_friends_json(*text);
  // Text that is present but can't be decoded counts as a failed load, not as an empty list;
  // otherwise the next add would overwrite it with a single friend.
  if (!friends) return {};
  return {std::move(*friends), true};
}

util::OrderedJson save_friends(const account::DocstoreConfig& docstore, const std::string& uid,
                               const std::string& id_token, const std::vector<Friend>& friends) {
  auto store = account::DocumentStore::open(docstore, id_token, request_limits());
  // A missing store short-circuits to false, so update is only called on an open one. The update
  // names friends_json as its single field.
  const bool saved =
      store &&
      store.value().update(account::document_path("users", uid), {"friends_json"},
                           {{"friends_json", account::text_value(encode_friends_json(friends))}});
  // A failed save answers with an empty list, which says nothing about what is stored.
  return saved ? friends_result(true, "Friends saved.", friends)
               : friends_result(false, "Failed to save friends.", {});
}

// Drops the ok flag: a failed load and an empty list both come out as "[]", so callers who must
// tell them apart need load_friends.
std::string get_friends_list(const account::DocstoreConfig& docstore, const std::string& uid,
                             const std::string& id_token) {
  return encode_friends_json(load_friends(docstore, uid, id_token).friends);
}

util::OrderedJson add_friend(const account::DocstoreConfig& docstore, const std::string& uid,
                             const std::string& id_token, Friend added) {
  auto loaded = load_friends(docstore, uid, id_token);
  if (!loaded.ok) return friends_result(false, kLoadFailed, {});
  const bool known =
      std::any_of(loaded.friends.begin(), loaded.friends.end(),
                  [&](const Friend& f) { return same_riot_id(f, added.name, added.tag); });
  // A duplicate writes nothing and hands back the list as loaded, so the caller can still show it.
  if (known) return friends_result(false, "Friend already added.", loaded.friends);
  loaded.friends.push_back(std::move(added));
  return save_friends(docstore, uid, id_token, loaded.friends);
}

util::OrderedJson remove_friend(const account::DocstoreConfig& docstore, const std::string& uid,
                                const std::string& id_token, std::string_view name,
                                std::string_view tag) {
  auto loaded = load_friends(docstore, uid, id_token);
  if (!loaded.ok) return friends_result(false, kLoadFailed, {});
  // Removes every match, not just the first. When none matches, the unchanged list is still
  // written and the answer is that of a normal save.
  std::erase_if(loaded.friends, [&](const Friend& f) { return same_riot_id(f, name, tag); });
  return save_friends(docstore, uid, id_token, loaded.friends);
}

}  // namespace brisvane::riot
