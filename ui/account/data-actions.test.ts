// @vitest-environment jsdom
import { act } from "@testing-library/react";
import { afterAll, afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { installTransport } from "../bridge";
import { createDetachedTransport } from "../bridge/transport";
import { freshPage } from "../testing/page";
import type { KeyValueBackend } from "../storage/local";
import { kGuestSession, sessionStore } from "../state/session";
import { resetAllData } from "./data-actions";

let stored: KeyValueBackend;
let secrets: Map<string, string>;
beforeEach(() => {
  const page = freshPage();
  stored = page.stored;
  secrets = new Map([
    ["password", "pw"],
    ["refresh_token", "rt"],
  ]);
  page.native.handle("command", "set_saved_secret", (a) => {
    if (a["value"] === "") secrets.delete(String(a["name"]));
    return null;
  });
  vi.useFakeTimers();
});
afterEach(() => vi.useRealTimers());
afterAll(() => installTransport(createDetachedTransport()));

describe("Reset All Data", () => {
  it("changes nothing when cancelled", async () => {
    stored.setItem("saved_email", "a@b.co");
    const reload = vi.fn();
    expect(await resetAllData(() => false, reload)).toBe(false);
    expect(stored.getItem("saved_email")).toBe("a@b.co");
    expect(secrets.size).toBe(2);
    expect(reload).not.toHaveBeenCalled();
  });

  it("clears every key and both remembered secrets, signs out and reloads", async () => {
    stored.setItem("saved_email", "a@b.co");
    stored.setItem("setup_complete_guest", "true");
    stored.setItem("champ_note_Ahri", "{}");
    sessionStore.setState({ session: { ...kGuestSession, uid: "u1" } });
    const questions: string[] = [];
    const reload = vi.fn();
    const done = resetAllData((q) => (questions.push(q), true), reload);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(await done).toBe(true);
    expect(questions).toEqual(["Reset all local data? This cannot be undone."]);
    // Only the Dark Gold theme the sign-out applies is left.
    const keys = Array.from({ length: stored.length }, (_, i) => stored.key(i));
    expect(keys).toEqual(["theme"]);
    expect(secrets.size).toBe(0);
    expect(sessionStore.getState().session.uid).toBe("");
    expect(reload).toHaveBeenCalledOnce();
  });
});
