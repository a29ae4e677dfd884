import { BridgeError } from "./client";
import { callNative } from "./core";

// The shell's own operations (window control, process, opener), as opposed to program commands.
async function shellCall(name: string, args?: Record<string, unknown>): Promise<unknown> {
  return callNative("shell", name, args);
}

async function voidCall(name: string, args?: Record<string, unknown>): Promise<void> {
  await shellCall(name, args);
}

export const shell = {
  appVersion: async (): Promise<string> => {
    const version = await shellCall("app.version");
    if (typeof version !== "string") throw new BridgeError("app.version answered no text");
    return version;
  },
  window: {
    minimize: () => voidCall("window.minimize"),
    maximize: () => voidCall("window.maximize"),
    unmaximize: () => voidCall("window.unmaximize"),
    toggleMaximize: () => voidCall("window.toggle_maximize"),
    isMaximized: async (): Promise<boolean> => (await shellCall("window.is_maximized")) === true,
    close: () => voidCall("window.close"),
    startDragging: () => voidCall("window.start_dragging"),
  },
  process: {
    exit: (code = 0) => voidCall("process.exit", { code }),
    restart: () => voidCall("process.restart"),
  },
  opener: {
    openUrl: (url: string) => voidCall("opener.open_url", { url }),
  },
  asset: {
    // A URL the page can load for a local file (absolute path); rejects where files are not served.
    fileUrl: async (path: string): Promise<string> => {
      const url = await shellCall("asset.file_url", { path });
      if (typeof url !== "string") throw new BridgeError("asset.file_url answered no text");
      return url;
    },
  },
};

export interface WindowResized {
  maximized: boolean;
}

export function parseWindowResized(payload: unknown): WindowResized | null {
  const maximized = (payload as { maximized?: unknown } | null)?.maximized;
  return typeof maximized === "boolean" ? { maximized } : null;
}
