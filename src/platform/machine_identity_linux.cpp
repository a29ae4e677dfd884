#include <fstream>
#include <iterator>

#include "platform/machine_identity.hpp"

namespace brisvane::platform {
namespace {

// DMI and machine-id files are a line or two; anything larger is not one of them.
constexpr std::size_t kMaxValueBytes = 4096;

std::optional<std::string> read_small_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(kMaxValueBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) return std::nullopt;
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxValueBytes) return std::nullopt;
  return text;
}

std::filesystem::path under(const std::filesystem::path& root, std::string_view absolute) {
  return root / std::filesystem::path(absolute).relative_path();
}

}  // namespace

MachineValues read_machine_values(const std::filesystem::path& root) {
  MachineValues values;
  values.machine_guid = read_small_file(under(root, "/etc/machine-id"));
  if (!values.machine_guid) {
    values.machine_guid = read_small_file(under(root, "/var/lib/dbus/machine-id"));
  }
  values.system_uuid = read_small_file(under(root, "/sys/class/dmi/id/product_uuid"));
  values.bios_serial = read_small_file(under(root, "/sys/class/dmi/id/product_serial"));
  values.baseboard_serial = read_small_file(under(root, "/sys/class/dmi/id/board_serial"));
  return values;
}

}  // namespace brisvane::platform
