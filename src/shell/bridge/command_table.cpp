#include "shell/bridge/command_table.hpp"

#include <limits>
#include <stdexcept>

namespace brisvane::shell {
namespace {

using Json = nlohmann::json;

std::string_view expectation(const ArgSpec& spec) {
  switch (spec.kind) {
    case ArgKind::text:
      return "expected a string";
    case ArgKind::boolean:
      return "expected a boolean";
    case ArgKind::signed_integer:
      return "expected a signed integer";
    case ArgKind::unsigned_integer:
      return "expected an unsigned integer";
    case ArgKind::text_array:
      return "expected an array of strings";
    case ArgKind::object_array:
      return "expected an array of objects with string members";
    case ArgKind::object:
      return "expected an object";
    case ArgKind::any:
      return "expected a value";
  }
  return "expected a value";
}

bool fits(const ArgSpec& spec, const Json& value) {
  switch (spec.kind) {
    case ArgKind::text:
      return value.is_string();
    case ArgKind::boolean:
      return value.is_boolean();
    case ArgKind::signed_integer:
      // Numbers written with a fraction or exponent parse as floating point and do not count.
      if (value.is_number_unsigned()) {
        return value.get<std::uint64_t>() <=
               static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
      }
      return value.is_number_integer();
    case ArgKind::unsigned_integer:
      // The parser stores every non-negative integer as unsigned; negatives are signed.
      return value.is_number_unsigned();
    case ArgKind::text_array:
      if (!value.is_array()) return false;
      for (const auto& element : value) {
        if (!element.is_string()) return false;
      }
      return true;
    case ArgKind::object_array:
      if (!value.is_array()) return false;
      for (const auto& element : value) {
        if (!element.is_object()) return false;
        for (const auto& member : spec.members) {
          const auto found = element.find(member);
          if (found == element.end() || !found->is_string()) return false;
        }
      }
      return true;
    case ArgKind::object:
      return value.is_object();
    case ArgKind::any:
      return true;
  }
  return false;
}

std::string invalid(const CommandSpec& command, const ArgSpec& arg, std::string_view what) {
  return "invalid args `" + arg.key + "` for command `" + command.name + "`: " + std::string(what);
}

}  // namespace

const Json& Args::at(std::string_view key) const {
  const auto found = values_.find(key);
  if (found == values_.end()) {
    throw std::logic_error("argument `" + std::string(key) + "` was not declared");
  }
  return *found;
}

const std::string& Args::text(std::string_view key) const {
  return at(key).get_ref<const std::string&>();
}

bool Args::boolean(std::string_view key) const {
  return at(key).get<bool>();
}

std::int64_t Args::signed_integer(std::string_view key) const {
  return at(key).get<std::int64_t>();
}

std::uint64_t Args::unsigned_integer(std::string_view key) const {
  const auto& value = at(key);
  if (!value.is_number_unsigned()) {
    throw std::logic_error("argument `" + std::string(key) + "` is not unsigned");
  }
  return value.get<std::uint64_t>();
}

std::vector<std::string> Args::texts(std::string_view key) const {
  return at(key).get<std::vector<std::string>>();
}

const Json& Args::json(std::string_view key) const {
  return at(key);
}

void CommandTable::add(CommandSpec spec) {
  if (!spec.handler) throw std::logic_error("command `" + spec.name + "` has no handler");
  auto name = spec.name;
  if (!specs_.emplace(std::move(name), std::move(spec)).second) {
    throw std::logic_error("command registered twice");
  }
}

const CommandSpec* CommandTable::find(std::string_view name) const {
  const auto found = specs_.find(name);
  return found == specs_.end() ? nullptr : &found->second;
}

std::vector<std::string> CommandTable::names() const {
  std::vector<std::string> out;
  for (const auto& [name, spec] : specs_) out.push_back(name);
  return out;
}

util::Result<Args, std::string> read_args(const CommandSpec& spec, const Json& args) {
  using Out = util::Result<Args, std::string>;
  Json values = Json::object();
  for (const auto& arg : spec.args) {
    const auto found = args.find(arg.key);
    if (found == args.end()) {
      return Out::failure(invalid(spec, arg, "missing required key `" + arg.key + "`"));
    }
    if (!fits(arg, *found)) return Out::failure(invalid(spec, arg, expectation(arg)));
    values[arg.key] = *found;
  }
  return Args(std::move(values));
}

}  // namespace brisvane::shell
