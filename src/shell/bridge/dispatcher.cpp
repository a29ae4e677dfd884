#include "shell/bridge/dispatcher.hpp"

#include <boost/asio/post.hpp>
#include <exception>
#include <nlohmann/json.hpp>

#include "shell/bridge/failure_log.hpp"
#include "util/json_read.hpp"

namespace brisvane::shell {
namespace {

using Json = nlohmann::json;

std::string dump(const ResultJson& value) {
  // Text from outside (a client answer, a document) may hold invalid UTF-8; it must not turn a
  // finished command into a lost answer.
  return value.dump(-1, ' ', false, ResultJson::error_handler_t::replace);
}

std::string answer_ok(const ResultJson& id, ResultJson value) {
  ResultJson answer;
  answer["id"] = id;
  answer["ok"] = true;
  answer["value"] = std::move(value);
  return dump(answer);
}

std::string answer_error(const ResultJson& id, std::string_view error) {
  ResultJson answer;
  answer["id"] = id;
  answer["ok"] = false;
  answer["error"] = std::string(error);
  return dump(answer);
}

void send(const Bridge::Reply& reply, std::string message) {
  try {
    reply(std::move(message));
  } catch (...) {
    // A transport that fails to deliver is its own concern; the dispatcher goes on.
    log_current_exception("delivering an answer");
  }
}

std::string run_handler(const CommandSpec& spec, const Args& args, const ResultJson& id) {
  try {
    auto result = spec.handler(args);
    if (!result) return answer_error(id, result.error());
    return answer_ok(id, std::move(result).value());
  } catch (const std::exception& error) {
    log_current_exception("command `" + spec.name + "`");
    return answer_error(id, "command `" + spec.name + "` failed: " + error.what());
  } catch (...) {
    log_current_exception("command `" + spec.name + "`");
    return answer_error(id, "command `" + spec.name + "` failed");
  }
}

}  // namespace

Dispatcher::Dispatcher(CommandTable commands, CommandTable shell_operations, EventHub& hub,
                       DispatcherLanes lanes)
    : commands_(std::move(commands)),
      shell_operations_(std::move(shell_operations)),
      hub_(hub),
      commands_lane_(lanes.commands),
      local_lane_(lanes.local) {}

Dispatcher::~Dispatcher() {
  commands_lane_.pool.join();
  local_lane_.pool.join();
}

void Dispatcher::handle(std::string_view message, Reply reply) {
  const ResultJson no_id = nullptr;
  // Depth-bounded and strict: a message nesting thousands of levels deep would overflow the stack
  // when its arguments are copied, and text after a NUL byte must not be ignored.
  const auto read = util::parse_json(message);
  if (!read || !read->is_object()) {
    return send(reply, answer_error(no_id, "malformed message: expected a JSON object"));
  }
  const Json& parsed = *read;
  const auto id_field = parsed.find("id");
  if (id_field == parsed.end() || !(id_field->is_number() || id_field->is_string())) {
    return send(reply, answer_error(no_id, "malformed message: missing `id`"));
  }
  const ResultJson id = *id_field;

  const auto kind = parsed.find("kind");
  const CommandTable* table = nullptr;
  std::string_view unknown_text;
  if (kind != parsed.end() && *kind == "command") {
    table = &commands_;
    unknown_text = "unknown command";
  } else if (kind != parsed.end() && *kind == "shell") {
    table = &shell_operations_;
    unknown_text = "unknown shell operation";
  } else {
    return send(reply,
                answer_error(id, "malformed message: `kind` must be \"command\" or \"shell\""));
  }

  const auto name = parsed.find("name");
  if (name == parsed.end() || !name->is_string()) {
    return send(reply, answer_error(id, "malformed message: missing `name`"));
  }
  const auto& name_text = name->get_ref<const std::string&>();
  const CommandSpec* spec = table->find(name_text);
  if (spec == nullptr) {
    return send(reply, answer_error(id, std::string(unknown_text) + " `" + name_text + "`"));
  }

  // An invocation without arguments is one with an empty object.
  static const Json kNoArgs = Json::object();
  const auto args_field = parsed.find("args");
  const Json& args = args_field == parsed.end() ? kNoArgs : *args_field;
  if (!args.is_object()) {
    return send(reply, answer_error(id, "malformed message: `args` must be an object"));
  }
  auto checked = read_args(*spec, args);
  if (!checked) return send(reply, answer_error(id, checked.error()));

  if (spec->mode == Mode::synchronous) {
    return send(reply, run_handler(*spec, checked.value(), id));
  }
  Lane& lane = spec->mode == Mode::local ? local_lane_ : commands_lane_;
  if (lane.held.fetch_add(1) >= lane.capacity) {
    lane.held.fetch_sub(1);
    return send(reply, answer_error(id, kTooManyRequests));
  }
  boost::asio::post(lane.pool,
                    [spec, args = std::move(checked).value(), id, reply = std::move(reply), &lane] {
                      std::string answer;
                      try {
                        answer = run_handler(*spec, args, id);
                      } catch (...) {
                        // Only building the rejection itself failed (memory); the caller still
                        // hears back.
                        answer = R"({"id":null,"ok":false,"error":"command failed"})";
                      }
                      // The slot is free before the caller hears back, so a call sent on an answer
                      // finds room.
                      lane.held.fetch_sub(1);
                      send(reply, std::move(answer));
                    });
}

std::uint64_t Dispatcher::add_listener(Listener listener) {
  return hub_.add_listener(std::move(listener));
}

void Dispatcher::remove_listener(std::uint64_t id) {
  hub_.remove_listener(id);
}

util::EventSink& Dispatcher::events() {
  return hub_;
}

}  // namespace brisvane::shell
