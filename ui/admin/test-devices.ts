import type { AdminDevice } from "../bridge/admin-commands";

// A device record as the admin commands answer it, every field empty unless given.
export function device(id: string, over: Partial<AdminDevice> = {}): AdminDevice {
  return {
    device_id: id,
    legacy_device_id: "",
    device_name: "",
    admin_label: "",
    username: "",
    email: "",
    uid: "",
    app_version: "",
    banned: false,
    reason: "",
    created: "",
    last_seen: "",
    ...over,
  };
}
