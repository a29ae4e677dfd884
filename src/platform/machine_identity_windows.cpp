// The machine's identity on Windows: the installation's MachineGuid from the registry and the
// firmware values from WMI, each read by its console tool under the query bound.

#include <sstream>

#include "platform/bounded_program.hpp"
#include "platform/machine_identity.hpp"

namespace brisvane::platform {

namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string trim_ascii(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

bool same_ascii_letters(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// `reg query ... /v MachineGuid`: the last word of the first line that names the value.
std::optional<std::string> machine_guid() {
  const auto output =
      run_bounded("reg", {"query", "HKLM\\SOFTWARE\\Microsoft\\Cryptography", "/v", "MachineGuid"});
  if (!output) return std::nullopt;
  for (const auto& line : lines_of(*output)) {
    if (line.find("MachineGuid") == std::string::npos) continue;
    const std::string trimmed = trim_ascii(line);
    const auto space = trimmed.find_last_of(" \t");
    return space == std::string::npos ? trimmed : trimmed.substr(space + 1);
  }
  return std::nullopt;
}

// `wmic <class> get <property> /value`: the text after "=" on the line whose key is `key`.
std::optional<std::string> wmic_value(const std::string& wmi_class, const std::string& property,
                                      const std::string& key) {
  const auto output = run_bounded("wmic", {wmi_class, "get", property, "/value"});
  if (!output) return std::nullopt;
  for (const auto& line : lines_of(*output)) {
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    if (same_ascii_letters(trim_ascii(line.substr(0, equals)), key)) {
      return line.substr(equals + 1);
    }
  }
  return std::nullopt;
}

}  // namespace

MachineValues read_machine_values(const std::filesystem::path&) {
  MachineValues values;
  values.machine_guid = machine_guid();
  values.system_uuid = wmic_value("csproduct", "uuid", "UUID");
  values.bios_serial = wmic_value("bios", "serialnumber", "SerialNumber");
  values.baseboard_serial = wmic_value("baseboard", "serialnumber", "SerialNumber");
  return values;
}

}  // namespace brisvane::platform
