// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterAll, afterEach, beforeEach, describe, expect, it } from "vitest";

import { installTransport, type LeaderboardEntry } from "../bridge";
import type { TestTransport } from "../bridge/test-transport";
import { createDetachedTransport } from "../bridge/transport";
import { freshPage, riotProfile, testServices } from "../testing/page";
import { ServicesProvider, type Services } from "../services/services";
import { appStore } from "../state/app";
import { overlayStore } from "../state/overlays";
import { kGuestSession, sessionStore } from "../state/session";
import { CommunityOverlays } from "./CommunityOverlays";
import { leaderboardStore } from "./leaderboard";
import {
  kLeaderboardSignInReason,
  kMatchupSignInReason,
  openLeaderboard,
  openMatchupDashboard,
} from "./open-screens";
import { startCommunity } from "./runtime";
import { ProfileButton } from "./ProfileButton";
import { RiotProfileCard } from "./ProfileCards";
import { entry } from "./test-entries";
import { lcuStore } from "../state/lcu";

let native: TestTransport;
let services: Services;
let stop: () => void;
let answers: LeaderboardEntry[];
const fetches: Record<string, unknown>[] = [];

beforeEach(() => {
  ({ native } = freshPage());
  ({ services } = testServices());
  stop = startCommunity(services);
  fetches.length = 0;
  answers = [];
  sessionStore.setState({ session: { ...kGuestSession, uid: "u1", idToken: "tok" } });
  native.handle("command", "fetch_leaderboard", (args) => {
    fetches.push(args as Record<string, unknown>);
    return { success: true, message: "", entries: answers };
  });
});
afterEach(() => {
  stop();
  cleanup();
});
afterAll(() => installTransport(createDetachedTransport()));

const flush = () => act(async () => {});
const renderOverlays = () =>
  render(
    <ServicesProvider services={services}>
      <CommunityOverlays />
    </ServicesProvider>,
  );

describe("leaderboard", () => {
  it("shows the entries in their order with tiers, records and the friends badge", async () => {
    answers = [
      entry({ name: "Ace", tier: "MASTER", rank: "I", lp: 210, win_rate: 0.61 }),
      entry({ is_self: true, win_rate: 0.45, wins: 9, losses: 11 }),
      entry({ name: "Rust", tier: "IRON", rank: "IV", lp: 0, error: "Rate limited" }),
      entry({ name: "New", tier: "UNRANKED", rank: "", wins: 0, losses: 0, win_rate: 0 }),
    ];
    renderOverlays();
    act(() => openLeaderboard(services));
    await flush();
    const rows = await screen.findAllByTestId("leaderboard-entry");
    const tier = (i: number) => rows[i]!.querySelector(".lb-tier-text") as HTMLElement;
    expect(rows.map((r) => r.querySelector(".lb-name")?.textContent)).toEqual([
      "Ace#EUW",
      "Quill#EUWYOU",
      "Rust#EUW",
      "New#EUW",
    ]);
    expect(tier(0).textContent).toBe("Master");
    expect(tier(2).textContent).toBe("Iron IV");
    expect(tier(2).style.color).toBe("rgb(107, 114, 128)");
    expect(rows[2]!.querySelector(".lb-sub")?.textContent).toBe("Lv.100 · EUW1 · Rate limited");
    expect(rows[3]!.querySelector(".lb-lp")).toBeNull();
    expect(rows[3]!.querySelector(".lb-rate")?.textContent).toBe("—");
    expect(rows[1]!.querySelector(".lb-rate")?.textContent).toBe("45%9W 11L");
    expect(within(rows[1]!).queryByTitle("Remove")).toBeNull();
    expect(screen.getByText("3 friends")).toBeTruthy();
  });

  it("counts 0 friends when only the player is listed, and reopens without reloading", async () => {
    answers = [entry({ is_self: true })];
    renderOverlays();
    act(() => openLeaderboard(services));
    await flush();
    expect(await screen.findByText("0 friends")).toBeTruthy();
    act(() => overlayStore.getState().close("leaderboard"));
    act(() => openLeaderboard(services));
    await flush();
    expect(fetches).toHaveLength(1);
  });

  it("reloads at once when the player's region changes while it is open", async () => {
    renderOverlays();
    act(() => openLeaderboard(services));
    await flush();
    expect(await screen.findByText("No friends yet")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Your leaderboard region" }));
    fireEvent.click(screen.getByRole("option", { name: "KR" }));
    await flush();
    expect(appStore.getState().selfRegion).toBe("kr");
    expect(fetches.map((f) => f["selfRegion"])).toEqual(["na1", "kr"]);
  });

  it("asks for the Name#Tag form and sends nothing without it", async () => {
    native.handle("command", "add_friend", () => ({ success: true, message: "" }));
    renderOverlays();
    act(() => openLeaderboard(services));
    await flush();
    fireEvent.change(await screen.findByPlaceholderText("Name#Tag"), {
      target: { value: "Faker" },
    });
    fireEvent.keyDown(screen.getByPlaceholderText("Name#Tag"), { key: "Enter" });
    await flush();
    expect(screen.getByRole("alert").textContent).toBe("Use format: Name#Tag");
    expect(native.requests.filter((r) => r.name === "add_friend")).toEqual([]);
  });

  it("a new Riot key reloads the open leaderboard", async () => {
    renderOverlays();
    act(() => openLeaderboard(services));
    await flush();
    act(() => void window.dispatchEvent(new Event("riot-key-updated")));
    await flush();
    expect(fetches).toHaveLength(2);
  });

  it("starts empty for another account and loads that account's list", async () => {
    answers = [entry({ is_self: true }), entry({ name: "Bo" })];
    renderOverlays();
    act(() => openLeaderboard(services));
    await flush();
    act(() => overlayStore.getState().close("leaderboard"));
    act(() => sessionStore.setState({ session: { ...kGuestSession, uid: "u2", idToken: "t2" } }));
    expect(leaderboardStore.getState().entries).toEqual([]);
    act(() => openLeaderboard(services));
    await flush();
    expect(fetches.map((f) => f["uid"])).toEqual(["u1", "u2"]);
  });

  it.each([
    ["leaderboard", () => openLeaderboard(services), kLeaderboardSignInReason],
    ["matchup dashboard", () => openMatchupDashboard(), kMatchupSignInReason],
  ])("sends a guest to the sign-in dialog for the %s, saying why", (_screen, open, reason) => {
    sessionStore.setState({ session: kGuestSession });
    open();
    expect(overlayStore.getState()).toMatchObject({
      leaderboard: false,
      matchupDashboard: false,
      signIn: true,
      signInReason: reason,
    });
    expect(leaderboardStore.getState().loading).toBe(false);
  });
});

describe("Riot profile menu", () => {
  it("shows no ranked games and no analysis button without a game name", () => {
    render(<ProfileButton profile={riotProfile({ game_name: "", summoner_level: 30 })} />);
    fireEvent.click(screen.getByTestId("riot-profile"));
    const menu = screen.getByRole("menu");
    expect(within(menu).getAllByText("No ranked games")).toHaveLength(2);
    expect(within(menu).getByText("Level 30 - EUW1")).toBeTruthy();
    expect(within(menu).queryByText("Use for match analysis")).toBeNull();
  });

  it("uses the profile for match analysis", () => {
    const solo = { tier: "GOLD", division: "II", league_points: 45, wins: 12, losses: 8 };
    render(<ProfileButton profile={riotProfile({ solo, region: "kr", tag_line: "KR1" })} />);
    fireEvent.click(screen.getByTestId("riot-profile"));
    const menu = screen.getByRole("menu");
    expect(within(menu).getByText("Gold II - 45 LP")).toBeTruthy();
    expect(within(menu).getByText("12W 8L - 60%")).toBeTruthy();
    fireEvent.click(within(menu).getByText("Use for match analysis"));
    expect(appStore.getState()).toMatchObject({
      riotName: "Quill",
      riotTag: "KR1",
      selfRegion: "kr",
    });
    expect(screen.queryByRole("menu")).toBeNull();
  });
});

describe("profile views without the League client", () => {
  it("show their empty texts and the matchup dashboard asks for the client", async () => {
    act(() => appStore.getState().setRiotId({ name: "Quill", tag: "EUW" }));
    render(
      <ServicesProvider services={services}>
        <RiotProfileCard />
        <CommunityOverlays />
      </ServicesProvider>,
    );
    expect(screen.getByText("Open League to load your profile")).toBeTruthy();
    act(() => overlayStore.getState().open("matchupDashboard"));
    const dashboard = await screen.findByTestId("matchup-dashboard");
    expect(within(dashboard).getByRole("heading", { name: "Quill#EUW" })).toBeTruthy();
    expect(within(dashboard).getAllByText("League Client required")).toHaveLength(2);
    expect(within(dashboard).getByText("No recent League history available")).toBeTruthy();
    expect(
      within(dashboard).getByText("Analyze your selected picks to build this dashboard."),
    ).toBeTruthy();
  });

  it("show the profile's recent champions with their win rates", async () => {
    lcuStore.setState({
      riotProfile: riotProfile({
        recent_champions: [
          { name: "Ahri", games: 3, wins: 2 },
          { name: "Zed", games: 0, wins: 0 },
        ],
      }),
    });
    renderOverlays();
    act(() => overlayStore.getState().open("matchupDashboard"));
    const rows = within(await screen.findByTestId("matchup-dashboard")).getAllByRole("listitem");
    expect(rows.map((r) => r.textContent)).toEqual(["Ahri3 games67% WR", "Zed0 games0% WR"]);
  });
});
