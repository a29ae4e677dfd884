/*
 * Reads and writes the Riot API key as one Firestore document, opening a document store with the
 * caller's id token for each call and reporting failure as an absent value or a failed command
 * result.
 */
#include "riot/riot_key.hpp"

#include "account/typed_values.hpp"
#include "account/user_record.hpp"
#include "riot/riot_web.hpp"

namespace brisvane::riot {

std::optional<std::string> load_riot_key(const account::DocstoreConfig& docstore,
                                         const std::string& id_token) {
  auto store = account::DocumentStore::open(docstore, id_token, request_limits());
  if (!store) return std::nullopt;
  auto document = store.value().read(kRiotKeyPath, account::KeyQuery::api_key);
  if (!document) return std::nullopt;
  // Firestore wraps each value in an object named for its type, so the text sits at
  // fields.key.stringValue.
  const util::Json* key = util::field(util::field(document.value(), "fields"), "key");
  return util::read_text(util::field(key, "stringValue"));
}

util::Json riot_key_fields(std::string_view key, std::chrono::system_clock::time_point now) {
  // The cast truncates toward zero: half a second before 1970 is stored as "0", two seconds before
  // as empty text.
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  return {{"key", account::text_value(key)},
          {"updated", account::text_value(seconds < 0 ? "" : std::to_string(seconds))}};
}

util::OrderedJson save_riot_key(const account::DocstoreConfig& docstore,
                                const std::string& id_token, std::string_view key) {
  auto store = account::DocumentStore::open(docstore, id_token, request_limits());
  // The && skips the write when the store did not open, so both failures end in the same message.
  const bool saved =
      store &&
      store.value().write(kRiotKeyPath, riot_key_fields(key, std::chrono::system_clock::now()));
  return saved ? account::command_result(true, "Riot API key saved.")
               : account::command_result(false, "Failed to save key — check Firestore rules.");
}

}  // namespace brisvane::riot
