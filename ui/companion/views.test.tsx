// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterAll, afterEach, beforeEach, describe, expect, it } from "vitest";

import { installTransport } from "../bridge";
import type { TestTransport } from "../bridge/test-transport";
import { createDetachedTransport } from "../bridge/transport";
import { callsOf, freshDashboard, type DashboardPage } from "../testing/dashboard";
import { DraftPlanTab } from "../dashboard";
import { ServicesProvider } from "../services/services";
import { appStore } from "../state/app";
import { activeProfile, defaultProfile, draftStore } from "../state/draft";
import { kGuestSession, sessionStore } from "../state/session";
import { statusStore } from "../state/status";
import { storage } from "../storage/local";
import { DebugLog } from "./DebugLog";
import { DodgeTimerBar } from "./DodgeTimerBar";
import { dodgeTimerStore } from "./dodge-timer";
import { PersonalBanListCard } from "./PersonalBanListCard";
import { SmartBansCard } from "./ToolsCards";
import { exportText } from "./debug-log";

let page: DashboardPage;
let native: TestTransport;

beforeEach(() => {
  page = freshDashboard();
  native = page.native;
});
afterEach(cleanup);
afterAll(() => installTransport(createDetachedTransport()));

const flush = () => act(async () => {});
const withServices = (node: React.ReactNode) => (
  <ServicesProvider services={page.services}>{node}</ServicesProvider>
);
const plan = (over: Partial<ReturnType<typeof defaultProfile>>) =>
  act(() => draftStore.setState({ profiles: [{ ...defaultProfile(), ...over }] }));
const bans = () => {
  const p = activeProfile(draftStore.getState());
  return [p.ban_champ, p.ban_backup, p.ban_third];
};

describe("suggested-ban chips", () => {
  it("offers the counters of the pick and fills the first empty ban slot", () => {
    render(withServices(<DraftPlanTab />));
    expect(screen.queryByTestId("suggested-bans")).toBeNull();
    plan({ pick_champ: "Aatrox" });
    expect(screen.getByText("Suggested bans vs Aatrox")).toBeTruthy();
    const chip = screen.getByRole("button", { name: "Ban Vayne" });
    expect(chip.getAttribute("title")).toBe("Counter pick vs Aatrox");
    fireEvent.click(chip);
    expect(bans()).toEqual(["Vayne", "", ""]);
    expect(page.smartBan.at(-1)).toEqual({
      eventType: "suggested_ban_accepted",
      fields: { banChampion: "Vayne", source: "Counter pick vs Aatrox" },
    });
    // Vayne is banned now: the chips move on.
    expect(screen.queryByRole("button", { name: "Ban Vayne" })).toBeNull();
    expect(screen.getByRole("button", { name: "Ban Gwen" })).toBeTruthy();
  });

  it("with all three bans filled only sends the event", () => {
    render(withServices(<DraftPlanTab />));
    plan({ pick_champ: "Aatrox", ban_champ: "Zed", ban_backup: "Yone", ban_third: "Ahri" });
    fireEvent.click(screen.getByRole("button", { name: "Ban Vayne" }));
    expect(bans()).toEqual(["Zed", "Yone", "Ahri"]);
    expect(page.smartBan).toHaveLength(1);
  });
});

describe("personal ban list", () => {
  beforeEach(() => {
    sessionStore.setState({ session: { ...kGuestSession, uid: "u1", idToken: "tok" } });
  });

  it("splits a pasted Name#Tag into both fields", () => {
    render(withServices(<PersonalBanListCard />));
    fireEvent.paste(screen.getByPlaceholderText("Riot name or Name#Tag"), {
      clipboardData: { getData: () => "  Quill # EUW # x " },
    });
    expect(appStore.getState()).toMatchObject({ riotName: "Quill", riotTag: "EUW" });
  });

  it.each([
    [
      "",
      "Aatrox",
      "Enter your Riot name first.",
      () => appStore.getState().setRiotId({ name: "Q" }),
    ],
    [
      "Quill",
      "",
      "Set a pick first.",
      () => draftStore.setState({ profiles: [{ ...defaultProfile(), pick_champ: "Aatrox" }] }),
    ],
  ])("refuses name %j with pick %j until it is given", async (name, pick, message, supply) => {
    render(withServices(<PersonalBanListCard />));
    act(() => appStore.getState().setRiotId({ name }));
    plan({ pick_champ: pick });
    fireEvent.click(screen.getByRole("button", { name: "Build My Ban List" }));
    await flush();
    expect(screen.getByTestId("ban-list-status").textContent).toBe(message);
    expect(screen.getByTestId("ban-list-status").dataset["problem"]).toBe("true");
    expect(callsOf(native, "get_ban_suggestions")).toEqual([]);
    // Once the player gives what was missing, the refusal no longer stands.
    act(supply);
    expect(screen.queryByTestId("ban-list-status")).toBeNull();
  });

  it("answers the Smart Bans card's button in that card", async () => {
    native.handle("command", "get_ban_suggestions", () => ({
      success: true,
      message: "Built your personal ban list from 5 games.",
      suggestions: [{ champion: "Darius", games_vs: 3, losses: 2, win_rate: 0.33, reason: "" }],
      games_analyzed: 5,
    }));
    render(withServices(<SmartBansCard />));
    act(() => appStore.getState().setRiotId({ name: "Quill" }));
    const card = screen.getByRole("region", { name: "Smart Bans" });
    fireEvent.click(within(card).getByRole("button", { name: "Analyze Smart Bans" }));
    await flush();
    expect(within(card).getByRole("status").textContent).toBe("Set a pick first.");
    plan({ pick_champ: "Aatrox" });
    fireEvent.click(within(card).getByRole("button", { name: "Analyze Smart Bans" }));
    await flush();
    expect(within(card).getByRole("status").textContent).toBe(
      "Built your personal ban list from 5 games.",
    );
    expect(within(card).getByText("Top threats from 5 games - click to ban")).toBeTruthy();
    fireEvent.click(within(card).getByTestId("threat-row"));
    expect(bans()).toEqual(["Darius", "", ""]);
  });

  it("builds the list and accepts a threat into the ban slot", async () => {
    native.handle("command", "get_ban_suggestions", () => ({
      success: true,
      message: "Built your personal ban list from 12 games.",
      suggestions: [
        {
          champion: "Darius",
          games_vs: 4,
          losses: 3,
          win_rate: 0.25,
          reason: "3 losses in 4 games",
        },
        { champion: "Garen", games_vs: 2, losses: 1, win_rate: 0.45, reason: "" },
      ],
      games_analyzed: 12,
    }));
    render(withServices(<PersonalBanListCard />));
    act(() => appStore.getState().setRiotId({ name: " Quill ", tag: "", region: "euw1" }));
    plan({ pick_champ: "Aatrox", ban_champ: "Zed" });
    fireEvent.click(screen.getByRole("button", { name: "Build My Ban List" }));
    await flush();
    expect(callsOf(native, "get_ban_suggestions")).toEqual([
      {
        summonerName: "Quill",
        tagLine: "NA1",
        region: "euw1",
        pickChamp: "Aatrox",
        pickBackup: "",
        idToken: "tok",
      },
    ]);
    expect(screen.getByText("Top threats from 12 games - click to ban")).toBeTruthy();
    const rows = screen.getAllByTestId("threat-row");
    const text = (r: HTMLElement) =>
      `${r.querySelector(".threat-text")?.textContent}${r.querySelector(".threat-rate")?.textContent}`;
    expect(rows.map(text)).toEqual([
      "Darius3/4 losses - strong25%",
      "Garen1/2 losses - emerging45%",
    ]);
    expect(screen.getByTestId("ban-list-status").dataset["problem"]).toBe("false");
    expect(storage.summonerName.get()).toBe("Quill");
    fireEvent.click(rows[0]!);
    expect(bans()).toEqual(["Zed", "Darius", ""]);
    expect(page.smartBan.map((e) => [e.eventType, e.fields.source])).toEqual([
      ["smart_ban_analysis", "personal_ban_list"],
      ["suggested_ban_accepted", "personal_ban_list"],
    ]);
  });
});

describe("dodge timer bar", () => {
  it("starts a manual timer, counts it down and clears it", () => {
    render(withServices(<DodgeTimerBar />));
    expect(screen.getByText("Watching Riot queue restrictions.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Add a timer manually" }));
    fireEvent.click(screen.getByRole("button", { name: "Long timer 30 min" }));
    expect(screen.getByText("Manual dodge timer")).toBeTruthy();
    expect(screen.getByText("10 LP estimated penalty")).toBeTruthy();
    expect(screen.getByTestId("dodge-remaining").textContent).toBe("30m 00s");
    act(() => dodgeTimerStore.getState().tick());
    expect(screen.getByTestId("dodge-remaining").textContent).toBe("29m 59s");
    expect(storage.dodgeTimer.get()).not.toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Clear timer" }));
    expect(storage.dodgeTimer.get()).toBeNull();
    expect(screen.getByText("Automatic detection enabled")).toBeTruthy();
  });

  it("shows an automatic penalty with its reason and keeps it dismissed", () => {
    render(withServices(<DodgeTimerBar />));
    const now = page.services.clock();
    const answer = { active: true, connected: true, seconds: 95, reason: "Queue dodge" };
    act(() => dodgeTimerStore.getState().receive(answer, now));
    expect(screen.getByText("Queue penalty detected")).toBeTruthy();
    expect(screen.getByText("Queue dodge")).toBeTruthy();
    expect(screen.getByTestId("dodge-remaining").textContent).toBe("1m 35s");
    fireEvent.click(screen.getByRole("button", { name: "Dismiss" }));
    act(() => dodgeTimerStore.getState().receive({ ...answer, seconds: 92 }, now + 3000));
    expect(screen.queryByText("Queue penalty detected")).toBeNull();
  });
});

describe("Debug Log", () => {
  it("filters by phase and dumps the session as champion-select lines", async () => {
    native.handle("command", "debug_champ_select", () => '{"timer":{"phase":"BAN_PICK"}}');
    render(withServices(<DebugLog />));
    expect(screen.getByText("$ waiting for automation to start...")).toBeTruthy();
    act(() => {
      statusStore.getState().receive({ running: true, message: "In queue", phase: "queue" }, 1);
      statusStore.getState().receive({ running: true, message: "Failed", phase: "error" }, 2);
    });
    fireEvent.click(screen.getByRole("button", { name: "Errors" }));
    expect(screen.queryByText("In queue")).toBeNull();
    expect(screen.getByText("Failed")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "All" }));
    fireEvent.click(screen.getByRole("button", { name: "📋 Session" }));
    await flush();
    const lines = statusStore.getState().entries.slice(2);
    expect(lines.map((e) => [e.phase, e.message])).toEqual([
      ["champselect", "{"],
      ["champselect", '  "timer": {'],
      ["champselect", '    "phase": "BAN_PICK"'],
      ["champselect", "  }"],
      ["champselect", "}"],
    ]);
    // The export holds the whole log, whatever the filter.
    expect(exportText(statusStore.getState().entries).split("\n")).toHaveLength(7);
    expect(exportText([])).toBe("");
  });
});
