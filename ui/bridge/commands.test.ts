import { afterAll, beforeEach, describe, expect, it } from "vitest";

import { commands, shell, useTransport } from ".";
import { createDetachedTransport } from "./transport";
import { TestTransport } from "./test-transport";

const champions = {
  pickChamp: "Ahri",
  pickChampBackup: "Lux",
  pickChampThird: "",
  banChamp: "Zed",
  banChampBackup: "",
  banChampThird: "",
};

describe("typed wrappers", () => {
  let native: TestTransport;

  beforeEach(() => {
    native = new TestTransport();
    useTransport(native);
  });
  afterAll(() => useTransport(createDetachedTransport()));

  const start = {
    ...champions,
    queueId: 420,
    autoAccept: true,
    acceptMode: "instant" as const,
    playAgain: false,
    autoLockDelay: 5,
  };

  it.each([
    [
      "startAutomation",
      () => commands.startAutomation(start),
      "command",
      "start_automation",
      start,
      null,
    ],
    ["stopAutomation", () => commands.stopAutomation(), "command", "stop_automation", {}, null],
    [
      "updateAutomationChampions",
      () => commands.updateAutomationChampions(champions),
      "command",
      "update_automation_champions",
      champions,
      null,
    ],
    [
      "setAutoAccept",
      () => commands.setAutoAccept(true),
      "command",
      "set_auto_accept",
      { enabled: true },
      null,
    ],
    ["checkLcu", () => commands.checkLcu(), "command", "check_lcu", {}, true],
    [
      "debugChampSelect",
      () => commands.debugChampSelect(),
      "command",
      "debug_champ_select",
      {},
      "{}",
    ],
    ["hideMainWindow", () => commands.hideMainWindow(), "command", "hide_main_window", {}, null],
    ["appVersion", () => shell.appVersion(), "shell", "app.version", {}, "1.0.68"],
    ["window.minimize", () => shell.window.minimize(), "shell", "window.minimize", {}, null],
    ["window.maximize", () => shell.window.maximize(), "shell", "window.maximize", {}, null],
    ["window.unmaximize", () => shell.window.unmaximize(), "shell", "window.unmaximize", {}, null],
    [
      "window.toggleMaximize",
      () => shell.window.toggleMaximize(),
      "shell",
      "window.toggle_maximize",
      {},
      null,
    ],
    [
      "window.isMaximized",
      () => shell.window.isMaximized(),
      "shell",
      "window.is_maximized",
      {},
      false,
    ],
    ["window.close", () => shell.window.close(), "shell", "window.close", {}, null],
    [
      "window.startDragging",
      () => shell.window.startDragging(),
      "shell",
      "window.start_dragging",
      {},
      null,
    ],
    ["process.exit", () => shell.process.exit(3), "shell", "process.exit", { code: 3 }, null],
    ["process.restart", () => shell.process.restart(), "shell", "process.restart", {}, null],
    [
      "opener.openUrl",
      () => shell.opener.openUrl("https://x.test/a b"),
      "shell",
      "opener.open_url",
      { url: "https://x.test/a b" },
      null,
    ],
  ])(
    "%s sends its message and decodes the answer",
    async (_name, call, kind, name, args, reply) => {
      native.handle(kind as "command" | "shell", name, () => reply);
      // Shell operations without a result resolve to nothing; commands keep the null.
      await expect(call()).resolves.toEqual(kind === "shell" && reply === null ? undefined : reply);
      expect(native.requests).toEqual([expect.objectContaining({ kind, name, args })]);
    },
  );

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
