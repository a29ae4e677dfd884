// Page -> native messages through the dispatcher, with the program's real command and shell
// tables: their real argument schemas, but handlers that only echo the checked arguments, so no
// input opens a URL, writes an autostart entry or ends the process. An input is a whole message,
// or (see message_from) one entry's arguments alone.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <string_view>

#include "champions/art_download.hpp"
#include "fuzz_check.hpp"
#include "lcu/lcu_connector.hpp"
#include "shell/bridge/attached_window.hpp"
#include "shell/bridge/dispatcher.hpp"
#include "shell/bridge/event_hub.hpp"
#include "shell/commands/app_state.hpp"
#include "shell/commands/program_commands.hpp"
#include "shell/commands/shell_operations.hpp"
#include "util/json_read.hpp"

using brisvane::fuzz::require;
using brisvane::util::Json;
namespace shell = brisvane::shell;

namespace {

// Reads every declared argument through its own accessor: an argument that passed the check but
// does not read as its kind fails the handler, which the properties below catch.
shell::Handler echo(std::vector<shell::ArgSpec> specs) {
  return [specs = std::move(specs)](const shell::Args& args) -> shell::CommandResult {
    shell::ResultJson out = shell::ResultJson::object();
    for (const auto& spec : specs) {
      switch (spec.kind) {
        case shell::ArgKind::text:
          out[spec.key] = args.text(spec.key);
          break;
        case shell::ArgKind::boolean:
          out[spec.key] = args.boolean(spec.key);
          break;
        case shell::ArgKind::signed_integer:
          out[spec.key] = args.signed_integer(spec.key);
          break;
        case shell::ArgKind::unsigned_integer:
          out[spec.key] = args.unsigned_integer(spec.key);
          break;
        case shell::ArgKind::text_array:
          out[spec.key] = args.texts(spec.key);
          break;
        case shell::ArgKind::object_array:
        case shell::ArgKind::object:
        case shell::ArgKind::any:
          out[spec.key] = shell::ResultJson(args.json(spec.key));
          break;
      }
    }
    return out;
  };
}

shell::CommandTable echoing(const shell::CommandTable& real) {
  shell::CommandTable table;
  for (const auto& name : real.names()) {
    const shell::CommandSpec* spec = real.find(name);
    table.add({spec->name, spec->args, spec->mode, echo(spec->args)});
  }
  return table;
}

// Whether `value` is what an argument of `spec` may hold, as the command table documents it.
bool fits(const shell::ArgSpec& spec, const Json& value) {
  const auto all = [&](auto element_fits) {
    if (!value.is_array()) return false;
    for (const Json& element : value) {
      if (!element_fits(element)) return false;
    }
    return true;
  };
  switch (spec.kind) {
    case shell::ArgKind::text:
      return value.is_string();
    case shell::ArgKind::boolean:
      return value.is_boolean();
    case shell::ArgKind::signed_integer:
      return brisvane::util::read_int(&value).has_value();
    case shell::ArgKind::unsigned_integer:
      // Digits alone, however large: the integers from 0 to 2^64 - 1 as written.
      return value.is_number_integer() &&
             value.dump().find_first_not_of("0123456789") == std::string::npos;
    case shell::ArgKind::text_array:
      return all([](const Json& e) { return e.is_string(); });
    case shell::ArgKind::object_array:
      return all([&](const Json& e) {
        if (!e.is_object()) return false;
        for (const auto& key : spec.members) {
          if (!e.contains(key) || !e[key].is_string()) return false;
        }
        return true;
      });
    case shell::ArgKind::object:
      return value.is_object();
    case shell::ArgKind::any:
      return true;
  }
  return false;
}

struct Harness {
  shell::EventHub hub;
  shell::AppState app;
  shell::AttachedWindow window;
  brisvane::champions::ArtDownloads art{{"http://127.0.0.1:9"}, hub};
  shell::CommandTable program =
      shell::program_commands({app,
                               std::make_shared<brisvane::lcu::LcuConnector>(
                                   brisvane::platform::fixed_command_line_source(std::nullopt), ""),
                               hub, window, art, "/nonexistent-brisvane-fuzz"});
  shell::CommandTable shell_ops = shell::shell_operations(window);
  shell::Dispatcher dispatcher{echoing(program), echoing(shell_ops), hub, {{2, 40}, {1, 16}}};

  // An input "\x01<entry name>\n<arguments>" is that entry's arguments alone (the kind is the
  // table that has the name), so mutations spend their effort on the argument schemas rather
  // than on finding a well-formed envelope.
  std::string message_from(std::string_view input) const {
    const auto end_of_name = input.find('\n');
    if (!input.starts_with('\x01') || end_of_name == std::string_view::npos) {
      return std::string(input);
    }
    const std::string name(input.substr(1, end_of_name - 1));
    const bool is_command = program.find(name) != nullptr;
    return R"({"id":1,"kind":")" + std::string(is_command ? "command" : "shell") + R"(","name":)" +
           Json(name).dump(-1, ' ', false, Json::error_handler_t::replace) + R"(,"args":)" +
           std::string(input.substr(end_of_name + 1)) + "}";
  }
};

// The answer the message must get: its id, whether it succeeds, and the value it succeeds with.
struct Expected {
  Json id;
  bool ok = false;
  // "-0" is the integer zero, but the parser stores it signed and the table refuses it where an
  // unsigned integer is declared; until that is settled either answer passes.
  bool undecided = false;
  Json value;
  std::string command;  // set when the arguments decide
};

Expected expect(const Harness& harness, const Json& message) {
  Expected expected;
  if (!message.is_object()) return expected;
  const Json* id = brisvane::util::field(message, "id");
  if (id == nullptr || !(id->is_number() || id->is_string())) return expected;
  expected.id = *id;
  const Json* kind = brisvane::util::field(message, "kind");
  const shell::CommandTable* table = nullptr;
  if (kind != nullptr && *kind == "command") table = &harness.program;
  if (kind != nullptr && *kind == "shell") table = &harness.shell_ops;
  const auto name = brisvane::util::text_field(message, "name");
  if (table == nullptr || !name) return expected;
  const shell::CommandSpec* spec = table->find(*name);
  if (spec == nullptr) return expected;
  const Json* args = brisvane::util::field(message, "args");
  const Json no_args = Json::object();
  if (args == nullptr) args = &no_args;
  if (!args->is_object()) return expected;
  expected.command = *name;
  expected.value = Json::object();
  for (const auto& arg : spec->args) {
    const Json* value = brisvane::util::field(*args, arg.key);
    if (value == nullptr || !fits(arg, *value)) return expected;
    if (arg.kind == shell::ArgKind::unsigned_integer && !value->is_number_unsigned()) {
      expected.undecided = true;
    }
    expected.value[arg.key] = *value;
  }
  expected.ok = true;
  return expected;
}

std::atomic<std::uint64_t> replies{0};
std::uint64_t messages = 0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness harness;
  const std::string built =
      harness.message_from(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string_view message = built;

  require(replies.load() == messages, "every message is answered exactly once");
  ++messages;
  std::promise<std::string> answered;
  auto answer_text = answered.get_future();
  harness.dispatcher.handle(message, [&answered](std::string answer) {
    replies.fetch_add(1);
    answered.set_value(std::move(answer));
  });
  const auto answer = brisvane::util::parse_json(answer_text.get());
  require(answer && answer->is_object(), "the answer is a JSON object");
  const Json* ok = brisvane::util::field(*answer, "ok");
  require(ok != nullptr && ok->is_boolean(), "the answer says whether it succeeded");
  const Json* error = brisvane::util::field(*answer, "error");
  require(*ok || (error != nullptr && error->is_string() &&
                  !error->get_ref<const std::string&>().empty()),
          "a failure says why");

  const Json* id = brisvane::util::field(*answer, "id");
  require(id != nullptr, "the answer has an id, null when none could be read");

  const Json reference = Json::parse(message.begin(), message.end(), nullptr, false);
  if (!brisvane::util::parse_json(message) && !reference.is_discarded()) {
    // Text the reading rules for outside input refuse (nesting beyond the limit, a raw NUL) may
    // be refused as malformed or read as nlohmann reads it.
    const Json* message_id = brisvane::util::field(reference, "id");
    require(id->is_null() || (message_id != nullptr && *id == *message_id),
            "a deep message keeps its id or has none");
    return 0;
  }

  const Expected expected = expect(harness, reference);
  require(*id == expected.id, "the answer carries the message's id");
  if (!*ok && !expected.command.empty()) {
    const auto& text = error->get<std::string>();
    require(text.find("`" + expected.command + "`") != std::string::npos,
            "an argument error names the command");
    // The echo handlers never fail on their own: a failure from one means the check let through
    // a value that its accessor refuses.
    require(!text.starts_with("command `"), "arguments are refused before the handler runs");
  }
  if (expected.undecided && !*ok) return 0;
  require(*ok == expected.ok, "a message succeeds exactly when it is well formed");
  if (*ok) {
    const Json* value = brisvane::util::field(*answer, "value");
    require(value != nullptr && *value == expected.value,
            "the handler sees the declared arguments");
  }
  return 0;
}
