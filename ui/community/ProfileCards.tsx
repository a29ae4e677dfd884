import { rankText } from "../lib/rank-text";
import { useServices } from "../services/services";
import { useLcu } from "../state/lcu";
import { ProfileIcon } from "./ProfileIcon";
import { openLeaderboard, openMatchupDashboard } from "./open-screens";
import "./community.css";

// The Tools & Insights tab's Riot Profile card: level, ranks and recent form from the client.
export function RiotProfileCard() {
  const profile = useLcu((s) => s.riotProfile);
  return (
    <section className="card" aria-label="Riot Profile">
      <header className="card-header">
        <h3>Riot Profile</h3>
      </header>
      {profile ? (
        <div className="riot-card">
          <div className="riot-card-head">
            <ProfileIcon iconId={profile.profile_icon_id} className="riot-card-icon" />
            <div>
              <div className="riot-card-name">{profile.display_name || profile.game_name}</div>
              <div className="card-muted">Level {profile.summoner_level}</div>
            </div>
          </div>
          <dl className="riot-card-figures">
            <div>
              <dt>Solo</dt>
              <dd>{rankText(profile.solo)}</dd>
            </div>
            <div>
              <dt>Flex</dt>
              <dd>{rankText(profile.flex)}</dd>
            </div>
            <div>
              <dt>Recent</dt>
              <dd>
                {profile.recent_wins}W / {profile.recent_losses}L
              </dd>
            </div>
          </dl>
          <ul className="riot-card-champions">
            {profile.recent_champions.slice(0, 3).map((c) => (
              <li key={c.name}>
                <span>{c.name}</span>
                <span className="card-muted">
                  {c.wins}/{c.games} wins
                </span>
              </li>
            ))}
          </ul>
        </div>
      ) : (
        <div className="riot-card-empty">
          <div className="riot-card-name">Open League to load your profile</div>
          <p className="card-muted">Rank, level, and recent champions appear here automatically.</p>
        </div>
      )}
    </section>
  );
}

export function ProfileLeaderboardCard() {
  const services = useServices();
  const profile = useLcu((s) => s.riotProfile);
  return (
    <section className="card" aria-labelledby="profile-leaderboard-heading">
      <header className="card-header">
        <h3 id="profile-leaderboard-heading">Riot Profile & Leaderboard</h3>
      </header>
      <div className="riot-card-name">
        {profile ? profile.display_name || profile.game_name : "Your League identity"}
      </div>
      <p className="card-muted">Review ranked details and compare your rank with friends.</p>
      <div className="riot-card-buttons">
        <button type="button" className="btn" onClick={openMatchupDashboard}>
          Riot Profile
        </button>
        <button type="button" className="btn btn-primary" onClick={() => openLeaderboard(services)}>
          Leaderboard
        </button>
      </div>
    </section>
  );
}
