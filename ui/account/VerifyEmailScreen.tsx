import { useEffect, useRef, useState } from "react";

import { useServices } from "../services/services";
import { Emblem } from "../kit/Emblem";
import { useSession } from "../state/session";
import { accountCommands } from "../bridge";
import {
  errorText,
  filterCode,
  isCompleteCode,
  kVerifyCooldownSeconds,
  resendLabel,
} from "./rules";
import { signOut, verified } from "./session";
import { FormMessages } from "./FormMessages";
import "./account.css";

export function VerifyEmailScreen() {
  const { timers } = useServices();
  const idToken = useSession((s) => s.session.idToken);
  const sessionEmail = useSession((s) => s.session.email);
  const [shownEmail, setShownEmail] = useState(sessionEmail);
  const [code, setCode] = useState("");
  const [error, setError] = useState("");
  const [notice, setNotice] = useState("");
  const [busy, setBusy] = useState(false);
  const [cooldown, setCooldown] = useState(0);
  const mounted = useRef(true);
  const ticker = useRef<unknown>(null);

  const stopTicker = () => {
    if (ticker.current !== null) timers.clearInterval(ticker.current);
    ticker.current = null;
  };
  const startCooldown = () => {
    stopTicker();
    setCooldown(kVerifyCooldownSeconds);
    ticker.current = timers.setInterval(() => {
      setCooldown((left) => {
        if (left <= 1) {
          stopTicker();
          return 0;
        }
        return left - 1;
      });
    }, 1000);
  };

  const requestCode = async () => {
    setBusy(true);
    setError("");
    setNotice("");
    try {
      const result = await accountCommands.requestEmailVerification(idToken);
      if (!mounted.current) return;
      if (result.success && result.verified) {
        verified();
        return;
      }
      if (result.success) {
        if (result.email) setShownEmail(result.email);
        setNotice(result.message || "Verification code sent.");
        startCooldown();
      } else {
        setError(result.message || "Could not send the verification code.");
      }
    } catch (failure) {
      if (mounted.current) setError(`Could not send the verification code: ${errorText(failure)}`);
    } finally {
      if (mounted.current) setBusy(false);
    }
  };

  // One code when the screen is shown; StrictMode's second mount must not send another.
  const requested = useRef(false);
  useEffect(() => {
    mounted.current = true;
    if (!requested.current) {
      requested.current = true;
      void requestCode();
    }
    return () => {
      mounted.current = false;
      stopTicker();
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const verify = async () => {
    if (!isCompleteCode(code)) {
      setError("Enter the six-digit code from your email.");
      return;
    }
    setBusy(true);
    setError("");
    setNotice("");
    try {
      const result = await accountCommands.confirmEmailVerification(idToken, code);
      if (!mounted.current) return;
      if (result.success && result.verified) verified();
      else setError(result.message || "That verification code did not work.");
    } catch (failure) {
      if (mounted.current) setError(`Could not verify the code: ${errorText(failure)}`);
    } finally {
      if (mounted.current) setBusy(false);
    }
  };

  return (
    <div className="acct-screen" data-testid="verify-email-screen">
      <div className="acct-screen-card">
        <div className="acct-mark">
          <Emblem size={40} />
        </div>
        <div className="acct-envelope" aria-hidden="true">
          ✉
        </div>
        <h2 className="dialog-title acct-title">Verify your email</h2>
        <p className="dialog-text acct-centered">
          We sent a six-digit code to {shownEmail || "your email address"}.
        </p>
        <input
          className="acct-input acct-code"
          aria-label="Verification code"
          placeholder="000000"
          inputMode="numeric"
          autoComplete="one-time-code"
          autoFocus
          value={code}
          // No length limit on the field itself: it would cut a pasted "123 456" before the
          // filter drops the blank. The filter keeps the digits, then the first six.
          onChange={(e) => setCode(filterCode(e.target.value))}
          onKeyDown={(e) => {
            if (e.key === "Enter" && !busy && isCompleteCode(code)) void verify();
          }}
        />
        <FormMessages error={error} notice={notice} />
        <button
          type="button"
          className="btn btn-primary acct-primary"
          disabled={busy || !isCompleteCode(code)}
          onClick={() => void verify()}
        >
          Verify email
        </button>
        <button
          type="button"
          className="btn acct-secondary"
          disabled={busy || cooldown > 0}
          onClick={() => void requestCode()}
        >
          {resendLabel(cooldown)}
        </button>
        <button type="button" className="acct-link acct-back" onClick={signOut}>
          Sign out
        </button>
      </div>
    </div>
  );
}
