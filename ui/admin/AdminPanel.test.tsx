// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterAll, afterEach, beforeEach, describe, expect, it } from "vitest";

import { installTransport } from "../bridge";
import type { AdminUser } from "../bridge/admin-commands";
import type { TestTransport } from "../bridge/test-transport";
import { createDetachedTransport } from "../bridge/transport";
import { freshPage } from "../testing/page";
import { overlayStore } from "../state/overlays";
import { kGuestSession, sessionStore } from "../state/session";
import { AdminPanel } from "./AdminPanel";
import { device } from "./test-devices";

let native: TestTransport;
let confirmed: string[];
let answerConfirm: boolean;

const user = (uid: string, over: Partial<AdminUser> = {}): AdminUser => ({
  uid,
  email: `${uid}@example.com`,
  username: uid,
  is_admin: false,
  is_banned: false,
  ...over,
});

const ok = (message: string) => ({ success: true, message });
const failed = (message: string) => ({ success: false, message });

function sent(name: string) {
  return native.requests.filter((r) => r.name === name).map((r) => r.args);
}

async function openPanel() {
  render(
    <AdminPanel
      confirm={(q) => {
        confirmed.push(q);
        return answerConfirm;
      }}
    />,
  );
  act(() => overlayStore.getState().open("adminPanel"));
  await act(async () => {});
}

async function click(name: string | RegExp, within_: HTMLElement = document.body) {
  fireEvent.click(within(within_).getByRole("button", { name }));
  await act(async () => {});
}

async function tab(name: string) {
  fireEvent.click(screen.getByRole("tab", { name }));
  await act(async () => {});
}

const message = () => screen.queryByTestId("admin-message");

beforeEach(() => {
  ({ native } = freshPage());
  sessionStore.setState({
    session: { ...kGuestSession, uid: "op", idToken: "op-token", isAdmin: true },
  });
  confirmed = [];
  answerConfirm = true;
  native.handle("command", "list_users", () => [
    user("op", { is_admin: true, username: "Operator" }),
    user("ann", { username: "Ann" }),
    user("bo", { username: "", email: "bo@example.com", is_banned: true }),
  ]);
  native.handle("command", "list_devices", () => []);
});
afterEach(() => cleanup());
afterAll(() => installTransport(createDetachedTransport()));

describe("admin panel", () => {
  it("is shown to administrators only, and counts users on the dashboard", async () => {
    sessionStore.setState({ session: { ...kGuestSession, uid: "p", idToken: "t" } });
    await openPanel();
    expect(screen.queryByRole("dialog")).toBeNull();
    act(() =>
      sessionStore.setState({
        session: { ...kGuestSession, uid: "op", idToken: "op-token", isAdmin: true },
      }),
    );
    await act(async () => {});
    expect(sent("list_users")).toEqual([{ idToken: "op-token" }]);
    const figure = (label: string) => screen.getByText(label).previousSibling?.textContent;
    expect([figure("Total Users"), figure("Banned"), figure("Active")]).toEqual(["3", "1", "2"]);
  });

  it("names the icon-only tabs in their tooltips", async () => {
    await openPanel();
    const tabs = screen.getAllByRole("tab").map((t) => [t.textContent, t.getAttribute("title")]);
    expect(tabs).toEqual([
      ["📊", "Dashboard"],
      ["Users", null],
      ["Create", null],
      ["📢", "Announcement"],
      ["🔑 Riot", null],
      ["🚫 Devices", null],
    ]);
  });

  it("gives administrators' rows no actions", async () => {
    await openPanel();
    await tab("Users");
    expect(
      within(screen.getByRole("listitem", { name: "Operator" })).queryAllByRole("button"),
    ).toEqual([]);
    const bo = screen.getByRole("listitem", { name: "bo@example.com" });
    expect(within(bo).getByText("(no username)")).toBeTruthy();
    expect(within(bo).getByRole("button", { name: "Unban" })).toBeTruthy();
  });

  it("reports both answers of Ban acct+devices and still marks the account banned", async () => {
    native.handle("command", "ban_user", () => ok("User banned."));
    native.handle("command", "ban_user_devices", () =>
      failed("No linked devices found for this user yet."),
    );
    await openPanel();
    await tab("Users");
    const ann = screen.getByRole("listitem", { name: "Ann" });
    await click("Ban acct+devices", ann);
    expect(confirmed).toEqual(['Ban "Ann" and every linked device?']);
    expect(sent("ban_user_devices")).toEqual([
      { uid: "ann", banned: true, reason: "Account banned: Ann", idToken: "op-token" },
    ]);
    expect(message()?.textContent).toBe("User banned. No linked devices found for this user yet.");
    expect(message()?.className).toContain("admin-message-error");
    expect(within(ann).getByText("BANNED")).toBeTruthy();
    expect(within(ann).getByRole("button", { name: "Unban" })).toBeTruthy();
    // No reload of the user list for a ban.
    expect(sent("list_users")).toHaveLength(2);
  });

  it("sends nothing when a confirmation is declined, and shows a failed call as an error", async () => {
    native.handle("command", "delete_user", () => {
      throw new Error("document store unreachable");
    });
    await openPanel();
    await tab("Users");
    answerConfirm = false;
    await click("Delete Ann");
    expect(sent("delete_user")).toEqual([]);
    answerConfirm = true;
    await click("Delete Ann");
    expect(message()?.textContent).toBe("Error: document store unreachable");
  });

  it.each([
    [" ", "secret1", "secret1", "Enter a valid email."],
    ["no-at-sign", "secret1", "secret1", "Enter a valid email."],
    ["a@b.io", "12345", "12345", "Password must be at least 6 characters."],
    ["a@b.io", "secret1", "secret2", "Passwords do not match."],
  ])("refuses to create %j / %j / %j: %s", async (email, password, again, refusal) => {
    await openPanel();
    await tab("Create");
    fireEvent.change(screen.getByLabelText("Email"), { target: { value: email } });
    fireEvent.change(screen.getByLabelText("Password"), { target: { value: password } });
    fireEvent.change(screen.getByLabelText("Confirm Password"), { target: { value: again } });
    await click("Create Account");
    expect(message()?.textContent).toBe(refusal);
    expect(sent("create_user")).toEqual([]);
  });

  it("creates an account with the trimmed e-mail and clears the form", async () => {
    native.handle("command", "create_user", () => ok("Account created."));
    await openPanel();
    await tab("Create");
    fireEvent.change(screen.getByLabelText("Email"), { target: { value: "  new@b.io " } });
    fireEvent.change(screen.getByLabelText("Password"), { target: { value: "secret1" } });
    fireEvent.change(screen.getByLabelText("Confirm Password"), { target: { value: "secret1" } });
    await click("Create Account");
    expect(sent("create_user")).toEqual([
      { email: "new@b.io", password: "secret1", uid: "", idToken: "op-token" },
    ]);
    expect((screen.getByLabelText("Email") as HTMLInputElement).value).toBe("");
    // Switching tabs clears the message.
    await tab("Users");
    expect(message()).toBeNull();
  });

  it("refuses a targeted announcement without users and clears with audience all", async () => {
    native.handle("command", "set_announcement", () => ok("Announcement cleared."));
    await openPanel();
    await tab("Announcement");
    fireEvent.click(screen.getByRole("radio", { name: /Specific users/ }));
    fireEvent.change(screen.getByLabelText("Announcement message"), {
      target: { value: "Testers only" },
    });
    await click("Publish Announcement");
    expect(message()?.textContent).toBe("Choose at least one user for a targeted announcement.");
    expect(sent("set_announcement")).toEqual([]);

    fireEvent.change(screen.getByLabelText("Announcement message"), { target: { value: "  " } });
    await click("Clear Announcement");
    expect(sent("set_announcement")).toEqual([
      { message: "", audience: "all", targetUids: [], idToken: "op-token" },
    ]);
  });

  it("publishes to the users picked from a search", async () => {
    native.handle("command", "set_announcement", () => ok("Announcement published."));
    await openPanel();
    await tab("Announcement");
    fireEvent.click(screen.getByRole("radio", { name: /Specific users/ }));
    fireEvent.change(screen.getByLabelText("Search username or email"), {
      target: { value: "ANN" },
    });
    expect(screen.getAllByRole("checkbox")).toHaveLength(1);
    fireEvent.click(screen.getByRole("checkbox"));
    expect(screen.getByText("1 selected")).toBeTruthy();
    fireEvent.change(screen.getByLabelText("Search username or email"), {
      target: { value: "zzz" },
    });
    expect(screen.getByText("No matching users.")).toBeTruthy();
    fireEvent.change(screen.getByLabelText("Announcement message"), {
      target: { value: " Hello\nAnn " },
    });
    await click("Publish Announcement");
    expect(sent("set_announcement")).toEqual([
      { message: "Hello\nAnn", audience: "users", targetUids: ["ann"], idToken: "op-token" },
    ]);
    expect(message()?.className).toContain("admin-message-ok");
  });

  it("saves a Riot key only with Riot's prefix and tells the page", async () => {
    native.handle("command", "save_riot_key", () => ok("Riot API key saved."));
    let heard = 0;
    const onHeard = () => void heard++;
    window.addEventListener("riot-key-updated", onHeard);
    await openPanel();
    await tab("Riot");
    const field = screen.getByLabelText("API Key") as HTMLInputElement;
    fireEvent.change(field, { target: { value: "0f1e2d3c-aaaa" } });
    await click("Save Key");
    expect(screen.getByTestId("riot-key-message").textContent).toBe("Key must start with RGAPI-");
    expect(sent("save_riot_key")).toEqual([]);

    fireEvent.change(field, { target: { value: "  RGAPI-0f1e2d3c-aaaa " } });
    await click("Save Key");
    window.removeEventListener("riot-key-updated", onHeard);
    expect(sent("save_riot_key")).toEqual([
      { riotKey: "RGAPI-0f1e2d3c-aaaa", idToken: "op-token" },
    ]);
    expect(field.value).toBe("");
    expect(heard).toBe(1);
  });
});

describe("admin panel devices", () => {
  const fleet = () => [
    device("dev_old1", { uid: "ann", device_name: "DESK", last_seen: "100", username: "Ann" }),
    device("dev_new", {
      uid: "ann",
      device_name: "Desk",
      last_seen: "300",
      username: "Ann",
      admin_label: "<img src=x onerror=alert(1)>",
      app_version: "1.0.57",
    }),
    device("dev_old2", {
      uid: "ann",
      device_name: "desk",
      last_seen: "200",
      app_version: "1.0.50",
    }),
    device("dev_solo", { last_seen: "250", banned: true, reason: "Chargeback" }),
  ];

  beforeEach(() => {
    native.handle("command", "list_devices", fleet);
  });

  const groups = () => screen.queryAllByTestId("device-group");

  it("groups old records under the newest and removes them after confirming", async () => {
    native.handle("command", "cleanup_old_device_records", () =>
      ok("Removed 2/2 old duplicate device record(s)."),
    );
    await openPanel();
    await tab("Devices");
    expect(groups()).toHaveLength(2);
    const ann = groups()[0]!;
    expect(within(ann).getByText("3 IDs on this PC")).toBeTruthy();
    expect(within(ann).getByText("2 old duplicate ID(s) for same user and PC")).toBeTruthy();
    expect(within(ann).queryByText("Device ID: dev_old1")).toBeNull();
    // An operator's label is shown as text, never as markup.
    expect(within(ann).getByText("<img src=x onerror=alert(1)>")).toBeTruthy();
    expect(ann.querySelector("img")).toBeNull();

    fireEvent.click(screen.getByRole("checkbox", { name: "Show old IDs" }));
    expect(within(ann).getByText("Device ID: dev_old1")).toBeTruthy();

    await click("Remove old IDs", ann);
    expect(confirmed).toEqual(["Remove 2 old duplicate device ID(s) for Desk?"]);
    expect(sent("cleanup_old_device_records")).toEqual([
      { deviceIds: ["dev_old2", "dev_old1"], idToken: "op-token" },
    ]);
    expect(sent("list_devices")).toHaveLength(2);
    expect(message()?.textContent).toBe("Removed 2/2 old duplicate device record(s).");
  });

  it("finds whole groups by any record's app version", async () => {
    await openPanel();
    await tab("Devices");
    fireEvent.change(screen.getByLabelText("Search devices"), { target: { value: "1.0.50" } });
    expect(groups()).toHaveLength(1);
    expect(within(groups()[0]!).getByText("Device ID: dev_new")).toBeTruthy();
    fireEvent.change(screen.getByLabelText("Search devices"), { target: { value: "nobody" } });
    expect(screen.getByText("No devices match that search.")).toBeTruthy();
  });

  it("unbans with the card's reason and reloads, and bans a pasted ID", async () => {
    native.handle("command", "ban_device", () => ok("Device unbanned."));
    await openPanel();
    await tab("Devices");
    const solo = screen.getByRole("article", { name: "Device dev_solo" });
    fireEvent.change(within(solo).getByLabelText("Ban reason"), { target: { value: "appeal" } });
    await click("Unban", solo);
    expect(sent("ban_device")).toEqual([
      { deviceId: "dev_solo", banned: false, reason: "appeal", idToken: "op-token" },
    ]);
    expect(sent("list_devices")).toHaveLength(2);

    await click("Ban device ID");
    expect(message()?.textContent).toBe("Enter a device ID first.");
    fireEvent.change(screen.getByLabelText("Device ID to ban"), { target: { value: " dev_x " } });
    await click("Ban device ID");
    expect(sent("ban_device")[1]).toEqual({
      deviceId: "dev_x",
      banned: true,
      reason: "Manual device ban",
      idToken: "op-token",
    });
    expect((screen.getByLabelText("Device ID to ban") as HTMLInputElement).value).toBe("");
  });

  it("sets and clears the minimum version; clearing says Cleared. whatever the answer", async () => {
    native.handle("command", "set_min_version", (args) =>
      args["version"] === "0.0.0" ? failed("Failed.") : ok("Min version set."),
    );
    await openPanel();
    await tab("Devices");
    await click("Set");
    expect(sent("set_min_version")).toEqual([]);
    fireEvent.change(screen.getByLabelText("Minimum version"), { target: { value: " 1.0.60 " } });
    await click("Set");
    expect(screen.getByTestId("min-version-message").textContent).toBe("Min version set.");
    await click("Clear");
    expect(sent("set_min_version").map((a) => a["version"])).toEqual(["1.0.60", "0.0.0"]);
    expect(screen.getByTestId("min-version-message").textContent).toBe("Cleared.");
  });

  it("shows a failed load in red and an empty registry", async () => {
    native.handle("command", "list_devices", () => {
      throw new Error("timed out");
    });
    await openPanel();
    await tab("Devices");
    expect(screen.getByText("Failed: timed out")).toBeTruthy();
    native.handle("command", "list_devices", () => []);
    await click("↻ Refresh");
    expect(screen.getByText("No devices registered yet.")).toBeTruthy();
  });
});
