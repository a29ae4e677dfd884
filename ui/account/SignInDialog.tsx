import { useEffect, useRef, useState, type KeyboardEvent } from "react";

import { useServices } from "../services/services";
import { Emblem } from "../kit/Emblem";
import { Overlay } from "../kit/Overlay";
import { storage } from "../storage/local";
import { overlayStore, useOverlays } from "../state/overlays";
import { accountCommands, decodeLoginResult } from "../bridge";
import {
  errorText,
  friendlyMessage,
  isEmailAddress,
  kUserFoundMessage,
  looksLikeEmail,
} from "./rules";
import {
  completeSignIn,
  noteRegistered,
  playLoginSound,
  rememberBrowserSignIn,
  rememberSignIn,
} from "./session";
import { FormMessages } from "./FormMessages";
import "./account.css";

export type SignInStep = "email" | "password" | "register" | "reset";

const kTitles: Record<SignInStep, string> = {
  email: "Welcome to Brisvane",
  password: "Welcome back",
  register: "Create Account",
  reset: "Reset Password",
};

export const kAccountCreatedHandOverMs = 1800;

function GoogleMark() {
  return (
    <svg viewBox="0 0 18 18" width="18" height="18" aria-hidden="true">
      <path
        fill="#4285F4"
        d="M17.64 9.2c0-.64-.06-1.25-.16-1.84H9v3.48h4.84a4.14 4.14 0 0 1-1.8 2.72v2.26h2.92c1.7-1.57 2.68-3.88 2.68-6.62z"
      />
      <path
        fill="#34A853"
        d="M9 18c2.43 0 4.47-.8 5.96-2.18l-2.92-2.26c-.8.54-1.84.86-3.04.86-2.34 0-4.32-1.58-5.03-3.7H.96v2.33A9 9 0 0 0 9 18z"
      />
      <path
        fill="#FBBC05"
        d="M3.97 10.72A5.4 5.4 0 0 1 3.68 9c0-.6.1-1.18.29-1.72V4.95H.96A9 9 0 0 0 0 9c0 1.45.35 2.83.96 4.05l3.01-2.33z"
      />
      <path
        fill="#EA4335"
        d="M9 3.58c1.32 0 2.5.45 3.44 1.35l2.58-2.58A9 9 0 0 0 .96 4.95l3.01 2.33C4.68 5.16 6.66 3.58 9 3.58z"
      />
    </svg>
  );
}

function Spinner() {
  return <span className="acct-spinner" aria-hidden="true" />;
}

export function SignInDialog() {
  const open = useOverlays((s) => s.signIn);
  if (!open) return null;
  return <SignInCard />;
}

function SignInCard() {
  const { timers } = useServices();
  const [step, setStep] = useState<SignInStep>("email");
  const [email, setEmail] = useState(() => storage.savedEmail.get() ?? "");
  const [password, setPassword] = useState("");
  const [confirm, setConfirm] = useState("");
  const [remember, setRemember] = useState(() => storage.savedEmail.get() !== null);
  const [error, setError] = useState("");
  const [notice, setNotice] = useState("");
  const [busy, setBusy] = useState(false);
  const [waitingForGoogle, setWaitingForGoogle] = useState(false);
  const reason = useOverlays((s) => s.signInReason);
  const mounted = useRef(true);
  const rememberRef = useRef(remember);
  rememberRef.current = remember;

  useEffect(() => {
    mounted.current = true;
    let cancelled = false;
    accountCommands.getSecret("password").then(
      (saved) => {
        if (!cancelled && saved !== "") setPassword((typed) => (typed === "" ? saved : typed));
      },
      () => {},
    );
    return () => {
      cancelled = true;
      mounted.current = false;
    };
  }, []);

  const { events } = useServices();
  useEffect(
    () =>
      events.listen("google-auth-result", (payload) => {
        const result = decodeLoginResult(payload);
        setWaitingForGoogle(false);
        if (!result.success) {
          setError(friendlyMessage(result.message));
          return;
        }
        if (rememberRef.current) void rememberBrowserSignIn(result.refresh_token);
        playLoginSound();
        void completeSignIn("", result);
      }),
    [events],
  );

  const close = () => overlayStore.getState().close("signIn");
  const goTo = (next: SignInStep) => {
    if (next === "register" || next === "reset") {
      setPassword("");
      setConfirm("");
    }
    setError("");
    setNotice("");
    setStep(next);
  };
  const back = () => {
    setPassword("");
    setError("");
    setStep("email");
  };

  const run = async (work: () => Promise<void>) => {
    setBusy(true);
    try {
      await work();
    } catch (failure) {
      if (mounted.current) setError(friendlyMessage(errorText(failure)));
    } finally {
      if (mounted.current) setBusy(false);
    }
  };

  const primary = () => {
    if (busy) return;
    const trimmed = email.trim();
    setError("");
    if (step === "email") {
      if (!looksLikeEmail(email)) setError("Enter a valid email address.");
      else goTo("password");
      return;
    }
    if (step === "password") {
      if (password.trim() === "") {
        setError("Enter your password.");
        return;
      }
      void run(async () => {
        const result = await accountCommands.login(trimmed, password);
        if (!result.success) {
          if (mounted.current) setError(friendlyMessage(result.message));
          return;
        }
        await rememberSignIn(remember, trimmed, password, result.refresh_token);
        playLoginSound();
        await completeSignIn(trimmed, result);
      });
      return;
    }
    if (step === "register") {
      if (!isEmailAddress(email)) setError("Enter a valid email address.");
      else if (password.length < 6) setError("Password must be at least 6 characters.");
      else if (password !== confirm) setError("Passwords do not match.");
      else
        void run(async () => {
          const result = await accountCommands.createUser(trimmed, password);
          if (result.success) noteRegistered(trimmed);
          if (!mounted.current) return;
          if (result.success) {
            setNotice("Account created! Sign in to verify your email.");
            timers.setTimeout(() => {
              if (!mounted.current) return;
              setNotice("");
              setError("");
              setStep("password");
            }, kAccountCreatedHandOverMs);
          } else if (result.message === "USER_FOUND") {
            setPassword("");
            setConfirm("");
            setStep("password");
            setNotice(kUserFoundMessage);
          } else {
            setError(friendlyMessage(result.message));
          }
        });
      return;
    }
    if (!isEmailAddress(email)) {
      setError("Enter the email for your account.");
      return;
    }
    void run(async () => {
      const result = await accountCommands.sendPasswordReset(trimmed);
      if (!mounted.current) return;
      if (result.success) {
        setNotice("Password reset email sent. Check your inbox, then come back and sign in.");
        setPassword("");
      } else {
        setError(friendlyMessage(result.message));
      }
    });
  };

  const google = () => {
    setWaitingForGoogle(true);
    setError("");
    accountCommands.startGoogleSignin().catch((failure: unknown) => {
      if (!mounted.current) return;
      setError(friendlyMessage(errorText(failure)));
      setWaitingForGoogle(false);
    });
  };

  const enter = (event: KeyboardEvent) => {
    if (event.key === "Enter") {
      event.preventDefault();
      primary();
    }
  };

  const primaryLabel = {
    email: "Continue",
    password: "Sign In",
    register: "Create Account",
    reset: "Send Reset Email",
  }[step];

  return (
    <Overlay id="sign-in" label={kTitles[step]} onDismiss={close}>
      <div className="acct-card" data-testid="sign-in-dialog" data-step={step}>
        <div className="acct-mark">
          <Emblem size={40} />
        </div>
        <h2 className="dialog-title acct-title">{kTitles[step]}</h2>
        {reason && (
          <p className="acct-reason" role="note">
            {reason}
          </p>
        )}
        <div className="acct-fields">
          {step === "email" && (
            <input
              className="acct-input"
              type="email"
              aria-label="Your Email Address"
              placeholder="Your Email Address"
              autoFocus
              value={email}
              onChange={(e) => setEmail(e.target.value)}
              onKeyDown={enter}
            />
          )}
          {step === "password" && (
            <>
              <div className="acct-email-shown">{email.trim()}</div>
              <input
                className="acct-input"
                type="password"
                aria-label="Password"
                placeholder="Password"
                autoFocus
                value={password}
                onChange={(e) => setPassword(e.target.value)}
                onKeyDown={enter}
              />
              <label className="acct-check">
                <input
                  type="checkbox"
                  checked={remember}
                  onChange={(e) => setRemember(e.target.checked)}
                />
                Remember me
              </label>
            </>
          )}
          {step === "register" && (
            <>
              <input
                className="acct-input"
                type="email"
                aria-label="Email Address"
                placeholder="Email Address"
                value={email}
                onChange={(e) => setEmail(e.target.value)}
              />
              <input
                className="acct-input"
                type="password"
                aria-label="Create Password"
                placeholder="Create Password"
                value={password}
                onChange={(e) => setPassword(e.target.value)}
              />
              <input
                className="acct-input"
                type="password"
                aria-label="Confirm Password"
                placeholder="Confirm Password"
                value={confirm}
                onChange={(e) => setConfirm(e.target.value)}
                onKeyDown={enter}
              />
            </>
          )}
          {step === "reset" && (
            <>
              <div className="acct-email-shown">{email.trim()}</div>
              <input
                className="acct-input"
                type="email"
                aria-label="Email Address"
                placeholder="Email Address"
                autoFocus
                value={email}
                onChange={(e) => setEmail(e.target.value)}
                onKeyDown={enter}
              />
              <p className="acct-help">
                We will send a secure password reset email to this address.
              </p>
            </>
          )}
        </div>
        <FormMessages error={error} notice={notice} />
        <button
          type="button"
          className="btn btn-primary acct-primary"
          disabled={busy}
          onClick={primary}
        >
          {busy && <Spinner />}
          {primaryLabel}
        </button>
        <div className="acct-links">
          {step === "email" && (
            <button type="button" className="acct-link" onClick={() => goTo("register")}>
              Create a new account
            </button>
          )}
          {step === "password" && (
            <>
              <button type="button" className="acct-link" onClick={() => goTo("reset")}>
                Forgot password?
              </button>
              <button type="button" className="acct-link" onClick={() => goTo("register")}>
                New here? Create an account
              </button>
            </>
          )}
          {step === "register" && (
            <button type="button" className="acct-link" onClick={() => goTo("password")}>
              Already have an account? Sign in
            </button>
          )}
          {step === "reset" && (
            <button type="button" className="acct-link" onClick={() => goTo("password")}>
              Back to sign in
            </button>
          )}
        </div>
        <div className="acct-divider">
          <span>or</span>
        </div>
        <button
          type="button"
          className="btn acct-google"
          disabled={waitingForGoogle}
          onClick={google}
        >
          {waitingForGoogle ? <Spinner /> : <GoogleMark />}
          Continue with Google
        </button>
        <button type="button" className="btn btn-ghost acct-guest" onClick={close}>
          Continue as Guest
        </button>
        {step !== "email" && (
          <button type="button" className="acct-link acct-back" onClick={back}>
            ← Back
          </button>
        )}
      </div>
    </Overlay>
  );
}
