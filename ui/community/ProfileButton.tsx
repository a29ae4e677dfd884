import { createPortal } from "react-dom";

import type { RiotProfile } from "../bridge";
import { rankText } from "../lib/rank-text";
import { overlayZIndex } from "../kit/overlay-order";
import { appStore } from "../state/app";
import { ProfileIcon } from "./ProfileIcon";
import { usePopup } from "../kit/popup";
import { recordText } from "./profile-texts";
import "./community.css";

// The title bar's Riot profile: icon, name and level; pressing it opens the profile menu,
// centred 7 px below the button.
export function ProfileButton({ profile }: { profile: RiotProfile }) {
  const { open, setOpen, position, buttonRef, menuRef } = usePopup((b) => ({
    top: b.bottom + 7,
    left: b.left + b.width / 2,
  }));
  const name = profile.display_name || profile.game_name;
  const useForAnalysis = () => {
    appStore.getState().setRiotId({
      name: profile.game_name,
      ...(profile.tag_line ? { tag: profile.tag_line } : {}),
      ...(profile.region ? { region: profile.region } : {}),
    });
    setOpen(false);
  };
  return (
    <>
      <button
        ref={buttonRef}
        type="button"
        className="profile-chip"
        title="Riot profile"
        data-testid="riot-profile"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
      >
        <ProfileIcon iconId={profile.profile_icon_id} className="profile-chip-icon" />
        <span className="profile-chip-name">{name}</span>
        <span className="profile-chip-level">Lv {profile.summoner_level}</span>
      </button>
      {open &&
        position &&
        createPortal(
          <div
            ref={menuRef}
            className="profile-menu"
            role="menu"
            aria-label="Riot profile"
            style={{ ...position, zIndex: overlayZIndex("title-bar-menu") }}
          >
            <div className="profile-menu-head">
              <ProfileIcon iconId={profile.profile_icon_id} className="profile-menu-icon" />
              <div>
                <div className="profile-menu-name">{name}</div>
                <div className="profile-menu-sub">
                  Level {profile.summoner_level} - {profile.region.toUpperCase()}
                </div>
              </div>
            </div>
            <div className="profile-menu-row">
              <span className="profile-menu-queue">Solo / Duo</span>
              <span className="profile-menu-rank">{rankText(profile.solo)}</span>
              <span className="profile-menu-record">{recordText(profile.solo, true)}</span>
            </div>
            <div className="profile-menu-row">
              <span className="profile-menu-queue">Ranked Flex</span>
              <span className="profile-menu-rank">{rankText(profile.flex)}</span>
              <span className="profile-menu-record">{recordText(profile.flex, false)}</span>
            </div>
            {profile.game_name && (
              <button
                type="button"
                role="menuitem"
                className="btn btn-small profile-menu-use"
                onClick={useForAnalysis}
              >
                Use for match analysis
              </button>
            )}
          </div>,
          document.body,
        )}
    </>
  );
}
