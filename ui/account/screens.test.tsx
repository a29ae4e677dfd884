// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { render } from "../testing/render";
import { endEventReplay, installTransport } from "../bridge";
import type { TestTransport } from "../bridge/test-transport";
import { createDetachedTransport } from "../bridge/transport";
import { freshPage } from "../testing/page";
import { storage } from "../storage/local";
import { appStore } from "../state/app";
import { overlayStore } from "../state/overlays";
import { automationStore } from "../state/automation";
import { preferencesStore } from "../state/settings";
import { AccountMenu } from "../shell/frame/AccountMenu";
import { draftStore } from "../state/draft";
import { kGuestSession, sessionStore } from "../state/session";
import { SignInDialog } from "./SignInDialog";
import { UsernameScreen } from "./UsernameScreen";
import { VerifyEmailScreen } from "./VerifyEmailScreen";

let native: TestTransport;
let secrets: Map<string, string>;
// As after boot: an event that was heard is not handed to later listeners.
beforeAll(() => endEventReplay());
beforeEach(() => {
  ({ native } = freshPage());
  secrets = new Map();
  native.handle("command", "get_saved_secret", (a) => secrets.get(String(a["name"])) ?? "");
  native.handle("command", "set_saved_secret", (a) => {
    if (a["value"] === "") secrets.delete(String(a["name"]));
    else secrets.set(String(a["name"]), String(a["value"]));
    return null;
  });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});
afterAll(() => installTransport(createDetachedTransport()));

const commandNames = () =>
  native.names().filter((n) => n !== "get_saved_secret" && n !== "set_saved_secret");
const field = (name: string) => screen.getByRole("textbox", { name }) as HTMLInputElement;
const password = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const type = (input: HTMLInputElement, value: string) =>
  fireEvent.change(input, { target: { value } });
const press = (name: string | RegExp) => fireEvent.click(screen.getByRole("button", { name }));
const step = () => screen.getByTestId("sign-in-dialog").getAttribute("data-step");

// Fills in the registration form from the sign-in dialog's first step and sends it.
function register(email: string, chosen: string, confirmed = chosen) {
  press("Create a new account");
  type(field("Email Address"), email);
  type(password("Create Password"), chosen);
  type(password("Confirm Password"), confirmed);
  press("Create Account");
}

function openDialog() {
  act(() => overlayStore.getState().open("signIn"));
  render(<SignInDialog />);
}

describe("the sign-in dialog", () => {
  it("says why it opened when a screen that needs an account opened it, and only then", () => {
    act(() => overlayStore.getState().openSignIn("Sign in to see the leaderboard."));
    render(<SignInDialog />);
    expect(screen.getByRole("note").textContent).toBe("Sign in to see the leaderboard.");
    press("Continue as Guest");
    act(() => overlayStore.getState().open("signIn"));
    expect(screen.getByTestId("sign-in-dialog")).toBeTruthy();
    expect(screen.queryByRole("note")).toBeNull();
  });

  it("refuses a text without @ in the first step without any command", () => {
    openDialog();
    expect(screen.getByRole("heading").textContent).toBe("Welcome to Brisvane");
    type(field("Your Email Address"), "player.example.com");
    press("Continue");
    expect(screen.getByRole("alert").textContent).toBe("Enter a valid email address.");
    expect(step()).toBe("email");
    expect(commandNames()).toEqual([]);
  });

  it("lets an address without a dot through the first step but not through registration", () => {
    openDialog();
    type(field("Your Email Address"), "player@localhost");
    press("Continue");
    expect(screen.getByRole("heading").textContent).toBe("Welcome back");
    press("New here? Create an account");
    type(password("Create Password"), "secret1");
    type(password("Confirm Password"), "secret1");
    press("Create Account");
    expect(screen.getByRole("alert").textContent).toBe("Enter a valid email address.");
    expect(commandNames()).toEqual([]);
  });

  it.each([
    ["short", "abc12", "abc12", "Password must be at least 6 characters."],
    ["different", "secret1", "secret2", "Passwords do not match."],
  ])("refuses %s passwords at registration", (_name, first, second, message) => {
    openDialog();
    register("new@example.com", first, second);
    expect(screen.getByRole("alert").textContent).toBe(message);
  });

  it("moves a registration of a known address to the password step", async () => {
    native.handle("command", "create_user", () => ({ success: false, message: "USER_FOUND" }));
    openDialog();
    register("known@example.com", "secret1");
    await screen.findByText("User found. Enter your password to sign in.");
    expect(step()).toBe("password");
    expect(password("Password").value).toBe("");
    expect(native.requests.find((r) => r.name === "create_user")?.args).toEqual({
      email: "known@example.com",
      password: "secret1",
      idToken: "",
      uid: "",
    });
  });

  it("hands a new account over to the password step 1.8 s after its confirmation", async () => {
    vi.useFakeTimers();
    native.handle("command", "create_user", () => ({ success: true, message: "" }));
    openDialog();
    register(" new@example.com ", "secret1");
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByRole("status").textContent).toBe(
      "Account created! Sign in to verify your email.",
    );
    await act(() => vi.advanceTimersByTimeAsync(1799));
    expect(step()).toBe("register");
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(step()).toBe("password");
    expect(screen.queryByRole("status")).toBeNull();
  });

  it("signs up a guest without losing the draft plan, the lock delay or the theme", async () => {
    vi.useFakeTimers();
    draftStore.getState().update((d) => ({
      profiles: d.profiles.map((p) => ({ ...p, pick_champ: "Ahri", ban_backup: "Yasuo" })),
    }));
    automationStore.setState((s) => ({ options: { ...s.options, autoLockDelay: 5 } }));
    preferencesStore.setState({ themeKey: "void-purple" });
    native.handle("command", "create_user", () => ({ success: true, message: "" }));
    // Registration wrote the record, so the native side finds one: empty, with no choices.
    native.handle("command", "login", () => ({
      success: true,
      message: "Login successful.",
      uid: "u-new",
      id_token: "id-new",
      refresh_token: "rt-new",
      needs_username: true,
      settings: { auto_lock_delay: 0, theme: "dark-gold", pick_champ: "", profiles_json: "" },
      created_record: false,
    }));
    native.handle("command", "needs_email_verification", () => true);
    native.handle("command", "save_settings", () => ({ success: true, message: "" }));
    openDialog();
    register("New@Example.com", "secret1");
    await act(() => vi.advanceTimersByTimeAsync(1800));
    type(password("Password"), "secret1");
    press("Sign In");
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(appStore.getState().view).toBe("verify_email");
    expect(draftStore.getState().profiles[0]).toMatchObject({
      pick_champ: "Ahri",
      ban_backup: "Yasuo",
    });
    expect(automationStore.getState().options.autoLockDelay).toBe(5);
    expect(preferencesStore.getState().themeKey).toBe("void-purple");
    expect(native.requests.filter((r) => r.name === "save_settings").map((r) => r.args)).toEqual([
      expect.objectContaining({
        uid: "u-new",
        idToken: "id-new",
        settings: expect.objectContaining({
          pick_champ: "Ahri",
          ban_backup: "Yasuo",
          auto_lock_delay: 5,
          theme: "void-purple",
        }),
      }),
    ]);
  });

  it("signs in where no credential store answers, then says so under the account button and unticks Remember me", async () => {
    native.handle("command", "set_saved_secret", (a) => {
      if (a["value"] !== "") throw new Error("The system credential store is not available.");
      return null;
    });
    native.handle("command", "login", () => ({
      success: true,
      message: "",
      uid: "u1",
      id_token: "id-1",
      refresh_token: "rt-1",
      username: "zephyrix",
      settings: null,
    }));
    native.handle("command", "needs_email_verification", () => false);
    act(() => overlayStore.getState().open("signIn"));
    render(
      <>
        <AccountMenu />
        <SignInDialog />
      </>,
    );
    type(field("Your Email Address"), "a@b.co");
    press("Continue");
    type(password("Password"), "pw");
    fireEvent.click(screen.getByRole("checkbox", { name: "Remember me" }));
    press("Sign In");
    await waitFor(() => expect(appStore.getState().view).toBe("app"));
    expect(sessionStore.getState().session.uid).toBe("u1");
    expect(screen.queryByTestId("sign-in-dialog")).toBeNull();
    expect(screen.getByRole("status").textContent).toBe(
      "Could not save your sign-in on this system.",
    );

    // Seen once the menu opens; it does not come back.
    press(/zephyrix/);
    expect(screen.queryByRole("status")).toBeNull();
    press(/zephyrix/);
    expect(screen.queryByRole("status")).toBeNull();

    act(() => overlayStore.getState().open("signIn"));
    type(field("Your Email Address"), "a@b.co");
    press("Continue");
    expect(
      (screen.getByRole("checkbox", { name: "Remember me" }) as HTMLInputElement).checked,
    ).toBe(false);
  });

  it("signs in with Remember me unticked and forgets what an earlier sign-in remembered", async () => {
    storage.savedEmail.set("a@b.co");
    secrets.set("password", "old-pass");
    secrets.set("refresh_token", "rt-old");
    native.handle("command", "login", () => ({
      success: true,
      message: "",
      uid: "u1",
      id_token: "id-1",
      refresh_token: "rt-1",
      is_admin: true,
      settings: null,
    }));
    openDialog();
    expect(field("Your Email Address").value).toBe("a@b.co");
    press("Continue");
    await waitFor(() => expect(password("Password").value).toBe("old-pass"));
    const remember = screen.getByRole("checkbox", { name: "Remember me" }) as HTMLInputElement;
    expect(remember.checked).toBe(true);
    fireEvent.click(remember);
    press("Sign In");
    await waitFor(() => expect(sessionStore.getState().session.uid).toBe("u1"));
    expect(storage.savedEmail.get()).toBeNull();
    expect(secrets.size).toBe(0);
    expect(overlayStore.getState().signIn).toBe(false);
  });

  it.each([
    [
      "a wrong password",
      { success: false, message: "INVALID_LOGIN_CREDENTIALS" },
      "Email or password does not match. Try again or reset your password.",
    ],
    [
      "a banned account",
      { success: false, message: "This account has been banned." },
      "This account has been banned.",
    ],
  ])("shows %s through the mapping", async (_name, answer, shown) => {
    native.handle("command", "login", () => answer);
    openDialog();
    type(field("Your Email Address"), "a@b.co");
    press("Continue");
    type(password("Password"), "pw");
    press("Sign In");
    expect((await screen.findByRole("alert")).textContent).toBe(shown);
    expect(sessionStore.getState().session).toEqual(kGuestSession);
  });

  it("asks for a password before calling", () => {
    openDialog();
    type(field("Your Email Address"), "a@b.co");
    press("Continue");
    type(password("Password"), "   ");
    press("Sign In");
    expect(screen.getByRole("alert").textContent).toBe("Enter your password.");
    expect(commandNames()).toEqual([]);
  });

  it("sends a reset e-mail only to a whole address", async () => {
    native.handle("command", "send_password_reset", () => ({ success: true, message: "" }));
    openDialog();
    type(field("Your Email Address"), "a@b");
    press("Continue");
    press("Forgot password?");
    press("Send Reset Email");
    expect(screen.getByRole("alert").textContent).toBe("Enter the email for your account.");
    type(field("Email Address"), "a@b.co");
    press("Send Reset Email");
    expect((await screen.findByRole("status")).textContent).toBe(
      "Password reset email sent. Check your inbox, then come back and sign in.",
    );
    press("← Back");
    expect(step()).toBe("email");
  });

  it("keeps no refresh token for a Google sign-in with Remember me unticked", async () => {
    native.handle("command", "start_google_signin", () => null);
    native.handle("command", "needs_email_verification", () => false);
    openDialog();
    type(field("Your Email Address"), "a@b.co");
    press("Continue");
    press("Continue with Google");
    expect(
      (screen.getByRole("button", { name: /Continue with Google/ }) as HTMLButtonElement).disabled,
    ).toBe(true);
    act(() =>
      native.emit("google-auth-result", {
        success: true,
        message: "",
        uid: "g1",
        id_token: "id-g",
        refresh_token: "rt-g",
        settings: null,
      }),
    );
    await waitFor(() => expect(sessionStore.getState().session.uid).toBe("g1"));
    expect(sessionStore.getState().session.email).toBe("");
    expect(secrets.has("refresh_token")).toBe(false);
  });

  it("shows a failed browser sign-in and lets the user try again", async () => {
    native.handle("command", "start_google_signin", () => null);
    openDialog();
    press("Continue with Google");
    act(() =>
      native.emit("google-auth-result", { success: false, message: "Google sign-in timed out." }),
    );
    expect((await screen.findByRole("alert")).textContent).toBe("Google sign-in timed out.");
    expect(
      (screen.getByRole("button", { name: /Continue with Google/ }) as HTMLButtonElement).disabled,
    ).toBe(false);
  });
});

describe("the verification screen", () => {
  beforeEach(() => {
    sessionStore.setState({
      session: {
        ...kGuestSession,
        uid: "u1",
        idToken: "id-1",
        email: "a@b.co",
        needsUsername: true,
      },
    });
    appStore.setState({ view: "verify_email" });
  });

  it("takes digits only and verifies six of them", async () => {
    native.handle("command", "request_email_verification", () => ({
      success: true,
      verified: false,
      message: "",
    }));
    native.handle("command", "confirm_email_verification", (a) => ({
      success: true,
      verified: a["code"] === "424242",
      message: "Wrong code.",
    }));
    render(<VerifyEmailScreen />);
    expect((await screen.findByRole("status")).textContent).toBe("Verification code sent.");
    const code = field("Verification code");
    const verify = screen.getByRole("button", { name: "Verify email" }) as HTMLButtonElement;
    type(code, "abcdef");
    expect(code.value).toBe("");
    type(code, "4242");
    expect(verify.disabled).toBe(true);
    type(code, "111111");
    fireEvent.click(verify);
    expect((await screen.findByRole("alert")).textContent).toBe("Wrong code.");
    type(code, "42-42-42");
    expect(code.value).toBe("424242");
    fireEvent.click(verify);
    await waitFor(() => expect(appStore.getState().view).toBe("setup_username"));
    expect(native.requests.filter((r) => r.name === "request_email_verification")).toHaveLength(1);
  });

  it.each([
    ["blanks, as mails set codes out", "424 242"],
    ["dashes between the digits", "4-2-4-2-4-2"],
    ["the mail's words around it", "Your code: 424242."],
    ["more than six digits", "424242 9"],
  ])("keeps the whole code pasted with %s", async (_name, pasted) => {
    native.handle("command", "request_email_verification", () => ({
      success: true,
      verified: false,
      message: "",
    }));
    const user = userEvent.setup();
    render(<VerifyEmailScreen />);
    await screen.findByRole("status");
    const code = field("Verification code");
    await user.click(code);
    await user.paste(pasted);
    expect(code.value).toBe("424242");
    expect(
      (screen.getByRole("button", { name: "Verify email" }) as HTMLButtonElement).disabled,
    ).toBe(false);
  });

  it("counts the resend down from 60 s", async () => {
    vi.useFakeTimers();
    native.handle("command", "request_email_verification", () => ({
      success: true,
      verified: false,
      message: "Code sent.",
      email: "real@b.co",
    }));
    render(<VerifyEmailScreen />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByText("We sent a six-digit code to real@b.co.")).toBeTruthy();
    const resend = () =>
      screen.getByRole("button", { name: /Send another code/ }) as HTMLButtonElement;
    expect(resend().textContent).toBe("Send another code in 60s");
    expect(resend().disabled).toBe(true);
    await act(() => vi.advanceTimersByTimeAsync(59_000));
    expect(resend().textContent).toBe("Send another code in 1s");
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(resend().textContent).toBe("Send another code");
    expect(resend().disabled).toBe(false);
  });

  it.each([
    [
      "an unsuccessful answer",
      () => ({ success: false, message: "" }),
      "Could not send the verification code.",
    ],
    [
      "a failed call",
      () => {
        throw new Error("offline");
      },
      "Could not send the verification code: offline",
    ],
  ])("reports %s", async (_name, answer, shown) => {
    native.handle("command", "request_email_verification", answer);
    render(<VerifyEmailScreen />);
    expect((await screen.findByRole("alert")).textContent).toBe(shown);
  });
});

describe("the username screen", () => {
  beforeEach(() => {
    sessionStore.setState({
      session: { ...kGuestSession, uid: "u1", idToken: "id-1", needsUsername: true },
    });
    appStore.setState({ view: "setup_username" });
  });

  it("refuses a name of spaces without a command, then sets the trimmed name", async () => {
    native.handle("command", "set_username", () => ({ success: true, message: "" }));
    render(<UsernameScreen />);
    type(field("Username"), "   ");
    press("Continue →");
    expect((await screen.findByRole("alert")).textContent).toBe("Username cannot be empty.");
    expect(commandNames()).toEqual([]);
    type(field("Username"), "  zephyrix ");
    press("Continue →");
    await waitFor(() => expect(appStore.getState().view).toBe("app"));
    expect(sessionStore.getState().session.username).toBe("zephyrix");
    expect(native.requests.at(-1)?.args).toEqual({
      uid: "u1",
      idToken: "id-1",
      username: "zephyrix",
    });
  });

  it("shows the service's refusal", async () => {
    native.handle("command", "set_username", () => ({
      success: false,
      message: "That username is taken.",
    }));
    render(<UsernameScreen />);
    type(field("Username"), "taken");
    press("Continue →");
    expect((await screen.findByRole("alert")).textContent).toBe("That username is taken.");
    expect(appStore.getState().view).toBe("setup_username");
  });
});
