// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, within } from "@testing-library/react";
import { afterAll, afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { render } from "../testing/render";
import { installTransport } from "../bridge";
import type { TestTransport } from "../bridge/test-transport";
import { createDetachedTransport } from "../bridge/transport";
import { SetupDialog } from "../shell/frame/SetupDialog";
import { riotProfile } from "../testing/page";
import { appStore } from "../state/app";
import { activeProfile, defaultProfile, draftStore } from "../state/draft";
import { lcuStore } from "../state/lcu";
import { kGuestSession, sessionStore } from "../state/session";
import { setupStore } from "../state/setup";
import { statusStore } from "../state/status";
import { AutomationTab } from "./AutomationTab";
import { automationStore } from "../state/automation";
import { DraftPlanTab } from "./DraftPlanTab";
import { ChampionPicker } from "./picker/ChampionPicker";
import { RoleAutoPickCard } from "./RoleAutoPickCard";
import { roleAutoPickStore } from "./role-auto-pick";
import { kSimulationStepMs } from "./simulation";
import { StartSection } from "./StartSection";
import { callsOf, freshDashboard } from "../testing/dashboard";

let native: TestTransport;

beforeEach(() => {
  ({ native } = freshDashboard());
});
afterEach(cleanup);
afterAll(() => installTransport(createDetachedTransport()));

const button = (name: string | RegExp) => screen.getByRole("button", { name });
const flush = () => act(async () => {});
const statusLine = () => document.querySelector(".db-start-status") as HTMLElement;

describe("start section", () => {
  it("shows refusals in red and follows the engine's status events", async () => {
    render(<StartSection />);
    expect(statusLine().textContent).toBe("Ready. Configure and press Start.");
    fireEvent.click(button("▶ Start"));
    await flush();
    expect(statusLine().textContent).toBe("Pick a primary champion before starting.");
    expect(statusLine().dataset["tone"]).toBe("red");

    act(() =>
      draftStore.setState({
        gameModeIdx: 4,
        profiles: [{ ...defaultProfile(), pick_champ: "Annie" }],
      }),
    );
    fireEvent.click(button("▶ Start"));
    await flush();
    expect(button("⏹ Stop")).toBeTruthy();

    act(() =>
      native.emit("auto-status", {
        running: true,
        message: "Ready check found!",
        phase: "readycheck",
      }),
    );
    expect(statusLine().textContent).toBe("Ready check found!");
    expect(statusLine().dataset["tone"]).toBe("ready");

    act(() => native.emit("auto-status", { running: false, message: "Stopped.", phase: "idle" }));
    expect(button("▶ Start")).toBeTruthy();
  });
});

describe("draft plan tab", () => {
  it("lists a down ranked queue as (Down) and disabled", () => {
    lcuStore.getState().setRankedStatus({ solo: false, flex: true, checked: true });
    lcuStore.getState().applyCheck({ connected: true, latencyMs: 5 });
    render(<DraftPlanTab />);
    const solo = screen.getByRole("option", {
      name: "Ranked Solo/Duo (Down)",
    }) as HTMLOptionElement;
    expect(solo.disabled).toBe(true);
    expect(screen.getByText("Ranked Solo/Duo is currently down.")).toBeTruthy();
  });

  it("hides the bans for a Co-op queue and previews its instant lock", () => {
    render(<DraftPlanTab />);
    expect(screen.getByText("Primary Ban")).toBeTruthy();
    fireEvent.change(screen.getByRole("combobox", { name: "Game Mode" }), {
      target: { value: "5" },
    });
    expect(screen.queryByText("Primary Ban")).toBeNull();
    expect(screen.getByText("Skipped for this queue")).toBeTruthy();
    expect(screen.getByText("Instant lock queue")).toBeTruthy();
  });

  it("profile menu: add up to five, rename within limits, delete, bind the queue", () => {
    render(<DraftPlanTab />);
    fireEvent.click(button("Draft profile: Default"));
    for (let i = 0; i < 4; i++) fireEvent.click(button("+ New Profile"));
    expect(screen.queryByRole("button", { name: "+ New Profile" })).toBeNull();
    const list = screen.getByRole("list", { name: "Draft profiles" });
    expect(within(list).getAllByRole("listitem")).toHaveLength(5);

    fireEvent.click(button("Rename Profile 5"));
    const field = screen.getByRole("textbox", { name: "Profile name" }) as HTMLInputElement;
    expect(field.maxLength).toBe(16);
    fireEvent.change(field, { target: { value: "   " } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(activeProfile(draftStore.getState()).name).toBe("Profile 5");

    fireEvent.click(button("Rename Profile 5"));
    fireEvent.change(screen.getByRole("textbox", { name: "Profile name" }), {
      target: { value: "Flex stack" },
    });
    fireEvent.keyDown(screen.getByRole("textbox", { name: "Profile name" }), { key: "Escape" });
    expect(activeProfile(draftStore.getState()).name).toBe("Profile 5");

    fireEvent.click(button("Rename Profile 5"));
    fireEvent.change(screen.getByRole("textbox", { name: "Profile name" }), {
      target: { value: " Flex stack " },
    });
    fireEvent.blur(screen.getByRole("textbox", { name: "Profile name" }));
    expect(activeProfile(draftStore.getState()).name).toBe("Flex stack");

    fireEvent.click(button("Delete Default"));
    expect(draftStore.getState().profiles.map((p) => p.name)).toEqual([
      "Profile 2",
      "Profile 3",
      "Profile 4",
      "Flex stack",
    ]);
    fireEvent.click(button("Profile 3"));
    expect(activeProfile(draftStore.getState()).name).toBe("Profile 3");
    expect(screen.queryByRole("list", { name: "Draft profiles" })).toBeNull();

    // A press outside closes the list.
    fireEvent.click(button("Draft profile: Profile 3"));
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole("list", { name: "Draft profiles" })).toBeNull();

    expect(screen.getByText("Bind Profile 3 to Ranked Solo/Duo.")).toBeTruthy();
    fireEvent.click(button("Bind"));
    expect(screen.getByText("Auto-loads Profile 3")).toBeTruthy();
    expect(screen.getByText("Ranked Solo/Duo switches to this profile.")).toBeTruthy();
    fireEvent.click(button("Clear"));
    expect(screen.getByText("No queue profile bound")).toBeTruthy();
  });
});

describe("automation tab", () => {
  it("counts readiness and runs the simulation with its button states", async () => {
    render(<AutomationTab />);
    expect(screen.getByText("0/4").dataset["all"]).toBe("false");
    act(() => {
      lcuStore.getState().applyCheck({ connected: true, latencyMs: 5 });
      lcuStore.getState().setRiotProfile(riotProfile({ display_name: "Quill" }));
      draftStore.setState({
        profiles: [{ ...defaultProfile(), pick_champ: "Ahri", ban_champ: "Zed" }],
      });
    });
    expect(screen.getByText("4/4").dataset["all"]).toBe("true");

    fireEvent.click(button("Run champ-select simulation"));
    expect((button("Running simulation...") as HTMLButtonElement).disabled).toBe(true);
    act(() => {
      automationStore.setState({ simulating: false });
      native.emit("auto-status", { running: true, message: "In queue", phase: "queue" });
    });
    expect((button("Run champ-select simulation") as HTMLButtonElement).disabled).toBe(true);
  });

  it("ends a simulation it started when it is taken off the page", () => {
    vi.useFakeTimers();
    try {
      const { unmount } = render(<AutomationTab />);
      fireEvent.click(button("Run champ-select simulation"));
      act(() => vi.advanceTimersByTime(kSimulationStepMs));
      const shown = statusStore.getState().status;
      unmount();
      expect(vi.getTimerCount()).toBe(0);
      expect(automationStore.getState().simulating).toBe(false);
      vi.advanceTimersByTime(kSimulationStepMs * 10);
      expect(statusStore.getState().status).toBe(shown);
    } finally {
      vi.useRealTimers();
    }
  });

  it("shows the diagnostic card for a failed lock", () => {
    lcuStore.getState().applyCheck({ connected: true, latencyMs: 5 });
    render(<AutomationTab />);
    expect(screen.queryByRole("alert")).toBeNull();
    act(() =>
      native.emit("auto-status", {
        running: true,
        message: "Pick lock result: false",
        phase: "champselect",
      }),
    );
    expect(
      within(screen.getByRole("alert")).getByText("Champion lock did not complete"),
    ).toBeTruthy();
  });

  it("offers auto-accept only to administrators, behind the warning", async () => {
    render(<AutomationTab />);
    expect(screen.queryByRole("switch", { name: "Auto-accept" })).toBeNull();
    act(() => sessionStore.setState({ session: { ...kGuestSession, uid: "u", isAdmin: true } }));

    fireEvent.click(screen.getByRole("switch", { name: "Auto-accept" }));
    const warning = screen.getByRole("dialog", { name: "Warning" });
    expect(warning.textContent).toContain("Auto-accept is against Riot Games' Terms of Service.");
    expect(automationStore.getState().options.autoAccept).toBe(false);
    expect(callsOf(native, "set_auto_accept")).toEqual([]);

    fireEvent.click(button("I Acknowledge"));
    await flush();
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(automationStore.getState().options.autoAccept).toBe(true);
    fireEvent.click(button("9s"));
    expect(automationStore.getState().options.acceptMode).toBe("slow");

    fireEvent.click(screen.getByRole("switch", { name: "Auto-accept" }));
    await flush();
    expect(callsOf(native, "set_auto_accept")).toEqual([{ enabled: true }, { enabled: false }]);
    expect(screen.queryByRole("button", { name: "9s" })).toBeNull();
  });

  it("offers to continue setup until it is done", () => {
    render(<AutomationTab />);
    expect(button("Continue first-run setup")).toBeTruthy();
    act(() => setupStore.getState().setDone(true));
    expect(screen.queryByRole("button", { name: "Continue first-run setup" })).toBeNull();
  });
});

describe("role auto-pick card", () => {
  it("commits the catalogue's spelling of a typed name and shows the detected role", () => {
    render(<RoleAutoPickCard />);
    fireEvent.click(screen.getByRole("switch", { name: "Auto-detect role" }));
    const field = screen.getByRole("combobox", { name: "ADC Pick" });
    fireEvent.focus(field);
    fireEvent.change(field, { target: { value: "kai'sa" } });
    expect(screen.getAllByRole("option").map((o) => o.textContent)).toEqual(["Kai'Sa"]);
    fireEvent.blur(field);
    expect(draftStore.getState().roleProfiles.bottom).toEqual({ pick: "Kai'Sa", ban: "" });

    const ban = screen.getByRole("combobox", { name: "Sup Ban" });
    fireEvent.focus(ban);
    fireEvent.change(ban, { target: { value: "zzz" } });
    expect(screen.getByText("No champion found")).toBeTruthy();
    fireEvent.keyDown(ban, { key: "Escape" });
    expect(screen.queryByText("No champion found")).toBeNull();

    act(() => roleAutoPickStore.setState({ detectedRole: "bottom" }));
    expect(screen.getByText("● ADC detected")).toBeTruthy();
  });
});

describe("first-run setup hand-off", () => {
  it("setup's pick step opens the picker, and Finish setup enables once a pick exists and League is connected", () => {
    appStore.getState().versionKnown("1.0.0");
    draftStore.setState({ gameModeIdx: 4 });
    setupStore.getState().open(true, false);
    render(
      <>
        <SetupDialog />
        <ChampionPicker />
      </>,
    );
    expect((button("Complete the steps above") as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(button("Choose your first pick"));
    expect(screen.queryByRole("dialog", { name: "Prepare Brisvane" })).toBeNull();
    expect(screen.getByText("Primary Pick - Click a champion")).toBeTruthy();
    fireEvent.click(
      within(screen.getByRole("list", { name: "Champions" })).getByRole("button", {
        name: "Annie",
      }),
    );

    act(() => setupStore.getState().open(true, false));
    expect((button("Complete the steps above") as HTMLButtonElement).disabled).toBe(true);
    act(() => lcuStore.getState().applyCheck({ connected: true, latencyMs: 5 }));
    expect((button("Finish setup") as HTMLButtonElement).disabled).toBe(false);
  });
});
