#pragma once

// The player's friends, kept as compact JSON text in the user record's `friends_json` field. A
// list that fails to load is never written back, so a stored list can never be replaced by the
// empty list a failed read stands for.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "account/document_store.hpp"
#include "util/json_read.hpp"

namespace brisvane::riot {

struct Friend {
  std::string name;  // game name
  std::string tag;   // tag line, without "#"
  std::string region;
  bool operator==(const Friend&) const = default;
};

// Objects {name, tag, region} or three-text arrays; absent when the text is not such a list
// (one incomplete entry spoils the whole list).
std::optional<std::vector<Friend>> decode_friends_json(std::string_view text);
std::string encode_friends_json(const std::vector<Friend>& friends);
util::OrderedJson friends_json_value(const std::vector<Friend>& friends);

struct LoadedFriends {
  std::vector<Friend> friends;
  bool ok = false;  // a 404 (no record yet) is an empty list that loaded
};

LoadedFriends load_friends(const account::DocstoreConfig& docstore, const std::string& uid,
                           const std::string& id_token);

// The command results: {success, message, friends}.
util::OrderedJson save_friends(const account::DocstoreConfig& docstore, const std::string& uid,
                               const std::string& id_token, const std::vector<Friend>& friends);
std::string get_friends_list(const account::DocstoreConfig& docstore, const std::string& uid,
                             const std::string& id_token);
util::OrderedJson add_friend(const account::DocstoreConfig& docstore, const std::string& uid,
                             const std::string& id_token, Friend added);
util::OrderedJson remove_friend(const account::DocstoreConfig& docstore, const std::string& uid,
                                const std::string& id_token, std::string_view name,
                                std::string_view tag);

}  // namespace brisvane::riot
