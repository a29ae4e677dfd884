import { afterAll, beforeEach, describe, expect, it } from "vitest";

import { commands, shell, installTransport } from ".";
import shellOperations from "../../src/shell/commands/shell_operations.cpp?raw";
import { createDetachedTransport } from "./transport";
import { TestTransport } from "./test-transport";

describe("typed wrappers", () => {
  let native: TestTransport;

  beforeEach(() => {
    native = new TestTransport();
    installTransport(native);
  });
  afterAll(() => installTransport(createDetachedTransport()));

  // The wrappers that shape their arguments rather than pass them through.
  it.each([
    ["setAutoAccept", () => commands.setAutoAccept(true), "set_auto_accept", { enabled: true }],
    [
      "setStartOnBoot",
      () => commands.setStartOnBoot(false),
      "set_start_on_boot",
      { enabled: false },
    ],
    [
      "cleanupDuplicateUninstallEntries",
      () => commands.cleanupDuplicateUninstallEntries("1.0.68"),
      "cleanup_duplicate_uninstall_entries",
      { currentVersion: "1.0.68" },
    ],
    [
      "prepareChampionArtCache",
      () => commands.prepareChampionArtCache("16.1.1", [{ name: "Ahri", key: "Ahri" }]),
      "prepare_champion_art_cache",
      { version: "16.1.1", champions: [{ name: "Ahri", key: "Ahri" }] },
    ],
    [
      "openUrl",
      () => commands.openUrl("https://x.test/a b"),
      "open_url",
      { url: "https://x.test/a b" },
    ],
    ["process.exit", () => shell.process.exit(3), "process.exit", { code: 3 }],
    ["process.exit without a code", () => shell.process.exit(), "process.exit", { code: 0 }],
    [
      "opener.openUrl",
      () => shell.opener.openUrl("https://x.test/"),
      "opener.open_url",
      { url: "https://x.test/" },
    ],
  ])("%s sends its arguments by their names", async (_name, call, name, args) => {
    native.handle("command", name, () => null).handle("shell", name, () => null);
    await call();
    expect(native.requests).toEqual([expect.objectContaining({ name, args })]);
  });

  it("resolves shell operations to nothing and keeps a command's null", async () => {
    native
      .handle("shell", "window.close", () => null)
      .handle("command", "stop_automation", () => null);
    await expect(shell.window.close()).resolves.toBeUndefined();
    await expect(commands.stopAutomation()).resolves.toBeNull();
  });

  it("sends only names the native side registers", async () => {
    const registered = (source: string) =>
      new Set([...source.matchAll(/table\.add\(\s*\{\s*"([a-z_.]+)"/g)].map((m) => m[1]));
    // The program's commands are registered by their groups' files.
    const programCommands = Object.values(
      import.meta.glob<string>("../../src/shell/commands/*_commands.cpp", {
        query: "?raw",
        import: "default",
        eager: true,
      }),
    ).join("\n");
    const known = { command: registered(programCommands), shell: registered(shellOperations) };
    const wrappers = [
      ...Object.values(commands),
      ...Object.values(shell).flatMap((v) => (typeof v === "function" ? [v] : Object.values(v))),
    ] as ((...args: unknown[]) => Promise<unknown>)[];
    for (const call of wrappers) await call("x", []).catch(() => {});

    expect(native.requests).toHaveLength(wrappers.length);
    const unknown = native.requests.filter((r) => !known[r.kind].has(r.name));
    expect(unknown.map((r) => `${r.kind} ${r.name}`)).toEqual([]);
  });

  it.each([
    ["check_lcu answering text", "check_lcu", "true", () => commands.checkLcu()],
    [
      "debug_champ_select answering a number",
      "debug_champ_select",
      5,
      () => commands.debugChampSelect(),
    ],
  ])("rejects a result of the wrong type: %s", async (_name, name, value, call) => {
    native.handle("command", name, () => value);
    await expect(call()).rejects.toThrow("answered");
  });

  it("rejects app.version answered with something other than text", async () => {
    native.handle("shell", "app.version", () => null);
    await expect(shell.appVersion()).rejects.toThrow("no text");
  });
});
