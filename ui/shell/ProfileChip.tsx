import type { RiotProfile } from "../bridge";
import { useCatalogue } from "../champions/catalogue";
import { joinUrl, pageConfig } from "../lib/page-config";

// The Riot profile in the title bar: icon, display name and level.
export function ProfileChip({ profile }: { profile: RiotProfile }) {
  const version = useCatalogue((s) => s.version);
  const base = pageConfig().ddragonBaseUrl;
  const icon = base
    ? joinUrl(base, `cdn/${version}/img/profileicon/${profile.profile_icon_id}.png`)
    : "";
  return (
    <div className="profile-chip" title="Riot profile" data-testid="riot-profile">
      {icon && (
        <img
          className="profile-chip-icon"
          src={icon}
          alt=""
          decoding="async"
          onError={(e) => (e.currentTarget.style.visibility = "hidden")}
        />
      )}
      <span className="profile-chip-name">{profile.display_name || profile.game_name}</span>
      <span className="profile-chip-level">Lv {profile.summoner_level}</span>
    </div>
  );
}
