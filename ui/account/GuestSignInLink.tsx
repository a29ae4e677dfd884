import { overlayStore } from "../state/overlays";
import "./account.css";

export function GuestSignInLink() {
  return (
    <button
      type="button"
      className="acct-link acct-guest-link"
      onClick={() => overlayStore.getState().open("signIn")}
    >
      Sign in to save your picks →
    </button>
  );
}
