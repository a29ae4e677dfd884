#pragma once

// Stable properties of this machine that identify it across starts: the operating system's
// machine ID and the firmware's system UUID and serial numbers. Values come back raw, as the
// system holds them (with any line end); judging whether a value is usable is the caller's part.

#include <filesystem>
#include <optional>
#include <string>

namespace brisvane::platform {

struct MachineValues {
  std::optional<std::string> machine_guid;      // the installation's own ID
  std::optional<std::string> system_uuid;       // the firmware's system UUID
  std::optional<std::string> bios_serial;       // the system serial number the firmware reports
  std::optional<std::string> baseboard_serial;  // the mainboard's serial number
};

// On Linux: /etc/machine-id (else /var/lib/dbus/machine-id) and the DMI files under
// /sys/class/dmi/id, all read below `root`, so tests can hand in a tree of their own. A file that
// is missing or unreadable (the serials are root-only on most systems) yields nothing.
MachineValues read_machine_values(const std::filesystem::path& root = "/");

}  // namespace brisvane::platform
