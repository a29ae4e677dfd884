import { beforeEach, describe, expect, it } from "vitest";

import { freshPage, testServices } from "../testing/page";
import type { TestTransport } from "../bridge/test-transport";
import { appStore } from "../state/app";
import { sessionStore, kGuestSession } from "../state/session";
import {
  addFriend,
  leaderboardStore,
  loadLeaderboard,
  parseFriend,
  regionLabel,
  removeFriend,
  tierColour,
  tierText,
} from "./leaderboard";
import { entry } from "./test-entries";

describe("texts", () => {
  it.each([
    ["MASTER", "I", "Master", "#A855F7"],
    ["GRANDMASTER", "I", "Grandmaster", "#EF4444"],
    ["CHALLENGER", "I", "Challenger", "#F4C874"],
    ["IRON", "IV", "Iron IV", "#6B7280"],
    ["gold", "II", "Gold II", "#FBBF24"],
    ["UNRANKED", "", "Unranked", null],
    ["WOOD", "I", "Wood I", null],
  ])("%s %s reads %s in %s", (tier, rank, text, colour) => {
    expect(tierText(tier, rank)).toBe(text);
    expect(tierColour(tier)).toBe(colour);
  });

  it.each([
    ["kr", "KR"],
    ["oc1", "OCE"],
    ["xx9", "NA"],
  ])("region %s is labelled %s", (value, label) => {
    expect(regionLabel(value)).toBe(label);
  });

  it.each([
    ["Faker#KR1", { name: "Faker", tag: "KR1" }],
    [" Faker # KR1 #x", { name: "Faker", tag: "KR1" }],
    ["Faker", "no-hash"],
    ["#KR1", null],
    ["Faker#", null],
  ])("friend %j", (text, expected) => {
    expect(parseFriend(text)).toEqual(expected);
  });
});

describe("leaderboard actions", () => {
  let native: TestTransport;
  const calls: { name: string; args: Record<string, unknown> }[] = [];
  const { services } = testServices();

  beforeEach(() => {
    ({ native } = freshPage());
    calls.length = 0;
    leaderboardStore.setState(leaderboardStore.getInitialState(), true);
    sessionStore.setState({ session: { ...kGuestSession, uid: "u1", idToken: "tok" } });
    appStore.getState().setRiotId({ name: " Quill ", tag: " ", region: "euw1" });
    for (const name of ["fetch_leaderboard", "add_friend", "remove_friend"]) {
      native.handle("command", name, (args) => {
        calls.push({ name, args: args as Record<string, unknown> });
        if (name === "fetch_leaderboard") {
          return {
            success: true,
            message: "",
            entries: [entry({ is_self: true }), entry({ name: "Bo" })],
          };
        }
        return { success: true, message: "Friend added." };
      });
    }
  });

  it("loads with the trimmed Riot ID and NA1 for an empty tag", async () => {
    await loadLeaderboard(services);
    expect(calls).toEqual([
      {
        name: "fetch_leaderboard",
        args: { uid: "u1", idToken: "tok", selfName: "Quill", selfTag: "NA1", selfRegion: "euw1" },
      },
    ]);
    expect(leaderboardStore.getState()).toMatchObject({ loading: false, message: "" });
    expect(leaderboardStore.getState().entries.map((e) => e.name)).toEqual(["Quill", "Bo"]);
  });

  it("shows a failed load in the message line", async () => {
    native.handle("command", "fetch_leaderboard", () => {
      throw new Error("offline");
    });
    await loadLeaderboard(services);
    expect(leaderboardStore.getState().message).toBe("Error: offline");
  });

  it("shows only the newest of overlapping loads, and keeps a message given meanwhile", async () => {
    const answers: ((entries: ReturnType<typeof entry>[]) => void)[] = [];
    native.handle(
      "command",
      "fetch_leaderboard",
      () =>
        new Promise((resolve) =>
          answers.push((entries) => resolve({ success: true, message: "", entries })),
        ),
    );
    const older = loadLeaderboard(services);
    const newer = loadLeaderboard(services);
    await expect.poll(() => answers.length).toBe(2);
    answers[1]?.([entry({ name: "Newer" })]);
    await newer;
    leaderboardStore.setState({ addText: "Faker" });
    await addFriend(services, "kr");
    answers[0]?.([entry({ name: "Older" })]);
    await older;
    expect(leaderboardStore.getState().entries.map((e) => e.name)).toEqual(["Newer"]);
    expect(leaderboardStore.getState()).toMatchObject({
      loading: false,
      message: "Use format: Name#Tag",
    });
  });

  it.each([
    ["Faker", "Use format: Name#Tag"],
    ["#KR1", ""],
  ])("adds nothing for %j", async (text, message) => {
    leaderboardStore.setState({ addText: text });
    await addFriend(services, "kr");
    expect(calls).toEqual([]);
    expect(leaderboardStore.getState().message).toBe(message);
  });

  it("adds a friend, clears the field and reloads", async () => {
    leaderboardStore.setState({ addText: " Faker # KR1 " });
    await addFriend(services, "kr");
    expect(calls.map((c) => c.name)).toEqual(["add_friend", "fetch_leaderboard"]);
    expect(calls[0]?.args).toMatchObject({ name: "Faker", tag: "KR1", region: "kr" });
    expect(leaderboardStore.getState()).toMatchObject({ addText: "", message: "" });
  });

  it("keeps the field and shows the message of a refused add", async () => {
    native.handle("command", "add_friend", () => ({ success: false, message: "Already added." }));
    leaderboardStore.setState({ addText: "Faker#KR1" });
    await addFriend(services, "kr");
    expect(leaderboardStore.getState()).toMatchObject({
      addText: "Faker#KR1",
      message: "Already added.",
    });
  });

  it("removes every entry of the friend without reloading", async () => {
    leaderboardStore.setState({
      entries: [
        entry({ is_self: true }),
        entry({ name: "Bo" }),
        entry({ name: "Bo" }),
        entry({ name: "Bo", tag: "NA1" }),
      ],
    });
    await removeFriend(services, { name: "Bo", tag: "EUW" });
    expect(calls.map((c) => c.name)).toEqual(["remove_friend"]);
    expect(leaderboardStore.getState().entries.map((e) => `${e.name}#${e.tag}`)).toEqual([
      "Quill#EUW",
      "Bo#NA1",
    ]);
  });
});
