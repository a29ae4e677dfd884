import { callNative } from "./core";

// The shell's updater and the one public configuration read, typed once.

// An update the shell's updater offers: its version and release notes.
export interface UpdateOffer {
  version: string;
  notes: string;
}

export interface UpdaterBridge {
  // An offer of a newer version, or null when this one is current.
  check(): Promise<UpdateOffer | null>;
  // Downloads the package of the offer the last check found, refuses it unless its signature
  // verifies, and installs it; the caller restarts.
  downloadAndInstall(offer: UpdateOffer): Promise<void>;
  restart(): Promise<void>;
}

export function decodeOffer(value: unknown): UpdateOffer | null {
  if (typeof value !== "object" || value === null) return null;
  const offer = value as { version?: unknown; body?: unknown; notes?: unknown };
  if (typeof offer.version !== "string" || offer.version === "") return null;
  const notes =
    typeof offer.body === "string"
      ? offer.body
      : typeof offer.notes === "string"
        ? offer.notes
        : "";
  return { version: offer.version, notes };
}

export const updaterBridge: UpdaterBridge = {
  check: async () => decodeOffer(await callNative("shell", "updater.check")),
  // The shell installs the offer its own last check found, never one named by the page.
  downloadAndInstall: async () => {
    await callNative("shell", "updater.download_and_install");
  },
  restart: async () => {
    await callNative("shell", "process.restart");
  },
};

// The `config/app` document as the native side read it, or null.
export async function getAppConfig(): Promise<unknown> {
  return callNative("command", "get_app_config", {});
}
