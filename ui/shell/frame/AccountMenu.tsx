import { useLayoutEffect, useState, type RefObject } from "react";
import { createPortal } from "react-dom";

import { signOut } from "../../account/session";
import { usePopup } from "../../kit/popup";
import { profileIconUrl } from "../../settings/profile-icons";
import { usePreferences } from "../../state/settings";
import { overlayStore, type OverlayFlag } from "../../state/overlays";
import { isSignedIn, sessionStore, useSession } from "../../state/session";
import { overlayZIndex } from "../../kit/overlay-order";

interface Anchor {
  top: number;
  right: number;
}

// 7 px below the button, right edges aligned, never closer than 8 px to the window edge.
export function anchorBelow(button: DOMRect, windowWidth: number): Anchor {
  return { top: button.bottom + 7, right: Math.max(8, windowWidth - button.right) };
}

function ProfileIcon({ id, className }: { id: number; className: string }) {
  const [failed, setFailed] = useState<number | null>(null);
  const url = profileIconUrl(id);
  if (url === null || failed === id) return <span className={className} aria-hidden="true" />;
  return (
    <img className={className} src={url} alt="" aria-hidden="true" onError={() => setFailed(id)} />
  );
}

// A word about the account (a sign-in that could not be remembered) under the account button,
// where it is seen once the dialog that caused it has gone.
function AccountNotice({
  button,
  text,
}: {
  button: RefObject<HTMLButtonElement | null>;
  text: string;
}) {
  const [anchor, setAnchor] = useState<Anchor | null>(null);
  useLayoutEffect(() => {
    const update = () => {
      const rect = button.current?.getBoundingClientRect();
      if (rect) setAnchor(anchorBelow(rect, window.innerWidth));
    };
    update();
    window.addEventListener("resize", update);
    return () => window.removeEventListener("resize", update);
  }, [button]);
  if (!anchor) return null;
  return createPortal(
    <div
      className="account-notice"
      role="status"
      style={{ top: anchor.top, right: anchor.right, zIndex: overlayZIndex("title-bar-menu") }}
    >
      {text}
    </div>,
    document.body,
  );
}

const toggle = (flag: OverlayFlag) => {
  const overlays = overlayStore.getState();
  if (overlays[flag]) overlays.close(flag);
  else overlays.open(flag);
};

// The account button: the profile icon and username of the signed-in account, or the guest's
// way to sign in; its menu reaches the settings, and for administrators their tools.
export function AccountMenu() {
  const session = useSession((s) => s.session);
  const iconId = usePreferences((s) => s.profileIconId);
  const notice = useSession((s) => s.accountNotice);
  const signedIn = isSignedIn(session);
  const {
    open,
    setOpen,
    position: anchor,
    buttonRef,
    menuRef,
  } = usePopup((b) => anchorBelow(b, window.innerWidth));

  const choose = (action: () => void) => {
    setOpen(false);
    action();
  };

  return (
    <>
      <button
        ref={buttonRef}
        type="button"
        className="account-button"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => {
          // The notice has been seen once the player goes to the menu.
          if (!open && notice !== "") sessionStore.setState({ accountNotice: "" });
          setOpen((o) => !o);
        }}
      >
        {signedIn ? (
          <ProfileIcon id={iconId} className="account-avatar" />
        ) : (
          <span className="account-avatar" aria-hidden="true">
            👤
          </span>
        )}
        <span className="account-name">
          {signedIn ? session.username || "Account" : "Login / Sign Up"}
        </span>
        <svg className="account-caret" viewBox="0 0 10 6" aria-hidden="true">
          <path d="M1 1l4 4 4-4" />
        </svg>
      </button>
      {!open && notice !== "" && <AccountNotice button={buttonRef} text={notice} />}
      {open &&
        anchor &&
        createPortal(
          <div
            ref={menuRef}
            className="account-menu"
            role="menu"
            aria-label="Account"
            style={{
              top: anchor.top,
              right: anchor.right,
              zIndex: overlayZIndex("title-bar-menu"),
            }}
          >
            {signedIn ? (
              <div className="account-menu-header">
                <ProfileIcon id={iconId} className="account-menu-avatar" />
                <div>
                  <div className="account-menu-name">{session.username || "Account"}</div>
                  <div className="account-menu-state">Logged in</div>
                </div>
              </div>
            ) : (
              <div className="account-menu-header">
                <span className="account-menu-avatar" aria-hidden="true">
                  👤
                </span>
                <div>
                  <div className="account-menu-name">Guest</div>
                  <div className="account-menu-state">Not logged in</div>
                </div>
              </div>
            )}
            {signedIn && session.isAdmin && (
              <>
                <MenuItem label="Debug Log" onPick={() => choose(() => toggle("debugLog"))} />
                <MenuItem
                  label="👑 Admin Panel"
                  onPick={() => choose(() => toggle("adminPanel"))}
                />
              </>
            )}
            {(!signedIn || session.isAdmin) && (
              <div className="account-menu-divider" role="separator" />
            )}
            {!signedIn && (
              <MenuItem
                label="Sign In / Sign Up"
                onPick={() => choose(() => overlayStore.getState().open("signIn"))}
              />
            )}
            <MenuItem label="Settings" onPick={() => choose(() => toggle("settings"))} />
            {signedIn && (
              <>
                <div className="account-menu-divider" role="separator" />
                <MenuItem label="Log Out" onPick={() => choose(signOut)} />
              </>
            )}
          </div>,
          document.body,
        )}
    </>
  );
}

function MenuItem({ label, onPick }: { label: string; onPick: () => void }) {
  return (
    <button type="button" role="menuitem" className="account-menu-item" onClick={onPick}>
      {label}
    </button>
  );
}
