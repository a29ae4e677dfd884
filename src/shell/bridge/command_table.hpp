#pragma once

// The table of named operations the bridge serves: each entry names its arguments with their
// kinds and holds its handler. Arguments are checked against the entry before the handler runs,
// so a handler only ever sees the keys it declared, with the types it declared.

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.hpp"

namespace brisvane::shell {

// Results are written in the order members were inserted: fixed records list their members in
// their documented order, and a run-time object (nlohmann::json, keys sorted) keeps its sorted
// order when converted.
using ResultJson = nlohmann::ordered_json;
// A handler's value, or the text of its rejection.
using CommandResult = util::Result<ResultJson, std::string>;

enum class ArgKind {
  text,
  boolean,
  signed_integer,
  unsigned_integer,
  text_array,
  object_array,  // objects whose `members` are all text; other members are ignored
  object,
  any,  // any JSON value, null included, but the key must be present
};

struct ArgSpec {
  std::string key;  // camelCase, as the page sends it
  ArgKind kind = ArgKind::text;
  std::vector<std::string> members = {};  // for object_array
};

// The checked arguments of one invocation. Reading a key the entry did not declare, or with
// another kind, is a programming error and throws std::logic_error (which the dispatcher turns
// into a rejection like any other exception).
class Args {
 public:
  explicit Args(nlohmann::json values) : values_(std::move(values)) {}

  const std::string& text(std::string_view key) const;
  bool boolean(std::string_view key) const;
  std::int64_t signed_integer(std::string_view key) const;
  std::uint64_t unsigned_integer(std::string_view key) const;
  std::vector<std::string> texts(std::string_view key) const;
  // object_array, object and any.
  const nlohmann::json& json(std::string_view key) const;

 private:
  const nlohmann::json& at(std::string_view key) const;
  nlohmann::json values_;
};

// Where an entry runs. Each pool is bounded: past its limit a call is rejected at once rather
// than queued, so a stalled League client can never pile up work without end.
enum class Mode {
  // Runs on the thread that handed the message in and answers before handle() returns. Only for
  // work that never waits (automation control returns at once and leaves waits to its threads).
  synchronous,
  // Runs as a task on the command pool and answers when done, in any order. For work that may
  // wait on the network: League client reads wait up to their request limits.
  asynchronous,
  // Like asynchronous, on a small pool of its own, for work that touches only this machine, so
  // it never queues behind network reads.
  local,
};

using Handler = std::function<CommandResult(const Args&)>;

struct CommandSpec {
  std::string name;
  std::vector<ArgSpec> args;
  Mode mode = Mode::asynchronous;
  Handler handler;
};

class CommandTable {
 public:
  // Each name once; adding a name twice throws std::logic_error, so a clash shows at start-up.
  void add(CommandSpec spec);
  // Exact, case-sensitive match.
  const CommandSpec* find(std::string_view name) const;
  // Every registered name, in byte order.
  std::vector<std::string> names() const;

 private:
  std::map<std::string, CommandSpec, std::less<>> specs_;
};

// Reads every declared argument of `spec` from `args` (which must be an object). The error names
// the command and the key, e.g. "invalid args `queueId` for command `start_automation`: expected
// a signed integer". Keys the entry does not declare are dropped.
util::Result<Args, std::string> read_args(const CommandSpec& spec, const nlohmann::json& args);

}  // namespace brisvane::shell
