// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterAll, afterEach, beforeEach, describe, expect, it } from "vitest";

import { installTransport } from "../../bridge";
import { createDetachedTransport } from "../../bridge/transport";
import { AccountMenu } from "./AccountMenu";
import { freshPage } from "../../testing/page";
import { overlayStore } from "../../state/overlays";
import { kGuestSession, sessionStore } from "../../state/session";

beforeEach(() => freshPage());
afterEach(cleanup);
afterAll(() => installTransport(createDetachedTransport()));

const items = () => screen.getAllByRole("menuitem").map((i) => i.textContent);
const openMenu = () => fireEvent.click(screen.getByRole("button", { expanded: false }));

describe("the account menu", () => {
  it.each([
    ["a guest", kGuestSession, "Login / Sign Up", ["Sign In / Sign Up", "Settings"]],
    [
      "a player without a username",
      { ...kGuestSession, uid: "u1" },
      "Account",
      ["Settings", "Log Out"],
    ],
    [
      "an administrator",
      { ...kGuestSession, uid: "u1", username: "ops", isAdmin: true },
      "ops",
      ["Debug Log", "👑 Admin Panel", "Settings", "Log Out"],
    ],
  ])("for %s", (_name, session, shown, offered) => {
    act(() => sessionStore.setState({ session }));
    render(<AccountMenu />);
    expect(screen.getByRole("button").textContent).toContain(shown);
    openMenu();
    expect(items()).toEqual(offered);
  });

  it("opens the sign-in dialog, and signs out from the signed-in form", () => {
    render(<AccountMenu />);
    openMenu();
    fireEvent.click(screen.getByRole("menuitem", { name: "Sign In / Sign Up" }));
    expect(overlayStore.getState().signIn).toBe(true);
    expect(screen.queryByRole("menu")).toBeNull();

    act(() => sessionStore.setState({ session: { ...kGuestSession, uid: "u1", username: "z" } }));
    openMenu();
    expect(screen.getByRole("menu").textContent).toContain("Logged in");
    fireEvent.click(screen.getByRole("menuitem", { name: "Log Out" }));
    expect(sessionStore.getState().session).toEqual(kGuestSession);
  });
});
